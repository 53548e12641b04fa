#pragma once
// The runtime object of the sprite constructors (sparkles, fish, fog, flow,
// rain, ...): it owns the constructor copy, moves its sprites every frame
// and has the layer draw them with the current frame of the sprite image
// and an optional mask image. An image that resolves to no picture draws
// nothing. Main thread only.

#include <cstdint>
#include <memory>

#include "objects/ab_obj.h"
#include "objects/sprite_geometry.h"

namespace lumivane {

class DS_BaseSpriteProp;

class DS_SpriteArrayObj final : public DS_ABObj, public AnimatedTexture<ParticleGeomArray> {
  public:
    // Resolves the sprite image (a packed sequence when textureSource is 1)
    // and the mask image through the installed scene resources, then makes
    // the sprites. `constructor` must not be null.
    explicit DS_SpriteArrayObj(std::unique_ptr<DS_BaseSpriteProp> constructor);
    ~DS_SpriteArrayObj() override;

    void Draw(DS_ABRender& render) override;
    // The emission area (the bounds of static objects) in 0x88000000;
    // `flag` non-zero draws it selected.
    void DrawOverlay(DS_ABRender& render, std::int32_t flag) override;
    // Clock, sprites, sequence frame, then the quads (for static geometry
    // only after a count change or when the frame changed).
    void Update(SceneTime time) override;
    void OnResize() override;
    bool HitTest(std::int32_t x, std::int32_t y) const override;

    // The constructor copy this object owns.
    DS_BaseSpriteProp& owner() const;

    gfx::Texture maskTexture;
    std::int32_t overlayStyle = 0;  // 1 for static objects

  private:
    struct Image;
    static Image ResolveImage(const DS_BaseSpriteProp& constructor);
    DS_SpriteArrayObj(const Image& image, std::unique_ptr<DS_BaseSpriteProp>&& constructor);
};

}  // namespace lumivane
