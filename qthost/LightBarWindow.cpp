#include "qthost/LightBarWindow.h"

#include "qthost/DevicePixels.h"
#include "qthost/HostDialogs.h"
#include "qthost/InputMapping.h"
#include "qthost/Resources.h"
#include "toolkit/Exception.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <exception>

// Counts a modal loop of the host for as long as it runs; the last one to end carries out
// a close that was asked for meanwhile, from the event loop, once the form is back out of it.
class TLightBarWindow::TModalLoop {
public:
    explicit TModalLoop(TLightBarWindow& window) : FWindow(window) { ++FWindow.FModalDepth; }
    ~TModalLoop()
    {
        if (--FWindow.FModalDepth > 0)
            return;
        QMetaObject::invokeMethod(
            &FWindow, [window = &FWindow] { window->AfterModalLoops(); }, Qt::QueuedConnection);
    }
    TModalLoop(const TModalLoop&) = delete;
    TModalLoop& operator=(const TModalLoop&) = delete;

private:
    TLightBarWindow& FWindow;
};

TLightBarWindow::TLightBarWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // What taskbars, switchers and window lists show: the application's name. The single-instance
    // lookup goes through its socket, never through the title.
    setWindowTitle(QStringLiteral("Vislamp"));
    // Every pixel comes from the screen surface, so Qt must never erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void TLightBarWindow::ShowOnScreen(QScreen* screen)
{
    FChosenScreen = screen;
}

// The primary screen, unless the bar was given another one that is still there.
QScreen* TLightBarWindow::BarScreen() const
{
    return FChosenScreen ? FChosenScreen.data() : QGuiApplication::primaryScreen();
}

void TLightBarWindow::RunCommand(const std::function<void()>& command)
{
    Dispatch(command);
}

void TLightBarWindow::Open(TFormEvents& form)
{
    FForm = &form;
    CoverPrimaryScreen();
    FForm->FormCreate();
    WrapSurface();
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { QueueScreenCheck(); });
    // A chosen screen unplugged: the bar goes to the primary one.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { QueueScreenCheck(); });
    WatchPrimaryScreen();
    // Full screen the platform's way: a window manager or a compositor then keeps it over the
    // panels and on exactly that screen. Without a window manager the geometry does it.
    showFullScreen();
    TakeFocusAtStart();
    WatchOtherWindows();
    AskPointer();
    RequestRepaint();
}

void TLightBarWindow::WrapSurface()
{
    const TBitmap& screen = FForm->Screen();
    FSurface = QImage(reinterpret_cast<const uchar*>(screen.Bits()), screen.Width(), screen.Height(),
                      qsizetype(screen.Width()) * 4, QImage::Format_RGB32);
}

// A projector plugged in, another primary monitor chosen, a resolution changed: each ends in
// one of these two signals, and the window follows.
void TLightBarWindow::WatchPrimaryScreen()
{
    disconnect(FPrimaryGeometryWatch);
    if (const QScreen* screen = BarScreen())
        FPrimaryGeometryWatch = connect(screen, &QScreen::geometryChanged, this, [this] { QueueScreenCheck(); });
}

// One change of monitors comes as several signals (a monitor removed and added again passes
// the primary role to another one and back): the window follows where they end.
void TLightBarWindow::QueueScreenCheck()
{
    WatchPrimaryScreen();
    if (FScreenCheckQueued)
        return;
    FScreenCheckQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FScreenCheckQueued = false;
            FollowPrimaryScreen();
        },
        Qt::QueuedConnection);
}

void TLightBarWindow::FollowPrimaryScreen()
{
    const QScreen* screen = BarScreen();
    if (FForm == nullptr || screen == nullptr || screen->geometry() == FCoveredScreen)
        return;
    // The form is inside the call that opened the dialog: it lays out anew once that is over.
    if (FModalDepth > 0) {
        FScreenChangeDeferred = true;
        return;
    }
    FScreenChangeDeferred = false;
    CoverPrimaryScreen();
    Dispatch([this] {
        // The surface is wrapped anew even when the form throws: the old pixels may be gone.
        struct TRewrap {
            TLightBarWindow& Window;
            ~TRewrap() { Window.WrapSurface(); }
        } rewrap{*this};
        FForm->FormScreenChanged();
    });
    AskPointer();
}

void TLightBarWindow::CoverPrimaryScreen()
{
    QScreen* screen = BarScreen();
    FCoveredScreen = screen->geometry();
    const bool fullScreen = isFullScreen();
    // A window manager keeps a full-screen window where it was: it is let go, moved, and made
    // full screen again on the new screen.
    if (fullScreen)
        showNormal();
    setScreen(screen);
    setGeometry(FCoveredScreen);
    if (fullScreen)
        showFullScreen();
}

