/*
 * Exercises a GL-backed graphics device through GfxGlFixture. Each test drives the device with
 * clears, viewport and scissor changes, render states, resource creation and locking, draws,
 * stretchRect, present and reset. It then reads the back buffer or a surface back as an Image and
 * compares pixels with pixelNear. The fixture helpers (drawQuad, makeTexture, setStage,
 * readBackBuffer, read) are used throughout: drawQuad fills a half-open pixel rectangle [x0, x1) x
 * [y0, y1) with an optional depth. Device state carries from call to call within a test, so later
 * draws depend on the targets, textures and states that earlier lines left bound.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "gl_fixture.h"
#include "platform/gfxutil/matrix.h"
#include "reset_rules.h"

namespace lumivane::gfx::test {
namespace {

// Packed ARGB with alpha in the top byte, the same layout argb() and the Image pixels use; all
// four are opaque.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

using GfxDevice = GfxGlFixture;

// The first clear has no viewport set yet and so covers the whole target. The second clear is
// limited to the viewport, so only its rectangle changes colour.
TEST_F(GfxDevice, ClearFillsTheViewportRectangleOnly) {
    device_->clear(clearFlags::Target | clearFlags::ZBuffer, kBlue, 1, 0);
    // Read as x 4, y 2, width 8, height 6, so the cleared area is x in [4, 12) and y in [2, 8),
    // which are the bounds tested below.
    device_->setViewport({4, 2, 8, 6, 0, 1});
    // A tolerance of 0 in the check below means the clear must reproduce every channel of this
    // colour exactly, alpha included.
    device_->clear(clearFlags::Target, 0x80402010, 1, 0);
    Image image = readBackBuffer();
    // Guards the loops below, which index the image up to kWidth by kHeight.
    ASSERT_EQ(image.width, kWidth);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 4 && x < 12 && y >= 2 && y < 8;
            ASSERT_TRUE(pixelNear(image, x, y, inside ? 0x80402010 : kBlue, 0));
        }
    }
}

// The quad (2, 1)-(6, 5) must appear at rows 1 to 4 counted from the top of the Image, so readback
// rows are in top-first order.
TEST_F(GfxDevice, PreTransformedQuadCoversItsPixelsWithRowZeroAtTheTop) {
    device_->clear(clearFlags::Target, kBlack, 1, 0);
    drawQuad(2, 1, 6, 5, kRed);
    Image image = readBackBuffer();
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 5;
            ASSERT_TRUE(pixelNear(image, x, y, inside ? kRed : kBlack, 0));
        }
    }
}

// The scissor rectangle limits draws (top row first, as the targets are) but
// not clears, and a new render target resets it to the whole target.
TEST_F(GfxDevice, ScissorLimitsDrawsToItsRectangle) {
    // Everything starts black, so any pixel the scissored red draw misses stays black.
    device_->clear(clearFlags::Target, kBlack, 1, 0);
    // Left, top, right, bottom: x in [3, 9) and y in [1, 4), matching the inside test below.
    device_->setScissorRect({3, 1, 9, 4});
    drawQuad(0, 0, 16, 16, kGreen);  // the test is off: everywhere
    // The clear on the next line happens with the scissor test on. If clears honoured the scissor,
    // the green from the unscissored draw would survive outside the rectangle and the checks would
    // fail.
    device_->setRenderState(RenderState::ScissorTestEnable, 1);
    device_->clear(clearFlags::Target, kBlack, 1, 0);
    drawQuad(0, 0, 16, 16, kRed);
    Image image = readBackBuffer();
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool inside = x >= 3 && x < 9 && y >= 1 && y < 4;
            ASSERT_TRUE(pixelNear(image, x, y, inside ? kRed : kBlack, 0)) << x << ", " << y;
        }
    }
    // Binding a target, even the one already bound, resets the scissor rectangle to that target's
    // full size, which the two checks below confirm.
    device_->setRenderTarget(device_->backBuffer());
    const Rect whole = device_->scissorRect();
    EXPECT_EQ(whole.right, static_cast<int32_t>(kWidth));
    EXPECT_EQ(whole.bottom, static_cast<int32_t>(kHeight));
}

// Vertex colours are interpolated across the strip. Alpha is the same at both edges, so it must
// come through unchanged.
TEST_F(GfxDevice, VertexColoursInterpolateAndKeepAlpha) {
    device_->clear(clearFlags::Target, kBlack, 1, 0);
    // Left edge red, right edge blue, across 16 pixel centres at x = 0..15.
    const TlVertex v[4] = {
        {-0.5f, -0.5f, 0, 1, 0x80FF0000, 0, 0},
        {15.5f, -0.5f, 0, 1, 0x800000FF, 0, 0},
        {-0.5f, 15.5f, 0, 1, 0x80FF0000, 0, 0},
        {15.5f, 15.5f, 0, 1, 0x800000FF, 0, 0},
    };
    // kTlFvf describes the TlVertex layout, so the device reads each vertex as a position, a
    // colour and two trailing floats.
    device_->setFVF(kTlFvf);
    // Two triangles in a strip from four vertices, with the stride taken from the element size.
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]);
    Image image = readBackBuffer();
    for (uint32_t x : {0u, 5u, 15u}) {
        // Pixel centre x lies (x + 0.5) units from the left edge at -0.5 across a 16-unit span.
        // For example, x = 5 gives t = 5.5 / 16 = 0.34375, so red is about 167 and blue about 88.
        const float t = (static_cast<float>(x) + 0.5f) / 16.0f;
        // Row 7 is an arbitrary row, since colour varies only in x. The default pixelNear
        // tolerance absorbs interpolation rounding.
        EXPECT_TRUE(pixelNear(image, x, 7, argbF(128.0f / 255, 1 - t, 0, t)));
    }
}

// One texture format under test: four texels for a 2x2 texture and the ARGB colours each texel
// should produce on screen.
struct FormatCase {
    const char* name;
    Format format;
    // Each texel takes one uint32 entry whatever the format's size. makeTexture is given them as
    // they are, so smaller formats use only their low bytes.
    uint32_t texels[4];    // in the format's own bytes
    uint32_t expected[4];  // read back from an RGBA8 target
};

TEST_F(GfxDevice, TextureFormatsSampleWithTheirSwizzles) {
    // In the G16R16 case, 0x8000FFFF has red 0xFFFF (1.0, read back as 255) and green 0x8000
    // (about 0.5, read back as 0x80), giving 0xFFFF80FF. For V8U8, 0x4000 has u 0 and v 64, and 64
    // / 127 maps to 129 in green.
    const FormatCase cases[] = {
        {"A8R8G8B8",
         Format::A8R8G8B8,
         {0xFFFF0000, 0x8000FF00, 0x400000FF, 0x00123456},
         {0xFFFF0000, 0x8000FF00, 0x400000FF, 0x00123456}},
        {"X8R8G8B8 alpha reads as one",
         Format::X8R8G8B8,
         {0x00FF0000, 0x1200FF00, 0x340000FF, 0x56123456},
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF123456}},
        {"A8 is alpha over black",
         Format::A8,
         {0xFF, 0x80, 0x00, 0x33},
         {0xFF000000, 0x80000000, 0, 0x33000000}},
        // u is the low byte; -128 and -127 both give -1, which the target clamps to 0.
        {"V8U8 signed with blue and alpha one",
         Format::V8U8,
         {0x007F, 0x7F00, 0x8081, 0x4000},
         {0xFFFF00FF, 0xFF00FFFF, 0xFF0000FF, argb(255, 0, 129, 255)}},
        // Red is the low word.
        {"G16R16 unsigned with blue and alpha one",
         Format::G16R16,
         {0x8000FFFF, 0xFFFF0000, 0x00000000, 0x40004000},
         {0xFFFF80FF, 0xFF00FFFF, 0xFF0000FF, argb(255, 64, 64, 255)}},
    };
    // Colour and alpha both select the texture sample alone, so the white diffuse of drawQuad has
    // no effect and the expected values are the raw sampled colours.
    setStage(0, textureOp::SelectArg1, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
    for (const FormatCase& c : cases) {
        // Failures are labelled with the case name, since every case runs in one test.
        SCOPED_TRACE(c.name);
        Texture texture = makeTexture(c.format, 2, 2, c.texels);
        // A format the device cannot create would leave nothing to sample, so the test stops here.
        ASSERT_TRUE(texture);
        // The clear happens each round, so pixels from the previous format cannot satisfy this
        // round's checks.
        device_->clear(clearFlags::Target, kBlack, 1, 0);
        device_->setTexture(0, texture);
        // Each texel covers a 4x4 block: texel (i, j) at pixels [4i, 4i+4) x [4j, 4j+4).
        drawQuad(0, 0, 8, 8, 0xFFFFFFFF);
        // Stage 0 is emptied before the texture goes out of scope at the end of the iteration.
        device_->setTexture(0, {});
        Image image = readBackBuffer();
        for (uint32_t j = 0; j < 2; ++j) {
            for (uint32_t i = 0; i < 2; ++i) {
                // Pixel (4i + 1, 4j + 2) lies well inside texel (i, j)'s 4x4 block, away from
                // block edges. For example, texel (1, 0) is checked at (5, 2) against expected[1].
                EXPECT_TRUE(pixelNear(image, 4 * i + 1, 4 * j + 2, c.expected[j * 2 + i]));
            }
        }
    }
}

// Only managed textures and dynamic default-pool textures give a CPU pointer. Plain default-pool
// and render-target textures return null bits.
TEST_F(GfxDevice, LockRulesFollowThePool) {
    Texture managed = device_->createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
    Texture dynamic =
        device_->createTexture(4, 4, 1, usage::Dynamic, Format::A8R8G8B8, Pool::Default);
    Texture fixed = device_->createTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Default);
    Texture target =
        device_->createTexture(4, 4, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    EXPECT_NE(managed.lock().bits, nullptr);
    // Four A8R8G8B8 texels of 4 bytes each make a 16-byte pitch.
    EXPECT_EQ(managed.lock().pitch, 16);
    EXPECT_NE(dynamic.lock().bits, nullptr);
    EXPECT_EQ(fixed.lock().bits, nullptr);
    EXPECT_EQ(target.lock().bits, nullptr);
    // The texture was created with one level, so level 1 is out of range and the lock yields null.
    EXPECT_EQ(managed.lock(1).bits, nullptr) << "no such level";
}

// A locked level shows what was last written, also after the managed
// texture let go of its CPU copy; compressed and one-byte formats included.
TEST_F(GfxDevice, LockingAgainSeesTheContents) {
    // The A8 width of 3 gives a row narrower than any 4-byte alignment. The DXT1 case stores
    // blocks rather than texels, and the Dynamic case is the only one in the default pool.
    const struct {
        Format format;
        uint32_t usage;
        Pool pool;
        uint32_t width;
    } cases[] = {{Format::A8R8G8B8, 0, Pool::Managed, 4},
                 {Format::A8R8G8B8, usage::Dynamic, Pool::Default, 4},
                 {Format::A8, 0, Pool::Managed, 3},
                 {Format::DXT1, 0, Pool::Managed, 8}};
    for (const auto& c : cases) {
        Texture texture = device_->createTexture(c.width, 4, 1, c.usage, c.format, c.pool);
        LockedRect first = texture.lock();
        ASSERT_NE(first.bits, nullptr);
        uint32_t pitch = 0, rows = 0;
        // levelLayout supplies the byte pitch and row count of level 0, so the write and read
        // loops cover exactly the bytes the lock exposes for each format.
        levelLayout(c.format, c.width, 4, pitch, rows);
        auto* bytes = static_cast<uint8_t*>(first.bits);
        // The byte pattern i * 7 + 1 wraps modulo 256 and differs between neighbouring bytes, so a
        // shifted or truncated copy is caught. For example, byte 37 holds 260 mod 256 = 4.
        for (uint32_t i = 0; i < pitch * rows; ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        texture.unlock();
        // The second lock must return the bytes written under the first, including for the managed
        // cases.
        LockedRect again = texture.lock();
        ASSERT_NE(again.bits, nullptr);
        const auto* seen = static_cast<const uint8_t*>(again.bits);
        for (uint32_t i = 0; i < pitch * rows; ++i)
            ASSERT_EQ(seen[i], static_cast<uint8_t>(i * 7 + 1))
                << static_cast<int>(c.format) << " byte " << i;
        texture.unlock();
    }
}

TEST_F(GfxDevice, MipChainsAndCompressedLayouts) {
    // Passing 0 levels asks for a full chain: 16x4, 8x2, 4x1, 2x1 and 1x1, which makes 5 levels.
    // Width reaches 1 at level 4, and height reaches 1 from level 2 on, so level 3 is 1 high.
    Texture chain = device_->createTexture(16, 4, 0, 0, Format::A8R8G8B8, Pool::Managed);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain.desc().levels, 5u);
    EXPECT_EQ(chain.levelWidth(4), 1u);
    EXPECT_EQ(chain.levelHeight(3), 1u);
    Texture dxt = device_->createTexture(8, 8, 1, 0, Format::DXT1, Pool::Managed);
    ASSERT_TRUE(dxt);
    // An 8-wide DXT1 level is two 4-texel blocks across at 8 bytes each, giving a 16-byte pitch.
    EXPECT_EQ(dxt.lock().pitch, 2 * 8) << "two 8-byte blocks per row of blocks";
    dxt.unlock();
}

// A creation that fails yields an empty handle that converts to false. Here the causes are zero
// width, V8U8 as a render target, and a zero-length vertex buffer.
TEST_F(GfxDevice, FailedCreationsAreEmptyAndDrawingSkipsThem) {
    EXPECT_FALSE(device_->createTexture(0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed));
    EXPECT_FALSE(device_->createTexture(4, 4, 1, usage::RenderTarget, Format::V8U8, Pool::Default));
    EXPECT_FALSE(device_->createVertexBuffer(0, 0, kTlFvf, Pool::Managed));
    Texture empty;
    EXPECT_EQ(empty.lock().bits, nullptr);
    // Unlocking an empty texture must be harmless, and it has no surface to hand out.
    empty.unlock();
    EXPECT_FALSE(empty.surface());

    // The draws below use empty buffers and an empty target. None of them may change the blue
    // clear or the bound back buffer, which the checks at the end rely on.
    device_->clear(clearFlags::Target, kBlue, 1, 0);
    device_->setFVF(kTlFvf);
    device_->setStreamSource(VertexBuffer(), 0, sizeof(TlVertex));
    device_->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    device_->setIndices(IndexBuffer());
    device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2);
    // An empty render target leaves the back buffer bound. Otherwise the red quad that follows
    // would land elsewhere and (1, 1) would stay blue.
    device_->setRenderTarget(Surface());
    // An empty texture acts as no texture: the default stage passes the vertex colour.
    device_->setTexture(0, empty);
    drawQuad(0, 0, 4, 4, kRed);
    Image image = readBackBuffer();
    EXPECT_TRUE(pixelNear(image, 1, 1, kRed));
    // (8, 8) is outside the 4x4 red quad, so it still shows the clear, which confirms the skipped
    // draws wrote nothing.
    EXPECT_TRUE(pixelNear(image, 8, 8, kBlue));
}

TEST_F(GfxDevice, BuffersLockAndDrawIndexedWithBaseVertex) {
    VertexBuffer vb = device_->createVertexBuffer(8 * sizeof(TlVertex), 0, kTlFvf, Pool::Managed);
    IndexBuffer ib = device_->createIndexBuffer(6 * sizeof(uint16_t), 0, Pool::Managed);
    ASSERT_TRUE(vb);
    ASSERT_TRUE(ib);
    // The buffer holds exactly 8 vertices, so a 1-byte lock starting at its end is past the end
    // and yields null.
    EXPECT_EQ(vb.lock(8 * sizeof(TlVertex), 1), nullptr) << "past the end";
    // Vertices 4..7 hold the quad [8, 12) x [8, 12); 0..3 are never drawn.
    auto* v = static_cast<TlVertex*>(vb.lock());
    ASSERT_NE(v, nullptr);
    // Vertices 0 to 3 are zeroed so they hold defined data, although no draw fetches them.
    std::memset(v, 0, 8 * sizeof(TlVertex));
    // Corners at 7.5 and 11.5 lie on pixel edges under the -0.5 convention, so the quad covers
    // exactly pixels 8 to 11.
    v[4] = {7.5f, 7.5f, 0, 1, kGreen, 0, 0};
    v[5] = {11.5f, 7.5f, 0, 1, kGreen, 0, 0};
    v[6] = {7.5f, 11.5f, 0, 1, kGreen, 0, 0};
    v[7] = {11.5f, 11.5f, 0, 1, kGreen, 0, 0};
    // The vertices are copied to user memory while the lock is still open, because v is not used
    // after unlock.
    TlVertex up[4] = {v[4], v[5], v[6], v[7]};
    vb.unlock();
    auto* idx = static_cast<uint16_t*>(ib.lock());
    // Two triangles, (0, 1, 2) and (2, 1, 3), make the quad from four vertices.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(idx, indices, sizeof indices);
    ib.unlock();

    device_->clear(clearFlags::Target, kBlack, 1, 0);
    device_->setFVF(kTlFvf);
    device_->setStreamSource(vb, 0, sizeof(TlVertex));
    device_->setIndices(ib);
    // The base vertex of 4 is added to every index, so indices 0 to 3 fetch vertices 4 to 7. The
    // next 4 say how many vertices the indices span, and the final 2 is the triangle count.
    device_->drawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2);
    // The same quad from user memory, shifted left by 8 pixels.
    for (TlVertex& vertex : up)
        vertex.x -= 8;
    // The same indices read vertices from user memory, with no base vertex, so this quad covers
    // [0, 4) x [8, 12).
    device_->drawIndexedPrimitiveUP(PrimitiveType::TriangleList, 0, 4, 2, indices, up,
                                    sizeof(TlVertex));
    // The stream and index bindings are released before the buffers go out of scope.
    device_->setStreamSource({}, 0, 0);
    device_->setIndices({});
    Image image = readBackBuffer();
    EXPECT_TRUE(pixelNear(image, 8, 8, kGreen));
    EXPECT_TRUE(pixelNear(image, 11, 11, kGreen));
    EXPECT_TRUE(pixelNear(image, 0, 11, kGreen));
    EXPECT_TRUE(pixelNear(image, 12, 12, kBlack));
    // (12, 12) lies just past both quads and (5, 5) lies above them, so both must keep the black
    // clear.
    EXPECT_TRUE(pixelNear(image, 5, 5, kBlack));
}

// A dynamic buffer rewritten between draws: a discarding lock leaves the
// draw already made with the old bytes as it was, and a sub-range lock that
// promises not to overwrite adds vertices behind the ones in use.
TEST_F(GfxDevice, DiscardAndNoOverwriteLocksKeepEarlierDrawsIntact) {
    // The buffer is a dynamic, write-only one, the kind the Discard and NoOverwrite lock flags are
    // used with.
    VertexBuffer vb = device_->createVertexBuffer(8 * sizeof(TlVertex), usage::Dynamic |
                                                  usage::WriteOnly, kTlFvf, Pool::Managed);
    ASSERT_TRUE(vb);
    // Writes four strip vertices for a 4x4 quad covering x in [x0, x0 + 4) and rows 0 to 3.
    auto quad = [](TlVertex* v, float x0, uint32_t color) {
        v[0] = {x0 - 0.5f, -0.5f, 0, 1, color, 0, 0};
        v[1] = {x0 + 3.5f, -0.5f, 0, 1, color, 0, 0};
        v[2] = {x0 - 0.5f, 3.5f, 0, 1, color, 0, 0};
        v[3] = {x0 + 3.5f, 3.5f, 0, 1, color, 0, 0};
    };
    device_->clear(clearFlags::Target, kBlack, 1, 0);
    device_->setFVF(kTlFvf);
    device_->setStreamSource(vb, 0, sizeof(TlVertex));
    for (uint32_t round = 0; round < 2; ++round) {
        // Round 1 discards the bytes round 0's red draw was issued from. That draw must still show
        // red, so the discard must not alter it after the fact.
        auto* v = static_cast<TlVertex*>(vb.lock(0, 4 * sizeof(TlVertex), lockFlags::Discard));
        ASSERT_NE(v, nullptr);
        // Round 0 draws red at x [0, 4), and round 1 draws green at x [8, 12).
        quad(v, static_cast<float>(8 * round), round == 0 ? kRed : kGreen);
        vb.unlock();
        device_->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
        v = static_cast<TlVertex*>(
            vb.lock(4 * sizeof(TlVertex), 4 * sizeof(TlVertex), lockFlags::NoOverwrite));
        ASSERT_NE(v, nullptr);
        quad(v, static_cast<float>(8 * round + 4), kBlue);
        vb.unlock();
        // The start vertex of 4 draws from the half just written.
        device_->drawPrimitive(PrimitiveType::TriangleStrip, 4, 2);
    }
    device_->setStreamSource({}, 0, 0);
    Image image = readBackBuffer();
    EXPECT_TRUE(pixelNear(image, 1, 1, kRed));
    EXPECT_TRUE(pixelNear(image, 5, 1, kBlue));
    EXPECT_TRUE(pixelNear(image, 9, 1, kGreen));
    EXPECT_TRUE(pixelNear(image, 13, 1, kBlue));
    // Row 6 is below every quad, so it must still be black.
    EXPECT_TRUE(pixelNear(image, 13, 6, kBlack));
}

TEST_F(GfxDevice, UserMemoryDrawsSurviveTheStreamBufferFillingUp) {
    // More than the stream buffer holds at first, so it grows and later starts over.
    std::vector<TlVertex> many(60000, TlVertex{100, 100, 0, 1, kBlue, 0, 0});
    device_->clear(clearFlags::Target, kBlack, 1, 0);
    device_->setFVF(kTlFvf);
    for (int round = 0; round < 3; ++round) {
        // 20000 triangles from 60000 vertices per call, repeated three times.
        device_->drawPrimitiveUP(PrimitiveType::TriangleList, 20000, many.data(), sizeof(TlVertex));
        // Each green quad drawn after a large upload must still render correctly: x [0, 4), [4, 8)
        // and [8, 12) across the three rounds.
        drawQuad(static_cast<float>(4 * round), 0, static_cast<float>(4 * round + 4), 4, kGreen);
    }
    Image image = readBackBuffer();
    for (uint32_t x : {1u, 5u, 9u})
        EXPECT_TRUE(pixelNear(image, x, 2, kGreen));
    // Only three quads were drawn, so x = 13 stays black.
    EXPECT_TRUE(pixelNear(image, 13, 2, kBlack));
}

struct CullCase {
    uint32_t mode;
    bool clockwiseVisible;
    bool counterClockwiseVisible;
};

// Winding is judged on screen with y pointing down. cull::CW hides clockwise triangles and
// cull::CCW hides counter-clockwise ones.
TEST_F(GfxDevice, CullModesFollowScreenWinding) {
    const CullCase cases[] = {
        {cull::None, true, true}, {cull::CW, false, true}, {cull::CCW, true, false}};
    // Clockwise on screen (y down) on the left, counter-clockwise on the right.
    const TlVertex cw[3] = {
        {0, 0, 0, 1, kRed, 0, 0}, {7, 0, 0, 1, kRed, 0, 0}, {0, 7, 0, 1, kRed, 0, 0}};
    const TlVertex ccw[3] = {
        {8, 0, 0, 1, kRed, 0, 0}, {8, 7, 0, 1, kRed, 0, 0}, {15, 0, 0, 1, kRed, 0, 0}};
    device_->setFVF(kTlFvf);
    for (const CullCase& c : cases) {
        // The mode is passed as a number, so failures show the numeric cull value.
        SCOPED_TRACE(c.mode);
        device_->setRenderState(RenderState::CullMode, c.mode);
        device_->clear(clearFlags::Target, kBlack, 1, 0);
        device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, cw, sizeof(TlVertex));
        device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, ccw, sizeof(TlVertex));
        Image image = readBackBuffer();
        EXPECT_TRUE(pixelNear(image, 1, 1, c.clockwiseVisible ? kRed : kBlack));
        EXPECT_TRUE(pixelNear(image, 9, 1, c.counterClockwiseVisible ? kRed : kBlack));
    }
}

TEST_F(GfxDevice, AlphaBlendingAndColourWriteMask) {
    // Target alpha starts at 0x20. The write mask set below excludes alpha, so both checks expect
    // 0x20 to remain.
    device_->clear(clearFlags::Target, argb(0x20, 0, 0, 255), 1, 0);
    device_->setRenderState(RenderState::AlphaBlendEnable, 1);
    device_->setRenderState(RenderState::SrcBlend, blend::SrcAlpha);
    // With the source alpha 0x40, about 0.251, red becomes 1 × 0.251, about 64, and the blue
    // target keeps 1 − 0.251 of its value, about 191.
    device_->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha);
    device_->setRenderState(RenderState::ColorWriteEnable,
                            colorWrite::Red | colorWrite::Green | colorWrite::Blue);
    drawQuad(0, 0, 8, 8, argb(0x40, 255, 0, 0));
    device_->setRenderState(RenderState::SrcBlend, blend::One);
    // One, One adds green 100 to the blue clear, giving (0, 100, 255) at (12, 3).
    device_->setRenderState(RenderState::DestBlend, blend::One);
    drawQuad(8, 0, 16, 8, argb(0x40, 0, 100, 0));
    Image image = readBackBuffer();
    const float a = 0x40 / 255.0f;
    EXPECT_TRUE(pixelNear(image, 3, 3, argbF(0x20 / 255.0f, a, 0, 1 - a)));
    EXPECT_TRUE(pixelNear(image, 12, 3, argb(0x20, 0, 100, 255)));
}

// One blend setup: whether blending is on, the two factors, and the colour write mask.
struct BlendCase {
    const char* name;
    bool enable;
    uint32_t source;
    uint32_t dest;
    uint32_t writeMask;
};

// The factor's weight for a source alpha, for the factors scene code uses.
float blendWeight(uint32_t factor, float sourceAlpha) {
    switch (factor) {
        case blend::Zero:
            return 0;
        case blend::SrcAlpha:
            return sourceAlpha;
        case blend::InvSrcAlpha:
            return 1 - sourceAlpha;
        default:
            return 1;
    }
}

TEST_F(GfxDevice, BlendCombinationsFollowTheBlendFormula) {
    using blend::InvSrcAlpha, blend::One, blend::SrcAlpha, blend::Zero;
    constexpr uint32_t kAll = 0xF;
    constexpr uint32_t kRgb = colorWrite::Red | colorWrite::Green | colorWrite::Blue;
    const BlendCase cases[] = {
        {"SrcAlpha, InvSrcAlpha", true, SrcAlpha, InvSrcAlpha, kAll},
        {"SrcAlpha, One", true, SrcAlpha, One, kAll},
        {"One, One (saturates)", true, One, One, kAll},
        {"One, InvSrcAlpha", true, One, InvSrcAlpha, kAll},
        {"One, Zero", true, One, Zero, kAll},
        {"blend off ignores the factors", false, SrcAlpha, InvSrcAlpha, kAll},
        {"no alpha in the write mask keeps the target's alpha", true, SrcAlpha, One, kRgb},
    };
    // For example, SrcAlpha and InvSrcAlpha with a source alpha of 0x90 / 255, about 0.565, give
    // red 0.941 × 0.565 + 0.251 × 0.435, about 0.641, or 163.
    constexpr uint32_t kDest = argb(0x60, 0x40, 0x80, 0xC0);
    constexpr uint32_t kSource = argb(0x90, 0xF0, 0x50, 0x20);
    const ColorValue d = colorFromArgb(kDest), src = colorFromArgb(kSource);
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case clears to the same target colour first, so every case starts from kDest and no
        // result carries over.
        device_->clear(clearFlags::Target, kDest, 1, 0);
        device_->setRenderState(RenderState::AlphaBlendEnable, c.enable ? 1 : 0);
        device_->setRenderState(RenderState::SrcBlend, c.source);
        device_->setRenderState(RenderState::DestBlend, c.dest);
        device_->setRenderState(RenderState::ColorWriteEnable, c.writeMask);
        drawQuad(0, 0, 16, 16, kSource);
        // result = source × source factor + target × target factor, per channel, clamped.
        const float fs = c.enable ? blendWeight(c.source, src.a) : 1;
        const float fd = c.enable ? blendWeight(c.dest, src.a) : 0;
        // Each channel is clamped to [0, 1]. This is how "One, One" saturates: red 0xF0 + 0x40
        // exceeds 255 and becomes 255.
        auto mix = [&](float s, float t) { return std::clamp(s * fs + t * fd, 0.0f, 1.0f); };
        // When the alpha bit is missing from the mask, the target keeps the alpha it was cleared
        // to, whatever the factors.
        const float alpha = (c.writeMask & colorWrite::Alpha) ? mix(src.a, d.a) : d.a;
        const uint32_t expected = argbF(alpha, mix(src.r, d.r), mix(src.g, d.g), mix(src.b, d.b));
        // The quad covers the whole target, so one central pixel represents the result.
        EXPECT_TRUE(pixelNear(readBackBuffer(), 7, 7, expected));
    }
}

TEST_F(GfxDevice, DepthTestKeepsTheNearerSurface) {
    // Depth is cleared to 1, so the first quad at depth 0.25 passes everywhere it covers.
    device_->clear(clearFlags::Target | clearFlags::ZBuffer, kBlack, 1, 0);
    drawQuad(0, 0, 8, 8, kRed, 0.25f);
    drawQuad(4, 4, 12, 12, kGreen, 0.75f);  // behind: hidden where they overlap
    drawQuad(8, 8, 16, 16, kBlue, 0.75f);   // equal depth passes LESSEQUAL
    // With depth writes off, a draw still tests against depth but leaves the stored values
    // unchanged.
    device_->setRenderState(RenderState::ZWriteEnable, 0);
    drawQuad(12, 0, 16, 4, kBlue, 0.1f);
    drawQuad(12, 0, 16, 4, kGreen, 0.5f);  // the blue one wrote no depth
    Image image = readBackBuffer();
    // (5, 5) is where the red and green quads overlap, and red is nearer. (9, 5) is green outside
    // red, and (10, 10) is blue drawn over green at equal depth.
    EXPECT_TRUE(pixelNear(image, 5, 5, kRed));
    EXPECT_TRUE(pixelNear(image, 9, 5, kGreen));
    EXPECT_TRUE(pixelNear(image, 10, 10, kBlue));
    EXPECT_TRUE(pixelNear(image, 13, 1, kGreen));
}

TEST_F(GfxDevice, TransformedVerticesLandWhereTheMatricesPutThem) {
    // Lighting is off so the diffuse vertex colour reaches the screen unchanged. Culling is off so
    // the triangle's winding cannot hide it.
    device_->setRenderState(RenderState::Lighting, 0);
    device_->setRenderState(RenderState::CullMode, cull::None);
    const Matrix view = lookAtLH({0, 0, -4}, {0, 0, 0}, {0, 1, 0});
    const Matrix projection = perspectiveFovLH(1.2f, 1.0f, 1, 10);
    // Matrices multiply row-vector style: rotation, then translation, then view, then projection,
    // as the product on the wvp line spells out.
    const Matrix world = rotationZ(0.3f) * translation(0.4f, 0.2f, 1);
    device_->setTransform(TransformType::World, world);
    device_->setTransform(TransformType::View, view);
    device_->setTransform(TransformType::Projection, projection);
    struct V {
        float x, y, z;
        uint32_t color;
    };
    const V tri[3] = {{-1, -1, 0, kRed}, {0, 1.2f, 0, kRed}, {1.1f, -0.8f, 0, kRed}};
    device_->clear(clearFlags::Target | clearFlags::ZBuffer, kBlack, 1, 0);
    // Untransformed positions plus a colour, matching struct V, so the device applies the three
    // matrices.
    device_->setFVF(fvf::XYZ | fvf::Diffuse);
    device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(V));
    Image image = readBackBuffer();

    // Direct3D screen position: clip → NDC → pixels with y down and pixel
    // centres at integers.
    const Matrix wvp = world * view * projection;
    auto screen = [&](Vector3 p) {
        Vector3 ndc = transformCoord(p, wvp);
        return Vector2{(ndc.x + 1) * 0.5f * kWidth, (1 - ndc.y) * 0.5f * kHeight};
    };
    const Vector2 a = screen({-1, -1, 0}), b = screen({0, 1.2f, 0}), c = screen({1.1f, -0.8f, 0});
    auto edge = [](Vector2 p, Vector2 q, Vector2 r) {
        // Twice the signed area of p, q, r. It equals the distance from r to line pq times the
        // length of pq, and its sign tells which side of the line r is on.
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    int checked = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const Vector2 p{static_cast<float>(x), static_cast<float>(y)};
            const float e0 = edge(a, b, p), e1 = edge(b, c, p), e2 = edge(c, a, p);
            // Pixels within about 0.3 pixel of an edge (more for the shorter edges) are skipped,
            // so rasterisation rounding at the border cannot fail the test.
            const float margin = 0.3f * std::max({length(b - a), length(c - b), length(a - c)});
            // The triangle counts as inside for either winding, since all three edge values only
            // need to share a sign.
            const bool inside = (e0 > margin && e1 > margin && e2 > margin) ||
                                (e0 < -margin && e1 < -margin && e2 < -margin);
            // One edge value clearly negative and one clearly positive means the pixel is outside
            // the triangle for either winding.
            const bool outside = (e0 < -margin || e1 < -margin || e2 < -margin) &&
                                 (e0 > margin || e1 > margin || e2 > margin);
            if (inside || outside) {
                EXPECT_TRUE(pixelNear(image, x, y, inside ? kRed : kBlack));
                ++checked;
            }
        }
    }
    // Ensures the margin did not exclude nearly every pixel, which would let the test pass without
    // checking anything.
    EXPECT_GT(checked, 100);
}

TEST_F(GfxDevice, RenderTargetTextureSamplesTopRowFirstAndTargetIsRestored) {
    Texture target =
        device_->createTexture(8, 8, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(target);
    // The bound target before any change is the back buffer, kept here to restore it later.
    const Surface saved = device_->renderTarget();
    EXPECT_EQ(saved, device_->backBuffer());
    device_->setRenderTarget(target.surface());
    // Binding a target resets the viewport to the target's 8-pixel size.
    EXPECT_EQ(device_->viewport().width, 8u);
    device_->clear(clearFlags::Target, kGreen, 1, 0);
    drawQuad(0, 0, 8, 2, kRed);  // top two rows
    Image drawn = read(target.surface());
    EXPECT_TRUE(pixelNear(drawn, 3, 0, kRed));
    // Row 0 of the read surface is red, so render-target surfaces are also read top row first.
    EXPECT_TRUE(pixelNear(drawn, 3, 5, kGreen));

    device_->setRenderTarget(device_->createDepthStencilSurface(8, 8));
    // setRenderTarget ignores a depth surface, and the texture's surface stays bound.
    EXPECT_EQ(device_->renderTarget(), target.surface()) << "a depth surface is no colour target";
    device_->setRenderTarget(saved);
    // Restoring the back buffer restores its full-size viewport.
    EXPECT_EQ(device_->viewport().width, kWidth);
    device_->clear(clearFlags::Target, kBlack, 1, 0);
    device_->setTexture(0, target);
    setStage(0, textureOp::SelectArg1, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
    // Each texel covers 2x2 screen pixels, so texture rows 0 and 1 become screen rows 0 to 3 (red)
    // and texture row 2 starts at screen row 4 (green).
    drawQuad(0, 0, 16, 16, 0xFFFFFFFF);  // 2x magnification, point filtering
    device_->setTexture(0, {});
    Image image = readBackBuffer();
    EXPECT_TRUE(pixelNear(image, 7, 1, kRed));
    EXPECT_TRUE(pixelNear(image, 7, 3, kRed));
    EXPECT_TRUE(pixelNear(image, 7, 4, kGreen));
    EXPECT_TRUE(pixelNear(image, 7, 15, kGreen));
}

// A G16R16 target keeps what a program writes finer than 8 bits: values
// 1/2048 away from 0.5 and 0.25 come back 1/2048 away when it is sampled
// (an 8-bit target would round them to 128/255 and 64/255). The second
// program spreads that difference over the 8-bit back buffer.
TEST_F(GfxDevice, TwoChannelTargetKeepsSixteenBits) {
    // Write outputs red 0.5 + 1/2048 and green 0.25 - 1/2048. Spread maps the offset from 0.5
    // (red) and from 0.25 (green) through ×512 + 0.5, so an exact 16-bit read gives 0.75 in both.
    constexpr const char* kPrograms = R"(
technique Write
    pass P0
        fragment <<END
#version 330 core
layout(location = 0) out vec4 color;
void main() { color = vec4(0.5 + 1.0 / 2048.0, 0.25 - 1.0 / 2048.0, 0.0, 0.0); }
END
technique Spread
    pass P0
        samplerstate target MagFilter Point
        fragment <<END
#version 330 core
in vec4 v_tc0;
uniform sampler2D target;
layout(location = 0) out vec4 color;
void main() {
    vec4 t = texture(target, v_tc0.xy);
    color = vec4((t.r - 0.5) * 512.0 + 0.5, (0.25 - t.g) * 512.0 + 0.5, t.b, t.a);
}
END
)";
    std::string error;
    Effect effect = device_->createEffect(kPrograms, &error);
    // Creation reports its failure through error, which is streamed into the assertion message.
    ASSERT_TRUE(effect) << error;
    Texture target =
        device_->createTexture(4, 4, 1, usage::RenderTarget, Format::G16R16, Pool::Default);
    ASSERT_TRUE(target);
    // Also checks that a standalone G16R16 render-target surface can be created. It is released at
    // once.
    EXPECT_TRUE(device_->createRenderTarget(4, 4, Format::G16R16));
    const Surface saved = device_->renderTarget();
    device_->setRenderTarget(target.surface());
    ASSERT_EQ(device_->renderTarget(), target.surface());
    // setTechnique, begin, beginPass, draw, endPass, end: the same bracketing is repeated for the
    // second program below.
    effect.setTechnique("Write");
    effect.begin();
    effect.beginPass(0);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    effect.endPass();
    effect.end();
    // The back buffer is restored before the texture is sampled, so the target is no longer being
    // written while it is read.
    device_->setRenderTarget(saved);

    device_->clear(clearFlags::Target, kBlack, 1, 0);
    // The name matches the sampler uniform in Spread. It is cleared again once the draw is done.
    effect.setTexture("target", target);
    effect.setTechnique("Spread");
    effect.begin();
    effect.beginPass(0);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    effect.endPass();
    effect.end();
    effect.setTexture("target", {});
    // (1/2048) * 512 + 0.5 = 0.75 in red and green; blue and alpha read as one.
    EXPECT_TRUE(pixelNear(readBackBuffer(), 2, 2, argbF(1, 0.75f, 0.75f, 1)));
}

TEST_F(GfxDevice, SeparateRenderTargetAndDepthSurfaces) {
    Surface color = device_->createRenderTarget(4, 4, Format::X8R8G8B8);
    // The depth surface is separate from the colour target, so the depth test below uses it rather
    // than the back buffer's.
    Surface depth = device_->createDepthStencilSurface(4, 4);
    ASSERT_TRUE(color);
    ASSERT_TRUE(depth);
    device_->setRenderTarget(color);
    device_->setDepthStencilSurface(depth);
    // Depth is cleared to 0.5. The quad at 0.25 passes, and the one at 0.75 is rejected, which
    // leaves the blue clear.
    device_->clear(clearFlags::Target | clearFlags::ZBuffer, kBlue, 0.5f, 0);
    drawQuad(0, 0, 2, 4, kRed, 0.25f);
    drawQuad(2, 0, 4, 4, kRed, 0.75f);  // behind the cleared depth
    Image image = read(color);
    EXPECT_TRUE(pixelNear(image, 0, 2, kRed));
    EXPECT_TRUE(pixelNear(image, 3, 2, kBlue));
    // A depth surface cannot be read back as a colour Image, so read gives an empty one.
    EXPECT_TRUE(read(depth).empty());
    // The back buffer and its default depth are rebound for the tests that follow.
    device_->setRenderTarget(device_->backBuffer());
    device_->setDepthStencilSurface({});
}

TEST_F(GfxDevice, StretchRectFiltersLinearly) {
    Surface source = device_->createRenderTarget(2, 1, Format::A8R8G8B8);
    Surface dest = device_->createRenderTarget(4, 1, Format::A8R8G8B8);
    device_->setRenderTarget(source);
    device_->clear(clearFlags::Target, kBlack, 1, 0);
    // Source pixel 0 is black and pixel 1 is white.
    drawQuad(1, 0, 2, 1, 0xFFFFFFFF);
    device_->setRenderTarget(device_->backBuffer());

    device_->stretchRect(source, nullptr, dest, nullptr, filter::Linear);
    Image linear = read(dest);
    // Destination centres map to source x = 0.25, 0.75, 1.25, 1.75; texel centres are at 0.5
    // and 1.5.
    const int expected[4] = {0, 64, 191, 255};
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_TRUE(pixelNear(linear, x, 0, argb(255, expected[x], expected[x], expected[x])));

    device_->stretchRect(source, nullptr, dest, nullptr, filter::Point);
    Image point = read(dest);
    // With point filtering, destination x = 1 (source 0.75) takes texel 0 and x = 2 (source 1.25)
    // takes texel 1.
    EXPECT_TRUE(pixelNear(point, 1, 0, kBlack));
    EXPECT_TRUE(pixelNear(point, 2, 0, 0xFFFFFFFF));

    const Rect part{1, 0, 2, 1};
    // Only the white source pixel is stretched, and a null destination rectangle means the whole
    // back buffer, so any pixel, such as (5, 9), must be white.
    device_->stretchRect(source, &part, device_->backBuffer(), nullptr, filter::Point);
    EXPECT_TRUE(pixelNear(readBackBuffer(), 5, 9, 0xFFFFFFFF));
}

// Sources that cannot be read as a framebuffer (compressed, or of another
// format than the target) are drawn over the destination instead: a DXT1
// texture of one red block, and an A8 texture read as alpha over black.
TEST_F(GfxDevice, StretchRectFromCompressedAndOtherFormatsDrawsTheSource) {
    Texture dxt = device_->createTexture(4, 4, 1, 0, Format::DXT1, Pool::Managed);
    // A 4x4 DXT1 level is a single 8-byte block, which is written in full below.
    LockedRect block = dxt.lock(0);
    ASSERT_NE(block.bits, nullptr);
    // Both end colours pure red (RGB 5:6:5), every index 0.
    const uint8_t red[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    std::memcpy(block.bits, red, sizeof red);
    dxt.unlock(0);
    const uint32_t alphas[4] = {0xFF, 0x80, 0x40, 0x00};
    // The four alphas go to the 2x2 texels in row order: (0, 0), (1, 0), (0, 1), (1, 1).
    Texture a8 = makeTexture(Format::A8, 2, 2, alphas);
    ASSERT_TRUE(a8);
    Surface dest = device_->createRenderTarget(8, 8, Format::A8R8G8B8);

    // The compressed source is drawn over the whole 8x8 destination, so every pixel turns red.
    device_->stretchRect(dxt.surface(0), nullptr, dest, nullptr, filter::Point);
    Image image = read(dest);
    EXPECT_TRUE(pixelNear(image, 0, 0, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(image, 7, 7, 0xFFFF0000));

    const Rect right{4, 0, 8, 8};
    // The 2x2 A8 texels stretch over x [4, 8) and y [0, 8), each covering 2x4 pixels. For example,
    // (7, 1) is texel (1, 0) with alpha 0x80 and (5, 6) is texel (0, 1) with alpha 0x40.
    device_->stretchRect(a8.surface(0), nullptr, dest, &right, filter::Point);
    image = read(dest);
    EXPECT_TRUE(pixelNear(image, 3, 3, 0xFFFF0000)) << "outside the rectangle";
    // The A8 values replace the destination rather than blending into it, so the red underneath
    // does not show through.
    EXPECT_TRUE(pixelNear(image, 4, 0, 0xFF000000));
    EXPECT_TRUE(pixelNear(image, 7, 1, 0x80000000));
    EXPECT_TRUE(pixelNear(image, 5, 6, 0x40000000));
    EXPECT_TRUE(pixelNear(image, 7, 7, 0x00000000));
    // The device's own states and target are as they were.
    EXPECT_EQ(device_->renderTarget(), device_->backBuffer());
    // Drawing the source must not leave the device's render target or states changed, so ZEnable
    // still reads 1.
    EXPECT_EQ(device_->renderState(RenderState::ZEnable), 1u);
}

// A texture filled at level 0 only gets its lower levels by filtering:
// left half white and right half black give white and black columns, then
// grey.
TEST_F(GfxDevice, GenerateMipSubLevelsFiltersFromTheFirstLevel) {
    uint32_t texels[16];
    for (uint32_t k = 0; k < 16; ++k)
        texels[k] = k % 4 < 2 ? 0xFFFFFFFF : 0xFF000000;
    Texture texture = device_->createTexture(4, 4, 0, 0, Format::A8R8G8B8, Pool::Managed);
    // A 4x4 full chain is 4x4, 2x2 and 1x1.
    ASSERT_EQ(texture.desc().levels, 3u);
    LockedRect top = texture.lock(0);
    ASSERT_NE(top.bits, nullptr);
    // The copy goes row by row through the pitch, which may be wider than the 16 bytes of texels
    // in a row.
    for (uint32_t y = 0; y < 4; ++y)
        std::memcpy(static_cast<uint8_t*>(top.bits) + y * static_cast<uint32_t>(top.pitch),
                    texels + 4 * y, 16);
    texture.unlock(0);
    texture.generateMipSubLevels();
    auto texel = [&](uint32_t level, uint32_t x) {
        const LockedRect r = texture.lock(level);
        // A failed lock yields 0, so the expectations fail instead of reading through null.
        const uint32_t value = r.bits != nullptr ? static_cast<const uint32_t*>(r.bits)[x] : 0;
        texture.unlock(level);
        return value;
    };
    // In level 1, texel 0 averages the two white columns and texel 1 the two black ones.
    EXPECT_EQ(texel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texel(1, 1), 0xFF000000u);
    // Level 2's single texel averages white and black, 127.5, so 128 ± 1 in the channel at bit 16.
    EXPECT_NEAR(channel(texel(2, 0), 16), 128, 1);
}

// While the whole back buffer is shown unscaled, frames are drawn straight
// into the context's bottom-up framebuffer; otherwise into a buffer of the
// device's own that present() copies. Both give the same pixels: viewport,
// scissor, copies out of the back buffer, and a render target sharing the
// back buffer's depth surface (cleared with it) land the same way.
TEST_F(GfxDevice, FramesDrawnIntoTheWindowMatchFramesDrawnOffScreen) {
    Texture copy =
        device_->createTexture(8, 8, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(copy);
    const auto drawFrame = [&] {
        // Both the colour and the depth of the back buffer are cleared, and the later draw into
        // copy relies on that depth.
        device_->clear(clearFlags::Target | clearFlags::ZBuffer, kBlue, 1, 0);
        device_->setViewport({2, 3, 10, 9, 0, 1});
        // Pretransformed coordinates are in target pixels, not relative to the viewport, so the
        // viewport clips the quad rather than moving it.
        drawQuad(0, 0, 8, 5, kRed);  // clipped to (2, 3)-(8, 5)
        device_->setViewport({0, 0, kWidth, kHeight, 0, 1});
        device_->setRenderState(RenderState::ScissorTestEnable, 1);
        // Only pixels in x [1, 5) and y [9, 16) receive the full-target green quad, so (1, 10) is
        // green.
        device_->setScissorRect({1, 9, 5, 16});
        drawQuad(0, 0, 16, 16, kGreen, 0.2f);
        device_->setRenderState(RenderState::ScissorTestEnable, 0);
        // The top left quarter, copied and drawn back at the bottom right.
        const Rect quarter{0, 0, 8, 8};
        device_->stretchRect(device_->backBuffer(), &quarter, copy.surface(), nullptr,
                             filter::Point);
        device_->setTexture(0, copy);
        setStage(0, textureOp::SelectArg1, textureArg::Texture, textureArg::Current,
                 textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
        // The copy is drawn at [8, 16)². Source (2, 3) lands at (10, 11) as red, and source (6, 6)
        // lands at (14, 14) as blue.
        drawQuad(8, 8, 16, 16, 0xFFFFFFFF, 0.2f);
        device_->setTexture(0, {});
        // Stage 0 is returned to passing the diffuse colour, so the untextured white quad drawn
        // into copy shows white.
        setStage(0, textureOp::SelectArg1, textureArg::Diffuse, textureArg::Current,
                 textureOp::SelectArg1, textureArg::Diffuse, textureArg::Current);
        // Depth cleared to 1 with the back buffer: a quad at 0.5 passes.
        device_->setRenderTarget(copy.surface());
        device_->clear(clearFlags::Target, kBlack, 1, 0);
        device_->setRenderState(RenderState::ZEnable, 1);
        drawQuad(2, 2, 6, 6, 0xFFFFFFFF);
        device_->setRenderState(RenderState::ZEnable, 0);
        device_->setRenderTarget(device_->backBuffer());
        // Both images are returned so the two present paths can be compared pixel for pixel.
        return std::pair{readBackBuffer(), read(copy.surface())};
    };
    const auto [window, windowTarget] = drawFrame();
    EXPECT_TRUE(pixelNear(window, 2, 3, kRed));
    EXPECT_TRUE(pixelNear(window, 1, 3, kBlue));
    EXPECT_TRUE(pixelNear(window, 2, 2, kBlue));
    EXPECT_TRUE(pixelNear(window, 1, 10, kGreen));
    EXPECT_TRUE(pixelNear(window, 10, 11, kRed)) << "the copy of (2, 3)";
    EXPECT_TRUE(pixelNear(window, 14, 14, kBlue));
    EXPECT_TRUE(pixelNear(windowTarget, 3, 3, 0xFFFFFFFF));
    EXPECT_TRUE(pixelNear(windowTarget, 1, 1, kBlack));

    // A target moved on the surface takes the copying path.
    const PresentArea moved{0, {}, {1, 0, 1 + static_cast<int32_t>(kWidth), kHeight}};
    device_->setPresentAreas({&moved, 1});
    const auto [offScreen, offScreenTarget] = drawFrame();
    // Exact equality, not pixelNear: both paths must produce identical pixels.
    EXPECT_EQ(offScreen.pixels, window.pixels);
    EXPECT_EQ(offScreenTarget.pixels, windowTarget.pixels);
}

// Transparent pixels in the back buffer show opaque, whether the context's
// framebuffer keeps alpha (present makes it opaque) or has none.
TEST_F(GfxDevice, PresentShowsTheBackBufferInTheContext) {
    // Declared outside the loop so the last frame, from the RGBA context, is the one written to
    // PNG.
    Image frame;
    for (const bool withAlpha : {false, true}) {
        SCOPED_TRACE(withAlpha ? "RGBA framebuffer" : "RGB framebuffer");
        // The old device is released before its context is replaced, and the new device is created
        // on the new context.
        device_.reset();
        context_ = createHeadlessContext(kWidth, kHeight, withAlpha);
        ASSERT_TRUE(context_);
        EXPECT_EQ(context_->alphaVisible(), withAlpha);
        device_ = createGlDevice(*context_);
        device_->clear(clearFlags::Target | clearFlags::ZBuffer, kBlue, 1, 0);
        drawQuad(0, 0, 16, 3, kRed);
        // A fully transparent white row at y = 3.
        drawQuad(0, 3, 16, 4, 0x00FFFFFF);
        Image expected = readBackBuffer();
        if (withAlpha) {
            // With an alpha framebuffer, the back buffer itself keeps the zero alpha, and only
            // presenting hides it.
            EXPECT_EQ(expected.at(0, 3) >> 24, 0u);
        }
        device_->present();
        frame = context_->readFrame();
        ASSERT_EQ(frame.width, kWidth);
        // Forcing alpha opaque on the back buffer copy gives what the shown frame must equal.
        for (uint32_t& pixel : expected.pixels)
            pixel |= 0xFF000000;
        EXPECT_EQ(frame.pixels, expected.pixels);
        EXPECT_TRUE(pixelNear(frame, 0, 0, kRed));
        EXPECT_TRUE(pixelNear(frame, 0, 15, kBlue));
    }
    // writePng is checked only for writing a file that starts as a PNG would. The second byte of
    // its signature is compared, and then the file is removed.
    const std::string path = ::testing::TempDir() + "gfx-present.png";
    EXPECT_TRUE(writePng(frame, path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(signature[1], 'P');
    std::remove(path.c_str());
}

TEST_F(GfxDevice, LostDeviceSkipsDrawingUntilResetWhichResizesAndKeepsManagedTextures) {
    const uint32_t texel = 0xFF336699;
    Texture managed = makeTexture(Format::A8R8G8B8, 1, 1, &texel);
    // A non-default cull mode, so the reset's return to defaults is visible.
    device_->setRenderState(RenderState::CullMode, cull::None);

    device_->simulateDeviceLost();
    EXPECT_EQ(device_->status(), DeviceStatus::NotReset);
    // While lost, beginScene refuses, and the clear after it is ignored.
    EXPECT_FALSE(device_->beginScene());
    device_->clear(clearFlags::Target, kRed, 1, 0);

    // Reset resizes the back buffer, the viewport and the context to 24x8.
    ASSERT_TRUE(device_->reset(24, 8));
    EXPECT_EQ(device_->status(), DeviceStatus::Ok);
    EXPECT_EQ(device_->backBufferDesc().width, 24u);
    EXPECT_EQ(device_->backBufferDesc().height, 8u);
    EXPECT_EQ(device_->viewport().width, 24u);
    EXPECT_EQ(device_->renderState(RenderState::CullMode), cull::CCW)
        << "states return to their defaults";
    EXPECT_EQ(context_->width(), 24u);

    device_->clear(clearFlags::Target | clearFlags::ZBuffer, kBlack, 1, 0);
    device_->setTexture(0, managed);
    // The managed texture created before the loss is drawn into x [20, 24) and y [4, 8) after the
    // reset. The white quad lets its texel come through at (23, 7).
    drawQuad(20, 4, 24, 8, 0xFFFFFFFF);
    device_->setTexture(0, {});
    Image image = readBackBuffer();
    ASSERT_EQ(image.width, 24u);
    EXPECT_TRUE(pixelNear(image, 23, 7, texel));
    EXPECT_TRUE(pixelNear(image, 0, 0, kBlack));
}

TEST_F(GfxDevice, ResetIsRefusedWhileDefaultPoolResourcesAreHeld) {
    // Runs the shared reset-rule check against this fixture's device.
    expectResetNeedsDefaultPoolReleased(*device_);
}

TEST_F(GfxDevice, DefaultPoolTargetsAreMadeAgainAfterAResetAtANewSize) {
    const uint32_t texel = 0xFF336699;
    Texture managed = makeTexture(Format::A8R8G8B8, 1, 1, &texel);
    Texture target =
        device_->createTexture(16, 16, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(target);
    device_->simulateDeviceLost();
    // Reset is refused while the default-pool render target is still held. Releasing it with
    // target.reset() lets the next reset succeed.
    EXPECT_FALSE(device_->reset(32, 8)) << "the render target is still held";
    target.reset();
    ASSERT_TRUE(device_->reset(32, 8));
    // Default-pool targets do not carry over a reset, so a new one is made at the new 32x8 size.
    target = device_->createTexture(32, 8, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(target);

    // The kept managed texture drawn into the new target, the target onto the back buffer.
    setStage(0, textureOp::SelectArg1, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
    device_->setRenderTarget(target.surface());
    device_->clear(clearFlags::Target | clearFlags::ZBuffer, kGreen, 1, 0);
    device_->setTexture(0, managed);
    // The managed texel fills x [16, 32) of the target, and the left half keeps the green clear.
    drawQuad(16, 0, 32, 8, 0xFFFFFFFF);
    device_->setRenderTarget(device_->backBuffer());
    device_->clear(clearFlags::Target | clearFlags::ZBuffer, kBlack, 1, 0);
    device_->setTexture(0, target);
    // The target is drawn 1:1 over the back buffer: (4, 4) shows the green half, and (20, 4) and
    // (31, 7) show the texel.
    drawQuad(0, 0, 32, 8, 0xFFFFFFFF);
    device_->setTexture(0, {});
    Image image = readBackBuffer();
    ASSERT_EQ(image.width, 32u);
    EXPECT_TRUE(pixelNear(image, 4, 4, kGreen));
    EXPECT_TRUE(pixelNear(image, 20, 4, texel));
    EXPECT_TRUE(pixelNear(image, 31, 7, texel));
}

}  // namespace
}  // namespace lumivane::gfx::test
