/*
 * Builds and animates the discharge arc. GeneratePath lays a jagged chain of segments from
 * boltStart to boltEnd, and InitSprite sizes and fills two such paths. PrepareFrame swaps them and
 * makes a new one once more than kRegenerateInterval of scene time has passed. UpdateSprite places
 * one sprite per call by blending the matching segments of the two paths. segmentCounter is the
 * shared cursor: PrepareFrame resets it to 0 and each UpdateSprite advances it, so sprites must be
 * updated in order, once each, after PrepareFrame.
 */
#include "objects/discharge_fx.h"

#include <algorithm>
#include <utility>

#include "objects/sprite_geometry.h"
#include "params/scene_random.h"

namespace lumivane {

namespace {

// The drawn arc's new path comes this often, in units of the item's clock.
constexpr double kRegenerateInterval = 0.1;
// u at the inner edges of the end segments: the first and last sprites show
// the picture's tapered ends, the others its middle.
constexpr float kInnerU0 = 0.195f;
constexpr float kInnerU1 = 0.805f;

// x is used as given: 0 yields a, 1 yields b, 0.5 the midpoint of every field; direction and
// normal are not renormalized afterwards.
DischargeSegment Blend(const DischargeSegment& a, const DischargeSegment& b, float x) {
    return {lerp(a.position, b.position, x), lerp(a.direction, b.direction, x),
            lerp(a.normal, b.normal, x), a.length + x * (b.length - a.length)};
}

}  // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
    // These scales govern the `result` values read later: the jitter in GeneratePath, the
    // variation interval and morph rate in UpdateSprite.
    jitterAmplitude.SetScale(0.01f, 0.0f);
    variationInterval.SetScale(-0.001f, 0.1f);
    morphSpeed.SetScale(0.1f, 0.0f);
    spriteSize.Set(50, nullptr);
    color.Set(0xFFFFCC, nullptr);
    glowColor.Set(0xFF9900, nullptr);
    blendMode.Set(1, nullptr);
    // The shared module's glow program.
    SetOwnProgram(97);
}

std::unique_ptr<DS_BaseSpriteProp> DS_DischargeFXConstructor::Clone() const {
    return std::make_unique<DS_DischargeFXConstructor>(*this);
}

void DS_DischargeFXConstructor::GeneratePath(std::vector<DischargeSegment>& path) const {
    const Vector3 start = boltStart.value;
    const Vector3 end = boltEnd.value;
    const Vector3 whole = end - start;
    // whole rotated a quarter turn in the xy plane and shared by every segment, e.g. whole
    // (100,0,0) gives normal (0,-1,0).
    const Vector3 normal = normalize(Vector3{whole.y, -whole.x, 0});
    const float a = jitterAmplitude.result;
    const auto n = path.size();
    Vector3 current = start;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3 remaining = end - current;
        // The distance still to go is split evenly over the segments left, so earlier deviations
        // are absorbed later: with 4 segments over (100,0,0) the first step is 25, and the next is
        // whatever remains divided by 3.
        const float step = length(remaining) / static_cast<float>(n - i);
        Vector3 heading = remaining;
        if (i + 1 < n) {
            const float alpha = SceneRandRange(-a, a);
            const float beta = SceneRandRange(-a, a);
            // alpha tilts x by the y component and beta tilts y by the x component, e.g. remaining
            // (75,0,0) with beta 0.01 gives (75,0.75,0), about half a degree off; z is only
            // scaled, which normalize turns into a change of direction.
            heading = {remaining.x + alpha * remaining.y, remaining.y + beta * remaining.x,
                       2 * remaining.z};
        }
        const Vector3 direction = normalize(heading);
        const Vector3 next = current + direction * step;
        // The midpoint is stored because UpdateSprite centres the sprite there and spans half of
        // `step` either side along `direction`.
        path[i] = {(current + next) * 0.5f, direction, normal, step};
        current = next;
    }
}

