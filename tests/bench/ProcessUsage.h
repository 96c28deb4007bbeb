#pragma once

#include <sys/types.h>

namespace Bench {

// CPU time used so far by a process, all its threads, from /proc.
struct TCpuTime {
    long Ticks = 0;            // utime + stime of /proc/PID/stat, in clock ticks
    long long Nanoseconds = 0; // the sum of /proc/PID/task/*/schedstat run times: finer grained
};
TCpuTime ReadCpuTime(pid_t pid);
double TicksPerSecond();

// VmRSS of /proc/PID/status in KiB, -1 when unreadable.
long ResidentKiB(pid_t pid);

} // namespace Bench
