// Sprite fields drawn in a playing slide on the headless OpenGL device:
// the blend modes and the mask pass against the blend formulas, the glow of
// glowing sprites, and every sprite constructor changing the picture and
// moving it from frame to frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objects/effect_sprite_ctrl.h"
#include "objects/flow.h"
#include "objects/sprite_constructors.h"
#include "objects/static_objects.h"
#include "slideshow/playback_gl_fixture.h"
#include "slideshow/scene_fixture.h"

namespace lumivane {
namespace {

using test::AddPicture;
using test::AddSlide;
using test::MakeImage;
using SpriteFrames = test::PlaybackGlFixture;

// Colour channels as fractions from 0 to 1, so expected pixels can be computed with the same
// formulas the blend modes use.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

// Splits a packed 0xAARRGGBB word into red, green and blue fractions and ignores alpha; for
// example 0xFF804000 gives about 0.502, 0.251 and 0.
Rgb Channels(std::uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255,
            static_cast<float>((argb >> 8) & 0xFF) / 255, static_cast<float>(argb & 0xFF) / 255};
}
// The top byte as a fraction: 0x99 is 153 / 255 = 0.6.
float Alpha(std::uint32_t argb) {
    return static_cast<float>(argb >> 24) / 255;
}

::testing::AssertionResult Near(const gfx::Image& image, std::uint32_t x, std::uint32_t y,
                                Rgb expected, int tolerance = 2) {
    // Both the actual and the expected channel are rounded to the 0 to 255 scale, and the check
    // fails on the first channel that is off by more than the tolerance, counted in 255ths.
    const Rgb actual = Channels(image.at(x, y));
    const float e[3] = {expected.r, expected.g, expected.b};
    const float a[3] = {actual.r, actual.g, actual.b};
    for (int i = 0; i < 3; ++i) {
        // The expected value is clamped first because a formula such as the additive one can sum
        // past 1, while a stored 8-bit channel stops at 255; the failure message still reports the
        // unclamped expectation.
        if (std::abs(std::lround(a[i] * 255) - std::lround(std::clamp(e[i], 0.0f, 1.0f) * 255)) >
            tolerance) {
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") is (" << a[0] << ", " << a[1] << ", "
                   << a[2] << "), expected (" << e[0] << ", " << e[1] << ", " << e[2] << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A weighted per-channel sum with no clamping or normalising; the weights need not add to 1, which
// is how the additive cases keep the target at full weight.
Rgb Mix(Rgb source, float sourceWeight, Rgb target, float targetWeight) {
    return {source.r * sourceWeight + target.r * targetWeight,
            source.g * sourceWeight + target.g * targetWeight,
            source.b * sourceWeight + target.b * targetWeight};
}

// An opaque picture colour, so every pixel outside the sprite must read back as this colour within
// the tolerance.
constexpr std::uint32_t kPicture = 0xFF4080C0;
constexpr std::uint32_t kSprite = 0x99E02010;  // alpha 0.6
constexpr std::uint32_t kMask = 0x4C10F040;    // alpha 0.3

// One motionless sprite covering the picture's middle: a static object of
// 16 pixels at (16, 8) over a 32 x 16 picture.
DS_StatObjConstructor& AddCentredSprite(SceneDocument& document, DS_SlideContainer& slide,
                                        const FileLinkKey& texture) {
    // The sprite is built here and handed to the slide, which owns it from then on.
    auto sprite = std::make_unique<DS_StatObjConstructor>();
    sprite->bounds.extraA.Set(16, nullptr);
    sprite->bounds.extraB.Set(8, nullptr);
    sprite->spriteSize.Set(16, nullptr);
    sprite->texture.Set(texture, nullptr);
    (void)document;
    // The reference is taken before the move because the unique_ptr is empty afterwards; it stays
    // valid for as long as the slide keeps the object.
    DS_StatObjConstructor& added = *sprite;
    slide.objects.push_back(std::move(sprite));
    return added;
}

// One row of the blend test: the mode, mask choice and tint to store on the sprite, and the
// formula for the colour expected where the sprite covers the picture.
struct BlendCase {
    const char* name;
    std::int32_t blendMode;
    bool masked;
    std::uint32_t tint;  // the constructor's colour, 0x00BBGGRR
    std::function<Rgb(Rgb picture, Rgb sprite, float spriteAlpha, Rgb mask, float maskAlpha)>
        expected;
};

TEST_F(SpriteFrames, SpriteBlendModesAndTheMaskPassGiveTheBlendFormulas) {
    const Rgb red{1, 0, 0};
    // Worked for the first case on the red channel: the sprite's 224 / 255 = 0.878 at weight 0.6
    // plus the picture's 64 / 255 = 0.251 at weight 0.4 gives 0.627, or 160 of 255; the additive
    // case keeps the picture at full weight, 0.527 + 0.251 = 0.778, or 198.
    const BlendCase cases[] = {
        {"0: alpha blended", 0, false, 0xFFFFFF,
         [](Rgb p, Rgb s, float sa, Rgb, float) { return Mix(s, sa, p, 1 - sa); }},
        {"2: additive", 2, false, 0xFFFFFF,
         [](Rgb p, Rgb s, float sa, Rgb, float) { return Mix(s, sa, p, 1); }},
        {"0 tinted red: texture times vertex colour", 0, false, 0x0000FF,
         [red](Rgb p, Rgb s, float sa, Rgb, float) {
             // With the tint 0x0000FF read as 0x00BBGGRR only red passes: the texture's red is
             // kept, and its green and blue drop to zero before the usual alpha blend.
             return Mix({s.r * red.r, 0, 0}, sa, p, 1 - sa);
         }},
        {"0 with a mask: both passes alpha blended", 0, true, 0xFFFFFF,
         [](Rgb p, Rgb s, float sa, Rgb m, float ma) {
             // The sprite is first blended over the picture, then the mask colour at the mask's
             // alpha is blended over that result.
             return Mix(m, ma, Mix(s, sa, p, 1 - sa), 1 - ma);
         }},
        {"2 with a mask: both passes alpha blended", 2, true, 0xFFFFFF,
         [](Rgb p, Rgb s, float sa, Rgb m, float ma) {
             // With a mask, blend mode 2 is expected to give the same two alpha-blended passes as
             // mode 0, not the additive result of the unmasked mode 2 case.
             return Mix(m, ma, Mix(s, sa, p, 1 - sa), 1 - ma);
         }},
        {"1 with a mask: the mask pass adds", 1, true, 0xFFFFFF,
         [](Rgb p, Rgb s, float sa, Rgb m, float ma) {
             // Mode 1 differs only in the outer pass: the mask colour is added at its alpha while
             // the sprite-over-picture result keeps full weight.
             return Mix(m, ma, Mix(s, sa, p, 1 - sa), 1);
         }},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reopens the 32 x 16 target and builds a new document, so nothing drawn or
        // stored by one case reaches the next.
        Open(32, 16);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"picture.png", MakeImage(32, 16, [](auto, auto) { return kPicture; }));
        const FileLinkKey texture = AddPicture(document, u"sprite.png",
                                               MakeImage(4, 4, [](auto, auto) { return kSprite; }));
        const FileLinkKey mask =
            AddPicture(document, u"mask.png", MakeImage(4, 4, [](auto, auto) { return kMask; }));
        auto slide = AddSlide(document, picture, 0, 10, 0);
        DS_StatObjConstructor& sprite = AddCentredSprite(document, *slide, texture);
        // Mode, tint and mask are set through the returned reference after the sprite is already
        // in the slide; Play then takes the document as it stands.
        sprite.blendMode.Set(c.blendMode, nullptr);
        sprite.color.Set(c.tint, nullptr);
        if (c.masked) {
            sprite.maskTexture.Set(mask, nullptr);
        }
        Play(std::move(document));
        // The sprite does not move, so one early frame is enough to compare against the formula.
        const gfx::Image image = Frame(0.05);
        const Rgb inside = c.expected(Channels(kPicture), Channels(kSprite), Alpha(kSprite),
                                      Channels(kMask), Alpha(kMask));
        // Three points along row 8 are compared with the formula's colour, and two points away
        // from the sprite must still show the plain picture.
        for (std::uint32_t x : {10u, 16u, 21u}) {
            EXPECT_TRUE(Near(image, x, 8, inside)) << "inside the sprite";
        }
        EXPECT_TRUE(Near(image, 3, 8, Channels(kPicture))) << "outside";
        EXPECT_TRUE(Near(image, 28, 3, Channels(kPicture))) << "outside";
    }
}

// A glow constructor of our own over the picture's middle, sized like the
// static sprite above.
class TestGlow : public DS_GlowEffectCtrl {
  public:
    // Every glow of this class is given the same fixed effect link.
    TestGlow() { effectLink.Set(FileLinkKey{u"common_res.dll", 97}, nullptr); }
    // Cloning makes another TestGlow, so a copy keeps this class's InitSprite rather than the base
    // one.
    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<TestGlow>(*this);
    }
    // Each sprite is put at (16, 8) whatever the constructor's bounds hold, before its half
    // extents and colour are computed, so the test can sample the sprite's middle.
    void InitSprite(Sprite& s) override {
        s.position = {16, 8, 0};
        ComputeHalfExtents(s);
        ComputeColor(s);
    }
    // Storing and describing are left empty: this glow is only drawn, never saved or visited.
    void Save(DS_IOF_Virtual&) const override {}
    void VisitFields(FieldVisitor&, const char*) override {}
};

// The formula for one case takes the picture colour, the glow colour and the weight, which is
// already clamped to 1.
struct GlowCase {
    const char* name;
    std::int32_t blendMode;
    std::uint32_t strength;
    std::function<Rgb(Rgb picture, Rgb glow, float weight)> glowed;
};

// The glow: the mask's shape drawn into the glow target, laid over the
// picture in the glow colour (screened for blend mode 1, mixed otherwise,
// weighted by the shape's alpha times the strength), then the sprite.
TEST_F(SpriteFrames, GlowingSpritesLayTheirGlowOverThePicture) {
    const GlowCase cases[] = {
        {"screen", 1, 100,
         [](Rgb p, Rgb g, float w) {
             // Screen: each channel is 1 − (1 − picture)(1 − glow × weight); with weight 0.3 the
             // red channel gives 1 − 0.749 × 0.7 ≈ 0.476.
             return Rgb{1 - (1 - p.r) * (1 - g.r * w), 1 - (1 - p.g) * (1 - g.g * w),
                        1 - (1 - p.b) * (1 - g.b * w)};
         }},
        {"normal at 150 %", 0, 150, [](Rgb p, Rgb g, float w) { return Mix(g, w, p, 1 - w); }},
    };
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(32, 16);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"picture.png", MakeImage(32, 16, [](auto, auto) { return kPicture; }));
        const FileLinkKey texture = AddPicture(document, u"sprite.png",
                                               MakeImage(4, 4, [](auto, auto) { return kSprite; }));
        const FileLinkKey shape =
            AddPicture(document, u"shape.png", MakeImage(4, 4, [](auto, auto) { return kMask; }));
        auto slide = AddSlide(document, picture, 0, 10, 0);
        auto glow = std::make_unique<TestGlow>();
        glow->spriteSize.Set(16, nullptr);
        glow->texture.Set(texture, nullptr);
        glow->maskTexture.Set(shape, nullptr);
        glow->glowColor.Set(0x0033CCFF, nullptr);  // 0x00BBGGRR: orange
        glow->glowStrength.Set(c.strength, nullptr);
        glow->blendMode.Set(c.blendMode, nullptr);
        slide->objects.push_back(std::move(glow));
        Play(std::move(document));
        const gfx::Image image = Frame(0.05);

        // The glow colour 0x0033CCFF read as 0x00BBGGRR: red 255, green 204 and blue 51, that is
        // 1, 0.8 and 0.2.
        const Rgb glowColour{1, 0.8f, 0.2f};
        // The mask's alpha scaled by the strength as a percentage; the min with 1 keeps the mix
        // weight 1 − w from going negative if a strength pushes it past full.
        const float weight = Alpha(kMask) * static_cast<float>(c.strength) / 100;
        const Rgb glowed = c.glowed(Channels(kPicture), glowColour, std::min(weight, 1.0f));
        // The sprite is laid last, alpha blended over the glowed picture, in the order the comment
        // above the test gives.
        const Rgb inside = Mix(Channels(kSprite), Alpha(kSprite), glowed, 1 - Alpha(kSprite));
        EXPECT_TRUE(Near(image, 16, 8, inside, 3)) << "glow, then the sprite";
        EXPECT_TRUE(Near(image, 3, 8, Channels(kPicture), 3)) << "no glow outside the shape";
    }
}

