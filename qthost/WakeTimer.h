#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

// Wakes the event loop once at an exact moment of the steady clock. A QTimer counts in
// whole milliseconds from when it is started, so re-arming one for a moment between
// two milliseconds would make each step up to a millisecond late; a timerfd takes the
// moment itself.
class TWakeTimer : public QObject {
public:
    explicit TWakeTimer(std::function<void()> onWake);
    ~TWakeTimer() override;
    TWakeTimer(const TWakeTimer&) = delete;
    TWakeTimer& operator=(const TWakeTimer&) = delete;

    // Replaces any earlier moment; one in the past wakes at once.
    void WakeAt(std::chrono::steady_clock::time_point moment);
    void Cancel();

private:
    void Woken();

    int FDescriptor = -1;
    QSocketNotifier* FNotifier = nullptr;
    std::function<void()> FOnWake;
};
