/*
 * Sets up an analogue clock control and builds its instances. Each instance is a dial root moved
 * by AC_Static, with two hand children each moved by an AC_ClockArrow. BuildBatches keeps a
 * pointer to the runtime batch array and binds a listener once, so later texture changes reload
 * the dial batch in place. Hit testing and the area quad both read clockRect, whose edges
 * AC_Static keeps around the centre.
 */
#include "meshes/clock_constructor.h"

#include <numbers>

#include "meshes/clock_animation.h"
#include "meshes/frame_node.h"
#include "params/function_controls.h"

namespace lumivane {

DS_ClockConstructor::DS_ClockConstructor() {
    size.Set(400, nullptr);
    texture.Set(FileLinkKey{u"common_res.dll", 71}, nullptr);
    mesh.Set(FileLinkKey{u"common_res.dll", 70}, nullptr);
}

// batches_ and textureControl_ are not copied. The copy starts with no batch pointer and no
// listener, and binds its own in its own BuildBatches.
DS_ClockConstructor::DS_ClockConstructor(const DS_ClockConstructor& other)
    : DS_3D_Obj_Ctrl(other),
      clockTag(other.clockTag),
      clockRect(other.clockRect),
      handsTexture(other.handsTexture) {}

void DS_ClockConstructor::GetAreaQuad(AreaQuad& out) const {
    // QuadOf receives the edges in left, right, top, bottom order.
    out = QuadOf(
        {static_cast<float>(clockRect.left.value), static_cast<float>(clockRect.right.value),
         static_cast<float>(clockRect.top.value), static_cast<float>(clockRect.bottom.value)});
}

bool DS_ClockConstructor::HitTest(float x, float y) const {
    return clockRect.Contains(x, y);
}

void DS_ClockConstructor::BuildBatches(std::vector<NodeBatch>& batches) {
    batches.resize(2);
    // The pointer is to the vector itself, so ReloadDial reaches batch 0 even after the vector's
    // storage moves. The vector must outlive this constructor's use of it.
    batches_ = &batches;
    ReloadDial();
    LoadBatch(batches[1].batch, handsTexture.key(), mesh.key());
    batches[1].batch.blended = true;
    // Binds only on the first build, so a second BuildBatches does not add a second reload
    // listener.
    if (textureControl_.size() == 0) {
        BindCall(
            texture, [](DS_ClockConstructor& self) { self.ReloadDial(); }, *this, textureControl_);
    }
}

void DS_ClockConstructor::ReloadDial() {
    // Before the first BuildBatches there is nothing to reload, so a texture change then is
    // ignored.
    if (batches_ != nullptr && !batches_->empty()) {
        LoadBatch((*batches_)[0].batch, texture.key(), mesh.key());
        (*batches_)[0].batch.blended = true;
    }
}

void DS_ClockConstructor::LinkInstances(const std::vector<std::unique_ptr<FrameNode>>& instances,
                                        std::vector<NodeBatch>& batches) {
    LinkRootsAndChildren(instances, batches);
}

std::unique_ptr<FrameNode> DS_ClockConstructor::CreateInstance() {
    constexpr float kQuarter = std::numbers::pi_v<float> / 2;
    auto root = std::make_unique<FrameNode>();
    root->local = scaling(0.01f, 0.01f, 0.01f) * rotationX(kQuarter);
    root->animation = std::make_unique<AC_Static>(*this);
    struct Hand {
        float length;
        float offset;
        bool hour;
    };
    // The hour hand is shorter (0.3 against 0.38) and sits at a smaller offset (10 against 13).
    for (const Hand hand : {Hand{0.3f, 10, true}, Hand{0.38f, 13, false}}) {
        auto node = std::make_unique<FrameNode>();
        node->local = scaling(0.01f, 1, hand.length) * translation(0, 0, hand.offset);
        node->animation = std::make_unique<AC_ClockArrow>(hand.hour);
        root->children.push_back(std::move(node));
    }
    return root;
}

bool DS_ClockConstructor::OverlayFlag(std::int32_t) const {
    // Returns true for every flag value.
    return true;
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ClockConstructor::Clone() const {
    return std::make_unique<DS_ClockConstructor>(*this);
}

void DS_ClockConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, clockTag, *this);
}

void DS_ClockConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, clockTag, *this);
}

void DS_ClockConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, clockTag, *this);
}

}  // namespace lumivane
