#pragma once

// Between the control model (Control.h) and a remote session's messages, for both sides and
// both hosts: the therapist's bar mirrored to the client as commands, the commands applied to
// the client's bar, the client's lamp reported so that the therapist can draw it on the
// client's time, and the client's own stop when the link is lost. No I/O and no clock.

#include "lightbar/Control.h"
#include "remote/RemoteMessage.h"
#include "remote/RemoteSession.h"

#include <cstdint>
#include <optional>
#include <vector>

// A therapist's command on the client's bar, as the control window's own would be; false when
// the bar refused it or the message is no command. A lamp count is kept to what the client's
// screen holds.
bool ApplyRemoteCommand(TControl& control, const TRemoteMessage& message);

// Everything that sets a bar as this state has it (speed, colour, lamp count, sound and tone,
// limits), for a client that has just joined or come back: colour and count only take while
// the client's lamp stands, as on the bar itself.
std::vector<TRemoteMessage> SettingsCommands(const TControlState& state);

// What the therapist's bar did between two states, as commands for the client: the settings
// that changed first, then Start or Stop. A set that ended by its own limit sends no Stop: the
// client's set ends by the same limit at its own end of the row, not early when the therapist's
// runs ahead of it.
std::vector<TRemoteMessage> MirrorCommands(const TControlState& before, const TControlState& after);

// The lamp a client lights at this moment of its clock; -1 while it stands.
int LampAt(const TClientLamp& lamp, std::int64_t clientNow);

// The client's side: its lamp as the therapist needs it, sent when the sweep starts or stops,
// when a setting changes and at each end of the row, where the prediction is set right again.
class TLampReporter {
public:
    // now: the client's clock (microseconds) when the change came.
    std::optional<TClientLamp> Observe(const TControlState& state, TControlChanges changes, std::int64_t now);
    // The state as it stands, for a therapist that has just been heard (again).
    TClientLamp Current(const TControlState& state) const;

private:
    int FLastLit = -1;
    int FDirection = 1;
    std::int64_t FLastStepAt = 0;
};

// The client's bar when the link drops while its lamp moves: the pass under way ends at its
// end of the row and the set stops there, as a pass limit would end it. The therapist's own
// limit is put back once the set has ended, or at once when the link returns first.
class TLinkLossStop {
public:
    // On every change of the link's state.
    void LinkChanged(TControl& control, TLinkState state);
    // After a change of the bar, outside its observer call (commands may not be sent there).
    void BarChanged(TControl& control);
    bool Stopping() const { return FKeptLimit.has_value(); }
    // The set was ended by the lost link (until the next Start).
    bool StoppedByLoss() const { return FStoppedByLoss; }

private:
    void PutBackLimit(TControl& control);

    std::optional<int> FKeptLimit;
    bool FStoppedByLoss = false;
};
