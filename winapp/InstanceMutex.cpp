#include "winapp/InstanceMutex.h"

#include "lightbar/InstanceName.h"
#include "toolkit/WideTextWin32.h"

TInstanceMutex::TInstanceMutex()
{
    FMutex = CreateMutexW(nullptr, TRUE, WideFromUtf8(SingleInstanceName).c_str());
    // Read at once: any error, normally ERROR_ALREADY_EXISTS, counts as another copy.
    if (FMutex != nullptr && GetLastError() != ERROR_SUCCESS) {
        CloseHandle(FMutex);
        FMutex = nullptr;
    }
}

TInstanceMutex::~TInstanceMutex()
{
    if (FMutex != nullptr)
        CloseHandle(FMutex);
}

void TInstanceMutex::Release()
{
    if (FMutex == nullptr)
        return;
    ReleaseMutex(FMutex);
    CloseHandle(FMutex);
    FMutex = nullptr;
}

void ActivateRunningInstance()
{
    // By class alone: the main window's caption is "VislampForm", not the program's name.
    const HWND window = FindWindowW(L"TVislampForm", nullptr);
    if (window == nullptr)
        return;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}
