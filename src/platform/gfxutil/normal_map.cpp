/*
 * Turns a height map into a normal map, and a normal map into a two-channel signed bump texture.
 * computeNormalMap reads height from the red byte of each packed pixel, averages differences over
 * a 3 × 3 neighbourhood that wraps at the edges, and packs the unit normal into red, green and
 * blue. bumpFromNormalMap unpacks red and green back to signed bytes, and createBumpTexture
 * uploads them into a V8U8 texture.
 */
#include "platform/gfxutil/normal_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumivane::gfx {
namespace {

uint8_t toUnorm8(float v) {
    // Maps 0..1 to 0..255, rounding to nearest: 0.5 gives 128.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

int8_t toSnorm8(float v) {
    return static_cast<int8_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 127.0f));
}

}  // namespace

Image computeNormalMap(const Image& heights, float amplitude) {
    Image out;
    const uint32_t w = heights.width;
    const uint32_t h = heights.height;
    if (heights.empty() || heights.pixels.size() != size_t{w} * h)
        return out;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t{w} * h);

    std::vector<float> height(heights.pixels.size());
    for (size_t i = 0; i < height.size(); ++i)
        height[i] = static_cast<float>((heights.pixels[i] >> 16) & 0xFF) / 255.0f;
    auto at = [&](uint32_t x, uint32_t y) { return height[size_t{y} * w + x]; };

    for (uint32_t y = 0; y < h; ++y) {
        // Neighbours wrap modulo the size, so the map tiles. Adding h - 1 instead of subtracting 1
        // keeps y = 0 from underflowing.
        const uint32_t rows[3] = {(y + h - 1) % h, y, (y + 1) % h};
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t cols[3] = {(x + w - 1) % w, x, (x + 1) % w};
            float sumX = 0;
            float sumY = 0;
            for (int k = 0; k < 3; ++k) {
                sumX += at(cols[0], rows[k]) - at(cols[2], rows[k]);
                sumY += at(cols[k], rows[0]) - at(cols[k], rows[2]);
            }
            // Each sum holds three differences taken across two texels, so dividing by 6 gives the
            // mean slope per texel, scaled by amplitude.
            const float dx = sumX * amplitude / 6.0f;
            const float dy = sumY * amplitude / 6.0f;
            const float inv = 1.0f / std::sqrt(dx * dx + dy * dy + 1.0f);
            const uint32_t r = toUnorm8((dx * inv + 1.0f) * 0.5f);
            const uint32_t g = toUnorm8((dy * inv + 1.0f) * 0.5f);
            // A flat area gives dx = dy = 0 and inv = 1, so r = g = 128, b = 255 and the pixel is
            // 0xFF8080FF.
            const uint32_t b = toUnorm8((inv + 1.0f) * 0.5f);
            out.pixels[size_t{y} * w + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return out;
}

std::vector<int8_t> bumpFromNormalMap(const Image& normalMap) {
    std::vector<int8_t> out;
    if (normalMap.pixels.size() != size_t{normalMap.width} * normalMap.height)
        return out;
    out.reserve(normalMap.pixels.size() * 2);
    for (uint32_t argb : normalMap.pixels) {
        // Reverses the packing: red 255 gives 127, red 0 gives -127, and red 128 rounds to 0.
        const float u = static_cast<float>((argb >> 16) & 0xFF) / 255.0f * 2.0f - 1.0f;
        const float v = static_cast<float>((argb >> 8) & 0xFF) / 255.0f * 2.0f - 1.0f;
        out.push_back(toSnorm8(u));
        out.push_back(toSnorm8(v));
    }
    return out;
}

Texture createBumpTexture(Device& device, const Image& normalMap) {
    const std::vector<int8_t> bump = bumpFromNormalMap(normalMap);
    if (bump.empty())
        return {};
    Texture texture =
        device.createTexture(normalMap.width, normalMap.height, 1, 0, Format::V8U8, Pool::Managed);
    const LockedRect locked = texture.lock(0);
    if (!locked.bits)
        return {};
    const size_t rowBytes = size_t{normalMap.width} * 2;
    auto* dest = static_cast<uint8_t*>(locked.bits);
    // Copies row by row because the locked pitch can exceed width × 2 bytes.
    for (uint32_t y = 0; y < normalMap.height; ++y)
        std::memcpy(dest + static_cast<ptrdiff_t>(y) * locked.pitch, bump.data() + y * rowBytes,
                    rowBytes);
    texture.unlock(0);
    return texture;
}

}  // namespace lumivane::gfx
