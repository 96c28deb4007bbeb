/*
 * Runs a PulseAudio server with a null sink, records that sink's monitor and tells when each
 * tone's onset was played, on steady_clock. Two streams of data meet in TState: OnRead counts
 * frames and Scan notes the frame numbers of onsets, while a repeating timing request collects
 * pairs of clock time and frame played. Fit draws a line through those pairs, and the public
 * methods use it to turn frame numbers into times. The callbacks run on libpulse's thread with the
 * loop's lock held, so the public methods take that lock, copy what they need and calculate after
 * letting go. The server must be up before a recorder is built.
 */
#include "SinkRecorder.h"

#include "ProgramRun.h"
#include "Stats.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Wait.h"

#include <pulse/pulseaudio.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Bench {

namespace {

    using namespace std::chrono_literals;

    constexpr std::uint32_t SampleRate = 48000;
    constexpr pa_sample_spec SampleSpec{PA_SAMPLE_S16LE, SampleRate, 2};
    // Two channels of 16-bit samples; has to change together with SampleSpec.
    constexpr std::int64_t FrameBytes = 4;
    // A tone at the default volume peaks near 8,200; this level is crossed about 0.6 ms after
    // its first sample (its edge is a 5 ms raised cosine), and no silence comes near it.
    constexpr int OnsetLevel = 256;
    // 10 ms, that is 480 frames.
    constexpr std::int64_t QuietFramesBeforeOnset = SampleRate / 100;
    constexpr pa_usec_t ReadingEveryUs = 100000;
    // Readings with a sink latency at or above this are kept out of the fit; see OnTiming.
    constexpr pa_usec_t LongestTiedLatencyUs = 100000;

    fs::path SocketIn(const fs::path& directory)
    {
        // The server's module argument, the wait for its start and Address all take the path from
        // here, so they cannot drift apart.
        return directory / "native";
    }

    double Seconds(TClock::duration duration)
    {
        return std::chrono::duration<double>(duration).count();
    }

} // namespace

TSoundServer::TSoundServer() : FDirectory(MakePrivateDirectory("vislamp-sound"))
{
    fs::create_directories(FDirectory / "runtime");
    fs::permissions(FDirectory / "runtime", fs::perms::owner_all);
    const std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=" + FDirectory.string(),
                                               "XDG_RUNTIME_DIR=" + (FDirectory / "runtime").string()};
    // With -n the server loads no default script, so the two modules named here are its whole
    // setup. It must not exit when idle, as nothing is connected before the recorder and the
    // program come.
    FPid = TestSupport::SpawnChild(
        {{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "-L",
          "module-native-protocol-unix auth-anonymous=1 socket=" + SocketIn(FDirectory).string(), "-L",
          "module-null-sink sink_name=cues rate=48000"},
         environment,
         (FDirectory / "server.log").string()});
    // The socket's appearance is the sign that clients can connect; the recorder doesn't start a
    // server by itself.
    if (!TestSupport::WaitUntil([&] { return fs::exists(SocketIn(FDirectory)); }, 10s))
        throw std::runtime_error("the sound server did not start (is pulseaudio installed?)");
}

TSoundServer::~TSoundServer()
{
    // The server goes first, since its socket, log and runtime files lie in the directory removed
    // next. The error_code overload keeps a failed removal from throwing out of the destructor.
    TestSupport::StopChild(FPid);
    std::error_code ignored;
    fs::remove_all(FDirectory, ignored);
}

std::string TSoundServer::Address() const
{
    return "unix:" + SocketIn(FDirectory).string();
}

struct TSinkRecorder::TState {
    pa_threaded_mainloop* Loop = nullptr;
    pa_context* Context = nullptr;
    pa_stream* Stream = nullptr;
    pa_time_event* NextReading = nullptr;
    bool Ready = false;
    bool Failed = false;

