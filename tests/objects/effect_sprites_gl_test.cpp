// The effect sprites in a playing slide on the headless OpenGL device, with
// the shared module's programs: each draws and moves, a seeded explosion
// draws the same frames on every run, the lightning's glow is laid over the
// picture by each blend mode, and the static text shows the font service's
// own rendering of its text, placed by its alignment and weighed by its fade.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/discharge_fx.h"
#include "objects/explosion.h"
#include "objects/lightning.h"
#include "objects/static_text.h"
#include "params/scene_random.h"
#include "platform/gfxutil/font.h"
#include "slideshow/playback_gl_fixture.h"
#include "slideshow/scene_fixture.h"

namespace lumivane {
namespace {

using test::AddPicture;
using test::AddSlide;
using test::MakeImage;
using EffectSpriteFrames = test::PlaybackGlFixture;

constexpr std::uint32_t kBoltBackdrop = 0xFF303850;

int Channel(std::uint32_t argb, int shift) {
    return static_cast<int>((argb >> shift) & 0xFF);
}

// The largest difference of a colour channel between two frames' pixels.
int Difference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        most = std::max(most, std::abs(Channel(a, shift) - Channel(b, shift)));
    }
    return most;
}

std::size_t PixelsOff(const gfx::Image& image, std::uint32_t colour) {
    return static_cast<std::size_t>(std::count_if(
        image.pixels.begin(), image.pixels.end(),
        [colour](std::uint32_t p) { return Difference(p, colour) > 2; }));
}

// ---- Every class draws and moves -----------------------------------------------

struct ItemCase {
    const char* name;
    std::function<std::unique_ptr<DS_ABObj_Constructor>(SceneDocument&)> make;
};

std::unique_ptr<DS_LightningGN> TestBolt(SceneDocument& document) {
    auto bolt = std::make_unique<DS_LightningGN>();
    const gfx::Image white = MakeImage(8, 8, [](auto, auto) { return 0xFFFFFFFFu; });
    for (const char16_t* name : {u"core.png", u"glow.png", u"cap.png"}) {
        bolt->textureSet.emplace_back().Set(AddPicture(document, name, white), nullptr);
    }
    bolt->stringStart.Set(Vector3{8, 16, 0}, nullptr);
    bolt->stringEnd.Set(Vector3{56, 16, 0}, nullptr);
    // taper 0 (result 1): every node is 1 wide.
    bolt->coreWidth.Set(2, nullptr);
    bolt->glowWidth.Set(12, nullptr);
    bolt->flickerMs.Set(100000, nullptr);
    return bolt;
}

TEST_F(EffectSpriteFrames, EachClassDrawsAndMoves) {
    const ItemCase cases[] = {
        {"explosion",
         [](SceneDocument&) {
             auto item = std::make_unique<DS_ExplosionConstructor>();
             item->center.Set(Vector3{32, 24, 0}, nullptr);
             item->spriteSize.Set(40, nullptr);
             item->growTime.Set(800, nullptr);
             item->holdTime.Set(400, nullptr);
             item->fadeTime.Set(800, nullptr);
             return item;
         }},
        {"lightning",
         [](SceneDocument& document) {
             auto bolt = TestBolt(document);
             bolt->subdivisions.Set(3, nullptr);
             bolt->jaggedness.Set(100, nullptr);
             bolt->randomEachStrike.Set(1, nullptr);
             bolt->flickerMs.Set(200, nullptr);
             bolt->pauseMinMs.Set(100, nullptr);
             bolt->pauseMaxMs.Set(100, nullptr);
             bolt->blendMode.Set(1, nullptr);
             return bolt;
         }},
        {"static text",
         [](SceneDocument&) {
             auto text = std::make_unique<DS_StaticTextConstructor>();
             text->text.Set(u"Hello", nullptr);
             text->font.height = 16;
             text->imageWidth.Set(60, nullptr);
             text->imageHeight.Set(20, nullptr);
             text->center.Set(Vector3{32, 24, 0}, nullptr);
             text->fadeInMs.Set(1500, nullptr);
             text->holdMs.Set(1000, nullptr);
             return text;
         }},
        {"discharge",
         [](SceneDocument&) {
             auto arc = std::make_unique<DS_DischargeFXConstructor>();
             arc->boltStart.Set(Vector3{6, 24, 0}, nullptr);
             arc->boltEnd.Set(Vector3{58, 24, 0}, nullptr);
             arc->count.Set(5, nullptr);
             arc->spriteSize.Set(10, nullptr);
             arc->maskTexture.Set(FileLinkKey{kCommonResources, kArcPicture}, nullptr);
             return arc;
         }},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 48);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"picture.png", MakeImage(64, 48, [](auto, auto) { return kBoltBackdrop; }));
        auto slide = AddSlide(document, picture, 0, 100, 0);
        slide->objects.push_back(c.make(document));
        Play(std::move(document));
        int drawn = 0;
        int moved = 0;
        gfx::Image previous;
        for (double t = 0.1; t < 2; t += 0.1) {
            const gfx::Image image = Frame(t);
            drawn += PixelsOff(image, kBoltBackdrop) > 20 ? 1 : 0;
            moved += !previous.empty() && previous.pixels != image.pixels ? 1 : 0;
            previous = image;
        }
        EXPECT_GT(drawn, 5) << "draws over the picture";
        EXPECT_GT(moved, 5) << "and moves";
    }
}

