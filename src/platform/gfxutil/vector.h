/*
 * Small value-type vectors of two, three and four floats. Componentwise arithmetic, dot products,
 * a cross product, interpolation and normalisation are free constexpr or inline functions.
 * Equality is defaulted and compares every component exactly.
 */
#pragma once
// Plain vector types with the memory layout of the scene document and of
// Direct3D: three or four consecutive 32-bit floats. The operations below are
// free functions so that the structs stay plain aggregates.

#include <cmath>

namespace lumivane {

struct Vector2 {
    float x = 0;
    float y = 0;

    // Component-by-component float ==, so 0.0 equals −0.0 and a NaN component makes vectors
    // unequal, even to themselves.
    friend bool operator==(const Vector2&, const Vector2&) = default;
};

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

constexpr Vector2 operator+(Vector2 a, Vector2 b) {
    return {a.x + b.x, a.y + b.y};
}
constexpr Vector2 operator-(Vector2 a, Vector2 b) {
    return {a.x - b.x, a.y - b.y};
}
constexpr Vector2 operator*(Vector2 a, float s) {
    return {a.x * s, a.y * s};
}
constexpr Vector2 operator*(float s, Vector2 a) {
    return a * s;
}
constexpr float dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float length(Vector2 a) {
    return std::sqrt(dot(a, a));
}

constexpr Vector3 operator+(Vector3 a, Vector3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
constexpr Vector3 operator-(Vector3 a, Vector3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
constexpr Vector3 operator-(Vector3 a) {
    return {-a.x, -a.y, -a.z};
}
constexpr Vector3 operator*(Vector3 a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
constexpr Vector3 operator*(float s, Vector3 a) {
    return a * s;
}
// The compound forms assign through the binary operators and return a, so they can be chained.
constexpr Vector3& operator+=(Vector3& a, Vector3 b) {
    return a = a + b;
}
constexpr Vector3& operator-=(Vector3& a, Vector3 b) {
    return a = a - b;
}
constexpr Vector3& operator*=(Vector3& a, float s) {
    return a = a * s;
}
constexpr float dot(Vector3 a, Vector3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The cross product of the x and y axes, (1,0,0) and (0,1,0), gives (0,0,1); parallel inputs give
// the zero vector.
constexpr Vector3 cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// t = 0 gives a and t = 1 gives b; t is not clamped, so values outside 0 … 1 extrapolate.
constexpr Vector3 lerp(Vector3 a, Vector3 b, float t) {
    return a + (b - a) * t;
}
inline float length(Vector3 a) {
    return std::sqrt(dot(a, a));
}
// A zero vector stays zero, as in Direct3D's helper library.
inline Vector3 normalize(Vector3 a) {
    // A vector (3,4,0) has length 5 and becomes (0.6,0.8,0), multiplied by the reciprocal of its
    // length.
    float len = length(a);
    return len > 0 ? a * (1.0f / len) : Vector3{};
}

constexpr Vector4 operator+(Vector4 a, Vector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
constexpr Vector4 operator-(Vector4 a, Vector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
constexpr Vector4 operator*(Vector4 a, float s) {
    return {a.x * s, a.y * s, a.z * s, a.w * s};
}
constexpr Vector4 operator*(float s, Vector4 a) {
    return a * s;
}
constexpr float dot(Vector4 a, Vector4 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float length(Vector4 a) {
    return std::sqrt(dot(a, a));
}

}  // namespace lumivane
