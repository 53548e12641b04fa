#pragma once
// Bounded forward reader over document bytes held in memory. The bytes are not
// owned: the caller keeps them alive while the buffer is used. Every read
// either takes all the bytes it asks for or raises FormatError, so damaged
// data can never make a reader run past the end.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lumivane {

class ResourceBuffer {
public:
    // No data: every read raises the format error.
    ResourceBuffer() = default;
    explicit ResourceBuffer(std::span<const std::uint8_t> data) { SetCursor(data); }

    void SetCursor(std::span<const std::uint8_t> data);

    // Copies `size` bytes into `destination` and advances.
    void Read(void* destination, std::size_t size);
    // Returns the next `size` bytes (valid as long as the data) and advances.
    const std::uint8_t* Take(std::size_t size);

    std::size_t Offset() const { return static_cast<std::size_t>(cursor_ - begin_); }
    std::size_t Remaining() const { return static_cast<std::size_t>(end_ - cursor_); }

private:
    const std::uint8_t* begin_ = nullptr;
    const std::uint8_t* cursor_ = nullptr;
    const std::uint8_t* end_ = nullptr;
};

}  // namespace lumivane
