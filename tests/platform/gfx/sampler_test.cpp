/*
 * Draws textured strips and quads through the OpenGL fixture and reads the back buffer to check
 * how stage 0 samples. It covers U address modes outside [0, 1], linear against point
 * magnification, mip level choice, DXT and V16U16 decoding, and flat against Gouraud shading. The
 * GfxSampler fixture makes stage 0 pass the texel straight through and clears to opaque black, so
 * each probed pixel is the sampled texel. drawStrip puts one row per call, so several cases share
 * one back buffer and one readback. Tests that bind a texture unbind it before they end.
 */
#include <cstring>

#include "gl_fixture.h"

namespace lumivane::gfx::test {
namespace {

// Packed 0xAARRGGBB words, used both as texel data and as expected pixels.
constexpr uint32_t kRedTexel = 0xFFFF0000;
constexpr uint32_t kGreenTexel = 0xFF00FF00;
constexpr uint32_t kBlueTexel = 0xFF0000FF;

class GfxSampler : public GfxGlFixture {
  protected:
    void SetUp() override {
        GfxGlFixture::SetUp();
        // Colour and alpha both select the texture, so the white vertex colour that drawStrip and
        // drawQuad pass has no effect on the result.
        setStage(0, textureOp::SelectArg1, textureArg::Texture, textureArg::Current,
                 textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
        // Opaque black, so any pixel a draw misses stands out against the expected texels.
        device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
    }

    // A one-row-high strip of pixels [0, width) on row y with u running from u0 to u1.
    void drawStrip(uint32_t y, float width, float u0, float u1) {
        // The -0.5 offsets make the strip cover exactly pixels [0, width) of row y, so the centre
        // of pixel x lies at fraction (x + 0.5) / width between u0 and u1; v 0.5 is the middle of
        // a one-row texture.
        const float top = static_cast<float>(y) - 0.5f;
        const TlVertex v[4] = {{-0.5f, top, 0, 1, 0xFFFFFFFF, u0, 0.5f},
                               {width - 0.5f, top, 0, 1, 0xFFFFFFFF, u1, 0.5f},
                               {-0.5f, top + 1, 0, 1, 0xFFFFFFFF, u0, 0.5f},
                               {width - 0.5f, top + 1, 0, 1, 0xFFFFFFFF, u1, 0.5f}};
        device_->setFVF(kTlFvf);
        device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(TlVertex));
    }
};

// One address mode and the eight pixels it must give on its row.
struct AddressCase {
    uint32_t mode;
    uint32_t expected[8];
};

TEST_F(GfxSampler, AddressModesOutsideZeroToOne) {
    const uint32_t texels[2] = {kRedTexel, kGreenTexel};
    Texture texture = makeTexture(Format::A8R8G8B8, 2, 1, texels);
    device_->setTexture(0, texture);
    // u from -1 to 1 over 8 pixels: each texel covers two pixels.
    const AddressCase cases[] = {
        {address::Wrap, {kRedTexel, kRedTexel, kGreenTexel, kGreenTexel, kRedTexel, kRedTexel, kGreenTexel, kGreenTexel}},
        {address::Mirror, {kGreenTexel, kGreenTexel, kRedTexel, kRedTexel, kRedTexel, kRedTexel, kGreenTexel, kGreenTexel}},
        {address::Clamp, {kRedTexel, kRedTexel, kRedTexel, kRedTexel, kRedTexel, kRedTexel, kGreenTexel, kGreenTexel}},
    };
    // Each case draws into its own row, so all three can be read back at once.
    uint32_t row = 0;
    for (const AddressCase& c : cases) {
        device_->setSamplerState(0, SamplerState::AddressU, c.mode);
        // Worked values: pixel 0 has u = -0.875, texel coordinate -1.75. Wrap turns that into
        // 0.25, which is red. Mirror reflects it to 0.875, which is green. Clamp gives red for
        // every negative u. Pixel 6 has u = 0.625, texel 1.25, which is green in all three modes.
        drawStrip(row++, 8, -1, 1);
    }
    Image image = readBackBuffer();
    // Row r holds cases[r], since rows were drawn in case order starting at 0.
    for (uint32_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(cases[r].mode);
        for (uint32_t x = 0; x < 8; ++x)
            EXPECT_TRUE(pixelNear(image, x, r, cases[r].expected[x]));
    }
    device_->setTexture(0, {});
}

TEST_F(GfxSampler, LinearMagnificationInterpolatesTexelCentres) {
    const uint32_t texels[2] = {0xFF000000, 0xFFFFFFFF};
    Texture texture = makeTexture(Format::A8R8G8B8, 2, 1, texels);
    device_->setTexture(0, texture);
    device_->setSamplerState(0, SamplerState::AddressU, address::Clamp);
    device_->setSamplerState(0, SamplerState::MagFilter, filter::Linear);
    // Linear values at texel positions -0.25, 0.25, 0.75 and 1.25: the first clamps to black, 0.25
    // x 255 = 63.75 rounds to 64, 0.75 x 255 gives 191, and the last clamps to white.
    drawStrip(0, 4, 0, 1);
    device_->setSamplerState(0, SamplerState::MagFilter, filter::Point);
    drawStrip(1, 4, 0, 1);
    Image image = readBackBuffer();
    // Pixel centres at u = 1/8, 3/8, 5/8, 7/8 are texel positions -0.25, 0.25, 0.75, 1.25.
    const int linear[4] = {0, 64, 191, 255};
    // Point sampling takes the nearest texel: positions -0.25 and 0.25 give texel 0, while 0.75
    // and 1.25 give texel 1.
    const int point[4] = {0, 0, 255, 255};
    for (uint32_t x = 0; x < 4; ++x) {
        EXPECT_TRUE(pixelNear(image, x, 0, argb(255, linear[x], linear[x], linear[x])));
        EXPECT_TRUE(pixelNear(image, x, 1, argb(255, point[x], point[x], point[x])));
    }
    device_->setTexture(0, {});
}

TEST_F(GfxSampler, MipFilterPicksTheLevelForTheFootprint) {
    // A level count of 0 asks for the full chain, so a 4 x 4 texture has levels 4, 2 and 1.
    Texture texture = device_->createTexture(4, 4, 0, 0, Format::A8R8G8B8, Pool::Managed);
    ASSERT_EQ(texture.desc().levels, 3u);
    const uint32_t colours[3] = {kRedTexel, kGreenTexel, kBlueTexel};
    for (uint32_t level = 0; level < 3; ++level) {
        LockedRect r = texture.lock(level);
        ASSERT_NE(r.bits, nullptr);
        const uint32_t size = texture.levelWidth(level);
        for (uint32_t y = 0; y < size; ++y) {
            // The pitch is in bytes and may be more than size x 4, so each row is found through a
            // byte pointer.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) +
                                                    static_cast<ptrdiff_t>(y) * r.pitch);
            for (uint32_t x = 0; x < size; ++x)
                row[x] = colours[level];
        }
        texture.unlock(level);
    }
    device_->setTexture(0, texture);
    // No MipFilter has been set yet in this test, so this quad is expected red from level 0, not
    // green.
    drawQuad(0, 0, 2, 2, 0xFFFFFFFF);  // 4 texels over 2 pixels: level 1
    device_->setSamplerState(0, SamplerState::MipFilter, filter::Point);
    // This quad has the same footprint as the first, now with point mip filtering, so it must come
    // from level 1 (green).
    drawQuad(4, 0, 6, 2, 0xFFFFFFFF);
    drawQuad(8, 0, 9, 1, 0xFFFFFFFF);  // 4 texels over 1 pixel: level 2
    device_->setTexture(0, {});
    Image image = readBackBuffer();
    EXPECT_TRUE(pixelNear(image, 0, 0, kRedTexel)) << "no mip filter samples the top level";
    EXPECT_TRUE(pixelNear(image, 4, 0, kGreenTexel));
    EXPECT_TRUE(pixelNear(image, 8, 0, kBlueTexel));
}

TEST_F(GfxSampler, CompressedAndWideSignedFormats) {
    // One DXT1 block: colour 0 pure red (5:6:5), colour 1 blue, every index 0.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    // One DXT5 block: both alpha end points 0x80, then a DXT1-style green colour block.
    const uint8_t dxt5[16] = {0x80, 0x80, 0, 0, 0, 0, 0, 0, 0xE0, 0x07, 0x1F, 0x00, 0, 0, 0, 0};
    struct Case {
        Format format;
        const uint8_t* block;
        size_t bytes;
        uint32_t expected;
    };
    const Case cases[] = {{Format::DXT1, dxt1, sizeof dxt1, kRedTexel},
                          {Format::DXT5, dxt5, sizeof dxt5, 0x8000FF00}};
    // Each format gets its own 4 x 4 quad, side by side, and is probed at (1, 1) and (5, 1).
    uint32_t x = 0;
    for (const Case& c : cases) {
        Texture texture = device_->createTexture(4, 4, 1, 0, c.format, Pool::Managed);
        LockedRect r = texture.lock();
        ASSERT_NE(r.bits, nullptr);
        // One block fills the whole 4 x 4 level: 8 bytes for DXT1, 16 for DXT5.
        std::memcpy(r.bits, c.block, c.bytes);
        texture.unlock();
        device_->setTexture(0, texture);
        drawQuad(static_cast<float>(x), 0, static_cast<float>(x + 4), 4, 0xFFFFFFFF);
        x += 4;
    }
    // V16U16: u = +1, v = -1 (clamped to 0 by the target); blue and alpha read as one.
    const uint32_t wide = 0x80017FFF;
    // The low half 0x7FFF is u, the largest positive 16-bit value. The high half 0x8001 is v, its
    // negation as a signed 16-bit value.
    Texture signedTexture = makeTexture(Format::V16U16, 1, 1, &wide);
    device_->setTexture(0, signedTexture);
    drawQuad(8, 0, 12, 4, 0xFFFFFFFF);
    device_->setTexture(0, {});
    Image image = readBackBuffer();
    EXPECT_TRUE(pixelNear(image, 1, 1, kRedTexel));
    EXPECT_TRUE(pixelNear(image, 5, 1, 0x8000FF00));
    // Red comes from u, green is 0, and blue and alpha are both 1, which gives 0xFFFF00FF.
    EXPECT_TRUE(pixelNear(image, 9, 1, 0xFFFF00FF));
}

TEST_F(GfxSampler, FlatShadingTakesTheFirstVertexColour) {
    // Each vertex has a different colour. The probes at (8, 3) and (3, 8) are inside the triangle,
    // nearer the green and blue corners respectively.
    const TlVertex tri[3] = {
        {0, 0, 0, 1, kRedTexel, 0, 0}, {15, 0, 0, 1, kGreenTexel, 0, 0}, {0, 15, 0, 1, kBlueTexel, 0, 0}};
    device_->setFVF(kTlFvf);
    device_->setRenderState(RenderState::ShadeMode, shade::Flat);
    device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(TlVertex));
    Image flat = readBackBuffer();
    // Both probes are red even though neither lies near the first vertex.
    EXPECT_TRUE(pixelNear(flat, 8, 3, kRedTexel));
    EXPECT_TRUE(pixelNear(flat, 3, 8, kRedTexel));
    device_->setRenderState(RenderState::ShadeMode, shade::Gouraud);
    // This draw covers the same pixels without a clear, so it replaces the flat result.
    device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(TlVertex));
    Image smooth = readBackBuffer();
    // At (8, 3) the weight of the second vertex is about 8/15, roughly 0.53, which gives a green
    // byte near 136, above 100.
    EXPECT_GT(channel(smooth.at(8, 3), 8), 100) << "green grows towards the second vertex";
}

}  // namespace
}  // namespace lumivane::gfx::test
