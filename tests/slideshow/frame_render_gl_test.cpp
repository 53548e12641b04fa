// Whole frames on the OpenGL device: the picture placed for each picture
// position, the chain of render targets that items needing a copy read
// from, the veil of a fade, a lost device in the middle of a slideshow, and
// a picture the document does not carry.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/scene_playback.h"
#include "document/scene_services.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/null_device.h"
#include "playback_gl_fixture.h"
#include "probe_objects.h"
#include "scene_fixture.h"

namespace lumivane {
namespace {

using test::AddPicture;
using test::AddSlide;
using test::MakeImage;
using test::ProbeConstructor;
using test::ProbeLog;

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

::testing::AssertionResult Near(const gfx::Image& image, std::uint32_t x, std::uint32_t y,
                                std::uint32_t expected, int tolerance = 3) {
    const std::uint32_t actual = image.at(x, y) | 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%u, %u) is 0x%08X, expected 0x%08X", x, y,
                          actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

using FrameRender = test::PlaybackGlFixture;

// A 200 x 125 picture, green in its left 25 columns and red elsewhere, on a
// 160 x 128 screen: fit shows it 100 rows tall from row 14 with bands,
// stretch zooms it to the full height, fill zooms both ways and crops the
// green strip to about three columns.
TEST_F(FrameRender, PicturePositions) {
    Open(160, 128);
    SceneDocument document;
    const FileLinkKey key = AddPicture(
        document, u"strip.png",
        MakeImage(200, 125, [](std::uint32_t x, std::uint32_t) { return x < 25 ? kGreen : kRed; }));
    AddSlide(document, key, 0, 10, 0);
    Play(std::move(document));

    playback_->SetPicturePosition(kFit);
    gfx::Image image = Frame(0);
    EXPECT_TRUE(Near(image, 10, 64, kGreen));
    EXPECT_TRUE(Near(image, 30, 64, kRed));
    EXPECT_TRUE(Near(image, 80, 14, kRed));
    EXPECT_TRUE(Near(image, 80, 113, kRed));
    for (std::uint32_t row : {0u, 13u, 114u, 127u}) {
        EXPECT_FALSE(Near(image, 80, row, kRed, 60)) << "band row " << row;
    }

    playback_->SetPicturePosition(kStretch);
    image = Frame(0.1);
    for (std::uint32_t row : {0u, 64u, 127u}) {
        EXPECT_TRUE(Near(image, 10, row, kGreen)) << row;
        EXPECT_TRUE(Near(image, 30, row, kRed)) << row;
    }

    playback_->SetPicturePosition(kFill);
    image = Frame(0.2);
    for (std::uint32_t row : {0u, 127u}) {
        EXPECT_TRUE(Near(image, 1, row, kGreen)) << row;
        EXPECT_TRUE(Near(image, 6, row, kRed)) << row;
    }
}

TEST_F(FrameRender, PictureWithTheScreensAspectIsTheSameInEveryMode) {
    Open(128, 80);
    SceneDocument document;
    const FileLinkKey key =
        AddPicture(document, u"grid.png", MakeImage(64, 40, [](std::uint32_t x, std::uint32_t y) {
                       return ((x / 8 + y / 8) % 2) ? kBlue : kWhite;
                   }));
    AddSlide(document, key, 0, 10, 0);
    Play(std::move(document));
    playback_->SetPicturePosition(kFit);
    const gfx::Image fit = Frame(0);
    for (const std::int32_t mode : {kStretch, kFill}) {
        playback_->SetPicturePosition(mode);
        EXPECT_EQ(Frame(0.1).pixels, fit.pixels) << mode;
    }
}

// Items draw from the last to the first. Of three items, the last two ask
// for a copy: the last reads the picture drawn into one target and draws
// into the other, the middle one reads that target and draws to the back
// buffer, and the first (no copy) reads the picture itself.
TEST_F(FrameRender, ItemsNeedingACopyReadTheTargetJustFinished) {
    Open(64, 40);
    SceneDocument document;
    const FileLinkKey key =
        AddPicture(document, u"white.png", MakeImage(64, 40, [](auto, auto) { return kWhite; }));
    auto slide = AddSlide(document, key, 0, 10, 0);

    struct Seen {
        gfx::Texture source;
        gfx::Surface target;
    };
    Seen seen[3];
    ProbeLog log;
    gfx::Device& device = *device_;
    // Each item draws what it reads, tinted, over [x0, 64) x [0, 40).
    const auto tinted = [&](int index, std::uint32_t tint, float x0) {
        return [&, index, tint, x0](DS_ABRender& render) {
            seen[index] = {render.GetSourceTexture(), device.renderTarget()};
            using gfx::TextureStageState;
            device.setRenderState(gfx::RenderState::TextureFactor, tint);
            device.setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::Modulate);
            device.setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
            device.setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::TFactor);
            device.setTexture(0, render.GetSourceTexture());
            const ScreenTexturedQuad quad{ScreenTexturedVertex{x0 - 0.5f, -0.5f, 0, 1, 0, 0, 0},
                                          ScreenTexturedVertex{63.5f, -0.5f, 0, 1, 0, 1, 0},
                                          ScreenTexturedVertex{x0 - 0.5f, 39.5f, 0, 1, 0, 0, 1},
                                          ScreenTexturedVertex{63.5f, 39.5f, 0, 1, 0, 1, 1}};
            device.setFVF(ScreenTexturedVertex::kFvf);
            device.drawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad.data(),
                                   sizeof(ScreenTexturedVertex));
        };
    };
    slide->objects.push_back(
        std::make_unique<ProbeConstructor>("plain", log, false, tinted(0, 0xFF00FFFF, 48)));
    slide->objects.push_back(
        std::make_unique<ProbeConstructor>("middle", log, true, tinted(1, 0xFF80FFFF, 0)));
    slide->objects.push_back(
        std::make_unique<ProbeConstructor>("last", log, true, tinted(2, 0xFFFF80FF, 0)));
    Play(std::move(document));

    const gfx::Image image = Frame(0);
    const DS_2D_Light& layer = *playback_->root().slides[0]->layer;
    ASSERT_TRUE(layer.targets.valid());
    EXPECT_TRUE(seen[2].source == layer.targets.targets[0]);
    EXPECT_TRUE(seen[2].target == layer.targets.targets[1].surface(0));
    EXPECT_TRUE(seen[1].source == layer.targets.targets[1]);
    EXPECT_TRUE(seen[1].target == device.backBuffer());
    EXPECT_TRUE(seen[0].source == layer.pictureTexture);
    EXPECT_TRUE(seen[0].target == device.backBuffer());
    // White through both tints, and the plain item's strip tinted alone.
    EXPECT_TRUE(Near(image, 20, 20, 0xFF8080FF));
    EXPECT_TRUE(Near(image, 56, 20, 0xFF00FFFF));
}

