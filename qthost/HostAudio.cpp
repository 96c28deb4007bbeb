#include "qthost/HostAudio.h"

#include "lightbar/ToneSamples.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TClock = THostAudio::TClock;

constexpr std::uint32_t SampleRate = 48000;
constexpr std::uint8_t Channels = 2;
constexpr std::size_t FrameBytes = Channels * sizeof(std::int16_t);
constexpr pa_sample_spec SampleSpec{PA_SAMPLE_S16LE, SampleRate, Channels};
// The stream's buffer, and how much of it is consumed between the server's requests for more:
// the device renders no more than about (60 - 2 x 20) / 2 = 10 ms ahead, so a tone asked for a
// few ms ahead is late by little even on a server that cannot rewrite what it has rendered;
// and the program is woken about 50 times a second while the stream runs, not more.
constexpr pa_usec_t TargetLengthUs = 60000;
constexpr pa_usec_t RequestUs = 20000;
// Two readings of the timing that agree this closely are trusted; until then they come quickly,
// afterwards only often enough to follow a device whose clock drifts against the system's.
constexpr auto Agreement = 1ms;
constexpr pa_usec_t SettlingReadingUs = 10000;
constexpr pa_usec_t SteadyReadingUs = 1000000;
// A device this much slower than any wait (Bluetooth) is not asked to rewrite what it has rendered.
constexpr auto FarDeviceLatency = 50ms;
// A reading whose round trip took longer is too vague to place a tone by.
constexpr auto LongestRoundTrip = 4ms;

std::vector<std::int16_t> MakeTone(TCueSide side, const TTone& tone)
{
    const std::vector<float> wave = ToneSamples(tone, int(SampleRate));
    std::vector<std::int16_t> samples(wave.size() * Channels, 0);
    const std::size_t channel = side == TCueSide::Left ? 0 : 1;
    for (std::size_t i = 0; i < wave.size(); ++i)
        samples[i * Channels + channel] = std::int16_t(std::lround(32767.0 * wave[i]));
    return samples;
}

void Release(pa_operation* operation)
{
    if (operation != nullptr)
        pa_operation_unref(operation);
}

std::uint32_t BytesOf(pa_usec_t microseconds)
{
    return std::uint32_t(pa_usec_to_bytes(microseconds, &SampleSpec) / FrameBytes * FrameBytes);
}

TClock::duration DurationOfFrames(std::int64_t frames)
{
    return std::chrono::duration_cast<TClock::duration>(std::chrono::nanoseconds(frames * 1'000'000'000 / SampleRate));
}

std::int64_t FramesIn(TClock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count() * SampleRate / 1'000'000'000;
}

} // namespace

struct THostAudio::TState {
    pa_threaded_mainloop* Loop = nullptr;
    pa_context* Context = nullptr;
    // From here on guarded by the loop's lock.
    pa_stream* Stream = nullptr;
    pa_time_event* NextReading = nullptr;
    bool Ready = false;
    bool Running = false; // uncorked for a sweep
    // Where the stream's samples meet steady_clock: frame n is heard at IndexZeroAt + n / rate.
    // Unknown from each uncork until two readings taken since agree.
    std::optional<TClock::time_point> IndexZeroAt;
    std::optional<TClock::time_point> LastReading;
    // A reading asked for before the last cork or uncork describes a stream that is no more.
    unsigned Epoch = 0;
    bool ReadingPending = false;
    TClock::time_point ReadingAskedAt;
    unsigned ReadingEpoch = 0;
    // The samples of the tone last asked for, made once rather than at every cue.
    TTone MadeTone{0, 0};
    std::vector<std::int16_t> Tones[2];

    // Everything below runs with the loop's lock held.
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnReadingDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);
    void OpenStream();
    void Run(bool run);
    void AskTiming();
    void TakeReading(TClock::time_point answeredAt);
    void ReadAgainIn(pa_usec_t microseconds);
    void Write(const std::vector<std::int16_t>& samples, TClock::time_point at);
};

