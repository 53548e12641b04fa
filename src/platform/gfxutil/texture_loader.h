#pragma once
// Textures from picture bytes or files, with the rules scene code relies on:
// the size comes from the picture and is enlarged to powers of two, level 0
// is filtered with a triangle filter when it is enlarged, one mip level (or
// the full chain, box-filtered), managed pool, format from the picture. The
// picture's own size is reported beside the texture.
//
// Failures (unreadable file, unknown format, damaged data, a picture over
// 16384 pixels on a side, a texture the device cannot create) give an empty
// TextureInfo; with diagnostics on (platform/system/diagnostics.h), one line
// on standard error names the resource and the reason.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfxutil/image_resize.h"
#include "platform/gfxutil/texture_data.h"

namespace lumivane {

// A loaded texture and the size of the picture it was made from (which may be
// smaller than the texture). aspect = height / width.
struct TextureInfo {
    gfx::Texture texture;
    uint32_t width = 0;
    uint32_t height = 0;
    float aspect = 1.0f;
};

namespace textures {

struct TextureLoadOptions {
    uint32_t mipLevels = 1;                        // 0: the full chain
    bool powerOfTwo = true;                        // enlarge each side to the next power of two
    ResizeFilter filter = ResizeFilter::Triangle;  // for level 0 when its size changes
    ResizeFilter mipFilter = ResizeFilter::Box;    // for levels the picture does not carry
    gfx::Pool pool = gfx::Pool::Managed;
};

// The program's own built-in pictures: a full mip chain, level 0 unfiltered.
inline TextureLoadOptions ownTextureOptions() {
    TextureLoadOptions o;
    o.mipLevels = 0;
    o.filter = ResizeFilter::None;
    return o;
}

// Decodes the bytes and builds the texture's levels without a device. The
// picture's own size goes to sourceWidth/sourceHeight. Compressed pictures
// stay compressed when their size and stored levels already fit; otherwise
// they are expanded to A8R8G8B8 for filtering.
bool prepareTexture(std::span<const uint8_t> bytes, const TextureLoadOptions& options,
                    TextureData& out, uint32_t& sourceWidth, uint32_t& sourceHeight,
                    std::string& error);

// Creates a texture holding the prepared levels; empty when the device fails.
gfx::Texture uploadTexture(gfx::Device& device, const TextureData& data, gfx::Pool pool);

// `name` says which resource this is in the diagnostic line.
TextureInfo loadTextureFromBytes(gfx::Device& device, std::span<const uint8_t> bytes,
                                 const TextureLoadOptions& options = {},
                                 std::string_view name = "picture bytes");
TextureInfo loadTextureFromFile(gfx::Device& device, const std::string& path,
                                const TextureLoadOptions& options = {});

}  // namespace textures
}  // namespace lumivane
