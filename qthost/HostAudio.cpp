#include "qthost/HostAudio.h"

#include "lightbar/ToneSamples.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t SampleRate = 48000;
constexpr std::uint8_t Channels = 2;
constexpr std::size_t FrameBytes = Channels * sizeof(std::int16_t);
constexpr pa_sample_spec SampleSpec{PA_SAMPLE_S16LE, SampleRate, Channels};
// The stream's own buffer: small, so that a tone is not queued behind much else.
constexpr pa_usec_t TargetLatencyUs = 30000;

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

std::int64_t BytesOf(pa_usec_t microseconds)
{
    return std::int64_t(pa_usec_to_bytes(microseconds, &SampleSpec) / FrameBytes * FrameBytes);
}

} // namespace

struct THostAudio::TState {
    pa_threaded_mainloop* Loop = nullptr;
    pa_context* Context = nullptr;
    pa_stream* Stream = nullptr; // guarded by the loop's lock from here on
    bool Ready = false;
    bool Corked = false;
    // The samples of the tone last asked for, made once rather than at every cue.
    TTone MadeTone{0, 0};
    std::vector<std::int16_t> Tones[2];

    // Everything below runs on the loop's thread, with its lock held.
    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    void OpenStream();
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
    buffer.tlength = std::uint32_t(BytesOf(TargetLatencyUs));
    buffer.prebuf = 0; // each tone plays as soon as it is written; between tones the stream runs dry
    buffer.minreq = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE
                                         | PA_STREAM_ADJUST_LATENCY | (Corked ? PA_STREAM_START_CORKED : 0));
    pa_stream_connect_playback(Stream, nullptr, &buffer, flags, nullptr, nullptr);
}

void THostAudio::TState::OnStreamState(pa_stream* stream, void* self)
{
    static_cast<TState*>(self)->Ready = pa_stream_get_state(stream) == PA_STREAM_READY;
}

THostAudio::THostAudio() : F(std::make_unique<TState>())
{}

THostAudio::~THostAudio()
{
    if (F->Loop == nullptr)
        return;
    pa_threaded_mainloop_stop(F->Loop);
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

void THostAudio::Prepare()
{
    if (F->Loop == nullptr) {
        F->Loop = pa_threaded_mainloop_new();
        if (F->Loop == nullptr)
            return;
        F->Context = pa_context_new(pa_threaded_mainloop_get_api(F->Loop), "Vislamp");
        if (F->Context == nullptr)
            return;
        pa_context_set_state_callback(F->Context, TState::OnContextState, F.get());
        // No server: the context fails on its own, and every cue is dropped.
        if (pa_context_connect(F->Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
            || pa_threaded_mainloop_start(F->Loop) < 0)
            return;
    }
    pa_threaded_mainloop_lock(F->Loop);
    if (F->Stream != nullptr && F->Corked)
        Release(pa_stream_cork(F->Stream, 0, nullptr, nullptr));
    F->Corked = false;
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
    const std::vector<std::int16_t>& samples = F->Tones[side == TCueSide::Left ? 0 : 1];
    pa_threaded_mainloop_lock(F->Loop);
    // What the server has read from the stream is heard after the device's own latency; the
    // tone goes that much nearer the read position than the wait asks, or right there when the
    // device is slower than the wait.
    const pa_timing_info* timing = F->Ready ? pa_stream_get_timing_info(F->Stream) : nullptr;
    if (timing != nullptr) {
        const auto wait = std::chrono::duration_cast<std::chrono::microseconds>(at - TClock::now()).count();
        const std::int64_t ahead = std::max<std::int64_t>(wait - std::int64_t(timing->sink_usec), 0);
        pa_stream_write(F->Stream, samples.data(), samples.size() * sizeof(std::int16_t), nullptr,
                        BytesOf(pa_usec_t(ahead)), PA_SEEK_RELATIVE_ON_READ);
    }
    pa_threaded_mainloop_unlock(F->Loop);
}

void THostAudio::Stop()
{
    if (F->Loop == nullptr)
        return;
    pa_threaded_mainloop_lock(F->Loop);
    if (F->Stream != nullptr && F->Ready) {
        Release(pa_stream_flush(F->Stream, nullptr, nullptr));
        Release(pa_stream_cork(F->Stream, 1, nullptr, nullptr));
    }
    F->Corked = true;
    pa_threaded_mainloop_unlock(F->Loop);
}
