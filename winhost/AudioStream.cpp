#include "winhost/AudioStream.h"

#include <mmdeviceapi.h>

#include <algorithm>
#include <optional>

namespace {

// Room for a tone and the silence before it, beyond the two device periods kept queued.
constexpr REFERENCE_TIME BufferDuration = 1'000'000; // 100 ns units: 100 ms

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
    auto stream = std::unique_ptr<TAudioStream>(new TAudioStream);
    IAudioClient* clientRaw = nullptr;
    if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&clientRaw))))
        return nullptr;
    IAudioClient& client = *clientRaw;
    stream->FClient.reset(clientRaw);
    WAVEFORMATEX* mixRaw = nullptr;
    if (FAILED(client.GetMixFormat(&mixRaw)))
        return nullptr;
    const std::unique_ptr<WAVEFORMATEX, TTaskMemFree> mix(mixRaw);
    const std::optional<TStreamFormat> format = WritableFormat(*mix);
    REFERENCE_TIME period = 0;
    UINT32 bufferFrames = 0;
    IAudioRenderClient* renderRaw = nullptr;
    if (!format
        || FAILED(client.Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK, BufferDuration, 0,
                                    mix.get(), nullptr))
        || FAILED(client.SetEventHandle(bufferEvent)) || FAILED(client.GetDevicePeriod(&period, nullptr))
        || FAILED(client.GetBufferSize(&bufferFrames))
        || FAILED(client.GetService(__uuidof(IAudioRenderClient), reinterpret_cast<void**>(&renderRaw))))
        return nullptr;
    stream->FRender.reset(renderRaw);
    stream->FFormat = *format;
    stream->FBufferFrames = bufferFrames;
    stream->FAhead = std::min(bufferFrames, UINT32(2 * period * format->Rate / 10'000'000));
    return stream;
}

bool TAudioStream::Start()
{
    if (!Feed())
        return false;
    const HRESULT result = FClient->Start();
    return SUCCEEDED(result) || result == AUDCLNT_E_NOT_STOPPED;
}

void TAudioStream::Stop()
{
    FClient->Stop();
    FClient->Reset();
}

bool TAudioStream::Place(TCueSide side, std::span<const float> wave, TClock::duration wait)
{
    UINT32 queued = 0;
    REFERENCE_TIME latency = 0;
    if (FAILED(FClient->GetCurrentPadding(&queued)) || FAILED(FClient->GetStreamLatency(&latency)))
        return false;
    // The next frame written is heard after the frames queued ahead of it and the engine's latency.
    const auto heardAfter = std::chrono::microseconds(latency / 10 + std::int64_t(queued) * 1'000'000 / Rate());
    const auto lead = std::max<TClock::duration>(wait - heardAfter, TClock::duration::zero());
    const auto leadFrames =
        std::size_t(std::chrono::duration_cast<std::chrono::microseconds>(lead).count() * Rate() / 1'000'000);
    // The whole tone goes in at once: a late wake of this thread cannot break it up.
    const std::size_t frames = leadFrames + wave.size();
    if (frames > FBufferFrames - queued)
        return true; // no room, the device far behind: this tone is left out
    BYTE* data = nullptr;
    if (FAILED(FRender->GetBuffer(UINT32(frames), &data)))
        return false;
    WriteSilence(data, FFormat, frames);
    WriteEar(data + leadFrames * std::size_t(FFormat.BytesPerFrame), FFormat, side, wave);
    return SUCCEEDED(FRender->ReleaseBuffer(UINT32(frames), 0));
}

bool TAudioStream::Feed()
{
    UINT32 queued = 0;
    if (FAILED(FClient->GetCurrentPadding(&queued)))
        return false;
    if (queued >= FAhead)
        return true;
    const UINT32 frames = FAhead - queued;
    BYTE* data = nullptr;
    if (FAILED(FRender->GetBuffer(frames, &data)))
        return false;
    WriteSilence(data, FFormat, frames);
    return SUCCEEDED(FRender->ReleaseBuffer(frames, 0));
}
