// The sprite geometry and the sprite array object on the null device: count
// changes, the quads written from the sprite records, strip and sequence
// frames, static geometry, the caps on what a document asks for, the oldest
// documents' texture references, and what the layer is asked to draw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/document_resources.h"
#include "document/resource_cache.h"
#include "document/scene_services.h"
#include "layers/background_layer.h"
#include "objects/sprite_constructors.h"
#include "platform/gfx/null_device.h"
#include "slideshow/scene_fixture.h"
#include "sprite_field.h"

namespace lumivane::testing {
namespace {

class NullScene : public NullSceneFixture {
  protected:
    std::size_t Count(const std::string& prefix) const {
        return static_cast<std::size_t>(
            std::count_if(device.calls().begin(), device.calls().end(),
                          [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }
    // The vertices the object last wrote.
    std::vector<PCT> Quads(DS_SpriteArrayObj& object) {
        const auto* data = static_cast<const PCT*>(object.mesh.vertices.lock());
        std::vector<PCT> vertices(data, data + object.mesh.vertexCount);
        object.mesh.vertices.unlock();
        return vertices;
    }
};

ResourceEntry Embedded(const ds_string& name, ByteVector bytes) {
    ResourceEntry entry;
    entry.name = name;
    entry.size = static_cast<std::uint32_t>(bytes.size());
    entry.data = std::move(bytes);
    return entry;
}

// A field of motionless sprites (the base levels move nothing).
class Still : public DS_SparkleConstructor {
  public:
    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<Still>(*this);
    }
    void InitSprite(Sprite&) override {}
    void UpdateSprite(Sprite&) override {}
};

TEST_F(NullScene, CountChangesKeepTheSpritesAndReuseTheBuffers) {
    Still field;
    PlainField(field, 5, 10);
    auto object = Play(field);
    auto& copy = *object->constructor();
    auto& count = static_cast<DS_BaseSpriteProp&>(copy).count;
    for (int i = 0; i < 5; ++i) {
        object->sprites()[static_cast<std::size_t>(i)].position = {float(i), 0, 0};
    }
    EXPECT_EQ(Count("createVertexBuffer"), 1u);

    count.Set(8, nullptr);
    ASSERT_EQ(object->sprites().size(), 8u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(object->sprites()[static_cast<std::size_t>(i)].position.x, float(i))
            << "kept where it was";
    }
    EXPECT_EQ(object->mesh.vertexCount, 32u);
    EXPECT_EQ(object->mesh.indexedPrimitiveCount, 16u);
    EXPECT_EQ(Count("createVertexBuffer"), 2u) << "grown past what it held";

    count.Set(3, nullptr);
    EXPECT_EQ(object->sprites().size(), 8u) << "the list is never shortened";
    EXPECT_EQ(object->mesh.vertexCount, 12u) << "the first three are drawn";
    count.Set(8, nullptr);
    count.Set(6, nullptr);
    EXPECT_EQ(Count("createVertexBuffer"), 2u) << "counts within what was reached reuse";
    EXPECT_EQ(Count("createIndexBuffer"), 2u);

    count.Set(0, nullptr);
    EXPECT_EQ(object->mesh.vertexCount, 24u) << "0 keeps the last quads";
    object->Update(0.1);
    EXPECT_EQ(object->mesh.vertexCount, 24u);
}

TEST_F(NullScene, QuadsFollowTheSpriteRecords) {
    Still field;
    PlainField(field, 2, 10);
    field.color.Set(0x00336699, nullptr);
    auto object = Play(field);
    Sprite& s = object->sprites()[0];
    s.position = {100, 50, 0};
    s.rightAxis = {1, 0, 0};
    s.upAxis = {0.5f, 1, 0};  // sheared
    s.halfWidth = 10;
    s.halfHeight = 20;
    s.colorARGB = 0x80996633;
    s.uRange[0] = 0.25f;
    s.uRange[1] = 0.75f;
    Sprite& mirrored = object->sprites()[1];
    mirrored.position = {300, 300, 0};
    mirrored.halfWidth = -10;
    mirrored.halfHeight = 10;
    object->Update(0.05);
    const std::vector<PCT> v = Quads(*object);
    // P0 = p - right * hw - up * hh = (80, 30); vertices P0 + U2, P0, P0 + R2 + U2, P0 + R2.
    const float expected[4][4] = {
        {100, 70, 0.25f, 1}, {80, 30, 0.25f, 0}, {120, 70, 0.75f, 1}, {100, 30, 0.75f, 0}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(v[k].x, expected[k][0]);
        EXPECT_FLOAT_EQ(v[k].y, expected[k][1]);
        EXPECT_FLOAT_EQ(v[k].u, expected[k][2]);
        EXPECT_FLOAT_EQ(v[k].v, expected[k][3]);
        EXPECT_EQ(v[k].color, 0x80996633u);
    }
    EXPECT_GT(v[4].x, v[6].x) << "a negative half width swaps left and right";

    auto& copy = static_cast<DS_BaseSpriteProp&>(*object->constructor());
    copy.flipH.Set(1, nullptr);
    copy.flipV.Set(1, nullptr);
    object->Update(0.1);
    const std::vector<PCT> flipped = Quads(*object);
    EXPECT_EQ(flipped[0].u, 0.75f);
    EXPECT_EQ(flipped[0].v, 0);
    EXPECT_EQ(flipped[3].u, 0.25f);
    EXPECT_EQ(flipped[3].v, 1);
}

// All sprites show one strip frame, which lasts 1 / frameRate of the
// constructor's clock; flipped strips read right to left.
struct StripCase {
    const char* name;
    float frameRate;
    int flipH;
    std::vector<float> uAtFrames;  // vertex 0's u after each 0.05 step
};

TEST_F(NullScene, StripFramesAdvanceAtTheirRate) {
    const StripCase cases[] = {
        // A frame of 0.125 shows until more than that has passed: three steps.
        {"four frames of 0.125", 8, 0, {0, 0, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.75f, 0.75f}},
        {"flipped: frame k reads (k + 1) / N to k / N",
         8,
         1,
         {0.25f, 0.25f, 0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.75f, 1, 1}},
        {"rate 0 holds frame 0", 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a negative rate holds too", -3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        Still field;
        PlainField(field, 3, 10);
        field.animated = 1;
        field.frameCount = 4;
        field.frameRate = c.frameRate;
        field.flipH.Set(c.flipH, nullptr);
        auto object = Play(field);
        for (std::size_t frame = 0; frame < c.uAtFrames.size(); ++frame) {
            Step(*object, 1);
            const std::vector<PCT> v = Quads(*object);
            EXPECT_FLOAT_EQ(v[0].u, c.uAtFrames[frame]) << "after step " << frame + 1;
            EXPECT_EQ(v[8].u, v[0].u) << "every sprite shows the same frame";
        }
    }
}

TEST_F(NullScene, SequenceFramesFollowTheirDelays) {
    Still field;
    PlainField(field, 1, 10);
    auto object = Play(field);
    object->frames.resize(3);
    object->delays = {0.12f, 0.22f, 0.07f};
    std::vector<std::uint32_t> shown;
    for (int i = 0; i < 13; ++i) {
        Step(*object, 1);
        shown.push_back(object->frameIndex);
    }
    // A frame changes once its time since the last change exceeds its delay.
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{0, 0, 1, 1, 1, 1, 1, 2, 2, 0, 0, 0, 1}));
}

// Static geometry writes the quads once after a count change, then only
// when the sequence frame changes.
TEST_F(NullScene, StaticGeometryWritesOnCountAndFrameChangesOnly) {
    Still field;
    PlainField(field, 1, 10);
    field.staticGeometry.Set(1, nullptr);
    auto object = Play(field);
    object->sprites()[0].position = {10, 10, 0};
    Step(*object, 1);
    EXPECT_EQ(Quads(*object)[1].x, 5) << "the first quads";
    object->sprites()[0].position = {20, 10, 0};
    Step(*object, 3);
    EXPECT_EQ(Quads(*object)[1].x, 5) << "no frame change: kept";
    object->frames.resize(2);
    object->delays = {0.01f, 0.01f};
    Step(*object, 1);
    EXPECT_EQ(Quads(*object)[1].x, 15) << "written with the new frame";
}

// What the layer is asked to draw: the current frame, the mask, the blend
// mode; no frame draws nothing.
TEST_F(NullScene, TheLayerDrawsTheCurrentFrameWithItsBlendAndMask) {
    CurrentSceneView() = SceneView{};
    DS_2D_Light layer;
    layer.SetSceneSize(1000, 800);
    Still field;
    PlainField(field, 4, 10);
    field.blendMode.Set(2, nullptr);
    auto object = Play(field);
    object->Update(0.05);
    device.clearCalls();
    object->Draw(layer);
    EXPECT_EQ(Count("draw"), 0u) << "without a frame";

    object->frames = {device.createTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed)};
    device.clearCalls();
    object->Draw(layer);
    EXPECT_EQ(Count("drawIndexedPrimitive(TriangleList, 0, 0, 16, 0, 8)"), 1u);
    EXPECT_EQ(device.renderState(gfx::RenderState::AlphaBlendEnable), 0u) << "off afterwards";
    EXPECT_EQ(device.renderState(gfx::RenderState::DestBlend), gfx::blend::InvSrcAlpha);