// ---- Every constructor changes the picture and moves ---------------------

struct FieldCase {
    const char* name;
    // A factory rather than an object, so each loop pass gets a fresh constructor that it can own
    // and move into its slide.
    std::function<std::unique_ptr<DS_BaseSpriteProp>()> make;
};

// Builds such a factory for type T: a default-constructed T, then the setter when one was given,
// returned as a base pointer. The setter defaults to an empty std::function, which the check below
// skips.
template <class T>
std::function<std::unique_ptr<DS_BaseSpriteProp>()> Field(std::function<void(T&)> set = {}) {
    return [set] {
        auto c = std::make_unique<T>();
        if (set) {
            set(*c);
        }
        return std::unique_ptr<DS_BaseSpriteProp>(std::move(c));
    };
}

// Four frames of a strip, each a different grey.
gfx::Image Strip() {
    // Four 4-pixel-wide frames across 16 pixels: x / 4 picks the frame and the grey rises by 60
    // per frame, so x = 9 lands in frame 2 with grey 60 + 120 = 180.
    return MakeImage(16, 4, [](std::uint32_t x, std::uint32_t) {
        const std::uint32_t g = 60 + 60 * (x / 4);
        // Opaque alpha, with the same grey in red, green and blue.
        return 0xFF000000u | g << 16 | g << 8 | g;
    });
}

