// The version dialog: the program's picture, name and version.
#include "toolkit/WideTextWin32.h"
#include "winhost/DialogForm.h"
#include "winhost/HostDialogs.h"
#include "winhost/Resources.h"

namespace {

enum TVersionControl : int { OKBtn = 101, Iapp, Lversion, Lcopyright };

class TVersionForm final : public TDialogForm {
public:
    // The base class is built first, so Scale() can already be asked when the picture is drawn.
    TVersionForm(HINSTANCE instance, HWND owner)
        : TDialogForm(instance, owner, WideFromUtf8(Text(TText::AboutCaption)), {321, 107}),
          FPicture(LoadDialogIconPicture(Scale().Factor()))
    {}

private:
    void FormCreate() override
    {
        // The layout gives both the client size and the controls' places, so it comes first.
        const TVersionFormLayout layout = LayOutVersionForm(Measure());
        SetClientSize(layout.Client);
        const HWND ok = AddControl(L"BUTTON", WideFromUtf8(Text(TText::AboutOk)), BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
                                   layout.Ok, OKBtn);
        AddPicture(FPicture, layout.Picture, Iapp);
        // WS_GROUP here ends the group begun by the button, leaving OK alone in it.
        AddControl(L"STATIC", WideFromUtf8(VersionLine(VISLAMP_VERSION_TEXT)), SS_LEFT | WS_GROUP, layout.VersionLabel,
                   Lversion);
        AddControl(L"STATIC", WideFromUtf8(Text(TText::AboutCopyright)), SS_LEFT, layout.CopyrightLabel, Lcopyright);
        FocusControl(ok);
    }

    void OnCommand(int id, int notification) override
    {
        // Other notifications and other controls' ids leave the dialog open.
        if (id == OKBtn && notification == BN_CLICKED)
            Close(IDOK);
    }

    TImage FPicture;
};

} // namespace

void RunVersionDialog(HINSTANCE instance, HWND owner)
{
    TVersionForm form(instance, owner);
    // The result is dropped: the form changes no settings, so the caller has nothing to act on.
    form.ShowModal();
}
