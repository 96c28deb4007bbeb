#pragma once

#include "lightbar/InstanceName.h"

#include <string>

// One copy of the program per user session: a lock file in the user's runtime
// directory, held with flock for the life of the process. The kernel drops the
// lock when the process ends however it ends, so a killed copy never blocks the
// next start. Needs no Qt application object and no display.
class TSingleInstance {
public:
    TSingleInstance();
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // False when another copy holds the lock, or when the lock cannot be taken at all.
    bool IsFirst() const { return FLockFile >= 0; }
    const std::string& SocketPath() const { return FSocketPath; }

    // Asks the running copy to bring its window forward. Gives up quietly, and
    // soon, when nothing answers.
    void ActivateFirst() const;

private:
    std::string FSocketPath;
    int FLockFile = -1;
};
