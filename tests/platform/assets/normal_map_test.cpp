#include "platform/gfxutil/normal_map.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gfx/null_device.h"

namespace lumivane::gfx {
namespace {

// 4 × 4 heights rising by 0.2 per texel along one axis (red channel; the
// other channels carry noise the conversion must ignore).
Image ramp(bool alongX) {
    Image image{4, 4, std::vector<uint32_t>(16)};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            image.pixels[y * 4 + x] =
                0x12003456u | ((51u * (alongX ? x : y)) << 16) | (x * 40u << 8);
    return image;
}

struct Probe {
    bool alongX;
    uint32_t x;
    uint32_t y;
    uint32_t expected;
};

TEST(AssetsNormalMap, MatchesTheCentralDifferenceFormula) {
    // Amplitude 5: inside the ramp the slope is 3 × (−0.4) × 5 ÷ 6 = −1, so
    // n = (−1, 0, 1) ÷ √2 along the ramp's axis: 37 = round(0.1464 × 255),
    // 218 = round(0.8536 × 255). At the first texel the neighbour behind wraps
    // to the ramp's top (0.6), so the slope is +1 there.
    const Probe probes[] = {
        {true, 1, 1, 0xFF2580DAu},  {true, 2, 3, 0xFF2580DAu},  {true, 0, 2, 0xFFDA80DAu},
        {false, 2, 1, 0xFF8025DAu}, {false, 1, 0, 0xFF80DADAu},
    };
    const Image alongX = computeNormalMap(ramp(true), 5.0f);
    const Image alongY = computeNormalMap(ramp(false), 5.0f);
    ASSERT_EQ(alongX.width, 4u);
    ASSERT_EQ(alongX.height, 4u);
    for (const Probe& p : probes) {
        const Image& map = p.alongX ? alongX : alongY;
        EXPECT_EQ(map.at(p.x, p.y), p.expected) << std::hex << p.alongX << " " << p.x << "," << p.y;
    }

    // Flat heights face straight up; amplitude 0 flattens anything.
    const Image flat =
        computeNormalMap(Image{2, 2, {0xFF7F0000u, 0xFF7F0000u, 0xFF7F0000u, 0xFF7F0000u}}, 25);
    EXPECT_EQ(flat.pixels, std::vector<uint32_t>(4, 0xFF8080FFu));
    EXPECT_EQ(computeNormalMap(ramp(true), 0).pixels, std::vector<uint32_t>(16, 0xFF8080FFu));
    EXPECT_TRUE(computeNormalMap(Image{}, 25).empty());
}

TEST(AssetsNormalMap, BumpPairsAreSignedRedAndGreen) {
    // (c ÷ 255 × 2 − 1) × 127, rounded: 218 → 90, 37 → −90, 128 → 0.
    const Image normals{3, 1, {0xFFDA2500u, 0xFF8080FFu, 0xFFFF0000u}};
    const std::vector<int8_t> expected = {90, -90, 0, 0, 127, -127};
    EXPECT_EQ(bumpFromNormalMap(normals), expected);

    const int64_t liveAtStart = liveObjectCount();
    {
        NullDevice device(16, 16);
        Texture texture = createBumpTexture(device, normals);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture.desc().format, Format::V8U8);
        EXPECT_EQ(texture.desc().levels, 1u);
        EXPECT_EQ(texture.desc().pool, Pool::Managed);
        const LockedRect locked = texture.lock(0);
        ASSERT_NE(locked.bits, nullptr);
        EXPECT_EQ(std::memcmp(locked.bits, expected.data(), expected.size()), 0);
        texture.unlock(0);
        EXPECT_FALSE(createBumpTexture(device, Image{}));
    }
    EXPECT_EQ(liveObjectCount(), liveAtStart);
}

}  // namespace
}  // namespace lumivane::gfx
