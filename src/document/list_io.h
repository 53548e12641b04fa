#pragma once
// Lists: a count, then that many elements, each stored by its own encoding.

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "document/archive.h"

namespace lumivane {

// Appends the stored elements to `out`; `readElement(archive)` returns one element.
// A damaged count cannot reserve memory: elements are added as they are read.
template <class T, class Alloc, class ReadElement>
void ReadList(DS_IOF_Virtual& archive, std::vector<T, Alloc>& out, ReadElement readElement) {
    const std::uint32_t count = archive.Count();
    for (std::uint32_t i = 0; i < count; ++i) {
        out.push_back(readElement(archive));
    }
}

// `writeElement(archive, element)` writes one element.
template <class Range, class WriteElement>
void WriteList(DS_IOF_Virtual& archive, const Range& elements, WriteElement writeElement) {
    const auto count = static_cast<std::size_t>(std::size(elements));
    if (count > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("list too long for the document");
    }
    archive.WriteCount(static_cast<std::uint32_t>(count));
    for (const auto& element : elements) {
        writeElement(archive, element);
    }
}

}  // namespace lumivane
