#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

// SIGTERM, SIGINT and SIGHUP close the window the normal way, so the settings
// are written as on any other exit. The handler only writes a byte into a pipe;
// the window is closed from the event loop, where that is safe. One at a time.
class TTerminationSignals : public QObject {
public:
    explicit TTerminationSignals(QWidget& window);
    ~TTerminationSignals() override;

private:
    void CloseWindow();

    QWidget& FWindow;
    QSocketNotifier* FNotifier = nullptr;
};
