#pragma once
// Height map to normal map, and normal map to a two-component signed bump
// texture, as the water layers build their ripple maps.

#include <cstdint>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/image.h"

namespace lumivane::gfx {

// Normal map of a height map whose heights are the red channel (0 … 255 read
// as 0 … 1). Each normal comes from central differences averaged over the
// 3 × 3 neighbourhood, which wraps around the edges:
//   dx = A × Σ over rows y−1, y, y+1 of (h(x−1) − h(x+1)) ÷ 6
//   dy = A × Σ over columns x−1, x, x+1 of (h(y−1) − h(y+1)) ÷ 6
//   n  = normalize(dx, dy, 1)
// and is stored biased: red, green, blue = round((n + 1) ÷ 2 × 255), alpha 255.
// An empty image gives an empty image.
Image computeNormalMap(const Image& heights, float amplitude);

// The (du, dv) pairs of a normal map, u first, two signed bytes per texel, row
// 0 at the top: the red and green channels expanded from 0 … 255 to −1 … 1
// (c ÷ 255 × 2 − 1) and stored as round(value × 127).
std::vector<int8_t> bumpFromNormalMap(const Image& normalMap);

// A managed V8U8 texture of one level holding bumpFromNormalMap(normalMap);
// empty when the image is empty or the texture cannot be made or filled.
Texture createBumpTexture(Device& device, const Image& normalMap);

}  // namespace lumivane::gfx
