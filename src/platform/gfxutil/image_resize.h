#pragma once
// Resampling of uncompressed texels, as the texture loader needs it to enlarge
// a picture to powers of two and to build mip levels. Channels are filtered
// independently; edges repeat their outermost texel.

#include <cstdint>
#include <vector>

#include "platform/gfxutil/texture_data.h"

namespace lumivane::textures {

enum class ResizeFilter : uint8_t {
    None,      // no scaling: the picture sits at the top left, the rest is transparent black
    Point,     // nearest texel
    Triangle,  // tent filter: bilinear when enlarging, area-weighted when reducing
    Box,       // average of the texels under the footprint (2 x 2 for a mip level)
};

// Resizes `channels`-byte texels (1, 2 or 4, all treated as unsigned bytes)
// from sw x sh to dw x dh.
Texels resizeTexels(const Texels& src, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh,
                    uint32_t channels, ResizeFilter filter);

}  // namespace lumivane::textures
