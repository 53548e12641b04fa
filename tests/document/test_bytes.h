#pragma once
// Helpers for writing expected byte sequences in tests.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "document/archive_reader.h"

namespace lumivane::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// UTF-16LE bytes of an ASCII text.
inline Bytes Units(const std::string& ascii) {
    Bytes out;
    for (char c : ascii) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// A reading archive over bytes it keeps alive.
class ByteReader {
public:
    explicit ByteReader(Bytes bytes) : bytes_(std::move(bytes)), buffer_(bytes_), archive_(buffer_) {}
    DS_IOF_R<ResourceBuffer>& archive() { return archive_; }
    const ResourceBuffer& buffer() const { return buffer_; }

private:
    Bytes bytes_;
    ResourceBuffer buffer_;
    DS_IOF_R<ResourceBuffer> archive_;
};

}  // namespace lumivane::testing
