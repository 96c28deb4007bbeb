/*
 * Reads the CPU time and resident memory of a running process from /proc, changing nothing in it.
 * ReadCpuTime joins two separate readings, coarse ticks from the process's stat and nanoseconds
 * summed over its threads, taken one after the other and so not at the same instant. Both are
 * totals so far: usage over a span is the difference of two readings, with ticks divided by
 * TicksPerSecond.
 */
#include "ProcessUsage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace Bench {

namespace {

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
        const std::size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            return -1;
        // After the name: state is field 3, utime field 14 and stime field 15.
        std::istringstream fields(stat.substr(nameEnd + 2));
        std::string skipped;
        // Takes the eleven words of fields 3 to 13, so the next number read is utime.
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
        // With the error code, a process that cannot be listed gives an empty loop and a total of
        // 0, where StatTicks gives -1.
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
            long long runNanoseconds = 0;
            std::ifstream(task.path() / "schedstat") >> runNanoseconds;
            total += runNanoseconds;
        }
        return total;
    }

} // namespace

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
