#pragma once
// The flame layer's heat haze: the slide's finished off-screen frame drawn
// over the picture's place, displaced by two copies of a bump map drifting
// against each other (effect technique "BumpmapDistortLow2"; its pass has no
// vertex program, so the fixed pipeline transforms the quad with the world
// set here). Effect and bump map come from the installed scene services;
// without the effect the pass draws nothing. Main thread only.

#include <cstdint>

#include "document/file_link.h"
#include "layers/render_mesh.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"
#include "params/scene_time.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/resources.h"

namespace lumivane {

namespace gfx {
class Device;
}

class DistortionPass {
  public:
    DistortionPass();

    DS_ImageFileLink bumpMap{u"common_res.dll", 62};
    DS_HLSLEffectFile effectFile{u"common_res.dll", 63};
    MediaSpeedParam speed{50};          // 0.001 per unit: 0.05 phase units per second
    UINTSclaleTo<float> strength{25};   // 0.002 per unit: 0.05
    UINTSclaleTo<float> bumpScale{88};  // 1 - 0.009 per unit: 0.208

    // Run time.
    // (0, 0)-(picture width, picture height), corners bottom-left, top-left,
    // bottom-right, top-right with texture coordinates (0, 1), (0, 0), (1, 1),
    // (1, 0).
    RenderMesh quad;
    gfx::Effect effect;        // empty when effectFile resolves to nothing
    gfx::Texture bumpTexture;  // the first picture of bumpMap; may be empty
    float aspect = 1;          // picture height / width

    // Resolves the effect and the bump map, with the quad at 800 x 600 until
    // the picture is known. True when the effect exists.
    bool Load();
    // Spans the quad over a picture of `width` x `height` (0 x 0 for a
    // missing picture: the quad then covers nothing).
    void Fit(std::uint32_t width, std::uint32_t height);
    // Advances the drift to `time` (seconds) and sets "bump_scale", "Offset"
    // and "stenght"; nothing without the effect.
    void Update(SceneTime time);
    // Draws the quad with `frame` as "SceneTex", world = the quad composed
    // with the scene view in force, view and projection the view's.
    void Draw(gfx::Device& device, const gfx::Texture& frame);

  private:
    void WriteQuad(float width, float height);
};

}  // namespace lumivane
