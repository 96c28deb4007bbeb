// Process entry: one copy per session, the main window, and the last-resort error box.
#include "app/ActivationServer.h"
#include "app/SingleInstance.h"
#include "lightbar/VislampForm.h"
#include "qthost/LightBarWindow.h"
#include "qthost/Resources.h"
#include "qthost/TerminationSignals.h"
#include "toolkit/Exception.h"
#include "toolkit/SettingsLocation.h"

#include <QApplication>
#include <QMessageBox>

#include <optional>

namespace {

// The form and its window live only while the event loop runs, so an error box
// shown after a failure appears with the window already gone.
void RunMainWindow(QApplication& application, const TSingleInstance& instance)
{
    TLightBarWindow window;
    TVislampForm form(window, LoadArtwork(), SettingsFileName(QCoreApplication::applicationDirPath().toStdString()));
    // Before the window shows: a signal that comes while it opens waits in the pipe
    // and closes the window, settings written, as soon as the loop runs.
    TTerminationSignals terminationSignals(window);
    window.Open(form);
    TActivationServer activation(window, QString::fromLocal8Bit(instance.SocketPath()));
    application.exec();
}

bool HasDisplay()
{
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

void ShowFatalError(std::optional<QApplication>& application, int& argc, char** argv, const QString& message)
{
    if (!application && HasDisplay())
        application.emplace(argc, argv);
    if (application)
        QMessageBox::critical(nullptr, QStringLiteral("Vislamp"), message);
}

} // namespace

int main(int argc, char* argv[])
{
    // Before any Qt application object, so that a second copy exits even without a display.
    TSingleInstance instance;
    if (!instance.IsFirst()) {
        instance.ActivateFirst();
        return 255;
    }
    std::optional<QApplication> application;
    try {
        application.emplace(argc, argv);
        // The display name follows the application name; setting it as well would make
        // Qt append " — Vislamp" to every window title, and the caption is "VislampForm".
        QApplication::setApplicationName(QStringLiteral("Vislamp"));
        // Ties the window to the installed desktop entry and its icon on Wayland docks.
        QGuiApplication::setDesktopFileName(QStringLiteral(VISLAMP_APP_ID));
        RunMainWindow(*application, instance);
    } catch (const TException& error) {
        ShowFatalError(application, argc, argv, QString::fromStdString(error.what()));
    } catch (...) {
        ShowFatalError(application, argc, argv, QString());
    }
    return 0;
}
