#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// SHA-1 digests and standard Base64 (RFC 4648 alphabet, '=' padding, no line breaks).
namespace engine {

std::array<std::uint8_t, 20> Sha1Bytes(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, 20> Sha1Bytes(std::string_view bytes);
// Lower-case hexadecimal, 40 characters.
std::string Sha1Hex(std::span<const std::uint8_t> bytes);
std::string Sha1Hex(std::string_view bytes);

std::string Base64Encode(std::span<const std::uint8_t> bytes);
std::string Base64Encode(std::string_view bytes);
// Strict: the length must be a multiple of 4, only alphabet characters, '=' only as the last one or two.
// Anything else (whitespace included) is an empty result.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

} // namespace engine
