/*
 * Computes SHA-1 digests and converts bytes to and from Base64 with OpenSSL's EVP functions. The
 * text overloads view their characters as bytes and forward to the span versions, and the hex form
 * is built on Sha1Bytes. Both Base64 directions work in chunks that end on a whole group, so the
 * pieces join without a seam.
 */
#include "engine/files/Crypto.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <openssl/evp.h>

namespace engine {

namespace {

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::array<std::uint8_t, 20> Sha1Bytes(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 20> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1 ||
        size != digest.size()) {
        Log::Error("crypto: SHA-1 digest failed");
        // A failed digest comes back as twenty zero bytes, which Sha1Hex turns into forty '0'
        // characters.
        digest.fill(0);
    }
    return digest;
}

std::array<std::uint8_t, 20> Sha1Bytes(std::string_view bytes) {
    return Sha1Bytes(AsBytes(bytes));
}

std::string Sha1Hex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(40);
    for (std::uint8_t b : Sha1Bytes(bytes)) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

std::string Sha1Hex(std::string_view bytes) {
    return Sha1Hex(AsBytes(bytes));
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // EVP_EncodeBlock takes an int length; encode in chunks that are a multiple of 3 bytes.
    constexpr size_t kChunk = 3 * (1 << 20);
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
        size_t n = std::min(kChunk, bytes.size() - at);
        size_t start = out.size();
        // The extra byte is for the terminating NUL that EVP_EncodeBlock writes; the resize after
        // the call drops it. For 4 input bytes that is 9, cut back to 8.
        out.resize(start + (n + 2) / 3 * 4 + 1);
        int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + start), bytes.data() + at,
                                      static_cast<int>(n));
        out.resize(start + static_cast<size_t>(written));
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    return Base64Encode(AsBytes(bytes));
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // The length check makes non-empty text at least 4 long, so size() - 2 is in range. "TQ==" has
    // padding 2: it decodes to 3 bytes and is cut to 1.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    // '=' is not an accepted character, so "T===" fails at its second character. EVP_DecodeBlock
    // skips surrounding whitespace, so strictness depends on this loop.
    for (size_t i = 0; i < text.size() - padding; ++i) {
        if (!IsBase64Char(text[i])) return std::nullopt;
    }

    std::vector<std::uint8_t> out;
    // A multiple of 4 keeps each four-character group within one chunk.
    constexpr size_t kChunk = 4 * (1 << 20);
    out.reserve(text.size() / 4 * 3);
    for (size_t at = 0; at < text.size(); at += kChunk) {
        size_t n = std::min(kChunk, text.size() - at);
        size_t start = out.size();
        out.resize(start + n / 4 * 3);
        int written =
            EVP_DecodeBlock(out.data() + start, reinterpret_cast<const unsigned char*>(text.data() + at),
                            static_cast<int>(n));
        if (written < 0) return std::nullopt;
        out.resize(start + static_cast<size_t>(written));
    }
    // EVP_DecodeBlock counts the padding as zero bytes.
    out.resize(out.size() - padding);
    return out;
}

} // namespace engine
