#include "AppSandbox.h"

#include "Process.h"
#include "SweepWatch.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <thread>

#ifndef VISLAMP_EXECUTABLE
#error "VISLAMP_EXECUTABLE must name the built program"
#endif

namespace fs = std::filesystem;

namespace Bench {

namespace {

    fs::path ProgramUnderTest = VISLAMP_EXECUTABLE;

    fs::path MakeTemporaryRoot()
    {
        std::string pattern = (fs::temp_directory_path() / "vislamp-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        return pattern;
    }

    // Nothing from the caller's session may reach the program (another DISPLAY, a real runtime directory).
    std::vector<std::string> ChildEnvironment(const TBenchDisplay& display, const fs::path& root)
    {
        return {"PATH=/usr/local/bin:/usr/bin:/bin",
                "LANG=C.UTF-8",
                "DISPLAY=" + display.Name(),
                "QT_QPA_PLATFORM=xcb",
                "HOME=" + (root / "home").string(),
                "XDG_CONFIG_HOME=" + (root / "home" / "config").string(),
                "XDG_RUNTIME_DIR=" + (root / "runtime").string()};
    }

} // namespace

void SetProgramUnderTest(const fs::path& executable)
{
    ProgramUnderTest = executable;
}

TAppSandbox::TAppSandbox(const TBenchDisplay& display, int speedLevel)
    : FDisplay(display), FRoot(MakeTemporaryRoot())
{
    for (const char* directory : {"app", "home/config", "runtime"})
        fs::create_directories(FRoot / directory);
    fs::permissions(FRoot / "runtime", fs::perms::owner_all);
    fs::copy_file(ProgramUnderTest, FRoot / "app" / "vislamp");
    WriteSettings(speedLevel);
}

TAppSandbox::~TAppSandbox()
{
    Stop();
    std::error_code ignored;
    fs::remove_all(FRoot, ignored);
}

void TAppSandbox::WriteSettings(int speedLevel) const
{
    std::ofstream(FRoot / "app" / "Vislamp.ini") << "[Pref]\nRate=" << speedLevel << "\n";
}

pid_t TAppSandbox::Start()
{
    Stop();
    FPid = SpawnChild({{(FRoot / "app" / "vislamp").string()}, ChildEnvironment(FDisplay, FRoot),
                       (FRoot / "log.txt").string()});
    return FPid;
}

void TAppSandbox::Stop()
{
    if (FPid > 0)
        StopChild(FPid);
    FPid = -1;
}

std::optional<std::chrono::steady_clock::time_point> TAppSandbox::WaitForIdleFrame(std::chrono::milliseconds bound) const
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (FDisplay.PixelAt(FDisplay.Width() / 2, BarTopOf(FDisplay.Height())) == Yellow)
            return std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

bool TAppSandbox::StartSweep() const
{
    FDisplay.TypeKey(KeyS, TModifier::Control);
    TSweepWatch watch(FDisplay);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int first = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        const int lit = watch.LitLamp();
        if (lit >= 0 && first >= 0 && lit != first)
            return true;
        if (first < 0)
            first = lit;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace Bench
