#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace Bench {

struct TChildLaunch {
    std::vector<std::string> Arguments;   // the first is looked up in PATH
    std::vector<std::string> Environment; // the whole environment of the child
    std::string OutputFile = "/dev/null"; // receives standard output and error
    int InheritedFd = -1;                 // stays open in the child
};

// Starts a child that dies with this process, so an interrupted benchmark leaves
// no X server or program behind. Throws when it cannot be started.
pid_t SpawnChild(const TChildLaunch& launch);
std::vector<std::string> InheritedEnvironment();

// Sends SIGTERM and reaps; SIGKILL if the process is still there after the bound.
void StopChild(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(5));

// CPU time used so far by a process, all its threads, from /proc.
struct TCpuTime {
    long Ticks = 0;       // utime + stime of /proc/PID/stat, in clock ticks
    long long Nanoseconds = 0; // the sum of /proc/PID/task/*/schedstat run times: finer grained
};
TCpuTime ReadCpuTime(pid_t pid);
double TicksPerSecond();

// VmRSS of /proc/PID/status in KiB, -1 when unreadable.
long ResidentKiB(pid_t pid);

} // namespace Bench
