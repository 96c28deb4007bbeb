// Process entry on Windows: one copy per logon session, the main window, and the
// last-resort error box.
#include "lightbar/VislampForm.h"
#include "toolkit/SettingsLocation.h"
#include "toolkit/WideTextWin32.h"
#include "winapp/InstanceMutex.h"
#include "winhost/ControlWindow.h"
#include "winhost/LightBarWindow.h"
#include "winhost/Resources.h"

#include "winhost/WindowsApi.h"

#include <shellapi.h>

#include <exception>
#include <optional>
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

// The user's preferred user-interface languages, best first ("de-DE").
std::vector<std::string> DesktopLanguages()
{
    ULONG count = 0;
    ULONG size = 0;
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0)
        return {};
    std::wstring names(size, L'\0');
    if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size))
        return {};
    std::vector<std::string> languages;
    for (std::size_t at = 0; at < names.size() && names[at] != L'\0'; at = names.find(L'\0', at) + 1)
        languages.push_back(Utf8FromWide(names.c_str() + at));
    return languages;
}

int RunMessageLoop(TControlWindow* control)
{
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (control != nullptr && control->PreTranslate(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

// The form and its window live only while the message loop runs, so an error box
// shown after a failure appears with the window already gone.
void RunMainWindow(HINSTANCE instance, const TCommandLine& commandLine)
{
    const std::string settingsFileName = SettingsFileName(ExecutableDirectory());
    // Before the window exists: its menu is laid out for its captions.
    UseLanguage(ChooseRunLanguage(commandLine, settingsFileName, DesktopLanguages()));
    const bool withControl = ControlWindowWanted(commandLine, settingsFileName);
    TLightBarWindow window(instance, {withControl, commandLine.Screen});
    TVislampForm form(window, LoadArtwork(window.ScreenScale()), settingsFileName);
    form.SetSessionOverrides(commandLine.Overrides);
    window.Open(form);
    // Gone before the form, which it watches.
    std::optional<TControlWindow> control;
    if (withControl)
        control.emplace(instance, window, form).ShowInItsPlace();
    RunMessageLoop(control ? &*control : nullptr);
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
    std::string text = commandLine.Error ? "vislamp: " + CommandLineError(commandLine) + "\n\n" : std::string();
    text += UsageText(THelpLayout::Lines, TArgumentConvention::Windows);
    MessageBoxW(nullptr, WideFromUtf8(text).c_str(), L"Vislamp",
                MB_OK | (commandLine.Error ? MB_ICONERROR : MB_ICONINFORMATION));
    return commandLine.Help ? 0 : 2;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Before the single-instance guard, as on Linux: --help answers even beside a running copy.
    const TCommandLine commandLine = ReadCommandLine();
    // Without the settings file's choice, which needs to know where the file is; the window
    // chooses again with it.
    UseLanguage(ChooseRunLanguage(commandLine, {}, DesktopLanguages()));
    if (commandLine.Help || commandLine.Error)
        return ShowUsage(commandLine);
    TInstanceMutex mutex;
    if (!mutex.IsFirst()) {
        ActivateRunningInstance();
        return -1;
    }
    try {
        RunMainWindow(instance, commandLine);
        mutex.Release();
    } catch (const std::exception& error) {
        ShowFatalError(error.what());
    } catch (...) {
        ShowFatalError(std::string());
    }
    return 0;
}