// The first frames of a seeded explosion are the same on every run, whatever
// else used the generator before.
TEST_F(EffectSpriteFrames, SeededExplosionDrawsTheSameFramesEveryRun) {
    std::vector<std::vector<std::uint32_t>> runs[2];
    for (auto& frames : runs) {
        SceneSrand(static_cast<std::uint32_t>(&frames - runs) * 977 + 5);
        Open(64, 48);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"picture.png", MakeImage(64, 48, [](auto, auto) { return kBoltBackdrop; }));
        auto slide = AddSlide(document, picture, 0, 100, 0);
        auto item = std::make_unique<DS_ExplosionConstructor>();
        item->center.Set(Vector3{32, 24, 0}, nullptr);
        item->spriteSize.Set(44, nullptr);
        item->growTime.Set(600, nullptr);
        item->holdTime.Set(600, nullptr);
        item->fadeTime.Set(600, nullptr);
        item->seed.Set(1234, nullptr);
        slide->objects.push_back(std::move(item));
        Play(std::move(document));
        for (double t = 0.1; t < 1.6; t += 0.1) {
            frames.push_back(Frame(t).pixels);
        }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i) {
        EXPECT_EQ(runs[0][i], runs[1][i]) << "frame " << i;
    }
}

// ---- Lightning's glow ------------------------------------------------------------

struct BoltGlowCase {
    std::int32_t blendMode;
    // The frame's colour channel from the picture's p and the glow target's
    // colour c at weight w.
    std::function<float(float p, float c, float w)> composite;
};

// A straight bolt (no subdivisions) along y = 16 from x = 8, its end pulled
// back to 0.67 of the way: 2 pixels of white core, 12 of glow in colour B at
// half opacity. Between the two the glow target, laid over the picture,
// gives the frame.
TEST_F(EffectSpriteFrames, LightningGlowIsLaidOverThePictureByBlendMode) {
    const BoltGlowCase cases[] = {
        {0, [](float p, float c, float w) { return c * w + p * (1 - w); }},
        {1, [](float p, float c, float w) { return 1 - (1 - p) * (1 - c * w); }},
        {2, [](float p, float c, float w) { return std::min(p / (1 - c * w), 1.0f); }},
        {3, [](float p, float c, float w) { return std::min(p + c * w, 1.0f); }},
        {4, [](float p, float, float) { return p; }},
    };
    const std::uint32_t glowBgr = 0x0040A0FF;  // 0x00BBGGRR
    const float glow[3] = {64 / 255.0f, 160 / 255.0f, 1.0f};  // blue, green, red
    for (const BoltGlowCase& c : cases) {
        SCOPED_TRACE(c.blendMode);
        Open(64, 32);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"picture.png", MakeImage(64, 32, [](auto, auto) { return kBoltBackdrop; }));
        auto slide = AddSlide(document, picture, 0, 100, 0);
        auto bolt = TestBolt(document);
        bolt->colorB.Set(glowBgr, nullptr);
        bolt->transparencyB.Set(50, nullptr);  // opacity 127
        bolt->blendMode.Set(c.blendMode, nullptr);
        slide->objects.push_back(std::move(bolt));
        Play(std::move(document));
        const gfx::Image image = Frame(0.1);

        const float w = 127 / 255.0f;
        for (int i = 0; i < 3; ++i) {
            const int shift = 8 * i;
            const float p = static_cast<float>(Channel(kBoltBackdrop, shift)) / 255;
            const float expected = c.composite(p, glow[i], w) * 255;
            EXPECT_NEAR(Channel(image.at(24, 20), shift), expected, 3)
                << "in the glow, beside the core; channel at bit " << shift;
            EXPECT_NEAR(Channel(image.at(24, 29), shift), Channel(kBoltBackdrop, shift), 1) << "outside";
        }
        EXPECT_EQ(image.at(24, 16) & 0xFFFFFF, 0xFFFFFFu) << "the white core on top";
        EXPECT_EQ(image.at(50, 16), image.at(50, 29)) << "nothing past the bolt's end";
    }
}

