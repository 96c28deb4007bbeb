/*
 * Carries a bar's state across the link in both directions. On one side two control states are
 * compared and the differences become commands, which ApplyRemoteCommand then plays on the other
 * side's TControl. In return TLampReporter describes the moving lamp as a start time and a step
 * period, so that LampAt can work out its place at any moment without a message per step.
 * TLinkLossStop works on the control alone, by lending it a temporary pass limit.
 */
#include "remote/RemoteControl.h"

#include "lightbar/Layout.h"

#include <algorithm>

namespace {

template <class... TCases>
struct TOverloaded : TCases... {
    using TCases::operator()...;
};
// clang 14 (the fuzzer's compiler) does not deduce an aggregate's arguments by itself.
template <class... TCases>
TOverloaded(TCases...) -> TOverloaded<TCases...>;

TSoundCommand SoundOf(const TSessionSettings& session)
{
    return {.On = session.Sound, .Pitch = session.Tone.Pitch, .Volume = session.Tone.Volume};
}

TLimitsCommand LimitsOf(const TSessionSettings& session)
{
    return {.Passes = session.PassesPerSet, .Seconds = session.SecondsPerSet};
}

// A limit of 0 means none, so it must not count as reached when no pass is done.
bool EndedByLimit(const TControlState& state)
{
    const TSessionSettings& session = state.Session;
    return (session.PassesPerSet > 0 && state.PassesDone >= session.PassesPerSet)
        || (session.SecondsPerSet > 0 && state.ElapsedMilliseconds >= std::int64_t(session.SecondsPerSet) * 1000);
}

void AddChangedSettings(const TControlState& before, const TControlState& after, std::vector<TRemoteMessage>& out)
{
    if (after.SpeedLevel != before.SpeedLevel)
        out.emplace_back(TSpeedCommand{after.SpeedLevel});
    if (after.Color != before.Color)
        out.emplace_back(TColorCommand{after.Color});
    if (after.LampCount != before.LampCount)
        out.emplace_back(TCountCommand{after.LampCount});
    if (SoundOf(after.Session) != SoundOf(before.Session))
        out.emplace_back(SoundOf(after.Session));
    if (LimitsOf(after.Session) != LimitsOf(before.Session))
        out.emplace_back(LimitsOf(after.Session));
}

} // namespace

bool ApplyRemoteCommand(TControl& control, const TRemoteMessage& message)
{
    return std::visit(TOverloaded{
                          [&](const TStartCommand&) { return control.StartSet(); },
                          [&](const TStopCommand&) { return control.StopSet(); },
                          [&](const TSpeedCommand& m) { return control.ChangeSpeed(m.Level); },
                          [&](const TColorCommand& m) { return control.ChangeColor(m.Color); },
                          [&](const TCountCommand& m) {
                              // A request for 200 lamps on a bar that holds 120 becomes 120.
                              return control.ChangeLampCount(std::min(m.Count, control.ControlState().MaxLampCount));
                          },
                          [&](const TSoundCommand& m) {
                              // Each change is made before the results are joined, and SwitchSound
                              // stands first in the &&, so a refused pitch or volume does not keep
                              // the rest from being applied.
                              const bool pitch = control.ChangePitch(m.Pitch);
                              const bool volume = control.ChangeVolume(m.Volume);
                              return control.SwitchSound(m.On) && pitch && volume;
                          },
                          [&](const TLimitsCommand& m) {
                              const bool passes = control.ChangePassLimit(m.Passes);
                              return control.ChangeSecondsLimit(m.Seconds) && passes;
                          },
                          [](const TClientLamp&) { return false; },
                          [](const THeartbeat&) { return false; },
                      },
                      message);
}

std::vector<TRemoteMessage> SettingsCommands(const TControlState& state)
{
    // Start and Stop are left out: this sets the bar up but does not move its lamp.
    return {TSpeedCommand{state.SpeedLevel}, TColorCommand{state.Color}, TCountCommand{state.LampCount},
            SoundOf(state.Session), LimitsOf(state.Session)};
}

std::vector<TRemoteMessage> MirrorCommands(const TControlState& before, const TControlState& after)
{
    std::vector<TRemoteMessage> out;
    // Colour and count take only while the client's lamp stands: Stop before them, Start after.
    if (before.Running && !after.Running && !EndedByLimit(after))
        out.emplace_back(TStopCommand{});
    AddChangedSettings(before, after, out);
    if (!before.Running && after.Running)
        out.emplace_back(TStartCommand{});
    return out;
}

