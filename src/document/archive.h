#pragma once
// The archive every stored item reads and writes its fields through: eleven
// primitive kinds, each with a write and a read operation. Writes do nothing
// by default (a reading archive ignores them); reads are implemented by the
// concrete archives. Reads raise FormatError when the data ends early.

#include <cstddef>
#include <cstdint>

#include "document/ds_string.h"
#include "document/resource_entry.h"

namespace lumivane {

// The "64-bit pair" kind: two 32-bit words, low word first.
struct Pair64 {
    std::uint32_t low = 0;
    std::uint32_t high = 0;

    friend bool operator==(const Pair64&, const Pair64&) = default;
};

class DS_IOF_Virtual {
public:
    virtual ~DS_IOF_Virtual() = default;

    virtual void WriteResourceEntry(const ResourceEntry&) {}
    virtual void WriteNamedBlob(const NamedBlob&) {}
    virtual void WriteString(const ds_string&) {}
    virtual void WriteInt64(std::int64_t) {}
    virtual void WriteFloat(float) {}
    virtual void WritePair64(Pair64) {}
    virtual void WriteCount(std::uint32_t) {}
    virtual void WriteUnsigned(std::uint32_t) {}
    virtual void WriteFlag(std::uint8_t) {}
    virtual void WriteByte(std::uint8_t) {}
    virtual void WriteSigned(std::int32_t) {}

    virtual void ReadResourceEntry(ResourceEntry& out) = 0;
    virtual void ReadNamedBlob(NamedBlob& out) = 0;
    // A stored empty string leaves `out` as it was.
    virtual void ReadString(ds_string& out) = 0;
    virtual void ReadInt64(std::int64_t& out) = 0;
    virtual void ReadFloat(float& out) = 0;
    virtual void ReadPair64(Pair64& out) = 0;
    virtual void ReadCount(std::uint32_t& out) = 0;
    virtual void ReadUnsigned(std::uint32_t& out) = 0;
    virtual void ReadFlag(std::uint8_t& out) = 0;
    virtual void ReadByte(std::uint8_t& out) = 0;
    virtual void ReadSigned(std::int32_t& out) = 0;

    // Byte position of the next read or write, for diagnostics.
    virtual std::size_t Position() const = 0;

    // Value-returning forms of the reads, for fields read into locals.
    std::uint32_t Count() {
        std::uint32_t v = 0;
        ReadCount(v);
        return v;
    }
    std::uint32_t Unsigned() {
        std::uint32_t v = 0;
        ReadUnsigned(v);
        return v;
    }
    std::int32_t Signed() {
        std::int32_t v = 0;
        ReadSigned(v);
        return v;
    }
    float Float() {
        float v = 0;
        ReadFloat(v);
        return v;
    }
    std::int64_t Int64() {
        std::int64_t v = 0;
        ReadInt64(v);
        return v;
    }
    std::uint8_t Byte() {
        std::uint8_t v = 0;
        ReadByte(v);
        return v;
    }
    ds_string String() {
        ds_string v;
        ReadString(v);
        return v;
    }
};

}  // namespace lumivane
