#pragma once
// Particle generators: constructors that fill and draw quad meshes of their
// own instead of a sprite field. The textured level holds the images, the
// effect, a core and a glow colour and the glow's blend mode; the string
// level adds a start and an end point. All three are abstract.

#include <cstdint>
#include <vector>

#include "document/file_link.h"
#include "objects/ab_obj_constructor.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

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
