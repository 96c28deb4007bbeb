#pragma once

#include <QLocalServer>
#include <QString>

class TLightBarWindow;

// Listens, owner only, on the socket a second copy of the program connects to,
// and brings the window forward when one says exactly "activate", alone or with
// its startup token after a space. Anything else, anything longer, or anything
// too slow is dropped.
class TActivationServer : public QObject {
public:
    TActivationServer(TLightBarWindow& window, const QString& socketPath);

private:
    void Accept();

    TLightBarWindow& FWindow;
    QLocalServer FServer;
};
