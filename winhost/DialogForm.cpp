/*
 * Builds a modal dialog at run time from an empty in-memory template and routes its messages to
 * the C++ object that opened it. ShowModal hands the object's address to Windows, WM_INITDIALOG
 * stores it in the dialog window, and later messages find it there. Derived forms add their
 * controls from FormCreate and receive their notifications through OnCommand. The DPI and scale
 * are read from the owner in the constructor and then serve the font, the control places and the
 * frame alike.
 */
#include "winhost/DialogForm.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/WideTextWin32.h"
#include "winhost/Dpi.h"
#include "winhost/HostText.h"

#include <commctrl.h>

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Without DS_SETFONT the template ends at its caption; with that flag Windows would read a point
// size and a typeface after it.
constexpr DWORD DialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// A template without controls: they are created at pixel places once the dialog exists.
std::vector<WORD> EmptyTemplate(const std::wstring& caption)
{
    DLGTEMPLATE header{};
    header.style = DialogStyle;
    // The header is 18 bytes, so it fills exactly 9 words, and the variable part must follow
    // without a gap.
    std::vector<WORD> words(sizeof header / sizeof(WORD));
    std::memcpy(words.data(), &header, sizeof header);
    words.push_back(0); // no menu
    words.push_back(0); // the standard dialog class
    words.insert(words.end(), caption.begin(), caption.end());
    words.push_back(0);
    return words;
}

TColor FaceColor()
{
    // A COLORREF keeps red in its low byte, so the channels are unpacked rather than the value
    // being passed on whole.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return Rgb(GetRValue(face), GetGValue(face), GetBValue(face));
}

} // namespace

TDialogForm::TDialogForm(HINSTANCE instance, HWND owner, std::wstring caption, TSize clientSize)
    : FInstance(instance),
      FOwner(owner),
      FCaption(std::move(caption)),
      FClientSize(clientSize),
      FDpi(WindowDpi(owner)),
      FScale(ScaleOfDpi(FDpi))
{
    // The up-down class must be registered before a form can create such a control.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
}

TDialogForm::~TDialogForm()
{
    // WM_SETFONT does not hand the font over to the controls, so it is deleted here, after
    // ShowModal has returned and they are gone.
    if (FFont != nullptr)
        DeleteObject(FFont);
}

INT_PTR TDialogForm::ShowModal()
{
    const std::vector<WORD> dialogTemplate = EmptyTemplate(FCaption);
    // Blocks until EndDialog, then returns its result, or -1 when the dialog cannot be created.
    // The object must stay alive throughout, as Windows holds its bare address.
    return DialogBoxIndirectParamW(FInstance, reinterpret_cast<const DLGTEMPLATE*>(dialogTemplate.data()), FOwner,
                                   &DialogProcedure, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK TDialogForm::DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // FDialog must be set before HandleMessage runs, because OnInitDialog already creates children
    // of it.
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<TDialogForm*>(lParam)->FDialog = dialog;
    }
    // Messages that arrive before WM_INITDIALOG find zero here and are left to the dialog manager.
    auto* self = reinterpret_cast<TDialogForm*>(GetWindowLongPtrW(dialog, DWLP_USER));
    return self != nullptr ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR TDialogForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND: return OnCommandMessage(wParam);
    case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_CLOSE: return OnClose();
    default: return FALSE;
    }
}

INT_PTR TDialogForm::OnInitDialog()
{
    FFont = CreateUiFont(TFontSmoothing::System, FDpi);
    FormCreate();
    // Comes after FormCreate, which may have changed the client size through SetClientSize. The
    // dialog is not on screen yet, so the move is not seen.
    PlaceCentred();
    // The focus was set by FormCreate.
    return FALSE;
}

// IDOK comes from Enter while no push button has the focus, IDCANCEL from Esc: neither
// is a control of these forms, so both do nothing.
INT_PTR TDialogForm::OnCommandMessage(WPARAM wParam)
{
    // The low word is the control's identifier and the high word its notification code: 0x000003E9
    // is control 1001 with code 0, BN_CLICKED.
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL)
        OnCommand(id, HIWORD(wParam));
    return TRUE;
}