void DS_DischargeFXConstructor::InitSprite(Sprite&) {
    // Both paths get the same capped size; with a count of 0 they are empty and UpdateSprite
    // returns at once.
    const std::size_t n = std::min(count.value, kMaxSprites);
    oldPath.resize(n);
    newPath.resize(n);
    GeneratePath(oldPath);
    GeneratePath(newPath);
}

void DS_DischargeFXConstructor::PrepareFrame() {
    currentStart = boltStart.value;
    segmentCounter = 0;
    // Strictly more than the interval: with lastRegen 2.0, sceneTime 2.05 keeps the paths and 2.11
    // swaps them and sets lastRegen to 2.11.
    if (sceneTime - lastRegen > kRegenerateInterval) {
        lastRegen = sceneTime;
        regenerated = 1;
        // After the swap the previous target becomes the blend's start, and x restarts from 0
        // because lastRegen was just reset.
        std::swap(oldPath, newPath);
        GeneratePath(newPath);
    } else {
        regenerated = 0;
    }
}

void DS_DischargeFXConstructor::UpdateSprite(Sprite& sprite) {
    const auto k = static_cast<std::size_t>(segmentCounter);
    // Sprites beyond the paths' size, e.g. when count exceeds kMaxSprites, are left untouched and
    // do not advance the cursor.
    if (k >= oldPath.size() || k >= newPath.size()) {
        return;
    }
    // With morphSpeed.result 10 and 0.05 since the last new path, x is 0.5, halfway between the
    // two shapes.
    const float x = static_cast<float>(sceneTime - lastRegen) * morphSpeed.result;
    const DischargeSegment drawn = Blend(oldPath[k], newPath[k], x);
    sprite.origin = {};
    sprite.velocity = {};
    sprite.position = drawn.position;
    sprite.rightAxis = drawn.direction;
    sprite.upAxis = drawn.normal;
    // Half the segment length, so neighbouring sprites meet end to end; a spriteSize of 50 gives a
    // half height of 25.
    sprite.halfWidth = drawn.length * 0.5f;
    sprite.halfHeight = static_cast<float>(spriteSize.value) * 0.5f;
    // The half is picked again only after variationInterval.result has passed since the sprite's
    // markTime, measured on lastTime rather than sceneTime.
    if (variationInterval.result < lastTime - sprite.markTime) {
        sprite.markTime = lastTime;
        if (SceneRand() % 2 == 0) {
            sprite.vRange[0] = 0.5f;
            sprite.vRange[1] = 1;
        } else {
            sprite.vRange[0] = 0;
            sprite.vRange[1] = 0.5f;
        }
        // The second random bit flips the chosen half by swapping its v bounds, giving four
        // outcomes in all.
        if (SceneRand() % 2 != 0) {
            std::swap(sprite.vRange[0], sprite.vRange[1]);
        }
    }
    const std::size_t last = std::min(count.value, kMaxSprites);
    // Only the first sprite starts at u 0 and only the last ends at u 1; with a single sprite it
    // gets the full 0 to 1.
    sprite.uRange[0] = k == 0 ? 0 : kInnerU0;
    sprite.uRange[1] = k + 1 == last ? 1 : kInnerU1;
    ++segmentCounter;
    ComputeColor(sprite);
}

void DS_DischargeFXConstructor::BindResources() {
    // The link is set before the base call so that the base's FirstPicture(texture) loads the
    // picture chosen here.
    texture.Set(FileLinkKey{kCommonResources, textureChoice.value != 0 ? kArcPicture
                                                                       : kArcPictureAlternate},
                nullptr);
    DS_GlowEffectCtrl::BindResources();
}

void DS_DischargeFXConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    // Read, Save and VisitFields all go through the section helpers with dischargeFxTag, which use
    // Transfer for the fields.
    ReadItemBody(ar, version, dischargeFxTag, *this);
}
void DS_DischargeFXConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, dischargeFxTag, *this);
}
void DS_DischargeFXConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, dischargeFxTag, *this);
}

}  // namespace lumivane
