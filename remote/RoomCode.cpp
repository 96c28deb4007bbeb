/*
 * Makes, reads and prints room codes, and hashes a nameplate into the subject a room waits under.
 * Generate and Parse both hand the constructor exactly RoomCodeDigits digits, which the fixed cuts
 * in Display rely on.
 */
#include "remote/RoomCode.h"

#include "remote/Sodium.h"

#include <algorithm>

TRoomCode TRoomCode::Generate()
{
    EnsureSodium();
    std::string digits;
    for (int k = 0; k < RoomCodeDigits; ++k)
        digits += char('0' + randombytes_uniform(10));
    return TRoomCode(std::move(digits));
}

std::optional<TRoomCode> TRoomCode::Parse(std::string_view typed)
{
    std::string digits;
    for (const char c : typed) {
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ' ' && c != '-')
            return std::nullopt;
    }
    // Separators were not counted: "1234 567890" passes, while "1234-567-89" has nine digits and
    // is refused.
    if (digits.size() != RoomCodeDigits)
        return std::nullopt;
    return TRoomCode(std::move(digits));
}

std::string TRoomCode::Display() const
{
    return FDigits.substr(0, 4) + '-' + FDigits.substr(4, 3) + '-' + FDigits.substr(7);
}

std::string RoomSubjectRoot(std::string_view nameplate)
{
    return "vl." + HexOf(DomainHash<16>("vislamp room subject", {AsBytes(nameplate)}));
}