// The last modal loop has ended and the form is back out of the call that ran it: what was
// put off meanwhile happens now.
void TLightBarWindow::AfterModalLoops()
{
    if (FModalDepth > 0)
        return; // another loop began meanwhile; its end comes here again
    if (FCloseDeferred) {
        FCloseDeferred = false;
        close();
        return;
    }
    // A tiling manager (i3) takes the window out of full screen when a dialog of its own gets
    // the focus, and leaves it so.
    if (!isFullScreen() && !isMinimized())
        showFullScreen();
    if (FScreenChangeDeferred)
        FollowPrimaryScreen();
    if (FPointer == PointerOutside)
        Dispatch([this] { FForm->FormMouseLeave(); });
}

// A bare X server gives no window the focus, so keys would reach it only under the pointer.
// Qt asks for it once the window is mapped.
void TLightBarWindow::TakeFocusAtStart()
{
    raise();
    activateWindow();
    if (QWindow* handle = windowHandle())
        handle->requestActivate();
}

namespace {

// A startup notification id ends in "_TIME" and the X server time of the click or key that
// started the program.
std::uint32_t StartupTime(const QString& startupToken)
{
    const qsizetype at = startupToken.lastIndexOf(QStringLiteral("_TIME"));
    bool valid = false;
    const std::uint32_t time = at < 0 ? 0 : startupToken.mid(at + 5).toUInt(&valid);
    return valid ? time : 0;
}

} // namespace

void TLightBarWindow::Activate(const QString& startupToken)
{
    const bool managed = FWindowManager && FWindowManager->Managed();
    if (managed)
        FWindowManager->MoveToShownWorkspace();
    // Asking for the focus alone leaves a minimised window an icon under some managers.
    if (isMinimized())
        showFullScreen();
    raise();
    if (managed)
        return FWindowManager->Activate(StartupTime(startupToken));
    // Qt's Wayland activation takes the token from there, once.
    if (!startupToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", startupToken.toUtf8());
    TakeFocusAtStart();
}

// A window another application opens while the bar covers the screen gets the keyboard, and
// on managers that keep a full-screen window on top only while it has the focus (xfwm4) the
// top of the stack too, though nobody could see it open. The window takes both back, once
// for each window that opened, and only while it is itself shown (not minimised, on the
// workspace shown, no dialog of its own open): a window the user switches to (Alt+Tab, the
// taskbar) opens nothing, and keeps the focus.
void TLightBarWindow::WatchOtherWindows()
{
    FWindowManager = TX11WindowManager::Create(winId());
    if (!FWindowManager)
        return;
    FWindowManager->WatchOpenedWindows([this] {
        FOtherWindowOpened = std::chrono::steady_clock::now();
        QueueFocusCheck();
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (focus == nullptr)
            QueueFocusCheck();
    });
}

void TLightBarWindow::QueueFocusCheck()
{
    if (FFocusCheckQueued)
        return;
    FFocusCheckQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FFocusCheckQueued = false;
            TakeBackFocus();
        },
        Qt::QueuedConnection);
}

void TLightBarWindow::TakeBackFocus()
{
    // The manager hands the focus to a new window soon after mapping it, not at once.
    constexpr auto FocusHandOver = std::chrono::seconds(2);
    const QWindow* handle = windowHandle();
    if (!FOtherWindowOpened || std::chrono::steady_clock::now() - *FOtherWindowOpened > FocusHandOver)
        return;
    if (QGuiApplication::focusWindow() != nullptr || FModalDepth > 0 || isMinimized() || handle == nullptr
        || !handle->isExposed())
        return;
    FOtherWindowOpened.reset();
    Activate();
}

TSize TLightBarWindow::ScreenSize() const
{
    const QSize size = BarScreen()->geometry().size();
    return {size.width(), size.height()};
}

// On X11 the surface is memory the X server shares: Qt's backing store, a third full-screen
// copy of the picture, is then never made, and presenting a step waits for no reply.
std::span<std::uint32_t> TLightBarWindow::ScreenPixels(TSize size)
{
    FPresenter.reset();
    // Painted on screen, the window gets no backing store; set before the native window exists.
    setAttribute(Qt::WA_PaintOnScreen);
    FPresenter = TX11Presenter::Create(winId(), size);
    setAttribute(Qt::WA_PaintOnScreen, FPresenter != nullptr);
    return FPresenter ? FPresenter->Pixels() : std::span<std::uint32_t>{};
}

