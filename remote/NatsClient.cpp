/*
 * Turns transport events into protocol text and back, holding the state that outlives a
 * connection. FSids and FSubjects mirror each other, so both change together; Connected() replays
 * FSids, and Receive looks up each MSG in FSubjects.
 */
#include "remote/NatsClient.h"

TNatsClient::TNatsClient(std::string version, TNatsLimits limits)
    : FVersion(std::move(version)), FLimits(limits), FParser(limits), FServerMaxPayload(limits.MaxPayload)
{}

std::string TNatsClient::Connected()
{
    // A parser that has failed stays failed, so a new connection needs a new one.
    FParser = TNatsParser(FLimits);
    FServerMaxPayload = FLimits.MaxPayload;
    std::string frames = NatsConnect({.Name = "vislamp", .Version = FVersion, .Echo = false});
    for (const auto& [subject, sid] : FSids)
        frames += NatsSub(subject, sid);
    return frames;
}

TNatsReceived TNatsClient::Receive(std::string_view bytes)
{
    std::vector<TNatsFrame> frames;
    TNatsReceived received;
    received.Broken = FParser.Feed(bytes, frames) != TNatsError::None;
    for (TNatsFrame& frame : frames) {
        switch (frame.Kind) {
        case TNatsKind::Ping: received.Reply += NatsPong(); break;
        case TNatsKind::Pong: received.Pong = true; break;
        case TNatsKind::Err: received.ServerErrors.push_back(std::move(frame.Body)); break;
        // The server can lower the limit but not raise it: with 65536 here, an announced 1048576
        // still gives 65536.
        case TNatsKind::Info:
            FServerMaxPayload =
                std::min(FLimits.MaxPayload, NatsInfoMaxPayload(frame.Body).value_or(FLimits.MaxPayload));
            break;
        // Subjects are compared as exact text, so a wildcard subscription would deliver nothing.
        case TNatsKind::Msg:
            // A message for a subscription since dropped, or under a sid the server made up.
            if (const auto found = FSubjects.find(frame.Sid);
                found != FSubjects.end() && found->second == frame.Subject)
                received.Messages.push_back({std::move(frame.Subject), std::move(frame.Body)});
            break;
        case TNatsKind::Ok: break;
        }
    }
    return received;
}

std::string TNatsClient::Subscribe(const std::string& subject)
{
    if (FSids.contains(subject))
        return {};
    // Sids are not reused: after resubscribing under sid 2, a late MSG for sid 1 is dropped.
    const std::string sid = std::to_string(FNextSid++);
    // Built before the maps change, as NatsSub throws on a bad subject.
    std::string frame = NatsSub(subject, sid);
    FSids[subject] = sid;
    FSubjects[sid] = subject;
    return frame;
}

std::string TNatsClient::Unsubscribe(const std::string& subject)
{
    const auto found = FSids.find(subject);
    if (found == FSids.end())
        return {};
    std::string frame = NatsUnsub(found->second);
    FSubjects.erase(found->second);
    FSids.erase(found);
    return frame;
}

std::string TNatsClient::Publish(std::string_view subject, std::string_view payload) const
{
    return payload.size() > FServerMaxPayload ? std::string() : NatsPub(subject, payload);
}
