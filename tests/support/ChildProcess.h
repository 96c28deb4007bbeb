#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace TestSupport {

struct TChildLaunch {
    std::vector<std::string> Arguments;   // the first is looked up in PATH
    std::vector<std::string> Environment; // the whole environment of the child
    std::string OutputFile = "/dev/null"; // receives standard output and error
    int InheritedFd = -1;                 // stays open in the child
};

// Starts a child with the default signal dispositions and an empty signal mask.
// It is killed when this process dies, so a crashed or timed-out test or an interrupted
// benchmark leaves no X server or program behind. Throws when the program cannot be started.
pid_t SpawnChild(const TChildLaunch& launch);

// This process's environment as a list of "NAME=value".
std::vector<std::string> InheritedEnvironment();

// Sends SIGTERM and reaps; SIGKILL if the process is still there after the bound.
void StopChild(pid_t pid, std::chrono::milliseconds bound = std::chrono::seconds(5));

} // namespace TestSupport