    // Guarded by the loop's lock.
    std::int64_t Frames = 0; // recorded so far
    // Starts at the full quiet length, so a tone in the very first recorded frame counts as an
    // onset.
    std::array<std::int64_t, 2> QuietFrames{QuietFramesBeforeOnset, QuietFramesBeforeOnset};
    // Frame number and channel. Times are worked out only when asked for, so that later readings
    // can still improve them.
    std::vector<std::pair<std::int64_t, int>> OnsetFrames;
    struct TReading {
        TClock::time_point At;
        double Frame = 0; // the frame the sink played at that moment
        double RoundTripMs = 0;
        double SinkLatencyMs = 0;
    };
    std::vector<TReading> Readings;
    std::vector<std::pair<TClock::time_point, std::int64_t>> Arrivals; // (when, frames recorded then)
    std::vector<double> FragmentMs;
    // One field is enough, because the next request is scheduled only after the last one's answer.
    TClock::time_point AskedAt;
    // 1e9 means that no reading has been answered yet; the recorder's constructor waits for it to
    // drop.
    double LastSinkLatencyMs = 1e9;

    static void OnContextState(pa_context* context, void* self);
    static void OnStreamState(pa_stream* stream, void* self);
    static void OnRead(pa_stream* stream, std::size_t bytes, void* self);
    static void OnTiming(pa_stream* stream, int success, void* self);
    static void OnReadingDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self);
    void OpenStream();
    void Scan(const std::int16_t* samples, std::int64_t frames);

    // A straight line through the readings: the time each frame is played.
    struct TLine {
        TClock::time_point Origin;
        double Intercept = 0; // seconds after Origin at frame 0
        double Slope = 0;     // seconds per frame
        // With a slope of 1/48000, frame 96000 comes 2 s after frame 0.
        TClock::time_point TimeOf(double frame) const
        {
            return Origin
                + std::chrono::duration_cast<TClock::duration>(
                       std::chrono::duration<double>(Intercept + Slope * frame));
        }
    };
    std::optional<TLine> Fit() const;
};

void TSinkRecorder::TState::OnContextState(pa_context* context, void* self)
{
    auto* state = static_cast<TState*>(self);
    const pa_context_state_t now = pa_context_get_state(context);
    // The states on the way to ready are good ones and match neither branch, so they are passed
    // over.
    if (now == PA_CONTEXT_READY)
        state->OpenStream();
    else if (!PA_CONTEXT_IS_GOOD(now))
        state->Failed = true;
}

void TSinkRecorder::TState::OpenStream()
{
    Stream = pa_stream_new(Context, "avsync recorder", &SampleSpec, nullptr);
    // The callbacks are set before connecting, so no change of state can be missed.
    pa_stream_set_state_callback(Stream, OnStreamState, this);
    pa_stream_set_read_callback(Stream, OnRead, this);
    // Neither a small fragment nor ADJUST_LATENCY: the recorder must not ask the sink for a
    // lower latency than the program's stream does.
    pa_buffer_attr buffer{};
    buffer.maxlength = std::uint32_t(-1);
    // 20 ms are 960 frames, or 3,840 bytes.
    buffer.fragsize = std::uint32_t(pa_usec_to_bytes(20000, &SampleSpec));
    // The source is the monitor of the sink that TSoundServer names "cues"; the two names have to
    // match.
    pa_stream_connect_record(Stream, "cues.monitor", &buffer, PA_STREAM_NOFLAGS);
}

void TSinkRecorder::TState::OnStreamState(pa_stream* stream, void* self)
{
    auto* state = static_cast<TState*>(self);
    const pa_stream_state_t now = pa_stream_get_state(stream);
    // The Ready check lets the timer be created only once. It is due at once, so the first reading
    // doesn't wait out an interval.
    if (now == PA_STREAM_READY && !state->Ready) {
        state->Ready = true;
        state->NextReading = pa_context_rttime_new(state->Context, pa_rtclock_now(), OnReadingDue, state);
    } else if (!PA_STREAM_IS_GOOD(now)) {
        state->Failed = true;
    }
}