TEST_F(SpriteFrames, EveryConstructorChangesThePictureAndMoves) {
    // Shared setup for the strip-animated cases: four frames, matching the four cells of Strip.
    auto animatedStrip = [](DS_BaseSpriteProp& c) {
        c.animated = 1;
        c.frameCount = 4;
        c.frameRate = 3;
    };
    // Each case sets only its own fields; the rest keep their class defaults.
    const FieldCase cases[] = {
        {"sparkle", Field<DS_SparkleConstructor>([](auto& c) { c.twinkleSpeed = 1; })},
        {"god ray", Field<DS_GodRayConstructor>([](auto& c) { c.twinkleSpeed = 1; })},
        {"fish", Field<DS_FishConstructor>()},
        {"bird", Field<DS_BirdConstructor>()},
        {"ghost", Field<DS_GhostConstructor>()},
        {"fog", Field<DS_FogConstructor>([](auto& c) { c.twinkleSpeed = 1; })},
        {"lightning", Field<DS_LightingConstructor>()},
        {"grass", Field<DS_GrassConstructor>([](auto& c) { c.swayAmplitude = 20; })},
        {"static object with an animated strip",
         Field<DS_StatObjConstructor>([animatedStrip](auto& c) {
             c.bounds.extraA.Set(32, nullptr);
             c.bounds.extraB.Set(24, nullptr);
             animatedStrip(c);
         })},
        {"flower", Field<DS_FlowerConstructor>([](auto& c) {
             c.bounds.extraA.Set(32, nullptr);
             c.bounds.extraB.Set(24, nullptr);
             c.swayAmplitude = 20;
         })},
        {"discharge", Field<DS_DischargeConstructor>([animatedStrip](auto& c) {
             c.bounds.extraA.Set(32, nullptr);
             c.bounds.extraB.Set(24, nullptr);
             animatedStrip(c);
         })},
        {"flow", Field<DS_FlowConstructor>([](auto& c) {
             c.flowSpeed = 20;
             c.flowAngle.Set(300, nullptr);
         })},
        {"rain", Field<DS_RainConstructor>([](auto& c) {
             c.flowSpeed = 60;
             c.twinkleSpeed = 1;
         })},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 48);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"picture.png", MakeImage(64, 48, [](auto, auto) { return kPicture; }));
        const FileLinkKey strip = AddPicture(document, u"strip.png", Strip());
        auto slide = AddSlide(document, picture, 0, 100, 0);
        // The factory builds a fresh field, and texture, count, size and transparency are then
        // overridden in the same way for every case.
        std::unique_ptr<DS_BaseSpriteProp> field = c.make();
        field->texture.Set(strip, nullptr);
        // A count above 1, set by the case or by the class default, is kept; 0 or 1 becomes 12, so
        // several sprites are drawn.
        field->count.Set(field->count.value > 1 ? field->count.value : 12, nullptr);
        // A zero size is replaced by 12; a nonzero size from the class stays.
        if (field->spriteSize.value == 0) {
            field->spriteSize.Set(12, nullptr);
        }
        field->transparency.Set(0, nullptr);
        slide->objects.push_back(std::move(field));
        Play(std::move(document));

        // changed counts frames with any pixel off the picture colour; moved counts frames that
        // differ from the frame before.
        int changed = 0;
        int moved = 0;
        gfx::Image previous;
        // Eleven samples, at t = 0.5, 1.0 and so on up to 5.5.
        for (double t = 0.5; t < 6; t += 0.5) {
            const gfx::Image image = Frame(t);
            bool differs = false;
            for (std::uint32_t y = 0; y < 48 && !differs; ++y) {
                for (std::uint32_t x = 0; x < 64 && !differs; ++x) {
                    // Alpha is masked off, so only a change in red, green or blue counts; the scan
                    // stops at the first differing pixel.
                    differs = (image.at(x, y) & 0xFFFFFF) != (kPicture & 0xFFFFFF);
                }
            }
            changed += differs ? 1 : 0;
            // The first frame has no predecessor because previous starts empty, so at most ten
            // comparisons are made.
            moved += !previous.empty() && previous.pixels != image.pixels ? 1 : 0;
            previous = image;
        }
        // One changed frame and one moved frame are enough for a case to pass.
        EXPECT_GT(changed, 0) << "draws over the picture";
        EXPECT_GT(moved, 0) << "and moves";
    }
}

}  // namespace
}  // namespace lumivane
