#pragma once

#include "lightbar/Control.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TLightBarWindow;
class TVislampForm;

// The bar drawn small, from the control model's state at this widget's own repaint: one cell per
// lamp, the lit one in its colour. It never draws when the bar steps, only when Qt repaints it.
class TBarView : public QWidget {
public:
    TBarView(const TControl& control, QWidget* parent);
    QSize sizeHint() const override;
    // A step: only the cell that went out and the one that lit are painted again.
    void LampMoved();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect CellRect(int lamp, int count) const;

    const TControl& FControl;
    int FShownLit = -1;
};

// The therapist's window beside the bar: an ordinary desktop window that drives the bar through
// the control model and shows what it does. Commands go through the bar window's dispatch; the
// bar's keys work here too.
class TControlWindow : public QWidget, public TControlObserver {
public:
    TControlWindow(TLightBarWindow& bar, TVislampForm& form);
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
    void BuildWidgets();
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
    bool FPlaced = false;
    // What the progress labels show, so that a step that changes none of it sets no text.
    int FShownPasses = -1;
    std::int64_t FShownSeconds = -1;
    int FShownSets = -1;
};
