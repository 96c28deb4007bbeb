/*
 * Runs a private sound server with a recorder on it, and turns the raw recording into a list of
 * tones. The constructor starts the server, waits for its socket and only then starts the
 * recorder, which connects through that socket. RecordedFrames and Tones read the growing file
 * afresh at each call, so they can be used while a program is still playing. Alternates and
 * Describe work on the list that Tones returns.
 */
#include "tests/support/SoundServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/Wait.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace TestSupport {

namespace {

    // The ear that hears a stretch of the recording, or '-' for silence.
    char EarOf(const std::vector<char>& bytes, long start, long count)
    {
        std::array<int, 2> loudest{0, 0};
        for (long frame = start; frame < start + count; ++frame) {
            for (std::size_t channel = 0; channel < 2; ++channel) {
                std::int16_t sample = 0;
                // A frame is 4 bytes, left sample first: the right sample of frame 10 starts at
                // byte 42.
                std::memcpy(&sample, &bytes[std::size_t(frame) * 4 + channel * 2], 2);
                loudest[channel] = std::max(loudest[channel], std::abs(int(sample)));
            }
        }
        // A peak of exactly 1000 still counts as silence.
        constexpr int Audible = 1000;
        if (loudest[0] > Audible && loudest[1] <= Audible) {
            return 'L';
        }
        if (loudest[1] > Audible && loudest[0] <= Audible) {
            return 'R';
        }
        // Here both channels are audible or neither is, so testing one is enough.
        return loudest[0] > Audible ? 'B' : '-';
    }

} // namespace

TSoundServer::TSoundServer(const fs::path& directory) : FDirectory(directory), FSocket(directory / "native")
{
    fs::create_directories(directory / "runtime");
    fs::permissions(directory / "runtime", fs::perms::owner_all);
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=" + directory.string(),
                                               "XDG_RUNTIME_DIR=" + (directory / "runtime").string()};
    // The server stays in the foreground, so FServer is the pid of the server itself. It loads
    // just the two modules named here, and a negative idle time keeps it running while no client
    // is connected.
    FServer = SpawnChild({{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "-L",
                           "module-native-protocol-unix auth-anonymous=1 socket=" + FSocket.string(), "-L",
                           "module-null-sink sink_name=cues rate=48000"},
                          environment,
                          (directory / "server.log").string()});
    if (!WaitUntil([&] { return fs::exists(FSocket); }, 10s)) {
        // The destructor doesn't run when a constructor throws, so the server has to be stopped
        // here.
        StopChild(FServer);
        throw std::runtime_error("the sound server did not start");
    }
    std::vector<std::string> recorderEnvironment = environment;
    recorderEnvironment.push_back(ServerVariable());
    // A recorder that asks for little latency keeps the null sink working in small blocks, as a
    // sound card does; otherwise it renders far ahead, and a stream that starts meanwhile is told
    // for a while that nothing of it has played.
    FRecorder = SpawnChild({{"sh", "-c",
                             "exec parec -d cues.monitor --latency-msec=10 --format=s16le --rate=48000 --channels=2 "
                             "--raw > "
                                 + Recording().string()},
                            recorderEnvironment,
                            (directory / "recorder.log").string()});
}

TSoundServer::~TSoundServer()
{
    // The recorder goes first, as it is a client of the server.
    StopChild(FRecorder);
    StopChild(FServer);
}

std::string TSoundServer::ServerVariable() const
{
    return "PULSE_SERVER=unix:" + FSocket.string();
}

long TSoundServer::RecordedFrames() const
{
    std::error_code error;
    const auto bytes = fs::file_size(Recording(), error);
    // A file that doesn't exist yet counts as 0 frames, and the division drops a frame only partly
    // written.
    return error ? 0 : long(bytes / 4);
}

std::vector<TRecordedTone> TSoundServer::Tones() const
{
    std::ifstream file(Recording(), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<TRecordedTone> tones;
    constexpr long Window = SoundSampleRate / 1000;
    char previous = '-';
    const long frames = long(bytes.size() / 4);
    // Windows are 48 frames long, so each start is a multiple of 48; an incomplete last window is
    // left out. Windows heard as '-', L, L, R give L@48 and R@144.
    for (long start = 0; start + Window <= frames; start += Window) {
        const char ear = EarOf(bytes, start, Window);
        if (ear != previous && ear != '-') {
            tones.push_back({ear, start});
        }
        // Silence is remembered too, so the same ear after a pause counts as a new tone.
        previous = ear;
    }
    return tones;
}

// An empty list passes, so a caller that expects sound must check for tones itself. With within at
// 48000, L@0 and L@48000 fail, while L@0 and L@48001 pass.
bool Alternates(const std::vector<TRecordedTone>& tones, long within)
{
    for (std::size_t i = 0; i < tones.size(); ++i) {
        if (tones[i].Ear != 'L' && tones[i].Ear != 'R') {
            return false;
        }
        if (i > 0 && tones[i].Ear == tones[i - 1].Ear && tones[i].Start - tones[i - 1].Start <= within) {
            return false;
        }
    }
    return true;
}

std::string Describe(const std::vector<TRecordedTone>& tones)
{
    std::string text;
    for (const TRecordedTone& tone : tones) {
        text += std::string(text.empty() ? "" : " ") + tone.Ear + "@" + std::to_string(tone.Start);
    }
    return text;
}

} // namespace TestSupport