void TSinkRecorder::TState::OnRead(pa_stream* stream, std::size_t, void* self)
{
    auto* state = static_cast<TState*>(self);
    const void* data = nullptr;
    std::size_t bytes = 0;
    // A peek that gives 0 bytes means an empty buffer, which must not be dropped; a null pointer
    // with bytes is a hole, which must be. A hole still moves Frames on, or every later onset
    // would be timed too early.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        const std::int64_t frames = std::int64_t(bytes) / FrameBytes;
        if (data != nullptr)
            state->Scan(static_cast<const std::int16_t*>(data), frames);
        else
            state->Frames += frames; // a hole: silence
        state->FragmentMs.push_back(1000.0 * double(frames) / SampleRate);
        pa_stream_drop(stream);
    }
    // One entry per callback, after the whole batch, so it pairs the moment with the total
    // recorded by then.
    state->Arrivals.emplace_back(TClock::now(), state->Frames);
}

void TSinkRecorder::TState::Scan(const std::int16_t* samples, std::int64_t frames)
{
    for (std::int64_t frame = 0; frame < frames; ++frame, ++Frames) {
        for (int channel = 0; channel < 2; ++channel) {
            std::int64_t& quiet = QuietFrames[std::size_t(channel)];
            // Samples are interleaved, left then right, and each channel keeps its own count of
            // quiet frames, so a tone in one doesn't hide an onset in the other.
            if (std::abs(int(samples[frame * 2 + channel])) < OnsetLevel) {
                ++quiet;
                continue;
            }
            // A loud sample after 600 quiet frames is an onset; one after a dip of 100 is not,
            // which keeps a tone's own swings through zero from counting as new tones.
            if (quiet >= QuietFramesBeforeOnset)
                OnsetFrames.emplace_back(Frames, channel);
            quiet = 0;
        }
    }
}

void TSinkRecorder::TState::OnReadingDue(pa_mainloop_api*, pa_time_event*, const timeval*, void* self)
{
    auto* state = static_cast<TState*>(self);
    // Noted before the request goes out, so that the round trip encloses the moment the server
    // took its figures.
    state->AskedAt = TClock::now();
    // Giving up the reference doesn't cancel the request; OnTiming is still called.
    pa_operation_unref(pa_stream_update_timing_info(state->Stream, OnTiming, state));
}

// For a monitor, the server reports how much it has written into the stream (write_index), the
// monitor's own latency (source_usec) and the latency of the sink it monitors (sink_usec): the
// sink renders ahead of what it plays, and the monitor gets what is rendered.
void TSinkRecorder::TState::OnTiming(pa_stream* stream, int success, void* self)
{
    auto* state = static_cast<TState*>(self);
    const TClock::time_point answeredAt = TClock::now();
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    // While the sink renders seconds at a time (a fresh null sink, before any stream asks for
    // less), the monitor holds what it gets back for as long as the sink might rewind it, and the
    // sum above does not hold; such readings only say what the latency is.
    if (success != 0 && timing != nullptr && timing->write_index_corrupt == 0) {
        state->LastSinkLatencyMs = double(timing->sink_usec) / 1000;
        if (timing->write_index == 0 || timing->sink_usec >= LongestTiedLatencyUs) {
            // The timer fires once per restart, so this early way out has to set it again too, or
            // the readings would stop here.
            pa_context_rttime_restart(state->Context, state->NextReading, pa_rtclock_now() + ReadingEveryUs);
            return;
        }
        // Microseconds times 48000 / 1e6 gives frames. With 1,920,000 bytes written, 5 ms of
        // source latency and 20 ms of sink latency, this is 480,000 + (5,000 - 20,000) * 0.048 =
        // 479,280.
        const double frame = double(timing->write_index / FrameBytes)
            + (double(timing->source_usec) - double(timing->sink_usec)) * SampleRate / 1e6;
        // The server answered somewhere within the round trip, so taking its middle is off by at
        // most half of it: 0.2 ms for a trip of 0.4 ms.
        state->Readings.push_back({state->AskedAt + (answeredAt - state->AskedAt) / 2, frame,
                                   1000 * Seconds(answeredAt - state->AskedAt), double(timing->sink_usec) / 1000});
    }
    // Also reached after a failed or corrupt answer: that reading is lost, but the next one is
    // still scheduled.
    pa_context_rttime_restart(state->Context, state->NextReading, pa_rtclock_now() + ReadingEveryUs);
}

