// Shows the main window's menu, both dialogs and the usage box in every language and in the
// pseudo-language, at the screen's DPI, and writes down each text that does not fit where it is
// shown: a caption outside its button, a control's text wider or taller than the control, two
// controls over each other, a control outside its dialog, a line of the usage box wrapped. The
// Wine end-to-end test runs it at 96 and 144 DPI, under a display.
//   layout_check.exe REPORT_FILE      exit status 0: everything fits; 1: the report says what not
#include "lightbar/Session.h"
#include "lightbar/VislampForm.h"
#include "tests/support/Languages.h"
#include "toolkit/WideTextWin32.h"
#include "winhost/Dpi.h"
#include "winhost/HostDialogs.h"
#include "winhost/LightBarWindow.h"
#include "winhost/Resources.h"

#include "winhost/WindowsApi.h"

#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Language;
std::vector<std::string> Faults;

void Fault(const std::string& what)
{
    Faults.push_back(Language + ": " + what);
}

std::string Describe(const RECT& rect)
{
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) + ","
        + std::to_string(rect.bottom) + ")";
}

// Handles what has come until nothing more comes for a tenth of a second: the window's first
// paint, its activation.
void PumpMessages()
{
    MSG message{};
    do {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) != WAIT_TIMEOUT);
}

// Every pixel of a caption in the button it names, and each button with its caption; the form
// lays the menu out as the window measures the captions, so this is what the window draws.
void CheckMenu(TLightBarWindow& window, TVislampForm& form)
{
    // Over the menu's area, clear of every button: the menu shows, nothing is highlighted.
    form.FormMouseMove({}, 4, 32);
    form.FormPaint();
    std::array<int, MenuButtonCount> widths{};
    if (!UsesDesignedLayout())
        for (int i = 0; i < MenuButtonCount; ++i)
            for (const bool running : {false, true})
                widths[std::size_t(i)] =
                    std::max(widths[std::size_t(i)], window.MeasureText(MenuCaption(TMenuButton(i), running)).Width);
    const TMenuLayout layout = LayOutMenu(widths);
    const TScale scale(window.ScreenScale());
    const TRect menu = scale.ToDevice(layout.Menu);
    std::array<int, MenuButtonCount> inked{};
    const TBitmap& screen = form.Screen();
    for (int y = menu.Top; y < menu.Bottom; ++y)
        for (int x = menu.Left; x < menu.Right; ++x) {
            if (screen.Pixel(x, y) != White)
                continue;
            int inside = -1;
            for (int i = 0; i < MenuButtonCount; ++i)
                if (scale.ToDevice(layout.Buttons[std::size_t(i)]).Contains({x, y}))
                    inside = i;
            if (inside < 0) {
                Fault("menu: a caption's pixel outside every button at " + std::to_string(x) + "," + std::to_string(y));
                return;
            }
            ++inked[std::size_t(inside)];
        }
    for (int i = 0; i < MenuButtonCount; ++i)
        if (inked[std::size_t(i)] == 0)
            Fault("menu: no caption in button " + std::to_string(i));
}

// A DPI change, which Wine never sends: the window follows it as it follows a screen change,
// covering the primary monitor (not the rectangle suggested, the window's own scaled, which
// overhangs it) at the new scale, its menu laid out and drawn for it.
void CheckDpiChange(TLightBarWindow& window, TVislampForm& form)
{
    Language = "a DPI change";
    const int dpi = PrimaryMonitorDpi() == StandardDpi ? 144 : StandardDpi;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    RECT suggested{0, 0, MulDiv(width, dpi, PrimaryMonitorDpi()), MulDiv(height, dpi, PrimaryMonitorDpi())};
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    if (window.ScreenScale() != double(dpi) / StandardDpi)
        Fault("the scale is " + std::to_string(window.ScreenScale()) + " after a change to " + std::to_string(dpi));
    RECT placed{};
    GetWindowRect(window.Handle(), &placed);
    const RECT monitor{0, 0, width, height};
    if (!EqualRect(&placed, &monitor))
        Fault("the window is at " + Describe(placed) + ", not over the monitor " + Describe(monitor));
    // The surface is the monitor's logical size at the scale: the monitor's own within a pixel.
    if (std::abs(form.Screen().Width() - width) > 1 || std::abs(form.Screen().Height() - height) > 1)
        Fault("the surface is " + std::to_string(form.Screen().Width()) + "x" + std::to_string(form.Screen().Height()));
    CheckMenu(window, form);
}

std::wstring WindowText(HWND window)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(window, text.data(), int(text.size()))));
    return text;
}

std::string ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return Utf8FromWide(name);
}

