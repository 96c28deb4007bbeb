#pragma once

#include "lightbar/Host.h"

#include <chrono>
#include <memory>
#include <optional>

// The end-of-row tones on Windows, through WASAPI in shared mode (the system's own libraries:
// nothing is shipped beside the program). A thread of its own, made when the window is created
// with sound on, owns every audio object and waits on two events: one for the window's requests,
// one the engine sets each device period while the stream runs. It opens the default device's
// stream then, so that the window never waits on the device and the sound server has settled
// by the first sweep; a sweep starts the stream and a stop stops it. While running it is kept fed
// with silence ahead (TAudioStream). What is written is heard some tens of milliseconds later,
// more than a step's pixels take to show: so the next cue is told ahead (Expect), and its tone
// goes into the stream at the frame heard when it is due, at the last wake that can still put
// it there; the step's own cue then finds it placed. A cue that was not told ahead goes in the
// moment it is asked, as soon as the stream can play it. The window's side only queues a request
// and sets the event. Without a device, or on any failure, it stays silent and says nothing.
class THostAudio {
public:
    using TClock = std::chrono::steady_clock;

    THostAudio();
    ~THostAudio();
    THostAudio(const THostAudio&) = delete;
    THostAudio& operator=(const THostAudio&) = delete;

    // Opens the stream on the audio thread, without waiting for it, and leaves it stopped.
    void Open();
    // Opens the stream if need be and starts it, without waiting.
    void Prepare();
    // The tone wholly in one ear, heard from `at` on; dropped while there is no stream.
    void Play(TCueSide side, const TTone& tone, TClock::time_point at);
    // The next cue, to be heard from `at` on, or none. Called as often as liked: only a change
    // is passed on. A tone already in the stream cannot be taken back; if the cue then moves
    // (a new speed in its last few tens of milliseconds), the step's cue is heard twice.
    void Expect(const std::optional<TCue>& cue, TClock::time_point at);
    // Silences what sounds or waits (Stop and Reset), and rests the stream until the next Prepare.
    void Stop();

private:
    struct TState;
    // Makes the audio thread if there is none yet. False when it cannot be made.
    bool Launch();
    std::unique_ptr<TState> F;
    // The window's side: what was last told to Expect.
    std::optional<TCue> FExpected;
    TClock::time_point FExpectedAt;
};
