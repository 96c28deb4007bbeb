#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

inline constexpr int SoundSampleRate = 48000;

// One tone heard in a recording: the ear ('L' or 'R'; 'B' for both) and its first frame.
struct TRecordedTone {
    char Ear;
    long Start;
    friend bool operator==(const TRecordedTone&, const TRecordedTone&) = default;
};

// A sound server of the test's own (PulseAudio with one null sink, in the directory given) and
// a recording of everything played into it, as raw 16-bit stereo at SoundSampleRate. A program
// plays into it when its environment holds ServerVariable(). Throws when the server never starts.
class TSoundServer {
public:
    explicit TSoundServer(const std::filesystem::path& directory);
    ~TSoundServer();
    TSoundServer(const TSoundServer&) = delete;
    TSoundServer& operator=(const TSoundServer&) = delete;

    std::string ServerVariable() const;
    long RecordedFrames() const;
    // The tones recorded so far, in order: each begins where the ear heard changes from silence
    // or from the other ear, read in windows of 1 ms.
    std::vector<TRecordedTone> Tones() const;

private:
    std::filesystem::path Recording() const { return FDirectory / "recording.raw"; }

    std::filesystem::path FDirectory;
    std::filesystem::path FSocket;
    pid_t FServer = -1;
    pid_t FRecorder = -1;
};

// Every tone wholly in one ear, and never the same ear twice in a row. Two tones more than
// `within` frames apart are not compared: the machine stalled between them (a second without a
// tone was seen at load 12), and the ends the sweep caught up over meanwhile may go unheard.
bool Alternates(const std::vector<TRecordedTone>& tones, long within);
// "L@1234 R@9000 ...", the ear and first frame of each, for a failure's message.
std::string Describe(const std::vector<TRecordedTone>& tones);

} // namespace TestSupport
