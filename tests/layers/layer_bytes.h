#pragma once
// Layer sections written field by field, as older and current documents hold
// them. Every stored value differs from its default, so a field read into the
// wrong place or skipped shows. The embedded effect items are the effects'
// own stored form, written by the effects themselves.

#include <cstdint>
#include <string>

#include "document/archive_writer.h"
#include "document/file_link_key.h"
#include "document/section.h"
#include "document/test_bytes.h"
#include "effects/fire_fx.h"
#include "effects/wave_light_water_fx.h"

namespace lumivane::testing {

// The version of the embedded base section and of the camera inside it.
struct BaseForm {
    std::uint32_t light = 3;
    std::uint32_t camera = 2;
};

inline void Link(DS_IOF_W& w, const std::u16string& path, std::int64_t number) {
    WriteFileLinkKey(w, FileLinkKey{path, number});
}

inline void Camera(DS_IOF_W& w, std::uint32_t version) {
    WriteSectionHeader(w, u"DSM_Camera", version);
    w.WriteSigned(1);      // enabled
    w.WriteUnsigned(150);  // zoom
    w.WriteUnsigned(75);   // speed
    if (version >= 2) {
        Link(w, u"C:\\scenes\\border.png", 111);
    }
}

inline void Light(DS_IOF_W& w, BaseForm form) {
    WriteSectionHeader(w, u"DS_2D_Light", form.light);
    if (form.light >= 2) {
        Link(w, u"C:\\scenes\\lake.jpg", 222);
    }
    if (form.light >= 3) {
        Camera(w, form.camera);
    }
}

inline Bytes PlainLayer(BaseForm form) {
    DS_IOF_W w;
    Light(w, form);
    return w.Bytes();
}

inline void Fire(DS_IOF_W& w, std::uint32_t version) {
    DS_FireFX fire;
    fire.fireTag.version = version;
    fire.fxTag.version = version;
    fire.speed.Set(70, nullptr);
    fire.Save(w);
}

// `fireVersion` is the embedded fire item's version (version 2 layers).
inline Bytes FlameLayer(std::uint32_t version, BaseForm form, std::uint32_t fireVersion = 3) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_FlameLight", version);
    w.WriteSigned(0);     // flameOn
    w.WriteSigned(1);     // postProcess
    w.WriteUnsigned(37);  // fireOffset
    if (version < 2) {
        w.WriteUnsigned(60);  // the fire's speed
    }
    Link(w, u"C:\\scenes\\bump.png", 1);
    Link(w, u"common_res.dll", 64);
    w.WriteUnsigned(44);  // distortion speed
    w.WriteUnsigned(30);  // strength
    w.WriteUnsigned(80);  // bump scale
    if (version >= 2) {
        Fire(w, fireVersion);
    } else {
        Link(w, u"C:\\scenes\\fire.png", 2);
        Link(w, u"C:\\scenes\\noise.png", 3);
    }
    Light(w, form);
    return w.Bytes();
}

inline Bytes GlassBallLayer(std::uint32_t version, BaseForm form) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_GlassBallLight", version);
    Link(w, u"common_res.dll", 158);
    Link(w, u"common_res.dll", 159);
    Link(w, u"", 0);
    Link(w, u"C:\\scenes\\backdrop.jpg", 4);
    w.WriteUnsigned(50);  // scroll speed
    w.WritePair64(Pair64{static_cast<std::uint32_t>(-20), 35});  // ball position
    w.WriteUnsigned(120);  // ball size
    w.WriteUnsigned(40);   // refraction
    for (std::int32_t flag : {0, 0, 1, 1, 2}) {  // highlight, reflection, shadow, backdrop, scroll
        w.WriteSigned(flag);
    }
    w.WriteUnsigned(0x102030);
    w.WriteUnsigned(0x405060);
    Light(w, form);
    return w.Bytes();
}

inline Bytes MatrixCodeLayer(std::uint32_t version, BaseForm form) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_MatrixCodeLight", version);
    w.WriteUnsigned(24);  // glyph size
    w.WriteUnsigned(55);  // density
    w.WriteUnsigned(7);   // mutations
    w.WriteSigned(1);     // sparkle
    w.WriteSigned(1);     // picture mode
    w.WriteSigned(0);     // start mode
    w.WriteUnsigned(0x00FF00);
    w.WriteUnsigned(0xFFFFFF);
    w.WriteUnsigned(25);  // opacity
    if (version >= 2) {
        Link(w, u"C:\\scenes\\glyphs.dds", 5);
    }
    Light(w, form);
    return w.Bytes();
}

// `legacySpeed` is what a version 1 layer stores.
inline Bytes UnderwaterLayer(std::uint32_t version, BaseForm form, std::uint32_t legacySpeed = 51) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"FakeUndervater", version);
    if (version < 2) {
        w.WriteUnsigned(legacySpeed);
    } else {
        DS_UnderwaterFX water;
        water.frequency.Set(60, nullptr);
        water.speed.Set(33, nullptr);
        water.Save(w);
    }
    Light(w, form);
    return w.Bytes();
}

inline const char16_t* kBumpId = u"{0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9}";

inline Bytes LakeLayer(std::uint32_t version, BaseForm form) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"FakeLake2D", version);
    if (version >= 2) {
        // ripple repeat, speed, horizon, bump flatten, tint alpha, tint fade
        for (std::uint32_t v : {120u, 10u, 0u, 80u, 50u, 20u}) {
            w.WriteUnsigned(v);
        }
        w.WriteUnsigned(30);  // bump amplitude
        w.WriteUnsigned(9);   // haze height
        w.WriteSigned(2);     // reflection detail
        w.WriteUnsigned(0x00AABBCC);
    }
    w.WriteString(kBumpId);
    w.WriteString(u"brush");
    w.WriteByte(0);
    Light(w, form);
    return w.Bytes();
}

inline Bytes WaterRingLayer(std::uint32_t version, BaseForm form) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_WaterRingLight", version);
    if (version >= 2) {
        // wave speed, row density, resolution, drop strength, damping, depth
        for (std::uint32_t v : {10u, 20u, 30u, 40u, 60u, 70u}) {
            w.WriteUnsigned(v);
        }
        w.WriteUnsigned(60);   // drop rate
        w.WriteUnsigned(50);   // specular
        w.WriteUnsigned(100);  // shininess
    }
    w.WriteSigned(1);  // mode
    Light(w, form);
    return w.Bytes();
}

}  // namespace lumivane::testing
