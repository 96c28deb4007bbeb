// What one sweep step sends to the screen in paint state 2: the rectangles the core
// hands its host (each becomes one update(rect) of the Qt window) and their pixels.
// Usage: bench_paint_area [STEPS [WIDTH HEIGHT]]
#include "BenchForm.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

TRect Enclosing(const TRect& a, const TRect& b)
{
    return a.IsEmpty() ? b : a.United(b);
}

struct TTally {
    int Steps = 0;
    long OtherPaintState = 0;
    long ChangesFromTicks = 0;
    long MaxRectangles = 0;
    long MinPixels = -1;
    long MaxPixels = 0;
    long TotalPixels = 0;
    long OutsideTheCells = 0;
    long UnreportedPixels = 0;
    TRect Bounds;

    void AddStep(const std::vector<TRect>& changes, const std::array<TRect, 2>& cells)
    {
        for (const TRect& rect : changes)
            OutsideTheCells += rect.Intersected(cells[0]) != rect && rect.Intersected(cells[1]) != rect;
        long pixels = 0;
        for (const TRect& rect : changes) {
            pixels += long(rect.Width()) * rect.Height();
            Bounds = Enclosing(Bounds, rect);
        }
        ++Steps;
        MaxRectangles = std::max(MaxRectangles, long(changes.size()));
        MinPixels = MinPixels < 0 ? pixels : std::min(MinPixels, pixels);
        MaxPixels = std::max(MaxPixels, pixels);
        TotalPixels += pixels;
    }

    bool ExactlyTheChangedCells() const
    {
        return OtherPaintState == 0 && ChangesFromTicks == 0 && MaxRectangles <= 2 && OutsideTheCells == 0
            && UnreportedPixels == 0 && MaxPixels <= 2 * 40 * 40;
    }
};

// The cells the next step may change: the lamp lit now goes out, the next one lights.
std::array<TRect, 2> NextStepCells(const TFormProbe& form)
{
    const TPoint wentOut = form.LampPosition(form.FPrevLamp);
    const TPoint lit = form.LampPosition(form.FCurLamp);
    return {RectAt(wentOut.X, wentOut.Y, 40, 40), RectAt(lit.X, lit.Y, 40, 40)};
}

// Pixels of the bar that differ from before and lie in none of the rectangles.
long UnreportedPixels(const TBitmap& before, const TBitmap& after, const TRect& bar, const std::vector<TRect>& changes)
{
    long missed = 0;
    for (int y = bar.Top; y < bar.Bottom; ++y) {
        for (int x = bar.Left; x < bar.Right; ++x) {
            const bool reported = std::any_of(changes.begin(), changes.end(), [&](const TRect& r) {
                return r.Contains({x, y});
            });
            missed += !reported && before.Pixel(x, y) != after.Pixel(x, y);
        }
    }
    return missed;
}

// Ticks are meant to draw only into the back buffer; the step's repaint alone reaches the screen.
void PaintOneStep(TSweepingForm& sweep, TTally& tally, TBitmap& before)
{
    std::vector<TRect>& changes = sweep.Changes;
    const std::array<TRect, 2> cells = NextStepCells(sweep.Form);
    before = sweep.Form.Screen();
    sweep.TickToStep();
    sweep.Form.TakeScreenChanges(changes);
    tally.ChangesFromTicks += long(changes.size());
    sweep.Form.FormPaint();
    sweep.Form.TakeScreenChanges(changes);
    tally.AddStep(changes, cells);
    tally.UnreportedPixels += UnreportedPixels(before, sweep.Form.Screen(), sweep.Form.FBarRect, changes);
    tally.OtherPaintState += sweep.Form.FPaintState != TPaintState::Bar;
}

void Report(const TTally& tally)
{
    std::printf("paint_area steps=%d paint_state_not_2=%ld screen_changes_from_ticks=%ld rects_per_step_max=%ld "
                "pixels_per_step_min=%ld pixels_per_step_max=%ld pixels_per_step_mean=%.1f bounds=%dx%d+%d+%d "
                "rects_outside_the_cells=%ld changed_pixels_unreported=%ld\n",
                tally.Steps, tally.OtherPaintState, tally.ChangesFromTicks, tally.MaxRectangles, tally.MinPixels,
                tally.MaxPixels, double(tally.TotalPixels) / std::max(tally.Steps, 1), tally.Bounds.Width(),
                tally.Bounds.Height(), tally.Bounds.Left, tally.Bounds.Top, tally.OutsideTheCells,
                tally.UnreportedPixels);
    std::printf("paint_area verdict=%s\n",
                tally.ExactlyTheChangedCells() ? "exactly-the-changed-cells" : "MORE-THAN-THE-CHANGED-CELLS");
}

} // namespace

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::atoi(argv[1]) : 1000;
    const TSize screen = argc > 3 ? TSize{std::atoi(argv[2]), std::atoi(argv[3])} : TSize{1920, 1080};
    std::printf("paint_area screen=%dx%d\n", screen.Width, screen.Height);
    TSweepingForm sweep(screen);
    TTally tally;
    TBitmap before;
    for (int i = 0; i < steps; ++i)
        PaintOneStep(sweep, tally, before);
    Report(tally);
    return tally.ExactlyTheChangedCells() ? 0 : 1;
}
