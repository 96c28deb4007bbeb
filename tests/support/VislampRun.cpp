/*
 * Builds a temporary directory tree, copies the program into it and starts processes there with an
 * environment made from scratch. A map holds an entry for each process started: it is empty until
 * the process has been reaped and then keeps the exit status. The waiting, stopping and destroying
 * methods all decide by that entry, so a pid must come from Start() of the same object. Windows
 * are matched to a process by the pid they carry.
 */
#include "tests/support/VislampRun.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TextFile.h"
#include "tests/support/Wait.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifndef VISLAMP_EXECUTABLE
#error "VISLAMP_EXECUTABLE must name the built program"
#endif

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

    // mkdtemp replaces the X's in the buffer it is given, so the string must be writable and
    // afterwards holds the name of the new directory.
    fs::path MakeTemporaryRoot()
    {
        std::string pattern = (fs::temp_directory_path() / "vislamp-run-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        return pattern;
    }

    void MakeDirectory(const fs::path& path, fs::perms permissions, TRunAs owner)
    {
        fs::create_directories(path);
        // Set explicitly, because the mode of a newly created directory is cut by the umask.
        fs::permissions(path, permissions);
        if (owner == TRunAs::Nobody) {
            const passwd* user = getpwnam("nobody");
            const group* userGroup = getgrnam("nogroup");
            // Giving a directory to another user takes root, so a run as nobody fails here when
            // the tests run without it.
            if (user == nullptr || userGroup == nullptr || chown(path.c_str(), user->pw_uid, userGroup->gr_gid) != 0) {
                throw std::runtime_error("cannot give " + path.string() + " to nobody");
            }
        }
    }

    // A clean environment: nothing from the caller's session may leak into the program
    // (another DISPLAY, a real runtime directory, QT_QPA_PLATFORM=offscreen). The sanitizer
    // options go through, so a sanitized build reports the way its runner asked.
    std::vector<std::string> ChildEnvironment(const TXvfb& xvfb, const fs::path& root)
    {
        std::vector<std::string> environment{
            "PATH=/usr/local/bin:/usr/bin:/bin",
            "LANG=C.UTF-8",
            "DISPLAY=" + xvfb.DisplayName(),
            "QT_QPA_PLATFORM=xcb",
            "HOME=" + (root / "home").string(),
            "XDG_CONFIG_HOME=" + (root / "home" / "config").string(),
            "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
        };
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) {
                environment.push_back(std::string(name) + "=" + value);
            }
        }
        return environment;
    }

    bool IsMainWindowOf(const TTopLevel& window, pid_t pid)
    {
        // The error box has the same title: it is transient for the main window.
        return window.Pid == pid && window.Viewable && window.Geometry.Width > 1 && window.Geometry.Height > 1
            && window.Title == MainWindowCaption && !window.Transient;
    }

    // An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 128 + 9 = 137.
    int ExitStatus(int raw)
    {
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }

} // namespace

fs::path BuiltProgram()
{
    return VISLAMP_EXECUTABLE;
}

TVislampRun::TVislampRun(const TXvfb& xvfb, TRunAs runAs, const fs::path& program)
    : FXvfb(xvfb), FRunAs(runAs), FRoot(MakeTemporaryRoot())
{
    PrepareDirectories(program);
}

TVislampRun::~TVislampRun()
{
    for (auto& [pid, status] : FProcesses) {
        // No status means the process has not been reaped. It is killed and waited for before the
        // directory goes, so it cannot write there during the removal.
        if (!status) {
            Kill(pid);
        }
    }
    std::error_code ignored;
    fs::remove_all(FRoot, ignored);
}

void TVislampRun::PrepareDirectories(const fs::path& program)
{
    constexpr auto Open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
        | fs::perms::others_exec;
    fs::permissions(FRoot, Open); // mkdtemp made it private; nobody must get through
    // The directory stays the caller's and only its owner may write, so a program run as nobody
    // can start from it but cannot create a file beside the executable.
    MakeDirectory(ExeDir(), Open, TRunAs::Invoker);
    fs::copy_file(program, ExeDir() / "vislamp");
    fs::permissions(ExeDir() / "vislamp", Open);
    // Made on its own before the directory inside it: creating home/config in one go would leave
    // home itself owned by the caller.
    MakeDirectory(FRoot / "home", fs::perms::owner_all, FRunAs);
    MakeDirectory(ConfigHome(), fs::perms::owner_all, FRunAs);
    MakeDirectory(RuntimeDir(), fs::perms::owner_all, FRunAs);
}

