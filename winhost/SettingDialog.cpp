// The settings dialog, 設定: lamp colour and number of lamps. Works on a copy and writes
// into the caller's record only when the user confirms with OK.
#include "lightbar/Layout.h"
#include "winhost/DialogForm.h"
#include "winhost/HostDialogs.h"
#include "winhost/Resources.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

enum TSettingControl : int {
    BTNok = 101,
    BTNcancel,
    Rorange,
    Rgreen,
    Rblue,
    Enumlamp,
    UDnumlamp,
    Llampcolor,
    Lnumlamp,
    Iorange,
    Igreen,
    Iblue,
};

class TSettingForm final : public TDialogForm {
public:
    TSettingForm(HINSTANCE instance, HWND owner, TLampSettings& settings)
        : TDialogForm(instance, owner, L"設定", {259, 146}),
          FSettings(settings),
          FColor(settings.Color),
          FCount(settings.Count),
          FMaxCount(settings.MaxCount),
          FLampPictures{LoadDialogLampPicture(0, Scale().Factor()), LoadDialogLampPicture(1, Scale().Factor()),
                        LoadDialogLampPicture(2, Scale().Factor())}
    {}

private:
    void FormCreate() override;
    void OnCommand(int id, int notification) override;
    void CreateControls();
    void PutTabStopOnCheckedColor();
    void ApplyChanges();

    TLampSettings& FSettings;
    std::int32_t FColor;
    std::int32_t FCount;
    std::int32_t FMaxCount;
    std::array<TImage, LampColorCount> FLampPictures;
    HWND FOk = nullptr;
    HWND FUpDown = nullptr;
};

// Created in tab order: OK, Cancel, the radio group, the edit box and its arrows.
void TSettingForm::CreateControls()
{
    FOk = AddControl(L"BUTTON", L"OK(&O)", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, RectAt(46, 115, 75, 23), BTNok);
    AddControl(L"BUTTON", L"キャンセル", BS_PUSHBUTTON | WS_TABSTOP, RectAt(134, 115, 75, 23), BTNcancel);
    AddControl(L"BUTTON", L"", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, RectAt(16, 39, 17, 17), Rorange);
    AddControl(L"BUTTON", L"", BS_AUTORADIOBUTTON, RectAt(100, 39, 17, 17), Rgreen);
    AddControl(L"BUTTON", L"", BS_AUTORADIOBUTTON, RectAt(184, 39, 17, 17), Rblue);
    const HWND edit =
        AddControl(L"EDIT", L"5", ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, RectAt(68, 83, 29, 21), Enumlamp);
    FUpDown = AddControl(UPDOWN_CLASSW, L"", UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, RectAt(97, 83, 16, 21),
                         UDnumlamp);
    SendMessageW(FUpDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    AddControl(L"STATIC", L"ランプの色", SS_LEFT | WS_GROUP, RectAt(8, 8, 120, 16), Llampcolor);
    AddControl(L"STATIC", L"ランプの数", SS_LEFT, RectAt(8, 86, 58, 16), Lnumlamp);
    AddPicture(FLampPictures[0], RectAt(36, 27, 40, 40), Iorange);
    AddPicture(FLampPictures[1], RectAt(120, 27, 40, 40), Igreen);
    AddPicture(FLampPictures[2], RectAt(204, 27, 40, 40), Iblue);
}

void TSettingForm::FormCreate()
{
    CreateControls();
    SendMessageW(FUpDown, UDM_SETRANGE32, WPARAM(MinLampCount), LPARAM(FMaxCount));
    SendMessageW(FUpDown, UDM_SETPOS32, 0, LPARAM(std::min(FCount, FMaxCount)));
    static_assert(Rblue - Rorange + 1 == LampColorCount, "one radio button per lamp colour");
    // An unknown colour checks no button.
    if (IsLampColor(FColor))
        CheckRadioButton(FDialog, Rorange, Rblue, Rorange + FColor);
    PutTabStopOnCheckedColor();
    FocusControl(FOk);
}

// The dialog manager enters the radio group at its tab stop, and Wine's checks the button that
// gets the focus: with the stop on the checked button, tabbing through never changes the colour.
void TSettingForm::PutTabStopOnCheckedColor()
{
    if (!IsLampColor(FColor))
        return;
    for (int id = Rorange; id <= Rblue; ++id) {
        const HWND button = GetDlgItem(FDialog, id);
        const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
        SetWindowLongPtrW(button, GWL_STYLE,
                          id == Rorange + FColor ? style | WS_TABSTOP : style & ~LONG_PTR(WS_TABSTOP));
    }
}

void TSettingForm::OnCommand(int id, int notification)
{
    if (notification != BN_CLICKED)
        return;
    switch (id) {
    case Rorange:
    case Rgreen:
    case Rblue:
        FColor = id - Rorange;
        PutTabStopOnCheckedColor();
        break;
    case BTNok:
        ApplyChanges();
        Close(IDOK);
        break;
    case BTNcancel: Close(IDCANCEL); break;
    default: break;
    }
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
