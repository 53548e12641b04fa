#pragma once
// Screen-effect items as the document stores them, written field by field
// with the archive writer, and a registry of all effect classes for reading
// them back the way a slide's object list does.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/file_link_key.h"
#include "document/section.h"
#include "document/test_bytes.h"
#include "effects/central_fx.h"
#include "effects/directional_fx.h"
#include "effects/fire_fx.h"
#include "effects/pattern_copy_fx.h"
#include "effects/wave_light_water_fx.h"

namespace lumivane::testing {

inline constexpr char16_t kMaskId[] = u"{619BAD23-9E3A-47BF-8095-BF6A0512C203}";

// A brush quad as the document's quads lie: corner 0 top-left, 1 bottom-left,
// 2 top-right, 3 bottom-right.
inline constexpr std::array<float, 12> kQuad = {850.19f,  546.05f, 0.0f, 850.19f,  755.32f, 0.0f,
                                                1029.68f, 546.05f, 0.0f, 1029.68f, 755.32f, 0.0f};
inline constexpr std::array<float, 12> kOtherQuad = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

inline void WriteQuad(DS_IOF_W& w, const std::array<float, 12>& quad) {
    for (float f : quad) {
        w.WriteFloat(f);
    }
}

// The common base section and the constructor section inside it. Fields that
// `version` does not store are left out.
inline void WriteFxBlock(DS_IOF_W& w, std::uint32_t version, std::int64_t effectId = 105) {
    WriteSectionHeader(w, u"DS_FX_Constructor", version);
    w.WriteUnsigned(59);  // speed
    w.WriteSigned(1);     // fullScreenPass
    w.WriteString(kMaskId);
    w.WriteString(u"brush 7");
    w.WriteByte(0);  // maskFlag
    WriteFileLinkKey(w, {u"common_res.dll", effectId});
    if (version >= 2) {
        w.WriteUnsigned(70);  // scale
    }
    if (version >= 3) {
        WriteQuad(w, kQuad);
        w.WriteSigned(7);  // reservedValue
    }
    WriteSectionHeader(w, u"DS_ABObj_Constructor", 1);
    w.WriteString(u"Stream brush");
}

inline void WriteDirectionBlock(DS_IOF_W& w, std::uint32_t fxVersion, std::uint32_t amplitude,
                                std::uint32_t angle) {
    WriteSectionHeader(w, u"DS_DirectionBased", 1);
    w.WriteUnsigned(amplitude);
    w.WriteUnsigned(angle);
    WriteFxBlock(w, fxVersion);
}

inline void WriteCentralBlock(DS_IOF_W& w, std::uint32_t fxVersion) {
    WriteSectionHeader(w, u"DS_CentralBased", 1);
    w.WriteFloat(400.5f);
    w.WriteFloat(300.25f);
    w.WriteFloat(-2.0f);
    WriteFxBlock(w, fxVersion);
}

// Fire at `version`, by default with the base section of the same generation
// (version 2 keeps the quad and the reserved value in the fire section; a base
// section of version 3 stores other ones of its own).
inline Bytes FireBytes(std::uint32_t version, std::uint32_t fxVersion = 0) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_FireFX", version);
    if (version == 2) {
        WriteQuad(w, kOtherQuad);
    }
    if (version >= 2) {
        w.WriteUnsigned(0x00008040);  // color1
        w.WriteUnsigned(0x00102030);  // color2
        w.WriteSigned(1);             // reservedFlag
        WriteFileLinkKey(w, {u"C:\\flames\\pattern.png", 1234567});
        WriteFileLinkKey(w, {u"common_res.dll", 8});
        if (version == 2) {
            w.WriteSigned(9);  // reservedValue
        }
        w.WriteUnsigned(80);  // density
        w.WriteUnsigned(30);  // brightness
        w.WriteUnsigned(50);  // patternScale
    }
    WriteFxBlock(w, fxVersion != 0 ? fxVersion : version, 92);
    return w.Bytes();
}

inline Bytes MoveBytes(std::uint32_t version) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_MoveFX", version);
    w.WriteSigned(1);  // mode
    if (version >= 2) {
        w.WriteUnsigned(70);  // amplitude2
    }
    WriteDirectionBlock(w, 3, 40, 90);
    return w.Bytes();
}

