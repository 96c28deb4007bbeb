#pragma once

#include <QString>

enum class TWakefulness { MayBlank, KeptAwake };

// Keeps the desktop from dimming, blanking or locking the screen while the lamp moves:
// someone following it touches nothing for minutes. Asks the desktop's screen-saver
// service first, then the desktop portal, and where neither answers suspends the X
// server's own screen saver. Released when set back, and at the latest when destroyed.
class TScreenAwake {
public:
    TScreenAwake();
    ~TScreenAwake();
    TScreenAwake(const TScreenAwake&) = delete;
    TScreenAwake& operator=(const TScreenAwake&) = delete;

    // Setting what is already set does nothing, so a caller may repeat itself.
    void Set(TWakefulness wakefulness);

private:
    enum class TInhibitor { Nothing, ScreenSaverService, Portal, XServer };

    void Hold();
    void Release();
    bool InhibitThroughScreenSaverService();
    bool InhibitThroughPortal();
    bool SetXScreenSaver(TWakefulness wakefulness);

    TInhibitor FInhibitor = TInhibitor::Nothing;
    unsigned FCookie = 0;   // the screen-saver service's handle for the inhibition
    QString FPortalRequest; // the portal's object that stands for it
};
