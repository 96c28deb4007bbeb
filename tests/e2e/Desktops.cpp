#include "Desktops.h"

#include "tests/support/Wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fstream>

namespace E2e {

using namespace TestSupport;

namespace {

    // The session's own services (Xfce's settings store) may start on demand; nothing else is
    // there to start, since the bus is private to the test.
    std::string SessionBusConfiguration(const std::string& address)
    {
        return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>"
            + address
            + "</listen><auth>EXTERNAL</auth><standard_session_servicedirs/>"
              "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
              "<allow own=\"*\"/></policy></busconfig>\n";
    }

    // A status line that ends at once: the bar stays, empty.
    constexpr const char* I3Configuration = "# i3 config file (v4)\n"
                                            "font pango:monospace 8\n"
                                            "bar {\n"
                                            "    status_command echo\n"
                                            "}\n";

    void SendToRoot(Display* display, const char* message, long value)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = DefaultRootWindow(display);
        event.xclient.message_type = XInternAtom(display, message, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = value;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        XSync(display, False);
    }

} // namespace

const std::vector<TDesktopTraits>& AllDesktops()
{
    static const std::vector<TDesktopTraits> desktops{
        {TDesktop::Openbox, "Openbox"},
        {TDesktop::Icewm, "Icewm"},
        {TDesktop::Xfce, "Xfce"},
        {TDesktop::I3, "I3", false},
    };
    return desktops;
}

void PrintTo(const TDesktopTraits& desktop, std::ostream* stream)
{
    *stream << desktop.Name;
}

TDesktopSession::TDesktopSession(TDesktop desktop, const TXvfb& xvfb, std::filesystem::path root)
    : FDesktop(desktop), FXvfb(xvfb), FRoot(std::move(root))
{}

std::vector<std::string> TDesktopSession::Environment() const
{
    std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin",
                                         "LANG=C.UTF-8",
                                         "DISPLAY=" + FXvfb.DisplayName(),
                                         "HOME=" + (FRoot / "home").string(),
                                         "XDG_CONFIG_HOME=" + (FRoot / "home" / "config").string(),
                                         "XDG_CACHE_HOME=" + (FRoot / "home" / "cache").string(),
                                         "XDG_RUNTIME_DIR=" + (FRoot / "desktop-runtime").string()};
    if (!FBusAddress.empty()) {
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + FBusAddress);
    }
    return environment;
}

void TDesktopSession::Launch(const std::vector<std::string>& arguments, const std::string& logName)
{
    FProcesses.push_back(
        std::make_unique<TDesktopProcess>(TChildLaunch{arguments, Environment(), (FRoot / logName).string()}));
}

std::string TDesktopSession::Start()
{
    std::filesystem::create_directories(FRoot / "desktop-runtime");
    std::filesystem::permissions(FRoot / "desktop-runtime", std::filesystem::perms::owner_all);
    switch (FDesktop) {
    case TDesktop::Openbox: Launch({"openbox"}, "openbox-log.txt"); break;
    case TDesktop::Icewm: Launch({"icewm"}, "icewm-log.txt"); break;
    case TDesktop::Xfce: return StartXfce();
    case TDesktop::I3: return StartI3();
    }
    if (!WaitForManager()) {
        return "the window manager did not take the screen";
    }
    // icewm's taskbar is its own window, a client like any other.
    if (FDesktop == TDesktop::Icewm && !WaitForPanel("icewm")) {
        return "icewm showed no taskbar";
    }
    return {};
}

// xfwm4 and the panel read their settings from xfconfd on the session bus; the panel's default
// layout is copied in, or it would ask on its first start which one to use.
std::string TDesktopSession::StartXfce()
{
    FBusAddress = "unix:path=" + (FRoot / "desktop-bus").string();
    std::ofstream(FRoot / "desktop-bus.conf") << SessionBusConfiguration(FBusAddress);
    Launch({"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (FRoot / "desktop-bus.conf").string()},
           "bus-log.txt");
    if (!WaitUntil([&] { return std::filesystem::exists(FRoot / "desktop-bus"); }, 10s)) {
        return "no session bus";
    }
    const auto channels = FRoot / "home" / "config" / "xfce4" / "xfconf" / "xfce-perchannel-xml";
    std::filesystem::create_directories(channels);
    std::filesystem::copy_file("/etc/xdg/xfce4/panel/default.xml", channels / "xfce4-panel.xml",
                               std::filesystem::copy_options::overwrite_existing);
    Launch({"xfwm4"}, "xfwm4-log.txt");
    if (!WaitForManager()) {
        return "xfwm4 did not take the screen";
    }
    Launch({"xfce4-panel"}, "panel-log.txt");
    return WaitForPanel("xfce4-panel") ? "" : "the Xfce panel did not show";
}

std::string TDesktopSession::StartI3()
{
    std::ofstream(FRoot / "i3-config") << I3Configuration;
    Launch({"i3", "-c", (FRoot / "i3-config").string()}, "i3-log.txt");
    if (!WaitForManager()) {
        return "i3 did not take the screen";
    }
    return WaitForPanel("bar-0") ? "" : "i3 showed no bar";
}

// The check window comes early in a manager's start; the workspaces are set up at its end, and
// a window mapped before that may stay out of sight (openbox).
bool TDesktopSession::WaitForManager() const
{
    Display* display = FXvfb.Connection();
    const Window root = DefaultRootWindow(display);
    return WaitUntil(
        [&] {
            return CardinalProperty(display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != 0
                && CardinalProperty(display, root, "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL) != 0;
        },
        15s);
}

// A bar along a whole edge of the screen.
bool TDesktopSession::WaitForPanel(const std::string& windowClass) const
{
    const int width = FXvfb.Size().Width;
    return FXvfb
        .WaitForClientWindow(
            [&](const TTopLevel& window) {
                return window.Viewable && window.Instance == windowClass && window.Geometry.Width == width;
            },
            15s)
        .has_value();
}

void TDesktopSession::ShowOtherWorkspace() const
{
    if (FDesktop == TDesktop::I3) {
        // i3 makes workspaces as they are asked for; the EWMH request only reaches existing ones.
        RunToEnd({{"i3-msg", "workspace", "2"}, Environment()});
        return;
    }
    SendToRoot(FXvfb.Connection(), "_NET_CURRENT_DESKTOP", 1);
}

} // namespace E2e
