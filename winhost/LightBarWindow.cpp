#include "winhost/LightBarWindow.h"

#include "toolkit/Exception.h"
#include "toolkit/WideTextWin32.h"
#include "winhost/HostDialogs.h"
#include "winhost/InputMapping.h"
#include "winhost/Resources.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

constexpr UINT TickMessage = WM_APP + 1;
constexpr UINT RequestedPaintMessage = WM_APP + 2;
constexpr UINT AfterDialogsMessage = WM_APP + 3;

TPoint PointOf(LPARAM lParam)
{
    return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
}

void RegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // No CS_HREDRAW/CS_VREDRAW: nothing is repainted that the form did not change.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hIconSm =
        static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = TLightBarWindow::ClassName;
    RegisterClassExW(&windowClass);
}

HCURSOR LoadHandCursor(HINSTANCE instance, const wchar_t* name)
{
    const auto cursor = static_cast<HCURSOR>(LoadImageW(instance, name, IMAGE_CURSOR, 32, 32, LR_DEFAULTCOLOR));
    if (cursor == nullptr)
        throw TException(Text(TText::ErrorCannotRead, {{"name", Utf8FromWide(name)}}));
    return cursor;
}

// The cursor override is application-wide: while it is set, every window of this thread shows
// it (a dialog, a message box, the main window's disabled face behind them), whatever cursor
// the window itself chose just before.
HCURSOR ApplicationCursor = nullptr;

LRESULT CALLBACK KeepApplicationCursor(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* call = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && call->message == WM_SETCURSOR && ApplicationCursor != nullptr)
        SetCursor(ApplicationCursor);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Ended as cancelled: a message box answers no, a dialog Cancel.
BOOL CALLBACK EndOwnedDialog(HWND window, LPARAM owner)
{
    if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner))
        EndDialog(window, IDCANCEL);
    return TRUE;
}

} // namespace

// Counts a dialog or message box of the host for as long as it runs; when the last one ends,
// what was put off meanwhile is done from the message loop, once the form is back out of
// the call that opened it.
class TLightBarWindow::TDialogScope {
public:
    explicit TDialogScope(TLightBarWindow& window) : FWindow(window) { ++FWindow.FDialogsOpen; }
    ~TDialogScope()
    {
        if (--FWindow.FDialogsOpen == 0)
            PostMessageW(FWindow.FWindow, AfterDialogsMessage, 0, 0);
    }
    TDialogScope(const TDialogScope&) = delete;
    TDialogScope& operator=(const TDialogScope&) = delete;

private:
    TLightBarWindow& FWindow;
};

TLightBarWindow::TLightBarWindow(HINSTANCE instance, TBarMonitorChoice choice)
    : FInstance(instance), FChoice(choice), FMonitor(ReadMonitor(choice)), FText(FMonitor.Dpi)
{
    FHandCursors[0] = LoadHandCursor(instance, L"Cursor_1");
    FHandCursors[1] = LoadHandCursor(instance, L"Cursor_2");
    RegisterWindowClass(instance);
    const TSize screen = FMonitor.DeviceSize;
    FWindow = CreateWindowExW(WS_EX_TOPMOST, ClassName, Caption, WS_POPUP, FMonitor.Origin.X, FMonitor.Origin.Y,
                              screen.Width, screen.Height, nullptr, nullptr, instance, nullptr);
    if (FWindow == nullptr)
        throw TException(TText::ErrorNoWindow);
    SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(FWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure));
    FTimer = std::make_unique<TTickTimer>(FWindow, TickMessage);
    FCursorHook = SetWindowsHookExW(WH_CALLWNDPROCRET, &KeepApplicationCursor, nullptr, GetCurrentThreadId());
}

TLightBarWindow::~TLightBarWindow()
{
    ApplicationCursor = nullptr;
    if (FCursorHook != nullptr)
        UnhookWindowsHookEx(FCursorHook);
    FTimer.reset();
    FForm = nullptr;
    if (IsWindow(FWindow))
        DestroyWindow(FWindow);
}