// Qt's device pixel ratio of the screen: the surface is drawn at the display's resolution.
double TLightBarWindow::ScreenScale() const
{
    return BarScreen()->devicePixelRatio();
}

TArtwork TLightBarWindow::ArtworkAt(double scale)
{
    return LoadArtwork(scale);
}

TPoint TLightBarWindow::PointerPosition() const
{
    return FPointer;
}

void TLightBarWindow::KeepPointer(QPoint position)
{
    FPointer = rect().contains(position) ? TPoint{position.x(), position.y()} : PointerOutside;
}

// Once, where no event has told the position yet: at the start and after a modal dialog,
// during which the window sees no pointer events.
void TLightBarWindow::AskPointer()
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    const bool overUs = QGuiApplication::topLevelAt(QCursor::pos()) == windowHandle();
    KeepPointer(overUs ? position : QPoint(PointerOutside.X, PointerOutside.Y));
}

void TLightBarWindow::SetTimer(TTimerState state)
{
    // The timer runs exactly while the lamp moves.
    FScreenAwake.Set(state == TTimerState::Enabled ? TWakefulness::KeptAwake : TWakefulness::MayBlank);
    if (state == TTimerState::Disabled) {
        FTimerEnabled = false;
        FWakeTimer.Cancel();
        return;
    }
    // Enabling a running timer must not restart its period.
    if (!FTimerEnabled)
        FTicks.Start(TTickSchedule::TClock::now());
    FTimerEnabled = true;
    ScheduleTicks();
}

void TLightBarWindow::ScheduleTicks()
{
    if (FTimerEnabled && FForm != nullptr)
        FWakeTimer.WakeAt(FTicks.DueTime(FForm->TicksUntilWork()));
}

void TLightBarWindow::DeliverDueTicks()
{
    if (!FTimerEnabled || FForm == nullptr)
        return;
    const int due = FTicks.TakeDue(TTickSchedule::TClock::now(), FForm->TicksUntilWork());
    for (int tick = 0; tick < due && FTimerEnabled && FForm != nullptr; ++tick)
        Call([this] { FForm->TMmainTimer(); });
}

// A step's repaint runs here and now, painted and flushed at once: posting it and then
// Qt's update would take two more turns of the event loop for every step.
void TLightBarWindow::TicksWoken()
{
    FPresentation = TPresentation::Immediate;
    DeliverDueTicks();
    if (FRepaintRequested)
        RunRequestedPaint();
    PlayPendingCue();
    FPresentation = TPresentation::Queued;
    ScheduleTicks();
}

void TLightBarWindow::RequestRepaint()
{
    if (FRepaintRequested)
        return;
    FRepaintRequested = true;
    if (FPresentation == TPresentation::Queued)
        QMetaObject::invokeMethod(
            this, [this] { RunRequestedPaint(); }, Qt::QueuedConnection);
}

void TLightBarWindow::RunRequestedPaint()
{
    // Already run, when a tick's wake painted at once.
    if (!FRepaintRequested)
        return;
    FRepaintRequested = false;
    Dispatch([this] { FForm->FormPaint(); });
}

void TLightBarWindow::SetCursorOverride(TCursorOverride cursor)
{
    Cursors().Set(cursor);
}

void TLightBarWindow::SetStayOnTop(TStayOnTop stayOnTop)
{
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, stayOnTop == TStayOnTop::On);
    // setWindowFlags would hide and re-create the native window.
    overrideWindowFlags(flags);
    if (QWindow* handle = windowHandle())
        handle->setFlags(flags);
}

bool TLightBarWindow::RunSettingsDialog(TLampSettings& settings)
{
    const TModalLoop modal(*this);
    const bool confirmed = ::RunSettingsDialog(this, settings);
    AskPointer();
    return confirmed;
}

void TLightBarWindow::RunVersionDialog()
{
    const TModalLoop modal(*this);
    ::RunVersionDialog(this);
    AskPointer();
}

bool TLightBarWindow::AskYesNo(const std::string& question)
{
    const TModalLoop modal(*this);
    const bool yes = ShowQuestion(QString::fromStdString(question));
    // Without a window manager nothing hands the keyboard back, and the user answered with it:
    // the next Ctrl+Q must reach the window.
    activateWindow();
    AskPointer();
    return yes;
}

void TLightBarWindow::CloseWindow()
{
    close();
}

TSize TLightBarWindow::MeasureText(const std::string& text)
{
    return Text().Measure(text);
}

void TLightBarWindow::DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color)
{
    Text().Draw(target, topLeft, text, color, ScreenScale());
}

void TLightBarWindow::OpenCues()
{
    FAudio.Open();
}

void TLightBarWindow::PrepareCues()
{
    FAudio.Prepare();
}

