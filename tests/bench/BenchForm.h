#pragma once

#include "lightbar/VislampForm.h"

#include <array>
#include <string>
#include <vector>

// A platform for the main window core with the pointer resting away from the menu
// and the close box, and the timer driven by hand: the sweep's own cost, without Qt.
class TBenchHost : public THost {
public:
    TSize Screen{1920, 1080};
    TPoint Pointer{960, 810};
    int RepaintRequests = 0;

    TSize ScreenSize() const override { return Screen; }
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
    // The cells the next step may change: the lamp lit now goes out, the next one lights.
    std::array<TRect, 2> NextStepCells() const { return {CellOf(FPrevLamp), CellOf(FCurLamp)}; }

private:
    TRect CellOf(int lamp) const
    {
        const TPoint at = LampPosition(lamp);
        return RectAt(at.X, at.Y, 40, 40);
    }
};

// A created form, sweeping, after the first repaint (so in paint state 2), with its
// settings directory private and removed at the end.
class TSweepingForm {
public:
    // The pointer rests below the bar, in the middle.
    explicit TSweepingForm(TSize screen = {1920, 1080});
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