// Least squares over the readings, then again without those that lie off the first line by more
// than three times the median distance: a reading taken while the server's main thread has yet
// to queue what its sink thread just rendered counts too few frames, by up to a render block.
std::optional<TSinkRecorder::TState::TLine> TSinkRecorder::TState::Fit() const
{
    if (Readings.size() < 2)
        return std::nullopt;
    // Times are counted from the first reading, which keeps the sums small enough for doubles to
    // hold the fractions.
    TLine line{Readings.front().At, 0, 1.0 / SampleRate};
    const auto fitTo = [&](double farthest) {
        double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumXY = 0;
        for (const TReading& reading : Readings) {
            const double x = reading.Frame, y = Seconds(reading.At - line.Origin);
            // Distances are taken from the line as it stood before this pass, since slope and
            // intercept change only after the loop.
            if (std::abs(y - (line.Intercept + line.Slope * x)) > farthest)
                continue;
            n += 1, sumX += x, sumY += y, sumXX += x * x, sumXY += x * y;
        }
        const double spread = n * sumXX - sumX * sumX;
        // Fewer than two readings, or readings all at one frame, give no slope, so the line stays
        // as it was. The second pass needs this: if nearly all distances are 0, its limit may
        // leave too few readings.
        if (n < 2 || spread <= 0)
            return;
        line.Slope = (n * sumXY - sumX * sumY) / spread;
        line.Intercept = (sumY - line.Slope * sumX) / n;
    };
    // A limit of 1e9 seconds takes in every reading.
    fitTo(1e9);
    std::vector<double> distances;
    for (const TReading& reading : Readings)
        distances.push_back(std::abs(Seconds(reading.At - line.TimeOf(reading.Frame))));
    // Distances of 0.1, 0.1, 0.2, 0.2 and 3 ms have a median of 0.2, so the limit is 0.6 ms and
    // the last reading is left out.
    fitTo(3 * Median(distances));
    return line;
}