// A tick's step is painted and flushed within the same wake, after this call: the cue waits for
// that (PlayPendingCue), so that a stall in painting delays the tone with the light instead of
// putting it ahead. Elsewhere the step is presented later by Qt, and the cue goes at once.
void TLightBarWindow::PlayCue(TCueSide side, const TTone& tone)
{
    PlayPendingCue(); // a wake that brought two steps, late
    FPendingCue = TCue{side, tone};
    if (FPresentation == TPresentation::Queued)
        PlayPendingCue();
}

// The pixels are with the X server now; a display shows them at its next refresh, on average
// half a refresh later, and the tone is timed for then.
void TLightBarWindow::PlayPendingCue()
{
    if (!FPendingCue)
        return;
    const QScreen* screen = BarScreen();
    const double refreshHz = screen != nullptr && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    const auto halfRefresh = std::chrono::microseconds(std::lround(500000.0 / refreshHz));
    FAudio.Play(FPendingCue->Side, FPendingCue->Tone, THostAudio::TClock::now() + halfRefresh);
    FPendingCue.reset();
}

void TLightBarWindow::StopCues()
{
    FPendingCue.reset();
    FAudio.Stop();
}

void TLightBarWindow::ReportError(const QString& message)
{
    if (FErrorShown)
        return;
    FErrorShown = true;
    {
        const TModalLoop modal(*this);
        ShowError(message);
    }
    AskPointer();
    FErrorShown = false;
}

// The font database, the cursors and the icon take longer to set up than the first
// frame takes to draw, and nothing on that frame needs them: they are made after it (or
// at their first use, should that come first).
void TLightBarWindow::FinishStartup()
{
    Text();
    Cursors();
    setWindowIcon(LoadWindowIcon());
}

THostText& TLightBarWindow::Text()
{
    if (!FText)
        FText.emplace();
    return *FText;
}

TCursorOverrides& TLightBarWindow::Cursors()
{
    if (!FCursors)
        FCursors.emplace();
    return *FCursors;
}

void TLightBarWindow::ShowError(const QString& message)
{
    QMessageBox::critical(this, QStringLiteral("Vislamp"), message);
}

bool TLightBarWindow::ShowQuestion(const QString& question)
{
    return ::AskYesNo(this, question);
}

// Every call into the form goes through here, after the ticks that are due.
template <typename TAction>
bool TLightBarWindow::Dispatch(TAction&& action)
{
    if (FForm == nullptr)
        return false;
    DeliverDueTicks();
    const bool succeeded = Call(action);
    ScheduleTicks();
    return succeeded;
}

// An exception is shown and the event loop goes on, and whatever the form changed on
// its surface is presented.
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
        ReportError(QString::fromStdString(error.what()));
    } catch (...) {
        ReportError(QString());
    }
    if (FForm != nullptr)
        PresentScreenChanges();
    return succeeded;
}

void TLightBarWindow::PresentScreenChanges()
{
    FForm->TakeScreenChanges(FScreenChanges);
    if (FPresenter) {
        if (FScreenChanges.empty())
            return;
        FPresenter->PresentTogether(FScreenChanges);
        return FPresenter->Flush();
    }
    const double ratio = devicePixelRatioF();
    if (FPresentation == TPresentation::Queued) {
        for (const TRect& rect : FScreenChanges)
            update(LogicalCover(rect, ratio));
        return;
    }
    QRegion changed;
    for (const TRect& rect : FScreenChanges)
        changed += LogicalCover(rect, ratio);
    if (!changed.isEmpty())
        repaint(changed);
}

// A compositor switches between showing the window from its own copy and showing it straight
// as other windows come over it and go and as the focus moves; a step presented across that
// switch can reach one and not the other, and a lamp would stay lit on the screen until the
// sweep passed it again. The focus moves with every such switch the user makes, so the whole
// window goes out again then.
void TLightBarWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        PresentWhole();
}

void TLightBarWindow::PresentWhole()
{
    if (!FPresenter)
        return update();
    const TSize size = FPresenter->Size();
    FPresenter->Present({0, 0, size.Width, size.Height});
    FPresenter->Flush();
}

QPaintEngine* TLightBarWindow::paintEngine() const
{
    return FPresenter ? nullptr : QWidget::paintEngine();
}

