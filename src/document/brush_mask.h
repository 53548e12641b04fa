#pragma once
// The mask of a painted brush region: the brush picture copied with linear
// filtering into a texture of fixed size (512 x 512 for the document's
// brushes). The document resources own one per brush GUID and share it with
// every effect that paints with that brush.
//
// The mask lives in the managed pool, so an effect that still holds it never
// blocks a device reset; Release and Restore drop it and make it again from
// the brush picture with the stored size.

#include <cstdint>

#include "platform/gfx/device.h"

namespace lumivane {

// The part of a mask whose alpha is not zero, in fractions of its width and
// height, widened by what linear filtering spreads. Empty when the whole mask
// is transparent.
struct MaskBounds {
    float left = 0;
    float top = 0;
    float right = 1;
    float bottom = 1;

    bool empty() const { return !(right > left && bottom > top); }
};

class BrushMaskObject {
  public:
    static constexpr std::uint32_t kSize = 512;

    // Both the device and the source picture must outlive the object. An
    // empty source, or a compressed one (which cannot be copied by the
    // device), gives an empty mask.
    BrushMaskObject(gfx::Device& device, gfx::Texture source, std::uint32_t width = kSize,
                    std::uint32_t height = kSize);

    // Lets go of the mask texture.
    void Release();
    // Makes the mask again from the source picture; false when it cannot.
    bool Restore();

    // Empty after Release, or when the mask could not be made.
    const gfx::Texture& texture() const { return mask_; }
    const gfx::Texture& source() const { return source_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Where the mask is not transparent, found once from the brush picture;
    // the whole mask when the picture's texels cannot be read.
    const MaskBounds& bounds() const { return bounds_; }

  private:
    gfx::Device* device_;
    gfx::Texture source_;
    gfx::Texture mask_;
    std::uint32_t width_;
    std::uint32_t height_;
    MaskBounds bounds_;
};

}  // namespace lumivane
