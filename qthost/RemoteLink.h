#pragma once

// One side of a remote session in the Qt host: the session over the relay's WebSocket, ticked
// on the GUI thread, with the subscriptions it asks for kept up to date. What arrives and every
// change of the link's state come back through the callbacks, on the same thread.

#include "qthost/RelaySettings.h"
#include "qtremote/RelaySocket.h"
#include "remote/RemoteSession.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <set>

enum class TRelayReach { Trying, Reached, Unreachable };

class TRemoteLink {
public:
    // A relay that is not reached within this is reported unreachable (it is still tried).
    static constexpr std::chrono::seconds ReachTimeout{10};

    TRemoteLink(TRole role, const TRoomCode& code, const TRelaySettings& relay);
    TRemoteLink(const TRemoteLink&) = delete;
    TRemoteLink& operator=(const TRemoteLink&) = delete;

    std::function<void(const TRemoteMessage&)> Received;
    std::function<void()> Changed; // the link's state, the relay's reach or the round trip

    void Send(const TRemoteMessage& message);
    TLinkState State() const { return FState; }
    TRelayReach Reach() const { return FReach; }
    std::optional<std::int64_t> RoundTrip() const { return FSession.RoundTrip(); }
    std::optional<std::int64_t> ClockOffset() const { return FSession.ClockOffset(); }
    // This side's clock for the session, microseconds.
    static std::int64_t Now();

private:
    void Tick();
    void Deliver(const std::string& subject, const std::string& payload);
    void Publish(const std::vector<TRelayOut>& outs);
    void FollowSubscriptions();
    void CheckState();

    TRemoteSession FSession;
    TRelaySocket FSocket;
    QTimer FTicker;
    std::set<std::string> FSubscribed;
    TLinkState FState = TLinkState::Joining;
    TRelayReach FReach = TRelayReach::Trying;
    std::chrono::steady_clock::time_point FOpened = std::chrono::steady_clock::now();
    std::optional<std::int64_t> FShownRoundTrip;
};
