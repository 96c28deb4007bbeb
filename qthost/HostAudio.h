#pragma once

#include "lightbar/Host.h"

#include <chrono>
#include <memory>

// The end-of-row tones on Linux, through the PulseAudio client API, which PipeWire also serves
// on current desktops (one library for both, and a null sink for the tests). One stereo stream
// is opened with the window and kept; it runs (and costs wakeups) only while the sweep does, and
// is corked in between. A running stream never waits for data (no prebuffer), so its sample
// index advances with the device's clock; readings of the server's timing tie that index to
// steady_clock, and each tone is written at the absolute index heard at the moment asked for.
// The device's latency is in those readings, so it is taken out rather than added. Without a
// sound server it stays silent and says nothing.
class THostAudio {
public:
    using TClock = std::chrono::steady_clock;

    THostAudio();
    ~THostAudio();
    THostAudio(const THostAudio&) = delete;
    THostAudio& operator=(const THostAudio&) = delete;

    // Connects and opens the stream, corked, without waiting for either.
    void Open();
    // Starts the stream (opening it first if need be) and its timing readings, without waiting.
    void Prepare();
    // The tone wholly in one ear, heard from `at` on (or at once, when `at` has passed); dropped
    // while the stream is not ready.
    void Play(TCueSide side, const TTone& tone, TClock::time_point at);
    // Silences what sounds or waits, and corks the stream until the next Prepare.
    void Stop();

private:
    struct TState;
    std::unique_ptr<TState> F;
};
