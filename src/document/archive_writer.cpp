/*
 * Encodes each archive kind by appending each value's bytes as they lie in memory to bytes_, in
 * the layouts and field order DS_IOF_R expects; Position is just the array's length. Blobs are a
 * 32-bit size and the bytes, strings a marker, the shortest length form and UTF-16 units, and
 * every read operation throws because there is nothing to read.
 */
#include "document/archive_writer.h"

#include <stdexcept>

namespace lumivane {

void DS_IOF_W::WriteRaw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

void DS_IOF_W::Blob(const ByteVector& data, std::uint32_t size) {
    // `size` is what the reader will take; an entry whose array disagrees is a
    // programming error, not something to paper over with padding.
    if (data.size() != size) {
        throw std::logic_error("embedded file: stored size differs from its byte count");
    }
    // The size goes first because the reader takes exactly that many bytes right after it.
    U32(size);
    WriteRaw(data.data(), data.size());
}

void DS_IOF_W::WriteResourceEntry(const ResourceEntry& value) {
    // Same order the reader uses: id, module, size and bytes, name.
    U32(value.id);
    WriteString(value.module);
    Blob(value.data, value.size);
    WriteString(value.name);
}

void DS_IOF_W::WriteNamedBlob(const NamedBlob& value) {
    Blob(value.data, value.size);
    WriteString(value.name);
}

void DS_IOF_W::WriteString(const ds_string& value) {
    static constexpr std::uint8_t kMarker[] = {0xFF, 0xFE, 0xFF};
    WriteRaw(kMarker, sizeof kMarker);
    const std::size_t length = value.size();
    if (length > 0xFFFFFFFFu) {
        throw std::length_error("string too long for the document");
    }
    // Thresholds match the reader's escapes: 254 units fit one byte, 255 needs FF then the 16-bit
    // value 255, and 65535 needs FF, FFFF and a 32-bit count.
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else {
        WriteByte(0xFF);
        if (length < 0xFFFF) {
            const auto medium = static_cast<std::uint16_t>(length);
            WriteRaw(&medium, sizeof medium);
        } else {
            const std::uint16_t escape = 0xFFFF;
            WriteRaw(&escape, sizeof escape);
            U32(static_cast<std::uint32_t>(length));
        }
    }
    // The length counts char16_t units, so the payload is twice as many bytes.
    WriteRaw(value.data(), length * sizeof(char16_t));
}

void DS_IOF_W::WriteInt64(std::int64_t value) { WriteRaw(&value, sizeof value); }
void DS_IOF_W::WriteFloat(float value) { WriteRaw(&value, sizeof value); }
// Low word first, as ReadPair64 expects.
void DS_IOF_W::WritePair64(Pair64 value) {
    U32(value.low);
    U32(value.high);
}
void DS_IOF_W::WriteCount(std::uint32_t value) { U32(value); }
void DS_IOF_W::WriteUnsigned(std::uint32_t value) { U32(value); }
void DS_IOF_W::WriteFlag(std::uint8_t value) { WriteRaw(&value, 1); }
void DS_IOF_W::WriteByte(std::uint8_t value) { WriteRaw(&value, 1); }
void DS_IOF_W::WriteSigned(std::int32_t value) { WriteRaw(&value, sizeof value); }

namespace {
// One throwing helper serves all eleven read operations.
[[noreturn]] void NothingToRead() { throw std::logic_error("a writing archive cannot be read"); }
}  // namespace

void DS_IOF_W::ReadResourceEntry(ResourceEntry&) { NothingToRead(); }
void DS_IOF_W::ReadNamedBlob(NamedBlob&) { NothingToRead(); }
void DS_IOF_W::ReadString(ds_string&) { NothingToRead(); }
void DS_IOF_W::ReadInt64(std::int64_t&) { NothingToRead(); }
void DS_IOF_W::ReadFloat(float&) { NothingToRead(); }
void DS_IOF_W::ReadPair64(Pair64&) { NothingToRead(); }
void DS_IOF_W::ReadCount(std::uint32_t&) { NothingToRead(); }
void DS_IOF_W::ReadUnsigned(std::uint32_t&) { NothingToRead(); }
void DS_IOF_W::ReadFlag(std::uint8_t&) { NothingToRead(); }
void DS_IOF_W::ReadByte(std::uint8_t&) { NothingToRead(); }
void DS_IOF_W::ReadSigned(std::int32_t&) { NothingToRead(); }

}  // namespace lumivane
