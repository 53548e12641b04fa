/*
 * Builds an X11 preview context and an OpenGL device on it, draws a red band over the top four
 * rows of a blue-cleared 32 x 24 back buffer, presents it, and reads the window frame to check the
 * picture is not upside down. It skips without a usable DISPLAY. It compares the live object count
 * before and after the scoped context and device to show both are fully released.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "gl_fixture.h"

namespace lumivane::gfx::test {
namespace {

// Runs where an X server is reachable ($DISPLAY); the headless suite covers
// the device itself.
TEST(GfxX11Context, PresentsTheBackBufferIntoAWindow) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY is treated the same as an unset one.
    if (display == nullptr || display[0] == '\0')
        GTEST_SKIP() << "no X display";
    // Taken before the scope, so the count at the end covers everything the block created.
    const int64_t live = liveObjectCount();
    {
        std::unique_ptr<GlContext> context = createX11PreviewContext(32, 24);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->width(), 32u);
        EXPECT_EQ(context->height(), 24u);
        // The device is built on *context and declared after it, so it is destroyed first when the
        // scope ends.
        std::unique_ptr<Device> device = createGlDevice(*context);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->backBufferDesc().width, 32u);
        // Switched on before present, ahead of the readFrame call below.
        context->keepFrames(true);
        device->clear(clearFlags::Target | clearFlags::ZBuffer, 0xFF0000FF, 1, 0);
        // y from -0.5 to 3.5 covers rows 0 to 3 across all 32 columns.
        const TlVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFF0000, 0, 0},
                                  {31.5f, -0.5f, 0, 1, 0xFFFF0000, 0, 0},
                                  {-0.5f, 3.5f, 0, 1, 0xFFFF0000, 0, 0},
                                  {31.5f, 3.5f, 0, 1, 0xFFFF0000, 0, 0}};
        device->setFVF(kTlFvf);
        device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(TlVertex));
        device->present();
        Image frame = context->readFrame();
        ASSERT_EQ(frame.width, 32u);
        EXPECT_TRUE(pixelNear(frame, 5, 1, 0xFFFF0000)) << "top rows stay at the top of the window";
        // Row 20 lies outside the band, so it keeps the blue clear colour.
        EXPECT_TRUE(pixelNear(frame, 5, 20, 0xFF0000FF));
    }
    EXPECT_EQ(liveObjectCount(), live);
}

}  // namespace
}  // namespace lumivane::gfx::test
