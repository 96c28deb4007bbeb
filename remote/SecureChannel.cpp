/*
 * Seals outgoing messages and opens incoming ones with the session's keys. Seal takes the next
 * number, and AssociatedData ties it to the room and the sender's role; Open rebuilds the same
 * bytes with the other role, so the two must stay in step or nothing opens. FLastAccepted moves
 * only once a message has decrypted.
 */
#include "remote/SecureChannel.h"

namespace {

constexpr unsigned char WireVersion = 1;
constexpr std::size_t SequenceBytes = 8;
constexpr std::size_t NonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t HeaderBytes = 1 + SequenceBytes + NonceBytes;
constexpr std::size_t TagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

TRole Other(TRole role)
{
    return role == TRole::Client ? TRole::Therapist : TRole::Client;
}

void PutSequence(std::string& out, std::uint64_t sequence)
{
    // Highest byte first, as ReadSequence expects: 258 goes out as six zero bytes, then 1 and 2.
    for (int shift = 56; shift >= 0; shift -= 8)
        out += char((sequence >> shift) & 0xff);
}

std::uint64_t ReadSequence(std::string_view bytes)
{
    std::uint64_t sequence = 0;
    for (std::size_t k = 0; k < SequenceBytes; ++k)
        sequence = (sequence << 8) | static_cast<unsigned char>(bytes[k]);
    return sequence;
}

} // namespace

TSecureChannel::TSecureChannel(const TSessionKeys& keys) : FKeys(keys)
{
    EnsureSodium();
}

std::string TSecureChannel::AssociatedData(TRole sender, std::uint64_t sequence) const
{
    std::string data = "vislamp message " + FKeys.Room + ' ';
    data += char(sender);
    PutSequence(data, sequence);
    return data;
}

std::string TSecureChannel::Seal(std::string_view plain)
{
    // Numbers start at 1 because Open, with FLastAccepted at 0, refuses 0.
    const std::uint64_t sequence = FNextSequence++;
    std::string sealed(1, char(WireVersion));
    PutSequence(sealed, sequence);
    std::array<unsigned char, NonceBytes> nonce{};
    randombytes_buf(nonce.data(), nonce.size());
    sealed += AsText({nonce.data(), nonce.size()});
    const std::string data = AssociatedData(FKeys.Self, sequence);
    sealed.resize(HeaderBytes + plain.size() + TagBytes);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(sealed.data() + HeaderBytes), &written,
                                               AsBytes(plain).data(), plain.size(), AsBytes(data).data(), data.size(),
                                               nullptr, nonce.data(), FKeys.Send.Bytes.data());
    return sealed;
}

std::optional<std::string> TSecureChannel::Open(std::string_view sealed)
{
    // Checked before anything is read: a shorter message would make cipher.size() - TagBytes wrap
    // around. A sealed empty text is exactly this long and passes.
    if (sealed.size() < HeaderBytes + TagBytes || static_cast<unsigned char>(sealed[0]) != WireVersion)
        return std::nullopt;
    const std::uint64_t sequence = ReadSequence(sealed.substr(1));
    // Gaps are allowed: after 5, number 9 is accepted, and 6 to 8 are then dropped if they come
    // late.
    if (sequence <= FLastAccepted)
        return std::nullopt;
    const std::string data = AssociatedData(Other(FKeys.Self), sequence);
    const std::string_view cipher = sealed.substr(HeaderBytes);
    std::string plain(cipher.size() - TagBytes, '\0');
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(plain.data()), &written, nullptr, AsBytes(cipher).data(), cipher.size(),
            AsBytes(data).data(), data.size(), AsBytes(sealed.substr(1 + SequenceBytes, NonceBytes)).data(),
            FKeys.Receive.Bytes.data())
        != 0)
        return std::nullopt;
    // Set after the tag has been verified, so a forged high number cannot make later genuine
    // messages look old.
    FLastAccepted = sequence;
    return plain;
}
