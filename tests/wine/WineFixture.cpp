/*
 * Runs a Windows program under Wine on a private X display and lets a test drive it by pointer,
 * keys and screen grabs. The constructor makes a temporary folder holding the program; the calls
 * that switch prefix or locale change members that Start and StartOther read, so they act only on
 * processes started later. A started process enters FProcesses without a status, and Running fills
 * it in on finding that the process has ended. The destructor kills what was not seen to end
 * before it removes the folders.
 */
#include "WineFixture.h"

#include "tests/support/SweepWatch.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Pixels.h"

#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifndef VISLAMP_WINDOWS_EXE
#error "VISLAMP_WINDOWS_EXE must name the cross-built program"
#endif

namespace fs = std::filesystem;

namespace E2e {

using namespace TestSupport;

namespace {

    fs::path MakeTemporaryRoot()
    {
        // mkdtemp writes the unique name over the six X's in place, so the string must be writable
        // and afterwards holds the folder's real path.
        std::string pattern = (fs::temp_directory_path() / "vislamp-wine-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return pattern;
    }

    std::string WinePrefix()
    {
        const char* prefix = std::getenv("WINEPREFIX");
        // The null test comes first because the second one reads a character. An empty or relative
        // value is refused like a missing one.
        if (prefix == nullptr || prefix[0] != '/') {
            throw std::runtime_error("WINEPREFIX must name the test run's Wine prefix (tests/wine/make-prefix.sh)");
        }
        return prefix;
    }

    // Nothing from the test runner's session reaches the program but what Wine needs.
    std::vector<std::string> ChildEnvironment(const TXvfb& xvfb, const fs::path& prefix,
                                              const std::vector<std::string>& locale)
    {
        std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + xvfb.DisplayName(),
                                             "WINEPREFIX=" + prefix.string(), "WINEDEBUG=-all"};
        environment.insert(environment.end(), locale.begin(), locale.end());
        if (const char* home = std::getenv("HOME")) {
            environment.push_back(std::string("HOME=") + home);
        }
        return environment;
    }

