/*
 * Sets up a 16×16 alpha-capable headless context and a device over it before each test, then tears
 * them down and checks that no device objects leaked. SetUp records the live-object baseline
 * before anything is created and clears depth, because depth starts undefined. Tests draw with
 * drawQuad, setStage and makeTexture, and read pixels back with read or readBackBuffer. The read
 * helpers keep the last image in last_ so that TearDown can save it, and TearDown releases device_
 * before context_.
 */
#pragma once
// A headless OpenGL device for pixel tests, with helpers to draw pre-transformed
// quads and compare pixels. A failing test leaves its last read-back image in
// the test temporary directory.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"

namespace lumivane::gfx::test {

// Pre-transformed vertex whose fields follow the order kTlFvf describes: screen position with
// reciprocal w, diffuse colour, then one texture coordinate pair.
struct TlVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
inline constexpr uint32_t kTlFvf = fvf::XYZRHW | fvf::Diffuse | fvf::Tex1;

// Untransformed vertex with a normal and diffuse colour, matching kLitFvf.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
};
inline constexpr uint32_t kLitFvf = fvf::XYZ | fvf::Normal | fvf::Diffuse;

// Shift 24, 16, 8 or 0 picks alpha, red, green or blue; channel(0x8000FF00, 8) is 0xFF.
constexpr int channel(uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

// Nothing masks the inputs, so each must be 0..255 or it spills into the neighbouring channel.
constexpr uint32_t argb(int a, int r, int g, int b) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Channels of 0..1 floats to a word, rounded.
inline uint32_t argbF(float a, float r, float g, float b) {
    // Adding 0.5 before truncation rounds to nearest, so 0.5 gives 128 and 1.0 gives 255.
    auto c = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return argb(c(a), c(r), c(g), c(b));
}

// Each channel is checked on its own and the tolerance is inclusive: with the default of 2, an
// expected 0x80 accepts 0x7E through 0x82. Returning an AssertionResult lets EXPECT_TRUE print the
// message.
inline ::testing::AssertionResult pixelNear(const Image& image, uint32_t x, uint32_t y,
                                            uint32_t expected, int tolerance = 2) {
    if (x >= image.width || y >= image.height)
        return ::testing::AssertionFailure() << "outside the image";
    const uint32_t actual = image.at(x, y);
    for (int shift : {0, 8, 16, 24}) {
        if (std::abs(channel(actual, shift) - channel(expected, shift)) > tolerance) {
            // 96 bytes hold the longest message, about 65 characters with ten-digit coordinates.
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%u, %u) is 0x%08X, expected 0x%08X", x, y,
                          actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

class GfxGlFixture : public ::testing::Test {
  protected:
    static constexpr uint32_t kWidth = 16;
    static constexpr uint32_t kHeight = 16;

    void SetUp() override {
        liveAtStart_ = liveObjectCount();
        // With alpha, so that what draws leave in the back buffer's alpha can be read.
        context_ = createHeadlessContext(kWidth, kHeight, true);
        // A fatal failure here skips the test body.
        ASSERT_TRUE(context_) << "no headless OpenGL 3.3 context";
        device_ = createGlDevice(*context_);
        ASSERT_TRUE(device_);
        // Depth starts undefined, as in Direct3D.
        device_->clear(clearFlags::ZBuffer, 0, 1, 0);
    }

    void TearDown() override {
        // Saves an image only when the test failed and something was read back.
        if (HasFailure() && !last_.empty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string path =
                ::testing::TempDir() + info->test_suite_name() + "." + info->name() + ".png";
            if (writePng(last_, path))
                std::fprintf(stderr, "actual image: %s\n", path.c_str());
        }
        // The device goes before its context, and the leak count is taken only once both are gone.
        device_.reset();
        context_.reset();
        EXPECT_EQ(liveObjectCount(), liveAtStart_) << "device objects leaked";
    }

    // Every read replaces last_, so the saved image is the most recent one.
    Image read(const Surface& surface) { return last_ = device_->readBack(surface); }
    Image readBackBuffer() { return read(device_->backBuffer()); }

    // A quad covering pixels [x0, x1) x [y0, y1) exactly, texture coordinates
    // 0..1 mapping texel centres to pixel centres (Direct3D's half-pixel rule).
    void drawQuad(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f) {
        // Shifting by half a pixel puts edges between pixel centres: drawQuad(0, 0, 8, 8) spans
        // −0.5..7.5 and covers centres 0..7. The vertices are in strip order, giving two
        // triangles.
        const TlVertex v[4] = {
            {x0 - 0.5f, y0 - 0.5f, z, 1, color, 0, 0},
            {x1 - 0.5f, y0 - 0.5f, z, 1, color, 1, 0},
            {x0 - 0.5f, y1 - 0.5f, z, 1, color, 0, 1},
            {x1 - 0.5f, y1 - 0.5f, z, 1, color, 1, 1},
        };
        device_->setFVF(kTlFvf);
        device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(TlVertex));
    }

    void setStage(uint32_t stage, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2,
                  uint32_t alphaOp, uint32_t alphaArg1, uint32_t alphaArg2) {
        device_->setTextureStageState(stage, TextureStageState::ColorOp, colorOp);
        device_->setTextureStageState(stage, TextureStageState::ColorArg1, colorArg1);
        device_->setTextureStageState(stage, TextureStageState::ColorArg2, colorArg2);
        device_->setTextureStageState(stage, TextureStageState::AlphaOp, alphaOp);
        device_->setTextureStageState(stage, TextureStageState::AlphaArg1, alphaArg1);
        device_->setTextureStageState(stage, TextureStageState::AlphaArg2, alphaArg2);
    }

    // A managed texture filled texel by texel from 0xAARRGGBB-like words of
    // the format's size (bytes taken little-endian).
    Texture makeTexture(Format format, uint32_t width, uint32_t height, const uint32_t* texels) {
        Texture t = device_->createTexture(width, height, 1, 0, format, Pool::Managed);
        if (!t)
            return t;
        LockedRect r = t.lock(0);
        if (r.bits == nullptr)
            return {};
        // Only the low bytes of each word are written: A8 takes one byte, and A8R8G8B8 takes four,
        // stored B, G, R, A.
        const uint32_t bytes = formatBlockBytes(format);
        for (uint32_t y = 0; y < height; ++y) {
            // Rows are stepped by pitch, which can be wider than width × bytes.
            auto* row = static_cast<uint8_t*>(r.bits) + static_cast<ptrdiff_t>(y) * r.pitch;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t value = texels[y * width + x];
                for (uint32_t b = 0; b < bytes; ++b)
                    row[x * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
            }
        }
        t.unlock(0);
        return t;
    }

    std::unique_ptr<GlContext> context_;
    std::unique_ptr<Device> device_;
    Image last_;
    // Live-object count at SetUp, compared in TearDown.
    int64_t liveAtStart_ = 0;
};

}  // namespace lumivane::gfx::test
