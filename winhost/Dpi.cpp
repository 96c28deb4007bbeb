/*
 * Answers questions about DPI, window frames and monitors on systems that may lack the newer
 * calls. Those calls are looked up at run time, once, at first use, and the older ones stand in
 * when they are absent or fail. Window and primary-monitor queries both go through MonitorDpi.
 */
#include "winhost/Dpi.h"

#include <shellscalingapi.h>

#include <vector>

namespace {

// A function of a system library that older systems lack: null there.
template <typename TFunction>
TFunction* SystemFunction(const wchar_t* library, const char* name)
{
    // A module loaded here is never freed, so the pointer stays valid for callers that keep it in
    // a static.
    HMODULE module = GetModuleHandleW(library);
    if (module == nullptr)
        module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr)
        return nullptr;
    // Through a plain function pointer, which any function pointer may be cast to and back.
    return reinterpret_cast<TFunction*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

int SystemDpi()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : StandardDpi;
}

} // namespace

int MonitorDpi(HMONITOR monitor)
{
    static const auto getDpiForMonitor = SystemFunction<decltype(GetDpiForMonitor)>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0;
    UINT y = 0;
    // A missing function, a null monitor, a failed call or a zero result all lead to the system's
    // DPI.
    if (getDpiForMonitor != nullptr && monitor != nullptr && getDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y) == S_OK
        && y > 0)
        return int(y);
    return SystemDpi();
}

int PrimaryMonitorDpi()
{
    return MonitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

int WindowDpi(HWND window)
{
    // A window that touches no monitor counts as being on the primary one.
    return MonitorDpi(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
}

RECT FrameAroundClient(RECT client, HWND window, int dpi)
{
    static const auto adjustForDpi =
        SystemFunction<decltype(AdjustWindowRectExForDpi)>(L"user32.dll", "AdjustWindowRectExForDpi");
    const auto style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE));
    // The rectangle is widened in place; the fallback uses the system's frame sizes and ignores
    // dpi. FALSE means no menu bar.
    if (adjustForDpi == nullptr || !adjustForDpi(&client, style, FALSE, exStyle, UINT(dpi)))
        AdjustWindowRectEx(&client, style, FALSE, exStyle);
    return client;
}

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
    // TRUE keeps the enumeration going to the last monitor.
    return TRUE;
}

} // namespace

HMONITOR ChooseMonitor(int number)
{
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    // With two monitors, number 2 picks index 1, while 0 or 3 falls through to the search below.
    if (number >= 1 && number <= int(monitors.size()))
        return monitors[std::size_t(number - 1)];
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    for (const HMONITOR monitor : monitors)
        if (monitor != primary)
            return monitor;
    return primary;
}
