#include "winhost/ControlWindow.h"

#include "lightbar/Layout.h"
#include "lightbar/VislampForm.h"
#include "toolkit/Exception.h"
#include "toolkit/WideTextWin32.h"
#include "winhost/Dpi.h"
#include "winhost/HostText.h"
#include "winhost/InputMapping.h"
#include "winhost/LightBarWindow.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

enum TControlId : int {
    IdView = 100,
    IdStartStop,
    IdSpeed,
    IdColor,
    IdSound,
    // Each number box takes three: its edit box, its arrows and its note.
    IdFirstNumber = 200,
};

// The form's measures, in 96-DPI pixels.
constexpr int Margin = 8;
constexpr int ViewHeight = 40;
constexpr int RowHeight = 28;
constexpr int BoxHeight = 22;
constexpr int NumberWidth = 72;
constexpr int ArrowsWidth = 17;
constexpr int MinClientWidth = 360;
constexpr int DefaultClientWidth = 480;

// Unlit cells: a dark, slightly blue grey that the desktop's own controls do not draw.
constexpr COLORREF UnlitCell = RGB(40, 40, 56);

std::wstring TextOf(TText id)
{
    return WideFromUtf8(std::string(Text(id)));
}

std::wstring TextOf(TText id, std::string_view name, const std::string& value)
{
    return WideFromUtf8(Text(id, {{name, value}}));
}

std::string MinutesAndSeconds(std::int64_t milliseconds)
{
    const std::int64_t seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

COLORREF ColorRef(TColor color)
{
    return RGB(RedOf(color), GreenOf(color), BlueOf(color));
}

COLORREF LitColor(int color)
{
    return IsLampColor(color) ? ColorRef(LampColors[std::size_t(color)].Rim) : RGB(255, 255, 255);
}

void RegisterClasses(HINSTANCE instance, WNDPROC window, WNDPROC view)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = window;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = TControlWindow::ClassName;
    RegisterClassExW(&windowClass);
    // The view paints every pixel itself, through a DC of its own: a step's two cells are
    // painted without asking the window system for one.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = view;
    windowClass.hIcon = nullptr;
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = TControlWindow::ViewClassName;
    RegisterClassExW(&windowClass);
}

TRect WindowRectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
}

} // namespace

TControlWindow::TControlWindow(HINSTANCE instance, TLightBarWindow& bar, TVislampForm& form)
    : FInstance(instance), FBar(bar), FForm(form), FControl(form), FDpi(PrimaryMonitorDpi())
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&controls);
    RegisterClasses(instance, &WindowProcedure, &ViewProcedure);
    // With one monitor for both, owned by the bar: an owned window stays above its owner.
    const HWND owner = bar.OnPrimaryMonitor() ? bar.Handle() : nullptr;
    FWindow =
        CreateWindowExW(0, ClassName, TextOf(TText::ControlCaption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance, nullptr);
    if (FWindow == nullptr)
        throw TException(TText::ErrorNoWindow);
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FDpi = WindowDpi(FWindow);
    UseFont();
    CreateControls();
    LayOut();
    const TControlState state = FControl.ControlState();
    ShowSettings(state, TForce::Focused);
    ShowProgress(state);
    FControl.Subscribe(*this);
}

TControlWindow::~TControlWindow()
{
    FControl.Unsubscribe(*this);
    if (FWindow != nullptr)
        DestroyWindow(FWindow);
    if (FFont != nullptr)
        DeleteObject(FFont);
}

HWND TControlWindow::AddControl(const wchar_t* className, const std::wstring& text, DWORD style, int id)
{
    return CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, FWindow,
                           reinterpret_cast<HMENU>(INT_PTR(id)), FInstance, nullptr);
}

