#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

// When each frame of a running output stream is heard, from readings of how many frames the
// audio engine has taken from it. The engine takes a period's frames at a time and is read only
// when this side wakes after that, a little late by a varying amount, so each reading puts the
// stream's start at its true time or later: the earliest of the recent readings is kept. Only
// recent ones, so that an engine whose clock drifts from this one is followed.
class TStreamClock {
public:
    using TClock = std::chrono::steady_clock;

    // latency: from a frame's being taken to its being heard, as the engine reports it.
    TStreamClock(int rate, TClock::duration latency);

    // The stream starts now, from frame 0: the start is taken as now until a reading says more.
    void Restart(TClock::time_point now);
    // By `now` the engine had taken `taken` frames. A reading with nothing taken since the last
    // one is left out: an engine that has not begun, or that waits, says nothing of its pace.
    void Read(TClock::time_point now, std::int64_t taken);

    TClock::time_point HeardAt(std::int64_t frame) const;
    // The frame heard at `at`; before the start it is negative.
    std::int64_t FrameHeardAt(TClock::time_point at) const;

private:
    static constexpr std::size_t Window = 25; // readings: a quarter of a second at 10 ms

    TClock::duration Span(std::int64_t frames) const;

    int FRate;
    TClock::duration FLatency;
    TClock::time_point FStart; // when frame 0 was taken
    std::array<TClock::time_point, Window> FStarts{};
    std::size_t FCount = 0;
    std::size_t FNext = 0;
    std::int64_t FLastTaken = 0;
};
