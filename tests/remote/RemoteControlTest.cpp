// The control model across a session: the therapist's bar as commands, the commands on a
// client's bar, the client's lamp predicted on its own clock, and its stop when the link is lost.
#include "remote/RemoteControl.h"

#include "lightbar/Layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A bar that sweeps as the real one counts: lamp 0 to the last and back, a pass at each end,
// a pass limit ending the set at the end that reaches it. Commands it takes are recorded.
class TFakeBar : public TControl {
public:
    // The whole of what a peer can see. Public, so that a test can put the bar in a state
    // directly, without a command being recorded.
    TControlState State = Initial();
    // Names of the commands taken, in order; refused ones are left out. A set that Step ends at
    // its pass limit adds nothing here, since Step calls Stop directly and not through Take.
    std::vector<std::string> Taken;

    TControlState ControlState() const override { return State; }
    bool StartSet() override
    {
        return Take(!State.Running, "start", [&] { Start(); });
    }
    bool StopSet() override
    {
        return Take(State.Running, "stop", [&] { Stop(); });
    }
    bool ChangeSpeed(int level) override
    {
        return Take(true, "speed", [&] { State.SpeedLevel = level; });
    }
    bool ChangeColor(int color) override
    {
        return Take(!State.Running, "color", [&] { State.Color = color; });
    }
    bool ChangeLampCount(int count) override
    {
        // Refuses a count above MaxLampCount instead of reducing it, so a sender that wants the
        // nearest possible count has to lower it first. Like the colour, the count cannot change
        // while a set runs.
        return Take(!State.Running && count <= State.MaxLampCount, "count " + std::to_string(count),
                    [&] { State.LampCount = count; });
    }
    bool SwitchSound(bool on) override
    {
        return Take(true, "sound", [&] { State.Session.Sound = on; });
    }
    bool ChangePitch(int hertz) override
    {
        return Take(true, "pitch", [&] { State.Session.Tone.Pitch = hertz; });
    }
    bool ChangeVolume(int percent) override
    {
        return Take(true, "volume", [&] { State.Session.Tone.Volume = percent; });
    }
    bool ChangePassLimit(int passes) override
    {
        return Take(true, "passes " + std::to_string(passes), [&] { State.Session.PassesPerSet = passes; });
    }
    bool ChangeSecondsLimit(int seconds) override
    {
        return Take(true, "seconds", [&] { State.Session.SecondsPerSet = seconds; });
    }
    void Subscribe(TControlObserver&) override {}
    void Unsubscribe(TControlObserver&) override {}

    static TControlState Initial()
    {
        TControlState state;
        state.LampCount = 5;
        state.MaxLampCount = 30;
        state.Color = 1;
        state.SpeedLevel = 6;
        state.StepMilliseconds = 90;
        return state;
    }

    // Moves the light by one lamp. The direction is turned before the move, so an end lamp is lit
    // for one step, not two. With 5 lamps a set lights 0, 1, 2, 3, 4, 3, 2, 1, 0, and PassesDone
    // rises on reaching 4 and again on reaching 0.
    void Step()
    {
        const int last = State.LampCount - 1;
        if (FLit == last)
            FDirection = -1;
        if (FLit == 0 && FMoved)
            FDirection = 1;
        FLit += FDirection;
        FMoved = true;
        State.LitLamp = FLit;
        if (FLit == 0 || FLit == last) {
            ++State.PassesDone;
            // A limit of 0 means none. The >= also ends a set whose limit was lowered to or below
            // the passes already done, at the next end it reaches.
            if (State.Session.PassesPerSet > 0 && State.PassesDone >= State.Session.PassesPerSet)
                Stop();
        }
    }

private:
    // Runs the action and records the name only when the command is allowed, so a refused command
    // leaves both State and Taken as they were.
    template <class TAction>
    bool Take(bool allowed, const std::string& name, TAction action)
    {
        if (allowed) {
            action();
            Taken.push_back(name);
        }
        return allowed;
    }
    void Start()
    {
        State.Running = true;
        // FLit is the position Step works from and State.LitLamp is what others read. Stop sets
        // only the second to -1, so a start has to put both back to lamp 0.
        State.LitLamp = FLit = 0;
        State.PassesDone = 0;
        FDirection = 1;
        FMoved = false;
    }
    void Stop()
    {
        State.Running = false;
        State.LitLamp = -1;
        ++State.SetsDone;
    }
    int FLit = -1;
    int FDirection = 1;
    bool FMoved = false;
};