    // The registry and the small files are the copy's own; drive_c's files, which Wine only
    // reads, are the same files.
    void CopyPrefix(const fs::path& from, const fs::path& to)
    {
        // Makes one level only and needs the parent to exist. Hard links work only within one file
        // system, which is why the copy belongs beside its original.
        fs::create_directory(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const fs::path target = to / entry.path().filename();
            if (entry.path().filename() == "drive_c") {
                fs::copy(entry.path(), target,
                         fs::copy_options::recursive | fs::copy_options::create_hard_links
                             | fs::copy_options::copy_symlinks);
            } else if (entry.is_directory()) {
                // Links are copied as links. Wine's dosdevices folder holds drive letters as
                // symbolic links, typically c: to ../drive_c and z: to the root: followed, z:
                // would pull in the whole file system, while the relative c: leads to the copy's
                // own drive_c.
                fs::copy(entry.path(), target, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
            } else if (entry.is_regular_file()) {
                // The registry files lie here at the top level. As real copies they can be
                // rewritten without changing the prefix that other tests use.
                fs::copy_file(entry.path(), target);
            }
        }
    }

    void EndWineServer(const fs::path& prefix)
    {
        // A Wine server belongs to one prefix, so naming the prefix ends only that one. The wait
        // returns when the kill command itself has exited.
        const pid_t pid = SpawnChild({{"wineserver", "--kill"}, {"PATH=/usr/local/bin:/usr/bin:/bin", "WINEPREFIX=" + prefix.string()}});
        waitpid(pid, nullptr, 0);
    }

} // namespace

TWineFixture::TWineFixture() : FRoot(MakeTemporaryRoot()), FPrefix(WinePrefix())
{
    fs::create_directories(ExeDir());
    fs::copy_file(VISLAMP_WINDOWS_EXE, ExeDir() / "vislamp.exe");
    // Rest the pointer where nothing reacts to it: off the menu, the close box and the default bar.
    FXvfb.MovePointer(FXvfb.Size().Width / 2, FXvfb.Size().Height * 3 / 4);
}

TWineFixture::~TWineFixture()
{
    // An empty status means that the process was not reaped yet, so its pid is still its own. A
    // reaped pid may already belong to another process and must not be signalled.
    for (auto& [pid, status] : FProcesses) {
        if (!status) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // With an error code, remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ignored;
    // Without its own copy, FPrefix names the shared prefix, which must outlive the test. The
    // server goes first, as it could still write into the folder being removed; removing the hard
    // links leaves the original's files in place.
    if (FOwnPrefix) {
        EndWineServer(FPrefix);
        fs::remove_all(FPrefix, ignored);
    }
    fs::remove_all(FRoot, ignored);
}

void TWineFixture::UsePrefixAtDpi(int dpi)
{
    const fs::path shared = FPrefix;
    // The temporary folder's unique name makes the copy's name unique too: prefix /x/wine and
    // folder vislamp-wine-Ab12Cd give /x/wine-vislamp-wine-Ab12Cd.
    FPrefix = shared.parent_path() / (shared.filename().string() + "-" + FRoot.filename().string());
    // Set before copying, so that the destructor also removes a copy that failed halfway.
    FOwnPrefix = true;
    CopyPrefix(shared, FPrefix);
    const pid_t reg = StartOther({"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                                  "/d", std::to_string(dpi), "/f"});
    // A timeout gives an empty optional, which also differs from 0, so a hanging reg counts as a
    // failure.
    if (WaitForExit(reg) != 0) {
        throw std::runtime_error("the copy of the Wine prefix did not take the DPI");
    }
}

// Wine reads only the locale's name, so any UTF-8 locale under that name will do: the system's
// C.UTF-8, which every glibc system has, so that no German locale need be installed.
void TWineFixture::UseDesktopLocale(const std::string& locale)
{
    const fs::path utf8Locale = "/usr/lib/locale/C.utf8";
    if (!fs::exists(utf8Locale / "LC_CTYPE")) {
        throw std::runtime_error("no C.UTF-8 locale in " + utf8Locale.string());
    }
    const fs::path locales = ScratchDir() / "locales";
    fs::create_directories(locales);
    // glibc looks a locale up by name under LOCPATH, so for de_DE.UTF-8 the link
    // locales/de_DE.UTF-8 leads it to the C.UTF-8 data. Removing the scratch folder later deletes
    // the link, not its target.
    fs::create_directory_symlink(utf8Locale, locales / locale);
    FLocale = {"LANG=" + locale, "LOCPATH=" + locales.string()};
    FDesktopLanguage = true;
}

void TWineFixture::TearDown()
{
    if (!HasFailure()) {
        return;
    }
    // Runs before the destructor removes the logs. Numbers start at 1 and are shared by Start and
    // StartOther, so the output appears in starting order.
    for (int index = 1; index <= FStarted; ++index) {
        std::ifstream log(FRoot / ("log-" + std::to_string(index) + ".txt"));
        std::cerr << "--- output of start " << index << " ---\n" << log.rdbuf() << "\n";
    }
}

pid_t TWineFixture::Start(const std::vector<std::string>& arguments)
{
    const fs::path log = FRoot / ("log-" + std::to_string(++FStarted) + ".txt");
    // Wine names en-US as the user's display language under the C locale, where a Windows
    // machine always names one: the tests read the Japanese program, so they ask for it.
    std::vector<std::string> command{"wine", (ExeDir() / "vislamp.exe").string()};
    if (!FDesktopLanguage)
        command.insert(command.end(), {"--language", "ja"});
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = ChildEnvironment(FXvfb, FPrefix, FLocale);
    // Only the program itself gets these additions; StartOther leaves them out.
    environment.insert(environment.end(), FEnvironment.begin(), FEnvironment.end());
    const pid_t pid = SpawnChild({command, environment, log.string()});
    FProcesses[pid] = std::nullopt;
    return pid;
}

pid_t TWineFixture::StartOther(const std::vector<std::string>& arguments)
{
    const fs::path log = FRoot / ("log-" + std::to_string(++FStarted) + ".txt");
    std::vector<std::string> command{"wine"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = SpawnChild({command, ChildEnvironment(FXvfb, FPrefix, FLocale), log.string()});
    FProcesses[pid] = std::nullopt;
    return pid;
}

pid_t TWineFixture::StartShown(const std::vector<std::string>& arguments)
{
    const pid_t pid = Start(arguments);
    if (!WaitForWindowTitled(WindowsMainWindowCaption)) {
        throw std::runtime_error("the main window was never mapped");
    }
    // The root is white until the window paints, so the first black pixel above the bar
    // and right of the menu is the first picture.
    const TScreenRect probe{FXvfb.Size().Width / 2, 20, 1, 1};
    if (!WaitForScreen(probe, [](const TScreenImage& image) { return image.Pixels.front() == Black; })) {
        throw std::runtime_error("the main window never painted");
    }
    return pid;
}

std::optional<TTopLevel> TWineFixture::WaitForWindowTitled(const std::string& title,
                                                           std::chrono::milliseconds timeout) const
{
    return FXvfb.WaitForTopLevel([&](const TTopLevel& window) { return window.Viewable && window.Title == title; },
                                 timeout);
}

std::optional<TTopLevel> TWineFixture::WaitForCentredDialog(const std::string& title) const
{
    const auto centred = [this](const TTopLevel& window) {
        // Compares doubled centres to stay in whole numbers, and the 1 allows for an odd
        // remainder. On a 1920-pixel screen a 407-pixel window passes at X 756 (1512 + 407 - 1920
        // = -1) and at 757 (1), but not at 755 (-3).
        return std::abs(window.Geometry.X * 2 + window.Geometry.Width - FXvfb.Size().Width) <= 1
            && std::abs(window.Geometry.Y * 2 + window.Geometry.Height - FXvfb.Size().Height) <= 1;
    };
    return FXvfb.WaitForTopLevel(
        [&](const TTopLevel& window) { return window.Viewable && window.Title == title && centred(window); }, 20s);
}

bool TWineFixture::Running(pid_t pid)
{
    auto& status = FProcesses.at(pid);
    int raw = 0;
    // WNOHANG makes waitpid return 0 while the child runs. Once the status is stored the pid is
    // not waited for again, since a child can be reaped only once.
    if (!status && waitpid(pid, &raw, WNOHANG) == pid) {
        // Death by a signal is reported as a shell does it: signal 9 gives 137.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    return !status;
}

std::optional<int> TWineFixture::WaitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    // The result of the wait is not needed: after a timeout the stored status is still empty,
    // which is the answer the caller gets.
    WaitUntil([&] { return !Running(pid); }, timeout);
    return FProcesses.at(pid);
}

bool TWineFixture::WaitForScreen(TScreenRect area, const std::function<bool(const TScreenImage&)>& condition,
                                 std::chrono::milliseconds timeout) const
{
    return WaitUntil([&] { return condition(FXvfb.Grab(area)); }, timeout);
}

std::vector<std::vector<int>> TWineFixture::WatchSweep(const Layout::TLampRow& row, int lastLamp,
                                                       const std::function<void(const TScreenImage&)>& inspect) const
{
    return TestSupport::WatchSweep(FXvfb, row, lastLamp, 10s, inspect);
}

// Wine draws the frame of an unmanaged window itself: equal borders left, right and
// below, and the caption on top.
void TWineFixture::ClickInDialog(const TTopLevel& dialog, int clientWidth, int clientHeight, int x, int y) const
{
    // For a 259x146 client area in a 267x173 window, the border is (267 - 259) / 2 = 4 and the top
    // is 173 - 146 - 4 = 23.
    const int border = (dialog.Geometry.Width - clientWidth) / 2;
    const int top = dialog.Geometry.Height - clientHeight - border;
    FXvfb.MovePointer(dialog.Geometry.X + border + x, dialog.Geometry.Y + top + y);
    FXvfb.Click(TButton::Left);
}

bool TWineFixture::GiveKeyboardToMainWindow() const
{
    const auto mainWindow = WaitForWindowTitled(WindowsMainWindowCaption);
    return mainWindow && WaitUntil(
        [&] {
            // Looks for the focus before clicking, so a window that already has it is not clicked.
            // After a click the round returns false, and the next round checks whether it helped.
            if (WaitUntil([&] { return FXvfb.FocusedTopLevel() == mainWindow->Id; }, 2s))
                return true;
            FXvfb.MovePointer(FXvfb.Size().Width / 2, FXvfb.Size().Height * 3 / 4);
            FXvfb.Click(TButton::Left);
            return false;
        },
        60s);
}

bool TWineFixture::WaitForKeyboard(const TTopLevel& window) const
{
    return WaitUntil([&] { return FXvfb.FocusedTopLevel() == window.Id; }, 30s);
}

bool TWineFixture::AnswerYesInTheBox()
{
    const auto box = WaitForWindowTitled("Vislamp");
    if (!box || !WaitForKeyboard(*box))
        return false;
    // True means only that the keys were sent; a caller that needs the box gone or the program
    // ended must wait for that itself.
    FXvfb.TypeKey(XK_Tab);
    FXvfb.TypeKey(XK_space);
    return true;
}

} // namespace E2e
