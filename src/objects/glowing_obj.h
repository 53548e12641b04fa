#pragma once
// The runtime object of the glow constructors (the discharge effect): each
// frame its sprites' shapes are drawn into a glow target of its own, the
// glow is laid over the picture drawn so far (screen or normal blend, in the
// glow colour and strength), and the sprites are drawn on top. It asks the
// layer for a copy of the picture. Main thread only.

#include <cstdint>
#include <memory>

#include "document/ds_string.h"
#include "document/guid.h"
#include "objects/ab_obj.h"
#include "objects/sprite_geometry.h"

namespace lumivane {

class DS_GlowEffectCtrl;
struct RenderTargetRecord;

// The glow target's size in texels.
inline constexpr std::uint32_t kGlowTargetSize = 512;

class DS_GlowingObj final : public DS_ABObj, public ParticleGeomArray {
  public:
    // Makes the sprites, binds the item's resources and takes a glow target
    // under a fresh GUID from the installed scene resources. `constructor`
    // must not be null.
    explicit DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> constructor);
    ~DS_GlowingObj() override;

    // Glow into the target (technique "Blend_Max"), the glow over the
    // picture ("Blend_Screen" for blendMode 1, else "Blend_Normal"), then the
    // sprites ("Common"). Without an effect nothing is drawn; without a glow
    // target only the sprites.
    void Draw(DS_ABRender& render) override;
    void DrawOverlay(DS_ABRender&, std::int32_t) override {}
    // The item's PrepareFrame, clock, sprites, quads.
    void Update(SceneTime time) override;
    void OnResize() override {}
    bool NeedsSourceCopy() const override { return true; }

    DS_GlowEffectCtrl& owner() const;

    Guid glowTargetId;
    ds_string name;
    std::uint8_t flag = 1;
    RenderTargetRecord* glowTarget = nullptr;  // owned by the document resources

  private:
    void DrawGlow(DS_ABRender& render);
};

}  // namespace lumivane
