// A host that sleeps until the tick that does work must show the window the same ticks as
// one that wakes every period: steps at the same moments, speed changes counted the same.
#include "FormFixture.h"

#include "lightbar/TickSchedule.h"

#include <random>

namespace {

using TClock = TTickSchedule::TClock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A fake host on a simulated clock that notes when the window asked for a repaint.
class TClockHost : public TFakeHost {
public:
    TClock::time_point Now;
    TClock::time_point TimerEnabledAt;
    std::vector<TClock::time_point> RepaintTimes;

    void SetTimer(TTimerState state) override
    {
        if (state == TTimerState::Enabled && Timer == TTimerState::Disabled)
            TimerEnabledAt = Now;
        TFakeHost::SetTimer(state);
    }
    void RequestRepaint() override
    {
        TFakeHost::RequestRepaint();
        RepaintTimes.push_back(Now);
    }
};

enum class TDelivery { EveryTick, Sleeping };

// One window and its host, its ticks delivered one way or the other up to each event.
class TClockedWindow {
public:
    TClockedWindow(TDelivery delivery, TClock::time_point start) : FDelivery(delivery)
    {
        Host.Screen = {600, 200};
        Host.Now = start;
        Form.FormCreate();
    }

    TClockHost Host;
    TTempDir Dir;
    TVislampForm Form{Host, TestArtwork(), Dir.File("Vislamp.ini")};
    int Wakes = 0;
    int Ticks = 0;

    // Everything the timer does up to and including the moment now.
    void RunUntil(TClock::time_point now)
    {
        if (FDelivery == TDelivery::EveryTick)
            TickEveryPeriodUntil(now);
        else
            SleepUntil(now);
        Host.Now = now;
    }

    void Event(const std::function<void(TVislampForm&)>& event)
    {
        const bool wasEnabled = Host.Timer == TTimerState::Enabled;
        event(Form);
        if (!wasEnabled && Host.Timer == TTimerState::Enabled) {
            FTicksDone = 0;
            FSchedule.Start(Host.Now);
        }
    }

private:
    void Tick()
    {
        Form.TMmainTimer();
        ++Ticks;
    }

    void TickEveryPeriodUntil(TClock::time_point now)
    {
        while (Host.Timer == TTimerState::Enabled
               && Host.TimerEnabledAt + (FTicksDone + 1) * TTickSchedule::Period <= now) {
            ++FTicksDone;
            Host.Now = Host.TimerEnabledAt + FTicksDone * TTickSchedule::Period;
            Tick();
        }
    }

    // Wakes only at the ticks that do work, then delivers the ticks owed at the event.
    void SleepUntil(TClock::time_point now)
    {
        while (Host.Timer == TTimerState::Enabled) {
            const TClock::time_point wake = FSchedule.DueTime(Form.TicksUntilWork());
            if (wake > now)
                break;
            Host.Now = wake;
            ++Wakes;
            DeliverDue(wake);
        }
        if (Host.Timer == TTimerState::Enabled)
            DeliverDue(now);
    }

    void DeliverDue(TClock::time_point now)
    {
        const int due = FSchedule.TakeDue(now, Form.TicksUntilWork());
        for (int tick = 0; tick < due; ++tick)
            Tick();
    }

