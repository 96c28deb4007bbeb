// The opt-in tones and set limit, heard from a private sound server's null sink.
#include "Fixture.h"
#include "SettingsFile.h"

#include "tests/support/SoundServer.h"
#include "tests/support/SweepWatch.h"

#include <X11/keysym.h>
#include <signal.h>

#include <filesystem>

namespace E2e {
namespace {

    namespace fs = std::filesystem;
    using namespace Layout;

    class TSoundTest : public TVislampFixture {
    protected:
        TSoundTest() : FSoundDirectory(FRun.RuntimeDir().parent_path() / "sound") {}

        void PointAway() const
        {
            const TScreenPoint rest = RestingPointer(FXvfb.Size());
            FXvfb.MovePointer(rest.X, rest.Y);
        }

        fs::path FSoundDirectory;
    };

    TEST_F(TSoundTest, TonesAlternateEarsWhileTheSweepRunsAndStopWithIt)
    {
        const TSoundServer sound(FSoundDirectory);
        FRun.Environment().push_back(sound.ServerVariable());
        WriteTextFile(FRun.SettingsBesideExe(), "[Pref]\nNum=5\nRate=10\n");
        StartShown({"--sound"});
        PointAway();
        FXvfb.TypeKey(XK_s, TModifier::Control);

        // Five lamps at 40 ms a step: an end every 160 ms; tones further apart than three ends
        // have a stall of the machine between them.
        constexpr long ThreeEnds = SoundSampleRate * 480 / 1000;
        ASSERT_TRUE(WaitUntil([&] { return sound.Tones().size() >= 6; }, 10s)) << sound.Tones().size() << " tones";
        FXvfb.TypeKey(XK_s, TModifier::Control);
        // The stop counts from when the window shows it: on a busy machine the key may be
        // handled well after it was typed, and the tones until then are the sweep's own.
        const TLampRow row = FiveLampRow();
        ASSERT_TRUE(WaitUntil([&] { return LitLampsNow(row).empty(); }, 10s)) << "the sweep never stopped";
        const long stoppedAt = sound.RecordedFrames();
        // The recorder runs in real time: wait until it holds most of a second more.
        ASSERT_TRUE(WaitUntil([&] { return sound.RecordedFrames() >= stoppedAt + SoundSampleRate * 8 / 10; }, 10s));
        const auto tones = sound.Tones();
        EXPECT_TRUE(Alternates(tones, ThreeEnds)) << Describe(tones);
        // A tone under way at the stop may still be heard; none may begin later.
        for (const TRecordedTone& tone : tones) {
            EXPECT_LT(tone.Start, stoppedAt + SoundSampleRate / 5) << tone.Ear << " tone after the stop";
        }
    }

    TEST_F(TSoundTest, ASetOfThreePassesStopsByItself)
    {
        WriteTextFile(FRun.SettingsBesideExe(), "[Pref]\nNum=5\n");
        const pid_t pid = StartShown({"--passes", "3"});
        PointAway();
        FXvfb.TypeKey(XK_s, TModifier::Control);
        const TLampRow row = FiveLampRow();
        ASSERT_TRUE(WaitUntil([&] { return LitLampsNow(row) == std::vector<int>{0}; }, 5s)) << "no start";
        const std::vector<std::vector<int>> seen = WatchSweepUntilDark(FXvfb, row, 10s);
        ASSERT_TRUE(seen.back().empty()) << "the sweep did not stop";
        const std::vector<std::vector<int>> expected{{0}, {1}, {2}, {3}, {4}, {3}, {2},
                                                     {1}, {0}, {1}, {2}, {3}, {4}, {}};
        EXPECT_EQ(seen, expected) << "lamps lit, in the order seen";
        EXPECT_TRUE(FRun.Running(pid));
    }

    TEST_F(TSoundTest, WithoutASoundServerTheSweepRunsAsBefore)
    {
        FRun.Environment().push_back("PULSE_SERVER=unix:" + (FSoundDirectory / "nothing-here").string());
        WriteTextFile(FRun.SettingsBesideExe(), "[Pref]\nNum=5\nRate=10\n");
        const pid_t pid = StartShown({"--sound"});
        PointAway();
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitUntil([&] { return LitLampsNow(FiveLampRow()) == std::vector<int>{0}; }, 5s)) << "no start";
        const auto seen = WatchSweep(FiveLampRow(), 4);
        const std::vector<std::vector<int>> expected{{0}, {1}, {2}, {3}, {4}};
        EXPECT_EQ(seen, expected);
        FRun.Signal(pid, SIGTERM);
        EXPECT_EQ(FRun.WaitForExit(pid), 0);
    }

} // namespace
} // namespace E2e
