// Documents whose sprite settings are as extreme as the stored form allows
// (counts, sizes, rates, angles, missing pictures) play on the null device
// without a crash, a hang or memory beyond the sprite cap: saved, loaded and
// played for a few seconds like any scene.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "app/scene_playback.h"
#include "objects/flow.h"
#include "objects/sprite_array_obj.h"
#include "objects/sprite_constructors.h"
#include "objects/static_objects.h"
#include "platform/gfx/null_device.h"
#include "slideshow/scene_fixture.h"

namespace lumivane::testing {
namespace {

// The largest unsigned value a stored word holds. It is used for counts, sizes, angles, rates and
// delays.
constexpr std::uint32_t kHuge = std::numeric_limits<std::uint32_t>::max();
// Non-finite values for members held as plain floats rather than set through Set.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A case names its extreme setting and holds a factory for the field that carries it.
struct BadCase {
    const char* name;
    std::function<std::unique_ptr<DS_BaseSpriteProp>()> make;
};

// Returns a factory rather than an object, so each loop pass gets a fresh field. The field starts
// at size 20 and count 20, and the setter overrides only what its case names; "the largest count",
// for example, replaces the count of 20 with kHuge.
template <class T>
std::function<std::unique_ptr<DS_BaseSpriteProp>()> Bad(std::function<void(T&)> set) {
    return [set] {
        auto c = std::make_unique<T>();
        c->spriteSize.Set(20, nullptr);
        c->count.Set(20, nullptr);
        set(*c);
        return std::unique_ptr<DS_BaseSpriteProp>(std::move(c));
    };
}

// Each case plays in its own document, device and playback, so no state carries over between
// cases. Every frame must render, the slide must hold exactly one sprite array, and that array's
// list must not exceed kMaxSprites.
TEST(SpriteBadInput, ExtremeSettingsPlayWithinTheCap) {
    const BadCase cases[] = {
        {"the largest count",
         Bad<DS_SparkleConstructor>([](auto& c) { c.count.Set(kHuge, nullptr); })},
        {"the largest size",
         Bad<DS_FishConstructor>([](auto& c) { c.spriteSize.Set(kHuge, nullptr); })},
        {"size factors and speeds out of range", Bad<DS_FogConstructor>([](auto& c) {
             c.sizeMin = -kInf;
             c.sizeMax = kNaN;
             c.maxSpeedX = kInf;
             c.twinkleSpeed = 1e38f;
         })},
        {"god ray lying flat (0)",
         Bad<DS_GodRayConstructor>([](auto& c) { c.rayAngle.Set(0, nullptr); })},
        {"god ray lying flat (180)",
         Bad<DS_GodRayConstructor>([](auto& c) { c.rayAngle.Set(180, nullptr); })},
        {"god ray lying flat (360)",
         Bad<DS_GodRayConstructor>([](auto& c) { c.rayAngle.Set(360, nullptr); })},
        {"god ray past a turn",
         Bad<DS_GodRayConstructor>([](auto& c) { c.rayAngle.Set(kHuge, nullptr); })},
        {"grass leaning 90 degrees",
         Bad<DS_GrassConstructor>([](auto& c) { c.swayAmplitude = 90; })},
        {"grass swaying without end",
         Bad<DS_GrassConstructor>([](auto& c) { c.swayAmplitude = kInf; })},
        {"flowers leaning -90 degrees",
         Bad<DS_FlowerConstructor>([](auto& c) { c.swayAmplitude = -90; })},
        {"a strip of 0 frames", Bad<DS_StatObjConstructor>([](auto& c) {
             // Animation is on but the strip has no frames, at a rate of 1000.
             c.animated = 1;
             c.frameCount = 0;
             c.frameRate = 1000;
         })},
        {"a discharge strip of one frame, as fast as can be",
         Bad<DS_DischargeConstructor>([](auto& c) {
             c.animated = 1;
             c.frameCount = 1;
             c.frameRate = kInf;
         })},
        {"a strip rate below 0", Bad<DS_BirdConstructor>([](auto& c) {
             c.animated = 1;
             c.frameCount = 4;
             c.frameRate = -5;
         })},
        {"a missing picture", Bad<DS_LightingConstructor>([](auto& c) {
             c.texture.Set(FileLinkKey{u"C:\\gone.png", 7}, nullptr);
             c.maskTexture.Set(FileLinkKey{u"nowhere.dll", 3}, nullptr);
         })},
        {"an area of zero size, reversed", Bad<DS_LightingConstructor>([](auto& c) {
             // Equal left and right give zero width, and a top above the bottom in value reverses
             // the vertical extent.
             c.areaLeft = c.areaRight = 0.5f;
             c.areaTop = 0.9f;
             c.areaBottom = 0.1f;
         })},
        {"area fractions that are not numbers", Bad<DS_SparkleConstructor>([](auto& c) {
             c.areaLeft = kNaN;
             c.areaBottom = kInf;
         })},
        {"a flow with infinite rates and times", Bad<DS_FlowConstructor>([](auto& c) {
             c.flowSpeed = kInf;
             c.wobble.Set(kHuge, nullptr);
             c.jitterRate.Set(kHuge, nullptr);
             // Every edge uses mode 2 with its minimum delay above its maximum.
             for (DS_BoundControl& bound : c.edgeBounds) {
                 bound.boundMode.Set(2, nullptr);
                 bound.delayMinMs.Set(kHuge, nullptr);
                 bound.delayMaxMs.Set(0, nullptr);
             }
         })},
        {"rain at every speed", Bad<DS_RainConstructor>([](auto& c) {
             c.flowSpeed = -1e38f;
             c.twinkleSpeed = kInf;
         })},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneDocument document;
        const FileLinkKey picture = test::AddPicture(
            document, u"picture.png", test::MakeImage(64, 32, [](auto, auto) { return ~0u; }));
        const FileLinkKey texture = test::AddPicture(
            document, u"sprite.png", test::MakeImage(8, 8, [](auto, auto) { return ~0u; }));
        auto slide = test::AddSlide(document, picture, 0, 10, 0);
        std::unique_ptr<DS_BaseSpriteProp> field = c.make();
        // Only cases that set no texture get the document's 8x8 picture. The missing-picture case
        // keeps its links to files the document does not hold.
        if (field->texture.empty()) {
            field->texture.Set(texture, nullptr);
        }
        slide->objects.push_back(std::move(field));
        // The save and load round trip passes every setting through the stored form, as a loaded
        // document would.
        LoadedSceneDocument loaded = LoadSceneDocument(SaveSceneDocument(document));

        gfx::NullDevice device(64, 32);
        ScenePlayback playback(device, std::move(loaded.document));
        // Steps of 1/30 s up to 3 s give about ninety FrameMove and FrameRender pairs.
        for (double t = 0; t < 3; t += 1.0 / 30) {
            playback.FrameMove(t);
            EXPECT_TRUE(playback.FrameRender());
            // Clearing each frame keeps the device's recorded call list from growing over the
            // whole run.
            device.clearCalls();
        }
        const auto& objects = playback.root().slides[0]->runtimeObjects;
        ASSERT_EQ(objects.size(), 1u);
        const auto* sprites = dynamic_cast<const DS_SpriteArrayObj*>(objects[0].get());
        ASSERT_NE(sprites, nullptr);
        // Even with a count of kHuge, the list stops at the cap.
        EXPECT_LE(sprites->sprites().size(), kMaxSprites);
    }
}

}  // namespace
}  // namespace lumivane::testing
