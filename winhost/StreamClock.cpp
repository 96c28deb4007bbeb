/*
 * Estimates when a stream's frame 0 was taken from readings of its taken-frame count, and converts
 * between frames and clock times from that one value. Restart discards the earlier readings; each
 * accepted Read may move the estimate, and with it both conversions.
 */
#include "winhost/StreamClock.h"

#include <algorithm>

TStreamClock::TStreamClock(int rate, TClock::duration latency) : FRate(rate), FLatency(latency)
{}

void TStreamClock::Restart(TClock::time_point now)
{
    FStart = now;
    FCount = 0;
    FNext = 0;
    FLastTaken = 0;
}

void TStreamClock::Read(TClock::time_point now, std::int64_t taken)
{
    if (taken <= FLastTaken)
        return;
    FLastTaken = taken;
    FStarts[FNext] = now - Span(taken);
    FNext = (FNext + 1) % Window;
    FCount = std::min(FCount + 1, Window);
    // Until the ring is full, only its first FCount slots belong to this stream; the others may
    // hold starts from before Restart.
    FStart = *std::min_element(FStarts.begin(), FStarts.begin() + std::ptrdiff_t(FCount));
}

TStreamClock::TClock::time_point TStreamClock::HeardAt(std::int64_t frame) const
{
    return FStart + Span(frame) + FLatency;
}

std::int64_t TStreamClock::FrameHeardAt(TClock::time_point at) const
{
    const std::chrono::nanoseconds since = at - FLatency - FStart;
    // Whole seconds apart, so that a long run does not overflow.
    const std::int64_t seconds = since.count() / 1'000'000'000;
    const std::int64_t rest = since.count() % 1'000'000'000;
    return seconds * FRate + rest * FRate / 1'000'000'000;
}

TStreamClock::TClock::duration TStreamClock::Span(std::int64_t frames) const
{
    const std::int64_t seconds = frames / FRate;
    // At a rate of 48000, 72000 frames give 1 s with 24000 left over, which adds 500 ms.
    const std::int64_t rest = frames % FRate;
    return std::chrono::seconds(seconds) + std::chrono::nanoseconds(rest * 1'000'000'000 / FRate);
}
