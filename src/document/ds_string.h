#pragma once
// The document's text type: UTF-16 code units, exactly as stored, so that any
// stored string (even one with unpaired surrogates) is written back unchanged.

#include <string>
#include <string_view>

namespace lumivane {

using ds_string = std::u16string;

// UTF-8 for messages and file names; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// UTF-16 from UTF-8; malformed sequences become U+FFFD.
ds_string FromUtf8(std::string_view text);

}  // namespace lumivane
