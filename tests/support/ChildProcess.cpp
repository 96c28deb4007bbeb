/*
 * Starts helper processes for the tests and ends them again. SpawnChild copies the launch data,
 * forks, and lets PrepareChild set up descriptors and signals in the child before the program
 * replaces it. The pid it returns belongs to the caller, who hands it to StopChild to be ended and
 * reaped.
 */
#include "tests/support/ChildProcess.h"

#include "tests/support/Wait.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

extern char** environ;

namespace TestSupport {

namespace {

    // Builds the null-terminated array that exec expects. The pointers lead into texts, so that
    // vector must outlive the result and stay unchanged.
    std::vector<char*> Pointers(std::vector<std::string>& texts)
    {
        std::vector<char*> pointers;
        for (auto& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    // Runs between fork and exec, so it only makes system calls.
    void PrepareChild(pid_t parent, const TChildLaunch& launch)
    {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Checked after prctl, because a parent that died before that call would never trigger the
        // death signal.
        if (getppid() != parent) {
            _exit(127); // the parent is already gone
        }
        const int input = open("/dev/null", O_RDONLY);
        // The descriptor itself closes at exec, while its copies at 1 and 2 stay open, since dup2
        // doesn't carry the close-on-exec flag over.
        const int output = open(launch.OutputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0) {
            _exit(127);
        }
        if (launch.InheritedFd >= 0) {
            fcntl(launch.InheritedFd, F_SETFD, 0);
        }
        // Ignored signals and the signal mask survive exec, so both are reset here.
        for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD}) {
            ::signal(signal, SIG_DFL);
        }
        sigset_t noSignals;
        sigemptyset(&noSignals);
        sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    }

} // namespace

pid_t SpawnChild(const TChildLaunch& launch)
{
    std::vector<std::string> arguments = launch.Arguments;
    std::vector<std::string> environment = launch.Environment;
    const std::vector<char*> argv = Pointers(arguments);
    const std::vector<char*> envp = Pointers(environment);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        PrepareChild(parent, launch);
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when exec failed. The child must end here, or it would go on running the
        // caller's code as a second copy.
        constexpr char Message[] = "test harness: cannot execute the program\n";
        [[maybe_unused]] const ssize_t written = write(2, Message, sizeof Message - 1);
        _exit(127);
    }
    return pid;
}

std::vector<std::string> InheritedEnvironment()
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    return environment;
}

void StopChild(pid_t pid, std::chrono::milliseconds bound)
{
    kill(pid, SIGTERM);
    // With WNOHANG, waitpid gives 0 while the child still runs and its pid once it is reaped.
    // SIGKILL can't be caught or blocked, so the later wait has no bound.
    if (!WaitUntil([pid] { return waitpid(pid, nullptr, WNOHANG) == pid; }, bound)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

} // namespace TestSupport