    TDelivery FDelivery;
    TTickSchedule FSchedule;
    std::int64_t FTicksDone = 0;
};

enum class TEventKind { Faster, Slower, StartStop };

struct TTimedEvent {
    TClock::time_point At;
    TEventKind Kind;
};

// Speed keys and Ctrl+S at random moments: mostly within a step, sometimes after a long
// quiet stretch, now and then on a whole tick.
std::vector<TTimedEvent> RandomEvents(TClock::time_point start, int count)
{
    std::mt19937 random(20261216);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    std::vector<TTimedEvent> events;
    TClock::time_point now = start;
    for (int i = 0; i < count; ++i) {
        const int gap = uniform(0, 9) == 0 ? uniform(500, 5000) * 1000 : uniform(0, 400) * 1000;
        now += microseconds(uniform(0, 3) == 0 ? gap / 10000 * 10000 : gap);
        const int kind = uniform(0, 9);
        events.push_back({now, kind < 2 ? TEventKind::StartStop : kind < 6 ? TEventKind::Faster : TEventKind::Slower});
    }
    return events;
}

// What the window shows after each event: the moments of every repaint it asked for so
// far, the lit lamp and how far the count is from the next step.
struct TTrace {
    std::vector<std::size_t> RepaintsAfterEvent;
    std::vector<int> LitLampAfterEvent;
    std::vector<int> TicksUntilWorkAfterEvent;
    std::vector<TClock::time_point> RepaintTimes;
    int Ticks = 0;
    int Wakes = 0;
};

TTrace Replay(TDelivery delivery, TClock::time_point start, const std::vector<TTimedEvent>& events)
{
    SweepDirection = 1; // process-wide, so each replay starts it afresh
    TClockedWindow window(delivery, start);
    TTrace trace;
    for (const TTimedEvent& event : events) {
        window.RunUntil(event.At);
        window.Event([&](TVislampForm& form) {
            if (event.Kind == TEventKind::StartStop)
                form.FormKeyDown(TKey::S, {false, true, false});
            else
                form.FormKeyDown(event.Kind == TEventKind::Faster ? TKey::Up : TKey::Down, {});
        });
        trace.RepaintsAfterEvent.push_back(window.Host.RepaintTimes.size());
        trace.LitLampAfterEvent.push_back(window.Form.ControlState().LitLamp);
        trace.TicksUntilWorkAfterEvent.push_back(window.Form.TicksUntilWork());
    }
    trace.RepaintTimes = window.Host.RepaintTimes;
    trace.Ticks = window.Ticks;
    trace.Wakes = window.Wakes;
    return trace;
}

TEST(TickScheduleTest, SleepingHostShowsTheWindowTheSameTicksOverALongRandomRun)
{
    const TClock::time_point start{std::chrono::hours(1)};
    const std::vector<TTimedEvent> events = RandomEvents(start, 4000);
    const TTrace everyTick = Replay(TDelivery::EveryTick, start, events);
    const TTrace sleeping = Replay(TDelivery::Sleeping, start, events);

    EXPECT_EQ(sleeping.RepaintTimes, everyTick.RepaintTimes);
    EXPECT_EQ(sleeping.RepaintsAfterEvent, everyTick.RepaintsAfterEvent);
    EXPECT_EQ(sleeping.LitLampAfterEvent, everyTick.LitLampAfterEvent);
    EXPECT_EQ(sleeping.TicksUntilWorkAfterEvent, everyTick.TicksUntilWorkAfterEvent);
    EXPECT_EQ(sleeping.Ticks, everyTick.Ticks);
    // The run swept a lot, and the sleeping host woke far less often than every tick.
    EXPECT_GT(everyTick.Ticks, 50000);
    EXPECT_GT(sleeping.Wakes, 5000);
    EXPECT_LT(sleeping.Wakes * 3, everyTick.Ticks);
}

TEST(TickScheduleTest, TicksAreDueAPeriodApartFromTheStart)
{
    TTickSchedule schedule;
    const TClock::time_point start{std::chrono::hours(1)};
    schedule.Start(start);
    EXPECT_EQ(schedule.DueTime(1), start + milliseconds(10));
    EXPECT_EQ(schedule.DueTime(4), start + milliseconds(40));
    EXPECT_EQ(schedule.TakeDue(start + microseconds(9999), 4), 0);
    EXPECT_EQ(schedule.TakeDue(start + milliseconds(25), 4), 2);
    // Counted from the start, not from the last take.
    EXPECT_EQ(schedule.DueTime(2), start + milliseconds(40));
    EXPECT_EQ(schedule.TakeDue(start + milliseconds(40), 2), 2);
}

TEST(TickScheduleTest, FallingAWholePeriodBehindCountsTheNextPeriodFromNow)
{
    TTickSchedule schedule;
    const TClock::time_point start{std::chrono::hours(1)};
    schedule.Start(start);
    // Late by less than a period after the tick that does work: its phase is kept.
    EXPECT_EQ(schedule.TakeDue(start + microseconds(49500), 4), 4);
    EXPECT_EQ(schedule.DueTime(1), start + milliseconds(50));
    // Late by more: only the ticks up to that one, and the next a period after now.
    const TClock::time_point late = start + milliseconds(123);
    EXPECT_EQ(schedule.TakeDue(late, 3), 3);
    EXPECT_EQ(schedule.DueTime(1), late + milliseconds(10));
}

} // namespace