// The stream effect of the embedded scene.
inline Bytes WaterfallBytes() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_WaterfallFX", 1);
    w.WriteUnsigned(30);   // waveAlpha
    w.WriteUnsigned(3);    // waveCount
    w.WriteUnsigned(50);   // noiseAmplitude
    w.WriteUnsigned(0);    // reservedScaled
    w.WriteUnsigned(200);  // threshold
    WriteFileLinkKey(w, {u"common_res.dll", 62});
    w.WriteUnsigned(0x00FFFFFF);  // baseColor
    w.WriteSigned(0);             // hidden
    WriteDirectionBlock(w, 3, 50, 57);
    return w.Bytes();
}

inline Bytes WavesBytes(std::uint32_t angle, std::int32_t parallelWaves) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_WavesFX", 1);
    w.WriteUnsigned(60);
    w.WriteUnsigned(70);
    w.WriteUnsigned(angle);
    w.WriteSigned(parallelWaves);
    WriteFxBlock(w, 3, 77);
    return w.Bytes();
}

inline Bytes LightBytes(std::uint32_t fxVersion) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_LightFX", 1);
    w.WriteUnsigned(55);  // intensity
    w.WriteSigned(2);     // mode
    WriteFxBlock(w, fxVersion, 76);
    return w.Bytes();
}

inline Bytes UnderwaterBytes() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_UnderwaterFX", 1);
    w.WriteUnsigned(10);
    w.WriteUnsigned(20);
    WriteFxBlock(w, 3, 88);
    return w.Bytes();
}

inline Bytes WaterBytes() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_WaterFX", 1);
    for (std::uint32_t v : {5u, 6u, 7u, 8u}) {  // surfaceCurve, bumpStrength, flowStep, flowScale
        w.WriteUnsigned(v);
    }
    w.WriteUnsigned(90);          // angle
    w.WriteUnsigned(10);          // shadows
    w.WriteUnsigned(11);          // lightHeight
    w.WriteUnsigned(0x00804020);  // waterColor
    WriteFileLinkKey(w, {u"D:\\water\\bump.png", -3});
    WriteFxBlock(w, 3, 90);
    return w.Bytes();
}

inline Bytes ExpandBytes() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_ExpandFX", 1);
    w.WriteUnsigned(60);
    w.WriteUnsigned(20);
    w.WriteSigned(1);
    WriteCentralBlock(w, 3);
    return w.Bytes();
}

inline Bytes RadialWaveBytes(std::uint32_t version) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_RadialWaveFX", version);
    if (version >= 2) {
        w.WriteUnsigned(10);  // amplitude
        w.WriteUnsigned(20);  // wavelength
        w.WriteUnsigned(30);  // ringAspect
        w.WriteSigned(1);     // outward
    }
    WriteCentralBlock(w, 2);
    return w.Bytes();
}

inline Bytes RotationBytes() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_RotationFX", 1);
    w.WriteUnsigned(500);
    w.WriteUnsigned(30);
    w.WriteSigned(1);
    WriteCentralBlock(w, 3);
    return w.Bytes();
}

inline Bytes BendBytes() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_BendFX", 1);
    w.WriteUnsigned(10);
    w.WriteUnsigned(20);
    w.WriteUnsigned(30);
    w.WriteSigned(1);
    WriteCentralBlock(w, 1);
    return w.Bytes();
}

inline void WritePatternBlock(DS_IOF_W& w) {
    WriteSectionHeader(w, u"DS_PatternBrush", 1);
    WriteFileLinkKey(w, {u"C:\\tiles\\bricks.png", 987654321});
    w.WriteSigned(1);      // flipVertical
    w.WriteSigned(0);      // flipHorizontal
    w.WriteUnsigned(45);   // patternAngle
    w.WriteUnsigned(150);  // tileScale
    w.WriteUnsigned(20);   // offsetX
    w.WriteUnsigned(30);   // offsetY
    WriteFxBlock(w, 3, 78);
}

inline Bytes PatternBytes() {
    DS_IOF_W w;
    WritePatternBlock(w);
    return w.Bytes();
}

