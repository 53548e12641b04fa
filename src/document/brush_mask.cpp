#include "document/brush_mask.h"

namespace lumivane {

BrushMaskObject::BrushMaskObject(gfx::Device& device, gfx::Texture source, std::uint32_t width,
                                 std::uint32_t height)
    : device_(&device), source_(std::move(source)), width_(width), height_(height) {
    Restore();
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
