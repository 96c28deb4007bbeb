#pragma once

#include "lightbar/Control.h"

#include <QWidget>

#include <functional>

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

// The bar drawn small, from a control state read at this widget's own repaint (the bar's own, or
// a client's): one cell per lamp, the lit one in its colour. It never draws when the bar steps,
// only when Qt repaints it.
class TBarView : public QWidget {
public:
    TBarView(std::function<TControlState()> state, QWidget* parent);
    QSize sizeHint() const override;
    // A step: only the cell that went out and the one that lit are painted again.
    void LampMoved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect CellRect(int lamp, int count) const;

    std::function<TControlState()> FState;
    int FShownLit = -1;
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
