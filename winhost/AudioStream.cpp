#include "winhost/AudioStream.h"

#include <mmdeviceapi.h>

#include <algorithm>

namespace {

// Silence kept queued. Wine's PulseAudio driver counts a period as taken only once the sound
// server has played one or two since the start, and goes on counting that late: with fewer
// periods queued the server runs dry, and fills what it lacks with silence of its own, which
// puts every later tone behind by an amount nothing reports.
constexpr UINT32 AheadPeriods = 4;
// Room for a tone and the silence before it, beyond the periods kept queued.
constexpr REFERENCE_TIME BufferDuration = 2'000'000; // 100 ns units: 200 ms

struct TTaskMemFree {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};

} // namespace

std::unique_ptr<TAudioStream> TAudioStream::Open(HANDLE bufferEvent)
{
    IMMDeviceEnumerator* enumeratorRaw = nullptr;
    if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                reinterpret_cast<void**>(&enumeratorRaw))))
        return nullptr;
    const TComPtr<IMMDeviceEnumerator> enumerator(enumeratorRaw);
    IMMDevice* deviceRaw = nullptr;
    if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &deviceRaw)))
        return nullptr;
    const TComPtr<IMMDevice> device(deviceRaw);
    IAudioClient* clientRaw = nullptr;
    if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&clientRaw))))
        return nullptr;
    TComPtr<IAudioClient> client(clientRaw);
    WAVEFORMATEX* mixRaw = nullptr;
    if (FAILED(client->GetMixFormat(&mixRaw)))
        return nullptr;
    const std::unique_ptr<WAVEFORMATEX, TTaskMemFree> mix(mixRaw);
    const std::optional<TStreamFormat> format = WritableFormat(*mix);
    REFERENCE_TIME period = 0;
    REFERENCE_TIME latency = 0;
    UINT32 bufferFrames = 0;
    IAudioRenderClient* renderRaw = nullptr;
    if (!format
        || FAILED(client->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, BufferDuration, 0,
                                     mix.get(), nullptr))
        || FAILED(client->SetEventHandle(bufferEvent)) || FAILED(client->GetDevicePeriod(&period, nullptr))
        || FAILED(client->GetStreamLatency(&latency)) || FAILED(client->GetBufferSize(&bufferFrames))
        || FAILED(client->GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&renderRaw))))
        return nullptr;
    auto stream = std::unique_ptr<TAudioStream>(new TAudioStream(*format, std::chrono::microseconds(latency / 10)));
    stream->FClient = std::move(client);
    stream->FRender.reset(renderRaw);
    stream->FBufferFrames = bufferFrames;
    stream->FPeriodFrames = std::min(bufferFrames, UINT32(period * format->Rate / 10'000'000));
    stream->FAhead = std::min(bufferFrames, AheadPeriods * stream->FPeriodFrames);
    return stream;
}

bool TAudioStream::Start()
{
    FWritten = 0;
    FClock.Restart(TClock::now());
    if (!WriteSilence(FAhead))
        return false;
    const HRESULT result = FClient->Start();
    return SUCCEEDED(result) || result == AUDCLNT_E_NOT_STOPPED;
}

void TAudioStream::Stop()
{
    FClient->Stop();
    FClient->Reset();
}

bool TAudioStream::Feed()
{
    const std::optional<UINT32> queued = Queued();
    if (!queued)
        return false;
    FClock.Read(TClock::now(), FWritten - *queued);
    return *queued >= FAhead || WriteSilence(FAhead - *queued);
}

// The next Feed comes a period from now, or later: a tone that starts before what that one
// would write, with a period to spare, is placed now.
bool TAudioStream::MustPlace(std::int64_t frame) const
{
    return frame < FWritten + 2 * std::int64_t(FPeriodFrames);
}

bool TAudioStream::Place(TCueSide side, std::span<const float> wave, std::int64_t frame)
{
    const std::optional<UINT32> queued = Queued();
    if (!queued)
        return false;
    const std::size_t lead = std::size_t(std::max<std::int64_t>(frame - FWritten, 0));
    // The whole tone goes in at once: a late wake of this thread cannot break it up.
    const std::size_t frames = lead + wave.size();
    if (frames > FBufferFrames - *queued)
        return true; // no room, the device far behind: this tone is left out
    BYTE* data = nullptr;
    if (FAILED(FRender->GetBuffer(UINT32(frames), &data)))
        return false;
    ::WriteSilence(data, FFormat, lead);
    WriteEar(data + lead * std::size_t(FFormat.BytesPerFrame), FFormat, side, wave);
    if (FAILED(FRender->ReleaseBuffer(UINT32(frames), 0)))
        return false;
    FWritten += std::int64_t(frames);
    return true;
}

std::optional<UINT32> TAudioStream::Queued() const
{
    UINT32 queued = 0;
    if (FAILED(FClient->GetCurrentPadding(&queued)))
        return std::nullopt;
    return queued;
}

bool TAudioStream::WriteSilence(UINT32 frames)
{
    BYTE* data = nullptr;
    if (FAILED(FRender->GetBuffer(frames, &data)))
        return false;
    ::WriteSilence(data, FFormat, frames);
    if (FAILED(FRender->ReleaseBuffer(frames, 0)))
        return false;
    FWritten += frames;
    return true;
}