int LampAt(const TClientLamp& lamp, std::int64_t clientNow)
{
    if (!lamp.Running)
        return -1;
    // A row of one lamp would make the round below 0, and the remainder by it undefined; a step of
    // 0 would divide by zero.
    if (lamp.Count < 2 || lamp.StepMicroseconds <= 0)
        return 0;
    // A round goes to the right end and back without lighting either end twice. With 5 lamps it
    // has 8 steps, and phases 0 to 7 light lamps 0, 1, 2, 3, 4, 3, 2, 1. A clientNow before the
    // sweep's start counts as phase 0.
    const std::int64_t round = 2 * std::int64_t(lamp.Count - 1);
    const std::int64_t phase = std::max<std::int64_t>(0, clientNow - lamp.SweepStart) / lamp.StepMicroseconds % round;
    return int(phase < lamp.Count ? phase : round - phase);
}

// Where the sweep would have begun, lamp 0 going right, to stand where it stands now: the
// therapist's view counts steps from there.
TClientLamp TLampReporter::Current(const TControlState& state) const
{
    TClientLamp lamp;
    lamp.Running = state.Running;
    lamp.Color = state.Color;
    // The clamps keep count, index and step within the ranges the decoder accepts, since one value
    // outside them would cost the whole message. A standing bar's index also has to lie in the
    // row.
    lamp.Count = std::clamp(state.LampCount, MinLampCount, MaxRemoteLampCount);
    lamp.LampIndex = std::clamp(state.LitLamp, 0, lamp.Count - 1);
    lamp.StepMicroseconds = std::clamp<std::int64_t>(std::int64_t(state.StepMilliseconds) * 1000, 1, 1'000'000);
    const std::int64_t round = 2 * std::int64_t(lamp.Count - 1);
    // The inverse of LampAt. With 5 lamps, lamp 2 going left is phase 8 - 2 = 6, so the sweep is
    // dated 6 steps before the last step. Lamp 0 going left would give 8, which the remainder
    // turns into 0.
    const std::int64_t phase = FDirection > 0 ? lamp.LampIndex : (round - lamp.LampIndex) % round;
    lamp.SweepStart = std::max<std::int64_t>(0, FLastStepAt - phase * lamp.StepMicroseconds);
    lamp.Passes = state.PassesDone;
    lamp.ElapsedMilliseconds = state.ElapsedMilliseconds;
    lamp.Sets = state.SetsDone;
    return lamp;
}

std::optional<TClientLamp> TLampReporter::Observe(const TControlState& state, TControlChanges changes, std::int64_t now)
{
    const int lit = state.Running ? state.LitLamp : -1;
    const bool started = Has(changes, TControlChange::Run) && state.Running;
    // The step's time is taken only when the lamp moves or a set starts, so a setting changed in
    // the middle of a step does not shift the sweep.
    if (started || (lit >= 0 && lit != FLastLit)) {
        // A start counts as going right whatever was lit before; otherwise the direction comes
        // from comparing with the previous lamp.
        FDirection = started || lit > FLastLit ? 1 : -1;
        if (lit == state.LampCount - 1)
            FDirection = -1; // the step after the right end goes left
        FLastStepAt = now;
    }
    // Kept up to date while standing too, as -1, so that the next lit lamp counts as a move.
    FLastLit = lit;
    const bool atEnd = lit == 0 || lit == state.LampCount - 1;
    if (Has(changes, TControlChange::Run) || Has(changes, TControlChange::Settings)
        || (Has(changes, TControlChange::Lamp) && atEnd))
        return Current(state);
    return std::nullopt;
}

void TLinkLossStop::LinkChanged(TControl& control, TLinkState state)
{
    const TControlState bar = control.ControlState();
    // The kept limit also marks a stop under way: without that check a second Down would save the
    // temporary limit over the real one. A kept 0 (no limit) still differs from nothing kept.
    if (state == TLinkState::Down && bar.Running && !FKeptLimit) {
        FKeptLimit = bar.Session.PassesPerSet;
        // With 7 passes done the limit becomes 8, so the pass under way is the last.
        control.ChangePassLimit(std::min(bar.PassesDone + 1, MaxPassesPerSet));
    } else if (state == TLinkState::Up && FKeptLimit) {
        PutBackLimit(control);
    }
}

void TLinkLossStop::BarChanged(TControl& control)
{
    const bool running = control.ControlState().Running;
    if (running && !FKeptLimit)
        FStoppedByLoss = false;
    // The old limit returns only once the lamp stands; put back earlier, it would let the set run
    // on.
    if (!running && FKeptLimit) {
        PutBackLimit(control);
        FStoppedByLoss = true;
    }
}

void TLinkLossStop::PutBackLimit(TControl& control)
{
    // Both callers have checked that a limit is kept. Clearing it ends Stopping() and lets the
    // next loss save a limit afresh.
    control.ChangePassLimit(*FKeptLimit);
    FKeptLimit.reset();
}
