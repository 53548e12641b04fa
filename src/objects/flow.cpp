/*
 * Builds the flow and rain constructors and connects them to stored sections. Read, Save and
 * VisitFields each hand the section helpers the class's own tag and the object itself. A flow
 * binds flowAngle to UpdateFlowVectors through flowControls_ and computes the vectors once when
 * constructed, so flowDir, sideDir and flowMatrix start out consistent with the angle. Rain
 * changes only defaults and adds a fixed drop turn.
 */
#include "objects/flow.h"

#include <cmath>
#include <numbers>

#include "params/function_controls.h"

namespace lumivane {

void DS_BoundControl::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, boundTag, *this);
}
void DS_BoundControl::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, boundTag, *this);
}
void DS_BoundControl::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, boundTag, *this);
}

DS_FlowConstructor::DS_FlowConstructor() {
    wobble.SetScale(3.0f, 0.0f);
    jitterRate.SetScale(0.25f, 0.0f);
    // Each edge learns its index in Edge order, so edgeBounds[0].side is 0 (top) up to
    // edgeBounds[3].side being 3 (right).
    for (std::size_t i = 0; i < edgeBounds.size(); ++i) {
        edgeBounds[i].side = static_cast<std::int32_t>(i);
    }
    // The binding is made before the first computation, so the vectors and the binding both exist
    // by the end of construction.
    BindCall(flowAngle, &DS_FlowConstructor::UpdateFlowVectors, *this, flowControls_);
    UpdateFlowVectors();
}

DS_FlowConstructor::DS_FlowConstructor(const DS_FlowConstructor& other)
    : DS_ParticleSystemCtrl(other),
      flowTag(other.flowTag),
      flowAngle(other.flowAngle),
      wobble(other.wobble),
      jitterRate(other.jitterRate),
      flowSpeed(other.flowSpeed),
      orientation(other.orientation),
      edgeBounds(other.edgeBounds),
      legacyOrientation(other.legacyOrientation) {
    // flowControls_ and the runtime vectors are left out of the initializer list, so the copy
    // binds to itself rather than to `other`, then recomputes its own vectors.
    BindCall(flowAngle, &DS_FlowConstructor::UpdateFlowVectors, *this, flowControls_);
    UpdateFlowVectors();
}

void DS_FlowConstructor::UpdateFlowVectors() {
    // Degrees to radians. For example, 270 gives about 4.712, so cos is 0 and sin is -1, giving
    // flowDir = (0, flowSpeed) and sideDir = (-1, 0).
    const float a = static_cast<float>(flowAngle.value) * std::numbers::pi_v<float> / 180;
    // The turn is negated to match flowDir's negated y component.
    flowMatrix = rotationZ(-a);
    flowDir = Vector4{flowSpeed * std::cos(a), -flowSpeed * std::sin(a), 0, 0};
    sideDir = Vector4{std::sin(a), std::cos(a), 0, 0};
}

void DS_FlowConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    // The version chooses which fields Transfer touches: version 2 reads the legacy word, version
    // 3 and later read orientation, and version 4 and later read the four edge sections.
    ReadItemBody(ar, version, flowTag, *this);
}
void DS_FlowConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, flowTag, *this);
}
void DS_FlowConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, flowTag, *this);
}

// 4.712389 is about 3π/2 radians.
DS_RainConstructor::DS_RainConstructor() : dropMatrix(rotationZ(4.712389f)) {
    // Rain defaults: downward flow at 2000, no sideways wobble, sprites 0.5 to 1 in size, turned
    // to the flow.
    flowAngle.Set(270, nullptr);
    wobble.Set(0, nullptr);
    flowSpeed = 2000;
    sizeMin = 0.5f;
    sizeMax = 1;
    orientation.Set(1, nullptr);
}

void DS_RainConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, rainTag, *this);
}
void DS_RainConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, rainTag, *this);
}
void DS_RainConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, rainTag, *this);
}

}  // namespace lumivane
