// Process entry on Windows: one copy per logon session, the main window, and the
// last-resort error box.
#include "lightbar/VislampForm.h"
#include "toolkit/SettingsLocation.h"
#include "toolkit/WideTextWin32.h"
#include "winapp/InstanceMutex.h"
#include "winhost/LightBarWindow.h"
#include "winhost/Resources.h"

#include "winhost/WindowsApi.h"

#include <exception>
#include <string>

namespace {

// With a trailing separator, in UTF-8; the folder's name may be in any script.
std::string ExecutableDirectory()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return Utf8FromWide(path.substr(0, path.find_last_of(L"\\/") + 1));
}

int RunMessageLoop()
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

// The form and its window live only while the message loop runs, so an error box
// shown after a failure appears with the window already gone.
void RunMainWindow(HINSTANCE instance)
{
    TLightBarWindow window(instance);
    TVislampForm form(window, LoadArtwork(), SettingsFileName(ExecutableDirectory()));
    window.Open(form);
    RunMessageLoop();
}

void ShowFatalError(const std::string& message)
{
    MessageBoxW(nullptr, WideFromUtf8(message).c_str(), L"Vislamp", MB_OK | MB_ICONERROR);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    TInstanceMutex mutex;
    if (!mutex.IsFirst()) {
        ActivateRunningInstance();
        return -1;
    }
    try {
        RunMainWindow(instance);
        mutex.Release();
    } catch (const std::exception& error) {
        ShowFatalError(error.what());
    } catch (...) {
        ShowFatalError(std::string());
    }
    return 0;
}
