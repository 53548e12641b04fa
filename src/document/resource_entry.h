#pragma once
// Embedded files as the document stores them.

#include <cstdint>

#include "document/byte_vector.h"
#include "document/ds_string.h"

namespace lumivane {

// One file: taken from disk (id 0, empty module, `name` = source path) or from
// a resource module (`module` = the module's file name, `id` = resource id).
// `size` is the stored byte count; `data` holds the bytes (empty when size is 0).
struct ResourceEntry {
    ds_string name;
    ByteVector data;
    std::uint32_t size = 0;
    std::uint32_t id = 0;
    ds_string module;

    friend bool operator==(const ResourceEntry&, const ResourceEntry&) = default;
};

// Bytes with a name (brush pictures).
struct NamedBlob {
    ds_string name;
    ByteVector data;
    std::uint32_t size = 0;

    friend bool operator==(const NamedBlob&, const NamedBlob&) = default;
};

}  // namespace lumivane
