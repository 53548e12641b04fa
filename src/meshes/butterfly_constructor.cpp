/*
 * Sets up a butterfly control and builds each butterfly's node tree: a body node and two wing
 * child nodes. The body is moved by an AC_Butterfly that holds references to both wing animations
 * and to this constructor. BuildBatches fixes the batch order that LinkInstances relies on, with
 * roots in the first batch and children in the second. Saving, reading and field visits go through
 * the Transfer template under butterflyTag.
 */
#include "meshes/butterfly_constructor.h"

#include <numbers>

#include "meshes/butterfly_animation.h"
#include "meshes/frame_node.h"

namespace lumivane {

DS_ButterflyConstructor::DS_ButterflyConstructor() {
    size.Set(100, nullptr);
    mesh.Set(FileLinkKey{u"common_res.dll", 69}, nullptr);
}

void DS_ButterflyConstructor::BuildBatches(std::vector<NodeBatch>& batches) {
    // The order matters: body roots are linked into batch 0 and the wing children into batch 1.
    batches.resize(2);
    LoadBatch(batches[0].batch, bodyTexture.key(), bodyMesh.key());
    LoadBatch(batches[1].batch, texture.key(), mesh.key());
    // Only the wing batch is blended. The body batch keeps whatever LoadBatch sets.
    batches[1].batch.blended = true;
}

void DS_ButterflyConstructor::LinkInstances(
    const std::vector<std::unique_ptr<FrameNode>>& instances, std::vector<NodeBatch>& batches) {
    LinkRootsAndChildren(instances, batches);
}

std::unique_ptr<FrameNode> DS_ButterflyConstructor::CreateInstance() {
    auto body = std::make_unique<FrameNode>();
    body->local = rotationY(std::numbers::pi_v<float> / 2) * scaling(0.5f, 0.5f, 0.5f);
    // The loop fills these pointers. They point into animations owned by the child nodes, which
    // the body owns, so they stay valid as long as the body keeps its children.
    AC_ButterflyWing* wings[2] = {};
    for (AC_ButterflyWing*& wing : wings) {
        auto node = std::make_unique<FrameNode>();
        node->local = scaling(wingScale, wingScale, wingScale);
        auto animation = std::make_unique<AC_ButterflyWing>();
        wing = animation.get();
        node->animation = std::move(animation);
        body->children.push_back(std::move(node));
    }
    // Made last, after both wings exist. It keeps a reference to this constructor, so the
    // constructor must outlive the instance.
    body->animation = std::make_unique<AC_Butterfly>(*this, *wings[0], *wings[1]);
    return body;
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ButterflyConstructor::Clone() const {
    // The copy constructor copies every member, including the textures, meshes and wingScale.
    return std::make_unique<DS_ButterflyConstructor>(*this);
}

void DS_ButterflyConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, butterflyTag, *this);
}

void DS_ButterflyConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, butterflyTag, *this);
}

void DS_ButterflyConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, butterflyTag, *this);
}

}  // namespace lumivane
