#include "winhost/HostAudio.h"

#include "lightbar/ToneSamples.h"
#include "winhost/AudioStream.h"
#include "winhost/CuePlan.h"

#include "winhost/WindowsApi.h"

#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using TClock = THostAudio::TClock;

constexpr auto ToneDuration = std::chrono::milliseconds(ToneMilliseconds);

struct TCommand {
    enum class TKind { Open, Prepare, Play, Expect, ExpectNothing, Stop, Quit };
    TKind Kind;
    TCueSide Side;
    TTone Tone;
    TClock::time_point At;
};

// The same cue told again, give or take how late the window got to it: the window tells it
// after every call, and only a change is worth a wake of the audio thread.
bool SameCue(const std::optional<TCue>& a, TClock::time_point aAt, const std::optional<TCue>& b, TClock::time_point bAt)
{
    if (!a || !b)
        return a.has_value() == b.has_value();
    constexpr auto Slack = std::chrono::milliseconds(1);
    return a->Side == b->Side && a->Tone == b->Tone && aAt - bAt < Slack && bAt - aAt < Slack;
}

// An auto-reset event, closed when it goes.
struct TEvent {
    HANDLE Handle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    TEvent() = default;
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;
    ~TEvent()
    {
        if (Handle != nullptr)
            CloseHandle(Handle);
    }
};

} // namespace

struct THostAudio::TState {
    TEvent Wake;   // a command is waiting
    TEvent Buffer; // the engine wants more of the stream
    std::mutex Lock;
    std::deque<TCommand> Commands; // guarded by Lock
    std::thread Thread;

    // The audio thread's own.
    std::unique_ptr<TAudioStream> Stream;
    bool Running = false;
    TTone MadeTone{0, 0};
    int MadeRate = 0;
    std::vector<float> Wave;
    TCuePlan Plan;

    void Post(TCommand::TKind kind, TCueSide side = TCueSide::Left, const TTone& tone = {}, TClock::time_point at = {});
    void Run();
    bool HandleCommands();
    void Handle(const TCommand& command);
    void Play(const TCommand& command);
    void Expect(const TCommand& command);
    void Feed();
    bool Place(const TCuePlan::TPlannedTone& tone);
    void Drop();
};

void THostAudio::TState::Post(TCommand::TKind kind, TCueSide side, const TTone& tone, TClock::time_point at)
{
    {
        const std::lock_guard lock(Lock);
        Commands.push_back({kind, side, tone, at});
    }
    SetEvent(Wake.Handle);
}

void THostAudio::TState::Run()
{
    // A tone waits for this thread to wake, and the stream for it to feed it.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    // Without COM the device does not open, and every cue is dropped.
    const bool comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    const HANDLE events[] = {Wake.Handle, Buffer.Handle};
    for (;;) {
        // The engine's event comes only while the stream runs.
        const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woken == WAIT_OBJECT_0 && !HandleCommands())
            break;
        if (woken == WAIT_OBJECT_0 + 1 && Running)
            Feed();
        if (woken == WAIT_FAILED)
            break;
    }
    Stream.reset();
    if (comReady)
        CoUninitialize();
}

// False at Quit.
bool THostAudio::TState::HandleCommands()
{
    std::deque<TCommand> commands;
    {
        const std::lock_guard lock(Lock);
        commands.swap(Commands);
    }
    for (const TCommand& command : commands) {
        if (command.Kind == TCommand::TKind::Quit)
            return false;
        Handle(command);
    }
    return true;
}

void THostAudio::TState::Handle(const TCommand& command)
{
    switch (command.Kind) {
    case TCommand::TKind::Open:
    case TCommand::TKind::Prepare:
        if (!Stream)
            Stream = TAudioStream::Open(Buffer.Handle);
        if (command.Kind == TCommand::TKind::Prepare && Stream && !Running) {
            Running = Stream->Start();
            if (!Running)
                Drop();
        }
        break;
    case TCommand::TKind::Play: Play(command); break;
    case TCommand::TKind::Expect: Expect(command); break;
    case TCommand::TKind::ExpectNothing: Plan.ExpectNothing(); break;
    case TCommand::TKind::Stop:
        if (Running)
            Stream->Stop();
        Running = false;
        Plan.Clear();
        break;
    case TCommand::TKind::Quit: break;
    }
}

