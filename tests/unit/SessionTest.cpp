// The opt-in session aids: the cue at each end of the row and the limit of passes per set.
#include "FormFixture.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace {

using enum TCueSide;

class SessionTest : public FormTest {
protected:
    void CreateWith(const std::string& session, int lamps)
    {
        Dir.Write("Vislamp.ini", "[Pref]\nNum=" + std::to_string(lamps) + "\n[Session]\n" + session);
        Create();
    }

    // The lamp each step lights, with the cue it brought (or none), for some steps.
    struct TStep {
        int Lit;
        std::optional<TCueSide> Cue;
        friend bool operator==(const TStep&, const TStep&) = default;
    };

    std::vector<TStep> Steps(int count)
    {
        std::vector<TStep> steps;
        for (int i = 0; i < count; ++i) {
            const std::size_t cuesBefore = Host.Cues.size();
            EXPECT_GT(TicksToNextStep(), 0);
            std::optional<TCueSide> cue;
            if (Host.Cues.size() == cuesBefore + 1)
                cue = Host.Cues.back();
            EXPECT_LE(Host.Cues.size(), cuesBefore + 1);
            steps.push_back({Form->LitLamp(), cue});
        }
        return steps;
    }

    // Steps until the sweep stops by itself; the passes counted from the lamps it lit.
    int PassesUntilStopped(int stepLimit)
    {
        int passes = 0;
        int previous = -1;
        for (int step = 0; step < stepLimit && Form->FRunning; ++step) {
            Tick(Form->FStepPeriod / TickMilliseconds);
            const int lit = Form->LitLamp();
            if (!Form->FRunning || lit == previous)
                continue;
            if (lit == Form->FLampSettings.Count - 1 || (lit == 0 && previous > 0))
                ++passes;
            previous = lit;
        }
        return Form->FRunning ? -1 : passes;
    }
};

TEST_F(SessionTest, TheCueComesOnExactlyTheStepsThatLightAnEnd)
{
    CreateWith("Sound=1\n", 5);
    // Opened with the window, so that the first sweep's first cue finds it settled.
    EXPECT_EQ(Host.CueOpens, 1);
    Form->ToggleRun();
    EXPECT_EQ(
        Steps(10),
        (std::vector<
            TStep>{{0, Left}, {1, {}}, {2, {}}, {3, {}}, {4, Right}, {3, {}}, {2, {}}, {1, {}}, {0, Left}, {1, {}}}));
    // Stopped on the way back and started again: the first step lights lamp 0 once more.
    Steps(5);
    Form->ToggleRun();
    EXPECT_EQ(Host.CueStops, 1);
    Form->ToggleRun();
    EXPECT_EQ(Steps(2), (std::vector<TStep>{{0, Left}, {1, {}}}));
}

TEST_F(SessionTest, TheFullRowCuesAtItsLastLamp)
{
    CreateWith("Sound=1\n", 38);
    Form->ToggleRun();
    const std::vector<TStep> steps = Steps(38 + 37);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const bool end = steps[i].Lit == 0 || steps[i].Lit == 37;
        EXPECT_EQ(steps[i].Cue.has_value(), end) << "step " << i << ", lamp " << steps[i].Lit;
    }
    EXPECT_EQ(steps[37].Cue, Right);
    EXPECT_EQ(steps[74].Cue, Left);
}

// A host that readies its tone ahead is told the cue to come and the very tick that brings it,
// through turns, new speeds and the end of a set.
TEST_F(SessionTest, TheNextCueIsNamedWithTheTickThatBringsIt)
{
    std::mt19937 random(20261216);
    const auto draw = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    for (const int lamps : {2, 5, 38}) {
        SCOPED_TRACE("lamps " + std::to_string(lamps));
        CreateWith("Sound=1\nPitch=600\nPasses=3\n", lamps);
        EXPECT_FALSE(Form->NextCue().has_value());
        Form->ToggleRun();
        int checks = 0;
        while (Form->FRunning) {
            Tick(draw(0, 30));
            if (draw(0, 3) == 0)
                Form->SetSpeedLevel(draw(1, SpeedLevelCount));
            const std::optional<TComingCue> coming = Form->NextCue();
            const std::size_t cuesBefore = Host.Cues.size();
            int ticks = 0;
            while (Form->FRunning && Host.Cues.size() == cuesBefore) {
                Form->TMmainTimer();
                ++ticks;
            }
            if (!coming) {
                // Only once the set's last end has come: the sweep stops with no cue more.
                EXPECT_EQ(Host.Cues.size(), cuesBefore);
                break;
            }
            ++checks;
            ASSERT_EQ(Host.Cues.size(), cuesBefore + 1);
            EXPECT_EQ(Host.Cues.back(), coming->Cue.Side);
            EXPECT_EQ(coming->Cue.Tone, (TTone{600, DefaultToneVolume}));
            EXPECT_EQ(ticks, coming->Ticks);
        }
        EXPECT_GT(checks, 3);
        EXPECT_FALSE(Form->FRunning);
        EXPECT_FALSE(Form->NextCue().has_value());
    }
}

