/*
 * Turns the closing signals into an ordinary window close through a non-blocking pipe: the handler
 * writes a byte, the notifier sees the read end become readable, and the event loop then drains
 * the pipe and closes the window. The pipe is shared by the whole process, so the constructor
 * opens it before installing the handlers, and the destructor restores the default handlers before
 * closing it.
 */
#include "qthost/TerminationSignals.h"

#include "toolkit/Exception.h"

#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> ClosingSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the signal handler, so a plain global.
int SignalPipe[2] = {-1, -1};

extern "C" void OnClosingSignal(int)
{
    // write may change errno while the interrupted code is about to read its own value.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already holds a pending close.
    [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &byte, 1);
    errno = savedErrno;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : ClosingSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

TTerminationSignals::TTerminationSignals(QWidget& window) : FWindow(window)
{
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        throw TException(TText::ErrorNoSignalPipe);
    FNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { CloseWindow(); });
    SetHandler(OnClosingSignal);
}

TTerminationSignals::~TTerminationSignals()
{
    SetHandler(SIG_DFL);
    delete FNotifier;
    for (int& end : SignalPipe) {
        close(end);
        end = -1;
    }
}

void TTerminationSignals::CloseWindow()
{
    char bytes[16];
    // The notifier fires for as long as bytes remain, so several signals queued together are
    // emptied here and end in one close.
    while (read(SignalPipe[0], bytes, sizeof bytes) > 0) {}
    FWindow.close();
}
