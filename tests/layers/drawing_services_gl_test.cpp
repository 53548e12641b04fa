// The background layer's drawing services for scene items, on the OpenGL
// device (headless) and, where the call sequence says more than pixels, on
// the null device. The scene view fits a 64 x 32 picture onto a 128 x 128
// scene, so picture pixel (x, y) lands on screen pixel (2x, 2y + 32).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "document/scene_services.h"
#include "layers/background_layer.h"
#include "platform/gfx/gl_fixture.h"
#include "platform/gfx/null_device.h"
#include "platform/gfxutil/x_mesh.h"

namespace lumivane {
namespace {

using gfx::RenderState;
using gfx::TextureStageState;

constexpr std::uint32_t kSceneSize = 128;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// Screen pixels [x0, x1) x [y0, y1).
struct Rect {
    int x0, y0, x1, y1;
};

// Where the fit puts a rectangle of picture pixels.
constexpr Rect OnScreen(int x0, int y0, int x1, int y1) {
    return {2 * x0, 2 * y0 + 32, 2 * x1, 2 * y1 + 32};
}

void FitTestView() {
    CurrentSceneView() = SceneView{};
    FitSceneView(CurrentSceneView(),
                 FitInput{64, 32, kSceneSize, kSceneSize, kSceneSize, kSceneSize, kFit, false});
}

// Red, green and blue within `tolerance`; the back buffer's alpha is not compared.
::testing::AssertionResult RgbNear(const gfx::Image& image, int x, int y, std::uint32_t expected,
                                   int tolerance = 3) {
    if (x < 0 || y < 0 || x >= static_cast<int>(image.width) ||
        y >= static_cast<int>(image.height)) {
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";
    }
    const std::uint32_t actual =
        image.at(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    for (int shift : {0, 8, 16}) {
        if (std::abs(gfx::test::channel(actual, shift) - gfx::test::channel(expected, shift)) >
            tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%d, %d) is 0x%06X, expected 0x%06X", x, y,
                          actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// The rectangle's centre and the pixels just inside its edges are `inside`;
// the pixels two beyond its edges (those in the image) are `outside`.
::testing::AssertionResult RectIs(const gfx::Image& image, Rect r, std::uint32_t inside,
                                  std::uint32_t outside) {
    const int mx = (r.x0 + r.x1) / 2;
    const int my = (r.y0 + r.y1) / 2;
    const int in[5][2] = {{mx, my}, {r.x0 + 1, my}, {r.x1 - 2, my}, {mx, r.y0 + 1}, {mx, r.y1 - 2}};
    for (const auto& p : in) {
        if (auto result = RgbNear(image, p[0], p[1], inside); !result) {
            return result << " (inside)";
        }
    }
    const int out[4][2] = {{r.x0 - 2, my}, {r.x1 + 1, my}, {mx, r.y0 - 2}, {mx, r.y1 + 1}};
    for (const auto& p : out) {
        if (p[0] < 0 || p[1] < 0 || p[0] >= static_cast<int>(image.width) ||
            p[1] >= static_cast<int>(image.height)) {
            continue;
        }
        if (auto result = RgbNear(image, p[0], p[1], outside); !result) {
            return result << " (outside)";
        }
    }
    return ::testing::AssertionSuccess();
}

// Channel values of `src` blended with factor `a` over `dst` (0..255 floats).
std::uint32_t Blend(std::uint32_t src, float a, std::uint32_t dst, bool additive) {
    std::uint32_t out = 0xFF000000;
    for (int shift : {0, 8, 16}) {
        const float s = static_cast<float>(gfx::test::channel(src, shift));
        const float d = static_cast<float>(gfx::test::channel(dst, shift));
        const float v = std::min(255.0f, s * a + d * (additive ? 1.0f : 1.0f - a));
        out |= static_cast<std::uint32_t>(v + 0.5f) << shift;
    }
    return out;
}

template <class Vertex>
gfx::VertexBuffer MakeVertices(gfx::Device& device, const std::vector<Vertex>& vertices) {
    const auto bytes = static_cast<std::uint32_t>(vertices.size() * sizeof(Vertex));
    gfx::VertexBuffer buffer =
        device.createVertexBuffer(bytes, 0, Vertex::kFvf, gfx::Pool::Managed);
    if (void* data = buffer.lock()) {
        std::memcpy(data, vertices.data(), bytes);
        buffer.unlock();
    }
    return buffer;
}

gfx::IndexBuffer MakeIndices(gfx::Device& device, const std::vector<std::uint16_t>& indices) {
    const auto bytes = static_cast<std::uint32_t>(indices.size() * sizeof(std::uint16_t));
    gfx::IndexBuffer buffer = device.createIndexBuffer(bytes, 0, gfx::Pool::Managed);
    if (void* data = buffer.lock()) {
        std::memcpy(data, indices.data(), bytes);
        buffer.unlock();
    }
    return buffer;
}

// Quads over picture rectangles, corners bottom-left, top-left,
// bottom-right, top-right, two indexed triangles each.
template <class Vertex, class Make>
RenderMesh QuadMesh(gfx::Device& device, const std::vector<Rect>& quads, Make make) {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
    for (const Rect& q : quads) {
        const auto base = static_cast<std::uint16_t>(vertices.size());
        for (const auto& [x, y] : {std::pair{q.x0, q.y1}, std::pair{q.x0, q.y0},
                                   std::pair{q.x1, q.y1}, std::pair{q.x1, q.y0}}) {
            vertices.push_back(make(static_cast<float>(x), static_cast<float>(y)));
        }
        for (int i : {0, 1, 2, 2, 1, 3}) {
            indices.push_back(static_cast<std::uint16_t>(base + i));
        }
    }
    RenderMesh mesh;
    mesh.vertices = MakeVertices(device, vertices);
    mesh.vertexCount = static_cast<std::uint32_t>(vertices.size());
    mesh.primitiveType = gfx::PrimitiveType::TriangleStrip;
    mesh.primitiveCount = 2;
    mesh.indices = MakeIndices(device, indices);
    mesh.indexedPrimitiveCount = static_cast<std::uint32_t>(indices.size() / 3);
    return mesh;
}

constexpr std::uint32_t kVertexOrange = 0xFFFF8000;

RenderMesh TexturedQuads(gfx::Device& device, const std::vector<Rect>& quads) {
    return QuadMesh<TexturedVertex>(device, quads, [](float x, float y) {
        return TexturedVertex{x, y, 0, 0, 0};
    });
}

RenderMesh ColoredQuads(gfx::Device& device, const std::vector<Rect>& quads, std::uint32_t color) {
    return QuadMesh<PCT>(device, quads,
                         [color](float x, float y) { return PCT{x, y, 0, color, 0, 0}; });
}

RenderMesh MeshQuads(gfx::Device& device, const std::vector<Rect>& quads) {
    return QuadMesh<gfx::MeshVertex>(device, quads, [](float x, float y) {
        return gfx::MeshVertex{{x, y, 0}, {0, 0, -1}, {0, 0}};
    });
}

// Two passes that each add a quarter of the vertex colour (white without one).
constexpr const char* kTwoPassEffect = R"(technique Twice
    pass First
        renderstate AlphaBlendEnable true
        renderstate SrcBlend One
        renderstate DestBlend One
        fragment <<END
#version 330 core
in vec4 v_diffuse;
layout(location = 0) out vec4 color;
void main() {
    color = vec4(v_diffuse.rgb * 0.25, 1.0);
}
END
    pass Second
        renderstate AlphaBlendEnable true
        renderstate SrcBlend One
        renderstate DestBlend One
        fragment <<END
#version 330 core
in vec4 v_diffuse;
layout(location = 0) out vec4 color;
void main() {
    color = vec4(v_diffuse.rgb * 0.25, 1.0);
}
END
)";

class DrawingServicesGl : public gfx::test::GfxGlFixture {
  protected:
    void SetUp() override {
        ::setenv("LP_NUM_THREADS", "2", 1);
        GfxGlFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(device_->reset(kSceneSize, kSceneSize));
        services_.emplace(SceneServices{device_.get(), nullptr});
        layer_.emplace();
        layer_->OnResetDevice();  // the layer's device defaults
        FitTestView();
        CurrentSceneView().ResetTransforms(*device_);
    }

    void TearDown() override {
        layer_.reset();
        services_.reset();
        GfxGlFixture::TearDown();
    }

    gfx::Texture Solid(std::uint32_t argb) {
        const std::uint32_t texels[4] = {argb, argb, argb, argb};
        return makeTexture(gfx::Format::A8R8G8B8, 2, 2, texels);
    }

    void Clear(std::uint32_t argb) { device_->clear(gfx::clearFlags::Target, argb, 1, 0); }

    // The device world an item sets before a service that leaves it alone.
    void SetWorld(const Matrix& object) {
        device_->setTransform(gfx::TransformType::World, CurrentSceneView().World(object));
    }

    std::optional<ScopedSceneServices> services_;
    std::optional<DS_2D_Light> layer_;
};

// ---- Effect-driven meshes ---------------------------------------------------

struct EffectMeshes {
    RenderMesh textured;  // one quad over picture (0, 0)-(16, 8), moved to (8, 4)
    RenderMesh colored;   // orange quads over (0, 0)-(16, 8) and (0, 12)-(16, 20), moved to (8, 4)
};

struct EffectCase {
    const char* name;
    void (*draw)(DS_2D_Light&, EffectMeshes&, gfx::Effect&);
    std::vector<Rect> drawn;
    std::uint32_t color;
    std::vector<Rect> untouched;
};

// Each pass adds a quarter of the colour: two passes give half of it.
constexpr std::uint32_t kTwoPassWhite = 0xFF808080;
constexpr std::uint32_t kTwoPassOrange = 0xFF804000;

// Meshes with an effect land where their world puts them (the mesh's
// composed with the scene view, or the device's as the item left it) and
// are drawn once per pass; a primitive count given by the caller wins.
TEST_F(DrawingServicesGl, EffectMeshesLandWhereTheirWorldPutsThemOncePerPass) {
    const EffectCase cases[] = {
        {"DrawWithEffect",
         [](DS_2D_Light& layer, EffectMeshes& m, gfx::Effect& e) {
             layer.DrawWithEffect(m.textured, e);
         },
         {OnScreen(8, 4, 24, 12)},
         kTwoPassWhite,
         {OnScreen(0, 0, 4, 2)}},
        {"DrawIndexedWithEffect keeps the device world",
         [](DS_2D_Light& layer, EffectMeshes& m, gfx::Effect& e) {
             layer.DrawIndexedWithEffect(m.textured, e);
         },
         {OnScreen(30, 2, 46, 10)},
         kTwoPassWhite,
         {OnScreen(8, 4, 24, 12)}},
        {"DrawColoredIndexedWithEffect",
         [](DS_2D_Light& layer, EffectMeshes& m, gfx::Effect& e) {
             layer.DrawColoredIndexedWithEffect(m.colored, e);
         },
         {OnScreen(8, 4, 24, 12), OnScreen(8, 16, 24, 24)},
         kTwoPassOrange,
         {OnScreen(0, 0, 4, 2)}},
        {"DrawColoredIndexed with an effect draws the given count",
         [](DS_2D_Light& layer, EffectMeshes& m, gfx::Effect& e) {
             layer.DrawColoredIndexed(m.colored, &e, 2);
         },
         {OnScreen(30, 2, 46, 10)},
         kTwoPassOrange,
         {OnScreen(30, 14, 46, 22), OnScreen(8, 4, 24, 12)}},
    };
    std::string errors;
    gfx::Effect effect = device_->createEffect(kTwoPassEffect, &errors);
    ASSERT_TRUE(effect) << errors;
    ASSERT_TRUE(effect.setTechnique("Twice"));
    EffectMeshes meshes{TexturedQuads(*device_, {{0, 0, 16, 8}}),
                        ColoredQuads(*device_, {{0, 0, 16, 8}, {0, 12, 16, 20}}, kVertexOrange)};
    meshes.textured.world = meshes.colored.world = translation(8, 4, 0);

    for (const EffectCase& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(kBlack);
        SetWorld(translation(30, 2, 0));
        c.draw(*layer_, meshes, effect);
        const gfx::Image image = readBackBuffer();
        for (const Rect& r : c.drawn) {
            EXPECT_TRUE(RectIs(image, r, c.color, kBlack));
        }
        for (const Rect& r : c.untouched) {
            EXPECT_TRUE(RgbNear(image, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2, kBlack));
        }
    }
}

// Without an effect the quads are alpha blended with colour and alpha from
// the texture alone, whatever the item left set and whatever the vertex
// colours say; only the given number of triangles is drawn.
TEST_F(DrawingServicesGl, ColoredQuadsWithoutEffectBlendByTextureAlpha) {
    constexpr std::uint32_t kHalfRed = 0x80FF0000;
    RenderMesh mesh = ColoredQuads(*device_, {{0, 0, 16, 8}, {0, 12, 16, 20}}, 0x400000FF);
    mesh.texture = Solid(kHalfRed);
    const gfx::Texture other = Solid(0xFF00FF00);
    device_->setTexture(0, other);
    device_->setRenderState(RenderState::AlphaBlendEnable, 0);
    device_->setRenderState(RenderState::DestBlend, gfx::blend::One);
    setStage(0, gfx::textureOp::SelectArg1, gfx::textureArg::Diffuse, gfx::textureArg::Current,
             gfx::textureOp::SelectArg1, gfx::textureArg::Diffuse, gfx::textureArg::Current);

    Clear(kWhite);
    SetWorld(Matrix::identity());
    layer_->DrawColoredIndexed(mesh, nullptr, 2);
    const gfx::Image image = readBackBuffer();
    EXPECT_TRUE(
        RectIs(image, OnScreen(0, 0, 16, 8), Blend(kHalfRed, 128 / 255.0f, kWhite, false), kWhite));
    EXPECT_TRUE(RgbNear(image, 16, 64, kWhite));  // the second quad
}

// ---- Loaded meshes ----------------------------------------------------------

struct InstanceCase {
    const char* name;
    void (*draw)(DS_2D_Light&, const MeshBatch&);
    bool blended;
    std::uint32_t front;
    std::uint32_t back;
};

// A mesh of two one-sided triangles, one facing the viewer (counter-clockwise
// on screen) and one facing away, at a plain instance and at a mirrored one
// (which winds both the other way). The cull order follows the mirror flag,
// so an opaque batch shows the facing triangle of both instances; a blended
// batch and a two-sided one show both triangles, each drawn exactly once (a
// second draw would make the half-transparent texture more opaque). The
// services leave culling and blending off.
TEST_F(DrawingServicesGl, MeshInstancesCullByTheMirrorFlag) {
    constexpr std::uint32_t kHalfGreen = 0x8000FF00;
    const std::uint32_t once = Blend(kHalfGreen, 128 / 255.0f, kBlack, false);
    const InstanceCase cases[] = {
        {"opaque",
         [](DS_2D_Light& layer, const MeshBatch& batch) { layer.DrawMeshInstances(batch); }, false,
         0xFF00FF00, kBlack},
        {"blended",
         [](DS_2D_Light& layer, const MeshBatch& batch) { layer.DrawMeshInstances(batch); }, true,
         once, once},
        {"two-sided",
         [](DS_2D_Light& layer, const MeshBatch& batch) { layer.DrawMeshInstancesTwoSided(batch); },
         false, once, once},
    };
    const std::vector<gfx::MeshVertex> triangles = {
        {{0, 0, 0}, {0, 0, -1}, {0, 0}},   {{0, 10, 0}, {0, 0, -1}, {0, 1}},
        {{10, 0, 0}, {0, 0, -1}, {1, 0}},  {{0, 14, 0}, {0, 0, -1}, {0, 0}},
        {{10, 14, 0}, {0, 0, -1}, {1, 0}}, {{0, 24, 0}, {0, 0, -1}, {0, 1}}};
    const Matrix plain = translation(4, 4, 0);
    const Matrix mirrored = scaling(-1, 1, 1) * translation(50, 4, 0);
    MeshBatch batch;
    batch.mesh.vertices = MakeVertices(*device_, triangles);
    batch.mesh.vertexCount = 6;
    batch.mesh.indices = MakeIndices(*device_, {0, 1, 2, 3, 4, 5});
    batch.mesh.indexedPrimitiveCount = 2;
    batch.mesh.texture = Solid(kHalfGreen);
    batch.instances = {{&plain, false}, {&mirrored, true}};

    for (const InstanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        batch.blended = c.blended;
        Clear(kBlack);
        CurrentSceneView().ResetTransforms(*device_);
        device_->setRenderState(RenderState::CullMode, gfx::cull::CCW);
        c.draw(*layer_, batch);
        const gfx::Image image = readBackBuffer();
        // Near the right-angled corners: picture (5.5, 5.5) and (5.5, 19.5)
        // for the plain instance, mirrored about x = 50 for the other.
        EXPECT_TRUE(RgbNear(image, 11, 43, c.front));
        EXPECT_TRUE(RgbNear(image, 97, 43, c.front));
        EXPECT_TRUE(RgbNear(image, 11, 71, c.back));
        EXPECT_TRUE(RgbNear(image, 97, 71, c.back));
        // Beyond the plain instance's facing triangle.
        EXPECT_TRUE(RgbNear(image, 24, 56, kBlack));
        EXPECT_EQ(device_->renderState(RenderState::CullMode), gfx::cull::None);
        EXPECT_EQ(device_->renderState(RenderState::AlphaBlendEnable), 0u);
    }
}

// The batch draws with the layer's own view whatever view the device had.
TEST_F(DrawingServicesGl, MeshInstancesResetTheViewTransforms) {
    const Matrix at = translation(4, 4, 0);
    MeshBatch batch;
    batch.mesh = MeshQuads(*device_, {{0, 0, 8, 4}});
    batch.mesh.texture = Solid(0xFF0000FF);
    batch.instances = {{&at, true}};  // a quad wound clockwise: mirrored culls the other way
    device_->setTransform(gfx::TransformType::View, translation(1000, 0, 0));
    Clear(kBlack);
    layer_->DrawMeshInstances(batch);
    EXPECT_TRUE(RectIs(readBackBuffer(), OnScreen(4, 4, 12, 8), 0xFF0000FF, kBlack));
}

struct MeshObjectCase {
    const char* name;
    bool second;
    std::int32_t materialMode;
    bool normalBlending;
};

// A 3D object over a grey frame: additive unless it has a second texture or
// asks for normal blending; the second texture is drawn over the first,
// additively in material mode 1. Afterwards the layer blends as usual again.
TEST_F(DrawingServicesGl, MeshObjectBlendsAdditivelyOrNormallyWithItsSecondTexture) {
    constexpr std::uint32_t kGrey = 0xFF404040;
    constexpr std::uint32_t kHalfRed = 0x80FF0000;
    constexpr std::uint32_t kHalfBlue = 0x800000FF;
    constexpr float a = 128 / 255.0f;
    const MeshObjectCase cases[] = {
        {"additive", false, 0, false},
        {"normal blending", false, 0, true},
        {"second texture", true, 0, false},
        {"second texture, material mode 1", true, 1, false},
    };
    MeshObject object;
    object.mesh = MeshQuads(*device_, {{0, 0, 64, 32}});
    object.mesh.texture = Solid(kHalfRed);
    for (const MeshObjectCase& c : cases) {
        SCOPED_TRACE(c.name);
        object.secondTexture = c.second ? Solid(kHalfBlue) : gfx::Texture{};
        object.materialMode = c.materialMode;
        object.normalBlending = c.normalBlending;
        std::uint32_t expected = Blend(kHalfRed, a, kGrey, !c.second && !c.normalBlending);
        if (c.second) {
            expected = Blend(kHalfBlue, a, expected, c.materialMode == 1);
        }
        Clear(kGrey);
        layer_->DrawMesh(object);
        EXPECT_TRUE(RgbNear(readBackBuffer(), 64, 64, expected));
        EXPECT_EQ(device_->renderState(RenderState::DestBlend), gfx::blend::InvSrcAlpha);
        EXPECT_EQ(device_->renderState(RenderState::AlphaBlendEnable), 0u);
    }
}

// ---- The slide's veil and the icon overlay ----------------------------------

ScreenColorQuad Veil(std::uint32_t argb) {
    const float s = static_cast<float>(kSceneSize);
    return {ScreenColorVertex{0, 0, 0, 1, argb}, ScreenColorVertex{s, 0, 0, 1, argb},
            ScreenColorVertex{0, s, 0, 1, argb}, ScreenColorVertex{s, s, 0, 1, argb}};
}

struct VeilCase {
    const char* name;
    void (*before)(DS_2D_Light&, gfx::Device&);
};

AreaOverlayQuad OverlayQuad() {
    AreaOverlayQuad quad;
    // Left bottom, left top, right bottom, right top.
    const float corners[4][2] = {{10, 28}, {10, 4}, {54, 28}, {54, 4}};
    for (int i = 0; i < 4; ++i) {
        quad.corners[i] = ColoredVertex{corners[i][0], corners[i][1], 0, 0x88000000};
    }
    return quad;
}

// A black veil of alpha 128 over white leaves 127, whatever an item drew
// with before it; then blending is off and the stage reads the texture again.
TEST_F(DrawingServicesGl, TransitionVeilDarkensByItsAlpha) {
    const VeilCase cases[] = {
        {"first thing drawn", [](DS_2D_Light&, gfx::Device&) {}},
        {"after an additive mesh",
         [](DS_2D_Light& layer, gfx::Device& device) {
             MeshObject object;
             object.mesh = MeshQuads(device, {{0, 0, 4, 4}});
             layer.DrawMesh(object);
         }},
        {"after an area overlay",
         [](DS_2D_Light& layer, gfx::Device&) {
             layer.DrawAreaOverlay(OverlayQuad(), false, false);
         }},
        {"after a pulsing quad",
         [](DS_2D_Light& layer, gfx::Device&) {
             layer.DrawPulsingQuad(PulsingQuad{}, gfx::Texture{}, true);
         }},
    };
    const gfx::Texture picture = Solid(kWhite);
    for (const VeilCase& c : cases) {
        SCOPED_TRACE(c.name);
        device_->setTexture(0, picture);  // the picture is drawn first
        c.before(*layer_, *device_);
        Clear(kWhite);
        layer_->DrawTransition(Veil(0x80000000));
        const gfx::Image image = readBackBuffer();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{64, 64}, std::pair{127, 127}}) {
            EXPECT_TRUE(RgbNear(image, x, y, 0xFF7F7F7F));
        }
        EXPECT_EQ(device_->renderState(RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(device_->textureStageState(0, TextureStageState::ColorArg1),
                  gfx::textureArg::Texture);
        EXPECT_EQ(device_->textureStageState(0, TextureStageState::AlphaArg1),
                  gfx::textureArg::Texture);
    }
}

// The icons take their colour from the texture and their alpha from the
// texture times the vertex alpha, over a frame whose depth would hide them.
TEST_F(DrawingServicesGl, IconLayerBlendsByTextureAlphaTimesVertexAlpha) {
    constexpr std::uint32_t kHalfRed = 0x80FF0000;
    constexpr std::uint32_t kHalfBlueVertex = 0x800000FF;
    const gfx::Texture icons = Solid(kHalfRed);
    setStage(0, gfx::textureOp::SelectArg1, gfx::textureArg::Diffuse, gfx::textureArg::Current,
             gfx::textureOp::SelectArg1, gfx::textureArg::Texture, gfx::textureArg::Current);
    device_->setRenderState(RenderState::ZEnable, 1);
    device_->setRenderState(RenderState::DestBlend, gfx::blend::One);
    device_->clear(gfx::clearFlags::Target | gfx::clearFlags::ZBuffer, kWhite, 0, 0);
    const auto corner = [](float x, float y, float u, float v) {
        return ScreenTexturedVertex{x, y, 0.5f, 1, kHalfBlueVertex, u, v};
    };
    const ScreenTexturedVertex triangles[] = {corner(16, 16, 0, 0),   corner(112, 16, 1, 0),
                                              corner(16, 112, 0, 1),  corner(112, 16, 1, 0),
                                              corner(112, 112, 1, 1), corner(16, 112, 0, 1)};
    layer_->DrawIconLayer(triangles, icons);
    const float alpha = (128 / 255.0f) * (128 / 255.0f);
    EXPECT_TRUE(RectIs(readBackBuffer(), {16, 16, 112, 112}, Blend(kHalfRed, alpha, kWhite, false),
                       kWhite));
    EXPECT_EQ(device_->renderState(RenderState::AlphaBlendEnable), 0u);
}

// ---- The emission-area overlay ----------------------------------------------

// Selected and held steady: no outline, and the four handle textures, at
// full strength, on the left top, right top, right bottom and left bottom
// corners in that order.
TEST_F(DrawingServicesGl, SelectedAreaShowsEachHandleOnItsCorner) {
    const std::uint32_t colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int i = 0; i < 4; ++i) {
        layer_->handleTextures[i] = Solid(colors[i]);
    }
    Clear(kWhite);
    layer_->DrawAreaOverlay(OverlayQuad(), true, true);
    const gfx::Image image = readBackBuffer();
    // Corners on screen: left top (20, 40), right top (108, 40), right
    // bottom (108, 88), left bottom (20, 88).
    EXPECT_TRUE(RgbNear(image, 20, 40, colors[0]));
    EXPECT_TRUE(RgbNear(image, 108, 40, colors[1]));
    EXPECT_TRUE(RgbNear(image, 108, 88, colors[2]));
    EXPECT_TRUE(RgbNear(image, 20, 88, colors[3]));
    EXPECT_TRUE(RgbNear(image, 64, 64, kWhite));  // no outline
}

// Not selected: the area is tinted by its vertex colour and the area
// handle, 60 pixels wide, is drawn at every corner with a pulsing alpha
// between 96 and 165.
TEST_F(DrawingServicesGl, UnselectedAreaIsTintedWithPulsingHandles) {
    layer_->areaHandleTexture = Solid(0xFF0000FF);
    const gfx::Texture leftOver = Solid(0xFF00FF00);  // an earlier item's texture
    device_->setTexture(0, leftOver);
    Clear(kWhite);
    layer_->DrawAreaOverlay(OverlayQuad(), false, true);
    const gfx::Image image = readBackBuffer();
    EXPECT_TRUE(RgbNear(image, 64, 64, Blend(kBlack, 0x88 / 255.0f, kWhite, false)));
    // Ten pixels outside the left top and right bottom corners: handle over white.
    for (const auto& [x, y] : {std::pair{10, 30}, std::pair{118, 98}}) {
        const std::uint32_t pixel = image.at(x, y);
        EXPECT_EQ(gfx::test::channel(pixel, 0), 255) << x << ", " << y;
        EXPECT_GE(gfx::test::channel(pixel, 16), 255 - 165 - 2) << x << ", " << y;
        EXPECT_LE(gfx::test::channel(pixel, 16), 255 - 96 + 2) << x << ", " << y;
    }
    EXPECT_TRUE(RgbNear(image, 64, 4, kWhite));  // beyond the handles
}

// ---- Call sequences on the null device --------------------------------------

class DrawingServicesCalls : public ::testing::Test {
  protected:
    void SetUp() override { FitTestView(); }

    std::vector<std::string> Draws() const {
        std::vector<std::string> draws;
        for (const std::string& call : device.calls()) {
            if (call.rfind("draw", 0) == 0) {
                draws.push_back(call);
            }
        }
        return draws;
    }
    std::ptrdiff_t IndexOf(const std::string& call) const {
        const auto& calls = device.calls();
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    }

    gfx::NullDevice device{kSceneSize, kSceneSize};
    ScopedSceneServices services{SceneServices{&device, nullptr}};
    DS_2D_Light layer;
};

struct OverlayCallCase {
    bool selected;
    std::vector<std::string> draws;
};

// The outline only when not selected; the handles as point sprites of 60
// pixels, one point per handle when selected; then sprites, blending and the
// second stage arguments are back to their defaults.
TEST_F(DrawingServicesCalls, AreaOverlayDrawsHandlesAsPointsAndRestoresStates) {
    const std::string onePoint = "drawPrimitiveUP(PointList, 1, 16)";
    const OverlayCallCase cases[] = {
        {true, {onePoint, onePoint, onePoint, onePoint}},
        {false, {"drawPrimitiveUP(TriangleStrip, 2, 16)", "drawPrimitiveUP(PointList, 4, 16)"}},
    };
    for (const OverlayCallCase& c : cases) {
        SCOPED_TRACE(c.selected ? "selected" : "not selected");
        device.clearCalls();
        layer.DrawAreaOverlay(OverlayQuad(), c.selected, false);
        EXPECT_EQ(Draws(), c.draws);
        const std::ptrdiff_t firstPoint =
            IndexOf("drawPrimitiveUP(PointList, " + std::string(c.selected ? "1" : "4") + ", 16)");
        EXPECT_LT(IndexOf("setRenderState(156, 0x1)"), firstPoint);         // sprites on
        EXPECT_LT(IndexOf("setRenderState(154, 0x42700000)"), firstPoint);  // 60 pixels
        EXPECT_EQ(device.renderState(RenderState::PointSpriteEnable), 0u);
        EXPECT_EQ(device.renderState(RenderState::AlphaBlendEnable), 0u);
        EXPECT_EQ(device.textureStageState(0, TextureStageState::ColorArg2),
                  gfx::textureArg::Current);
        EXPECT_EQ(device.textureStageState(0, TextureStageState::AlphaArg2),
                  gfx::textureArg::Current);
    }
}

std::int64_t ClockMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// 207 sin²(k s) + 48, truncated, with s the clock's seconds modulo 1000.
int Pulse(std::int64_t ms, float k) {
    const float s = static_cast<float>((ms / 1000) % 1000) + static_cast<float>(ms % 1000) / 1000;
    const float sine = std::sin(k * s);
    return static_cast<int>(207 * sine * sine + 48);
}

struct PulseCase {
    const char* name;
    void (*draw)(DS_2D_Light&);
    int (*expected)(std::int64_t ms);
};

// The texture factor: white, with the pulse of the service's case as alpha.
TEST_F(DrawingServicesCalls, PulseSetsTheTextureFactorAlpha) {
    const PulseCase cases[] = {
        {"selected area held steady",
         [](DS_2D_Light& l) { l.DrawAreaOverlay(OverlayQuad(), true, true); },
         [](std::int64_t) { return 255; }},
        {"selected area", [](DS_2D_Light& l) { l.DrawAreaOverlay(OverlayQuad(), true, false); },
         [](std::int64_t ms) { return Pulse(ms, 2.5f); }},
        {"unselected area", [](DS_2D_Light& l) { l.DrawAreaOverlay(OverlayQuad(), false, false); },
         [](std::int64_t ms) { return Pulse(ms, 5) / 3 + 80; }},
        {"unselected area, steady ignored",
         [](DS_2D_Light& l) { l.DrawAreaOverlay(OverlayQuad(), false, true); },
         [](std::int64_t ms) { return Pulse(ms, 5) / 3 + 80; }},
        {"pulsing quad",
         [](DS_2D_Light& l) { l.DrawPulsingQuad(PulsingQuad{}, gfx::Texture{}, true); },
         [](std::int64_t ms) { return Pulse(ms, 2.5f); }},
        {"quad without pulse",
         [](DS_2D_Light& l) { l.DrawPulsingQuad(PulsingQuad{}, gfx::Texture{}, false); },
         [](std::int64_t) { return 255; }},
    };
    for (const PulseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Retry until the draw falls within one millisecond of the clock.
        std::int64_t before = 0;
        std::int64_t after = 1;
        for (int attempt = 0; attempt < 1000 && before != after; ++attempt) {
            before = ClockMilliseconds();
            c.draw(layer);
            after = ClockMilliseconds();
        }
        ASSERT_EQ(before, after) << "the clock never held still for one draw";
        const std::uint32_t factor = device.renderState(RenderState::TextureFactor);
        EXPECT_EQ(factor & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_NEAR(static_cast<int>(factor >> 24), c.expected(before), 1);
    }
}

}  // namespace
}  // namespace lumivane
