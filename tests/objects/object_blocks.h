#pragma once
// Stored sections of the scene objects written field by field with the
// document writer, independently of the classes' own field lists. Every
// field gets a value that differs from its default, so a field read into the
// wrong place or skipped shows up in the bytes or in the read values.

#include <cstdint>

#include "document/archive_writer.h"
#include "document/file_link_key.h"
#include "document/section.h"
#include "document/test_bytes.h"

namespace lumivane::testing {

inline void WriteViewBlock(DS_IOF_W& w) {
    WriteSectionHeader(w, u"DS_ViewObjCtrl", 2);
    for (std::int32_t edge : {10, 20, 30, 40, 5, 6}) {
        w.WriteSigned(edge);
    }
    for (float fraction : {0.1f, 0.9f, 0.2f, 0.8f}) {
        w.WriteFloat(fraction);
    }
    w.WriteByte(1);
    w.WriteUnsigned(60);  // speed
    WriteSectionHeader(w, u"DS_ABObj_Constructor", 1);
    w.WriteString(u"Item");
}

// A sprite section of `version` 2 or later; from version 5 it stores flips (1, 1).
inline void WriteSpriteBlock(DS_IOF_W& w, std::uint32_t version = 6) {
    WriteSectionHeader(w, u"DS_BaseSpriteProp", version);
    WriteViewBlock(w);
    w.WriteUnsigned(12);  // count
    if (version < 3) {
        w.WriteUnsigned(70);  // speed of the old layout
    }
    w.WriteUnsigned(30);        // spriteSize
    w.WriteUnsigned(40);        // transparency
    w.WriteSigned(2);           // blendMode
    w.WriteUnsigned(0x00FF00);  // color
    for (float f : {0.5f, 0.25f, 0.75f, 0.8f, 1.2f}) {
        w.WriteFloat(f);
    }
    WriteFileLinkKey(w, {u"C:\\images\\leaf.png", 77});
    WriteFileLinkKey(w, {u"common_res.dll", 40});
    w.WriteUnsigned(3);  // reservedCount
    w.WriteFloat(0.5f);  // reservedRate
    w.WriteUnsigned(4);  // frameCount
    w.WriteFloat(8.0f);  // frameRate
    w.WriteByte(1);      // animated
    if (version >= 4) {
        w.WriteSigned(1);  // textureSource
    }
    if (version >= 5) {
        w.WriteSigned(1);
        w.WriteSigned(1);
    }
    if (version >= 6) {
        w.WriteSigned(1);  // staticGeometry
    }
}

// A sprite constructor section that holds only the sprite section.
inline Bytes PlainSpriteItem(const char16_t* className) {
    DS_IOF_W w;
    WriteSectionHeader(w, className, 1);
    WriteSpriteBlock(w);
    return w.Bytes();
}

inline Bytes GodRayItem() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_GodRayConstructor", 1);
    w.WriteUnsigned(45);  // rayAngle
    WriteSpriteBlock(w);
    return w.Bytes();
}

inline void WriteFishBlock(DS_IOF_W& w, const char16_t* className = u"DS_FishConstructor") {
    WriteSectionHeader(w, className, 1);
    w.WriteFloat(12.5f);  // maxSpeedX
    w.WriteFloat(7.25f);  // maxSpeedY
    WriteSpriteBlock(w);
}

inline Bytes FishItem(const char16_t* className) {
    DS_IOF_W w;
    WriteFishBlock(w, className);
    return w.Bytes();
}

// A bird or a ghost: its own section holds only the fish section.
inline Bytes FishFamilyItem(const char16_t* className) {
    DS_IOF_W w;
    WriteSectionHeader(w, className, 1);
    WriteFishBlock(w);
    return w.Bytes();
}

inline Bytes GrassItem() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_GrassConstructor", 1);
    w.WriteFloat(4.5f);  // swayAmplitude
    WriteSpriteBlock(w);
    return w.Bytes();
}

// A static object section; version 1 stores flips (1, 0) before the sprite section.
inline void WriteStatObjBlock(DS_IOF_W& w, std::uint32_t version, std::uint32_t spriteVersion) {
    WriteSectionHeader(w, u"DS_StatObjConstructor", version);
    for (std::int32_t v : {100, 300, 50, 250, 200, 150}) {
        w.WriteSigned(v);  // bounds, then the centre
    }
    w.WriteUnsigned(90);  // rotation
    if (version < 2) {
        w.WriteSigned(1);
        w.WriteSigned(0);
    }
    WriteSpriteBlock(w, spriteVersion);
}

inline Bytes StatObjItem(std::uint32_t version, std::uint32_t spriteVersion) {
    DS_IOF_W w;
    WriteStatObjBlock(w, version, spriteVersion);
    return w.Bytes();
}

inline Bytes FlowerItem(std::uint32_t statVersion) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_FlowerConstructor", 1);
    w.WriteFloat(2.5f);  // swayAmplitude
    WriteStatObjBlock(w, statVersion, 4);
    return w.Bytes();
}

inline Bytes DischargeItem(std::uint32_t statVersion) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_DischargeConstructor", 1);
    WriteStatObjBlock(w, statVersion, 4);
    return w.Bytes();
}

