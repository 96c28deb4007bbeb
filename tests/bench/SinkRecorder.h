#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

using TClock = std::chrono::steady_clock;

// A PulseAudio server of the benchmark's own with one null sink, "cues", at 48 kHz, on a socket
// in a private directory; stopped and its directory removed at the end.
class TSoundServer {
public:
    TSoundServer();
    ~TSoundServer();
    TSoundServer(const TSoundServer&) = delete;
    TSoundServer& operator=(const TSoundServer&) = delete;

    // For PULSE_SERVER, and for the recorder.
    std::string Address() const;
    pid_t Pid() const { return FPid; }

private:
    std::filesystem::path FDirectory;
    pid_t FPid = -1;
};

// A tone's first sample at or above a fixed level after at least 10 ms below it, in one channel.
struct TToneOnset {
    TClock::time_point Time;
    int Channel = 0; // 0 left, 1 right
};

// How the recording's sample index was tied to steady_clock: from readings of the record stream's
// timing, each taken in the middle of its round trip to the server.
struct TClockTie {
    int Readings = 0;
    double RoundTripMedianMs = 0;
    double RoundTripMaxMs = 0;
    double ResidualP95Ms = 0; // |reading - fitted line|, 95th percentile
    double ResidualMaxMs = 0;
    double DriftPpm = 0;             // the sink's clock against steady_clock
    double ArrivalAheadMedianMs = 0; // how long before it is heard a sample reaches the recorder
    double FragmentMedianMs = 0;     // the size of the pieces the recording arrives in
    double SinkLatencyMedianMs = 0;  // what the sink reports: how far ahead of playing it renders
    double SinkLatencyMaxMs = 0;
};

// Records the null sink's monitor through libpulse on a thread of its own and finds the tones'
// onsets in it as it goes, keeping no samples. Times are when the sink plays the sample, on
// steady_clock (CLOCK_MONOTONIC, as the program's and the screen reads' times).
class TSinkRecorder {
public:
    explicit TSinkRecorder(const std::string& server);
    ~TSinkRecorder();
    TSinkRecorder(const TSinkRecorder&) = delete;
    TSinkRecorder& operator=(const TSinkRecorder&) = delete;

    // The moment up to which the sink's output has been recorded, once the tie is known.
    std::optional<TClock::time_point> RecordedUntil() const;
    // Every onset so far, timed by the tie as it stands now (best at the end of a run).
    std::vector<TToneOnset> Onsets() const;
    TClockTie Tie() const;
    // As the last reading had it. Until a stream asks for less, a fresh null sink renders seconds
    // ahead: a program's stream waits behind that, and the recording cannot be tied to the clock.
    double SinkLatencyMs() const;

private:
    struct TState;
    std::unique_ptr<TState> F;
};

} // namespace Bench