void THostAudio::TState::OnContextState(pa_context* context, void* self)
{
    if (pa_context_get_state(context) == PA_CONTEXT_READY)
        static_cast<TState*>(self)->OpenStream();
}

void THostAudio::TState::OpenStream()
{
    Stream = pa_stream_new(Context, "Vislamp cues", &SampleSpec, nullptr);
    if (Stream == nullptr)
        return;
    pa_stream_set_state_callback(Stream, OnStreamState, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    buffer.tlength = BytesOf(TargetLengthUs);
    buffer.prebuf = 0; // never waits for data: the read index moves on with the device's clock
    buffer.minreq = BytesOf(RequestUs);
    buffer.fragsize = std::uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (Running ? 0 : PA_STREAM_START_CORKED));
    pa_stream_connect_playback(Stream, nullptr, &buffer, flags, nullptr, nullptr);
}

void THostAudio::TState::OnStreamState(pa_stream* stream, void* self)
{
    auto* state = static_cast<TState*>(self);
    state->Ready = pa_stream_get_state(stream) == PA_STREAM_READY;
    // Stopped while it connected uncorked.
    if (state->Ready && !state->Running)
        Release(pa_stream_cork(stream, 1, nullptr, nullptr));
    state->AskTiming();
}

void THostAudio::TState::Run(bool run)
{
    Running = run;
    ++Epoch;
    IndexZeroAt.reset();
    LastReading.reset();
    if (Stream == nullptr || !Ready)
        return;
    if (!run)
        Release(pa_stream_flush(Stream, nullptr, nullptr));
    Release(pa_stream_cork(Stream, run ? 0 : 1, nullptr, nullptr));
    if (run)
        AskTiming();
}

// The server answers requests in order, so a reading asked for after an uncork sees it done.
void THostAudio::TState::AskTiming()
{
    if (ReadingPending || !Ready || !Running)
        return;
    ReadingPending = true;
    ReadingAskedAt = TClock::now();
    ReadingEpoch = Epoch;
    Release(pa_stream_update_timing_info(Stream, OnTiming, this));
}

void THostAudio::TState::OnTiming(pa_stream*, int success, void* self)
{
    auto* state = static_cast<TState*>(self);
    const TClock::time_point answeredAt = TClock::now();
    state->ReadingPending = false;
    if (!state->Running)
        return;
    if (success != 0 && state->ReadingEpoch == state->Epoch)
        state->TakeReading(answeredAt);
    state->ReadAgainIn(state->IndexZeroAt ? SteadyReadingUs : SettlingReadingUs);
}

// The server read up to read_index at the moment of the reading, and what it has read is heard
// sink_usec later; that moment is taken as the middle of the round trip.
void THostAudio::TState::TakeReading(TClock::time_point answeredAt)
{
    const pa_timing_info* timing = pa_stream_get_timing_info(Stream);
    if (timing == nullptr || timing->read_index_corrupt != 0 || answeredAt - ReadingAskedAt > LongestRoundTrip)
        return;
    const TClock::time_point readAt = ReadingAskedAt + (answeredAt - ReadingAskedAt) / 2;
    const TClock::time_point zeroAt = readAt + std::chrono::microseconds(timing->sink_usec)
        - DurationOfFrames(timing->read_index / std::int64_t(FrameBytes));
    if (LastReading && std::chrono::abs(zeroAt - *LastReading) <= Agreement)
        IndexZeroAt = zeroAt;
    LastReading = zeroAt;
}

void THostAudio::TState::OnReadingDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
{
    static_cast<TState*>(self)->AskTiming();
}

void THostAudio::TState::ReadAgainIn(pa_usec_t microseconds)
{
    if (NextReading == nullptr)
        NextReading = pa_context_rttime_new(Context, pa_rtclock_now() + microseconds, OnReadingDue, this);
    else
        pa_context_rttime_restart(Context, NextReading, pa_rtclock_now() + microseconds);
}

