// 3D objects on the headless OpenGL device: the shared module's flat clock
// piece, loaded through the resource cache, lit by a known light and
// material; and butterflies, a clock and drifting leaves drawing over a
// playing slide and moving from frame to frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "document/resource_cache.h"
#include "meshes/butterfly_constructor.h"
#include "meshes/clock_constructor.h"
#include "meshes/drifting_array.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/system/resource_module.h"
#include "slideshow/playback_gl_fixture.h"
#include "slideshow/scene_fixture.h"

namespace lumivane {
namespace {

using gfx::RenderState;
using gfx::test::argbF;
using gfx::test::pixelNear;

ResourceEntry SharedEntry(std::uint32_t id) {
    ResourceEntry entry;
    entry.id = id;
    entry.module = std::u16string(kSharedModuleName);
    return entry;
}

// ---- Lighting ----------------------------------------------------------------

struct LitCase {
    const char* name;
    float turn;  // about x, in radians: a quarter turn faces the viewer
    bool lit;    // whether the front faces the light
};

using MeshLightingGl = gfx::test::GfxGlFixture;

// The piece lies in its xz plane facing -y; a quarter turn about x shows it
// to the viewer with the normal (0, 0, -1). Its colour is the material's
// ambient times the global and the light's ambient, plus its diffuse times
// the light's diffuse times N . L where the light falls on the front.
TEST_F(MeshLightingGl, AFlatPieceIsLitByItsNormal) {
    ResourceCache cache(*device_);
    const LoadedMesh piece = cache.LoadMesh(SharedEntry(70), 32);
    ASSERT_TRUE(piece.vertexBuffer);
    ASSERT_EQ(piece.faceCount, 2u);

    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.diffuse = {0.8f, 0.6f, 0.4f, 1};
    light.ambient = {0.1f, 0.05f, 0, 1};
    light.direction = normalize({0.4f, -0.3f, 1});
    gfx::Material material;
    material.diffuse = {1, 0.5f, 0.75f, 1};
    material.ambient = {0.5f, 1, 1, 1};
    device_->setLight(0, light);
    device_->lightEnable(0, true);
    device_->setMaterial(material);
    device_->setRenderState(RenderState::Lighting, 1);
    device_->setRenderState(RenderState::Ambient, 0x00202020);
    device_->setRenderState(RenderState::CullMode, gfx::cull::None);
    setStage(0, gfx::textureOp::SelectArg1, gfx::textureArg::Diffuse, gfx::textureArg::Current,
             gfx::textureOp::SelectArg1, gfx::textureArg::Diffuse, gfx::textureArg::Current);
    device_->setTransform(gfx::TransformType::Projection,
                          orthoOffCenterLH(0, kWidth, kHeight, 0, -100, 100));
    device_->setFVF(gfx::fvf::XYZ | gfx::fvf::Normal | gfx::fvf::Tex1);
    device_->setStreamSource(piece.vertexBuffer, 0, 32);
    device_->setIndices(piece.indexBuffer);

    constexpr float kQuarter = std::numbers::pi_v<float> / 2;
    const LitCase cases[] = {{"facing the viewer and the light", kQuarter, true},
                             {"turned away", -kQuarter, false}};
    for (const LitCase& c : cases) {
        SCOPED_TRACE(c.name);
        device_->clear(gfx::clearFlags::Target, 0xFF000000, 1, 0);
        // Unscaled: normals are not normalised again, as in Direct3D.
        device_->setTransform(gfx::TransformType::World, rotationX(c.turn) * translation(8, 8, 0));
        device_->drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0, piece.vertexCount, 0,
                                      piece.faceCount);
        const Vector3 normal{0, 0, c.lit ? -1.0f : 1.0f};
        const float nl = std::max(dot(normal, -light.direction), 0.0f);
        const float global = 0x20 / 255.0f;
        auto channel = [&](float ma, float la, float md, float ld) {
            return std::clamp(ma * (global + la) + md * ld * nl, 0.0f, 1.0f);
        };
        const std::uint32_t expected = argbF(
            1, channel(material.ambient.r, light.ambient.r, material.diffuse.r, light.diffuse.r),
            channel(material.ambient.g, light.ambient.g, material.diffuse.g, light.diffuse.g),
            channel(material.ambient.b, light.ambient.b, material.diffuse.b, light.diffuse.b));
        EXPECT_TRUE(pixelNear(readBackBuffer(), 8, 8, expected, 3));
        if (c.lit) {
            EXPECT_GT(nl, 0.5f) << "the case must show the diffuse term";
        }
    }
    device_->setRenderState(RenderState::Lighting, 0);
}

// ---- Each class draws and moves ---------------------------------------------

constexpr std::uint32_t kPicture = 0xFF4080C0;

using MeshFrames = test::PlaybackGlFixture;

struct ObjectCase {
    const char* name;
    std::function<std::unique_ptr<DS_IOF_Item>(SceneDocument&)> make;
    // Between the two frames compared (none: the objects move on their own).
    std::function<void()> between;
};

ByteVector SharedBytes(std::uint32_t id) {
    const auto bytes = FindResourceModule(kSharedModuleName)->Find(ResourceType::Picture, id);
    return bytes ? ByteVector(bytes->begin(), bytes->end()) : ByteVector{};
}

FileLinkKey Solid(SceneDocument& document, const std::u16string& name, std::uint32_t argb) {
    return test::AddPicture(document, name,
                            test::MakeImage(8, 8, [argb](auto, auto) { return argb; }));
}

TEST_F(MeshFrames, EveryClassDrawsOverThePictureAndMoves) {
    const char* savedTz = std::getenv("TZ");
    const std::string tz = savedTz != nullptr ? savedTz : "";
    const ObjectCase cases[] = {
        {"butterflies",
         [](SceneDocument& document) {
             auto b = std::make_unique<DS_ButterflyConstructor>();
             b->count.Set(6, nullptr);
             b->size.Set(40, nullptr);
             b->texture.Set(Solid(document, u"wing.png", 0xFFF0C020), nullptr);
             return std::unique_ptr<DS_IOF_Item>(std::move(b));
         },
         {}},
        {"clock",
         [](SceneDocument&) {
             ::setenv("TZ", "UTC0", 1);
             auto c = std::make_unique<DS_ClockConstructor>();
             // Wide enough for hands of two pixels.
             c->size.Set(200, nullptr);
             c->clockRect.extraA.Set(32, nullptr);
             c->clockRect.extraB.Set(24, nullptr);
             return std::unique_ptr<DS_IOF_Item>(std::move(c));
         },
         // Six hours on: the hour hand points the other way.
         [] { ::setenv("TZ", "<+06>-6", 1); }},
        {"drifting leaves",
         [](SceneDocument& document) {
             auto a = std::make_unique<DS_3D_in_2D_array_Constructor>();
             a->count.Set(12, nullptr);
             a->mesh.name = u"piece.x";
             a->mesh.data = SharedBytes(70);
             a->mesh.size = static_cast<std::uint32_t>(a->mesh.data.size());
             a->texture.name = u"leaf.png";
             a->texture.data =
                 test::PngBytes(test::MakeImage(8, 8, [](auto, auto) { return 0xFFC04010u; }));
             a->texture.size = static_cast<std::uint32_t>(a->texture.data.size());
             a->drift.leafSize.Set(10, nullptr);
             a->drift.SetFallAngle(270);
             a->drift.sway.Set(40, nullptr);
             a->drift.swayRate.Set(20, nullptr);
             (void)document;
             return std::unique_ptr<DS_IOF_Item>(std::move(a));
         },
         {}},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 48);
        SceneDocument document;
        const FileLinkKey picture = test::AddPicture(
            document, u"picture.png", test::MakeImage(64, 48, [](auto, auto) { return kPicture; }));
        auto slide = test::AddSlide(document, picture, 0, 100, 0);
        slide->objects.push_back(c.make(document));
        Play(std::move(document));

        const gfx::Image first = Frame(0.5);
        const auto covered = std::count_if(first.pixels.begin(), first.pixels.end(), [](auto p) {
            return (p & 0xFFFFFF) != (kPicture & 0xFFFFFF);
        });
        EXPECT_GT(covered, 20) << "draws over the picture";
        if (c.between) {
            c.between();
        }
        const gfx::Image second = Frame(1.5);
        EXPECT_NE(first.pixels, second.pixels) << "and moves";
    }
    if (savedTz != nullptr) {
        ::setenv("TZ", tz.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
}

}  // namespace
}  // namespace lumivane
