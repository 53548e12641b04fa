/*
 * Decodes each archive kind from a source by copying its raw bytes into the fields, in the field
 * order DS_IOF_W writes them. Fixed-size kinds are plain copies; strings carry a marker and a
 * variable-length count of UTF-16 units, and blobs a 32-bit size before their bytes.
 */
#include "document/archive_reader.h"

#include <bit>
#include <cstring>

#include "document/format_error.h"

namespace lumivane {

// Numbers are copied byte for byte into native variables, so only a little-endian host reads them
// right.
static_assert(std::endian::native == std::endian::little,
              "the document is little-endian; a big-endian build needs byte swapping here");

template <class Source>
std::uint32_t DS_IOF_R<Source>::U32() {
    std::uint32_t v = 0;
    source_->Read(&v, sizeof v);
    return v;
}

template <class Source>
void DS_IOF_R<Source>::Bytes(ByteVector& out, std::uint32_t size) {
    // Take first: a size larger than the rest of the data fails before allocating.
    const std::uint8_t* bytes = source_->Take(size);
    out.resize(size);
    if (size != 0) {
        std::memcpy(out.data(), bytes, size);
    }
}

template <class Source>
void DS_IOF_R<Source>::ReadResourceEntry(ResourceEntry& out) {
    // Field order: id, module string, size with that many bytes, name string.
    out.id = U32();
    ReadString(out.module);
    out.size = U32();
    Bytes(out.data, out.size);
    ReadString(out.name);
}

template <class Source>
void DS_IOF_R<Source>::ReadNamedBlob(NamedBlob& out) {
    out.size = U32();
    Bytes(out.data, out.size);
    ReadString(out.name);
}

template <class Source>
void DS_IOF_R<Source>::ReadString(ds_string& out) {
    source_->Take(3);  // marker bytes, written as FF FE FF and never checked
    std::uint8_t shortLength = 0;
    source_->Read(&shortLength, 1);
    std::uint32_t length = shortLength;
    // 0xFF escapes to a 16-bit length and 0xFFFF to a 32-bit one: FF 2C 01 reads as 300 units.
    if (shortLength == 0xFF) {
        std::uint16_t mediumLength = 0;
        source_->Read(&mediumLength, 2);
        length = mediumLength;
        if (mediumLength == 0xFFFF) {
            length = U32();
        }
    }
    if (length == 0) {
        return;
    }
    // Counted in size_t so a 32-bit length times two cannot wrap.
    const std::size_t byteCount = std::size_t{length} * 2;
    const std::uint8_t* units = source_->Take(byteCount);
    // The text ends at its first U+0000; the cursor still moves past every unit.
    std::size_t used = 0;
    // With units A, U+0000, B the length is 3 but used stops at 1, giving the text A.
    while (used < length && (units[2 * used] | units[2 * used + 1]) != 0) {
        ++used;
    }
    out.resize(used);
    if (used != 0) {
        std::memcpy(out.data(), units, used * 2);
    }
}

template <class Source>
void DS_IOF_R<Source>::ReadInt64(std::int64_t& out) {
    source_->Read(&out, sizeof out);
}

template <class Source>
void DS_IOF_R<Source>::ReadFloat(float& out) {
    source_->Read(&out, sizeof out);
}

template <class Source>
void DS_IOF_R<Source>::ReadPair64(Pair64& out) {
    std::uint32_t words[2];
    source_->Read(words, sizeof words);
    out.low = words[0];
    out.high = words[1];
}

template <class Source>
void DS_IOF_R<Source>::ReadCount(std::uint32_t& out) {
    out = U32();
}

template <class Source>
void DS_IOF_R<Source>::ReadUnsigned(std::uint32_t& out) {
    out = U32();
}

template <class Source>
void DS_IOF_R<Source>::ReadFlag(std::uint8_t& out) {
    source_->Read(&out, 1);
}

template <class Source>
void DS_IOF_R<Source>::ReadByte(std::uint8_t& out) {
    source_->Read(&out, 1);
}

template <class Source>
void DS_IOF_R<Source>::ReadSigned(std::int32_t& out) {
    source_->Read(&out, sizeof out);
}

// The one instantiation, matching the extern declaration in the header, so other files link
// against it.
template class DS_IOF_R<ResourceBuffer>;

}  // namespace lumivane