    object->maskTexture = object->frames[0];
    device.clearCalls();
    object->Draw(layer);
    EXPECT_EQ(Count("drawIndexedPrimitive"), 2u) << "a second pass for the mask";
}

// A document may ask for any count: the object draws at most kMaxSprites,
// in batches that 16-bit indices reach.
TEST_F(NullScene, HugeCountsAreCappedAndDrawnInBatches) {
    CurrentSceneView() = SceneView{};
    DS_2D_Light layer;
    Still field;
    PlainField(field, std::numeric_limits<std::uint32_t>::max(), 1);
    auto object = Play(field);
    EXPECT_EQ(object->sprites().size(), kMaxSprites);
    EXPECT_EQ(object->drawnCount(), kMaxSprites);
    EXPECT_EQ(object->mesh.vertexCount, 4 * kMaxSprites);
    EXPECT_EQ(object->mesh.indices.size(), 6 * kQuadsPerBatch * sizeof(std::uint16_t));
    object->frames = {device.createTexture(4, 4, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed)};
    object->Update(0.05);
    device.clearCalls();
    object->Draw(layer);
    std::vector<std::string> draws;
    for (const std::string& call : device.calls()) {
        if (call.rfind("drawIndexedPrimitive", 0) == 0) {
            draws.push_back(call);
        }
    }
    ASSERT_EQ(draws.size(), 7u) << "100 000 quads in batches of 16 384";
    EXPECT_EQ(draws[0], "drawIndexedPrimitive(TriangleList, 0, 0, 65536, 0, 32768)");
    EXPECT_EQ(draws[1], "drawIndexedPrimitive(TriangleList, 65536, 0, 65536, 0, 32768)");
    EXPECT_EQ(draws[6], "drawIndexedPrimitive(TriangleList, 393216, 0, 6784, 0, 3392)");
}

// The oldest documents name their pictures by file records: creating the
// object turns them into links the resources know.
TEST_F(NullScene, LegacyTextureRecordsBecomeLinks) {
    DS_SparkleConstructor field;
    PlainField(field, 1, 10);
    field.legacyRecords = {
        Embedded(u"spark-a.png",
                 test::PngBytes(test::MakeImage(4, 2, [](auto, auto) { return ~0u; }))),
        Embedded(u"spark-b.png",
                 test::PngBytes(test::MakeImage(4, 2, [](auto, auto) { return ~0u; })))};
    field.legacyFloats = {0.1f, 0.2f};
    field.legacyRecord.id = 8;
    field.legacyRecord.module = u"common_res.dll";
    auto object = Play(field);
    EXPECT_EQ(field.texture.key().path, u"spark-a.png");
    EXPECT_EQ(field.maskTexture.key(), (FileLinkKey{u"common_res.dll", 8}));
    EXPECT_TRUE(field.legacyRecords.empty());
    EXPECT_TRUE(field.legacyFloats.empty());
    EXPECT_EQ(object->frames.size(), 2u) << "a sequence of two pictures";
    EXPECT_EQ(object->delays, (std::vector<float>{0.1f, 0.2f}));
    EXPECT_FLOAT_EQ(object->sprites()[0].aspect, 0.5f) << "height / width of the first";
    EXPECT_TRUE(object->maskTexture) << "the shared module's noise picture";
}

}  // namespace
}  // namespace lumivane::testing