TSinkRecorder::TSinkRecorder(const std::string& server) : F(std::make_unique<TState>())
{
    F->Loop = pa_threaded_mainloop_new();
    F->Context = pa_context_new(pa_threaded_mainloop_get_api(F->Loop), "Vislamp avsync");
    // Set before the loop's thread starts, so the first change of state is seen and no lock is
    // needed yet.
    pa_context_set_state_callback(F->Context, TState::OnContextState, F.get());
    if (pa_context_connect(F->Context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(F->Loop) < 0)
        throw std::runtime_error("cannot connect to the sound server");
    const auto settled = [&] {
        pa_threaded_mainloop_lock(F->Loop);
        // Ready alone isn't enough: waiting for one answered reading makes SinkLatencyMs
        // meaningful from the start. A failure also ends the wait, which is why it is checked
        // again below. The fit needs two usable readings and may still be missing.
        const bool done = (F->Ready && F->LastSinkLatencyMs < 1e9) || F->Failed;
        pa_threaded_mainloop_unlock(F->Loop);
        return done;
    };
    if (!TestSupport::WaitUntil(settled, 10s) || F->Failed)
        throw std::runtime_error("the null sink's monitor could not be recorded");
}

TSinkRecorder::~TSinkRecorder()
{
    // Stopped first, and without holding its lock: once the thread has ended, the rest can be
    // taken down from here. The order then runs from user to used: timer and stream, context,
    // loop. F outlives this body, so a callback set off by disconnecting still finds its state.
    pa_threaded_mainloop_stop(F->Loop);
    if (F->NextReading != nullptr)
        pa_threaded_mainloop_get_api(F->Loop)->time_free(F->NextReading);
    if (F->Stream != nullptr) {
        pa_stream_disconnect(F->Stream);
        pa_stream_unref(F->Stream);
    }
    pa_context_disconnect(F->Context);
    pa_context_unref(F->Context);
    pa_threaded_mainloop_free(F->Loop);
}

std::optional<TClock::time_point> TSinkRecorder::RecordedUntil() const
{
    pa_threaded_mainloop_lock(F->Loop);
    const auto line = F->Fit();
    const std::int64_t frames = F->Frames;
    pa_threaded_mainloop_unlock(F->Loop);
    if (!line)
        return std::nullopt;
    // The sink renders ahead of what it plays, so this moment can lie in the future.
    return line->TimeOf(double(frames));
}

std::vector<TToneOnset> TSinkRecorder::Onsets() const
{
    pa_threaded_mainloop_lock(F->Loop);
    // Fitted afresh on each call, so an onset's time may shift a little from one call to the next.
    const auto line = F->Fit();
    const auto frames = F->OnsetFrames;
    pa_threaded_mainloop_unlock(F->Loop);
    if (!line)
        throw std::runtime_error("the recording was never tied to the clock");
    std::vector<TToneOnset> onsets;
    for (const auto& [frame, channel] : frames)
        onsets.push_back({line->TimeOf(double(frame)), channel});
    return onsets;
}

double TSinkRecorder::SinkLatencyMs() const
{
    pa_threaded_mainloop_lock(F->Loop);
    const double latency = F->LastSinkLatencyMs;
    pa_threaded_mainloop_unlock(F->Loop);
    return latency;
}

TClockTie TSinkRecorder::Tie() const
{
    // All copies are taken under one lock, so the line and the readings it came from belong
    // together.
    pa_threaded_mainloop_lock(F->Loop);
    const auto line = F->Fit();
    const auto readings = F->Readings;
    const auto arrivals = F->Arrivals;
    const auto fragments = F->FragmentMs;
    pa_threaded_mainloop_unlock(F->Loop);
    if (!line)
        throw std::runtime_error("the recording was never tied to the clock");
    TClockTie tie;
    tie.Readings = int(readings.size());
    std::vector<double> trips, residuals, latencies, ahead;
    // Goes over all readings, also those the second pass of the fit left out, so the residuals
    // show the outliers too. A line exists only with two or more readings, so these lists are
    // never empty.
    for (const auto& reading : readings) {
        trips.push_back(reading.RoundTripMs);
        residuals.push_back(std::abs(1000 * Seconds(reading.At - line->TimeOf(reading.Frame))));
        latencies.push_back(reading.SinkLatencyMs);
    }
    for (const auto& [when, frames] : arrivals)
        ahead.push_back(1000 * Seconds(line->TimeOf(double(frames)) - when));
    tie.RoundTripMedianMs = Median(trips);
    tie.RoundTripMaxMs = Largest(trips);
    tie.ResidualP95Ms = Percentile(residuals, 0.95);
    tie.ResidualMaxMs = Largest(residuals);
    // Positive when the sink's clock is slow: frames lasting 1.00002 / 48000 s each give +20.
    tie.DriftPpm = (line->Slope * SampleRate - 1) * 1e6;
    tie.ArrivalAheadMedianMs = ahead.empty() ? 0 : Median(ahead);
    tie.FragmentMedianMs = fragments.empty() ? 0 : Median(fragments);
    tie.SinkLatencyMedianMs = Median(latencies);
    tie.SinkLatencyMaxMs = Largest(latencies);
    return tie;
}

} // namespace Bench
