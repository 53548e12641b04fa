#pragma once
// The reading archive: decodes the document's primitive encodings from a
// bounded byte source. All numbers are little-endian, without padding.

#include <cstdint>

#include "document/archive.h"
#include "document/resource_buffer.h"

namespace lumivane {

template <class Source>
class DS_IOF_R : public DS_IOF_Virtual {
public:
    // The source is not owned and must outlive the archive.
    explicit DS_IOF_R(Source& source) : source_(&source) {}

    void ReadResourceEntry(ResourceEntry& out) override;
    void ReadNamedBlob(NamedBlob& out) override;
    void ReadString(ds_string& out) override;
    void ReadInt64(std::int64_t& out) override;
    void ReadFloat(float& out) override;
    void ReadPair64(Pair64& out) override;
    void ReadCount(std::uint32_t& out) override;
    void ReadUnsigned(std::uint32_t& out) override;
    void ReadFlag(std::uint8_t& out) override;
    void ReadByte(std::uint8_t& out) override;
    void ReadSigned(std::int32_t& out) override;

    std::size_t Position() const override { return source_->Offset(); }

private:
    std::uint32_t U32();
    void Bytes(ByteVector& out, std::uint32_t size);

    Source* source_;
};

extern template class DS_IOF_R<ResourceBuffer>;

}  // namespace lumivane