// Edge k has mode k and times 100 + k, 200 + k, 300 + k, 400 + k.
inline void WriteFlowBlock(DS_IOF_W& w, std::uint32_t version, std::int32_t orientation) {
    WriteSectionHeader(w, u"DS_FlowConstructor", version);
    w.WriteUnsigned(200);  // flowAngle
    w.WriteUnsigned(2);    // wobble
    w.WriteUnsigned(8);    // jitterRate
    w.WriteFloat(150.5f);  // flowSpeed
    if (version >= 2) {
        w.WriteSigned(orientation);
    }
    if (version >= 4) {
        for (std::int32_t edge = 0; edge < 4; ++edge) {
            WriteSectionHeader(w, u"DS_BoundControl", 1);
            w.WriteSigned(edge);
            for (std::uint32_t base : {100u, 200u, 300u, 400u}) {
                w.WriteUnsigned(base + static_cast<std::uint32_t>(edge));
            }
        }
    }
    WriteSpriteBlock(w);
}

inline Bytes FlowItem(std::uint32_t version, std::int32_t orientation) {
    DS_IOF_W w;
    WriteFlowBlock(w, version, orientation);
    return w.Bytes();
}

inline Bytes RainItem(std::uint32_t flowVersion, std::int32_t orientation) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_RainConstructor", 1);
    WriteFlowBlock(w, flowVersion, orientation);
    return w.Bytes();
}

inline void WriteEffectSpriteBlock(DS_IOF_W& w) {
    WriteSectionHeader(w, u"DS_FXParticleSystemCtrl", 1);
    WriteFileLinkKey(w, {u"C:\\effects\\sprite.fx", 5});
    WriteSpriteBlock(w);
}

// The static effect level of `version`; version 2 adds the image size 256 x 64.
inline void WriteStatFxBlock(DS_IOF_W& w, std::uint32_t version) {
    WriteSectionHeader(w, u"DS_StatBaseFXCtrl", version);
    for (float f : {400.0f, 300.0f, 0.5f}) {
        w.WriteFloat(f);  // center
    }
    if (version >= 2) {
        w.WriteUnsigned(64);   // imageHeight
        w.WriteUnsigned(256);  // imageWidth
    }
    WriteSectionHeader(w, u"DS_BaseFXCtrl", 1);
    WriteEffectSpriteBlock(w);
}

inline Bytes ExplosionItem(std::uint32_t statVersion) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_ExplosionConstructor", 1);
    // noiseA-C, driftAngle, driftSpeed, grow, hold, fade, start delay, pause, seed
    for (std::uint32_t v : {0u, 100u, 50u, 90u, 80u, 1000u, 500u, 700u, 200u, 300u, 12345u}) {
        w.WriteUnsigned(v);
    }
    w.WriteSigned(1);           // randomEachCycle
    w.WriteSigned(0x00336699);  // color2
    WriteStatFxBlock(w, statVersion);
    return w.Bytes();
}

inline Bytes StaticTextItem(std::uint32_t statVersion) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_StaticTextConstructor", 1);
    w.WriteSigned(2);  // verticalAlign
    w.WriteSigned(1);  // horizontalAlign
    w.WriteString(u"Good evening");
    w.WriteSigned(40);     // font height
    w.WriteUnsigned(400);  // weight
    w.WriteSigned(1);      // italic
    w.WriteString(u"Serif");
    for (std::uint32_t v : {500u, 600u, 2000u, 1000u}) {
        w.WriteUnsigned(v);  // fade in, fade out, hold, delay
    }
    WriteStatFxBlock(w, statVersion);
    return w.Bytes();
}

inline Bytes LightningItem() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_LightningGN", 1);
    // coreWidth ... glowWidth: 1, 2, ..., 19, except taper 100 (result 0)
    for (std::uint32_t v = 1; v <= 19; ++v) {
        w.WriteUnsigned(v == 7 ? 100 : v);
    }
    w.WriteSigned(1);  // randomEachStrike
    WriteSectionHeader(w, u"DS_StringGenerator", 1);
    for (float f : {10.0f, 20.0f, 0.0f, 640.0f, 480.0f, 1.0f}) {
        w.WriteFloat(f);
    }
    WriteSectionHeader(w, u"DS_TexParticleGenerator", 1);
    w.WriteCount(3);
    WriteFileLinkKey(w, {u"C:\\bolt\\core.png", 1});
    WriteFileLinkKey(w, {u"C:\\bolt\\glow.png", 2});
    WriteFileLinkKey(w, {u"common_res.dll", 58});
    WriteFileLinkKey(w, {u"C:\\bolt\\bolt.fx", 3});
    w.WriteSigned(0x00FFEEDD);  // colorA
    w.WriteUnsigned(100);       // transparencyA
    w.WriteSigned(0x00CC8844);  // colorB
    w.WriteUnsigned(20);        // transparencyB
    w.WriteSigned(2);           // blendMode
    WriteSectionHeader(w, u"DS_ParticleGenerator", 1);
    WriteSectionHeader(w, u"DS_ABObj_Constructor", 1);
    w.WriteString(u"Bolt");
    return w.Bytes();
}

inline Bytes DischargeFxItem() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_DischargeFXConstructor", 1);
    for (float f : {100.0f, 200.0f, 0.0f, 500.0f, 250.0f, 0.0f}) {
        w.WriteFloat(f);
    }
    w.WriteUnsigned(100);  // jitterAmplitude
    w.WriteSigned(0);      // textureChoice
    w.WriteUnsigned(30);   // variationInterval
    w.WriteUnsigned(20);   // morphSpeed
    WriteSectionHeader(w, u"DS_GlowEffectCtrl", 1);
    w.WriteSigned(0x0000FF);  // glowColor
    w.WriteUnsigned(80);      // glowStrength
    WriteEffectSpriteBlock(w);
    return w.Bytes();
}

}  // namespace lumivane::testing
