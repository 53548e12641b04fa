#pragma once
// The runtime object of the sprite constructors drawn with a compiled effect
// (the explosion, the static text): it owns the item copy, moves its sprites
// every frame and has the layer draw their quads once per pass of the item's
// effect, after the item has set the effect's values. Without an effect it
// draws nothing. Main thread only.

#include <cstdint>
#include <memory>

#include "objects/ab_obj.h"
#include "objects/sprite_geometry.h"

namespace lumivane {

class DS_FXParticleSystemCtrl;

// The aspect (height / width) of the item's sprite image, 1 without one;
// the sprites of effect objects are sized with it.
float EffectSpriteAspect(const DS_FXParticleSystemCtrl& constructor);

class DS_FXObj final : public DS_ABObj, public ParticleGeomArray {
  public:
    // Makes the sprites, then binds the item's resources. `constructor` must
    // not be null.
    explicit DS_FXObj(std::unique_ptr<DS_FXParticleSystemCtrl> constructor);
    ~DS_FXObj() override;

    void Draw(DS_ABRender& render) override;
    void DrawOverlay(DS_ABRender&, std::int32_t) override {}
    // Clock, sprites, quads.
    void Update(SceneTime time) override;
    void OnResize() override {}

    DS_FXParticleSystemCtrl& owner() const;
};

}  // namespace lumivane
