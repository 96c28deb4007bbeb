// The control model: commands that do what the bar's own input does, a state that follows the
// sweep, and sets ended by their time.
#include "FormFixture.h"

#include "toolkit/SettingsLocation.h"

#include <functional>

namespace {

// One bar over its own fake host, so two can be driven side by side.
struct TBar {
    // Host and Dir are declared before Form, so they are built first and destroyed last: the form
    // holds on to the host, and its settings file lies in Dir.
    TFakeHost Host;
    TTempDir Dir;
    std::unique_ptr<TVislampForm> Form;

    // The file is written before the form is made, so that the form finds the test's settings when
    // it starts up.
    explicit TBar(const std::string& ini = "")
    {
        Dir.Write("Vislamp.ini", ini);
        Form = std::make_unique<TVislampForm>(Host, TestArtwork(), SettingsFileName(Dir.Path()));
        Form->FormCreate();
    }
    // Calls the timer handler directly. No real time passes: a call counts as TickMilliseconds of
    // the set, which makes the tests exact and quick.
    void Tick(int count)
    {
        for (int i = 0; i < count; ++i)
            Form->TMmainTimer();
    }
    void Key(TKey key, bool ctrl = false) { Form->FormKeyDown(key, {.Ctrl = ctrl}); }
    bool Running() const { return Form->ControlState().Running; }
    // The leading colons reach the fixture's function; without them the name would find this
    // member, which takes no argument.
    int ShownLamp() { return ::ShownLamp(*Form); }
    // Closes the form to have it save, then reads the file back. Use it as the last step on a bar.
    std::string SavedFile()
    {
        EXPECT_TRUE(Form->FormClose());
        return Dir.Read("Vislamp.ini");
    }
};

bool SamePixels(const TBitmap& a, const TBitmap& b)
{
    // The sizes must agree first, because the rows of b are read over the width and height of a.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y)))
            return false;
    return true;
}

// Keeps the changes as they arrive, one entry a call. A call may carry several changes together,
// so Count gives the number of calls that included the one asked for, not the number of entries.
struct TRecorder : TControlObserver {
    std::vector<TControlChanges> Calls;
    void ControlChanged(TControlChanges changes) override { Calls.push_back(changes); }
    int Count(TControlChange change) const
    {
        return int(std::ranges::count_if(Calls, [change](TControlChanges c) { return Has(c, change); }));
    }
};

struct TCommandCase {
    const char* Name;
    std::function<void(TBar&)> ByTheBar;
    // Takes the bar as well as the control, because a case may have to let time pass between two
    // commands.
    std::function<void(TBar&, TControl&)> ByControl;
};

// The same actions through the bar's keys, menu and dialog on one window and through the model
// on another leave both in the same state, with the same picture, after some steps and at close.
TEST(ControlTest, EachCommandDoesWhatTheBarsOwnInputDoes)
{
    const TCommandCase cases[] = {
        {"start", [](TBar& b) { b.Key(TKey::S, true); }, [](TBar&, TControl& c) { EXPECT_TRUE(c.StartSet()); }},
        {"start and stop",
         [](TBar& b) {
             // Ctrl+S both starts and stops: the second press, 100 ticks later, ends the set. The
             // model has separate commands for the two.
             b.Key(TKey::S, true);
             b.Tick(100);
             b.Key(TKey::S, true);
         },
         [](TBar& b, TControl& c) {
             c.StartSet();
             b.Tick(100);
             EXPECT_TRUE(c.StopSet());
         }},
        {"speed while running",
         [](TBar& b) {
             b.Key(TKey::S, true);
             // Two presses of Up raise the speed two levels, which the other side asks for in one
             // command as DefaultSpeedLevel + 2.
             b.Key(TKey::Up);
             b.Key(TKey::Up);
         },
         [](TBar&, TControl& c) {
             c.StartSet();
             EXPECT_TRUE(c.ChangeSpeed(DefaultSpeedLevel + 2));
         }},
        {"colour and count, then start",
         [](TBar& b) {
             // Plays the user in the settings dialog: it changes the settings it is handed, and
             // returning true accepts them.
             b.Host.SettingsDialog = [](TLampSettings& s) {
                 s.Color = 2;
                 s.Count = 9;
                 return true;
             };
             b.Form->OpenSettings();
             b.Key(TKey::S, true);
         },
         [](TBar&, TControl& c) {
             EXPECT_TRUE(c.ChangeColor(2));
             EXPECT_TRUE(c.ChangeLampCount(9));
             c.StartSet();
         }},
    };
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Both bars start from the same file with 20 lamps, so a difference at the end can come
        // only from the way the commands were given.
        TBar byBar("[Pref]\nNum=20\n");
        TBar byControl("[Pref]\nNum=20\n");
        c.ByTheBar(byBar);
        c.ByControl(byControl, *byControl.Form);
        // Both run on by the same number of ticks before they are compared, so that a difference
        // in the sweep's timing or position has time to show, not just one in the settings.
        byBar.Tick(357);
        byControl.Tick(357);
        EXPECT_EQ(byBar.Form->ControlState(), byControl.Form->ControlState());
        EXPECT_EQ(byBar.Host.Timer, byControl.Host.Timer);
        // Painting brings Screen() up to date; the pictures are compared only after both bars have
        // painted.
        byBar.Form->FormPaint();
        byControl.Form->FormPaint();
        EXPECT_TRUE(SamePixels(byBar.Form->Screen(), byControl.Form->Screen()));
        // Stands last because SavedFile closes the form.
        EXPECT_EQ(byBar.SavedFile(), byControl.SavedFile());
    }
}

