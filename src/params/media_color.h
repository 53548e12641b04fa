#pragma once
// A colour parameter. The stored word is 0x00BBGGRR: red in bits 0-7, green
// in 8-15, blue in 16-23. Shader vectors take red, green, blue as x, y, z.

#include <cstdint>

#include "params/media_param.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

constexpr std::uint8_t ColorRed(std::uint32_t color) {
    return static_cast<std::uint8_t>(color & 0xFFu);
}
constexpr std::uint8_t ColorGreen(std::uint32_t color) {
    return static_cast<std::uint8_t>((color >> 8) & 0xFFu);
}
constexpr std::uint8_t ColorBlue(std::uint32_t color) {
    return static_cast<std::uint8_t>((color >> 16) & 0xFFu);
}

class MediaColor : public MediaParamT<std::uint32_t> {
  public:
    using MediaParamT<std::uint32_t>::MediaParamT;

    void Visit(FieldVisitor& visitor, const char* key) {
        visitor.Hint({ValueRole::Colour});
        MediaParamTB<std::uint32_t>::Visit(visitor, key);
    }

    std::uint8_t Red() const { return ColorRed(value); }
    std::uint8_t Green() const { return ColorGreen(value); }
    std::uint8_t Blue() const { return ColorBlue(value); }

    // Channels as 0 ... 1.
    float RedF() const { return static_cast<float>(Red()) / 255.0f; }
    float GreenF() const { return static_cast<float>(Green()) / 255.0f; }
    float BlueF() const { return static_cast<float>(Blue()) / 255.0f; }

    Vector4 ToVector4(float w) const { return Vector4{RedF(), GreenF(), BlueF(), w}; }
};

}  // namespace lumivane
