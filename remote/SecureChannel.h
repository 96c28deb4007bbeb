#pragma once

// The messages of a session after the key exchange: XChaCha20-Poly1305, one key per direction,
// with the session's room, the sender's role and a sequence number bound in as associated data.
// What comes in is dropped, never acted on, when it was replayed, arrives with a number not
// above the last one accepted, was altered, or was sealed by anyone but the other side.

#include "remote/Pake.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TSecureChannel {
public:
    // The keys stay with the channel for the whole session, across reconnections to the relay,
    // so a reconnection needs no new code and the numbering carries on.
    explicit TSecureChannel(const TSessionKeys& keys);

    // version (1) | sequence number (8, big-endian) | nonce (24) | ciphertext with its tag
    std::string Seal(std::string_view plain);
    // The plain text, or nothing when the message must be dropped.
    std::optional<std::string> Open(std::string_view sealed);

    std::uint64_t LastAccepted() const { return FLastAccepted; }

private:
    std::string AssociatedData(TRole sender, std::uint64_t sequence) const;

    TSessionKeys FKeys;
    std::uint64_t FNextSequence = 1;
    std::uint64_t FLastAccepted = 0;
};
