#pragma once

// Where the relay is: wss://HOST[:PORT][/PATH], from --relay or the settings file. Only secure
// WebSocket: the relay is always reached over TLS, its certificate checked by the system.

#include <optional>
#include <string>
#include <string_view>

struct TRelayUrl {
    std::string Host; // a DNS name, IPv4 address or bracketed IPv6 address
    int Port = 443;
    std::string Path = "/";

    std::string Text() const;
    friend bool operator==(const TRelayUrl&, const TRelayUrl&) = default;
};

std::optional<TRelayUrl> ParseRelayUrl(std::string_view text);
