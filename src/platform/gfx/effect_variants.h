#pragma once
// The device states an effect pass's programs follow although the programs
// do not mention them: the alpha test, point sprites and flat shading. Each
// combination a pass is drawn with gets its own variant of the pass's
// programs, made from the pass's sources by the functions here. Pure text
// work, no OpenGL.

#include <cstdint>
#include <string>

#include "platform/gfx/state.h"

namespace lumivane::gfx {

struct EffectPassVariant {
    uint8_t alphaFunc = 0;    // cmp value; 0 while the alpha test is off
    uint8_t pointSprite = 0;  // points draw as sprites textured corner to corner
    uint8_t flatShade = 0;    // colours come from each primitive's first vertex

    friend bool operator==(const EffectPassVariant&, const EffectPassVariant&) = default;
};

struct EffectPassVariantHash {
    size_t operator()(const EffectPassVariant& v) const {
        return size_t{v.alphaFunc} | size_t{v.pointSprite} << 8 | size_t{v.flatShade} << 16;
    }
};

// The variant for drawing now; pointList tells whether the draw makes points.
EffectPassVariant effectPassVariant(const DeviceState& state, bool pointList);

// A pass's vertex program for the device: it writes Direct3D's clip space and
// the device converts it, and it gets the device's point size (the program
// may still set its own). Flat shading makes v_diffuse and v_specular flat.
std::string adaptEffectVertexProgram(const std::string& source, const EffectPassVariant& variant);

// A pass's fragment program for the variant. Flat shading makes its
// v_diffuse and v_specular inputs flat; point sprites replace its v_tc0 and
// v_tc1 inputs with the position across the sprite (0, 0 at its top left);
// the alpha test discards fragments whose output alpha (in 0..255, rounded)
// fails the comparison with the reference value (uniform u_alphaRef).
std::string adaptEffectFragmentProgram(const std::string& source,
                                       const EffectPassVariant& variant);

}  // namespace lumivane::gfx
