/*
 * Implements the row-vector matrix helpers on a plain float[4][4]. Products, transposes and vector
 * transforms are written out by hand. Determinant and inverse borrow GLM by reading the row-major
 * bytes as a column-major glm::mat4, which is the transpose, and copying the result back the same
 * way. The builders fill the entries through rows(), listed row by row, so a translation lands in
 * the bottom row as row vectors need.
 */
#include "platform/gfxutil/matrix.h"

#include <cmath>
#include <cstring>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

namespace lumivane {

namespace {

// GLM stores columns; reading our rows as its columns gives the transpose, and
// transposition commutes with inversion and keeps the determinant.
glm::mat4 toGlmTransposed(const Matrix& a) {
    glm::mat4 g;
    std::memcpy(&g, a.m, sizeof a.m);
    return g;
}

Matrix fromGlmTransposed(const glm::mat4& g) {
    Matrix a;
    std::memcpy(a.m, &g, sizeof a.m);
    return a;
}

Matrix rows(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
            float a20, float a21, float a22, float a23, float a30, float a31, float a32,
            float a33) {
    return Matrix{
        {{a00, a01, a02, a03}, {a10, a11, a12, a13}, {a20, a21, a22, a23}, {a30, a31, a32, a33}}};
}

}  // namespace

Matrix Matrix::identity() {
    return rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Matrix operator*(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Row i of a times column j of b; with row vectors, v × (a × b) applies a before b.
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                        a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix transpose(const Matrix& a) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[j][i];
    }
    return r;
}

float determinant(const Matrix& a) {
    // det(Aᵀ) = det(A), so the transposed copy gives the right value without converting back.
    return glm::determinant(toGlmTransposed(a));
}

std::optional<Matrix> inverse(const Matrix& a) {
    glm::mat4 g = toGlmTransposed(a);
    // Only an exactly zero determinant counts as singular, as in Direct3D's helper library.
    if (glm::determinant(g) == 0.0f)
        return std::nullopt;
    // GLM inverts Aᵀ. Since (Aᵀ)⁻¹ = (A⁻¹)ᵀ, copying the bytes back transposes once more and
    // yields A⁻¹.
    return fromGlmTransposed(glm::inverse(g));
}

Matrix translation(float x, float y, float z) {
    return rows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

Matrix scaling(float x, float y, float z) {
    return rows(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}

Matrix rotationX(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    // Row vector (0, 1, 0) maps to (0, c, s), so a quarter turn sends +y to +z.
    return rows(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
}

Matrix rotationY(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return rows(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
}

Matrix rotationZ(float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    return rows(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

Matrix rotationAxis(Vector3 axis, float angle) {
    Vector3 v = normalize(axis);
    if (v == Vector3{})
        return Matrix::identity();
    float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // The axis-angle rotation for row vectors: the transpose of the column-vector form, so the
    // sine terms carry opposite signs.
    return rows(t * v.x * v.x + c, t * v.x * v.y + s * v.z, t * v.x * v.z - s * v.y, 0,  //
                t * v.x * v.y - s * v.z, t * v.y * v.y + c, t * v.y * v.z + s * v.x, 0,  //
                t * v.x * v.z + s * v.y, t * v.y * v.z - s * v.x, t * v.z * v.z + c, 0,  //
                0, 0, 0, 1);
}

Matrix lookAtLH(Vector3 eye, Vector3 at, Vector3 up) {
    Vector3 z = normalize(at - eye);
    Vector3 x = normalize(cross(up, z));
    // x and z are unit length and perpendicular, so their cross product is already unit length.
    Vector3 y = cross(z, x);
    // The bottom row moves the eye to the origin: eye (0, 0, -5) looking at the origin with up +y
    // gives unit axes along x, y and z and a last row of (0, 0, 5).
    return rows(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -dot(x, eye), -dot(y, eye),
                -dot(z, eye), 1);
}

Matrix orthoOffCenterLH(float left, float right, float bottom, float top, float zNear, float zFar) {
    // Maps left..right and bottom..top to -1..1 and zNear..zFar to 0..1. With left 0 and right
    // 800, x = 0 gives 800 / -800 = -1, and x = 800 gives 2 - 1 = 1.
    return rows(2 / (right - left), 0, 0, 0,  //
                0, 2 / (top - bottom), 0, 0,  //
                0, 0, 1 / (zFar - zNear), 0,  //
                (left + right) / (left - right), (top + bottom) / (bottom - top),
                zNear / (zNear - zFar), 1);
}

Matrix perspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    float yScale = 1 / std::tan(fovY / 2);
    float xScale = yScale / aspect;
    float q = zFar / (zFar - zNear);
    // The 1 in row 2, column 3 copies view z into w, and depth is q × z - zNear × q. After the
    // divide, z = zNear gives 0 and z = zFar gives q(zFar - zNear) / zFar = 1.
    return rows(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zNear * q, 0);
}

Vector4 transform(Vector4 v, const Matrix& m) {
    Vector4 r;
    r.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0];
    r.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1];
    r.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2];
    r.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3];
    return r;
}

Vector4 transform(Vector3 v, const Matrix& m) {
    return transform(Vector4{v.x, v.y, v.z, 1}, m);
}

Vector3 transformCoord(Vector3 v, const Matrix& m) {
    Vector4 r = transform(v, m);
    // A zero w gives the zero vector instead of dividing by zero.
    float inv = r.w != 0 ? 1 / r.w : 0;
    return {r.x * inv, r.y * inv, r.z * inv};
}

Vector3 transformNormal(Vector3 v, const Matrix& m) {
    // w = 0 zeroes the bottom row's contribution, so translation drops out.
    Vector4 r = transform(Vector4{v.x, v.y, v.z, 0}, m);
    return {r.x, r.y, r.z};
}

}  // namespace lumivane
