#pragma once

#include "lightbar/DialogLayout.h"
#include "toolkit/Geometry.h"
#include "toolkit/Image.h"
#include "toolkit/Scale.h"

#include "winhost/WindowsApi.h"

#include <map>
#include <string>

// What both dialogs share: a modal dialog with a fixed border whose controls are
// created at pixel places (at 96 DPI; scaled to the DPI of the owner's monitor), in tab order,
// in the 8-point UI font; the keyboard of a form without default or cancel button
// (Enter presses the focused push button, Esc does nothing); pictures with alpha
// drawn on the dialog's face colour. Controls' identifiers must not be IDOK or IDCANCEL.
class TDialogForm {
public:
    TDialogForm(HINSTANCE instance, HWND owner, std::wstring caption, TSize clientSize);
    virtual ~TDialogForm();
    TDialogForm(const TDialogForm&) = delete;
    TDialogForm& operator=(const TDialogForm&) = delete;

    // Shows the form centred on its owner and returns the result it was closed with.
    INT_PTR ShowModal();

protected:
    // Of the owner's monitor, known from construction on: the pictures are drawn for it.
    TScale Scale() const { return FScale; }

    // Creates the controls; the first one of WS_TABSTOP has the focus.
    virtual void FormCreate() = 0;
    virtual void OnCommand(int id, int notification) = 0;

    // Widths of texts in the dialog's font, at 96 DPI, for the shared dialog layout; from FormCreate on.
    TMeasureText Measure() const;
    // From FormCreate, when the texts make the form larger than it was made with.
    void SetClientSize(TSize size) { FClientSize = size; }
    HWND AddControl(const wchar_t* className, const std::wstring& text, DWORD style, TRect place, int id);
    // The image must outlive the form.
    void AddPicture(const TImage& image, TRect place, int id);
    void FocusControl(HWND control);
    void Close(INT_PTR result);

    HWND FDialog = nullptr;

private:
    static INT_PTR CALLBACK DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    INT_PTR OnInitDialog();
    INT_PTR OnCommandMessage(WPARAM wParam);
    INT_PTR OnDrawItem(const DRAWITEMSTRUCT& item);
    INT_PTR OnClose();
    void PlaceCentred();

    HINSTANCE FInstance;
    HWND FOwner;
    std::wstring FCaption;
    TSize FClientSize;
    HFONT FFont = nullptr;
    int FDpi;
    TScale FScale;
    std::map<int, const TImage*> FPictures;
};
