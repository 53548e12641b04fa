/*
 * Per-sprite routines shared by the sprite constructors: defaults and size, twinkle fade and
 * colour, and strip frame stepping. CreateObject first turns the oldest documents' texture
 * references into links on this constructor, then clones it, so the runtime DS_SpriteArrayObj gets
 * the converted links. Random draws use the scene generator, so the order of calls decides which
 * values each sprite gets.
 */
#include "objects/base_sprite_prop.h"

#include <utility>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "objects/sprite_array_obj.h"
#include "objects/truncate.h"
#include "params/scene_random.h"

namespace lumivane {

void DS_BaseSpriteProp::ResetSprite(Sprite& sprite, float textureAspect) const {
    sprite.origin = {};
    sprite.velocity = {};
    sprite.aspect = textureAspect;
    if (animated != 0) {
        // Frames lie side by side: a whole-texture aspect of 0.25 with 4 frames gives a per-frame
        // aspect of 1.
        sprite.aspect *= static_cast<float>(FrameCount());
    }
    sprite.rightAxis = {1, 0, 0};
    sprite.upAxis = {0, 1, 0};
    sprite.position = {100, 100, 0};
    sprite.sizeFactor = SceneRandRange(sizeMin, sizeMax);
    // Needs aspect and sizeFactor set above.
    ComputeHalfExtents(sprite);
    sprite.vRange[0] = 0;
    sprite.vRange[1] = 1;
    sprite.uRange[0] = 0;
    sprite.uRange[1] = 1;
}

void DS_BaseSpriteProp::ComputeHalfExtents(Sprite& sprite) const {
    const float c = sprite.sizeFactor * static_cast<float>(spriteSize.value) * 0.5f;
    // E.g. sizeFactor 1 and spriteSize 40 give c = 20: aspect 0.5 gives width 20 and height 10,
    // aspect 2 gives width 10 and height 20.
    if (sprite.aspect < 1) {
        sprite.halfWidth = c;
        sprite.halfHeight = c * sprite.aspect;
    } else {
        sprite.halfHeight = c;
        sprite.halfWidth = c / sprite.aspect;
    }
}

void DS_BaseSpriteProp::ResetTwinkle(Sprite& sprite) const {
    sprite.timePair[0] = 0;
    sprite.timePair[1] = 0;
    sprite.markTime = 0;
    sprite.intB = 0;
    sprite.held = 0;
    sprite.fade = 1;
    sprite.intA = -1;
    sprite.fadeVelocity = (SceneRand() & 1) != 0 ? -twinkleSpeed : twinkleSpeed;
    // Last, so the colour uses fade 1.
    ComputeColor(sprite);
}

void DS_BaseSpriteProp::StepTwinkle(Sprite& sprite, bool respawn) {
    sprite.fade += timeStep * sprite.fadeVelocity;
    if (sprite.fade < alphaMin) {
        if (respawn) {
            InitSprite(sprite);
        }
        sprite.fade = alphaMin;
        // Reversing the velocity sends the fade back from the bound it hit.
        sprite.fadeVelocity = -sprite.fadeVelocity;
    } else if (sprite.fade > alphaMax) {
        sprite.fade = alphaMax;
        sprite.fadeVelocity = -sprite.fadeVelocity;
    }
}

void DS_BaseSpriteProp::ComputeColor(Sprite& sprite) const {
    const float alpha = static_cast<float>(transparency.result) * sprite.fade;
    // E.g. base alpha 200 and fade 0.5 give 100; only the low byte is kept, so values past 255
    // wrap.
    const auto a = static_cast<std::uint32_t>(TruncateToInt32(alpha)) & 0xFFu;
    const std::uint32_t c = color.value;
    sprite.colorARGB = (a << 24) | (static_cast<std::uint32_t>(ColorRed(c)) << 16) |
                       (static_cast<std::uint32_t>(ColorGreen(c)) << 8) | ColorBlue(c);
}

std::unique_ptr<DS_ABObj> DS_BaseSpriteProp::CreateObject() {
    CompleteLegacyTextures();
    std::unique_ptr<DS_BaseSpriteProp> copy = Clone();
    if (!copy) {
        return nullptr;
    }
    return std::make_unique<DS_SpriteArrayObj>(std::move(copy));
}

std::unique_ptr<DS_BaseSpriteProp> DS_BaseSpriteProp::Clone() const {
    return nullptr;
}

void DS_BaseSpriteProp::CompleteLegacyTextures() {
    DocumentResources* resources = CurrentSceneServices().resources;
    // Once texture is set, or without resources, the legacy lists are left as they are.
    if (!texture.empty() || resources == nullptr) {
        return;
    }
    if (!legacyRecords.empty()) {
        texture.Set(resources->AddLegacyImage(std::move(legacyRecords), std::move(legacyFloats)),
                    nullptr);
    }
    // The single record becomes the mask only when it has a name or a module.
    if (!legacyRecord.name.empty() || !legacyRecord.module.empty()) {
        maskTexture.Set(resources->AddLegacyImage({std::move(legacyRecord)}, {}), nullptr);
    }
    legacyRecords.clear();
    legacyRecord = ResourceEntry{};
    legacyFloats.clear();
}

void DS_BaseSpriteProp::InitSprite(Sprite&) {}

void DS_BaseSpriteProp::UpdateSprite(Sprite&) {}

std::uint32_t DS_BaseSpriteProp::NextFrame(std::uint32_t index) const {
    // FrameCount is never 0, so the modulo is defined; e.g. 4 frames and index 3 give 0.
    return (index + 1) % FrameCount();
}

}  // namespace lumivane