TEST(ControlTest, TheStateFollowsTheSweepAndTheObserverHearsEachChange)
{
    TBar bar("[Pref]\nNum=5\nRate=10\n");
    TControl& control = *bar.Form;
    TRecorder recorder;
    control.Subscribe(recorder);
    // A second entry for the same observer would double the calls, and the count of Run below
    // would be 2.
    control.Subscribe(recorder); // once is enough

    // -1 means that no lamp is lit, as before the first start and after a stop.
    EXPECT_EQ(control.ControlState().LitLamp, -1);
    control.StartSet();
    EXPECT_EQ(recorder.Count(TControlChange::Run), 1);
    // Ticks in one step. At level 10 a step is 40 ms.
    const int period = SpeedPeriods[10] / TickMilliseconds;
    // Lamp 0 lit again by the first step, then 1..4 and back: two passes end at lamps 4 and 0.
    for (int step = 1; step <= 9; ++step) {
        // The nine steps light 0, 1, 2, 3, 4, 3, 2, 1, 0. The state must name the lamp that is
        // really drawn, so it is checked against the picture and not against a list.
        bar.Tick(period);
        const TControlState state = control.ControlState();
        ASSERT_EQ(state.LitLamp, bar.ShownLamp()) << "step " << step;
        EXPECT_EQ(state.ElapsedMilliseconds, step * SpeedPeriods[10]);
        // The start itself lights lamp 0 and is heard as one Lamp change; each step then adds one,
        // even the first, which lights lamp 0 again.
        EXPECT_EQ(recorder.Count(TControlChange::Lamp), 1 + step);
    }
    // The fifth step reaches lamp 4 and the ninth is back at lamp 0: two passes.
    EXPECT_EQ(control.ControlState().PassesDone, 2);

    control.ChangeSpeed(3);
    EXPECT_TRUE(Has(recorder.Calls.back(), TControlChange::Settings));
    EXPECT_EQ(control.ControlState().SpeedLevel, 3);

    control.StopSet();
    TControlState state = control.ControlState();
    EXPECT_FALSE(state.Running);
    EXPECT_EQ(state.LitLamp, -1);
    EXPECT_EQ(state.PassesDone, 2) << "the last set's count stays until the next start";
    // A set stopped by hand counts as done too.
    EXPECT_EQ(state.SetsDone, 1);
    // One Run change for the start and one for the stop.
    EXPECT_EQ(recorder.Count(TControlChange::Run), 2);

    control.StartSet();
    state = control.ControlState();
    // A new start clears the passes and the time but keeps the number of sets done.
    EXPECT_EQ(state.PassesDone, 0);
    EXPECT_EQ(state.ElapsedMilliseconds, 0);
    EXPECT_EQ(state.SetsDone, 1);

    // One call is enough although Subscribe was called twice. The set is still running, so the
    // ticks below would be heard if the observer were still known.
    control.Unsubscribe(recorder);
    const std::size_t heard = recorder.Calls.size();
    bar.Tick(1000);
    EXPECT_EQ(recorder.Calls.size(), heard);
}