TEST_F(SessionTest, WithoutSoundNoCueIsAskedFor)
{
    CreateWith("Passes=2\n", 5);
    Form->ToggleRun();
    Steps(12);
    Form->ToggleRun();
    EXPECT_EQ(Host.CueOpens, 0);
    EXPECT_TRUE(Host.Cues.empty());
    EXPECT_EQ(Host.CueStops, 0);
}

TEST_F(SessionTest, TheSetStopsAfterExactlyItsPassesAtEveryLevel)
{
    std::mt19937 random(20261216);
    std::vector<int> sets{1, 24};
    for (int i = 0; i < 3; ++i)
        sets.push_back(std::uniform_int_distribution(2, 40)(random));
    for (const int lamps : {5, 38})
        for (const int passes : sets)
            // Every level on the short row; the long one only adds steps, not cases.
            for (int level = 1; level <= SpeedLevelCount; level += lamps == 5 ? 1 : 4) {
                SCOPED_TRACE("lamps " + std::to_string(lamps) + ", passes " + std::to_string(passes) + ", level "
                             + std::to_string(level));
                CreateWith("Passes=" + std::to_string(passes) + "\n", lamps);
                Form->SetSpeedLevel(level);
                Form->ToggleRun();
                ASSERT_EQ(PassesUntilStopped(passes * lamps * 2 + 10), passes);
                // Stopped the normal way: timer off, the whole picture fresh, no lamp left on.
                EXPECT_EQ(Host.Timer, TTimerState::Disabled);
                EXPECT_EQ(Form->FPaintState, TPaintState::Whole);
                EXPECT_EQ(Form->LitLamp(), -1);
            }
}

TEST_F(SessionTest, TheLastEndShowsForAWholeStepBeforeTheStop)
{
    CreateWith("Passes=1\n", 5);
    Form->ToggleRun();
    Steps(5); // 0 again, then 1..4: the pass is done
    EXPECT_EQ(Form->LitLamp(), 4);
    Tick(Form->FStepPeriod / TickMilliseconds - 1);
    EXPECT_TRUE(Form->FRunning);
    Tick(1);
    EXPECT_FALSE(Form->FRunning);
}

TEST_F(SessionTest, AStopMidSetAndANewStartBeginANewCount)
{
    CreateWith("Passes=2\n", 5);
    Form->ToggleRun();
    Steps(7); // one pass and a half
    Form->ToggleRun();
    Form->ToggleRun();
    EXPECT_EQ(PassesUntilStopped(100), 2);
    Form->ToggleRun(); // and a set that ended starts afresh too
    EXPECT_EQ(PassesUntilStopped(100), 2);
}

struct TReadCase {
    const char* Name;
    const char* Section;
    TSessionSettings Expected;
};

class SessionReadTest : public FormTest, public ::testing::WithParamInterface<TReadCase> {};

