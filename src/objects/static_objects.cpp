/*
 * Places each static sprite at the centre held in bounds.extraA and extraB, turns it by rotation
 * degrees, then rewrites the four bounds edges to the box around the turned sprite, and
 * GetAreaQuad and HitTest report that box. The flower reuses the rotationMatrix and right axis
 * that InitSprite left behind, so InitSprite must run before its UpdateSprite. The matrix is one
 * member shared by all sprites of the item. The discharge changes only how a strip frame is
 * picked.
 */
#include "objects/static_objects.h"

#include <cmath>
#include <numbers>

#include "objects/shear.h"
#include "objects/sprite_array_obj.h"
#include "objects/truncate.h"
#include "params/scene_random.h"

namespace lumivane {

// Only a DS_SpriteArrayObj gets overlay style 1; any other object, or none, is returned as the
// base made it.
std::unique_ptr<DS_ABObj> DS_StatObjConstructor::CreateObject() {
    std::unique_ptr<DS_ABObj> object = DS_BaseSpriteProp::CreateObject();
    if (auto* sprites = dynamic_cast<DS_SpriteArrayObj*>(object.get())) {
        sprites->overlayStyle = 1;
    }
    return object;
}

void DS_StatObjConstructor::InitSprite(Sprite& s) {
    s.position = {static_cast<float>(bounds.extraA.value), static_cast<float>(bounds.extraB.value),
                  0};
    ComputeHalfExtents(s);
    ComputeColor(s);
    // Kept on the item rather than the sprite, so the flower's later updates can turn their
    // sheared up axis the same way.
    rotationMatrix =
        rotationZ(-static_cast<float>(rotation.value) * std::numbers::pi_v<float> / 180);
    s.rightAxis = transformCoord({1, 0, 0}, rotationMatrix);
    s.upAxis = transformCoord({0, 1, 0}, rotationMatrix);
    // The bounds around the turned sprite, stored without telling anyone.
    const float a = std::fabs(s.rightAxis.x * s.halfWidth);
    const float b = std::fabs(s.upAxis.x * s.halfHeight);
    const float c = std::fabs(s.halfHeight * s.upAxis.y);
    const float d = std::fabs(s.rightAxis.y * s.halfWidth);
    const Vector3& p = s.position;
    // a and b are the turned half extents along x, c and d along y. With rotation 0 the axes are
    // (1,0,0) and (0,1,0), so a centre of (100, 50) with halfWidth 20 and halfHeight 10 gives
    // edges 80, 120, 40 and 60. Truncation is toward zero.
    bounds.left.value = TruncateToInt32(p.x - a - b);
    bounds.right.value = TruncateToInt32(b + (a + p.x));
    bounds.top.value = TruncateToInt32(p.y - c - d);
    bounds.bottom.value = TruncateToInt32(d + (c + p.y));
}

void DS_StatObjConstructor::GetAreaQuad(AreaQuad& out) const {
    out = QuadOf({static_cast<float>(bounds.left.value), static_cast<float>(bounds.right.value),
                  static_cast<float>(bounds.top.value), static_cast<float>(bounds.bottom.value)});
}

bool DS_StatObjConstructor::HitTest(float x, float y) const {
    return bounds.Contains(x, y);
}

void DS_FlowerConstructor::UpdateSprite(Sprite& s) {
    // velocity.y is 0 after the reset, so every flower sways in phase.
    const float k = LeanShear(std::sin(SwayAngle(sceneTime) + s.velocity.y) * swayAmplitude);
    // The sheared up axis (k, 1, 0), turned with the item. Moving the centre back by k times
    // halfHeight along the right axis keeps the end at +halfHeight along the unsheared up axis
    // where InitSprite put it.
    s.upAxis = transformCoord({k, 1, 0}, rotationMatrix);
    s.position.x = static_cast<float>(bounds.extraA.value) - s.rightAxis.x * s.halfHeight * k;
    s.position.y = static_cast<float>(bounds.extraB.value) - k * (s.halfHeight * s.rightAxis.y);
}

std::uint32_t DS_DischargeConstructor::NextFrame(std::uint32_t index) const {
    const std::uint32_t frames = FrameCount();
    if (frames <= 1) {
        return index;  // no other frame to jump to
    }
    std::uint32_t next = index;
    // With two or more frames the loop ends on the first draw that differs. For example, with 2
    // frames and index 0 it repeats until it draws 1; an index at or past the count takes the
    // first draw.
    while (next == index) {
        next = static_cast<std::uint32_t>(SceneRand()) % frames;
    }
    return next;
}

// Each class reads, saves and visits under its own tag, and the nested Transfer sections carry the
// base levels.
void DS_StatObjConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, statObjTag, *this);
}
void DS_StatObjConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, statObjTag, *this);
}
void DS_StatObjConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, statObjTag, *this);
}

void DS_FlowerConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, flowerTag, *this);
}
void DS_FlowerConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, flowerTag, *this);
}
void DS_FlowerConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, flowerTag, *this);
}

void DS_DischargeConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, dischargeTag, *this);
}
void DS_DischargeConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, dischargeTag, *this);
}
void DS_DischargeConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, dischargeTag, *this);
}

}  // namespace lumivane
