#include "qthost/WakeTimer.h"

#include "toolkit/Exception.h"

#include <QSocketNotifier>

#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>

// std::chrono::steady_clock is CLOCK_MONOTONIC on Linux, so its moments set the timerfd directly.
static_assert(std::chrono::steady_clock::is_steady);

TWakeTimer::TWakeTimer(std::function<void()> onWake) : FOnWake(std::move(onWake))
{
    FDescriptor = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (FDescriptor < 0)
        throw TException("timerfd_create failed");
    FNotifier = new QSocketNotifier(FDescriptor, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { Woken(); });
}

TWakeTimer::~TWakeTimer()
{
    delete FNotifier;
    close(FDescriptor);
}

void TWakeTimer::WakeAt(std::chrono::steady_clock::time_point moment)
{
    using namespace std::chrono;
    const auto sinceBoot = duration_cast<nanoseconds>(moment.time_since_epoch()).count();
    itimerspec setting{};
    // Zero would disarm the timer: a moment at or before the clock's start wakes at once.
    const auto at = std::max<long long>(sinceBoot, 1);
    setting.it_value.tv_sec = time_t(at / 1'000'000'000);
    setting.it_value.tv_nsec = long(at % 1'000'000'000);
    timerfd_settime(FDescriptor, TFD_TIMER_ABSTIME, &setting, nullptr);
}

void TWakeTimer::Cancel()
{
    const itimerspec disarmed{};
    timerfd_settime(FDescriptor, TFD_TIMER_ABSTIME, &disarmed, nullptr);
}

void TWakeTimer::Woken()
{
    std::uint64_t expirations = 0;
    if (read(FDescriptor, &expirations, sizeof expirations) != sizeof expirations)
        return; // re-armed or cancelled since it fired
    FOnWake();
}
