// The opt-in tones and set limit, heard from a private sound server's null sink.
#include "Fixture.h"
#include "SettingsFile.h"

#include "tests/support/ChildProcess.h"

#include <X11/keysym.h>
#include <signal.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace E2e {
namespace {

    namespace fs = std::filesystem;
    using namespace Layout;

    constexpr int SampleRate = 48000;

    // A sound server of the test's own (PulseAudio with one null sink) and a recording of
    // everything played into it, as raw 16-bit stereo.
    class TSoundServer {
    public:
        explicit TSoundServer(const fs::path& directory) : FDirectory(directory), FSocket(directory / "native")
        {
            fs::create_directories(directory / "runtime");
            fs::permissions(directory / "runtime", fs::perms::owner_all);
            const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=" + directory.string(),
                                                       "XDG_RUNTIME_DIR=" + (directory / "runtime").string()};
            FServer = SpawnChild({{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                   "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + FSocket.string(),
                                   "-L", "module-null-sink sink_name=cues rate=48000"},
                                  environment,
                                  (directory / "server.log").string()});
            if (!WaitUntil([&] { return fs::exists(FSocket); }, 10s)) {
                throw std::runtime_error("the sound server did not start");
            }
            std::vector<std::string> recorderEnvironment = environment;
            recorderEnvironment.push_back(ServerVariable());
            FRecorder = SpawnChild({{"sh", "-c",
                                     "exec parec -d cues.monitor --format=s16le --rate=48000 --channels=2 --raw > "
                                         + Recording().string()},
                                    recorderEnvironment,
                                    (directory / "recorder.log").string()});
        }

        ~TSoundServer()
        {
            StopChild(FRecorder);
            StopChild(FServer);
        }

        TSoundServer(const TSoundServer&) = delete;
        TSoundServer& operator=(const TSoundServer&) = delete;

        std::string ServerVariable() const { return "PULSE_SERVER=unix:" + FSocket.string(); }
        fs::path Recording() const { return FDirectory / "recording.raw"; }
        long RecordedFrames() const
        {
            std::error_code error;
            const auto bytes = fs::file_size(Recording(), error);
            return error ? 0 : long(bytes / 4);
        }

        // The tones recorded so far: which ear each was in, and where it began, in samples.
        std::vector<std::pair<char, long>> Tones() const
        {
            std::ifstream file(Recording(), std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            std::vector<std::pair<char, long>> tones;
            constexpr long Window = SampleRate / 1000; // 1 ms
            char previous = '-';
            const long frames = long(bytes.size() / 4);
            for (long start = 0; start + Window <= frames; start += Window) {
                const char ear = EarOf(bytes, start, Window);
                if (ear != previous && ear != '-') {
                    tones.emplace_back(ear, start);
                }
                previous = ear;
            }
            return tones;
        }

    private:
        static char EarOf(const std::vector<char>& bytes, long start, long count)
        {
            std::array<int, 2> loudest{0, 0};
            for (long frame = start; frame < start + count; ++frame) {
                for (std::size_t channel = 0; channel < 2; ++channel) {
                    std::int16_t sample = 0;
                    std::memcpy(&sample, &bytes[std::size_t(frame) * 4 + channel * 2], 2);
                    loudest[channel] = std::max(loudest[channel], std::abs(int(sample)));
                }
            }
            constexpr int Audible = 1000;
            if (loudest[0] > Audible && loudest[1] <= Audible) {
                return 'L';
            }
            if (loudest[1] > Audible && loudest[0] <= Audible) {
                return 'R';
            }
            return loudest[0] > Audible ? 'B' : '-';
        }

        fs::path FDirectory;
        fs::path FSocket;
        pid_t FServer = -1;
        pid_t FRecorder = -1;
    };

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

    bool Alternates(const std::vector<std::pair<char, long>>& tones)
    {
        for (std::size_t i = 0; i < tones.size(); ++i) {
            if (tones[i].first != 'L' && tones[i].first != 'R') {
                return false;
            }
            if (i > 0 && tones[i].first == tones[i - 1].first) {
                return false;
            }
        }
        return true;
    }

    TEST_F(TSoundTest, TonesAlternateEarsWhileTheSweepRunsAndStopWithIt)
    {
        const TSoundServer sound(FSoundDirectory);
        FRun.Environment().push_back(sound.ServerVariable());
        WriteTextFile(FRun.SettingsBesideExe(), "[Pref]\nNum=5\nRate=10\n");
        StartShown({"--sound"});
        PointAway();
        FXvfb.TypeKey(XK_s, TModifier::Control);

        // Five lamps at 40 ms a step: an end every 160 ms.
        ASSERT_TRUE(WaitUntil([&] { return sound.Tones().size() >= 6; }, 10s)) << sound.Tones().size() << " tones";
        FXvfb.TypeKey(XK_s, TModifier::Control);
        const long stoppedAt = sound.RecordedFrames();
        // The recorder runs in real time: wait until it holds most of a second more.
        ASSERT_TRUE(WaitUntil([&] { return sound.RecordedFrames() >= stoppedAt + SampleRate * 8 / 10; }, 10s));
        const auto tones = sound.Tones();
        EXPECT_TRUE(Alternates(tones));
        // A tone under way at the stop may still be heard; none may begin later.
        for (const auto& [ear, start] : tones) {
            EXPECT_LT(start, stoppedAt + SampleRate / 5) << ear << " tone after the stop";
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
        std::vector<std::vector<int>> seen;
        const bool stopped = WaitUntil(
            [&] {
                const std::vector<int> lit = LitLampsNow(row);
                if (seen.empty() || seen.back() != lit) {
                    seen.push_back(lit);
                }
                return lit.empty();
            },
            10s);
        ASSERT_TRUE(stopped) << "the sweep did not stop";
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