std::vector<fs::path> TVislampRun::RuntimeEntries(fs::file_type type) const
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(RuntimeDir())) {
        // symlink_status looks at the entry itself, so a symbolic link is found as a link, even
        // when its target does not exist.
        if (entry.symlink_status().type() == type) {
            entries.push_back(entry.path());
        }
    }
    return entries;
}

pid_t TVislampRun::Start(const std::vector<std::string>& programArguments)
{
    std::vector<std::string> arguments;
    if (FRunAs == TRunAs::Nobody) {
        // The parent-death signal does not survive the change of user, so setpriv sets it again.
        arguments = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--pdeathsig=KILL"};
    }
    // setpriv takes the program after its own options and replaces itself with it, so the pid
    // returned below is the program's in both cases.
    arguments.push_back((ExeDir() / "vislamp").string());
    arguments.insert(arguments.end(), programArguments.begin(), programArguments.end());
    // Counted up before use: the first start writes log-1.txt, where Logs() begins.
    const fs::path log = FRoot / ("log-" + std::to_string(++FStarted) + ".txt");
    std::vector<std::string> environment = ChildEnvironment(FXvfb, FRoot);
    // Compares only the part before '=', so "DISPLAY=:5" is removed by "DISPLAY".
    std::erase_if(environment, [this](const std::string& entry) {
        return std::ranges::find(FUnset, entry.substr(0, entry.find('='))) != FUnset.end();
    });
    // Added after the removal, so a test can replace a variable by naming it in Unset() and giving
    // its new value here.
    environment.insert(environment.end(), FEnvironment.begin(), FEnvironment.end());
    const pid_t pid = SpawnChild({arguments, environment, log.string()});
    FProcesses[pid] = std::nullopt;
    return pid;
}

std::optional<TTopLevel> TVislampRun::WaitForMainWindow(pid_t pid, std::chrono::milliseconds timeout) const
{
    return FXvfb.WaitForTopLevel([pid](const TTopLevel& window) { return IsMainWindowOf(window, pid); }, timeout);
}

std::optional<TTopLevel> TVislampRun::WaitForWindowTitled(pid_t pid, const std::string& title,
                                                          std::chrono::milliseconds timeout) const
{
    return FXvfb.WaitForTopLevel(
        [&](const TTopLevel& window) {
            // Being transient is what tells the error box from the main window, as both have the
            // same title.
            return window.Pid == pid && window.Viewable && window.Title == title && window.Transient;
        },
        timeout);
}

void TVislampRun::Signal(pid_t pid, int signal) const
{
    kill(pid, signal);
}

// Collects the exit status without blocking, and only once: after a successful waitpid the system
// may give the pid to another process. A pid that was not started here throws out_of_range.
void TVislampRun::Reap(pid_t pid)
{
    auto& status = FProcesses.at(pid);
    int raw = 0;
    if (status || waitpid(pid, &raw, WNOHANG) != pid) {
        return;
    }
    status = ExitStatus(raw);
}

// Waits without a bound, since SIGKILL cannot be caught or ignored. Callers come here only while
// no status is recorded, so the pid still belongs to this child.
void TVislampRun::Kill(pid_t pid)
{
    kill(pid, SIGKILL);
    int raw = 0;
    if (waitpid(pid, &raw, 0) == pid) {
        FProcesses.at(pid) = ExitStatus(raw);
    }
}

bool TVislampRun::Running(pid_t pid)
{
    // A child that has ended remains a zombie until it is reaped, so the status has to be fetched
    // before the entry can tell.
    Reap(pid);
    return !FProcesses.at(pid);
}

std::optional<int> TVislampRun::WaitForExit(pid_t pid, std::chrono::milliseconds timeout)
{
    // The result of the wait is not needed: the entry is still empty exactly when the bound passed
    // first.
    WaitUntil([&] { return !Running(pid); }, timeout);
    return FProcesses.at(pid);
}

void TVislampRun::Stop(pid_t pid, std::chrono::milliseconds bound)
{
    Signal(pid, SIGTERM);
    if (!WaitForExit(pid, bound)) {
        Kill(pid);
    }
}

// Goes through the starts by number rather than by pid, so the output comes in the order of the
// starts; a log that is not there shows as empty.
std::string TVislampRun::Logs() const
{
    std::ostringstream text;
    for (int index = 1; index <= FStarted; ++index) {
        const auto log = ReadTextFile(FRoot / ("log-" + std::to_string(index) + ".txt"));
        text << "--- output of start " << index << " ---\n" << log.value_or("") << "\n";
    }
    return text.str();
}

} // namespace TestSupport
