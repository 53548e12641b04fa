#pragma once
// Scaled integers: an unsigned slider value with a derived `result` =
// offset + scale * value. The object is its own control: the control part is
// attached to its own parameter part (after undo) and recomputes `result` on
// every notification. Only the value is stored in documents.

#include <cstdint>
#include <type_traits>

#include "params/media_control.h"
#include "params/media_param.h"

namespace lumivane {

// offset + scale * value, evaluated in extended precision.
long double ScaledSum(float scale, float offset, std::uint32_t value);
// The sum rounded to single precision.
float ScaledToFloat(long double sum);
// The sum truncated toward zero to a 32-bit signed integer, low 8 bits kept.
// Sums outside the int32 range (and NaN) give 0x80000000, the x86 "integer
// indefinite" of a failed conversion, so the byte is 0.
unsigned char ScaledToByte(long double sum);

template <class X>
class UINTSclaleTo : public MediaParamT<std::uint32_t>,
                     public MediaControlT<MediaParamT<std::uint32_t>> {
    static_assert(std::is_same_v<X, float> || std::is_same_v<X, unsigned char>);

  public:
    UINTSclaleTo() { AttachSelf(); }
    explicit UINTSclaleTo(std::uint32_t initial) : MediaParamT(initial) { AttachSelf(); }
    UINTSclaleTo(const UINTSclaleTo& other)
        : MediaParamT(other), MediaControlT(), scale(other.scale), offset(other.offset) {
        AttachSelf();
    }
    // Takes scale, offset and value of `other`; `result` follows.
    UINTSclaleTo& operator=(const UINTSclaleTo& other) {
        SetScale(other.scale, other.offset);
        Set(other.value, nullptr);
        return *this;
    }
    ~UINTSclaleTo() override = default;

    // Fixed by the owner at construction.
    void SetScale(float newScale, float newOffset) {
        scale = newScale;
        offset = newOffset;
        Recompute();
    }

    void OnChanged(const MediaControl*) override { Recompute(); }

    void Visit(FieldVisitor& visitor, const char* key) {
        visitor.Hint({ValueRole::Scaled, scale, offset, std::is_same_v<X, unsigned char>});
        MediaParamTB<std::uint32_t>::Visit(visitor, key);
    }

    X result{};
    float scale = 1.0f;
    float offset = 0.0f;

  private:
    void AttachSelf() {
        param = this;
        Attach(this);
        Recompute();
    }

    void Recompute() {
        const long double sum = ScaledSum(scale, offset, value);
        if constexpr (std::is_same_v<X, float>) {
            result = ScaledToFloat(sum);
        } else {
            result = ScaledToByte(sum);
        }
    }
};

template <class T>
class MediaFloat;

// A class of its own with the layout and behaviour of UINTSclaleTo<float>.
template <>
class MediaFloat<unsigned int> : public UINTSclaleTo<float> {
  public:
    using UINTSclaleTo<float>::UINTSclaleTo;
};

}  // namespace lumivane
