// The Windows program's command line and its opt-in tones and set limit, under Wine, heard
// through Wine's PulseAudio driver from a private sound server's null sink.
#include "WineFixture.h"

#include "tests/support/Pixels.h"
#include "tests/support/SoundServer.h"
#include "tests/support/SweepWatch.h"

#include <X11/keysym.h>

#include <fstream>

namespace E2e {

using namespace TestSupport;
namespace {

    // Wine's PulseAudio driver tops the server up only at its own 10 ms ticks and now and then
    // lets it run dry, most often just after a start (it warns of an underflow): a tone under way
    // then comes in two pieces a little apart. A break that short is taken as one tone; an ear
    // heard twice at the sweep's pace is not.
    std::vector<TRecordedTone> JoinBrokenTones(const std::vector<TRecordedTone>& tones)
    {
        constexpr long Break = SoundSampleRate / 10; // 100 ms, where ends come every 160 ms
        std::vector<TRecordedTone> joined;
        for (const TRecordedTone& tone : tones) {
            if (joined.empty() || joined.back().Ear != tone.Ear || tone.Start - joined.back().Start >= Break) {
                joined.push_back(tone);
            }
        }
        return joined;
    }

    class TWineSoundTest : public TWineFixture {
    protected:
        TWineSoundTest()
        {
            std::filesystem::create_directories(SoundDirectory());
            // Whatever the sound library keeps of its own stays in the test's folder.
            Environment().push_back("PULSE_COOKIE=" + (SoundDirectory() / "cookie").string());
        }

        std::filesystem::path SoundDirectory() const { return ScratchDir() / "sound"; }

        void WriteSettings(const std::string& text) const { std::ofstream(SettingsBesideExe()) << text; }

        // Ctrl+Q until the program ends: under Wine a window just shown may not have the keyboard yet.
        std::optional<int> Quit(pid_t pid)
        {
            WaitUntil(
                [&] {
                    FXvfb.TypeKey(XK_q, TModifier::Control);
                    return WaitForExit(pid, 1s).has_value();
                },
                20s);
            return WaitForExit(pid, 0ms);
        }
    };

    TEST_F(TWineSoundTest, TonesAlternateEarsWhileTheSweepRunsAndStopWithIt)
    {
        const TSoundServer sound(SoundDirectory());
        Environment().push_back(sound.ServerVariable());
        WriteSettings("[Pref]\nNum=5\nRate=10\n");
        StartShown({"--sound"});
        FXvfb.TypeKey(XK_s, TModifier::Control);

        // Five lamps at 40 ms a step: an end every 160 ms; tones further apart than three ends
        // have a stall of the machine between them.
        constexpr long ThreeEnds = SoundSampleRate * 480 / 1000;
        ASSERT_TRUE(WaitUntil([&] { return sound.Tones().size() >= 6; }, 20s)) << sound.Tones().size() << " tones";
        FXvfb.TypeKey(XK_s, TModifier::Control);
        // The stop counts from when the window shows it: on a busy machine the key may be
        // handled well after it was typed, and the tones until then are the sweep's own.
        const Layout::TLampRow row = Layout::FiveLampRow();
        ASSERT_TRUE(WaitForScreen({0, row.BarTop, FXvfb.Size().Width, Layout::BarHeight},
                                  [&](const TScreenImage& image) { return LitLamps(image, row).empty(); }))
            << "the sweep never stopped";
        const long stoppedAt = sound.RecordedFrames();
        // The recorder runs in real time: wait until it holds most of a second more.
        ASSERT_TRUE(WaitUntil([&] { return sound.RecordedFrames() >= stoppedAt + SoundSampleRate * 8 / 10; }, 10s));
        const std::vector<TRecordedTone> tones = JoinBrokenTones(sound.Tones());
        EXPECT_TRUE(Alternates(tones, ThreeEnds)) << Describe(sound.Tones());
        // A tone under way at the stop may still be heard; none may begin later.
        for (const TRecordedTone& tone : tones) {
            EXPECT_LT(tone.Start, stoppedAt + SoundSampleRate / 5) << tone.Ear << " tone after the stop";
        }
    }

    TEST_F(TWineSoundTest, ASetOfThreePassesStopsByItself)
    {
        WriteSettings("[Pref]\nNum=5\n");
        const pid_t pid = StartShown({"--passes", "3"});
        FXvfb.TypeKey(XK_s, TModifier::Control);
        const Layout::TLampRow row = Layout::FiveLampRow();
        ASSERT_TRUE(
            WaitForScreen({0, row.BarTop, FXvfb.Size().Width, Layout::BarHeight},
                          [&](const TScreenImage& image) { return LitLamps(image, row) == std::vector<int>{0}; }))
            << "no start";
        const std::vector<std::vector<int>> seen = WatchSweepUntilDark(FXvfb, row, 10s);
        const std::vector<std::vector<int>> expected{{0}, {1}, {2}, {3}, {4}, {3}, {2},
                                                     {1}, {0}, {1}, {2}, {3}, {4}, {}};
        EXPECT_EQ(seen, expected) << "lamps lit, in the order seen";
        EXPECT_TRUE(Running(pid));
    }

    TEST_F(TWineSoundTest, WithoutASoundServerTheSweepRunsAsBefore)
    {
        Environment().push_back("PULSE_SERVER=unix:" + (SoundDirectory() / "nothing-here").string());
        WriteSettings("[Pref]\nNum=5\nRate=10\n");
        const pid_t pid = StartShown({"--sound"});
        FXvfb.TypeKey(XK_s, TModifier::Control);
        const Layout::TLampRow row = Layout::FiveLampRow();
        auto seen = WatchSweep(row, 4);
        if (!seen.empty() && seen.front().empty()) {
            seen.erase(seen.begin()); // before the first step
        }
        EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0}, {1}, {2}, {3}, {4}}));
        EXPECT_FALSE(WaitForWindowTitled("Vislamp", 0ms)) << "a box about the sound";
        EXPECT_EQ(Quit(pid), 0);
    }

    // A GUI program has no console: the usage shows in a box titled Vislamp. The arguments are
    // read before the single-instance guard, so a running copy does not stand in the way.
    TEST_F(TWineSoundTest, HelpAndBadArgumentsShowTheUsageInABoxBesideARunningCopy)
    {
        const pid_t first = StartShown();
        struct TCase {
            std::vector<std::string> Arguments;
            int ExitCode;
        };
        const std::vector<TCase> cases{{{"--help"}, 0}, {{"/?"}, 0}, {{"--passes", "many"}, 2}, {{"--loud"}, 2},
                                       {{"-x"}, 2}};
        for (const TCase& usage : cases) {
            const std::string name = usage.Arguments.front();
            const pid_t pid = Start(usage.Arguments);
            const auto box = WaitForWindowTitled("Vislamp");
            ASSERT_TRUE(box) << name << ": no box";
            // Return presses its one button, once the box has the keyboard.
            WaitUntil(
                [&] {
                    FXvfb.TypeKey(XK_Return);
                    return WaitForExit(pid, 1s).has_value();
                },
                20s);
            EXPECT_EQ(WaitForExit(pid, 0ms), usage.ExitCode) << name;
            EXPECT_TRUE(Running(first)) << name;
        }
    }

} // namespace
} // namespace E2e
