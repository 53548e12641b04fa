/*
 * Builds the runtime object of one sprite constructor and runs it each frame. The public
 * constructor resolves the sprite image first and delegates to the private one. That one gives the
 * DS_ABObj base ownership of the constructor copy, builds the geometry base with the image aspect,
 * copies the image frames and picks the mask texture. Update then advances the constructor's
 * clock, moves the sprites, steps the image sequence and rewrites the quads when needed. Draw
 * hands the mesh, the current frame and the mask to the layer. Resources come from
 * CurrentSceneServices and are only used when they are installed.
 */
#include "objects/sprite_array_obj.h"

#include <cmath>
#include <utility>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/ab_render.h"
#include "objects/base_sprite_prop.h"

namespace lumivane {

// The resolved sprite image: its frames, their delays and its size.
struct DS_SpriteArrayObj::Image {
    // Stays null when no resources are installed, which leaves the frames and image size at their
    // defaults.
    const TextureSet* set = nullptr;

    float aspect() const {
        // A missing set, an aspect that is not finite and one that is zero or negative all give 1,
        // so the geometry never sizes quads with NaN, infinity or 0.
        const float a = set != nullptr ? set->aspect : 1.0f;
        return std::isfinite(a) && a > 0 ? a : 1.0f;
    }
};

DS_SpriteArrayObj::Image DS_SpriteArrayObj::ResolveImage(const DS_BaseSpriteProp& constructor) {
    DocumentResources* resources = CurrentSceneServices().resources;
    if (resources == nullptr) {
        return {};
    }
    const FileLinkKey key = constructor.texture.key();
    // A textureSource of 1 takes the module texture set, and any other value takes the ordinary
    // set. The Image keeps only a pointer into the resources.
    return {constructor.textureSource == 1 ? &resources->GetModuleTextureSet(key)
                                           : &resources->GetTextureSet(key)};
}

// The delegation lets the image be resolved before the bases are built: base initialisers run
// before any constructor body, and the geometry base needs the aspect at once.
DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_BaseSpriteProp> constructor)
    : DS_SpriteArrayObj(ResolveImage(*constructor), std::move(constructor)) {}

DS_SpriteArrayObj::DS_SpriteArrayObj(const Image& image,
                                     std::unique_ptr<DS_BaseSpriteProp>&& constructor)
    : DS_ABObj(std::move(constructor)),
      AnimatedTexture<ParticleGeomArray>(static_cast<DS_BaseSpriteProp&>(*this->constructor()),
                                         image.aspect()) {
    if (image.set != nullptr) {
        frames = image.set->textures;
        delays = image.set->frameTimes;
        imageWidth = image.set->width;
        imageHeight = image.set->height;
        // imageAspect keeps the raw value, unlike the checked one given to the geometry.
        imageAspect = image.set->aspect;
    }
    DocumentResources* resources = CurrentSceneServices().resources;
    if (resources != nullptr && !owner().maskTexture.empty()) {
        const TextureSet& mask = resources->GetTextureSet(owner().maskTexture.key());
        // Only the first texture of the mask set is used; an empty set leaves maskTexture empty.
        if (!mask.empty()) {
            maskTexture = mask.textures.front();
        }
    }
}

DS_SpriteArrayObj::~DS_SpriteArrayObj() = default;

DS_BaseSpriteProp& DS_SpriteArrayObj::owner() const {
    return static_cast<DS_BaseSpriteProp&>(*constructor());
}

void DS_SpriteArrayObj::Draw(DS_ABRender& render) {
    render.DrawSpriteArray(mesh, CurrentFrame(), maskTexture, owner().blendMode.value);
}

void DS_SpriteArrayObj::DrawOverlay(DS_ABRender& render, std::int32_t flag) {
    AreaQuad area;
    owner().GetAreaQuad(area);
    const AreaOverlayQuad quad = OverlayQuadOf(area);
    render.DrawAreaOverlay(quad, flag != 0, overlayStyle != 0);
}

void DS_SpriteArrayObj::Update(SceneTime time) {
    DS_BaseSpriteProp& c = owner();
    c.AdvanceTime(time);
    // Sprites are moved before the quads are written, so RebuildVertices reads this frame's
    // positions.
    UpdateSprites();
    // The sequence steps on the constructor's own clock after AdvanceTime, not on the raw time
    // argument.
    const bool changed = AdvanceFrame(c.sceneTime);
    // Static geometry is written once for each count, then with new frames.
    if (c.staticGeometry.value == 0 || changed || quadsStale()) {
        RebuildVertices();
    }
}

void DS_SpriteArrayObj::OnResize() {
    owner().SyncAreaPixels();
}

bool DS_SpriteArrayObj::HitTest(std::int32_t x, std::int32_t y) const {
    // Pixel coordinates go to the constructor's hit test as floats.
    return owner().HitTest(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace lumivane