// The step's own cue: placed already when it was told ahead, else placed now.
void THostAudio::TState::Play(const TCommand& command)
{
    const std::optional<TCuePlan::TPlannedTone> tone = Plan.Play({command.Side, command.Tone, command.At});
    // A cue asked for while the device was still opening, whose moment has gone by.
    if (!tone || !Running || tone->At + ToneDuration < TClock::now())
        return;
    if (!Place(*tone))
        Drop();
}

// A tone told so late that it has to go in now does not wait for the engine's next wake.
void THostAudio::TState::Expect(const TCommand& command)
{
    Plan.Expect({command.Side, command.Tone, command.At});
    const TCuePlan::TPlannedTone* waiting = Plan.Waiting();
    if (Running && waiting != nullptr && Stream->MustPlace(Stream->FrameHeardAt(waiting->At)))
        Feed();
}

// At each wake of the engine: the tone told ahead goes in at the last wake before silence
// would reach its frame.
void THostAudio::TState::Feed()
{
    if (!Stream->Feed()) {
        Drop();
        return;
    }
    const TCuePlan::TPlannedTone* waiting = Plan.Waiting();
    if (waiting == nullptr || !Stream->MustPlace(Stream->FrameHeardAt(waiting->At)))
        return;
    const TCuePlan::TPlannedTone tone = *waiting;
    Plan.Placed();
    if (!Place(tone))
        Drop();
}

// False when the stream failed.
bool THostAudio::TState::Place(const TCuePlan::TPlannedTone& tone)
{
    if (tone.Tone != MadeTone || Stream->Rate() != MadeRate) {
        Wave = ToneSamples(tone.Tone, Stream->Rate());
        MadeTone = tone.Tone;
        MadeRate = Stream->Rate();
    }
    return Stream->Place(tone.Side, Wave, Stream->FrameHeardAt(tone.At));
}

// A stream that failed is let go, and opened again when the next sweep starts.
void THostAudio::TState::Drop()
{
    Stream.reset();
    Running = false;
}

// Nothing is made unless sound is on: without it the program is as it was.
THostAudio::THostAudio() = default;

THostAudio::~THostAudio()
{
    if (!F)
        return;
    F->Post(TCommand::TKind::Quit);
    F->Thread.join();
}

bool THostAudio::Launch()
{
    if (F)
        return true;
    auto state = std::make_unique<TState>();
    if (state->Wake.Handle == nullptr || state->Buffer.Handle == nullptr)
        return false; // no events, no sound
    try {
        state->Thread = std::thread([raw = state.get()] { raw->Run(); });
    } catch (const std::system_error&) {
        return false; // no thread, no sound
    }
    F = std::move(state);
    return true;
}

void THostAudio::Open()
{
    if (Launch())
        F->Post(TCommand::TKind::Open);
}

void THostAudio::Prepare()
{
    if (Launch())
        F->Post(TCommand::TKind::Prepare);
}

void THostAudio::Play(TCueSide side, const TTone& tone, TClock::time_point at)
{
    if (F)
        F->Post(TCommand::TKind::Play, side, tone, at);
}

void THostAudio::Expect(const std::optional<TCue>& cue, TClock::time_point at)
{
    if (!F || SameCue(cue, at, FExpected, FExpectedAt))
        return;
    FExpected = cue;
    FExpectedAt = at;
    if (cue)
        F->Post(TCommand::TKind::Expect, cue->Side, cue->Tone, at);
    else
        F->Post(TCommand::TKind::ExpectNothing);
}

void THostAudio::Stop()
{
    if (!F)
        return;
    FExpected.reset();
    F->Post(TCommand::TKind::Stop);
}
