#pragma once

// The code a therapist reads out to a client: 10 digits, single use. The first NameplateDigits
// are the room's public name on the relay (they only find the room; the relay sees a hash of
// them); the rest is the secret the key exchange proves knowledge of, without ever sending it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int RoomCodeDigits = 10;
// 4 + 6: a nameplate is held only from the invitation to the join, so 10,000 leave a clash
// between two waiting rooms rare; each wrong guess at the 6 secret digits costs an attacker
// the whole room (one in a million), since a failed exchange ends the invitation.
inline constexpr int NameplateDigits = 4;

class TRoomCode {
public:
    // A fresh code from the system's random source.
    static TRoomCode Generate();
    // What a person typed: the 10 digits, spaces and dashes between them ignored.
    static std::optional<TRoomCode> Parse(std::string_view typed);

    std::string_view Digits() const { return FDigits; }
    std::string_view Nameplate() const { return std::string_view(FDigits).substr(0, NameplateDigits); }
    // Grouped for reading aloud: "1234-567-890".
    std::string Display() const;

    friend bool operator==(const TRoomCode&, const TRoomCode&) = default;

private:
    explicit TRoomCode(std::string digits) : FDigits(std::move(digits)) {}
    std::string FDigits;
};

// The subject root of a room on the relay while it waits for its client: a hash of the
// nameplate, so the subject reads as random and says nothing of the secret digits.
std::string RoomSubjectRoot(std::string_view nameplate);
