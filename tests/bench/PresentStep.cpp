// What the Qt host's paint path costs per sweep step where it draws through Qt (native Wayland,
// and wherever the X server cannot share memory): the step's changed rectangles copied from the
// form's surface into an ARGB backing store the size of the screen, as a Wayland one is, with
// QPainter. "plain" is the copy alone (which leaves alpha 0), "opaque" the host's TOpaqueDrawer.
// Also one whole-screen expose each way.
// Usage: bench_present_step [STEPS [WIDTH HEIGHT]]
#include "BenchForm.h"
#include "Stats.h"
#include "qthost/OpaqueSurface.h"

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
enum class TDraw { Plain, Opaque };

QImage WrapScreen(const TBitmap& screen)
{
    return QImage(reinterpret_cast<const uchar*>(screen.Bits()), screen.Width(), screen.Height(),
                  qsizetype(screen.Width()) * 4, QImage::Format_RGB32);
}

// Microseconds for one paint event over rects, a painter begun and ended as paintEvent does.
double PaintMicroseconds(QImage& store, const QImage& surface, const std::vector<TRect>& rects, TDraw draw)
{
    static TOpaqueDrawer opaque;
    const auto start = TClock::now();
    QPainter painter(&store);
    for (const TRect& r : rects) {
        const QRect rect(r.Left, r.Top, r.Width(), r.Height());
        if (draw == TDraw::Opaque)
            opaque.Draw(painter, surface, rect);
        else
            painter.drawImage(rect.topLeft(), surface, rect);
    }
    painter.end();
    return std::chrono::duration<double, std::micro>(TClock::now() - start).count();
}

void Report(const char* what, const std::vector<double>& microseconds)
{
    std::printf("present_step %s median_us=%.2f p99_us=%.2f max_us=%.2f\n", what, Bench::Median(microseconds),
                Bench::Percentile(microseconds, 0.99), Bench::Largest(microseconds));
}

} // namespace

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::atoi(argv[1]) : 2000;
    const TSize screen = argc > 3 ? TSize{std::atoi(argv[2]), std::atoi(argv[3])} : TSize{1920, 1080};
    std::printf("present_step screen=%dx%d steps=%d\n", screen.Width, screen.Height, steps);
    TSweepingForm sweep(screen);
    const QImage surface = WrapScreen(sweep.Form.Screen());
    QImage store(screen.Width, screen.Height, QImage::Format_ARGB32_Premultiplied);
    store.fill(Qt::transparent);
    std::vector<double> plain;
    std::vector<double> opaque;
    // Alternated step by step, so that both see the same load on the machine.
    for (int i = 0; i < steps; ++i) {
        sweep.TickToStep();
        sweep.Form.FormPaint();
        sweep.Form.TakeScreenChanges(sweep.Changes);
        plain.push_back(PaintMicroseconds(store, surface, sweep.Changes, TDraw::Plain));
        opaque.push_back(PaintMicroseconds(store, surface, sweep.Changes, TDraw::Opaque));
    }
    Report("step_plain", plain);
    Report("step_opaque", opaque);
    const std::vector<TRect> whole{{0, 0, screen.Width, screen.Height}};
    std::vector<double> exposePlain;
    std::vector<double> exposeOpaque;
    for (int i = 0; i < 20; ++i) {
        exposePlain.push_back(PaintMicroseconds(store, surface, whole, TDraw::Plain));
        exposeOpaque.push_back(PaintMicroseconds(store, surface, whole, TDraw::Opaque));
    }
    Report("expose_plain", exposePlain);
    Report("expose_opaque", exposeOpaque);
    return 0;
}
