// The version dialog, バージョン情報: the program's picture, name and version.
#include "winhost/DialogForm.h"
#include "winhost/HostDialogs.h"
#include "winhost/Resources.h"

namespace {

enum TVersionControl : int { OKBtn = 101, Iapp, Lversion, Lcopyright };

class TVersionForm final : public TDialogForm {
public:
    TVersionForm(HINSTANCE instance, HWND owner)
        : TDialogForm(instance, owner, L"バージョン情報", {321, 107}), FPicture(LoadDialogIconPicture(Scale().Factor()))
    {}

private:
    void FormCreate() override
    {
        const HWND ok =
            AddControl(L"BUTTON", L"OK", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, RectAt(121, 72, 75, 25), OKBtn);
        AddPicture(FPicture, RectAt(12, 8, 48, 48), Iapp);
        AddControl(L"STATIC", L"Vislamp Version " VISLAMP_VERSION_TEXT, SS_LEFT | WS_GROUP, RectAt(72, 12, 241, 16),
                   Lversion);
        AddControl(L"STATIC", L"Copyright (C) 2026 Vislamp developers", SS_LEFT, RectAt(72, 36, 241, 16), Lcopyright);
        FocusControl(ok);
    }

    void OnCommand(int id, int notification) override
    {
        if (id == OKBtn && notification == BN_CLICKED)
            Close(IDOK);
    }

    TImage FPicture;
};

} // namespace

void RunVersionDialog(HINSTANCE instance, HWND owner)
{
    TVersionForm form(instance, owner);
    form.ShowModal();
}
