#pragma once

// The few shapes every use of libsodium here shares: bytes of a string, a hash over several
// parts that cannot be confused with one another, and secrets wiped when they go.

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

using TByteView = std::span<const unsigned char>;

// libsodium's one-time set-up (picks its implementations, seeds its random source).
void EnsureSodium();

inline TByteView AsBytes(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

inline std::string_view AsText(TByteView bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string HexOf(TByteView bytes);

// Kept in memory no longer than needed, and never copied out by accident into a log.
template <std::size_t N>
struct TSecret {
    std::array<unsigned char, N> Bytes{};

    TSecret() = default;
    TSecret(const TSecret& other) : Bytes(other.Bytes) {}
    TSecret& operator=(const TSecret& other)
    {
        Bytes = other.Bytes;
        return *this;
    }
    ~TSecret() { sodium_memzero(Bytes.data(), Bytes.size()); }
};

// Each part goes in after its length, so ("ab", "c") and ("a", "bc") hash apart.
void HashParts(crypto_generichash_state& state, std::initializer_list<TByteView> parts);

// BLAKE2b over a domain name and the parts, keyed when key is not empty.
template <std::size_t N>
std::array<unsigned char, N> DomainHash(std::string_view domain, std::initializer_list<TByteView> parts,
                                        TByteView key = {})
{
    static_assert(N >= crypto_generichash_BYTES_MIN && N <= crypto_generichash_BYTES_MAX);
    EnsureSodium();
    crypto_generichash_state state;
    crypto_generichash_init(&state, key.data(), key.size(), N);
    HashParts(state, {AsBytes(domain)});
    HashParts(state, parts);
    std::array<unsigned char, N> digest{};
    crypto_generichash_final(&state, digest.data(), N);
    sodium_memzero(&state, sizeof state);
    return digest;
}
