#pragma once
// Plain vector types with the memory layout of the scene document and of
// Direct3D: three or four consecutive 32-bit floats.

namespace lumivane {

struct Vector3 {
    float x = 0;
    float y = 0;
    float z = 0;

    friend bool operator==(const Vector3&, const Vector3&) = default;
};

struct Vector4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    friend bool operator==(const Vector4&, const Vector4&) = default;
};

}  // namespace lumivane