void TLightBarWindow::Open(TFormEvents& form)
{
    FForm = &form;
    FForm->FormCreate();
    FSurfaceInfo.bmiHeader.biSize = sizeof FSurfaceInfo.bmiHeader;
    FSurfaceInfo.bmiHeader.biPlanes = 1;
    FSurfaceInfo.bmiHeader.biBitCount = 32;
    FSurfaceInfo.bmiHeader.biCompression = BI_RGB;
    ShowWindow(FWindow, SW_SHOW);
    SetForegroundWindow(FWindow);
    RequestRepaint();
}

LRESULT CALLBACK TLightBarWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TLightBarWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self != nullptr ? self->HandleMessage(message, wParam, lParam)
                           : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TLightBarWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: return OnEraseBackground();
    case WM_PAINT: return OnPaint();
    case TickMessage: return OnTick();
    case RequestedPaintMessage: return OnRequestedPaint();
    case WM_LBUTTONDOWN: return OnButtonDown(TMouseButton::Left, TClickArming::Arm, wParam, lParam);
    case WM_LBUTTONDBLCLK: return OnButtonDown(TMouseButton::Left, TClickArming::Skip, wParam, lParam);
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return OnButtonDown(TMouseButton::Right, TClickArming::Skip, wParam, lParam);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return OnButtonDown(TMouseButton::Middle, TClickArming::Skip, wParam, lParam);
    case WM_LBUTTONUP: return OnButtonUp(TMouseButton::Left, wParam, lParam);
    case WM_RBUTTONUP: return OnButtonUp(TMouseButton::Right, wParam, lParam);
    case WM_MBUTTONUP: return OnButtonUp(TMouseButton::Middle, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(wParam, lParam);
    case WM_MOUSELEAVE: return OnMouseLeave();
    case WM_DISPLAYCHANGE: return OnDisplayChange();
    case WM_DPICHANGED: return OnDpiChanged(wParam);
    case AfterDialogsMessage: return OnAfterDialogs();
    case WM_KEYDOWN: return OnKeyDown(wParam);
    case WM_SYSKEYDOWN: return OnSystemKeyDown(wParam, lParam);
    case WM_SETCURSOR: return OnSetCursor(wParam, lParam);
    case WM_CLOSE: return OnClose();
    case WM_QUERYENDSESSION: return OnQueryEndSession();
    case WM_ENDSESSION: return OnEndSession(wParam);
    case WM_DESTROY: return OnDestroy();
    default: return DefWindowProcW(FWindow, message, wParam, lParam);
    }
}

// Every call into the form goes through here, after the ticks that are due.
template <typename TAction>
bool TLightBarWindow::Dispatch(TAction&& action)
{
    DeliverDueTicks();
    return Call(action);
}

// An exception is shown and the message loop goes on, and whatever the form changed on its
// surface is presented.
template <typename TAction>
bool TLightBarWindow::Call(TAction&& action)
{
    if (FForm == nullptr)
        return false;
    bool succeeded = false;
    try {
        action();
        succeeded = true;
    } catch (const std::exception& error) {
        ShowError(error.what());
    } catch (...) {
        ShowError(std::string());
    }
    if (FForm != nullptr) {
        PresentScreenChanges();
        AnnounceNextCue();
    }
    return succeeded;
}

void TLightBarWindow::PresentScreenChanges()
{
    FForm->TakeScreenChanges(FChanges);
    for (const TRect& change : FChanges) {
        const RECT rect{change.Left, change.Top, change.Right, change.Bottom};
        InvalidateRect(FWindow, &rect, FALSE);
    }
}

void TLightBarWindow::ShowError(const std::string& message)
{
    if (FErrorShown)
        return;
    FErrorShown = true;
    const TDialogScope dialog(*this);
    MessageBoxW(FWindow, WideFromUtf8(message).c_str(), L"Vislamp", MB_OK | MB_ICONERROR);
    FErrorShown = false;
}

// Every pixel comes from the surface: the background is never erased first.
LRESULT TLightBarWindow::OnEraseBackground()
{
    return 0;
}

