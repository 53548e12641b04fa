#pragma once
// Particle generators: constructors that fill and draw quad meshes of their
// own instead of a sprite field. The textured level holds the images, the
// effect, a core and a glow colour and the glow's blend mode; the string
// level adds a start and an end point. All three are abstract.
//
// At run time the textured level makes a DS_ParticlesObj that owns a
// Clone() of the item (a class without Clone makes no object); the copy
// resolves its images and effect once (a link that gives no program of ours
// falls back to the class's own), and fills and draws the object's meshes
// every frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/ds_string.h"
#include "document/file_link.h"
#include "document/guid.h"
#include "objects/ab_obj_constructor.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"
#include "params/scene_time.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/resources.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class DS_ABRender;
class DS_ParticlesObj;
struct RenderTargetRecord;

// The first picture of one image of a generator, with the image's size.
struct GeneratorImage {
    gfx::Texture texture;  // empty when the link resolves to nothing
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class DS_ParticleGenerator : public DS_ABObj_Constructor {
  public:
    SectionTag generatorTag{u"DS_ParticleGenerator", 1};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.abobjTag, [&](auto& base) {
            DS_ABObj_Constructor::Transfer(base, AsBase<DS_ABObj_Constructor>(self));
        });
    }

  protected:
    DS_ParticleGenerator() = default;
    DS_ParticleGenerator(const DS_ParticleGenerator&) = default;
    DS_ParticleGenerator& operator=(const DS_ParticleGenerator&) = default;
};

class DS_TexParticleGenerator : public DS_ParticleGenerator {
  public:
    SectionTag texGeneratorTag{u"DS_TexParticleGenerator", 1};

    std::vector<DS_ImageFileLink> textureSet;  // image k textures mesh k
    DS_HLSLEffectFile effectLink;
    MediaColor colorA{0xFFFFFF};                // core colour, 0x00BBGGRR
    UINTSclaleTo<unsigned char> transparencyA;  // percent; the result is the core's alpha
    MediaColor colorB{0xFFFFFF};                // glow colour
    UINTSclaleTo<unsigned char> transparencyB;
    // How the glow is composited: 0 plain, 1 screen, 2 colour dodge, 3 sum.
    MediaParamT<std::int32_t> blendMode{0};

    // Run time: the resolved images, the effect, the glow target (owned by
    // the document resources, named by targetId) and the object served.
    std::vector<GeneratorImage> textures;
    gfx::Effect effect;
    RenderTargetRecord* glowTarget = nullptr;
    Guid targetId = Guid::New();
    ds_string targetName;
    std::uint8_t targetFlag = 1;
    DS_ParticlesObj* object = nullptr;

    // A DS_ParticlesObj with a copy of this item; null without Clone.
    std::unique_ptr<DS_ABObj> CreateObject() override;
    // A copy of the whole item for its runtime object; null at this level.
    virtual std::unique_ptr<DS_TexParticleGenerator> Clone() const;
    // Remembers the object and resolves the images and the effect (else the
    // class's own program).
    virtual void InitObject(DS_ParticlesObj& target);
    virtual void UpdateObject(SceneTime time, DS_ParticlesObj& target);
    virtual void DrawObject(DS_ABRender& render, DS_ParticlesObj& target);
    // Screen and colour dodge read the picture drawn so far.
    bool NeedsSourceCopy() const { return blendMode.value == 1 || blendMode.value == 2; }

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.List("textureSet", self.textureSet,
                [](auto& eio, auto& link) { eio.Param(nullptr, link); });
        io.Param("effectLink", self.effectLink);
        io.Param("colorA", self.colorA);
        io.Param("transparencyA", self.transparencyA);
        io.Param("colorB", self.colorB);
        io.Param("transparencyB", self.transparencyB);
        io.Param("blendMode", self.blendMode);
        io.Section("base", self.generatorTag, [&](auto& base) {
            DS_ParticleGenerator::Transfer(base, AsBase<DS_ParticleGenerator>(self));
        });
    }

  protected:
    DS_TexParticleGenerator() {
        transparencyA.SetScale(-2.55f, 255.0f);
        transparencyB.SetScale(-2.55f, 255.0f);
    }
    DS_TexParticleGenerator(const DS_TexParticleGenerator&) = default;
    DS_TexParticleGenerator& operator=(const DS_TexParticleGenerator&) = default;

    // Our program for this class in the shared module, which is also the
    // default link of new items.
    void SetOwnProgram(std::int64_t id);

  private:
    std::int64_t ownProgram_ = 0;  // 0: none
};

class DS_StringGenerator : public DS_TexParticleGenerator {
  public:
    SectionTag stringTag{u"DS_StringGenerator", 1};

    MediaParamT<Vector3> stringStart;  // scene pixels
    MediaParamT<Vector3> stringEnd;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("stringStart", self.stringStart);
        io.Param("stringEnd", self.stringEnd);
        io.Section("base", self.texGeneratorTag, [&](auto& base) {
            DS_TexParticleGenerator::Transfer(base, AsBase<DS_TexParticleGenerator>(self));
        });
    }

  protected:
    DS_StringGenerator() = default;
    DS_StringGenerator(const DS_StringGenerator&) = default;
    DS_StringGenerator& operator=(const DS_StringGenerator&) = default;
};

}  // namespace lumivane