// At the frame heard at `at`, or at the one heard now when that has passed; the server rewrites
// what it has rendered but not yet played for that. Before the timing is known, and on a device
// far slower than the wait (a Bluetooth headset, 100 ms and more, on a server that cannot rewrite
// that much), the tone goes ahead of the server's read position by the wait less the device's
// latency: heard whole, late by as much as the device is slower than the wait.
void THostAudio::TState::Write(const std::vector<std::int16_t>& samples, TClock::time_point at)
{
    const std::size_t bytes = samples.size() * sizeof(std::int16_t);
    const TClock::time_point now = TClock::now();
    const pa_timing_info* timing = pa_stream_get_timing_info(Stream);
    const auto latency = std::chrono::microseconds(timing != nullptr ? timing->sink_usec : 0);
    if (!IndexZeroAt || latency > FarDeviceLatency) {
        const auto ahead = std::max(FramesIn(at - now - latency), std::int64_t(0));
        pa_stream_write(Stream, samples.data(), bytes, nullptr, ahead * std::int64_t(FrameBytes),
                        PA_SEEK_RELATIVE_ON_READ);
        return;
    }
    const std::int64_t frame = FramesIn(std::max(at, now) - *IndexZeroAt);
    pa_stream_write(Stream, samples.data(), bytes, nullptr, frame * std::int64_t(FrameBytes), PA_SEEK_ABSOLUTE);
}

THostAudio::THostAudio() : F(std::make_unique<TState>())
{}

THostAudio::~THostAudio()
{
    if (F->Loop == nullptr)
        return;
    pa_threaded_mainloop_stop(F->Loop);
    if (F->NextReading != nullptr)
        pa_threaded_mainloop_get_api(F->Loop)->time_free(F->NextReading);
    if (F->Stream != nullptr) {
        pa_stream_disconnect(F->Stream);
        pa_stream_unref(F->Stream);
    }
    if (F->Context != nullptr) {
        pa_context_disconnect(F->Context);
        pa_context_unref(F->Context);
    }
    pa_threaded_mainloop_free(F->Loop);
}

void THostAudio::Open()
{
    if (F->Loop != nullptr)
        return;
    F->Loop = pa_threaded_mainloop_new();
    if (F->Loop == nullptr)
        return;
    F->Context = pa_context_new(pa_threaded_mainloop_get_api(F->Loop), "Vislamp");
    if (F->Context == nullptr)
        return;
    pa_context_set_state_callback(F->Context, TState::OnContextState, F.get());
    // No server: the context fails on its own, and every cue is dropped.
    if (pa_context_connect(F->Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return;
    pa_threaded_mainloop_start(F->Loop);
}

void THostAudio::Prepare()
{
    Open();
    if (F->Loop == nullptr)
        return;
    pa_threaded_mainloop_lock(F->Loop);
    F->Run(true);
    pa_threaded_mainloop_unlock(F->Loop);
}

void THostAudio::Play(TCueSide side, const TTone& tone, TClock::time_point at)
{
    if (F->Loop == nullptr)
        return;
    if (tone != F->MadeTone) {
        F->Tones[0] = MakeTone(TCueSide::Left, tone);
        F->Tones[1] = MakeTone(TCueSide::Right, tone);
        F->MadeTone = tone;
    }
    pa_threaded_mainloop_lock(F->Loop);
    if (F->Stream != nullptr && F->Ready && F->Running)
        F->Write(F->Tones[side == TCueSide::Left ? 0 : 1], at);
    pa_threaded_mainloop_unlock(F->Loop);
}

void THostAudio::Stop()
{
    if (F->Loop == nullptr)
        return;
    pa_threaded_mainloop_lock(F->Loop);
    F->Run(false);
    pa_threaded_mainloop_unlock(F->Loop);
}