// Created in tab order.
void TControlWindow::CreateControls()
{
    FView = AddControl(ViewClassName, L"", 0, IdView);
    SetWindowLongPtrW(FView, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    FStartStop = AddControl(L"BUTTON", TextOf(TText::MenuStart), BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, IdStartStop);
    for (HWND& progress : FProgress)
        progress = AddControl(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 0);
    FSpeedLabel = AddControl(L"STATIC", TextOf(TText::MenuSpeed), SS_LEFT, 0);
    FSpeed = AddControl(TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP, IdSpeed);
    SendMessageW(FSpeed, TBM_SETRANGE, FALSE, MAKELPARAM(1, SpeedLevelCount));
    SendMessageW(FSpeed, TBM_SETPAGESIZE, 0, 1);
    FSpeedValue = AddControl(L"STATIC", L"", SS_LEFT, 0);
    FColorLabel = AddControl(L"STATIC", TextOf(TText::SettingsLampColor), SS_LEFT, 0);
    FColor = AddControl(L"COMBOBOX", L"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
                        IdColor);
    for (int color = 0; color < LampColorCount; ++color)
        SendMessageW(FColor, CB_ADDSTRING, 0, LPARAM(color));
    AddNumber(TNumber::LampCount, TextOf(TText::SettingsLampCount), IdFirstNumber, MinLampCount, MinLampCount);
    FSound = AddControl(L"BUTTON", TextOf(TText::ControlSound), BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, IdSound);
    AddNumber(TNumber::Pitch, TextOf(TText::ControlPitch), IdFirstNumber + 3, MinTonePitch, MaxTonePitch);
    AddNumber(TNumber::Volume, TextOf(TText::ControlVolume), IdFirstNumber + 6, 1, 100);
    AddNumber(TNumber::PassLimit, TextOf(TText::ControlPassLimit), IdFirstNumber + 9, 0, MaxPassesPerSet);
    AddNumber(TNumber::SecondsLimit, TextOf(TText::ControlSecondsLimit), IdFirstNumber + 12, 0, MaxSecondsPerSet);
    for (HWND child = GetWindow(FWindow, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), FALSE);
}

// No arrow keys on the arrows: Up and Down are the bar's speed keys here too.
void TControlWindow::AddNumber(TNumber which, const std::wstring& label, int id, int low, int high)
{
    TNumberBox& box = FNumbers[std::size_t(which)];
    box.Label = AddControl(L"STATIC", label, SS_LEFT, 0);
    box.Edit = AddControl(L"EDIT", L"", ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, id);
    box.Arrows = AddControl(UPDOWN_CLASSW, L"", UDS_SETBUDDYINT | UDS_NOTHOUSANDS, id + 1);
    SendMessageW(box.Arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(box.Edit), 0);
    SendMessageW(box.Arrows, UDM_SETRANGE32, WPARAM(low), LPARAM(high));
    box.Note = AddControl(L"STATIC", L"", SS_LEFT, id + 2);
}

void TControlWindow::UseFont()
{
    const HFONT old = FFont;
    FFont = CreateUiFont(TFontSmoothing::System, FDpi);
    for (HWND child = GetWindow(FWindow, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
    if (old != nullptr)
        DeleteObject(old);
}

int TControlWindow::MeasureLogical(const std::wstring& text) const
{
    return TextWidthAt96(FWindow, FFont, FDpi, text);
}

void TControlWindow::Place(HWND control, TRect logical) const
{
    const TRect device = ScaleOfDpi(FDpi).ToDevice(logical);
    MoveWindow(control, device.Left, device.Top, device.Width(), device.Height(), TRUE);
}

// The view across the top, Start/Stop and the set's progress under it, then one row per setting,
// labels in a column as wide as the widest; everything as wide as the window allows.
void TControlWindow::LayOut()
{
    RECT client{};
    GetClientRect(FWindow, &client);
    const int width = std::max(ScaleOfDpi(FDpi).ToLogical(int(client.right)), MinClientWidth);
    const int right = width - Margin;
    int y = Margin;
    Place(FView, {Margin, y, right, y + ViewHeight});
    y += ViewHeight + Margin;
    const int buttonWidth =
        std::max({88, MeasureLogical(TextOf(TText::MenuStart)) + 24, MeasureLogical(TextOf(TText::MenuStop)) + 24});
    Place(FStartStop, {Margin, y, Margin + buttonWidth, y + 26});
    const int progressLeft = Margin * 2 + buttonWidth;
    const int progressWidth = (right - progressLeft) / int(FProgress.size());
    for (std::size_t i = 0; i < FProgress.size(); ++i) {
        const int left = progressLeft + int(i) * progressWidth;
        Place(FProgress[i], {left, y + 5, left + progressWidth, y + 21});
    }
    y += 26 + Margin + 4;

    int labelWidth =
        std::max(MeasureLogical(TextOf(TText::MenuSpeed)), MeasureLogical(TextOf(TText::SettingsLampColor)));
    for (const TNumberBox& box : FNumbers) {
        wchar_t text[128]{};
        GetWindowTextW(box.Label, text, int(std::size(text)));
        labelWidth = std::max(labelWidth, MeasureLogical(text));
    }
    const int field = Margin + labelWidth + 12;
    const auto label = [&](HWND control) { Place(control, {Margin, y + 4, field - 4, y + 20}); };
    label(FSpeedLabel);
    Place(FSpeed, {field, y - 2, right - 32, y + 26});
    Place(FSpeedValue, {right - 28, y + 4, right, y + 20});
    y += RowHeight + 2;
    label(FColorLabel);
    // A drop-down list's height includes the list.
    Place(FColor, {field, y, field + NumberWidth + ArrowsWidth, y + BoxHeight * (LampColorCount + 2)});
    y += RowHeight;
    for (int i = 0; i < NumberCount; ++i) {
        if (TNumber(i) == TNumber::Pitch) {
            Place(FSound, {field, y, right, y + BoxHeight});
            y += RowHeight;
        }
        const TNumberBox& box = FNumbers[std::size_t(i)];
        label(box.Label);
        Place(box.Edit, {field, y, field + NumberWidth, y + BoxHeight});
        Place(box.Arrows, {field + NumberWidth, y, field + NumberWidth + ArrowsWidth, y + BoxHeight});
        Place(box.Note, {field + NumberWidth + ArrowsWidth + 8, y + 4, right, y + 20});
        y += RowHeight;
    }
    InvalidateRect(FView, nullptr, FALSE);
}

// Where the last row ends, the margin below it included, in 96-DPI pixels.
int TControlWindow::FormHeight() const
{
    return Margin + ViewHeight + Margin + 26 + Margin + 4 + RowHeight + 2 + RowHeight * (NumberCount + 2) + Margin;
}

LRESULT CALLBACK TControlWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TControlWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->HandleMessage(message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TControlWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: return OnCommand(LOWORD(wParam), HIWORD(wParam));
    case WM_HSCROLL:
    case WM_VSCROLL: return OnScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
    case WM_MEASUREITEM: return OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_SIZE: return OnSize();
    case WM_MOVE: return OnPlaceChanged();
    case WM_DPICHANGED: return OnDpiChanged(wParam, *reinterpret_cast<const RECT*>(lParam));
    case WM_CLOSE: return OnClose();
    case WM_NCDESTROY: return OnNcDestroy();
    default: return DefWindowProcW(FWindow, message, wParam, lParam);
    }
}

LRESULT TControlWindow::OnCommand(int id, int notification)
{
    if (FShowing)
        return 0;
    if (id == IdStartStop && notification == BN_CLICKED)
        ToggleRun();
    else if (id == IdSound && notification == BN_CLICKED)
        Send([this, on = SendMessageW(FSound, BM_GETCHECK, 0, 0) == BST_CHECKED] { FControl.SwitchSound(on); });
    else if (id == IdColor && notification == CBN_SELCHANGE)
        Send([this, color = int(SendMessageW(FColor, CB_GETCURSEL, 0, 0))] { FControl.ChangeColor(color); });
    else if (id >= IdFirstNumber && notification == EN_KILLFOCUS)
        SendNumber(TNumber((id - IdFirstNumber) / 3));
    // Enter, from the dialog keys: a number typed counts once it is complete.
    else if (id == IDOK)
        for (int i = 0; i < NumberCount; ++i)
            if (GetFocus() == FNumbers[std::size_t(i)].Edit)
                SendNumber(TNumber(i));
    return 0;
}

// The speed slider is live; a box's arrows send the number they set.
LRESULT TControlWindow::OnScroll(HWND control, int code)
{
    if (FShowing || control == nullptr)
        return 0;
    if (control == FSpeed) {
        const int level = int(SendMessageW(FSpeed, TBM_GETPOS, 0, 0));
        if (level != FControl.ControlState().SpeedLevel)
            Send([this, level] { FControl.ChangeSpeed(level); });
        return 0;
    }
    for (int i = 0; i < NumberCount; ++i)
        if (control == FNumbers[std::size_t(i)].Arrows && code == SB_THUMBPOSITION)
            SendNumber(TNumber(i));
    return 0;
}

// A refused command (a value out of range, the bar busy with a dialog) leaves the model as it
// was, and the controls are set back from it.
void TControlWindow::Send(const std::function<void()>& command)
{
    FBar.RunCommand(command);
    if (FWindow != nullptr)
        ShowSettings(FControl.ControlState(), TForce::Focused);
}

void TControlWindow::ToggleRun()
{
    Send([this] { FControl.ControlState().Running ? FControl.StopSet() : FControl.StartSet(); });
}

// The arrows' position read afresh from the edit box: a number out of range is not sent.
void TControlWindow::SendNumber(TNumber which)
{
    BOOL failed = FALSE;
    const int value =
        int(SendMessageW(FNumbers[std::size_t(which)].Arrows, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed)));
    if (failed) {
        ShowSettings(FControl.ControlState(), TForce::Focused);
        return;
    }
    Send([this, which, value] {
        switch (which) {
        case TNumber::LampCount: FControl.ChangeLampCount(value); break;
        case TNumber::Pitch: FControl.ChangePitch(value); break;
        case TNumber::Volume: FControl.ChangeVolume(value); break;
        case TNumber::PassLimit: FControl.ChangePassLimit(value); break;
        case TNumber::SecondsLimit: FControl.ChangeSecondsLimit(value); break;
        }
    });
}

void TControlWindow::ControlChanged(TControlChanges changes)
{
    if (FWindow == nullptr)
        return;
    const TControlState state = FControl.ControlState();
    if (Has(changes, TControlChange::Lamp) || Has(changes, TControlChange::Settings))
        ShowLamps(state, changes);
    if (Has(changes, TControlChange::Run) || Has(changes, TControlChange::Settings))
        ShowSettings(state, TForce::Skip);
    if (Has(changes, TControlChange::Progress) || Has(changes, TControlChange::Run))
        ShowProgress(state);
}

// The controls as the model stands, sending nothing back. A box being typed in keeps what is
// typed unless the model has just answered it.
void TControlWindow::ShowSettings(const TControlState& state, TForce force)
{
    FShowing = true;
    SetTextIfChanged(FStartStop, TextOf(state.Running ? TText::MenuStop : TText::MenuStart));
    SendMessageW(FSpeed, TBM_SETPOS, TRUE, state.SpeedLevel);
    SetTextIfChanged(FSpeedValue, std::to_wstring(state.SpeedLevel));
    SendMessageW(FColor, CB_SETCURSEL, IsLampColor(state.Color) ? WPARAM(state.Color) : WPARAM(-1), 0);
    // As the bar's settings dialog, which cannot be opened while the lamp moves.
    EnableWindow(FColor, !state.Running);
    EnableWindow(FNumbers[std::size_t(TNumber::LampCount)].Edit, !state.Running);
    EnableWindow(FNumbers[std::size_t(TNumber::LampCount)].Arrows, !state.Running);
    ShowNumber(TNumber::LampCount, std::min(MinLampCount, state.MaxLampCount), state.MaxLampCount, state.LampCount,
               force);
    SendMessageW(FSound, BM_SETCHECK, state.Session.Sound ? BST_CHECKED : BST_UNCHECKED, 0);
    ShowNumber(TNumber::Pitch, MinTonePitch, MaxTonePitch, state.Session.Tone.Pitch, force);
    ShowNumber(TNumber::Volume, 1, 100, state.Session.Tone.Volume, force);
    ShowNumber(TNumber::PassLimit, 0, MaxPassesPerSet, state.Session.PassesPerSet, force);
    ShowNumber(TNumber::SecondsLimit, 0, MaxSecondsPerSet, state.Session.SecondsPerSet, force);
    FShowing = false;
}

void TControlWindow::ShowNumber(TNumber which, int low, int high, int value, TForce force)
{
    const TNumberBox& box = FNumbers[std::size_t(which)];
    const bool limit = which == TNumber::PassLimit || which == TNumber::SecondsLimit;
    SetTextIfChanged(box.Note, limit && value == 0 ? TextOf(TText::ControlNoLimit) : std::wstring());
    if (force == TForce::Skip && GetFocus() == box.Edit)
        return;
    SendMessageW(box.Arrows, UDM_SETRANGE32, WPARAM(low), LPARAM(high));
    SendMessageW(box.Arrows, UDM_SETPOS32, 0, LPARAM(value));
}

// Called with every step: the labels are made again only when what they say changes.
void TControlWindow::ShowProgress(const TControlState& state)
{
    const std::array<std::int64_t, 3> shown{state.PassesDone, state.ElapsedMilliseconds / 1000, state.SetsDone};
    if (shown == FProgressShown)
        return;
    FProgressShown = shown;
    SetTextIfChanged(FProgress[0], TextOf(TText::ControlPassesDone, "passes", std::to_string(state.PassesDone)));
    SetTextIfChanged(FProgress[1], TextOf(TText::ControlElapsed, "time", MinutesAndSeconds(state.ElapsedMilliseconds)));
    SetTextIfChanged(FProgress[2], TextOf(TText::ControlSetsDone, "sets", std::to_string(state.SetsDone)));
}

void TControlWindow::SetTextIfChanged(HWND control, const std::wstring& text)
{
    wchar_t shown[256]{};
    GetWindowTextW(control, shown, int(std::size(shown)));
    if (text != shown)
        SetWindowTextW(control, text.c_str());
}

LRESULT TControlWindow::OnMeasureItem(MEASUREITEMSTRUCT& item) const
{
    item.itemHeight = UINT(ScaleOfDpi(FDpi).ToDevice(16));
    return TRUE;
}

// The colour list: a swatch of each lamp colour, as the lit lamp shows it.
LRESULT TControlWindow::OnDrawItem(const DRAWITEMSTRUCT& item) const
{
    if (item.CtlID != UINT(IdColor))
        return FALSE;
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    if (item.itemID == UINT(-1) || !IsLampColor(int(item.itemID)))
        return TRUE;
    RECT swatch = item.rcItem;
    InflateRect(&swatch, -3, -2);
    const HBRUSH brush = CreateSolidBrush(ColorRef(LampColors[item.itemID].Rim));
    FillRect(item.hDC, &swatch, brush);
    DeleteObject(brush);
    if ((item.itemState & ODS_FOCUS) != 0)
        DrawFocusRect(item.hDC, &item.rcItem);
    return TRUE;
}

LRESULT TControlWindow::OnGetMinMaxInfo(MINMAXINFO& info) const
{
    const TScale scale = ScaleOfDpi(FDpi);
    const TSize client = scale.ToDevice(TSize{MinClientWidth, FormHeight()});
    const RECT frame = FrameAroundClient({0, 0, client.Width, client.Height}, FWindow, FDpi);
    info.ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
    return 0;
}

LRESULT TControlWindow::OnSize()
{
    LayOut();
    return OnPlaceChanged();
}

LRESULT TControlWindow::OnPlaceChanged()
{
    KeepPlace();
    return 0;
}

// Kept as the frame stands in desktop pixels; a minimised or maximised window keeps its normal place.
void TControlWindow::KeepPlace()
{
    if (!FPlaced || IsIconic(FWindow) || IsZoomed(FWindow))
        return;
    FForm.KeepControlWindowPlace(WindowRectOf(FWindow));
}

LRESULT TControlWindow::OnDpiChanged(WPARAM wParam, const RECT& suggested)
{
    FDpi = HIWORD(wParam);
    UseFont();
    SetWindowPos(FWindow, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut();
    return 0;
}

// The bar's close ends the program; this window's close asks the bar to close.
LRESULT TControlWindow::OnClose()
{
    PostMessageW(FBar.Handle(), WM_CLOSE, 0, 0);
    return 0;
}

// Destroyed with the bar when it owns this window.
LRESULT TControlWindow::OnNcDestroy()
{
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, 0);
    const HWND window = FWindow;
    FWindow = nullptr;
    return DefWindowProcW(window, WM_NCDESTROY, 0, 0);
}

void TControlWindow::ShowInItsPlace()
{
    const std::optional<TRect> kept = FForm.ControlWindowPlace();
    // A place on no monitor now (one unplugged since) is not kept.
    const bool onScreen =
        kept && MonitorFromPoint(POINT{kept->Left + 20, kept->Top + 20}, MONITOR_DEFAULTTONULL) != nullptr;
    if (onScreen) {
        SetWindowPos(FWindow, nullptr, kept->Left, kept->Top, kept->Width(), kept->Height(), SWP_NOZORDER);
    } else {
        const int dpi = PrimaryMonitorDpi();
        const TSize client = ScaleOfDpi(dpi).ToDevice(TSize{DefaultClientWidth, FormHeight()});
        const RECT frame = FrameAroundClient({0, 0, client.Width, client.Height}, FWindow, dpi);
        RECT work{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        const int width = int(frame.right - frame.left);
        const int height = int(frame.bottom - frame.top);
        SetWindowPos(FWindow, nullptr, int(work.left + work.right) / 2 - width / 2,
                     int(work.top + work.bottom) / 2 - height / 2, width, height, SWP_NOZORDER);
    }
    ShowWindow(FWindow, SW_SHOW);
    SetForegroundWindow(FWindow);
    FPlaced = true;
    KeepPlace();
}

bool TControlWindow::PreTranslate(MSG& message)
{
    if (FWindow == nullptr || (message.hwnd != FWindow && !IsChild(FWindow, message.hwnd)))
        return false;
    const bool keyDown = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const WPARAM key = message.wParam;
    const bool barKey = key == VK_UP || key == VK_DOWN || (GetKeyState(VK_CONTROL) < 0 && !IsModifierKey(key));
    if (keyDown && barKey) {
        FBar.ForwardKey(key);
        return true;
    }
    return IsDialogMessageW(FWindow, &message) != FALSE;
}

LRESULT CALLBACK TControlWindow::ViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TControlWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || self->FWindow == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: self->PaintView(window); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The row spread over the view's width, one cell per lamp with a gap of a quarter cell.
RECT TControlWindow::ViewCell(const RECT& area, int lamp, int count) const
{
    const int inset = ScaleOfDpi(FDpi).ToDevice(4);
    const int top = ScaleOfDpi(FDpi).ToDevice(6);
    const double pitch = double(area.right - 2 * inset) / std::max(count, 1);
    const int cell = std::max(1, int(pitch * 0.75));
    const int left = inset + int(lamp * pitch + (pitch - cell) / 2);
    return {left, top, left + cell, area.bottom - top};
}

// A step paints the cell that went dark and the one that lit, at once and on the view's own DC:
// an invalidation and the WM_PAINT it brings are each a few requests to the window system, and
// cost the program more than the step itself. A new row or colour waits for a WM_PAINT of the
// whole view.
void TControlWindow::ShowLamps(const TControlState& state, TControlChanges changes)
{
    const bool whole = Has(changes, TControlChange::Settings) || state.LampCount != FViewCount;
    if (!whole && state.LitLamp == FViewLit)
        return;
    FViewLit = state.LitLamp;
    FViewCount = state.LampCount;
    // Minimised or hidden, nothing: the window system asks for the view whole when it shows again.
    if (IsWindowVisible(FWindow) == FALSE || IsIconic(FWindow) != FALSE)
        return;
    if (whole) {
        InvalidateRect(FView, nullptr, FALSE);
        return;
    }
    RECT area{};
    GetClientRect(FView, &area);
    const HDC context = GetDC(FView);
    SelectObject(context, GetStockObject(DC_BRUSH));
    if (FViewPainted >= 0) {
        const RECT cell = ViewCell(area, FViewPainted, state.LampCount);
        SetDCBrushColor(context, UnlitCell);
        PatBlt(context, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, PATCOPY);
    }
    if (state.LitLamp >= 0) {
        const RECT cell = ViewCell(area, state.LitLamp, state.LampCount);
        SetDCBrushColor(context, LitColor(state.Color));
        PatBlt(context, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, PATCOPY);
    }
    ReleaseDC(FView, context);
    FViewPainted = state.LitLamp;
}

// What the update region covers: black, and the cells in it, the lit one in its colour. Each
// paint reads the state afresh, so a view that fell behind shows the bar as it is now.
void TControlWindow::PaintView(HWND view)
{
    const TControlState state = FControl.ControlState();
    PAINTSTRUCT paint{};
    const HDC context = BeginPaint(view, &paint);
    RECT area{};
    GetClientRect(view, &area);
    FillRect(context, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(context, GetStockObject(DC_BRUSH));
    for (int i = 0; i < state.LampCount; ++i) {
        const RECT cell = ViewCell(area, i, state.LampCount);
        RECT shown{};
        if (!IntersectRect(&shown, &cell, &paint.rcPaint))
            continue;
        SetDCBrushColor(context, i == state.LitLamp ? LitColor(state.Color) : UnlitCell);
        PatBlt(context, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, PATCOPY);
    }
    EndPaint(view, &paint);
    FViewPainted = state.LitLamp;
}
