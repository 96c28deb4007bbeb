// The floor under the program's figures: a bare Qt window over the whole screen, black with
// the bar's top row in yellow (what bench_screen waits for as the first frame), and a 10 ms
// precise timer whose handler does nothing.
//   bench_bare_window            runs until stopped: bench_screen launch --program compares starts
//   bench_bare_window SECONDS    measures its own CPU time with the timer running, prints it and quits
// On a display of its own: xvfb-run -a -s "-screen 0 1920x1080x24" bench_bare_window 10
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class TBareWindow : public QWidget {
public:
    TBareWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        painter.fillRect(0, (height() - 50) / 2, width(), 1, Qt::yellow); // where the bar's top edge is
    }
};

// One second to settle after the window shows, then the measured window.
void MeasureTimerCost(QApplication& application, QTimer& ticks, int seconds)
{
    static double start = 0;
    QTimer::singleShot(1000, [&ticks, &application, seconds] {
        start = ProcessCpuSeconds();
        ticks.start();
        QTimer::singleShot(seconds * 1000, [&application, seconds] {
            std::printf("timer floor: %.3f%% of one core over %d s\n", 100 * (ProcessCpuSeconds() - start) / seconds,
                        seconds);
            application.quit();
        });
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    TBareWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [] {});
    if (argc > 1)
        MeasureTimerCost(application, ticks, std::atoi(argv[1]));
    else
        ticks.start();
    return application.exec();
}
