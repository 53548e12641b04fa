// The effect programs and pictures that the shared resource module carries
// for the screen effects and the flame layer.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "effects/central_fx.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfxutil/image_decode.h"
#include "platform/system/resource_module.h"

namespace lumivane {
namespace {

std::span<const std::uint8_t> SharedResource(ResourceType type, std::uint32_t id) {
    const ResourceModule* module = FindResourceModule(kSharedModuleName);
    if (module == nullptr) {
        return {};
    }
    return module->Find(type, id).value_or(std::span<const std::uint8_t>{});
}

struct ProgramCase {
    std::int64_t id;
    std::vector<const char*> techniques;
};

class SharedPrograms : public gfx::test::GfxGlFixture {
  protected:
    gfx::Effect Load(std::int64_t id) {
        const std::span<const std::uint8_t> bytes =
            SharedResource(ResourceType::Data, static_cast<std::uint32_t>(id));
        std::string errors;
        gfx::Effect effect = device_->createEffect(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &errors);
        EXPECT_TRUE(effect) << "program " << id << ": " << errors;
        return effect;
    }
};

// Every program compiles and links on OpenGL and offers the techniques the
// effects and the flame layer select.
TEST_F(SharedPrograms, ProgramsBuildWithTheirTechniques) {
    const ProgramCase cases[] = {
        {63, {"BumpmapDistortLow2"}},
        {75, {"Main", "MainFX"}},
        {76, {"Main", "MainFX"}},
        {77, {"Main", "MainFX"}},
        {78, {"Main", "MainFX"}},
        {88, {"Main", "MainFX"}},
        {90, {"Main", "MainFX"}},
        {91, {"Main", "MainFX"}},
        {92, {"Main", "AsEffect"}},
        {102, {"Main", "MainFX"}},
        {103, {"Main", "MainFX"}},
        {105, {"Noise", "ColorWaves"}},
        {kRotationProgram, {"Main", "MainFX"}},
        {kBendProgram, {"Main", "MainFX"}},
    };
    for (const ProgramCase& c : cases) {
        gfx::Effect effect = Load(c.id);
        for (const char* technique : c.techniques) {
            EXPECT_TRUE(effect.setTechnique(technique)) << c.id << " " << technique;
            EXPECT_EQ(effect.begin(), 1u) << c.id << " " << technique;
            effect.end();
        }
    }
}

// The heat haze moves the frame by stenght (bump map 1) or -stenght (bump
// map 0) in both directions: with stenght 2/16 a 16-pixel ramp shows the
// texel two columns on.
TEST_F(SharedPrograms, HeatHazeDisplacesTheFrameByTheBumpMap) {
    struct Case {
        std::uint32_t bump;
        int shift;
    };
    std::uint32_t ramp[16 * 16];
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 16; ++x) {
            ramp[y * 16 + x] = gfx::test::argb(255, static_cast<int>(16 * x), 0, 0);
        }
    }
    const gfx::Texture scene = makeTexture(gfx::Format::A8R8G8B8, 16, 16, ramp);
    gfx::Effect effect = Load(63);
    ASSERT_TRUE(effect.setTechnique("BumpmapDistortLow2"));
    for (const Case& c : {Case{0xFFFFFFFF, 2}, Case{0xFF000000, -2}}) {
        const std::uint32_t bumpTexels[4] = {c.bump, c.bump, c.bump, c.bump};
        const gfx::Texture bump = makeTexture(gfx::Format::A8R8G8B8, 2, 2, bumpTexels);
        effect.setTexture("SceneTex", scene);
        effect.setTexture("Bumpmap", bump);
        effect.setFloat("stenght", 2.0f / 16);
        const float one[2] = {1, 1};
        const float zero[2] = {0, 0};
        effect.setFloatArray("bump_scale", one, 2);
        effect.setFloatArray("Offset", zero, 2);
        device_->clear(gfx::clearFlags::Target, 0xFF000000, 1, 0);
        const std::uint32_t passes = effect.begin();
        for (std::uint32_t pass = 0; pass < passes; ++pass) {
            effect.beginPass(pass);
            drawQuad(0, 0, 16, 16, 0xFFFFFFFF);
            effect.endPass();
        }
        effect.end();
        const gfx::Image image = readBackBuffer();
        for (std::uint32_t x = 3; x < 13; x += 3) {
            const int red = 16 * (static_cast<int>(x) + c.shift);
            EXPECT_TRUE(gfx::test::pixelNear(image, x, 8, gfx::test::argb(255, red, 0, 0), 3))
                << "shift " << c.shift;
        }
        effect.releaseTextures();
    }
}

// Channel `shift` of every texel (A8R8G8B8 words) as 0 ... 1.
std::vector<float> Channel(const textures::TextureData& data, int shift) {
    std::vector<float> out;
    const textures::Texels& level = data.levels.front();
    for (std::size_t i = 0; i + 3 < level.size(); i += 4) {
        const std::uint32_t word = level[i] | level[i + 1] << 8 | level[i + 2] << 16 |
                                   static_cast<std::uint32_t>(level[i + 3]) << 24;
        out.push_back(static_cast<float>((word >> shift) & 0xFF) / 255.0f);
    }
    return out;
}

textures::TextureData SharedPicture(std::uint32_t id) {
    textures::TextureData data;
    std::string error;
    EXPECT_TRUE(textures::decodeImage(SharedResource(ResourceType::Picture, id), data, error))
        << id << ": " << error;
    return data;
}

// The noise pictures enter the programs as value - 0.5 (the fire) or as
// (a + b) - 1 (the stream and the heat haze), the water's bump map as
// 2 value - 1: red and green must average 0.5, and they repeat without a
// seam.
TEST(SharedPictures, NoisePicturesAverageOneHalfAndTile) {
    for (const std::uint32_t id : {8u, 62u, 89u}) {
        const textures::TextureData data = SharedPicture(id);
        ASSERT_FALSE(data.empty());
        const std::uint32_t w = data.width;
        for (const int shift : {16, 8}) {
            const std::vector<float> v = Channel(data, shift);
            double sum = 0, step = 0, seam = 0;
            for (std::uint32_t y = 0; y < data.height; ++y) {
                for (std::uint32_t x = 0; x < w; ++x) {
                    sum += v[y * w + x];
                    if (x + 1 < w) {
                        step += std::fabs(v[y * w + x + 1] - v[y * w + x]);
                    }
                }
                seam += std::fabs(v[y * w] - v[y * w + w - 1]);
            }
            const double pixels = static_cast<double>(w) * data.height;
            EXPECT_NEAR(sum / pixels, 0.5, 0.01) << id;
            EXPECT_LT(seam / data.height, 3 * step / (pixels - data.height)) << id;
        }
    }
}

// The flame pattern has alpha: opaque along its bottom edge, clear along
// the top (the program clamps v, so the rows beyond repeat them).
TEST(SharedPictures, FlamePatternRisesFromAnOpaqueBottomEdge) {
    const textures::TextureData data = SharedPicture(93);
    ASSERT_FALSE(data.empty());
    ASSERT_EQ(data.format, gfx::Format::A8R8G8B8);
    const std::vector<float> alpha = Channel(data, 24);
    const std::uint32_t w = data.width;
    const std::uint32_t last = data.height - 1;
    for (std::uint32_t x = 0; x < w; ++x) {
        EXPECT_EQ(alpha[x], 0.0f) << x;
        EXPECT_EQ(alpha[last * w + x], 1.0f) << x;
    }
}

}  // namespace
}  // namespace lumivane
