#pragma once

#include "winhost/WindowsApi.h"

// One copy of the program per logon session: a named mutex without a namespace
// prefix, created with initial ownership. The system drops it with the last
// handle, so a copy that ended however it ended never blocks the next start.
class TInstanceMutex {
public:
    TInstanceMutex();
    ~TInstanceMutex();
    TInstanceMutex(const TInstanceMutex&) = delete;
    TInstanceMutex& operator=(const TInstanceMutex&) = delete;

    // False when the mutex existed already, or when it could not be created at all.
    bool IsFirst() const { return FMutex != nullptr; }
    void Release();

private:
    HANDLE FMutex = nullptr;
};

// Brings the running copy's main window to the front, restored if it was minimised.
void ActivateRunningInstance();
