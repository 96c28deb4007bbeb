#include "Desktops.h"

#include "tests/support/Wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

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
        {TDesktop::Openbox, "Openbox"}, {TDesktop::Icewm, "Icewm"},         {TDesktop::Xfce, "Xfce"},
        {TDesktop::I3, "I3", false},    {TDesktop::MutterX11, "MutterX11"}, {TDesktop::KwinX11, "KwinX11"},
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
    case TDesktop::MutterX11: return StartMutter();
    case TDesktop::KwinX11: return StartKwin();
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

// Started with the X server's name in its environment, so that what it starts on demand (KWin's
// shortcut service) finds the display.
bool TDesktopSession::StartSessionBus()
{
    FBusAddress = "unix:path=" + (FRoot / "desktop-bus").string();
    std::ofstream(FRoot / "desktop-bus.conf") << SessionBusConfiguration(FBusAddress);
    Launch({"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (FRoot / "desktop-bus.conf").string()},
           "bus-log.txt");
    return WaitUntil([&] { return std::filesystem::exists(FRoot / "desktop-bus"); }, 10s);
}

// xfwm4 and the panel read their settings from xfconfd on the session bus; the panel's default
// layout is copied in, or it would ask on its first start which one to use.
std::string TDesktopSession::StartXfce()
{
    if (!StartSessionBus()) {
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

// GNOME's window manager and compositor, without the shell: it asks the session bus for its
// settings and the session manager (absent, so not waited for).
std::string TDesktopSession::StartMutter()
{
    if (!StartSessionBus()) {
        return "no session bus";
    }
    Launch({"mutter", "--x11", "--replace", "--sm-disable"}, "mutter-log.txt");
    return WaitForManager() ? "" : "mutter did not take the screen";
}

// KWin alone, compositing (OpenGL on Mesa's software renderer), with two workspaces where it
// would make one.
std::string TDesktopSession::StartKwin()
{
    if (!StartSessionBus()) {
        return "no session bus";
    }
    std::filesystem::create_directories(FRoot / "home" / "config");
    std::ofstream(FRoot / "home" / "config" / "kwinrc") << "[Desktops]\nNumber=2\nRows=1\n";
    Launch({"kwin_x11", "--replace"}, "kwin-log.txt");
    return WaitForManager() ? "" : "kwin_x11 did not take the screen";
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
        30s);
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

void TDesktopSession::ShowWorkspace(int number) const
{
    if (FDesktop == TDesktop::I3) {
        // i3 makes workspaces as they are asked for; the EWMH request only reaches existing ones.
        RunToEnd({{"i3-msg", "workspace", std::to_string(number + 1)}, Environment()});
        return;
    }
    Display* display = FXvfb.Connection();
    const auto workspaces = [&] {
        return CardinalProperty(display, DefaultRootWindow(display), "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL);
    };
    // A manager still without its settings may have one workspace for now: ask for a second, as
    // a pager does.
    if (workspaces() < 2) {
        SendToRoot(display, "_NET_NUMBER_OF_DESKTOPS", 2);
        WaitUntil([&] { return workspaces() >= 2; }, 5s);
    }
    SendToRoot(display, "_NET_CURRENT_DESKTOP", number);
}

} // namespace E2e

namespace E2e {

namespace {

    // The output's one window: nothing else of a compositor's is that large.
    bool IsOutputWindow(const TTopLevel& window)
    {
        return window.Viewable && window.Geometry.Width == TNestedCompositor::OutputSize.Width
            && window.Geometry.Height == TNestedCompositor::OutputSize.Height;
    }

    // sway's output, at the size of the others, and a bar as its users have.
    constexpr const char* SwayConfiguration = "output * resolution 1280x720 bg #204060 solid_color\n"
                                              "bar {\n"
                                              "    status_command echo\n"
                                              "}\n";

    constexpr const char* SocketName = "wayland-vislamp";

} // namespace

const std::vector<TCompositorTraits>& AllCompositors()
{
    static const std::vector<TCompositorTraits> compositors{
        {TCompositor::Mutter, "Mutter"},
        {TCompositor::Kwin, "Kwin"},
        {TCompositor::Sway, "Sway"},
    };
    return compositors;
}

void PrintTo(const TCompositorTraits& compositor, std::ostream* stream)
{
    *stream << compositor.Name;
}

TNestedCompositor::TNestedCompositor(TCompositor compositor, const TXvfb& xvfb, std::filesystem::path root)
    : FCompositor(compositor), FXvfb(xvfb), FRoot(std::move(root))
{}

TNestedCompositor::~TNestedCompositor()
{
    FProcesses.clear();
    FSession.reset();
    if (!FOwnFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(FOwnFolder, ignored);
    }
}

std::filesystem::path TNestedCompositor::RuntimeDir() const
{
    return FOwnFolder.empty() ? FRoot / "desktop-runtime" : FOwnFolder / "runtime";
}

// sway names its socket itself (wayland-1 or the next free number).
std::string TNestedCompositor::Socket() const
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(RuntimeDir(), error)) {
        if (entry.is_socket() && entry.path().filename().string().starts_with("wayland-")) {
            return entry.path().string();
        }
    }
    return {};
}

void TNestedCompositor::Launch(std::vector<std::string> arguments, std::vector<std::string> environment,
                               const std::string& logName)
{
    FProcesses.push_back(std::make_unique<TDesktopProcess>(
        TChildLaunch{std::move(arguments), std::move(environment), (FRoot / logName).string()}));
}

std::string TNestedCompositor::Start()
{
    switch (FCompositor) {
    case TCompositor::Mutter:
    case TCompositor::Kwin: {
        // The same session bus and settings folders as the desktop's X11 row.
        FSession.emplace(FCompositor == TCompositor::Mutter ? TDesktop::MutterX11 : TDesktop::KwinX11, FXvfb, FRoot);
        std::filesystem::create_directories(RuntimeDir());
        std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
        if (!FSession->StartSessionBus()) {
            return "no session bus";
        }
        std::vector<std::string> environment = FSession->Environment();
        const std::string size = std::to_string(OutputSize.Width) + "x" + std::to_string(OutputSize.Height);
        if (FCompositor == TCompositor::Mutter) {
            environment.push_back("MUTTER_DEBUG_DUMMY_MODE_SPECS=" + size);
            Launch({"mutter", "--nested", "--wayland", "--no-x11", "--sm-disable",
                    "--wayland-display=" + std::string(SocketName)},
                   environment, "Mutter-log.txt");
        } else {
            // The installed program carries a file capability (to raise its own limits) that a
            // container's bounding set may refuse at exec; a copy carries none, and runs alike.
            const auto copy = FRoot / "kwin_wayland";
            std::filesystem::copy_file("/usr/bin/kwin_wayland", copy,
                                       std::filesystem::copy_options::overwrite_existing);
            Launch({copy.string(), "--x11-display", FXvfb.DisplayName(), "--width", std::to_string(OutputSize.Width),
                    "--height", std::to_string(OutputSize.Height), "--socket", SocketName, "--no-lockscreen",
                    "--no-global-shortcuts", "--no-kactivities"},
                   environment, "Kwin-log.txt");
        }
        break;
    }
    case TCompositor::Sway: {
        const std::string failure = StartSway();
        if (!failure.empty()) {
            return failure;
        }
        break;
    }
    }
    const auto output = FXvfb.WaitForTopLevel(IsOutputWindow, 30s);
    if (!output) {
        std::ostringstream log;
        log << std::ifstream(FRoot / (std::string(AllCompositors()[std::size_t(FCompositor)].Name) + "-log.txt"))
                   .rdbuf();
        return "no output window; its log:\n" + log.str();
    }
    FOutput = output->Geometry;
    if (!WaitUntil([&] { return !Socket().empty(); }, 30s)) {
        return "no Wayland socket";
    }
    return {};
}

std::string TNestedCompositor::StartSway()
{
    std::string folder = (std::filesystem::temp_directory_path() / "vislamp-sway-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        return "no folder for sway";
    }
    FOwnFolder = folder;
    std::filesystem::create_directories(RuntimeDir());
    std::ofstream(FOwnFolder / "config") << SwayConfiguration;
    std::filesystem::permissions(RuntimeDir(), std::filesystem::perms::owner_all);
    std::vector<std::string> arguments{"sway", "-c", (FOwnFolder / "config").string()};
    if (geteuid() == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (nobody == nullptr) {
            return "no user nobody to run sway as";
        }
        for (const auto& path : {FOwnFolder, RuntimeDir(), FOwnFolder / "config"}) {
            if (chown(path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                return "cannot give " + path.string() + " to nobody";
            }
        }
        arguments.insert(arguments.begin(),
                         {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--pdeathsig=KILL"});
    }
    // wlroots' X11 backend with its software renderer, one output.
    Launch(arguments,
           {"PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8", "DISPLAY=" + FXvfb.DisplayName(),
            "HOME=" + FOwnFolder.string(), "XDG_RUNTIME_DIR=" + RuntimeDir().string(), "WLR_BACKENDS=x11",
            "WLR_RENDERER=pixman", "WLR_X11_OUTPUTS=1"},
           "Sway-log.txt");
    return {};
}

} // namespace E2e
