#pragma once
// Texels of a picture on their way to a texture: the device's memory layout
// for the format, each level packed row after row (rows of 4x4 blocks when
// compressed), row 0 at the top.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/types.h"

namespace lumivane::textures {

// Pictures larger than this on either side are refused.
inline constexpr uint32_t kMaxSide = 16384;

// An allocator that leaves new elements uninitialised when no value is given:
// level buffers are written in full, and zero-filling megabytes first costs
// as much as a fast decoder's colour conversion.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// The bytes of one level.
using Texels = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

struct TextureData {
    gfx::Format format = gfx::Format::Unknown;
    uint32_t width = 0;   // of level 0
    uint32_t height = 0;  // of level 0
    std::vector<Texels> levels;

    bool empty() const { return levels.empty(); }
};

// Bytes of one packed level of this format and size.
size_t levelBytes(gfx::Format format, uint32_t width, uint32_t height);
// Size of level `level` of a chain that starts at `size`.
inline uint32_t mipSize(uint32_t size, uint32_t level) {
    return level >= 32 ? 1u : (size >> level) == 0 ? 1u : size >> level;
}

// Why a decode failed, for the one diagnostic line.
struct DecodeError {
    std::string reason;
};

}  // namespace lumivane::textures
