#pragma once

#include "toolkit/Scale.h"

#include "winhost/WindowsApi.h"

// The resolution of a monitor, for a per-monitor DPI aware program: each monitor has its own,
// and a window lays out in 96-DPI units and draws at its monitor's. The calls that say so came
// with Windows 8.1 and 10; before them, every monitor has the system's DPI.
inline constexpr int StandardDpi = 96;

int MonitorDpi(HMONITOR monitor);
int PrimaryMonitorDpi();
// The DPI of the monitor that shows most of the window.
int WindowDpi(HWND window);

inline TScale ScaleOfDpi(int dpi)
{
    return TScale(double(dpi) / StandardDpi);
}

// The window rectangle round a client rectangle, with the frame a window of that DPI has.
RECT FrameAroundClient(RECT client, HWND window, int dpi);

// Monitor number (from 1, in the system's order) when there is one, else the first monitor that
// is not the primary one, else the primary one.
HMONITOR ChooseMonitor(int number);
