// What one sweep step sends to the screen in paint state 2: the rectangles the core
// hands its host (each becomes one update(rect) of the Qt window) and their pixels.
#include "BenchForm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

TRect Enclosing(const TRect& a, const TRect& b)
{
    if (a.IsEmpty())
        return b;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

struct TTally {
    int Steps = 0;
    long OtherPaintState = 0;
    long ChangesFromTicks = 0;
    long MaxRectangles = 0;
    long MinPixels = -1;
    long MaxPixels = 0;
    long TotalPixels = 0;
    TRect Bounds;

    void AddStep(const std::vector<TRect>& changes)
    {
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

    bool ExactlyTheBar() const
    {
        constexpr long BarPixels = 1920L * 50;
        return OtherPaintState == 0 && ChangesFromTicks == 0 && MaxRectangles == 1 && MinPixels == BarPixels &&
               MaxPixels == BarPixels;
    }
};

// Ticks are meant to draw only into the back buffer; the step's repaint alone reaches the screen.
void PaintOneStep(TSweepingForm& sweep, TTally& tally)
{
    std::vector<TRect>& changes = sweep.Changes;
    sweep.TickToStep();
    sweep.Form.TakeScreenChanges(changes);
    tally.ChangesFromTicks += long(changes.size());
    sweep.Form.FormPaint();
    sweep.Form.TakeScreenChanges(changes);
    tally.AddStep(changes);
    tally.OtherPaintState += sweep.Form.FPaintState != TPaintState::Bar;
}

void Report(const TTally& tally)
{
    std::printf("paint_area steps=%d paint_state_not_2=%ld screen_changes_from_ticks=%ld rects_per_step_max=%ld "
                "pixels_per_step_min=%ld pixels_per_step_max=%ld pixels_per_step_mean=%.1f bounds=%dx%d+%d+%d\n",
                tally.Steps, tally.OtherPaintState, tally.ChangesFromTicks, tally.MaxRectangles, tally.MinPixels,
                tally.MaxPixels, double(tally.TotalPixels) / std::max(tally.Steps, 1), tally.Bounds.Width(),
                tally.Bounds.Height(), tally.Bounds.Left, tally.Bounds.Top);
    std::printf("paint_area verdict=%s\n", tally.ExactlyTheBar() ? "exactly-the-bar" : "MORE-THAN-THE-BAR");
}

} // namespace

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::atoi(argv[1]) : 1000;
    TSweepingForm sweep;
    TTally tally;
    for (int i = 0; i < steps; ++i)
        PaintOneStep(sweep, tally);
    Report(tally);
    return tally.ExactlyTheBar() ? 0 : 1;
}
