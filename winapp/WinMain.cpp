// Process entry on Windows: one copy per logon session, the main window, and the
// last-resort error box.
#include "lightbar/VislampForm.h"
#include "toolkit/SettingsLocation.h"
#include "toolkit/WideTextWin32.h"
#include "winapp/InstanceMutex.h"
#include "winhost/LightBarWindow.h"
#include "winhost/Resources.h"

#include "winhost/WindowsApi.h"

#include <shellapi.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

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
void RunMainWindow(HINSTANCE instance, const TSessionOverrides& overrides)
{
    TLightBarWindow window(instance);
    TVislampForm form(window, LoadArtwork(window.ScreenScale()), SettingsFileName(ExecutableDirectory()));
    form.SetSessionOverrides(overrides);
    window.Open(form);
    RunMessageLoop();
}

void ShowFatalError(const std::string& message)
{
    MessageBoxW(nullptr, WideFromUtf8(message).c_str(), L"Vislamp", MB_OK | MB_ICONERROR);
}

// The arguments after the program's name, from the wide command line, in UTF-8.
TCommandLine ReadCommandLine()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return ParseCommandLine(views, TArgumentConvention::Windows);
}

// A GUI program has no console: the usage goes in a box, with the error above it if there is one.
int ShowUsage(const TCommandLine& commandLine)
{
    std::string text = commandLine.Error.empty() ? std::string() : "vislamp: " + commandLine.Error + "\n\n";
    text += CommandLineHelpText(THelpLayout::Lines, TArgumentConvention::Windows);
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"Vislamp",
                MB_OK | (commandLine.Error.empty() ? MB_ICONINFORMATION : MB_ICONERROR));
    return commandLine.Help ? 0 : 2;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Before the single-instance guard, as on Linux: --help answers even beside a running copy.
    const TCommandLine commandLine = ReadCommandLine();
    if (commandLine.Help || !commandLine.Error.empty())
        return ShowUsage(commandLine);
    TInstanceMutex mutex;
    if (!mutex.IsFirst()) {
        ActivateRunningInstance();
        return -1;
    }
    try {
        RunMainWindow(instance, commandLine.Overrides);
        mutex.Release();
    } catch (const std::exception& error) {
        ShowFatalError(error.what());
    } catch (...) {
        ShowFatalError(std::string());
    }
    return 0;
}
