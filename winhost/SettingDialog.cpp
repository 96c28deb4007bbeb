// The settings dialog: lamp colour and number of lamps. Works on a copy and writes
// into the caller's record only when the user confirms with OK.
#include "lightbar/Layout.h"
#include "toolkit/WideTextWin32.h"
#include "winhost/DialogForm.h"
#include "winhost/HostDialogs.h"
#include "winhost/Resources.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

enum TSettingControl : int {
    BTNok = 101,
    BTNcancel,
    Enumlamp,
    UDnumlamp,
    Llampcolor,
    Lnumlamp,
    // A radio button and a picture for each row of the colour table, in its order.
    FirstColorRadio = 200,
    FirstColorPicture = FirstColorRadio + LampColorCount,
};

std::wstring TextOf(TText text)
{
    return WideFromUtf8(Text(text));
}

// Each colour's picture, drawn for the dialog's scale.
std::vector<TImage> LoadLampPictures(double scale)
{
    std::vector<TImage> pictures;
    for (int color = 0; color < LampColorCount; ++color)
        pictures.push_back(LoadDialogLampPicture(color, scale));
    return pictures;
}

class TSettingForm final : public TDialogForm {
public:
    TSettingForm(HINSTANCE instance, HWND owner, TLampSettings& settings)
        : TDialogForm(instance, owner, TextOf(TText::SettingsCaption), {259, 146}),
          FSettings(settings),
          FColor(settings.Color),
          FCount(settings.Count),
          FMaxCount(settings.MaxCount),
          FLampPictures(LoadLampPictures(Scale().Factor()))
    {}

private:
    void FormCreate() override;
    void OnCommand(int id, int notification) override;
    void CreateControls(const TSettingFormLayout& layout);
    void PutTabStopOnCheckedColor();
    void ApplyChanges();

    TLampSettings& FSettings;
    std::int32_t FColor;
    std::int32_t FCount;
    std::int32_t FMaxCount;
    std::vector<TImage> FLampPictures;
    HWND FOk = nullptr;
    HWND FUpDown = nullptr;
};

// Created in tab order: OK, Cancel, the radio group in the colour table's order, the edit box
// and its arrows.
void TSettingForm::CreateControls(const TSettingFormLayout& layout)
{
    FOk = AddControl(L"BUTTON", TextOf(TText::SettingsOk), BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, layout.Ok, BTNok);
    AddControl(L"BUTTON", TextOf(TText::SettingsCancel), BS_PUSHBUTTON | WS_TABSTOP, layout.Cancel, BTNcancel);
    for (int i = 0; i < LampColorCount; ++i) {
        const DWORD first = i == 0 ? WS_TABSTOP | WS_GROUP : 0;
        AddControl(L"BUTTON", L"", BS_AUTORADIOBUTTON | first, layout.Radios[std::size_t(i)], FirstColorRadio + i);
    }
    const HWND edit =
        AddControl(L"EDIT", L"5", ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, layout.CountBox, Enumlamp);
    FUpDown = AddControl(UPDOWN_CLASSW, L"", UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, layout.CountArrows,
                         UDnumlamp);
    SendMessageW(FUpDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    AddControl(L"STATIC", TextOf(TText::SettingsLampColor), SS_LEFT | WS_GROUP, layout.LampColorLabel, Llampcolor);
    AddControl(L"STATIC", TextOf(TText::SettingsLampCount), SS_LEFT, layout.LampCountLabel, Lnumlamp);
    for (int i = 0; i < LampColorCount; ++i)
        AddPicture(FLampPictures[std::size_t(i)], layout.Pictures[std::size_t(i)], FirstColorPicture + i);
}

void TSettingForm::FormCreate()
{
    const TSettingFormLayout layout = LayOutSettingForm(Measure());
    SetClientSize(layout.Client);
    CreateControls(layout);
    SendMessageW(FUpDown, UDM_SETRANGE32, WPARAM(MinLampCount), LPARAM(FMaxCount));
    SendMessageW(FUpDown, UDM_SETPOS32, 0, LPARAM(std::min(FCount, FMaxCount)));
    // An unknown colour checks no button.
    if (IsLampColor(FColor))
        CheckRadioButton(FDialog, FirstColorRadio, FirstColorRadio + LampColorCount - 1, FirstColorRadio + FColor);
    PutTabStopOnCheckedColor();
    FocusControl(FOk);
}

// The dialog manager enters the radio group at its tab stop, and Wine's checks the button that
// gets the focus: with the stop on the checked button, tabbing through never changes the colour.
void TSettingForm::PutTabStopOnCheckedColor()
{
    if (!IsLampColor(FColor))
        return;
    for (int color = 0; color < LampColorCount; ++color) {
        const HWND button = GetDlgItem(FDialog, FirstColorRadio + color);
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        SetWindowLongPtrW(button, GWL_STYLE, color == FColor ? style | WS_TABSTOP : style & ~LONG_PTR(WS_TABSTOP));
    }
}

void TSettingForm::OnCommand(int id, int notification)
{
    if (notification != BN_CLICKED)
        return;
    if (IsLampColor(id - FirstColorRadio)) {
        FColor = id - FirstColorRadio;
        PutTabStopOnCheckedColor();
    } else if (id == BTNok) {
        ApplyChanges();
        Close(IDOK);
    } else if (id == BTNcancel)
        Close(IDCANCEL);
}

void TSettingForm::ApplyChanges()
{
    FSettings.Color = FColor;
    // The arrows' position, read afresh from the edit box: a typed number counts only
    // when it lies in range, otherwise the last valid position stands.
    BOOL failed = FALSE;
    const LRESULT position = SendMessageW(FUpDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed));
    FSettings.Count = std::int32_t(position);
}

} // namespace

bool RunSettingsDialog(HINSTANCE instance, HWND owner, TLampSettings& settings)
{
    // Created for one showing and freed at once, as the owner expects.
    TSettingForm form(instance, owner, settings);
    return form.ShowModal() == IDOK;
}
