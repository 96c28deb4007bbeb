/*
 * Turns the text of a relay address into a TRelayUrl and back, refusing whatever does not fit in
 * full. ParseRelayUrl peels the text: the scheme, then the path from the first slash, then the
 * port, and what is left must pass IsHostName. A path or port left out keeps the struct's default.
 */
#include "remote/RelayUrl.h"

#include <algorithm>
#include <charconv>

namespace {

bool IsHostName(std::string_view host)
{
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    };
    // Only the characters between the brackets are checked, not the address's form. A bare "[]" is
    // too short for this branch and fails the check below.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return std::ranges::all_of(host.substr(1, host.size() - 2), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':';
        });
    return !host.empty() && host.size() <= 253 && std::ranges::all_of(host, allowed) && host.front() != '-'
        && host.front() != '.';
}

std::optional<int> ParsePort(std::string_view text)
{
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The number must fill the whole text: "80x" stops early, empty text is an error, and "-5"
    // parses but is out of range.
    if (error != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

std::string TRelayUrl::Text() const
{
    return "wss://" + Host + (Port == 443 ? std::string() : ':' + std::to_string(Port)) + Path;
}

std::optional<TRelayUrl> ParseRelayUrl(std::string_view text)
{
    constexpr std::string_view Scheme = "wss://";
    if (text.substr(0, Scheme.size()) != Scheme)
        return std::nullopt;
    std::string_view rest = text.substr(Scheme.size());
    TRelayUrl url;
    const std::size_t slash = rest.find('/');
    if (slash != std::string_view::npos) {
        url.Path = std::string(rest.substr(slash));
        rest = rest.substr(0, slash);
        if (std::ranges::any_of(url.Path,
                                [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '#' || c == '\x7f'; }))
            return std::nullopt;
    }
    // The port follows the last colon, unless that colon is inside an IPv6 address's brackets.
    const std::size_t colon = rest.rfind(':');
    // "[::1]:8080" splits at its last colon; in "[::1]" a bracket follows that colon, so the port
    // stays 443.
    if (colon != std::string_view::npos && rest.find(']', colon) == std::string_view::npos) {
        const std::optional<int> port = ParsePort(rest.substr(colon + 1));
        if (!port)
            return std::nullopt;
        url.Port = *port;
        rest = rest.substr(0, colon);
    }
    if (!IsHostName(rest))
        return std::nullopt;
    url.Host = std::string(rest);
    return url;
}
