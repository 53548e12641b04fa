/*
 * Converts GUIDs between their 16 bytes and the 38-character braced text, makes random version 4
 * GUIDs, and stores them in archives as that text. Parse and ToString walk the same byte order and
 * hyphen positions, so a parsed string prints back in upper case with its bytes unchanged.
 */
#include "document/guid.h"

#include <random>

namespace lumivane {

namespace {

// Byte index in `Guid::bytes` of each hex-digit pair of the text form, in text order.
constexpr std::array<int, 16> kTextOrder = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
// Positions of the hyphens in the 38-character form.
constexpr std::array<std::size_t, 4> kHyphens = {9, 14, 19, 24};

// Returns the digit's value, or -1 for anything that is not a hex digit in either case.
int HexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

std::optional<Guid> Guid::Parse(std::u16string_view text) {
    // 38 is the two braces, 32 digits and four hyphens.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') {
        return std::nullopt;
    }
    for (std::size_t h : kHyphens) {
        if (text[h] != u'-') return std::nullopt;
    }
    Guid guid;
    std::size_t pos = 1;
    // pos starts after the brace and steps over each hyphen it reaches; after the first four
    // pairs, for example, pos is 9 and becomes 10.
    for (int index : kTextOrder) {
        if (pos == kHyphens[0] || pos == kHyphens[1] || pos == kHyphens[2] || pos == kHyphens[3]) {
            ++pos;
        }
        const int hi = HexValue(text[pos]);
        const int lo = HexValue(text[pos + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        guid.bytes[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(hi * 16 + lo);
        pos += 2;
    }
    return guid;
}

ds_string Guid::ToString() const {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    ds_string text = u"{";
    std::size_t pos = 1;
    for (int index : kTextOrder) {
        if (pos == kHyphens[0] || pos == kHyphens[1] || pos == kHyphens[2] || pos == kHyphens[3]) {
            text.push_back(u'-');
            ++pos;
        }
        const std::uint8_t b = bytes[static_cast<std::size_t>(index)];
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
        pos += 2;
    }
    text.push_back(u'}');
    return text;
}

Guid Guid::New() {
    static std::random_device source;
    Guid guid;
    // Each 32-bit draw fills four bytes, low byte first; four draws fill all 16.
    for (std::size_t i = 0; i < guid.bytes.size(); i += 4) {
        const std::uint32_t word = source();
        for (std::size_t k = 0; k < 4; ++k) {
            guid.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    // The third group is stored little-endian: its high byte carries the version.
    guid.bytes[7] = static_cast<std::uint8_t>((guid.bytes[7] & 0x0F) | 0x40);
    // The top two bits of byte 8 become 10, the variant of standard random GUIDs.
    guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
    return guid;
}

Guid ReadGuid(DS_IOF_Virtual& archive) {
    return Guid::Parse(archive.String()).value_or(Guid{});
}

void WriteGuid(DS_IOF_Virtual& archive, const Guid& guid) { archive.WriteString(guid.ToString()); }

}  // namespace lumivane