inline Bytes PatternCBytes() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_PatternBrushC", 1);
    WritePatternBlock(w);
    return w.Bytes();
}

inline Bytes BackgroundCopyBytes() {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_BackgroundCopy", 1);
    for (std::int32_t v : {10, 20, 30, 40, 192, -5}) {  // region
        w.WriteSigned(v);
    }
    w.WriteSigned(1);  // shiftY
    w.WriteSigned(0);  // shiftX
    WriteFxBlock(w, 3, 75);
    return w.Bytes();
}

// Every effect class, created by name as in a slide's object list. The
// underwater effect is only embedded by a layer; it is listed here so that
// its section can be read on its own.
struct EffectRegistry {
    ClassRegistry<IOF_Virtual_Reader> registry{"constructor"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_BackgroundCopy>> r1{registry, u"DS_BackgroundCopy"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_WavesFX>> r2{registry, u"DS_WavesFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_LightFX>> r3{registry, u"DS_LightFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_PatternBrush>> r4{registry, u"DS_PatternBrush"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_PatternBrushC>> r5{registry, u"DS_PatternBrushC"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_WaterFX>> r6{registry, u"DS_WaterFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_MoveFX>> r7{registry, u"DS_MoveFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_FireFX>> r8{registry, u"DS_FireFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_ExpandFX>> r9{registry, u"DS_ExpandFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_RadialWaveFX>> r10{registry, u"DS_RadialWaveFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_RotationFX>> r11{registry, u"DS_RotationFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_WaterfallFX>> r12{registry, u"DS_WaterfallFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_BendFX>> r13{registry, u"DS_BendFX"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_UnderwaterFX>> r14{registry, u"DS_UnderwaterFX"};
};

inline const ClassRegistry<IOF_Virtual_Reader>& Effects() {
    static const EffectRegistry effects;
    return effects.registry;
}

// Reads one item from `bytes`, which it must use up.
inline std::unique_ptr<DS_IOF_Item> LoadEffect(const Bytes& bytes) {
    ByteReader reader(bytes);
    auto item = ReadPolymorphicSection(reader.archive(), Effects());
    EXPECT_EQ(reader.buffer().Remaining(), 0u);
    return item;
}

template <class T>
std::unique_ptr<T> LoadAs(const Bytes& bytes) {
    std::unique_ptr<DS_IOF_Item> item = LoadEffect(bytes);
    auto* typed = dynamic_cast<T*>(item.get());
    if (typed == nullptr) {
        ADD_FAILURE() << "the bytes did not create the expected class";
        return nullptr;
    }
    item.release();
    return std::unique_ptr<T>(typed);
}

inline Bytes Saved(const DS_IOF_Item& item) {
    DS_IOF_W w;
    item.Save(w);
    return w.Bytes();
}

// One stored form of one class at one version.
struct StoredCase {
    std::string label;
    Bytes bytes;
};

inline std::vector<StoredCase> EveryStoredForm() {
    return {
        {"fire v1", FireBytes(1)},
        {"fire v2", FireBytes(2)},
        {"fire v3", FireBytes(3)},
        {"fire v2 over a base v3 with another quad and reserved value", FireBytes(2, 3)},
        {"drift v1", MoveBytes(1)},
        {"drift v2", MoveBytes(2)},
        {"stream v1", WaterfallBytes()},
        {"waves v1", WavesBytes(90, 1)},
        {"light v1, base v1", LightBytes(1)},
        {"light v1, base v2", LightBytes(2)},
        {"light v1, base v3", LightBytes(3)},
        {"underwater v1", UnderwaterBytes()},
        {"water v1", WaterBytes()},
        {"expand v1", ExpandBytes()},
        {"radial wave v1", RadialWaveBytes(1)},
        {"radial wave v2", RadialWaveBytes(2)},
        {"rotation v1", RotationBytes()},
        {"bend v1", BendBytes()},
        {"pattern brush v1", PatternBytes()},
        {"pattern brush C v1", PatternCBytes()},
        {"background copy v1", BackgroundCopyBytes()},
    };
}

}  // namespace lumivane::testing
