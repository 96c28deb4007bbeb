#pragma once

#include "lightbar/Host.h"

#include <chrono>
#include <memory>

// The end-of-row tones on Linux, through the PulseAudio client API, which PipeWire also serves
// on current desktops (one library for both, and a null sink for the tests). While the sweep
// runs with sound one stereo stream is open; each tone is written ahead of the server's read
// position by the wait asked for less the device's latency, so that latency is taken out of the
// wait rather than added to it (when the device is slower than the wait, the tone goes at once).
// Without a sound server it stays silent and says nothing.
class THostAudio {
public:
    using TClock = std::chrono::steady_clock;

    THostAudio();
    ~THostAudio();
    THostAudio(const THostAudio&) = delete;
    THostAudio& operator=(const THostAudio&) = delete;

    // Connects and starts the stream without waiting for either.
    void Prepare();
    // The tone wholly in one ear, heard from `at` on; dropped while the stream is not ready.
    void Play(TCueSide side, const TTone& tone, TClock::time_point at);
    // Silences what sounds or waits, and rests the stream until the next Prepare.
    void Stop();

private:
    struct TState;
    std::unique_ptr<TState> F;
};