// ---- Static text -----------------------------------------------------------

struct AlignCase {
    std::int32_t vertical, horizontal;
};

struct Ink {
    std::uint32_t minX = ~0u, maxX = 0, minY = ~0u, maxY = 0;
};

Ink InkOf(const gfx::Image& image) {
    Ink ink;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            if (Channel(image.at(x, y), 8) > 40) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        }
    }
    return ink;
}

// White text in a 120 x 40 image filling a 120 x 40 frame over black, half
// faded in: each pixel is the font's own coverage of the string (drawn white
// on transparent) times the text's alpha, 128. (Its centre is at half a
// pixel: pixel centres sit half a pixel off the integers, so that is where
// texels meet pixels one to one.) Left, centre and right (top,
// centre, bottom) move the ink as the flags say.
TEST_F(EffectSpriteFrames, StaticTextShowsTheFontsCoveragePlacedByItsAlignment) {
    const AlignCase cases[] = {{0, 0}, {1, 1}, {2, 2}};
    std::vector<Ink> inks;
    for (const AlignCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.vertical) + ", " + std::to_string(c.horizontal));
        Open(120, 40);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"picture.png", MakeImage(120, 40, [](auto, auto) { return 0xFF000000u; }));
        auto slide = AddSlide(document, picture, 0, 100, 0);
        auto text = std::make_unique<DS_StaticTextConstructor>();
        text->text.Set(u"Lumivane", nullptr);
        text->font.height = 20;
        text->font.face = u"DejaVu Sans";
        text->color.Set(0xFFFFFF, nullptr);
        text->imageWidth.Set(120, nullptr);
        text->imageHeight.Set(40, nullptr);
        text->center.Set(Vector3{59.5f, 19.5f, 0}, nullptr);
        text->fadeInMs.Set(1000, nullptr);
        text->holdMs.Set(1000, nullptr);
        text->verticalAlign.Set(c.vertical, nullptr);
        text->horizontalAlign.Set(c.horizontal, nullptr);
        slide->objects.push_back(std::move(text));
        Play(std::move(document));
        gfx::Image image;
        for (double t = 0.1; t < 0.55; t += 0.1) {
            image = Frame(t);  // the fade runs on the frames' steps: 500 ms in
        }

        gfx::FontDesc desc;
        desc.height = 20;
        desc.face = "DejaVu Sans";
        const std::unique_ptr<gfx::Font> font = gfx::Font::create(desc);
        ASSERT_TRUE(font);
        gfx::Image own = MakeImage(120, 40, [](auto, auto) { return 0x00FFFFFFu; });
        font->drawText(own, gfx::Rect{0, 0, 120, 40}, u"Lumivane",
                       TextDrawFormat(c.vertical, c.horizontal), 0xFFFFFFFF);
        int worst = 0;
        for (std::size_t i = 0; i < own.pixels.size(); ++i) {
            const int expected = static_cast<int>((own.pixels[i] >> 24) * 128 / 255);
            worst = std::max(worst, std::abs(Channel(image.pixels[i], 8) - expected));
        }
        EXPECT_LE(worst, 3) << "the frame is the font's coverage at alpha 128";
        inks.push_back(InkOf(image));
    }
    ASSERT_EQ(inks.size(), 3u);
    EXPECT_LE(inks[0].minX, 2u) << "left";
    EXPECT_LE(inks[0].minY, 6u) << "top";
    EXPECT_NEAR((inks[1].minX + inks[1].maxX) / 2.0, 60, 2) << "centre";
    EXPECT_NEAR((inks[1].minY + inks[1].maxY) / 2.0, 20, 4) << "vertical centre";
    EXPECT_GE(inks[2].maxX, 117u) << "right";
    EXPECT_GT(inks[2].minY, inks[1].minY) << "bottom";
    EXPECT_GT(inks[1].minY, inks[0].minY);
}

}  // namespace
}  // namespace lumivane