// Reduces messages to their variant index, so the table below checks which commands are sent and
// in what order, but not the values they carry.
std::vector<std::size_t> Kinds(const std::vector<TRemoteMessage>& messages)
{
    std::vector<std::size_t> kinds;
    for (const TRemoteMessage& m : messages)
        kinds.push_back(m.index());
    return kinds;
}

// Positions of the alternatives in TRemoteMessage. An alternative put in ahead of one of these
// shifts its index, and the expectations below no longer match.
constexpr std::size_t Start = 0, Stop = 1, Speed = 2, Color = 3, Count = 4, Sound = 5, Limits = 6;

TEST(RemoteControlTest, TheTherapistsBarIsMirroredAsCommandsInAnOrderTheClientTakes)
{
    TControlState stopped;
    stopped.LampCount = 10;
    stopped.SpeedLevel = 3;
    TControlState running = stopped;
    running.Running = true;
    running.LitLamp = 4;

    // Change edits a copy of Before, and Expected lists the commands that carry a client from the
    // one state to the other. Order matters because a bar such as the one above refuses colour and
    // count while a set runs: they go before a start and after a stop.
    struct TCase {
        const char* Name;
        TControlState Before;
        std::function<void(TControlState&)> Change;
        std::vector<std::size_t> Expected;
    };
    const TCase cases[] = {
        {"nothing", stopped, [](TControlState&) {}, {}},
        {"a step", running, [](TControlState& s) { s.LitLamp = 5; }, {}},
        {"start", stopped, [](TControlState& s) { s.Running = true; }, {Start}},
        {"stop", running, [](TControlState& s) { s.Running = false; }, {Stop}},
        {"colour and count, then start",
         stopped,
         [](TControlState& s) {
             s.Color = 2;
             s.LampCount = 7;
             s.Running = true;
         },
         {Color, Count, Start}},
        {"stop, then colour",
         running,
         [](TControlState& s) {
             s.Running = false;
             s.Color = 2;
         },
         {Stop, Color}},
        {"speed while running", running, [](TControlState& s) { s.SpeedLevel = 9; }, {Speed}},
        {"tone", running, [](TControlState& s) { s.Session.Tone.Pitch = 800; }, {Sound}},
        {"limits", running, [](TControlState& s) { s.Session.SecondsPerSet = 30; }, {Limits}},
        // The client's own limit ends its set at its own end of the row.
        {"a set ended by its pass limit",
         running,
         [](TControlState& s) {
             s.Session.PassesPerSet = 4;
             s.PassesDone = 4;
             s.Running = false;
         },
         {Limits}},
        {"a set ended by its time",
         running,
         [](TControlState& s) {
             s.Session.SecondsPerSet = 2;
             // 2040 ms is past the limit of 2 s, so the end is the limit's own doing: only the new
             // limit is sent, and no stop.
             s.ElapsedMilliseconds = 2040;
             s.Running = false;
         },
         {Limits}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TControlState after = c.Before;
        c.Change(after);
        EXPECT_EQ(Kinds(MirrorCommands(c.Before, after)), c.Expected);
    }
}

TEST(RemoteControlTest, ASettingsSnapshotBringsAClientToTheTherapistsBar)
{
    TFakeBar therapist;
    therapist.State.SpeedLevel = 2;
    therapist.State.Color = 0;
    therapist.State.LampCount = 12;
    therapist.State.Session = {.Sound = true, .Tone = {700, 30}, .PassesPerSet = 8, .SecondsPerSet = 0};
    TFakeBar client;
    for (const TRemoteMessage& command : SettingsCommands(therapist.State))
        EXPECT_TRUE(ApplyRemoteCommand(client, command));
    // The maximum belongs to each bar's own screen, so it is evened out before the whole states
    // are compared.
    therapist.State.MaxLampCount = client.State.MaxLampCount;
    EXPECT_EQ(client.State, therapist.State);
}

TEST(RemoteControlTest, ACommandTheClientsBarRefusesIsSaidSoAndACountIsKeptToItsScreen)
{
    TFakeBar client;
    client.State.MaxLampCount = 20;
    // The fake bar would refuse 40, so a true result with 20 lamps shows that the count was cut
    // before it reached the bar.
    EXPECT_TRUE(ApplyRemoteCommand(client, TCountCommand{40}));
    EXPECT_EQ(client.State.LampCount, 20);
    EXPECT_TRUE(ApplyRemoteCommand(client, TStartCommand{}));
    EXPECT_FALSE(ApplyRemoteCommand(client, TStartCommand{}));
    EXPECT_FALSE(ApplyRemoteCommand(client, TColorCommand{2})) << "colour while the lamp moves";
    // Heartbeats and lamp reports are TRemoteMessage kinds too, but they ask nothing of a bar, so
    // applying one returns false.
    EXPECT_FALSE(ApplyRemoteCommand(client, THeartbeat{}));
    EXPECT_FALSE(ApplyRemoteCommand(client, TClientLamp{}));
}

// The client reports at start, at each end and with each setting; between reports the
// therapist's prediction must name the lamp the client lights, step for step, also after a
// speed change mid-pass and across the turns.
TEST(RemoteControlTest, ThePredictionFromTheReportsFollowsTheClientsLampStepForStep)
{
    TFakeBar client;
    client.State.LampCount = 6;
    TLampReporter reporter;
    // The latest report. When Observe returns none, the older one stays and the prediction has to
    // hold from it alone.
    std::optional<TClientLamp> report;
    std::int64_t now = 5'000'000;
    auto observe = [&](TControlChanges changes) {
        if (auto lamp = reporter.Observe(client.ControlState(), changes, now))
            report = lamp;
    };
    client.StartSet();
    observe(TControlChange::Run | TControlChange::Lamp);
    ASSERT_TRUE(report);
    for (int step = 0; step < 40; ++step) {
        // A pass over 6 lamps takes 5 steps, so after 17 steps the bar has done 3 passes and
        // stands on lamp 3, heading for lamp 0.
        if (step == 17) { // on the way back
            client.ChangeSpeed(9);
            // ChangeSpeed on the fake sets only the level, so the step time is set by hand, before
            // Observe reads the state.
            client.State.StepMilliseconds = 50;
            observe(unsigned(TControlChange::Settings));
        }
        // The clock counts microseconds: 90 ms gives 90'000, so each lamp is checked 45'000 and
        // 89'999 after it was lit.
        const std::int64_t period = client.State.StepMilliseconds * 1000;
        // Halfway to the next step, and just before it, the lamp lit is still this one.
        EXPECT_EQ(LampAt(*report, now + period / 2), client.State.LitLamp) << "step " << step;
        EXPECT_EQ(LampAt(*report, now + period - 1), client.State.LitLamp) << "step " << step;
        now += period;
        client.Step();
        observe(TControlChange::Lamp | TControlChange::Progress);
    }
    client.StopSet();
    observe(TControlChange::Run | TControlChange::Lamp);
    EXPECT_EQ(LampAt(*report, now), -1);
}

TEST(RemoteControlTest, ALostLinkEndsThePassUnderWayAndPutsTheTherapistsLimitBack)
{
    TFakeBar client;
    client.State.Session.PassesPerSet = 10;
    TLinkLossStop loss;
    client.StartSet();
    // Over 5 lamps the six steps light 1, 2, 3, 4, 3, 2. Two more, to 1 and 0, complete the pass,
    // hence the 2 expected below, far short of the limit of 10.
    for (int step = 0; step < 6; ++step)
        client.Step(); // two passes done, on the way back to lamp 0
    loss.LinkChanged(client, TLinkState::Down);
    int steps = 0;
    // The cap of 100 makes a set that never stops fail the test instead of hanging it. BarChanged
    // follows each step, so the loss handler also sees the state in which the set has ended.
    while (client.State.Running && steps < 100) {
        client.Step();
        ++steps;
        loss.BarChanged(client);
    }
    EXPECT_EQ(steps, 2) << "it did not stop at the end of the pass under way";
    EXPECT_TRUE(loss.StoppedByLoss());
    EXPECT_EQ(client.State.Session.PassesPerSet, 10);

    // Back before the pass ends: the set goes on under the therapist's limit.
    client.StartSet();
    loss.BarChanged(client);
    EXPECT_FALSE(loss.StoppedByLoss());
    loss.LinkChanged(client, TLinkState::Down);
    loss.LinkChanged(client, TLinkState::Up);
    EXPECT_EQ(client.State.Session.PassesPerSet, 10);
    // 20 steps over 5 lamps are 5 passes, under the limit of 10, so the set must still be running.
    for (int step = 0; step < 20; ++step)
        client.Step();
    EXPECT_TRUE(client.State.Running);

    // Lost while standing: nothing to stop, nothing changed.
    client.StopSet();
    // The stop just above was recorded, so the list is emptied first; whatever is in it afterwards
    // came from the loss handler.
    client.Taken.clear();
    loss.LinkChanged(client, TLinkState::Down);
    EXPECT_TRUE(client.Taken.empty());
}

} // namespace