LRESULT TLightBarWindow::OnPaint()
{
    const HRGN region = CreateRectRgn(0, 0, 0, 0);
    const bool hasRegion = GetUpdateRgn(FWindow, region, FALSE) > NULLREGION;
    std::vector<unsigned char> data(hasRegion ? GetRegionData(region, 0, nullptr) : 0);
    const bool hasRects =
        !data.empty() && GetRegionData(region, DWORD(data.size()), reinterpret_cast<RGNDATA*>(data.data())) != 0;
    DeleteObject(region);
    PAINTSTRUCT paint{};
    const HDC context = BeginPaint(FWindow, &paint);
    if (hasRects) {
        const auto* header = reinterpret_cast<const RGNDATA*>(data.data());
        const auto* rects = reinterpret_cast<const RECT*>(header->Buffer);
        for (DWORD i = 0; i < header->rdh.nCount; ++i)
            PaintRect(context, rects[i]);
    } else {
        PaintRect(context, paint.rcPaint);
    }
    EndPaint(FWindow, &paint);
    return 0;
}

// Shows one rectangle of the surface; outside it (before FormCreate, after FormClose) black.
void TLightBarWindow::PaintRect(HDC context, const RECT& rect) const
{
    const TRect wanted{int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)};
    const TBitmap* screen = FForm != nullptr ? &FForm->Screen() : nullptr;
    const TRect shown = screen != nullptr ? wanted.Intersected(screen->Bounds()) : TRect{};
    if (shown != wanted)
        FillRect(context, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (shown.IsEmpty())
        return;
    // The DIB is the shown rows alone, top-down, so the whole of it is drawn.
    BITMAPINFO info = FSurfaceInfo;
    info.bmiHeader.biWidth = screen->Width();
    info.bmiHeader.biHeight = -shown.Height();
    SetDIBitsToDevice(context, shown.Left, shown.Top, DWORD(shown.Width()), DWORD(shown.Height()), shown.Left, 0, 0,
                      UINT(shown.Height()), screen->Row(shown.Top), &info, DIB_RGB_COLORS);
}

LRESULT TLightBarWindow::OnTick()
{
    FTimer->TickDelivered();
    DeliverDueTicks();
    return 0;
}

// On a busy machine a tick message waits in the queue past the next period, and no second one
// is posted meanwhile: the ticks due since are delivered together, up to the next that does
// work, and those after it with the next message, so that each step is still painted. A step
// waits while the last one's paint is still queued: it would change the pixels before they
// were shown, and a lamp of the sweep would never light.
void TLightBarWindow::DeliverDueTicks()
{
    if (FForm == nullptr)
        return;
    const int upTo = FForm->TicksUntilWork();
    const int due = FTimer->TakeDue(TTickTimer::TClock::now(), upTo, !FRepaintRequested);
    FStepUnshown = FStepUnshown || due == upTo;
    for (int tick = 0; tick < due && FTimer->IsRunning() && FForm != nullptr; ++tick)
        Call([this] { FForm->TMmainTimer(); });
}

// Shown at once: WM_PAINT waits for a queue without posted messages, and on a busy machine the
// next tick message is often there already, so a step would reach the screen only with the next.
LRESULT TLightBarWindow::OnRequestedPaint()
{
    DeliverDueTicks();
    FRepaintRequested = false;
    Call([this] { FForm->FormPaint(); });
    UpdateWindow(FWindow);
    if (std::exchange(FStepUnshown, false))
        FTimer->WorkShown(TTickTimer::TClock::now());
    // The step held for this paint, if its time has come.
    DeliverDueTicks();
    return 0;
}

// The second press of a double click is a press without a click of its own, so a
// quick double click on a menu button runs its command once.
LRESULT TLightBarWindow::OnButtonDown(TMouseButton button, TClickArming arming, WPARAM wParam, LPARAM lParam)
{
    // Releases outside the window still come here, as they do to any window pressed on.
    if (GetCapture() != FWindow)
        SetCapture(FWindow);
    if (button == TMouseButton::Left)
        FLeftPressed = arming == TClickArming::Arm;
    const TPoint p = LogicalPoint(lParam);
    const TShiftState shift = MouseShiftState(wParam);
    Dispatch([&] { FForm->FormMouseDown(button, shift, p.X, p.Y); });
    return 0;
}

