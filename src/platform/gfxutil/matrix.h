#pragma once
// 4x4 matrices in Direct3D's conventions: row vectors (v' = v × M), left-handed
// view space, clip-space depth in [0, w]. A × B applies A first. Storage is row
// major, m[row][column], the same bytes as a Direct3D matrix; the graphics device
// converts at its boundary.

#include <optional>

#include "platform/gfxutil/vector.h"

namespace lumivane {

struct Matrix {
    float m[4][4] = {};

    static Matrix identity();

    friend bool operator==(const Matrix&, const Matrix&) = default;
};

Matrix operator*(const Matrix& a, const Matrix& b);
Matrix transpose(const Matrix& a);
float determinant(const Matrix& a);
// Empty when the matrix is singular.
std::optional<Matrix> inverse(const Matrix& a);

Matrix translation(float x, float y, float z);
Matrix scaling(float x, float y, float z);
// Rotations by an angle in radians, clockwise when looking along the axis
// towards the origin (Direct3D's left-handed sense).
Matrix rotationX(float angle);
Matrix rotationY(float angle);
Matrix rotationZ(float angle);
// The axis need not be unit length; a zero axis gives the identity.
Matrix rotationAxis(Vector3 axis, float angle);

Matrix lookAtLH(Vector3 eye, Vector3 at, Vector3 up);
Matrix orthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar);
// fovY in radians; aspect = width / height.
Matrix perspectiveFovLH(float fovY, float aspect, float zNear, float zFar);

// (x, y, z, 1) × M.
Vector4 transform(Vector3 v, const Matrix& m);
Vector4 transform(Vector4 v, const Matrix& m);
// (x, y, z, 1) × M divided by the resulting w.
Vector3 transformCoord(Vector3 v, const Matrix& m);
// (x, y, z, 0) × M: directions and normals (for normals pass the inverse transpose).
Vector3 transformNormal(Vector3 v, const Matrix& m);

}  // namespace lumivane
