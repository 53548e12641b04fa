#pragma once
// The writing archive: produces exactly the encodings DS_IOF_R reads, into a
// growing byte array. Used by the scene tools and by tests; the player never
// writes documents.

#include <cstdint>
#include <vector>

#include "document/archive.h"

namespace lumivane {

class DS_IOF_W : public DS_IOF_Virtual {
public:
    void WriteResourceEntry(const ResourceEntry& value) override;
    void WriteNamedBlob(const NamedBlob& value) override;
    // Shortest length form: one byte below 0xFF units, then the 16-bit and
    // 32-bit escapes.
    void WriteString(const ds_string& value) override;
    void WriteInt64(std::int64_t value) override;
    void WriteFloat(float value) override;
    void WritePair64(Pair64 value) override;
    void WriteCount(std::uint32_t value) override;
    void WriteUnsigned(std::uint32_t value) override;
    void WriteFlag(std::uint8_t value) override;
    void WriteByte(std::uint8_t value) override;
    void WriteSigned(std::int32_t value) override;

    // A writing archive has nothing to read: these raise std::logic_error.
    void ReadResourceEntry(ResourceEntry&) override;
    void ReadNamedBlob(NamedBlob&) override;
    void ReadString(ds_string&) override;
    void ReadInt64(std::int64_t&) override;
    void ReadFloat(float&) override;
    void ReadPair64(Pair64&) override;
    void ReadCount(std::uint32_t&) override;
    void ReadUnsigned(std::uint32_t&) override;
    void ReadFlag(std::uint8_t&) override;
    void ReadByte(std::uint8_t&) override;
    void ReadSigned(std::int32_t&) override;

    std::size_t Position() const override { return bytes_.size(); }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

    // Raw bytes, for tests that build damaged documents.
    void WriteRaw(const void* data, std::size_t size);

private:
    void U32(std::uint32_t value) { WriteRaw(&value, sizeof value); }
    void Blob(const ByteVector& data, std::uint32_t size);

    std::vector<std::uint8_t> bytes_;
};

}  // namespace lumivane
