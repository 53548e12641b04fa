#include "document/brush_mask.h"

#include <algorithm>
#include <cstddef>

namespace lumivane {

namespace {

// The non-transparent texels of the picture's first level, widened by one
// texel of the picture (the linear copy into the mask) and one of the mask
// (the effects' linear reads of it).
MaskBounds FindBounds(gfx::Texture& source, std::uint32_t maskWidth, std::uint32_t maskHeight) {
    const gfx::TextureDesc desc = source.desc();
    std::uint32_t bytesPerTexel = 0;
    if (desc.format == gfx::Format::A8R8G8B8) {
        bytesPerTexel = 4;
    } else if (desc.format == gfx::Format::A8) {
        bytesPerTexel = 1;
    }
    if (bytesPerTexel == 0 || desc.width == 0 || desc.height == 0) {
        return {};  // no alpha of its own (opaque), or not readable here
    }
    const gfx::LockedRect locked = source.lock(0);
    if (locked.bits == nullptr) {
        return {};
    }
    std::uint32_t x0 = desc.width, x1 = 0, y0 = desc.height, y1 = 0;
    for (std::uint32_t y = 0; y < desc.height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(locked.bits) +
                          static_cast<std::ptrdiff_t>(y) * locked.pitch;
        for (std::uint32_t x = 0; x < desc.width; ++x) {
            // The alpha byte: the high byte of an 0xAARRGGBB word in memory.
            if (row[x * bytesPerTexel + bytesPerTexel - 1] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    source.unlock(0);
    if (x0 > x1) {
        return {0, 0, 0, 0};
    }
    const float w = static_cast<float>(desc.width), h = static_cast<float>(desc.height);
    const float mx = 1 / w + 1 / static_cast<float>(maskWidth);
    const float my = 1 / h + 1 / static_cast<float>(maskHeight);
    return {std::max(0.0f, static_cast<float>(x0) / w - mx),
            std::max(0.0f, static_cast<float>(y0) / h - my),
            std::min(1.0f, static_cast<float>(x1 + 1) / w + mx),
            std::min(1.0f, static_cast<float>(y1 + 1) / h + my)};
}

}  // namespace

BrushMaskObject::BrushMaskObject(gfx::Device& device, gfx::Texture source, std::uint32_t width,
                                 std::uint32_t height)
    : device_(&device), source_(std::move(source)), width_(width), height_(height) {
    if (Restore()) {
        bounds_ = FindBounds(source_, width_, height_);
    }
}

void BrushMaskObject::Release() {
    mask_.reset();
}

bool BrushMaskObject::Restore() {
    mask_.reset();
    if (!source_ || gfx::isCompressed(source_.desc().format) || width_ == 0 || height_ == 0) {
        return false;
    }
    gfx::Texture mask =
        device_->createTexture(width_, height_, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    const gfx::Surface target = mask.surface(0);
    if (!target) {
        return false;
    }
    device_->stretchRect(source_.surface(0), nullptr, target, nullptr, gfx::filter::Linear);
    mask_ = std::move(mask);
    return true;
}

}  // namespace lumivane
