#pragma once
// Text forms of embedded file bytes for the scene JSON: base64 and SHA-256.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/byte_vector.h"

namespace lumivane::tools {

std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Standard alphabet with padding; whitespace is not allowed. Empty on bad input.
std::optional<ByteVector> Base64Decode(std::string_view text);
// Lower-case hexadecimal SHA-256 digest.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace lumivane::tools