LRESULT TLightBarWindow::OnButtonUp(TMouseButton button, WPARAM wParam, LPARAM lParam)
{
    if ((wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0 && GetCapture() == FWindow)
        ReleaseCapture();
    const bool click = button == TMouseButton::Left && FLeftPressed;
    if (button == TMouseButton::Left)
        FLeftPressed = false;
    const TPoint p = LogicalPoint(lParam);
    const TShiftState shift = MouseShiftState(wParam);
    if (click)
        Dispatch([this] { FForm->FormClick(); });
    Dispatch([&] { FForm->FormMouseUp(button, shift, p.X, p.Y); });
    return 0;
}

LRESULT TLightBarWindow::OnMouseMove(WPARAM wParam, LPARAM lParam)
{
    // Windows tells of a leave only when asked, once per asking.
    if (!FLeaveTracked) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, FWindow, 0};
        FLeaveTracked = TrackMouseEvent(&track) != FALSE;
    }
    const TPoint p = LogicalPoint(lParam);
    const TShiftState shift = MouseShiftState(wParam);
    Dispatch([&] { FForm->FormMouseMove(shift, p.X, p.Y); });
    return 0;
}

// A dialog or message box of ours over the window is no leave: the pointer is still over the
// window behind it, which keeps what it shows until the dialog has closed.
LRESULT TLightBarWindow::OnMouseLeave()
{
    FLeaveTracked = false;
    if (FDialogsOpen == 0)
        Dispatch([this] { FForm->FormMouseLeave(); });
    return 0;
}

// The primary monitor changed its size or its DPI, or another one became primary: the
// window follows it, the suggested rectangle of a DPI change notwithstanding.
LRESULT TLightBarWindow::OnDisplayChange()
{
    if (FForm == nullptr)
        return 0;
    if (FDialogsOpen > 0) {
        FScreenChangeDeferred = true;
        return 0;
    }
    FScreenChangeDeferred = false;
    // Only the monitor's place, size and DPI matter (not a new colour depth).
    TBarMonitor monitor = ReadMonitor(FChoice);
    if (FAnnouncedDpi != 0)
        monitor.Dpi = std::exchange(FAnnouncedDpi, 0);
    if (monitor == FMonitor)
        return 0;
    FMonitor = monitor;
    FText.UseDpi(monitor.Dpi);
    const TSize screen = monitor.DeviceSize;
    SetWindowPos(FWindow, nullptr, monitor.Origin.X, monitor.Origin.Y, screen.Width, screen.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Dispatch([this] { FForm->FormScreenChanged(); });
    InvalidateRect(FWindow, nullptr, FALSE);
    return 0;
}

// The DPI the message names is the one of the window's monitor, the primary one, which the window
// covers; the suggested rectangle is the window's scaled, which would overhang the monitor.
LRESULT TLightBarWindow::OnDpiChanged(WPARAM wParam)
{
    FAnnouncedDpi = HIWORD(wParam);
    return OnDisplayChange();
}

LRESULT TLightBarWindow::OnAfterDialogs()
{
    if (FDialogsOpen > 0)
        return 0;
    if (FCloseDeferred) {
        FCloseDeferred = false;
        return OnClose();
    }
    if (FScreenChangeDeferred)
        OnDisplayChange();
    if (PointerPosition() == PointerOffWindow)
        Dispatch([this] { FForm->FormMouseLeave(); });
    return 0;
}

LRESULT TLightBarWindow::OnKeyDown(WPARAM virtualKey)
{
    if (!IsModifierKey(virtualKey))
        Dispatch([&] { FForm->FormKeyDown(KeyOf(virtualKey), CurrentShiftState()); });
    return 0;
}

// Keys held with Alt: the arrows still change the speed, and the system keeps Alt+F4.
LRESULT TLightBarWindow::OnSystemKeyDown(WPARAM virtualKey, LPARAM lParam)
{
    OnKeyDown(virtualKey);
    return FWindow != nullptr ? DefWindowProcW(FWindow, WM_SYSKEYDOWN, virtualKey, lParam) : 0;
}

LRESULT TLightBarWindow::OnSetCursor(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(lParam) != HTCLIENT)
        return DefWindowProcW(FWindow, WM_SETCURSOR, wParam, lParam);
    switch (FCursorOverride) {
    case TCursorOverride::None: SetCursor(LoadCursorW(nullptr, IDC_ARROW)); break;
    case TCursorOverride::OpenHand: SetCursor(FHandCursors[0]); break;
    case TCursorOverride::ClosedHand: SetCursor(FHandCursors[1]); break;
    }
    return TRUE;
}

