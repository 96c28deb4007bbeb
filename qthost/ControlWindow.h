#pragma once

#include "lightbar/Control.h"
#include "qthost/X11Fills.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TInvitePanel;
class TLightBarWindow;
class TVislampForm;
struct TRelaySettings;

// The bar drawn small, from a control state (the bar's own, or a client's): one cell per lamp,
// the lit one in its colour. The bar is never drawn a second time for it. A step repaints the
// two cells that changed; on X11 the view is a window of its own that the X server fills, so
// those are two fill requests, with no backing store, no painter and no turn of Qt's event loop
// (through Qt's repaint the view cost about as much CPU as the sweep).
class TBarView : public QWidget {
public:
    TBarView(std::function<TControlState()> state, QWidget* parent);
    ~TBarView() override;
    QSize sizeHint() const override;
    QPaintEngine* paintEngine() const override;
    // A step: only the cell that went out and the one that lit are painted again, and nothing
    // while the window is hidden or minimised.
    void LampMoved();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // In device pixels.
    TRect CellRect(int lamp, int count) const;
    bool Showing() const;
    void Fill(QPainter* painter, const std::vector<TRect>& rects, QRgb color);

    std::function<TControlState()> FState;
    int FShownLit = -1;
    bool FOnX11 = false;
    std::unique_ptr<TX11Fills> FFills;
};

// The therapist's window beside the bar: an ordinary desktop window that drives the bar through
// the control model and shows what it does. Commands go through the bar window's dispatch; the
// bar's keys work here too.
class TControlWindow : public QWidget, public TControlObserver {
public:
    // relay: where "Invite a client" meets the client.
    TControlWindow(TLightBarWindow& bar, TVislampForm& form, const TRelaySettings& relay);
    ~TControlWindow() override;
    TControlWindow(const TControlWindow&) = delete;
    TControlWindow& operator=(const TControlWindow&) = delete;

    // Where the settings file says, when that is on a screen; else in the middle of the primary one.
    void ShowInItsPlace();
    void ControlChanged(TControlChanges changes) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildWidgets(const TRelaySettings& relay);
    void ConnectWidgets();
    void Send(const std::function<void(TControl&)>& command);
    void ShowSettings(const TControlState& state);
    void ShowProgress(const TControlState& state);
    void KeepPlace();

    TLightBarWindow& FBar;
    TVislampForm& FForm;
    TBarView* FView = nullptr;
    QPushButton* FStartStop = nullptr;
    QSlider* FSpeed = nullptr;
    QLabel* FSpeedValue = nullptr;
    QComboBox* FColor = nullptr;
    QSpinBox* FLampCount = nullptr;
    QCheckBox* FSound = nullptr;
    QSpinBox* FPitch = nullptr;
    QSpinBox* FVolume = nullptr;
    QSpinBox* FPassLimit = nullptr;
    QSpinBox* FSecondsLimit = nullptr;
    QLabel* FPassesDone = nullptr;
    QLabel* FElapsed = nullptr;
    QLabel* FSetsDone = nullptr;
    TInvitePanel* FInvite = nullptr;
    bool FPlaced = false;
    // What the progress labels show, so that a step that changes none of it sets no text.
    int FShownPasses = -1;
    std::int64_t FShownSeconds = -1;
    int FShownSets = -1;
};
