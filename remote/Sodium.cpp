/*
 * Implements the libsodium set-up, the hex output and the length-prefixed hashing that DomainHash
 * builds on.
 */
#include "remote/Sodium.h"

#include <stdexcept>

void EnsureSodium()
{
    // Safe to call again and from several threads: libsodium guards its own set-up.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

std::string HexOf(TByteView bytes)
{
    // One character more than the digits, for the terminating zero sodium_bin2hex writes; pop_back
    // removes it.
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return hex;
}

void HashParts(crypto_generichash_state& state, std::initializer_list<TByteView> parts)
{
    for (const TByteView part : parts) {
        std::array<unsigned char, 8> length{};
        // Lowest byte first at a fixed width, whatever the machine's own byte order.
        for (std::size_t k = 0; k < length.size(); ++k)
            length[k] = static_cast<unsigned char>(std::uint64_t(part.size()) >> (8 * k));
        crypto_generichash_update(&state, length.data(), length.size());
        crypto_generichash_update(&state, part.data(), part.size());
    }
}
