/*
 * Converts bytes to and from standard Base64 with '=' padding, and hashes bytes to lowercase hex
 * SHA-256 through OpenSSL's EVP_Digest. The decoder maps characters back with Sextet, which
 * inverts kAlphabet's order.
 */
#include "embedded_bytes.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace lumivane::tools {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Each full group of 3 bytes packs into 24 bits and yields 4 characters of 6 bits each.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte gives 2 characters and "==", two give 3 and "="; 4 bytes thus encode to 8
    // characters.
    if (i + 1 == bytes.size()) {
        const std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<ByteVector> Base64Decode(std::string_view text) {
    // Only padded text is taken: its length must be a multiple of 4, and an empty string decodes
    // to no bytes.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    ByteVector out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Padding is counted only in the last quad; an '=' in any earlier position fails in
        // Sextet.
        const int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
        // Rejects a last quad whose third character is '=' while the fourth is not.
        if (pad == 1 && text[i + 2] == '=') {
            return std::nullopt;
        }
        std::uint32_t v = 0;
        for (int k = 0; k < 4 - pad; ++k) {
            const int s = Sextet(text[i + static_cast<std::size_t>(k)]);
            if (s < 0) {
                return std::nullopt;
            }
            // Character k fills bits from 18 - 6k, so the first lands in the top six of the 24
            // bits.
            v |= static_cast<std::uint32_t>(s) << (18 - 6 * k);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

std::string Sha256Hex(std::span<const std::uint8_t> bytes) {
    // length comes back as 32 for SHA-256, giving 64 hex characters.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
        // A failed digest throws rather than returning an empty string.
        throw std::runtime_error("SHA-256 failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace lumivane::tools
