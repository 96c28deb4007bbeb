#pragma once

#include "DesktopProcess.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace E2e {

// The desktops Debian ships whose window managers run on the test's Xvfb.
enum class TDesktop { Openbox, Icewm, Xfce, I3, MutterX11, KwinX11 };

struct TDesktopTraits {
    TDesktop Desktop;
    const char* Name;
    // i3 tiles: a window is on a workspace or not, never minimised.
    bool Minimises = true;
};

const std::vector<TDesktopTraits>& AllDesktops();
void PrintTo(const TDesktopTraits& desktop, std::ostream* stream);

// A window manager with what comes with it on that desktop (the Xfce panel and its settings
// service on a private session bus, i3's bar), on the test's X server, ended with the object.
// The programs read their settings from below `root`.
class TDesktopSession {
public:
    TDesktopSession(TDesktop desktop, const TestSupport::TXvfb& xvfb, std::filesystem::path root);

    // Starts it and waits until it manages the screen and shows its panels; an empty string
    // then, otherwise what went wrong.
    std::string Start();
    // Shows workspace `number` (from 0), so that the windows of the others go out of sight.
    void ShowWorkspace(int number) const;
    // A session bus alone, for a compositor that wants one; false when it did not start.
    bool StartSessionBus();
    std::vector<std::string> Environment() const;

private:
    void Launch(const std::vector<std::string>& arguments, const std::string& logName);
    std::string StartXfce();
    std::string StartI3();
    std::string StartMutter();
    std::string StartKwin();
    bool WaitForManager() const;
    bool WaitForPanel(const std::string& windowClass) const;

    TDesktop FDesktop;
    const TestSupport::TXvfb& FXvfb;
    std::filesystem::path FRoot;
    std::string FBusAddress;
    std::vector<std::unique_ptr<TDesktopProcess>> FProcesses;
};

// The Wayland compositors Debian ships, each shown in one window of the test's X server (their
// X11 backends), so that the test reads their output from it.
enum class TCompositor { Mutter, Kwin, Sway };

struct TCompositorTraits {
    TCompositor Compositor;
    const char* Name;
};

const std::vector<TCompositorTraits>& AllCompositors();
void PrintTo(const TCompositorTraits& compositor, std::ostream* stream);

// A Wayland compositor with an output of OutputSize in a window of the X server, ended with the
// object. sway refuses to run as root: as root it runs as nobody, from a folder of its own.
class TNestedCompositor {
public:
    static constexpr TestSupport::TScreenSize OutputSize{1280, 720};

    TNestedCompositor(TCompositor compositor, const TestSupport::TXvfb& xvfb, std::filesystem::path root);
    ~TNestedCompositor();
    TNestedCompositor(const TNestedCompositor&) = delete;
    TNestedCompositor& operator=(const TNestedCompositor&) = delete;

    // Starts it and waits for its output window; an empty string then, otherwise what went wrong.
    std::string Start();
    // Where its output shows on the X server.
    TestSupport::TScreenRect Output() const { return FOutput; }
    // WAYLAND_DISPLAY for a client: the socket's whole path.
    std::string Socket() const;

private:
    std::vector<std::string> Environment() const;
    std::filesystem::path RuntimeDir() const;
    void Launch(std::vector<std::string> arguments, std::vector<std::string> environment, const std::string& logName);
    std::string StartSway();

    TCompositor FCompositor;
    const TestSupport::TXvfb& FXvfb;
    std::filesystem::path FRoot;
    std::filesystem::path FOwnFolder; // sway's, given to nobody; removed at the end
    std::optional<TDesktopSession> FSession;
    std::vector<std::unique_ptr<TDesktopProcess>> FProcesses;
    TestSupport::TScreenRect FOutput;
};

} // namespace E2e
