/*
 * Keeps one device texture in step with the icon view's picture and draws the picture's areas from
 * it as screen triangles. Draw calls Upload, which rebuilds the texture on a size change and
 * refills it, with its triangles, only when the version moved; Draw then sets the icon filter
 * around the slideshow's layer draw.
 */
#include "desktop/icon_overlay.h"

#include <cstring>

#include "slideshow/slideshow.h"

namespace lumivane {

bool IconOverlay::Upload(gfx::Device& device, const OverlayPicture& picture) {
    const gfx::Image& image = picture.image;
    const gfx::TextureDesc desc = texture_.desc();
    if (!texture_ || desc.width != image.width || desc.height != image.height) {
        texture_ = device.createTexture(image.width, image.height, 1, gfx::usage::Dynamic,
                                        gfx::Format::A8R8G8B8, gfx::Pool::Default);
        // A new texture holds nothing yet, so it must be filled even when the version already
        // matches.
        filled_ = false;
    }
    if (filled_ && version_ == picture.version) {
        return true;
    }
    const gfx::LockedRect locked = texture_.lock(0);
    // Nothing changed; Draw skips this frame and, as version_ still differs or filled_ is still
    // false, the next call tries again.
    if (locked.bits == nullptr) {
        return false;
    }
    // Copied row by row because the locked pitch may be wider than the image's width times four
    // bytes.
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(locked.bits) + std::size_t(y) * locked.pitch,
                    image.pixels.data() + std::size_t(y) * image.width,
                    std::size_t{image.width} * 4);
    }
    texture_.unlock(0);
    version_ = picture.version;
    filled_ = true;
    ++uploads_;

    // The areas as pairs of screen triangles; pixel centres as Direct3D 9 puts them.
    triangles_.clear();
    const float w = static_cast<float>(image.width);
    const float h = static_cast<float>(image.height);
    for (const gfx::Rect& r : picture.areas) {
        // Texture coordinates are fractions of the picture: x 960 in a picture 1920 wide gives u =
        // 0.5.
        const auto corner = [&](int x, int y) {
            return ScreenTexturedVertex{
                static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, 0, 1, 0xFFFFFFFF,
                static_cast<float>(x) / w,    static_cast<float>(y) / h};
        };
        triangles_.insert(triangles_.end(),
                          {corner(r.left, r.top), corner(r.right, r.top), corner(r.left, r.bottom),
                           corner(r.right, r.top), corner(r.right, r.bottom),
                           corner(r.left, r.bottom)});
    }
    return true;
}

void IconOverlay::Draw(gfx::Device& device, DS_SlideShow_Light& slideshow,
                       const OverlayPicture& picture, std::uint32_t filter) {
    // An empty picture, a failed upload or a picture with no areas draws nothing.
    if (picture.image.empty() || !Upload(device, picture) || triangles_.empty()) {
        return;
    }
    device.setSamplerState(0, gfx::SamplerState::MinFilter, filter);
    device.setSamplerState(0, gfx::SamplerState::MagFilter, filter);
    slideshow.DrawIconLayer(triangles_, texture_);
    // Both filters go back to linear after the layer draw, so later drawing in the frame is not
    // left with the icon filter.
    device.setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
    device.setSamplerState(0, gfx::SamplerState::MagFilter, gfx::filter::Linear);
    device.setTexture(0, gfx::Texture());
}

// With texture_ empty and filled_ false, the next Draw creates a new texture and fills it whatever
// the version.
void IconOverlay::Release() {
    texture_.reset();
    filled_ = false;
}

}  // namespace lumivane
