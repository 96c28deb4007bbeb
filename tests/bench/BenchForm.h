#pragma once

#include "lightbar/VislampForm.h"

#include <string>
#include <vector>

// A platform for the main window core with the pointer resting away from the menu
// and the close box, and the timer driven by hand: the sweep's own cost, without Qt.
class TBenchHost : public THost {
public:
    TPoint Pointer{960, 810};
    int RepaintRequests = 0;

    TSize ScreenSize() const override { return {1920, 1080}; }
    TPoint PointerPosition() const override { return Pointer; }
    void SetTimer(TTimerState) override {}
    void RequestRepaint() override { ++RepaintRequests; }
    void SetCursorOverride(TCursorOverride) override {}
    void SetStayOnTop(TStayOnTop) override {}
    bool RunSettingsDialog(TLampSettings&) override { return false; }
    void RunVersionDialog() override {}
    void CloseWindow() override {}
    TSize MeasureText(const std::string& text) override { return {6 * int(text.size()), 12}; }
    void DrawText(TBitmap&, TPoint, const std::string&, TColor) override {}
};

// The program's artwork, drawn by the generator's code once per process.
const TArtwork& BenchArtwork();

// The form with its paint state in view.
class TBenchForm : public TVislampForm {
public:
    using TVislampForm::TVislampForm;
    int PaintState() const { return int(FPaintState); }
};

// A created form, sweeping, after the first repaint (so in paint state 2), with its
// settings directory private and removed at the end.
class TSweepingForm {
public:
    TSweepingForm();
    ~TSweepingForm();
    TSweepingForm(const TSweepingForm&) = delete;
    TSweepingForm& operator=(const TSweepingForm&) = delete;

    // Timer ticks until one of them steps (asks for a repaint); returns how many it took.
    int TickToStep();

    TBenchHost Host;
    std::string Dir;
    TBenchForm Form;
    std::vector<TRect> Changes; // taken from the form as a host takes them
};
