// Process entry: one copy per session, the main window, and the last-resort error box.
#include "app/ActivationServer.h"
#include "app/SingleInstance.h"
#include "lightbar/VislampForm.h"
#include "qthost/ControlWindow.h"
#include "qthost/JoinedClient.h"
#include "qthost/LightBarWindow.h"
#include "qthost/RelaySettings.h"
#include "qthost/Resources.h"
#include "qthost/TerminationSignals.h"
#include "remote/RoomCode.h"
#include "toolkit/Exception.h"
#include "toolkit/SettingsLocation.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The desktop's user-interface languages, best first: LANGUAGE, LC_ALL, LC_MESSAGES, LANG;
// just "C" when none is set.
std::vector<std::string> DesktopLanguages()
{
    std::vector<std::string> languages;
    for (const QString& language : QLocale::system().uiLanguages())
        languages.push_back(language.toStdString());
    return languages;
}

// --screen N as the system lists the screens, from 1; else the first that is not the primary
// one; with one screen, that one.
QScreen* ChooseBarScreen(int number)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (number >= 1 && number <= screens.size())
        return screens[number - 1];
    for (QScreen* screen : screens)
        if (screen != QGuiApplication::primaryScreen())
            return screen;
    return QGuiApplication::primaryScreen();
}

// Said on the terminal and in a box, for a start from a desktop entry.
void SayWhyNot(TText message)
{
    std::fprintf(stderr, "vislamp: %s\n", std::string(Text(message)).c_str());
    QMessageBox::critical(nullptr, QStringLiteral("Vislamp"), QString::fromStdString(std::string(Text(message))));
}

// The room code of --join, asked for when the line has none; nothing when there is no code to
// use (the reason has been said, unless the user gave up).
std::optional<TRoomCode> JoinCode(const TCommandLine& commandLine, const TRelaySettings& relay)
{
    if (!relay.Relay) {
        SayWhyNot(TText::RemoteNoRelay);
        return std::nullopt;
    }
    const std::string typed = commandLine.Join->empty() ? AskRoomCode() : *commandLine.Join;
    if (typed.empty())
        return std::nullopt;
    std::optional<TRoomCode> code = TRoomCode::Parse(typed);
    if (!code)
        SayWhyNot(TText::UsageJoinNeedsCode);
    return code;
}

// The form and its window live only while the event loop runs, so an error box
// shown after a failure appears with the window already gone. The exit status: 0, or 2 when a
// remote session could not begin.
int RunMainWindow(QApplication& application, const TSingleInstance& instance, const TCommandLine& commandLine)
{
    const std::string settingsFileName = SettingsFileName(QCoreApplication::applicationDirPath().toStdString());
    // Before the window exists: its menu is laid out for its captions.
    UseLanguage(ChooseRunLanguage(commandLine, settingsFileName, DesktopLanguages()));
    const TRelaySettings relay = ReadRelaySettings(settingsFileName, commandLine.Relay);
    std::optional<TRoomCode> joinCode;
    if (commandLine.Join) {
        joinCode = JoinCode(commandLine, relay);
        if (!joinCode)
            return 2;
    }
    const bool withControl = ControlWindowWanted(commandLine, settingsFileName);
    TLightBarWindow window;
    if (withControl)
        window.ShowOnScreen(ChooseBarScreen(commandLine.Screen));
    TVislampForm form(window, LoadArtwork(window.ScreenScale()), settingsFileName);
    form.SetSessionOverrides(commandLine.Overrides);
    // Before the window shows: a signal that comes while it opens waits in the pipe
    // and closes the window, settings written, as soon as the loop runs.
    TTerminationSignals terminationSignals(window);
    window.Open(form);
    std::optional<TControlWindow> control;
    if (withControl)
        control.emplace(window, form, relay).ShowInItsPlace();
    std::optional<TJoinedClient> client;
    if (joinCode)
        client.emplace(window, form, *joinCode, relay);
    TActivationServer activation(window, QString::fromLocal8Bit(instance.SocketPath()));
    application.exec();
    return 0;
}

bool HasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
        || qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

void ShowFatalError(std::optional<QApplication>& application, int& argc, char** argv, const QString& message)
{
    if (!application && HasDisplay())
        application.emplace(argc, argv);
    if (application)
        QMessageBox::critical(nullptr, QStringLiteral("Vislamp"), message);
}

// Keeping the window above every other has no Wayland protocol, and a compositor lets any new
// window cover it. Where an X server is at hand too (Xwayland in a Wayland session), the window
// asks it instead, unless the user chose a platform; native Wayland serves where there is none.
void PreferX11WhereItRuns(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("-platform") || std::string_view(argv[i]).starts_with("--platform"))
            return;
    // The X server named may be gone: Wayland then, rather than no window.
    qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

// Our own options; the toolkit's single-dash ones are left to QApplication.
TCommandLine ReadCommandLine(int argc, char* argv[])
{
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    return ParseCommandLine(arguments);
}

} // namespace

int main(int argc, char* argv[])
{
    const TCommandLine commandLine = ReadCommandLine(argc, argv);
    // Without the settings file's choice, which needs to know where the file is; the window
    // chooses again with it.
    UseLanguage(ChooseRunLanguage(commandLine, {}, DesktopLanguages()));
    if (commandLine.Help || commandLine.Error) {
        if (commandLine.Error)
            std::fprintf(stderr, "vislamp: %s\n\n", CommandLineError(commandLine).c_str());
        std::fputs(UsageText().c_str(), commandLine.Help ? stdout : stderr);
        return commandLine.Help ? 0 : 2;
    }
    // Before any Qt application object, so that a second copy exits even without a display.
    TSingleInstance instance;
    if (!instance.IsFirst()) {
        instance.ActivateFirst();
        return 255;
    }
    // Fractional screen scales (125 %, 150 %) are kept as they are, not rounded: the window
    // draws at the display's own resolution at any scale.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    std::optional<QApplication> application;
    PreferX11WhereItRuns(argc, argv);
    try {
        application.emplace(argc, argv);
        // Also the class in the window's WM_CLASS ("vislamp", "Vislamp"), which the desktop entry's
        // StartupWMClass names. The display name follows it; setting it as well would make Qt
        // append " — Vislamp" to the dialogs' titles.
        QApplication::setApplicationName(QStringLiteral("Vislamp"));
        // Ties the window to the installed desktop entry and its icon on Wayland docks.
        QGuiApplication::setDesktopFileName(QStringLiteral(VISLAMP_APP_ID));
        return RunMainWindow(*application, instance, commandLine);
    } catch (const TException& error) {
        ShowFatalError(application, argc, argv, QString::fromStdString(error.what()));
    } catch (...) {
        ShowFatalError(application, argc, argv, QString());
    }
    return 0;
}
