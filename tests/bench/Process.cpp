/*
 * Launches, stops and measures child processes by direct system calls and by reading /proc.
 * SpawnChild prepares what exec needs before it forks; the child then sets its parent-death
 * signal, descriptors and signal state and becomes the program. The pid it returns is the handle
 * for the other calls: StopChild ends and reaps it, ReadCpuTime and ResidentKiB read its usage so
 * far. CPU readings are running totals, so a caller takes two and subtracts, and both must be
 * taken before the child is reaped.
 */
#include "Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace Bench {

namespace {

    // The result points into the strings' own buffers, so texts must outlive it and stay
    // unchanged. exec finds the end of the array by the closing null.
    std::vector<char*> Pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;
        for (auto& text : texts)
            pointers.push_back(text.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    // Runs between fork and exec, so it only makes system calls.
    void PrepareChild(pid_t parent, const TChildLaunch& launch)
    {
        // The order matters: if the parent died before prctl took effect, no signal would come,
        // but getppid then no longer returns the parent's pid and the child quits itself.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int input = open("/dev/null", O_RDONLY);
        // dup2 does not copy the close-on-exec flag, so descriptors 1 and 2 survive exec while
        // this extra one closes.
        const int output = open(launch.OutputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0)
            _exit(127);
        if (launch.InheritedFd >= 0)
            fcntl(launch.InheritedFd, F_SETFD, 0);
        // exec keeps ignored signals ignored and blocked ones blocked. Without this reset and the
        // empty mask below, the program could inherit a state in which SIGTERM from StopChild has
        // no effect.
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD})
            ::signal(signal, SIG_DFL);
        sigset_t noSignals;
        sigemptyset(&noSignals);
        sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    }

    std::string ReadWhole(const std::filesystem::path& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    long StatTicks(pid_t pid)
    {
        const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
        // The name in parentheses may itself hold spaces or parentheses, so fields are counted
        // from the last one.
        const std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            return -1;
        // After the name: state is field 3, utime field 14 and stime field 15.
        std::istringstream fields(stat.substr(nameEnd + 2));
        std::string skipped;
        for (int field = 3; field < 14; ++field)
            fields >> skipped;
        long user = 0, system = 0;
        fields >> user >> system;
        return user + system;
    }

    long long ScheduledNanoseconds(pid_t pid)
    {
        long long total = 0;
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            long long runNanoseconds = 0;
            // A thread that ended since the listing leaves the zero in place and adds nothing.
            std::ifstream(task.path() / "schedstat") >> runNanoseconds;
            total += runNanoseconds;
        }
        return total;
    }

} // namespace

pid_t SpawnChild(const TChildLaunch& launch)
{
    // Copied and turned into pointers before fork, because the child of a threaded process must
    // not allocate memory.
    std::vector<std::string> arguments = launch.Arguments;
    std::vector<std::string> environment = launch.Environment;
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp = Pointers(environment);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        PrepareChild(parent, launch);
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when exec failed. _exit skips the exit handlers and stdio buffers the child
        // copied from its parent.
        _exit(127);
    }
    return pid;
}

std::vector<std::string> InheritedEnvironment()
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    return environment;
}

void StopChild(pid_t pid, std::chrono::milliseconds bound)
{
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // Polls without blocking so that the deadline can be checked; the wait after SIGKILL may
    // block, since that signal cannot be ignored.
    while (waitpid(pid, nullptr, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TCpuTime ReadCpuTime(pid_t pid)
{
    return {StatTicks(pid), ScheduledNanoseconds(pid)};
}

double TicksPerSecond()
{
    return double(sysconf(_SC_CLK_TCK));
}

long ResidentKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

} // namespace Bench