TEST(ControlTest, RefusedCommandsChangeNothing)
{
    TBar bar("[Pref]\nNum=20\n");
    TControl& control = *bar.Form;
    // Mostly values just outside a range, one step past the limit where it has a name. The largest
    // lamp count is taken from the state, not from a constant. StopSet is here because there is no
    // set to stop.
    const std::function<bool(TControl&)> refusedWhenStopped[] = {
        [](TControl& c) { return c.StopSet(); },
        [](TControl& c) { return c.ChangeSpeed(0); },
        [](TControl& c) { return c.ChangeSpeed(SpeedLevelCount + 1); },
        [](TControl& c) { return c.ChangeColor(-1); },
        [](TControl& c) { return c.ChangeColor(3); },
        [](TControl& c) { return c.ChangeLampCount(MinLampCount - 1); },
        [](TControl& c) { return c.ChangeLampCount(c.ControlState().MaxLampCount + 1); },
        [](TControl& c) { return c.ChangePitch(MinTonePitch - 1); },
        [](TControl& c) { return c.ChangeVolume(0); },
        [](TControl& c) { return c.ChangeVolume(101); },
        [](TControl& c) { return c.ChangePassLimit(-1); },
        [](TControl& c) { return c.ChangeSecondsLimit(MaxSecondsPerSet + 1); },
    };
    for (const auto& command : refusedWhenStopped) {
        const TControlState before = control.ControlState();
        EXPECT_FALSE(command(control));
        // Compares the whole state, so a command that returns false but has already changed
        // something is caught as well.
        EXPECT_EQ(control.ControlState(), before);
    }
    // As the dialog cannot be opened while the lamp moves.
    control.StartSet();
    const TControlState before = control.ControlState();
    // 1 and 10 lie inside the ranges tried above, so here it is the running set that makes the
    // commands refuse.
    EXPECT_FALSE(control.ChangeColor(1));
    EXPECT_FALSE(control.ChangeLampCount(10));
    EXPECT_EQ(control.ControlState(), before);
}

TEST(ControlTest, SoundSwitchedOnAndOffWhileRunning)
{
    TBar bar("[Pref]\nNum=5\nRate=10\n");
    TControl& control = *bar.Form;
    control.StartSet();
    bar.Tick(1000);
    // With no sound asked for in the file, a running set gives no cues.
    EXPECT_TRUE(bar.Host.Cues.empty());
    EXPECT_TRUE(control.SwitchSound(true));
    // Switching on what is already on succeeds, but must not open the cues a second time.
    EXPECT_TRUE(control.SwitchSound(true));
    EXPECT_EQ(bar.Host.CueOpens, 1);
    bar.Tick(1000);
    EXPECT_FALSE(bar.Host.Cues.empty());
    EXPECT_TRUE(control.SwitchSound(false));
    EXPECT_EQ(bar.Host.CueStops, 1);
    // Counted after the switch-off, so that cues given up to then do not matter; the set goes on
    // and the number must stand still.
    const std::size_t cues = bar.Host.Cues.size();
    bar.Tick(1000);
    EXPECT_EQ(bar.Host.Cues.size(), cues);
}

// A step of the sweep as the bar showed it: the lamp lit and the ticks since the start.
struct TShownStep {
    int Lit;
    int Ticks;
};

// Runs a started set until it stops by itself; every step it showed.
std::vector<TShownStep> StepsUntilStopped(TBar& bar, int tickLimit)
{
    std::vector<TShownStep> steps;
    // Ticks count from this call, which is the start of the set only if it follows StartSet
    // directly. The limit keeps a set that never ends from hanging the test, so callers check
    // Running() afterwards.
    for (int ticks = 1; ticks <= tickLimit && bar.Running(); ++ticks) {
        const int before = bar.Host.RepaintRequests;
        bar.Form->TMmainTimer();
        // A repaint request marks a step. Running is asked again after the tick, because the tick
        // that ends the set may ask for a repaint too, and no lamp is lit by then.
        if (bar.Running() && bar.Host.RepaintRequests != before)
            steps.push_back({bar.ShownLamp(), ticks});
    }
    return steps;
}

