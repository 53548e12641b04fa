/*
 * Reads borrowed bytes through three pointers, advancing only after checking each request.
 */
#include "document/resource_buffer.h"

#include <cstring>
#include <string>

#include "document/format_error.h"

namespace lumivane {

void ResourceBuffer::SetCursor(std::span<const std::uint8_t> data) {
    begin_ = data.data();
    cursor_ = begin_;
    end_ = begin_ + data.size();
}

const std::uint8_t* ResourceBuffer::Take(std::size_t size) {
    // Checked before advancing, so the cursor never passes end_ and the error reports the offset
    // where the failed read began.
    if (size > Remaining()) {
        throw FormatError(Offset(), "the data ends early: " + std::to_string(size) +
                                        " bytes needed, " + std::to_string(Remaining()) +
                                        " left");
    }
    const std::uint8_t* start = cursor_;
    cursor_ += size;
    return start;
}

void ResourceBuffer::Read(void* destination, std::size_t size) {
    const std::uint8_t* source = Take(size);
    // With no data, Take(0) returns null, and memcpy needs valid pointers even for zero bytes.
    if (size != 0) {
        std::memcpy(destination, source, size);
    }
}

}  // namespace lumivane
