// Loaded pictures drawn by the OpenGL device: the texture holds the picture
// with row 0 at the top, in every format the loader hands to the device.

#include <fstream>
#include <string>
#include <vector>

#include "gfx/gl_fixture.h"
#include "platform/gfxutil/texture_loader.h"

namespace lumivane::gfx::test {
namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(LUMIVANE_TEXTURE_FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TexturesGl : public GfxGlFixture {};

TEST_F(TexturesGl, LoadedPicturesDrawUprightWithTheirColours) {
    struct Case {
        const char* file;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
        int tolerance;
    };
    // The whole texture over the 16 x 16 back buffer, probed at the quadrant
    // centres (the picture's part of an enlarged texture covers them).
    const Case cases[] = {
        {"png-rgb.png", 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456, 2},
        {"jpeg-progressive.jpg", 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 8},
        {"bmp-32-alpha.bmp", 0x80FF0000, 0xFF00FF00, 0x400000FF, 0x00123456, 2},
        {"dds-dxt5-mips.dds", 0xFFFF0000, 0x7800FF00, 0xC80000FF, 0x00FFFFFF, 2},
        {"dds-dxt1-12x8.dds", 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TextureInfo info = textures::loadTextureFromBytes(*device_, fixture(c.file));
        ASSERT_TRUE(info.texture);
        device_->clear(clearFlags::Target, 0xFF808080, 1, 0);
        device_->setTexture(0, info.texture);
        drawQuad(0, 0, kWidth, kHeight, 0xFFFFFFFF);
        device_->setTexture(0, {});
        Image image = readBackBuffer();
        EXPECT_TRUE(pixelNear(image, 3, 3, c.topLeft, c.tolerance));
        EXPECT_TRUE(pixelNear(image, 12, 3, c.topRight, c.tolerance));
        EXPECT_TRUE(pixelNear(image, 3, 12, c.bottomLeft, c.tolerance));
        EXPECT_TRUE(pixelNear(image, 12, 12, c.bottomRight, c.tolerance));
    }
}

}  // namespace
}  // namespace lumivane::gfx::test