TEST(ControlTest, ATimedSetStopsAtTheFirstEndAfterItsTimeAtEveryLevel)
{
    for (const int lamps : {5, 38})
        for (const int seconds : {1, 7})
            for (int level = 1; level <= SpeedLevelCount; ++level) {
                SCOPED_TRACE("lamps " + std::to_string(lamps) + ", seconds " + std::to_string(seconds) + ", level "
                             + std::to_string(level));
                TBar bar("[Pref]\nNum=" + std::to_string(lamps) + "\nRate=" + std::to_string(level)
                         + "\n[Session]\nSeconds=" + std::to_string(seconds) + "\n");
                bar.Form->StartSet();
                const int limitTicks = seconds * 1000 / TickMilliseconds;
                // The cap leaves ample room past the time limit, since at a slow level the lamp
                // may need many more steps to reach an end.
                const std::vector<TShownStep> steps = StepsUntilStopped(bar, limitTicks * 3 + 10000);
                ASSERT_FALSE(bar.Running());
                ASSERT_FALSE(steps.empty());
                const auto isEnd = [lamps](const TShownStep& s) { return s.Lit == 0 || s.Lit == lamps - 1; };
                // A set does not stop in the middle of the bar: the time only has to be up when an
                // end is shown. An end reached exactly on the limit counts.
                const auto firstEndAfter =
                    std::ranges::find_if(steps, [&](const TShownStep& s) { return isEnd(s) && s.Ticks >= limitTicks; });
                ASSERT_NE(firstEndAfter, steps.end());
                EXPECT_EQ(firstEndAfter, steps.end() - 1) << "the last step shown is that end";
                // With 5 lamps at level 10 and 1 second, ends show at 200, 360, 520, 680, 840 and
                // 1000 ms. The last one meets the limit and stays lit for its 40 ms, so the
                // elapsed time is 1040 ms.
                const TControlState state = bar.Form->ControlState();
                // The end shows for a whole step, as with passes; then the set counts as done.
                EXPECT_EQ(state.ElapsedMilliseconds,
                          std::int64_t(firstEndAfter->Ticks) * TickMilliseconds + SpeedPeriods[std::size_t(level)]);
                EXPECT_EQ(state.SetsDone, 1);
            }
}

struct TLimitCase {
    // Lines for the [Session] section, put at the end of the file the bar starts from.
    const char* Session;
    int Passes; // the set's passes when it stopped
};

TEST(ControlTest, WithPassesAndTimeWhicheverComesFirst)
{
    // 5 lamps at level 10: a pass is 4 steps of 40 ms.
    const TLimitCase cases[] = {
        {"Passes=3\nSeconds=60\n", 3},
        {"Passes=100\nSeconds=1\n", 6}, // ends at 200 ms and every 160 ms after: the sixth at 1000 ms
        {"Seconds=1\n", 6},
    };
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.Session);
        TBar bar(std::string("[Pref]\nNum=5\nRate=10\n[Session]\n") + c.Session);
        bar.Form->StartSet();
        StepsUntilStopped(bar, 100000);
        EXPECT_FALSE(bar.Running());
        // The count can still be read here because a stop leaves it standing.
        EXPECT_EQ(bar.Form->ControlState().PassesDone, c.Passes);
    }
}

TEST(ControlTest, ALimitLoweredMidSetEndsItAtTheNextEnd)
{
    TBar bar("[Pref]\nNum=5\nRate=10\n");
    TControl& control = *bar.Form;
    control.StartSet();
    // The ends on either side are at 1960 and 2120 ms.
    bar.Tick(2000 / TickMilliseconds + 2); // 2 s in, between two ends
    // The new limit has already passed when it is set. The lamp must still travel on to the next
    // end and not go out where it is.
    EXPECT_TRUE(control.ChangeSecondsLimit(1));
    const std::vector<TShownStep> steps = StepsUntilStopped(bar, 1000);
    ASSERT_FALSE(control.ControlState().Running);
    EXPECT_TRUE(steps.back().Lit == 0 || steps.back().Lit == 4);
    // A pass is 4 steps, so more than 5 would mean that the set ran past an end.
    EXPECT_LE(steps.size(), 5u);
}

