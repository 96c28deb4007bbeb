#pragma once

#include "lightbar/Host.h"

#include <chrono>
#include <optional>

// The next cue's tone on its way into the stream, apart from the device: told ahead, placed at
// the last wake that can still put it at its moment, and not placed again when the step's own
// cue comes. A tone in the stream cannot be taken back.
class TCuePlan {
public:
    using TClock = std::chrono::steady_clock;

    struct TPlannedTone {
        TCueSide Side;
        TTone Tone;
        TClock::time_point At; // heard from then on
    };

    // The next cue, told ahead (again and again: the host tells it after every call). A tone
    // placed for the same step keeps its place; any other replaces what was told.
    void Expect(const TPlannedTone& tone);
    // No cue is coming now: what was told and not placed is dropped.
    void ExpectNothing();
    // The step's own cue: the tone to place now, or nothing when it was placed ahead.
    std::optional<TPlannedTone> Play(const TPlannedTone& tone);
    // The tone told and not yet placed.
    const TPlannedTone* Waiting() const { return FNext && !FPlaced ? &*FNext : nullptr; }
    // The waiting tone went into the stream.
    void Placed() { FPlaced = FNext.has_value(); }
    // The stream stopped: nothing is waiting or placed.
    void Clear();

private:
    std::optional<TPlannedTone> FNext;
    bool FPlaced = false;
};
