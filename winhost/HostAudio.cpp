#include "winhost/HostAudio.h"

#include "lightbar/ToneSamples.h"
#include "winhost/AudioStream.h"

#include "winhost/WindowsApi.h"

#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using TClock = THostAudio::TClock;

constexpr auto ToneDuration = std::chrono::milliseconds(ToneMilliseconds);

struct TCommand {
    enum class TKind { Prepare, Play, Stop, Quit };
    TKind Kind;
    TCueSide Side;
    TTone Tone;
    TClock::time_point At;
};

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

    void Post(TCommand::TKind kind, TCueSide side = TCueSide::Left, const TTone& tone = {}, TClock::time_point at = {});
    void Run();
    bool HandleCommands();
    void Handle(const TCommand& command);
    void Play(const TCommand& command);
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
        if (woken == WAIT_OBJECT_0 + 1 && Running && !Stream->Feed())
            Drop();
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
    case TCommand::TKind::Prepare:
        if (!Stream)
            Stream = TAudioStream::Open(Buffer.Handle);
        if (Stream && !Running) {
            Running = Stream->Start();
            if (!Running)
                Drop();
        }
        break;
    case TCommand::TKind::Play: Play(command); break;
    case TCommand::TKind::Stop:
        if (Running)
            Stream->Stop();
        Running = false;
        break;
    case TCommand::TKind::Quit: break;
    }
}

void THostAudio::TState::Play(const TCommand& command)
{
    const TClock::time_point now = TClock::now();
    // A cue asked for while the device was still opening, whose moment has gone by.
    if (!Running || command.At + ToneDuration < now)
        return;
    if (command.Tone != MadeTone || Stream->Rate() != MadeRate) {
        Wave = ToneSamples(command.Tone, Stream->Rate());
        MadeTone = command.Tone;
        MadeRate = Stream->Rate();
    }
    if (!Stream->Place(command.Side, Wave, command.At - now))
        Drop();
}

// A stream that failed is let go, and opened again when the next sweep starts.
void THostAudio::TState::Drop()
{
    Stream.reset();
    Running = false;
}

// Nothing is made before the first sweep with sound: without it the program is as it was.
THostAudio::THostAudio() = default;

THostAudio::~THostAudio()
{
    if (!F)
        return;
    F->Post(TCommand::TKind::Quit);
    F->Thread.join();
}

void THostAudio::Prepare()
{
    if (!F) {
        auto state = std::make_unique<TState>();
        if (state->Wake.Handle == nullptr || state->Buffer.Handle == nullptr)
            return; // no events, no sound
        try {
            state->Thread = std::thread([raw = state.get()] { raw->Run(); });
        } catch (const std::system_error&) {
            return; // no thread, no sound
        }
        F = std::move(state);
    }
    F->Post(TCommand::TKind::Prepare);
}

void THostAudio::Play(TCueSide side, const TTone& tone, TClock::time_point at)
{
    if (F)
        F->Post(TCommand::TKind::Play, side, tone, at);
}

void THostAudio::Stop()
{
    if (F)
        F->Post(TCommand::TKind::Stop);
}
