// The passes each effect draws in a playing slide, on the null device: the
// techniques it selects, what it draws inside them, and whether it asks the
// layer for a copy of the frame drawn so far.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "effect_scene.h"
#include "effects/central_fx.h"
#include "effects/pattern_copy_fx.h"
#include "effects/wave_light_water_fx.h"
#include "platform/gfx/null_device.h"

namespace lumivane {
namespace {

using test::AddEffect;

// A 2 x 2 grid has 3 x 3 = 9 vertices and 2 x 2 x 2 = 8 triangles; the 8 x 8 grid below has 9 x 9
// = 81 vertices and 128 triangles. The picture quad is two triangles in a strip.
constexpr char kGrid2x2[] = "drawIndexedPrimitive(TriangleList, 0, 0, 9, 0, 8)";
constexpr char kGrid8x8[] = "drawIndexedPrimitive(TriangleList, 0, 0, 81, 0, 128)";
constexpr char kPictureQuad[] = "drawPrimitive(TriangleStrip, 0, 2)";

// Builds the exact text the null device logs when a technique is selected, so expected lists can
// be compared string for string.
std::string Technique(const char* name) {
    return std::string("effect.setTechnique(") + name + ")";
}

// Technique selections, and the draws made inside an effect's passes.
std::vector<std::string> EffectDraws(const std::vector<std::string>& calls) {
    // Keeps every technique selection, inside a pass or not, so a technique chosen with no draw
    // after it still shows. Keeps only the draws made between beginPass and endPass, and drops
    // state calls such as scissor rectangles.
    std::vector<std::string> out;
    bool inPass = false;
    for (const std::string& call : calls) {
        // rfind with position 0 matches only at the start, so this is a prefix test.
        if (call.rfind("effect.setTechnique(", 0) == 0) {
            out.push_back(call);
        } else if (call.rfind("effect.beginPass(", 0) == 0) {
            inPass = true;
        } else if (call == "effect.endPass()") {
            inPass = false;
        } else if (inPass && call.rfind("draw", 0) == 0) {
            out.push_back(call);
        }
    }
    return out;
}

// Points the stream at the program in the common resources that each stream case needs before it
// can select Noise or ColorWaves.
void UseStreamProgram(DS_WaterfallFX& stream) {
    stream.effectFile.Set(FileLinkKey{kCommonResources, 105}, nullptr);
}

// One scene: the effects it adds with the mask, the technique selections and draws it must log,
// and whether the first runtime object asks for a copy of the frame.
struct PassCase {
    const char* name;
    std::function<void(DS_SlideContainer&, const Guid&)> add;
    std::vector<std::string> draws;
    bool needsCopy;
};

TEST(EffectPasses, EachEffectDrawsItsTechniquesOverItsMesh) {
    const PassCase cases[] = {
        {"fire: Main over its 8 x 8 grid, whatever the pass setting",
         [](DS_SlideContainer& slide, const Guid& mask) {
             // The pass setting is set to 1, yet the expected draws are still Main over the 8 x 8
             // grid, and the effect asks for a copy.
             AddEffect<DS_FireFX>(slide, mask).fullScreenPass.Set(1, nullptr);
         },
         {Technique("Main"), kGrid8x8},
         true},
        {"drift over the picture",
         [](DS_SlideContainer& slide, const Guid& mask) { AddEffect<DS_MoveFX>(slide, mask); },
         {Technique("Main"), kPictureQuad},
         false},
        {"drift as a chained full-screen pass",
         [](DS_SlideContainer& slide, const Guid& mask) {
             // Chained, the drift selects MainFX instead of Main and asks for a copy.
             AddEffect<DS_MoveFX>(slide, mask).fullScreenPass.Set(1, nullptr);
         },
         {Technique("MainFX"), kPictureQuad},
         true},
        {"stream: the noise pass, then one pass per band",
         [](DS_SlideContainer& slide, const Guid& mask) {
             auto& stream = AddEffect<DS_WaterfallFX>(slide, mask);
             UseStreamProgram(stream);
             // Three bands give three grid draws under one ColorWaves selection, after a single
             // Noise pass that the nonzero noise amplitude brings in.
             stream.waveCount.Set(3, nullptr);
             stream.noiseAmplitude.Set(50, nullptr);
         },
         {Technique("Noise"), kGrid2x2, Technique("ColorWaves"), kGrid2x2, kGrid2x2, kGrid2x2},
         false},
        {"stream with a stored noise amplitude of 0: bands only",
         [](DS_SlideContainer& slide, const Guid& mask) {
             auto& stream = AddEffect<DS_WaterfallFX>(slide, mask);
             UseStreamProgram(stream);
             // The noise amplitude is left as stored, so only the two band draws follow ColorWaves
             // and no Noise technique appears.
             stream.waveCount.Set(2, nullptr);
         },
         {Technique("ColorWaves"), kGrid2x2, kGrid2x2},
         false},
        {"hidden stream",
         [](DS_SlideContainer& slide, const Guid& mask) {
             auto& stream = AddEffect<DS_WaterfallFX>(slide, mask);
             UseStreamProgram(stream);
             stream.waveCount.Set(3, nullptr);
             stream.noiseAmplitude.Set(50, nullptr);
             // Same settings as the first stream case, but hidden, so the expected list is empty.
             stream.hidden.Set(1, nullptr);
         },
         {},
         false},
        {"stream without bands or noise",
         [](DS_SlideContainer& slide, const Guid& mask) {
             UseStreamProgram(AddEffect<DS_WaterfallFX>(slide, mask));
         },
         {},
         false},
        {"the picture-wide effects: Main over the picture",
         [](DS_SlideContainer& slide, const Guid& mask) {
             // Seven effects give seven Main and quad pairs. Only the first added is checked for a
             // copy request.
             AddEffect<DS_WavesFX>(slide, mask);
             AddEffect<DS_LightFX>(slide, mask);
             AddEffect<DS_UnderwaterFX>(slide, mask);
             AddEffect<DS_WaterFX>(slide, mask);
             AddEffect<DS_ExpandFX>(slide, mask);
             AddEffect<DS_RadialWaveFX>(slide, mask);
             AddEffect<DS_BackgroundCopy>(slide, mask);
         },
         {Technique("Main"), kPictureQuad, Technique("Main"), kPictureQuad, Technique("Main"),
          kPictureQuad, Technique("Main"), kPictureQuad, Technique("Main"), kPictureQuad,
          Technique("Main"), kPictureQuad, Technique("Main"), kPictureQuad},
         false},
        {"rotation without a link: our program, chained",
         [](DS_SlideContainer& slide, const Guid& mask) {
             AddEffect<DS_RotationFX>(slide, mask).fullScreenPass.Set(1, nullptr);
         },
         {Technique("MainFX"), kPictureQuad},
         true},
        {"bend whose link names a program we do not have: ours, over its 2 x 2 grid (the "
         "central values and the draw each select the technique)",
         [](DS_SlideContainer& slide, const Guid& mask) {
             // The key 9999 matches no program, and the expected list selects Main twice before
             // the single 2 x 2 grid draw.
             AddEffect<DS_BendFX>(slide, mask).effectFile.Set(FileLinkKey{kCommonResources, 9999},
                                                              nullptr);
         },
         {Technique("Main"), Technique("Main"), kGrid2x2},
         false},
        {"a pattern brush without its image draws nothing",
         [](DS_SlideContainer& slide, const Guid& mask) {
             AddEffect<DS_PatternBrushC>(slide, mask);
         },
         {},
         false},
        {"a chained drift whose program is missing neither draws nor asks for a copy",
         [](DS_SlideContainer& slide, const Guid& mask) {
             auto& drift = AddEffect<DS_MoveFX>(slide, mask);
             drift.fullScreenPass.Set(1, nullptr);
             // Chained but unresolved, this expects no technique, no draw and no copy request.
             drift.effectFile.Set(FileLinkKey{kCommonResources, 9999}, nullptr);
         },
         {},
         false},
    };
    // Each case gets a fresh device, document and playback, so logged calls never carry over
    // between cases.
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::NullDevice device(64, 32);
        SceneDocument document;
        // The 32 x 16 picture has the screen's 2:1 aspect.
        const FileLinkKey picture = test::AddPicture(
            document, u"grey.png", test::MakeImage(32, 16, [](auto, auto) { return 0xFF808080; }));
        auto slide = test::AddSlide(document, picture, 0, 10, 0);
        // A fully opaque mask, so no effect is clipped by its brush.
        c.add(*slide, test::AddSolidBrush(document, 255));
        // Counted before the document is moved into playback, since the slide's items are gone
        // once playback starts.
        const std::size_t added = slide->objects.size();
        ScenePlayback playback(device, std::move(document));
        playback.FrameMove(0);
        // Clears the calls made while loading and on FrameMove, so only the render's calls are
        // compared.
        device.clearCalls();
        ASSERT_TRUE(playback.FrameRender());
        EXPECT_EQ(EffectDraws(device.calls()), c.draws);
        const auto& objects = playback.root().slides[0]->runtimeObjects;
        // Even effects that draw nothing remain as runtime objects.
        ASSERT_EQ(objects.size(), added) << "every effect stays in the slide";
        EXPECT_EQ(objects[0]->NeedsSourceCopy(), c.needsCopy);
    }
}

// A masked technique is drawn only over the screen rectangle of its mask's
// non-transparent part (one pixel of margin, and what filtering spreads);
// with a transparent mask it draws nothing; a chained pass writes every
// pixel, so it is never limited.
struct FootprintCase {
    // One drift over a brush whose left quarter alone is non-transparent, with the scissor
    // rectangles its render must set.
    const char* name;
    std::int32_t fullScreenPass;
    std::uint32_t brushAlpha;  // of the brush's left quarter; the rest is transparent
    std::vector<std::string> draws;
    std::vector<std::string> scissors;
};

TEST(EffectPasses, MaskedPassesAreLimitedToTheirMasksFootprint) {
    // The left quarter of a 64-texel brush, widened by a texel of the brush
    // and one of the 512-texel mask: picture fractions 0 ... 0.268, screen
    // pixels 0 ... 17.1 (the picture fills the 64 x 32 screen), 0 ... 19 with
    // the margin.
    const FootprintCase cases[] = {
        {"drift over the picture", 0, 255, {Technique("Main"), kPictureQuad},
         {"setScissorRect(0, 0, 19, 32)"}},
        {"drift over the picture with a transparent mask", 0, 0, {Technique("Main")}, {}},
        {"chained drift", 1, 255, {Technique("MainFX"), kPictureQuad}, {}},
    };
    for (const FootprintCase& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::NullDevice device(64, 32);
        SceneDocument document;
        const FileLinkKey picture = test::AddPicture(
            document, u"grey.png", test::MakeImage(32, 16, [](auto, auto) { return 0xFF808080; }));
        auto slide = test::AddSlide(document, picture, 0, 10, 0);
        // Copied into a local so the brush lambda can capture it by value.
        const std::uint32_t alpha = c.brushAlpha;
        const Guid quarter = test::AddBrush(document, test::MakeImage(64, 4, [alpha](auto x, auto) {
                                                // Only the alpha byte is set, so the brush's colour
                                                // channels stay zero and only the mask matters.
                                                // Columns 0 to 15 of 64 form the quarter.
                                                return x < 16 ? alpha << 24 : 0u;
                                            }));
        AddEffect<DS_MoveFX>(*slide, quarter).fullScreenPass.Set(c.fullScreenPass, nullptr);
        ScenePlayback playback(device, std::move(document));
        playback.FrameMove(0);
        device.clearCalls();
        ASSERT_TRUE(playback.FrameRender());
        EXPECT_EQ(EffectDraws(device.calls()), c.draws);
        // EffectDraws drops scissor calls, so they are gathered here from the full log.
        std::vector<std::string> scissors;
        for (const std::string& call : device.calls()) {
            if (call.rfind("setScissorRect(", 0) == 0) {
                scissors.push_back(call);
            }
        }
        // With a transparent mask the technique is still selected, but no scissor and no draw
        // follow. The chained drift sets no scissor at all.
        EXPECT_EQ(scissors, c.scissors);
    }
}

}  // namespace
}  // namespace lumivane