TEST_P(SessionReadTest, TheSectionIsReadWithDefaultsForWhatIsMissingOrWrong)
{
    if (GetParam().Section != nullptr)
        Dir.Write("Vislamp.ini", GetParam().Section);
    Create();
    EXPECT_EQ(Form->FSession, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionReadTest,
    ::testing::Values(
        TReadCase{"NoFile", nullptr, {}},
        TReadCase{"AllSet", "[Session]\nSound=1\nPitch=440\nVolume=80\nPasses=24\n", {true, {440, 80}, 24}},
        TReadCase{"CaseAndHex", "[session]\n sound = 0x1\nPASSES=$18\n", {true, {}, 24}},
        TReadCase{"OutOfRange", "[Session]\nSound=2\nPitch=199\nVolume=0\nPasses=-1\n", {}},
        TReadCase{"TooHigh", "[Session]\nPitch=2001\nVolume=101\nPasses=100001\n", {}},
        TReadCase{"Junk", "[Session]\nSound=yes\nPitch=loud\n", {}},
        TReadCase{"OtherSectionOnly", "[Pref]\nSound=1\nPasses=3\n", {}}),
    [](const ::testing::TestParamInfo<TReadCase>& param) { return std::string(param.param.Name); });

TEST_F(SessionTest, TheCommandLineWinsForOneRunAndTheFileKeepsItsLines)
{
    const std::string file = "[Session]\nSound=0\nPasses=5\n; mine\n";
    Dir.Write("Vislamp.ini", file);
    Host.Screen = {1920, 1080};
    Form = std::make_unique<TFormProbe>(Host, TestArtwork(), Dir.File("Vislamp.ini"));
    Form->SetSessionOverrides({true, 24});
    Form->FormCreate();
    EXPECT_EQ(Form->FSession, (TSessionSettings{true, {}, 24}));
    Form->FormClose();
    EXPECT_TRUE(Dir.Read("Vislamp.ini").starts_with(file));
}

struct TLineCase {
    std::vector<std::string_view> Arguments;
    std::optional<bool> Sound;
    std::optional<int> Passes;
    bool Help;
    bool Error;
    TArgumentConvention Convention = TArgumentConvention::Toolkit;
};

TEST(CommandLineTest, OptionsAreUnderstoodAndMistakesSaid)
{
    constexpr auto Windows = TArgumentConvention::Windows;
    const TLineCase cases[] = {
        {{}, {}, {}, false, false},
        {{"--sound"}, true, {}, false, false},
        {{"--passes", "24"}, {}, 24, false, false},
        {{"--sound", "--passes", "0"}, true, 0, false, false},
        {{"--help"}, {}, {}, true, false},
        {{"-platform", "offscreen"}, {}, {}, false, false}, // the toolkit's own
        {{"/?"}, {}, {}, false, false},                     // a path, beside a toolkit
        {{"--passes"}, {}, {}, false, true},
        {{"--passes", "many"}, {}, {}, false, true},
        {{"--passes", "-3"}, {}, {}, false, true},
        {{"--pases", "3"}, {}, {}, false, true},
        // On Windows nothing else claims an argument.
        {{"--sound", "--passes", "2"}, true, 2, false, false, Windows},
        {{"/?"}, {}, {}, true, false, Windows},
        {{"--help"}, {}, {}, true, false, Windows},
        {{"-x"}, {}, {}, false, true, Windows},
        {{"/x"}, {}, {}, false, true, Windows},
        {{"-platform", "offscreen"}, {}, {}, false, true, Windows},
        {{"--sound", "stray"}, true, {}, false, true, Windows},
        // No relay transport there yet: a join must not quietly run a local bar.
        {{"--join", "1234567890"}, {}, {}, false, true, Windows},
        {{"--relay", "wss://r.example/"}, {}, {}, false, true, Windows},
    };
    for (const TLineCase& c : cases) {
        const TCommandLine line = ParseCommandLine(c.Arguments, c.Convention);
        SCOPED_TRACE((c.Arguments.empty() ? "(none)" : std::string(c.Arguments.front()))
                     + (c.Convention == Windows ? " on Windows" : ""));
        EXPECT_EQ(line.Overrides.Sound, c.Sound);
        EXPECT_EQ(line.Overrides.PassesPerSet, c.Passes);
        EXPECT_EQ(line.Help, c.Help);
        EXPECT_EQ(line.Error.has_value(), c.Error) << CommandLineError(line);
    }
}

TEST(CommandLineTest, JoinTakesAnOptionalCodeAndRelayASecureAddress)
{
    struct TCase {
        std::vector<std::string_view> Arguments;
        std::optional<std::string> Join;
        std::string Relay;
        bool Error;
    };
    const TCase cases[] = {
        {{"--join", "1234-567 890"}, "1234-567 890", "", false},
        {{"--join"}, "", "", false}, // asked for
        {{"--join", "--relay", "wss://r.example/"}, "", "wss://r.example/", false},
        {{"--join", "12345"}, "12345", "", true}, // too short
        {{"--join", "1234567890x"}, "1234567890x", "", true},
        {{"--relay", "ws://r.example/"}, std::nullopt, "ws://r.example/", true}, // never in the clear
        {{"--relay"}, std::nullopt, "", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Arguments.back()));
        const TCommandLine line = ParseCommandLine(c.Arguments);
        EXPECT_EQ(line.Join, c.Join);
        EXPECT_EQ(line.Relay, c.Relay);
        EXPECT_EQ(line.Error.has_value(), c.Error);
        // The code is never repeated in a message.
        EXPECT_EQ(CommandLineError(line).find("1234"), std::string::npos);
    }
}

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A terminal's fixed-width font shows aligned columns; a message box's proportional font would
// show spaces used for alignment as ragged gaps, so there each description has its own line.
TEST(CommandLineTest, HelpFitsATerminalInColumnsAndAMessageBoxInLines)
{
    const std::vector<std::string> columns = LinesOf(UsageText());
    const auto sound = std::find_if(columns.begin(), columns.end(), [](auto& l) { return l.starts_with("  --sound"); });
    ASSERT_NE(sound, columns.end());
    const std::size_t descriptionColumn = sound->find("a short tone");
    EXPECT_EQ(sound[1].find_first_not_of(' '), descriptionColumn) << "the wrapped part starts under the first";
    for (const std::string& line : columns)
        EXPECT_LE(line.size(), 95u) << line;

    const std::string box = UsageText(THelpLayout::Lines, TArgumentConvention::Windows);
    EXPECT_EQ(box.find("  "), std::string::npos) << "no run of spaces: " << box;
    for (const std::string_view option :
         {"--sound\n\ta short tone", "--passes N\n\tstop by itself", "--help, /?\n\tthis text"})
        EXPECT_NE(box.find(option), std::string::npos) << option;
    for (const std::string_view remote : {"--join", "--relay", "remote session", "RelayAuthority"})
        EXPECT_EQ(box.find(remote), std::string::npos) << "Windows offers " << remote << ":\n" << box;
    EXPECT_NE(box.find("[--language CODE]"), std::string::npos) << box;
}

} // namespace