// The surface holds device pixels, which go to the screen one to one, so nothing is scaled,
// and so blurred or doubled, on the way.
void TLightBarWindow::paintEvent(QPaintEvent* event)
{
    if (FPresenter) {
        const double ratio = devicePixelRatioF();
        for (const QRect& rect : event->region()) {
            const QRect device = DeviceCover(rect, ratio);
            FPresenter->Present({device.left(), device.top(), device.right() + 1, device.bottom() + 1});
        }
        FPresenter->Flush();
    } else {
        PaintFromSurface(event->region());
    }
    if (!FStartupFinished && !FSurface.isNull()) {
        FStartupFinished = true;
        QMetaObject::invokeMethod(
            this, [this] { FinishStartup(); }, Qt::QueuedConnection);
    }
}

// The painter works in device pixels here.
void TLightBarWindow::PaintFromSurface(const QRegion& region)
{
    QPainter painter(this);
    const double ratio = devicePixelRatioF();
    painter.setWorldTransform(QTransform::fromScale(1.0 / ratio, 1.0 / ratio));
    for (const QRect& rect : region) {
        const QRect device = DeviceCover(rect, ratio);
        const QRect shown = device.intersected(FSurface.rect());
        if (!shown.isEmpty())
            FOpaque.Draw(painter, FSurface, shown);
        // Outside the surface (before FormCreate, after FormClose) the window is black.
        if (shown != device) {
            for (const QRect& rest : QRegion(device).subtracted(shown))
                painter.fillRect(rest, Qt::black);
        }
    }
}

void TLightBarWindow::mousePressEvent(QMouseEvent* event)
{
    ForwardPress(event, TClickArming::Arm);
}

// The second press of a double click is a press without a click of its own,
// so a quick double click on a menu button runs its command once.
void TLightBarWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    ForwardPress(event, TClickArming::Skip);
}

void TLightBarWindow::ForwardPress(QMouseEvent* event, TClickArming arming)
{
    const std::optional<TMouseButton> button = MouseButtonOf(event->button());
    if (!button)
        return;
    if (*button == TMouseButton::Left)
        FLeftPressed = arming == TClickArming::Arm;
    const QPoint p = event->position().toPoint();
    KeepPointer(p);
    Dispatch([&] { FForm->FormMouseDown(*button, ShiftStateOf(event->modifiers()), p.x(), p.y()); });
}

void TLightBarWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    KeepPointer(p);
    Dispatch([&] { FForm->FormMouseMove(ShiftStateOf(event->modifiers()), p.x(), p.y()); });
}

void TLightBarWindow::mouseReleaseEvent(QMouseEvent* event)
{
    const std::optional<TMouseButton> button = MouseButtonOf(event->button());
    if (!button)
        return;
    const bool click = *button == TMouseButton::Left && FLeftPressed;
    if (*button == TMouseButton::Left)
        FLeftPressed = false;
    const QPoint p = event->position().toPoint();
    KeepPointer(p);
    if (click)
        Dispatch([&] { FForm->FormClick(); });
    Dispatch([&] { FForm->FormMouseUp(*button, ShiftStateOf(event->modifiers()), p.x(), p.y()); });
}

void TLightBarWindow::enterEvent(QEnterEvent* event)
{
    KeepPointer(event->position().toPoint());
}

// Also sent when our own dialog or error box opens over the window: that is no leave, since the
// pointer is still over the window behind it. Where it is is asked again when the dialog closes.
void TLightBarWindow::leaveEvent(QEvent*)
{
    FPointer = PointerOutside;
    if (FModalDepth == 0)
        Dispatch([this] { FForm->FormMouseLeave(); });
}

void TLightBarWindow::keyPressEvent(QKeyEvent* event)
{
    ForwardKey(event);
}

void TLightBarWindow::ForwardKey(QKeyEvent* event)
{
    if (IsModifierKey(event->key()))
        return;
    const TKey key = KeyOf(event->key(), FShortcutLetters.LetterOfXKey(event->nativeScanCode()));
    Dispatch([&] { FForm->FormKeyDown(key, ShiftStateOf(event->modifiers())); });
}

void TLightBarWindow::closeEvent(QCloseEvent* event)
{
    if (FModalDepth > 0) {
        // Closing under a running dialog would pull the form out from under the call that
        // opened it: end the dialogs as cancelled, and close when that call has returned.
        FCloseDeferred = true;
        for (QDialog* dialog : findChildren<QDialog*>())
            if (dialog->isVisible())
                dialog->reject();
        return event->ignore();
    }
    // A settings file that cannot be written keeps the window open, unless the user said to leave.
    bool mayClose = false;
    if (FForm != nullptr && !(Dispatch([&] { mayClose = FForm->FormClose(); }) && mayClose))
        return event->ignore();
    // The form is done: nothing queued may reach it or its pixels any more.
    SetTimer(TTimerState::Disabled);
    FForm = nullptr;
    FSurface = QImage();
    event->accept();
    if (FClosed)
        FClosed();
}
