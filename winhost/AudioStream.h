#pragma once

#include "lightbar/Host.h"
#include "winhost/AudioFormat.h"

#include "winhost/WindowsApi.h"

#include <audioclient.h>

#include <chrono>
#include <memory>
#include <span>

// One shared-mode stream of the default render device, in the engine's own mix format. While it
// runs it is kept fed with silence two device periods ahead of what the engine plays, and a tone
// goes in whole, behind that, the moment it is placed. A stream that ran dry between tones would
// restart each time after a gap the driver decides (Wine's PulseAudio driver holds part of a tone
// back until the next one comes), and a fuller one would keep every tone waiting longer. One
// thread owns it.
class TAudioStream {
public:
    using TClock = std::chrono::steady_clock;

    // Nothing when there is no device or it refuses. The engine sets bufferEvent whenever it
    // wants more; the owner then calls Feed.
    static std::unique_ptr<TAudioStream> Open(HANDLE bufferEvent);

    int Rate() const { return FFormat.Rate; }
    // Silence ahead first, so that the engine finds something at once. False on failure.
    bool Start();
    // Silent at once: what was written and not yet heard is dropped.
    void Stop();
    // The wave wholly in one ear, to be heard `wait` from now: the frames queued ahead of it and
    // the engine's latency are taken out of the wait (silence before the tone fills what is
    // left); when they are longer, it goes in next. False when the stream failed.
    bool Place(TCueSide side, std::span<const float> wave, TClock::duration wait);
    // Tops the stream up with silence. False when it failed.
    bool Feed();

private:
    struct TReleaser {
        void operator()(IUnknown* object) const { object->Release(); }
    };
    template <typename T>
    using TComPtr = std::unique_ptr<T, TReleaser>;

    TComPtr<IAudioClient> FClient;
    TComPtr<IAudioRenderClient> FRender;
    TStreamFormat FFormat;
    UINT32 FBufferFrames = 0;
    UINT32 FAhead = 0; // frames of silence kept queued
};