RECT RectInParent(HWND control, HWND parent)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The text's extent in the control's own font, as DrawText lays it out (a "&" marks a mnemonic).
SIZE TextExtent(HWND control, const std::wstring& text, UINT flags)
{
    const HDC context = GetDC(control);
    const HGDIOBJ old = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT bounds{0, 0, 0, 0};
    DrawTextW(context, text.c_str(), -1, &bounds, flags | DT_CALCRECT);
    SelectObject(context, old);
    ReleaseDC(control, context);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// A push button's text keeps clear of its frame and focus rectangle: 3 pixels each side at 96 DPI.
int ButtonFrame(HWND control)
{
    return MulDiv(3, WindowDpi(control), StandardDpi);
}

void CheckControlText(HWND control, const RECT& place, const std::wstring& text)
{
    const std::string name = ClassOf(control) + " \"" + Utf8FromWide(text) + "\"";
    const LONG style = LONG(GetWindowLongPtrW(control, GWL_STYLE));
    int room = int(place.right - place.left);
    UINT flags = 0;
    if (ClassOf(control) == "Button")
        room -= 2 * ButtonFrame(control);
    else if ((style & SS_NOPREFIX) != 0)
        flags = DT_NOPREFIX;
    const SIZE extent = TextExtent(control, text, flags);
    if (extent.cx > room || extent.cy > place.bottom - place.top)
        Fault(name + ": " + std::to_string(extent.cx) + "x" + std::to_string(extent.cy) + " in " + Describe(place));
}

// The dialog's controls: inside its client area, those with text apart from each other and their
// texts inside them.
void CheckDialog(HWND dialog)
{
    const std::string title = Utf8FromWide(WindowText(dialog));
    RECT client{};
    GetClientRect(dialog, &client);
    std::vector<RECT> texts;
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        const RECT place = RectInParent(control, dialog);
        if (place.left < 0 || place.top < 0 || place.right > client.right || place.bottom > client.bottom)
            Fault(title + ": " + ClassOf(control) + " at " + Describe(place) + " outside " + Describe(client));
        const std::wstring text = WindowText(control);
        if (text.empty() || ClassOf(control) == "Edit")
            continue;
        CheckControlText(control, place, text);
        for (const RECT& other : texts) {
            RECT common{};
            if (IntersectRect(&common, &place, &other))
                Fault(title + ": \"" + Utf8FromWide(text) + "\" over another control at " + Describe(other));
        }
        texts.push_back(place);
    }
}

// A message box lays its text out itself, wrapping a line too long for it: all of the text, as
// the box wraps it, lies inside the box's text control.
void CheckMessageBox(HWND box)
{
    for (HWND control = GetWindow(box, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
        const std::wstring text = WindowText(control);
        if (ClassOf(control) != "Static" || text.empty())
            continue;
        RECT place{};
        GetClientRect(control, &place);
        const HDC context = GetDC(control);
        const HGDIOBJ old = SelectObject(context, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
        RECT laidOut = place;
        DrawTextW(context, text.c_str(), -1, &laidOut, DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK | DT_CALCRECT);
        SelectObject(context, old);
        ReleaseDC(control, context);
        if (laidOut.right > place.right || laidOut.bottom > place.bottom)
            Fault("usage box: the text needs " + Describe(laidOut) + " in " + Describe(place));
    }
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found)
{
    if (IsWindowVisible(window) && ClassOf(window) == "#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

bool InspectingMessageBox = false;

// Runs in the dialog's own message loop: checks the dialog once it shows, and ends it.
void CALLBACK InspectAndEnd(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr)
        return;
    KillTimer(nullptr, timer);
    if (InspectingMessageBox)
        CheckMessageBox(dialog);
    else
        CheckDialog(dialog);
    EndDialog(dialog, IDCANCEL);
}

// The dialog is checked and ended from its own message loop.
template <typename TShow>
void InspectWhileShown(TShow&& show)
{
    SetTimer(nullptr, 0, 50, &InspectAndEnd);
    show();
}

// The main window's menu laid out again for the language, as after a screen change, and the
// dialogs over the window.
void CheckLanguage(HINSTANCE instance, TLightBarWindow& window, TVislampForm& form)
{
    form.FormScreenChanged();
    CheckMenu(window, form);
    InspectWhileShown([&] {
        TLampSettings settings{1, 38, 38};
        RunSettingsDialog(instance, window.Handle(), settings);
    });
    InspectWhileShown([&] { RunVersionDialog(instance, window.Handle()); });
    InspectingMessageBox = true;
    InspectWhileShown([&] {
        const std::wstring usage = WideFromUtf8(UsageText(THelpLayout::Lines, TArgumentConvention::Windows));
        MessageBoxW(nullptr, usage.c_str(), L"Vislamp", MB_OK | MB_ICONINFORMATION);
    });
    InspectingMessageBox = false;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2)
        return 2;
    const std::wstring report = arguments[1];
    LocalFree(arguments);
    // One window for the whole run, as the program has: Wine's X11 driver can fail on a window
    // destroyed soon after it was made.
    TLightBarWindow window(instance);
    TVislampForm form(window, LoadArtwork(window.ScreenScale()), Utf8FromWide(report) + ".ini");
    window.Open(form);
    PumpMessages();
    for (const std::string& code : LanguagesUnderTest()) {
        Language = code;
        const TLanguageScope language(code);
        CheckLanguage(instance, window, form);
    }
    CheckDpiChange(window, form);
    std::ofstream out{std::filesystem::path(report)};
    out << "checked at " << PrimaryMonitorDpi() << " DPI\n";
    for (const std::string& fault : Faults)
        out << fault << "\n";
    return Faults.empty() ? 0 : 1;
}
