#pragma once

#include "lightbar/Host.h"
#include "lightbar/TickSchedule.h"
#include "qthost/HostAudio.h"
#include "qthost/HostCursors.h"
#include "qthost/HostText.h"
#include "qthost/OpaqueSurface.h"
#include "qthost/ScreenAwake.h"
#include "qthost/ShortcutLetters.h"
#include "qthost/WakeTimer.h"
#include "qthost/X11Presenter.h"
#include "qthost/X11WindowManager.h"

#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The main window on the screen: a frameless, stay-on-top widget over the
// primary screen. Each Qt event becomes one call of the form's handlers; what
// the widget shows is the form's screen surface, nothing else.
class TLightBarWindow : public QWidget, public THost {
public:
    // Where the pointer is kept while it is not over the window.
    static constexpr TPoint PointerOutside{-1, -1};

    explicit TLightBarWindow(QWidget* parent = nullptr);

    // Covers the primary screen, runs FormCreate, shows the window and asks for
    // its first paint. The form must outlive the window's event handling.
    void Open(TFormEvents& form);
    // Brings the window to the front with the keyboard, from minimised or from another
    // workspace, as when a second copy of the program starts. startupToken: that copy's
    // XDG_ACTIVATION_TOKEN or DESKTOP_STARTUP_ID, empty when it had none.
    void Activate(const QString& startupToken = {});
    // Before Open: the bar covers this screen instead of the primary one, for as long as it is
    // there. The form's screen (ScreenSize, ScreenScale) is then that one.
    void ShowOnScreen(QScreen* screen);
    QScreen* BarScreen() const;
    // For a control window: runs a command on the form as the window's own events do (the
    // ticks owed first, an error shown in the box, the screen changes presented after).
    void RunCommand(const std::function<void()>& command);
    // A key pressed in the control window, taken as if pressed on the bar.
    void ForwardKey(QKeyEvent* event);

    TSize ScreenSize() const override;
    std::span<std::uint32_t> ScreenPixels(TSize size) override;
    double ScreenScale() const override;
    TArtwork ArtworkAt(double scale) override;
    TPoint PointerPosition() const override;
    void SetTimer(TTimerState state) override;
    void RequestRepaint() override;
    void SetCursorOverride(TCursorOverride cursor) override;
    void SetStayOnTop(TStayOnTop stayOnTop) override;
    bool RunSettingsDialog(TLampSettings& settings) override;
    void RunVersionDialog() override;
    bool AskYesNo(const std::string& question) override;
    void CloseWindow() override;
    TSize MeasureText(const std::string& text) override;
    void DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) override;
    void OpenCues() override;
    void PrepareCues() override;
    void PlayCue(TCueSide side, const TTone& tone) override;
    void StopCues() override;

protected:
    // The application's standard error box; tests replace it so that no modal box stops them.
    virtual void ShowError(const QString& message);
    // The application's yes/no box; tests replace it as they do the error box.
    virtual bool ShowQuestion(const QString& question);

    QPaintEngine* paintEngine() const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class TClickArming { Arm, Skip };
    class TModalLoop;

    // The error box for an exception from the form: one at a time, however often it repeats
    // while the box is open (timer ticks keep coming during any modal loop).
    void ReportError(const QString& message);
    // False when the action threw; the error has been shown then.
    template <typename TAction>
    bool Dispatch(TAction&& action);
    template <typename TAction>
    bool Call(TAction&& action);
    // The timer sleeps until the tick that does work; the ticks before it come with it,
    // or before any other call that comes first.
    void DeliverDueTicks();
    void ScheduleTicks();
    void TicksWoken();
    void PresentScreenChanges();
    void PaintFromSurface(const QRegion& region);
    void RunRequestedPaint();
    void PlayPendingCue();
    void CoverPrimaryScreen();
    void TakeFocusAtStart();
    void WatchOtherWindows();
    void QueueFocusCheck();
    void TakeBackFocus();
    void WrapSurface();
    void WatchPrimaryScreen();
    void QueueScreenCheck();
    void FollowPrimaryScreen();
    void AfterModalLoops();
    void ForwardPress(QMouseEvent* event, TClickArming arming);
    void KeepPointer(QPoint position);
    void AskPointer();

    TFormEvents* FForm = nullptr;
    QPointer<QScreen> FChosenScreen;
    std::vector<TRect> FScreenChanges; // reused, so that presenting allocates nothing
    // Wrapped around the form's screen pixels after FormCreate and after each FormScreenChanged.
    QImage FSurface;
    TOpaqueDrawer FOpaque;
    // Where the display shares memory with us, the surface lives there and is shown from it;
    // otherwise through Qt's backing store.
    std::unique_ptr<TX11Presenter> FPresenter;
    std::unique_ptr<TX11WindowManager> FWindowManager;
    // When another application's window last opened, until the window has taken the focus
    // back from it; nothing when none opened since.
    std::optional<std::chrono::steady_clock::time_point> FOtherWindowOpened;
    bool FFocusCheckQueued = false;
    // The primary screen's geometry the window was laid out for.
    QRect FCoveredScreen;
    QMetaObject::Connection FPrimaryGeometryWatch;
    bool FScreenChangeDeferred = false;
    bool FScreenCheckQueued = false;
    TTickSchedule FTicks;
    TWakeTimer FWakeTimer{[this] { TicksWoken(); }};
    bool FTimerEnabled = false;
    bool FRepaintRequested = false;
    // Within a tick's wake the changes are painted at once; elsewhere through update().
    enum class TPresentation { Queued, Immediate };
    TPresentation FPresentation = TPresentation::Queued;
    // Modal loops (dialogs, error boxes) run inside calls into the form. A close asked for
    // meanwhile ends them as cancelled and waits until the form is back out of them.
    int FModalDepth = 0;
    bool FCloseDeferred = false;
    bool FErrorShown = false;
    bool FLeftPressed = false;
    // Kept from the window's own pointer events: asking the X server at every step
    // would cost a round trip each time.
    TPoint FPointer = PointerOutside;
    void FinishStartup();
    THostText& Text();
    TCursorOverrides& Cursors();
    bool FStartupFinished = false;
    std::optional<TCursorOverrides> FCursors;
    std::optional<THostText> FText;
    THostAudio FAudio;
    // The cue of the step being presented, played once its pixels have gone out.
    std::optional<TCue> FPendingCue;
    TScreenAwake FScreenAwake{*this};
    TShortcutLetters FShortcutLetters;
};
