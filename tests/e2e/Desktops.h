#pragma once

#include "DesktopProcess.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace E2e {

// The desktops Debian ships whose window managers run on the test's Xvfb.
enum class TDesktop { Openbox, Icewm, Xfce, I3 };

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
    // Shows another workspace, so that the windows of the current one go out of sight.
    void ShowOtherWorkspace() const;

private:
    std::vector<std::string> Environment() const;
    void Launch(const std::vector<std::string>& arguments, const std::string& logName);
    std::string StartXfce();
    std::string StartI3();
    bool WaitForManager() const;
    bool WaitForPanel(const std::string& windowClass) const;

    TDesktop FDesktop;
    const TestSupport::TXvfb& FXvfb;
    std::filesystem::path FRoot;
    std::string FBusAddress;
    std::vector<std::unique_ptr<TDesktopProcess>> FProcesses;
};

} // namespace E2e