// Without items asking for a copy the plain layer never binds a target: the
// picture goes straight to the back buffer with one clear of its own.
TEST(FrameRenderCalls, PlainSlideDrawsStraightToTheBackBuffer) {
    gfx::NullDevice device(320, 200);
    SceneDocument document;
    ProbeLog log;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->layer = std::make_shared<DS_2D_Light>();
    slide->objects.push_back(std::make_unique<ProbeConstructor>("item", log));
    document.root.slides.push_back(slide);
    ScenePlayback playback(device, std::move(document));
    playback.FrameMove(0);
    device.clearCalls();
    ASSERT_TRUE(playback.FrameRender());
    int clears = 0, pictureDraws = 0, userDraws = 0;
    for (const std::string& call : device.calls()) {
        EXPECT_EQ(call.find("setRenderTarget"), std::string::npos) << call;
        EXPECT_EQ(call.find("createTexture"), std::string::npos) << call;
        clears += call.rfind("clear(", 0) == 0 ? 1 : 0;
        pictureDraws += call.rfind("drawPrimitive(", 0) == 0 ? 1 : 0;
        userDraws += call.rfind("drawPrimitiveUP(", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(clears, 2);  // the frame's and the picture's
    EXPECT_EQ(pictureDraws, 1);
    // The missing picture is fitted as a square: the bands beside it; those above and
    // below miss the screen, and no veil while it is transparent.
    EXPECT_EQ(userDraws, 2);
    EXPECT_EQ(log.back(), "item draw");
}

// A week into the scene the clock still tells hundredths of a second apart
// (a float would round them to 1/16 s, stepping the animation in jumps).
TEST(FrameRenderCalls, TheSceneClockKeepsItsPrecisionAfterAWeek) {
    gfx::NullDevice device(32, 32);
    SceneDocument document;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->layer = std::make_shared<DS_2D_Light>();
    document.root.slides.push_back(slide);
    ScenePlayback playback(device, std::move(document));
    const SceneTime aWeek = 7 * 24 * 3600 + 0.01;
    playback.FrameMove(aWeek);
    // The first slide starts shown: its fade-in lies before the first frame.
    EXPECT_EQ(playback.root().slideStart, aWeek - playback.root().currentSlide->fadeIn.value);
}

// Fade-in 2 s, show 10 s, fade-out 2 s over white slides, seen in the
// frame's brightness: the first slide starts fully shown 2 s in, fades out
// from 12 s, and the second comes in from black after the first frame more
// than 14 s into the first.
TEST_F(FrameRender, FadesShowInTheFramesBrightness) {
    Open(32, 20);
    SceneDocument document;
    const FileLinkKey white =
        AddPicture(document, u"white.png", MakeImage(32, 20, [](auto, auto) { return kWhite; }));
    AddSlide(document, white, 2, 10, 2);
    AddSlide(document, white, 2, 10, 2);
    Play(std::move(document));
    const struct {
        double t;
        std::uint32_t grey;
    } frames[] = {{0, 255},  {5, 255}, {10, 255},   {11, 128},  {12, 0},
                  {12.5, 0}, {13, 64}, {13.5, 128}, {14.5, 255}};
    for (const auto& f : frames) {
        EXPECT_TRUE(Near(Frame(f.t), 16, 10, 0xFF000000 | f.grey * 0x010101u)) << "t = " << f.t;
    }
    EXPECT_EQ(playback_->root().currentSlide, playback_->root().slides[1]);
}

// A lost device in the middle of the slideshow: frames are skipped until
// the reset, then the slideshow plays on, switches slides, and follows a
// new back-buffer size.
TEST_F(FrameRender, LostDeviceInTheMiddleOfASlideshow) {
    Open(32, 20);
    SceneDocument document;
    AddSlide(document,
             AddPicture(document, u"red.png", MakeImage(32, 20, [](auto, auto) { return kRed; })),
             0, 2, 0);
    AddSlide(document,
             AddPicture(document, u"blue.png", MakeImage(32, 20, [](auto, auto) { return kBlue; })),
             0, 2, 0);
    Play(std::move(document));
    EXPECT_TRUE(Near(Frame(0), 16, 10, kRed));

    device_->simulateDeviceLost();
    playback_->FrameMove(1);
    EXPECT_FALSE(playback_->FrameRender());
    ASSERT_TRUE(playback_->ResetDevice(0, 0));
    EXPECT_TRUE(Near(Frame(1.5), 16, 10, kRed));
    EXPECT_TRUE(Near(Frame(2.5), 16, 10, kBlue));

    device_->simulateDeviceLost();
    ASSERT_TRUE(playback_->ResetDevice(48, 30));
    const gfx::Image bigger = Frame(3);
    ASSERT_EQ(bigger.width, 48u);
    EXPECT_TRUE(Near(bigger, 47, 29, kBlue));
    EXPECT_TRUE(Near(Frame(5), 0, 0, kRed));
}

// A picture the document does not carry plays as an empty (black) picture.
TEST_F(FrameRender, MissingPictureDrawsBlack) {
    Open(32, 20);
    SceneDocument document;
    AddSlide(document, FileLinkKey{u"C:\\pictures\\gone.jpg", 7}, 0, 10, 0);
    Play(std::move(document));
    const gfx::Image image = Frame(0);
    EXPECT_TRUE(Near(image, 16, 10, 0xFF000000, 40));
}

// Changing a layer's picture link reloads the picture and refits it.
TEST_F(FrameRender, NewPictureLinkReloadsThePicture) {
    Open(32, 20);
    SceneDocument document;
    const FileLinkKey red =
        AddPicture(document, u"red.png", MakeImage(32, 20, [](auto, auto) { return kRed; }));
    const FileLinkKey tall =
        AddPicture(document, u"tall.png", MakeImage(10, 20, [](auto, auto) { return kBlue; }));
    AddSlide(document, red, 0, 10, 0);
    Play(std::move(document));
    EXPECT_TRUE(Near(Frame(0), 2, 10, kRed));
    DS_2D_Light& layer = *playback_->root().slides[0]->layer;
    layer.picture.Set(tall, nullptr);
    EXPECT_EQ(layer.pictureWidth, 10u);
    const gfx::Image image = Frame(0.1);
    EXPECT_TRUE(Near(image, 16, 10, kBlue));
    EXPECT_FALSE(Near(image, 2, 10, kBlue, 60)) << "a band left of the narrower picture";
}

}  // namespace
}  // namespace lumivane
