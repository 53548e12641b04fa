// Brush masks drawn by the OpenGL device: the brush picture stretched with
// linear filtering over 512 x 512, upright, alpha kept; a held mask never
// blocks a device reset, and the mask is made again after one.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/document_resources.h"
#include "platform/gfx/gl_fixture.h"

namespace lumivane {
namespace {

using gfx::test::pixelNear;

ByteVector Png(const gfx::Image& image) {
    const std::string path =
        ::testing::TempDir() + "lumivane-docres-gl-" + std::to_string(::getpid()) + ".png";
    EXPECT_TRUE(gfx::writePng(image, path));
    std::ifstream in(path, std::ios::binary);
    ByteVector bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return bytes;
}

class DocumentResourcesGl : public gfx::test::GfxGlFixture {
  protected:
    void SetUp() override {
        ::setenv("LP_NUM_THREADS", "2", 1);
        GfxGlFixture::SetUp();
    }
};

TEST_F(DocumentResourcesGl, BrushMaskIsThePictureStretchedLinearly) {
    constexpr std::uint32_t kTopLeft = 0xFFFF0000, kTopRight = 0x800000FF, kBottomLeft = 0x4000FF00,
                            kBottomRight = 0x00FFFFFF;
    const Guid guid = *Guid::Parse(u"{619BAD23-9E3A-47BF-8095-BF6A0512C203}");
    DS_DocResManager stored;
    stored.brushes.push_back(
        {guid, u"", 1,
         NamedBlob{u"", Png({2, 2, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}}), 0}});
    ResourceCache cache(*device_);
    DocumentResources resources(std::move(stored), *device_, cache);

    BrushMaskObject* brush = resources.GetBrushObject(guid);
    ASSERT_NE(brush, nullptr);
    const gfx::Texture held = brush->texture();
    ASSERT_TRUE(held);

    // Each corner pixel lies within half a texel of its picture texel; the
    // middle of the top row is an even blend of the two top texels.
    const auto check = [&](const gfx::Texture& mask) {
        const gfx::Image image = read(mask.surface(0));
        ASSERT_EQ(image.width, 512u);
        ASSERT_EQ(image.height, 512u);
        EXPECT_TRUE(pixelNear(image, 0, 0, kTopLeft));
        EXPECT_TRUE(pixelNear(image, 511, 0, kTopRight));
        EXPECT_TRUE(pixelNear(image, 0, 511, kBottomLeft));
        EXPECT_TRUE(pixelNear(image, 511, 511, kBottomRight));
        // Pixel 255's centre is 0.498 texels right of the first texel's centre.
        EXPECT_TRUE(pixelNear(image, 255, 0, gfx::test::argbF(0.751f, 0.502f, 0.0f, 0.498f), 3));
    };
    check(held);

    // A reset while an effect still holds the mask, then the mask is made again.
    device_->simulateDeviceLost();
    resources.ReleaseDeviceObjects();
    EXPECT_TRUE(device_->reset(0, 0));
    resources.RestoreDeviceObjects();
    ASSERT_TRUE(brush->texture());
    check(brush->texture());
}

// Where a mask is not transparent, read once from the brush picture and
// widened by a texel of the picture and one of the 512-texel mask.
struct BoundsCase {
    const char* name;
    gfx::Image picture;
    MaskBounds expected;
};

TEST_F(DocumentResourcesGl, BrushMaskKnowsWhereItIsNotTransparent) {
    constexpr float m = 1.0f / 8 + 1.0f / 512;
    gfx::Image blob{8, 8, std::vector<std::uint32_t>(64, 0x00FFFFFF)};
    blob.pixels[5 * 8 + 2] = 0x01000000;  // texels (2, 5) and (3, 5)
    blob.pixels[5 * 8 + 3] = 0xFF000000;
    const BoundsCase cases[] = {
        {"a blob", blob, {2.0f / 8 - m, 5.0f / 8 - m, 4.0f / 8 + m, 6.0f / 8 + m}},
        {"transparent everywhere", {8, 8, std::vector<std::uint32_t>(64, 0x00FFFFFF)},
         {0, 0, 0, 0}},
        {"opaque at the edges", {8, 8, std::vector<std::uint32_t>(64, 0xFF000000)}, {0, 0, 1, 1}},
    };
    for (const BoundsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Guid guid = Guid::New();
        DS_DocResManager stored;
        stored.brushes.push_back({guid, u"", 1, NamedBlob{u"", Png(c.picture), 0}});
        ResourceCache cache(*device_);
        DocumentResources resources(std::move(stored), *device_, cache);
        const BrushMaskObject* brush = resources.GetBrushObject(guid);
        ASSERT_NE(brush, nullptr);
        EXPECT_NEAR(brush->bounds().left, c.expected.left, 1e-6);
        EXPECT_NEAR(brush->bounds().top, c.expected.top, 1e-6);
        EXPECT_NEAR(brush->bounds().right, c.expected.right, 1e-6);
        EXPECT_NEAR(brush->bounds().bottom, c.expected.bottom, 1e-6);
    }
}

// An effect that last read a render target lets go of it with the other
// device objects, so the device can be reset.
TEST_F(DocumentResourcesGl, EffectsLetGoOfTheirTexturesBeforeAReset) {
    constexpr const char* kEffect = R"(
technique Copy
    pass P0
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D Background;
layout(location = 0) out vec4 color;
void main() { color = texture(Background, v_tc0.xy); }
END
)";
    const FileLinkKey key{u"copy.fx", 3};
    DS_DocResManager stored;
    ResourceEntry entry{u"copy.fx", ByteVector(kEffect, kEffect + std::strlen(kEffect)), 0, 0, u""};
    entry.size = static_cast<std::uint32_t>(entry.data.size());
    stored.savedFiles.push_back({key, {entry}});
    ResourceCache cache(*device_);
    DocumentResources resources(std::move(stored), *device_, cache);
    gfx::Effect effect = resources.GetEffect(key);
    ASSERT_TRUE(effect);
    {
        const gfx::Texture target =
            device_->createTexture(kWidth, kHeight, 1, gfx::usage::RenderTarget,
                                   gfx::Format::A8R8G8B8, gfx::Pool::Default);
        effect.setTexture("Background", target);
    }
    device_->simulateDeviceLost();
    EXPECT_FALSE(device_->reset(0, 0)) << "the effect holds the target";
    resources.ReleaseDeviceObjects();
    EXPECT_TRUE(device_->reset(0, 0));
}

}  // namespace
}  // namespace lumivane