LRESULT TLightBarWindow::OnClose()
{
    if (FDialogsOpen > 0)
        return DeferClose();
    // A settings file that cannot be written keeps the window open, unless the user said to leave.
    bool mayClose = false;
    if (FForm != nullptr && !(Dispatch([&] { mayClose = FForm->FormClose(); }) && mayClose))
        return 0;
    // The form is done: nothing queued may reach it or its pixels any more.
    FTimer->Stop();
    FForm = nullptr;
    DestroyWindow(FWindow);
    return 0;
}

// Closing under a running dialog or box would pull the form out from under the call that opened
// it: they end as cancelled, and the close comes once that call has returned.
LRESULT TLightBarWindow::DeferClose()
{
    FCloseDeferred = true;
    EnumThreadWindows(GetCurrentThreadId(), &EndOwnedDialog, reinterpret_cast<LPARAM>(FWindow));
    return 0;
}

// Nothing here stands in the way of logging off, and the closing comes with WM_ENDSESSION,
// except while a dialog or box runs: once the session ends the process may go at any moment,
// and the close must wait until the dialog's call has returned. So the logoff waits: the
// dialog ends as cancelled and the window closes the normal way, settings written; with the
// program gone the system goes on with the logoff.
LRESULT TLightBarWindow::OnQueryEndSession()
{
    if (FDialogsOpen == 0)
        return TRUE;
    DeferClose();
    return FALSE;
}

// The session ends once this returns: close the normal way, settings written, now.
LRESULT TLightBarWindow::OnEndSession(WPARAM ending)
{
    if (ending && IsWindow(FWindow))
        OnClose();
    return 0;
}

LRESULT TLightBarWindow::OnDestroy()
{
    PostQuitMessage(0);
    return 0;
}

