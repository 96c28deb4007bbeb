#pragma once

#include "lightbar/VislampForm.h"

#include <vector>

// The main window with its state opened, for tests, benchmarks and the fuzzer to look at.
class TFormProbe : public TVislampForm {
public:
    using TVislampForm::ComputeLampGap;
    using TVislampForm::DrawGauge;
    using TVislampForm::DrawLamp;
    using TVislampForm::DrawMenu;
    using TVislampForm::FAboutOpen;
    using TVislampForm::FBackBuffer;
    using TVislampForm::FBarRect;
    using TVislampForm::FBarTop;
    using TVislampForm::FButtonDown;
    using TVislampForm::FButtonRects;
    using TVislampForm::FCloseBoxRect;
    using TVislampForm::FCloseBoxShown;
    using TVislampForm::FCurLamp;
    using TVislampForm::FDraggingBar;
    using TVislampForm::FDrawnHover;
    using TVislampForm::FGaugeRect;
    using TVislampForm::FGaugeSegRects;
    using TVislampForm::FGaugeShown;
    using TVislampForm::FHoverButton;
    using TVislampForm::FLampGap;
    using TVislampForm::FLampSettings;
    using TVislampForm::FMaxLamps;
    using TVislampForm::FMenuRect;
    using TVislampForm::FMenuShown;
    using TVislampForm::FPaintState;
    using TVislampForm::FPrevLamp;
    using TVislampForm::FRowLeft;
    using TVislampForm::FRowSpan;
    using TVislampForm::FRunning;
    using TVislampForm::FScale;
    using TVislampForm::FScreenCanvas;
    using TVislampForm::FSession;
    using TVislampForm::FSpeedLevel;
    using TVislampForm::FStepPeriod;
    using TVislampForm::LampPosition;
    using TVislampForm::SetSpeedLevel;
    using TVislampForm::StartSweep;
    using TVislampForm::StopSweep;
    using TVislampForm::TVislampForm;

    // The screen changes since the last take, as a host takes them.
    std::vector<TRect> TakeChanges()
    {
        std::vector<TRect> changes;
        TakeScreenChanges(changes);
        return changes;
    }

    // The lamp whose centre is lit in the back buffer, -1 for none, -2 for more than one.
    int LitLamp() const;
    int CountLitLamps() const;
    // The back buffer's pixel at the centre of the lamp whose cell starts at lampAt (logical).
    TColor LampCentre(TPoint lampAt) const;
};
