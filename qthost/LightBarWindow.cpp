#include "qthost/LightBarWindow.h"

#include "qthost/HostDialogs.h"
#include "qthost/InputMapping.h"
#include "qthost/Resources.h"
#include "toolkit/Exception.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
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
        if (--FWindow.FModalDepth > 0 || !FWindow.FCloseDeferred)
            return;
        FWindow.FCloseDeferred = false;
        QMetaObject::invokeMethod(&FWindow, [window = &FWindow] { window->close(); }, Qt::QueuedConnection);
    }
    TModalLoop(const TModalLoop&) = delete;
    TModalLoop& operator=(const TModalLoop&) = delete;

private:
    TLightBarWindow& FWindow;
};

TLightBarWindow::TLightBarWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("VislampForm"));
    setWindowIcon(LoadWindowIcon());
    // Every pixel comes from the screen surface, so Qt must never erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(TickMilliseconds);
    connect(&FTimer, &QTimer::timeout, this, [this] { Dispatch([this] { FForm->TMmainTimer(); }); });
}

void TLightBarWindow::Open(TFormEvents& form)
{
    FForm = &form;
    setGeometry(QGuiApplication::primaryScreen()->geometry());
    FForm->FormCreate();
    const TBitmap& screen = FForm->Screen();
    FSurface = QImage(reinterpret_cast<const uchar*>(screen.Bits()), screen.Width(), screen.Height(),
                      qsizetype(screen.Width()) * 4, QImage::Format_RGB32);
    show();
    // A bare X server gives no window the focus, so keys would reach it only under the pointer.
    Activate();
    RequestRepaint();
}

void TLightBarWindow::Activate()
{
    raise();
    activateWindow();
    if (QWindow* handle = windowHandle())
        handle->requestActivate();
}

TSize TLightBarWindow::ScreenSize() const
{
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return {size.width(), size.height()};
}

TPoint TLightBarWindow::PointerPosition() const
{
    const QPoint position = mapFromGlobal(QCursor::pos());
    return {position.x(), position.y()};
}

void TLightBarWindow::SetTimer(TTimerState state)
{
    // The timer runs exactly while the lamp moves.
    FScreenAwake.Set(state == TTimerState::Enabled ? TWakefulness::KeptAwake : TWakefulness::MayBlank);
    // Enabling a running timer must not restart its period.
    if (state == TTimerState::Disabled)
        FTimer.stop();
    else if (!FTimer.isActive())
        FTimer.start();
}

void TLightBarWindow::RequestRepaint()
{
    if (FRepaintRequested)
        return;
    FRepaintRequested = true;
    QMetaObject::invokeMethod(this, [this] { RunRequestedPaint(); }, Qt::QueuedConnection);
}

void TLightBarWindow::RunRequestedPaint()
{
    FRepaintRequested = false;
    Dispatch([this] { FForm->FormPaint(); });
}

void TLightBarWindow::SetCursorOverride(TCursorOverride cursor)
{
    FCursors.Set(cursor);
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
    return ::RunSettingsDialog(this, settings);
}

void TLightBarWindow::RunVersionDialog()
{
    const TModalLoop modal(*this);
    ::RunVersionDialog(this);
}

void TLightBarWindow::CloseWindow()
{
    close();
}

TSize TLightBarWindow::MeasureText(const std::string& text)
{
    return FText.Measure(text);
}

void TLightBarWindow::DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color)
{
    FText.Draw(target, topLeft, text, color);
}

void TLightBarWindow::PrepareCues()
{
    FAudio.Prepare();
}

// The step's pixels are painted right after this call; a display shows them at its next
// refresh, on average half a refresh later, and the tone is timed for then.
void TLightBarWindow::PlayCue(TCueSide side, const TTone& tone)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double refreshHz = screen != nullptr && screen->refreshRate() > 1.0 ? screen->refreshRate() : 60.0;
    const auto halfRefresh = std::chrono::microseconds(std::lround(500000.0 / refreshHz));
    FAudio.Play(side, tone, THostAudio::TClock::now() + halfRefresh);
}

void TLightBarWindow::StopCues()
{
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
    FErrorShown = false;
}

void TLightBarWindow::ShowError(const QString& message)
{
    QMessageBox::critical(this, QStringLiteral("Vislamp"), message);
}

// Every call into the form goes through here: an exception is shown and the
// event loop goes on, and whatever the form changed on its surface is presented.
template <typename TAction>
bool TLightBarWindow::Dispatch(TAction&& action)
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
    for (const TRect& rect : FScreenChanges)
        update(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void TLightBarWindow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
        const QRect shown = rect.intersected(FSurface.rect());
        if (!shown.isEmpty())
            painter.drawImage(shown, FSurface, shown);
        // Outside the surface (before FormCreate, after FormClose) the window is black.
        if (shown != rect) {
            for (const QRect& rest : QRegion(rect).subtracted(shown))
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
    Dispatch([&] { FForm->FormMouseDown(*button, ShiftStateOf(event->modifiers()), p.x(), p.y()); });
}

void TLightBarWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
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
    if (click)
        Dispatch([&] { FForm->FormClick(); });
    Dispatch([&] { FForm->FormMouseUp(*button, ShiftStateOf(event->modifiers()), p.x(), p.y()); });
}

void TLightBarWindow::keyPressEvent(QKeyEvent* event)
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
    // A settings file that cannot be written keeps the window open.
    if (FForm != nullptr && !Dispatch([this] { FForm->FormClose(); }))
        return event->ignore();
    // The form is done: nothing queued may reach it or its pixels any more.
    SetTimer(TTimerState::Disabled);
    FForm = nullptr;
    FSurface = QImage();
    event->accept();
}
