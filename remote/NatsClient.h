#pragma once

// The relay client's side of a connection, without any I/O, so that both hosts' WebSockets
// carry the same client: the transport reports a new connection and the bytes that arrive, and
// sends whatever comes back. Subscriptions belong to the client, not to one connection: after
// a reconnection they are all made again, so the session carries on where it was.

#include "remote/NatsCodec.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct TNatsDelivery {
    std::string Subject;
    std::string Payload;
    friend bool operator==(const TNatsDelivery&, const TNatsDelivery&) = default;
};

struct TNatsReceived {
    std::string Reply;                     // to send at once (the answer to the server's PING)
    std::vector<TNatsDelivery> Messages;   // on this client's subscriptions only
    std::vector<std::string> ServerErrors; // -ERR texts: for the log, never shown raw to a user
    bool Broken = false;                   // the stream cannot be trusted: drop the connection
    bool Pong = false;                     // the server answered a PING
};

class TNatsClient {
public:
    explicit TNatsClient(std::string version, TNatsLimits limits = {});

    // A new connection: the CONNECT and every subscription. Forgets the last connection's
    // partial frames and limits.
    std::string Connected();
    TNatsReceived Receive(std::string_view bytes);

    // Each returns what to send now ("" while the subscription already exists, or when the
    // payload is over the server's limit and must not go out).
    std::string Subscribe(const std::string& subject);
    std::string Unsubscribe(const std::string& subject);
    std::string Publish(std::string_view subject, std::string_view payload) const;

private:
    std::string FVersion;
    TNatsLimits FLimits;
    TNatsParser FParser;
    std::map<std::string, std::string> FSids;     // subject -> sid
    std::map<std::string, std::string> FSubjects; // sid -> subject
    int FNextSid = 1;
    std::size_t FServerMaxPayload;
};