struct TControlLineCase {
    std::vector<std::string_view> Arguments;
    // Empty when the option is missing or its value refused. This differs from 0, which is a value
    // the user may give, as the second case does.
    std::optional<int> Seconds;
    bool Control;
    // 0 stands for no screen named, which is why "--screen 0" is an error and not a choice.
    int Screen;
    std::optional<TText> Error;
};

TEST(ControlTest, TheCommandLineSetsTheTimeTheWindowAndTheScreen)
{
    const TControlLineCase cases[] = {
        {{"--seconds", "90"}, 90, false, 0, {}},
        {{"--seconds", "0", "--passes", "3"}, 0, false, 0, {}},
        {{"--control", "--screen", "2"}, {}, true, 2, {}},
        {{"--seconds"}, {}, false, 0, TText::UsageSecondsNeedNumber},
        {{"--seconds", "86401"}, {}, false, 0, TText::UsageSecondsNeedNumber},
        {{"--screen", "0"}, {}, false, 0, TText::UsageScreenNeedsNumber},
        {{"--screen", "two"}, {}, false, 0, TText::UsageScreenNeedsNumber},
    };
    for (const TControlLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.Arguments.front()) + " " + std::to_string(c.Arguments.size()));
        const TCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.Overrides.SecondsPerSet, c.Seconds);
        EXPECT_EQ(line.ControlWindow, c.Control);
        EXPECT_EQ(line.Screen, c.Screen);
        EXPECT_EQ(line.Error, c.Error);
    }
    // The message must tell the user the largest number taken; 86401 above is one past it.
    EXPECT_NE(CommandLineError(ParseCommandLine(std::vector<std::string_view>{"--seconds", "x"})).find("86400"),
              std::string::npos);
}

TEST(ControlTest, TheFileMaySwitchTheWindowOnAndTimeTheSetAndNeitherIsWritten)
{
    const std::string file = "[Session]\nControl=1\nSeconds=45\n";
    TBar bar(file);
    EXPECT_EQ(bar.Form->ControlState().Session.SecondsPerSet, 45);
    EXPECT_TRUE(ControlWindowWanted({}, bar.Form->SettingsFileName()));
    // Changes the limit for this run. The saved file must still begin with the old text,
    // Seconds=45 included; the bar's own keys may follow it.
    bar.Form->ChangeSecondsLimit(5);
    EXPECT_TRUE(bar.SavedFile().starts_with(file));

    // Both values are out of range: Control=2 does not switch the window on, and 86401 seconds is
    // read as 0, no limit.
    TBar plain("[Session]\nControl=2\nSeconds=86401\n");
    EXPECT_EQ(plain.Form->ControlState().Session.SecondsPerSet, 0);
    EXPECT_FALSE(ControlWindowWanted({}, plain.Form->SettingsFileName()));
    TCommandLine line;
    line.ControlWindow = true;
    // The command line is enough by itself, with no settings file named.
    EXPECT_TRUE(ControlWindowWanted(line, ""));
}

// The control window's place is the bar's to keep: written beside its keys once a control window
// said where it stands, and left alone by a run without one.
TEST(ControlTest, TheControlWindowsPlaceIsKeptOnlyOnceAControlWindowGaveIt)
{
    TBar plain("[Control]\nLeft=-5\nTop=7\nWidth=500\nHeight=400\n");
    // The file holds a width and a height, the rectangle a right and a bottom: -5 + 500 = 495 and
    // 7 + 400 = 407. A negative left is a valid place.
    EXPECT_EQ(plain.Form->ControlWindowPlace(), (TRect{-5, 7, 495, 407}));
    const std::string untouched = plain.SavedFile();
    EXPECT_NE(untouched.find("Left=-5"), std::string::npos);

    // Top and Height are missing and the width is 0, so no place is given at all rather than one
    // made up of what is there.
    TBar placed("[Control]\nLeft=1\nWidth=0\n");
    EXPECT_EQ(placed.Form->ControlWindowPlace(), std::nullopt);
    // Saved as a size again: 600 - 100 = 500 wide and 450 - 50 = 400 high. Num= is looked for as
    // well, to show that the bar's own keys are still written.
    placed.Form->KeepControlWindowPlace({100, 50, 600, 450});
    const std::string saved = placed.SavedFile();
    for (const char* key : {"Left=100", "Top=50", "Width=500", "Height=400", "Num="})
        EXPECT_NE(saved.find(key), std::string::npos) << key;
}

} // namespace
