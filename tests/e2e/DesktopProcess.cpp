#include "DesktopProcess.h"

#include "tests/support/Wait.h"

#include <signal.h>
#include <sys/wait.h>

namespace E2e {

using namespace TestSupport;

TDesktopProcess::TDesktopProcess(const TChildLaunch& launch) : FPid(SpawnChild(launch))
{}

TDesktopProcess::~TDesktopProcess()
{
    if (Running()) {
        StopChild(FPid);
    }
}

bool TDesktopProcess::Running()
{
    if (!FEnded && waitpid(FPid, nullptr, WNOHANG) == FPid) {
        FEnded = true;
    }
    return !FEnded;
}

int RunToEnd(const TChildLaunch& launch, std::chrono::milliseconds timeout)
{
    const pid_t pid = SpawnChild(launch);
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace E2e
