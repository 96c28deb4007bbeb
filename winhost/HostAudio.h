#pragma once

#include "lightbar/Host.h"

#include <chrono>
#include <memory>

// The end-of-row tones on Windows, through WASAPI in shared mode (the system's own libraries:
// nothing is shipped beside the program). A thread of its own, made at the first sweep with
// sound, owns every audio object and waits on two events: one for the window's requests, one
// the engine sets each device period while the stream runs. It opens the default device's
// stream when a sweep starts, so that the window never waits on the device, keeps it fed with
// silence two periods ahead (TAudioStream), and places each tone in it the moment it is asked,
// with the frames queued and the engine's latency taken out of the wait rather than added. The
// window's side only queues a request and sets the event. Without a device, or on any failure,
// it stays silent and says nothing.
class THostAudio {
public:
    using TClock = std::chrono::steady_clock;

    THostAudio();
    ~THostAudio();
    THostAudio(const THostAudio&) = delete;
    THostAudio& operator=(const THostAudio&) = delete;

    // Opens and starts the stream on the audio thread, without waiting for it.
    void Prepare();
    // The tone wholly in one ear, heard from `at` on; dropped while there is no stream.
    void Play(TCueSide side, const TTone& tone, TClock::time_point at);
    // Silences what sounds or waits (Stop and Reset), and rests the stream until the next Prepare.
    void Stop();

private:
    struct TState;
    std::unique_ptr<TState> F;
};
