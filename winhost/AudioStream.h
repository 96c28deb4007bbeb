#pragma once

#include "lightbar/Host.h"
#include "winhost/AudioFormat.h"
#include "winhost/StreamClock.h"

#include "winhost/WindowsApi.h"

#include <audioclient.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// One shared-mode stream of the default render device, in the engine's own mix format. While it
// runs it is kept fed with silence a few device periods ahead of what the engine has taken, and a
// tone goes in whole at the frame that is heard when the tone is due, with silence before it. A
// stream that ran dry between tones would restart each time after a gap the driver decides
// (Wine's PulseAudio driver holds part of a tone back until the next one comes), and a fuller
// one would keep every tone waiting longer. One thread owns it.
class TAudioStream {
public:
    using TClock = std::chrono::steady_clock;

    // Nothing when there is no device or it refuses. The engine sets bufferEvent whenever it
    // has taken frames; the owner then calls Feed.
    static std::unique_ptr<TAudioStream> Open(HANDLE bufferEvent);

    int Rate() const { return FFormat.Rate; }
    // From frame 0 again, silence ahead first, so that the engine finds something at once.
    // False on failure.
    bool Start();
    // Silent at once: what was written and not yet heard is dropped.
    void Stop();
    // Notes how far the engine has come, and tops the stream up with silence. False when it failed.
    bool Feed();

    // The frame heard at `at`.
    std::int64_t FrameHeardAt(TClock::time_point at) const { return FClock.FrameHeardAt(at); }
    // Whether a tone from `frame` has to go in now: before the next Feed, silence may reach it.
    bool MustPlace(std::int64_t frame) const;
    // The wave wholly in one ear from `frame` on, or from the next frame written when that one
    // is written already. False when the stream failed; a tone with no room is left out.
    bool Place(TCueSide side, std::span<const float> wave, std::int64_t frame);

private:
    struct TReleaser {
        void operator()(IUnknown* object) const { object->Release(); }
    };
    template <typename T>
    using TComPtr = std::unique_ptr<T, TReleaser>;

    TAudioStream(const TStreamFormat& format, TClock::duration latency) : FFormat(format), FClock(format.Rate, latency)
    {}
    std::optional<UINT32> Queued() const;
    bool WriteSilence(UINT32 frames);

    TComPtr<IAudioClient> FClient;
    TComPtr<IAudioRenderClient> FRender;
    TStreamFormat FFormat;
    TStreamClock FClock;
    UINT32 FBufferFrames = 0;
    UINT32 FPeriodFrames = 0;
    UINT32 FAhead = 0;         // frames of silence kept queued
    std::int64_t FWritten = 0; // frames written since Start
};