INT_PTR TDialogForm::OnDrawItem(const DRAWITEMSTRUCT& item)
{
    // AddPicture files each image under its control's identifier; an identifier not found there is
    // reported as not handled.
    const auto picture = FPictures.find(int(item.CtlID));
    if (picture == FPictures.end())
        return FALSE;
    const RECT& place = item.rcItem;
    // The picture is composed off screen on a ground of the face colour, so its transparent parts
    // blend with the dialog. It is centred: a 32-pixel image in a 40-pixel place starts at 4.
    TBitmap pixels(int(place.right - place.left), int(place.bottom - place.top), FaceColor());
    TCanvas canvas(pixels);
    const TImage& image = *picture->second;
    canvas.Draw((pixels.Width() - image.Width) / 2, (pixels.Height() - image.Height) / 2, image);
    BITMAPINFO info{};
    // The negative height marks the rows as running from top to bottom; otherwise the picture
    // would appear upside down.
    info.bmiHeader = {sizeof info.bmiHeader, pixels.Width(), -pixels.Height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBitsToDevice(item.hDC, place.left, place.top, DWORD(pixels.Width()), DWORD(pixels.Height()), 0, 0, 0,
                      UINT(pixels.Height()), pixels.Bits(), &info, DIB_RGB_COLORS);
    return TRUE;
}

// The close box cancels; only Esc is bound to nothing.
INT_PTR TDialogForm::OnClose()
{
    Close(IDCANCEL);
    return TRUE;
}

void TDialogForm::PlaceCentred()
{
    const TSize client = FScale.ToDevice(FClientSize);
    // The frame is built round a client area at (0, 0), so its left and top are usually negative
    // and the size must be taken as a difference: -3 to 303 is 306 wide. With an owner from 0 to
    // 1920 the left edge is then 960 - 153 = 807.
    const RECT frame = FrameAroundClient({0, 0, client.Width, client.Height}, FDialog, FDpi);
    RECT owner{};
    GetWindowRect(FOwner, &owner);
    const int width = int(frame.right - frame.left);
    const int height = int(frame.bottom - frame.top);
    const int left = int(owner.left + owner.right) / 2 - width / 2;
    const int top = int(owner.top + owner.bottom) / 2 - height / 2;
    SetWindowPos(FDialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TMeasureText TDialogForm::Measure() const
{
    // The returned function keeps a pointer to this form and reads FDialog and FFont at each call,
    // so it must not outlive the form.
    return [this](std::string_view text) {
        return TextWidthAt96(FDialog, FFont, FDpi, WideFromUtf8(std::string(text)));
    };
}

HWND TDialogForm::AddControl(const wchar_t* className, const std::wstring& text, DWORD style, TRect place, int id)
{
    const TRect device = FScale.ToDevice(place);
    // A new child goes behind its siblings, which makes the order of the calls the tab order. For
    // a child window the menu parameter carries the identifier.
    const HWND control = CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, device.Left,
                                         device.Top, device.Width(), device.Height(), FDialog,
                                         reinterpret_cast<HMENU>(INT_PTR(id)), FInstance, nullptr);
    // The template names no font, so a control not told of this one would draw in the system font.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
    return control;
}

void TDialogForm::AddPicture(const TImage& image, TRect place, int id)
{
    // Entered before the control exists, so that its first WM_DRAWITEM already finds the image. A
    // repeated identifier replaces the earlier image.
    FPictures[id] = &image;
    AddControl(L"STATIC", L"", SS_OWNERDRAW, place, id);
}

// Through the dialog manager, so that a push button given the focus becomes the one Enter presses.
void TDialogForm::FocusControl(HWND control)
{
    // TRUE says that wParam is a window handle; with FALSE it would mean the next or previous
    // control.
    SendMessageW(FDialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void TDialogForm::Close(INT_PTR result)
{
    // EndDialog only marks the dialog as ended: the current handler still runs to its end before
    // ShowModal returns the result.
    EndDialog(FDialog, result);
}