// The primary monitor is always at (0, 0).
TLightBarWindow::TBarMonitor TLightBarWindow::ReadMonitor(TBarMonitorChoice choice)
{
    const HMONITOR chosen = choice.BesideControl ? ChooseMonitor(choice.Number) : nullptr;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (chosen == nullptr || !GetMonitorInfoW(chosen, &info))
        return {{0, 0}, {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, PrimaryMonitorDpi()};
    const RECT& area = info.rcMonitor;
    return {{int(area.left), int(area.top)}, {int(area.right - area.left), int(area.bottom - area.top)},
            MonitorDpi(chosen)};
}

bool TLightBarWindow::OnPrimaryMonitor() const
{
    return FMonitor.Origin == TPoint{0, 0};
}

bool TLightBarWindow::RunCommand(const std::function<void()>& command)
{
    return FDialogsOpen == 0 && FForm != nullptr && Dispatch(command);
}

void TLightBarWindow::ForwardKey(WPARAM virtualKey)
{
    if (FDialogsOpen == 0)
        OnKeyDown(virtualKey);
}

// The monitor's device pixels in logical ones, to the nearest: the surface of that size at the
// scale is the window's within a pixel, which is black where it falls short.
TSize TLightBarWindow::ScreenSize() const
{
    const double factor = Scale().Factor();
    return {int(std::lround(FMonitor.DeviceSize.Width / factor)), int(std::lround(FMonitor.DeviceSize.Height / factor))};
}

double TLightBarWindow::ScreenScale() const
{
    return Scale().Factor();
}

TArtwork TLightBarWindow::ArtworkAt(double scale)
{
    return LoadArtwork(scale);
}

TPoint TLightBarWindow::LogicalPoint(LPARAM lParam) const
{
    return Scale().ToLogical(PointOf(lParam));
}

// Over another window, a dialog or a message box above this one, the pointer is nowhere
// on this window: (-1, -1), which no rectangle of the window contains.
TPoint TLightBarWindow::PointerPosition() const
{
    POINT position{};
    if (!GetCursorPos(&position) || WindowFromPoint(position) != FWindow)
        return PointerOffWindow;
    ScreenToClient(FWindow, &position);
    return Scale().ToLogical(TPoint{int(position.x), int(position.y)});
}

void TLightBarWindow::SetTimer(TTimerState state)
{
    if (state == TTimerState::Enabled)
        FTimer->Start();
    else
        FTimer->Stop();
}

void TLightBarWindow::RequestRepaint()
{
    if (FRepaintRequested)
        return;
    FRepaintRequested = true;
    PostMessageW(FWindow, RequestedPaintMessage, 0, 0);
}

void TLightBarWindow::SetCursorOverride(TCursorOverride cursor)
{
    FCursorOverride = cursor;
    ApplicationCursor = cursor == TCursorOverride::None ? nullptr : FHandCursors[int(cursor) - 1];
    // The cursor changes at once, not at the pointer's next move, over whichever of our windows it is.
    POINT position{};
    const HWND under = GetCursorPos(&position) ? WindowFromPoint(position) : nullptr;
    if (under == nullptr || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId())
        return;
    const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(position.x, position.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(LOWORD(hit), WM_MOUSEMOVE));
}

void TLightBarWindow::SetStayOnTop(TStayOnTop stayOnTop)
{
    SetWindowPos(FWindow, stayOnTop == TStayOnTop::On ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool TLightBarWindow::RunSettingsDialog(TLampSettings& settings)
{
    const TDialogScope dialog(*this);
    const bool confirmed = ::RunSettingsDialog(FInstance, FWindow, settings);
    TakeBackKeyboard();
    return confirmed;
}

void TLightBarWindow::RunVersionDialog()
{
    const TDialogScope dialog(*this);
    ::RunVersionDialog(FInstance, FWindow);
    TakeBackKeyboard();
}

bool TLightBarWindow::AskYesNo(const std::string& question)
{
    const TDialogScope dialog(*this);
    const int answer = MessageBoxW(FWindow, WideFromUtf8(question).c_str(), L"Vislamp",
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    TakeBackKeyboard();
    return answer == IDYES;
}

// The system activates the owner of a dialog that closes, but not always before the next
// key arrives (Wine without a window manager hands the keyboard back later): the shortcuts
// must work at once.
void TLightBarWindow::TakeBackKeyboard()
{
    SetForegroundWindow(FWindow);
    SetFocus(FWindow);
}

void TLightBarWindow::CloseWindow()
{
    SendMessageW(FWindow, WM_CLOSE, 0, 0);
}

TSize TLightBarWindow::MeasureText(const std::string& text)
{
    return FText.Measure(text);
}

void TLightBarWindow::DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color)
{
    FText.Draw(target, topLeft, text, color);
}

void TLightBarWindow::OpenCues()
{
    FAudio.Open();
}

// The display's refresh, asked once a sweep rather than at every cue.
void TLightBarWindow::PrepareCues()
{
    FCuesPrepared = true;
    DEVMODEW mode{};
    mode.dmSize = sizeof mode;
    const bool known = EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1;
    FHalfRefresh = std::chrono::microseconds(500000 / (known ? mode.dmDisplayFrequency : 60));
    FAudio.Prepare();
}

// The step's pixels are painted right after this call, and the tone is timed for when they show.
void TLightBarWindow::PlayCue(TCueSide side, const TTone& tone)
{
    const THostAudio::TClock::time_point now = THostAudio::TClock::now();
    if (FTimer->IsRunning())
        FCueLag = std::clamp<THostAudio::TClock::duration>(now - FTimer->LastWorkDue(), {},
                                                           std::chrono::milliseconds(TickMilliseconds));
    FAudio.Play(side, tone, now + FHalfRefresh);
}

// What is written to the sound device is heard later than a step's pixels show, so after every
// call the next cue is told ahead, for when its tick is due on the timer's grid, as long after
// it as the last cue came after its own tick.
void TLightBarWindow::AnnounceNextCue()
{
    if (!FCuesPrepared)
        return;
    const THostAudio::TClock::time_point now = THostAudio::TClock::now();
    const std::optional<TComingCue> coming = FTimer->IsRunning() ? FForm->NextCue() : std::nullopt;
    if (coming)
        FAudio.Expect(coming->Cue, FTimer->WorkDueAfter(coming->Ticks) + FCueLag + FHalfRefresh);
    else
        FAudio.Expect(std::nullopt, now);
}

void TLightBarWindow::StopCues()
{
    FAudio.Stop();
}
