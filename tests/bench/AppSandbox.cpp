/*
 * Runs the program under test for the benchmarks and watches it through the display's pixels. The
 * executable and the control window are file-wide settings: the constructor reads both, and Start
 * reads the window choice again for its argument, so set them before a sandbox is made. Start
 * launches one process, and Stop or the destructor ends it.
 */
#include "AppSandbox.h"

#include "SweepWatch.h"
#include "tests/support/Layout.h"
#include "tests/support/Pixels.h"
#include "tests/support/TextFile.h"

#include <X11/keysym.h>

#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace Bench {

using namespace TestSupport;

namespace {

    fs::path ProgramUnderTest = BuiltProgram();
    bool WithControlWindow = false;

} // namespace

void SetProgramUnderTest(const fs::path& executable)
{
    ProgramUnderTest = executable;
}

void SetControlWindow(bool open)
{
    WithControlWindow = open;
}

bool ShowsIdleFrame(const TXvfb& display)
{
    // The middle of the default bar's top edge, on a screen of any size.
    const TScreenSize size = display.Size();
    return display.PixelAt(size.Width / 2, (size.Height - Layout::BarHeight) / 2) == Yellow;
}

TAppSandbox::TAppSandbox(const TXvfb& display, int speedLevel)
    : FDisplay(display), FRun(display, TRunAs::Invoker, ProgramUnderTest)
{
    // A count of 0 writes no Num line at all.
    const std::string lamps = LampCount() == 0 ? "" : "Num=" + std::to_string(LampCount()) + "\n";
    const TScreenSize size = display.Size();
    // Leaves 60 pixels free to the right and below: on a 1920 by 1080 screen the window sits at
    // 1360, 680.
    const std::string controlPlace = "[Control]\nLeft=" + std::to_string(size.Width - 560) + "\nTop="
        + std::to_string(size.Height - 400) + "\nWidth=500\nHeight=340\n";
    WriteTextFile(FRun.SettingsBesideExe(), "[Pref]\nRate=" + std::to_string(speedLevel) + "\n" + lamps
                                                + (WithControlWindow ? controlPlace : ""));
}

TAppSandbox::~TAppSandbox()
{
    Stop();
}

pid_t TAppSandbox::Start()
{
    // Keeps to one process at a time; with FPid at -1 it does nothing.
    Stop();
    FPid = FRun.Start(WithControlWindow ? std::vector<std::string>{"--control"} : std::vector<std::string>{});
    return FPid;
}

void TAppSandbox::Stop()
{
    if (FPid > 0)
        FRun.Stop(FPid);
    // Forgets the process, so a second Stop, or the destructor after one, does not act on an old
    // pid.
    FPid = -1;
}

std::optional<std::chrono::steady_clock::time_point>
TAppSandbox::WaitForIdleFrame(std::chrono::milliseconds bound) const
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        // The time is taken after the pixel was read, so it trails the frame by up to one sleep
        // and one read.
        if (ShowsIdleFrame(FDisplay))
            return std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

bool TAppSandbox::StartSweep() const
{
    FDisplay.TypeKey(XK_s, TModifier::Control);
    TSweepWatch watch(FDisplay);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int first = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        const int lit = watch.LitLamp();
        // The first lamp seen is only the starting point. Reads of -1, 0, 0, 1 set first to 0 and
        // succeed at 1; negative reads are passed over.
        if (lit >= 0 && first >= 0 && lit != first)
            return true;
        if (first < 0)
            first = lit;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace Bench
