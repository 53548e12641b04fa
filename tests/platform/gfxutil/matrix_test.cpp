/*
 * Checks the row-vector matrix helpers. Products apply the left operand first, translation sits in
 * row 3, and inverse, determinant and transpose agree with each other. Rotations and the
 * left-handed view and projection builders send known points to known places, and the vector
 * operations give hand-computed values. The two expectNear overloads compare vectors and matrices
 * entry by entry within kTol, and sample() supplies a general matrix that several tests reuse.
 */
#include "platform/gfxutil/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lumivane {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// An absolute tolerance per component, suited to the values of order 1 to 10 used here.
constexpr float kTol = 1e-5f;

void expectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, kTol);
    EXPECT_NEAR(actual.y, expected.y, kTol);
    EXPECT_NEAR(actual.z, expected.z, kTol);
}

void expectNear(const Matrix& actual, const Matrix& expected) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], kTol) << "at " << i << "," << j;
    }
}

// A matrix with every entry distinct and a well-conditioned inverse.
Matrix sample() {
    return rotationAxis({1, 2, 3}, 0.7f) * scaling(2, 0.5f, 3) * translation(4, -5, 6);
}

TEST(GfxMatrix, ProductAppliesLeftOperandFirst) {
    Vector3 p{1, 2, 3};
    // Translate, then scale: ((1,2,3) + (1,0,0)) * 2.
    expectNear(transformCoord(p, translation(1, 0, 0) * scaling(2, 2, 2)), {4, 4, 6});
    // Here the scale comes first, (2, 4, 6), and then the translation adds (1, 0, 0), giving (3,
    // 4, 6).
    expectNear(transformCoord(p, scaling(2, 2, 2) * translation(1, 0, 0)), {3, 4, 6});
    Matrix m = sample();
    expectNear(Matrix::identity() * m, m);
    expectNear(m * Matrix::identity(), m);
}

TEST(GfxMatrix, TranslationSitsInTheFourthRow) {
    Matrix t = translation(7, 8, 9);
    EXPECT_EQ(t.m[3][0], 7);
    EXPECT_EQ(t.m[3][1], 8);
    EXPECT_EQ(t.m[3][2], 9);
    // transformNormal ignores row 3, so a pure translation leaves a direction unchanged.
    expectNear(transformNormal({1, 2, 3}, t), {1, 2, 3});
}

TEST(GfxMatrix, InverseUndoesTheMatrix) {
    Matrix m = sample();
    std::optional<Matrix> inv = inverse(m);
    ASSERT_TRUE(inv);
    // Both orders are checked, since matrix products do not commute in general.
    expectNear(m * *inv, Matrix::identity());
    expectNear(*inv * m, Matrix::identity());
    // The rotation and translation each have determinant 1, so only the scale counts: 2 x 0.5 x 3
    // = 3.
    EXPECT_NEAR(determinant(m), 2 * 0.5f * 3, 1e-4f);
}

TEST(GfxMatrix, SingularMatrixHasNoInverse) {
    // A zero scale factor on z makes the determinant 0, so no inverse exists.
    EXPECT_FALSE(inverse(scaling(1, 1, 0)));
    EXPECT_FALSE(inverse(Matrix{}));
}

TEST(GfxMatrix, TransposeSwapsRowsAndColumns) {
    Matrix m = sample();
    Matrix t = transpose(m);
    for (int i = 0; i < 4; ++i) {
        // Exact equality holds because transposing only moves values and does no arithmetic.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(t.m[i][j], m.m[j][i]);
    }
}

struct RotationCase {
    const char* name;
    Matrix matrix;
    Vector3 in;
    Vector3 out;
};

TEST(GfxMatrix, RotationsTurnClockwiseLookingTowardsTheOrigin) {
    // The axis is normalised, so {3, 0, 0} acts as x. Reversing both the axis and the angle gives
    // the same rotation. A 120 degree turn about (1, 1, 1) sends x to y. A zero-length axis must
    // leave points unchanged.
    const RotationCase cases[] = {
        {"x quarter turn takes y to z", rotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
        {"y quarter turn takes z to x", rotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {"z quarter turn takes x to y", rotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {"axis x matches rotationX",
         rotationAxis({3, 0, 0}, 0.4f),
         {0, 1, 2},
         transformCoord({0, 1, 2}, rotationX(0.4f))},
        {"axis z matches rotationZ",
         rotationAxis({0, 0, -1}, -0.4f),
         {1, 2, 0},
         transformCoord({1, 2, 0}, rotationZ(0.4f))},
        {"third of a turn about the diagonal cycles the axes",
         rotationAxis({1, 1, 1}, 2 * kPi / 3),
         {1, 0, 0},
         {0, 1, 0}},
        {"zero axis leaves points alone", rotationAxis({0, 0, 0}, 1), {1, 2, 3}, {1, 2, 3}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(transformCoord(c.in, c.matrix), c.out);
    }
}

TEST(GfxMatrix, LookAtPutsTheTargetOnThePositiveZAxis) {
    Matrix front = lookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    // The eye is 5 behind the origin and looks at it, so the origin lands at depth 5 and x and y
    // stay as they are.
    expectNear(transformCoord({0, 0, 0}, front), {0, 0, 5});
    expectNear(transformCoord({1, 2, 0}, front), {1, 2, 5});

    // Looking along -x with y up: world +z is on the viewer's right.
    Matrix side = lookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0});
    expectNear(transformCoord({0, 0, 1}, side), {1, 0, 5});
    expectNear(transformCoord({0, 3, 0}, side), {0, 3, 5});
}

TEST(GfxMatrix, PerspectiveMapsTheFrustumToClipSpace) {
    const float fov = kPi / 3, aspect = 2, zn = 1, zf = 11;
    Matrix p = perspectiveFovLH(fov, aspect, zn, zf);
    const float halfHeight = std::tan(fov / 2);
    // Near plane to depth 0, far plane to depth 1, frustum edges to ±1.
    expectNear(transformCoord({0, 0, zn}, p), {0, 0, 0});
    expectNear(transformCoord({0, 0, zf}, p), {0, 0, 1});
    // A point at height tan(30 deg) x 4 and depth 4 lies on the top edge, so y = 1. Its depth is
    // 11 x 3 / (10 x 4) = 0.825.
    expectNear(transformCoord({0, halfHeight * 4, 4}, p), {0, 1, (4 - zn) * zf / ((zf - zn) * 4)});
    // At depth 7 this point is on the left edge, so x = -1. Its depth is 11 x 6 / (10 x 7), about
    // 0.943.
    expectNear(transformCoord({-halfHeight * aspect * 7, 0, 7}, p),
               {-1, 0, (7 - zn) * zf / ((zf - zn) * 7)});
    // w is the view-space depth.
    EXPECT_NEAR(transform(Vector3{1, 2, 6}, p).w, 6, kTol);
}

TEST(GfxMatrix, OrthographicOffCentreMapsTheBoxToClipSpace) {
    // x from 10 to 30 and y from -4 to 4 map to [-1, 1], and z from 2 to 6 maps to [0, 1]. So the
    // box centre (20, 0, 4) maps to (0, 0, 0.5).
    Matrix o = orthoOffCenterLH(10, 30, -4, 4, 2, 6);
    expectNear(transformCoord({10, -4, 2}, o), {-1, -1, 0});
    expectNear(transformCoord({30, 4, 6}, o), {1, 1, 1});
    expectNear(transformCoord({20, 0, 4}, o), {0, 0, 0.5f});
}

TEST(GfxMatrix, TransformOfFourVectorUsesItsW) {
    Matrix m = translation(1, 2, 3);
    Vector4 point = transform(Vector4{1, 1, 1, 1}, m);
    // With w = 0 the translation row is multiplied by zero, so a direction is unchanged. With w =
    // 1 the point gains (1, 2, 3).
    Vector4 direction = transform(Vector4{1, 1, 1, 0}, m);
    EXPECT_EQ(point, (Vector4{2, 3, 4, 1}));
    EXPECT_EQ(direction, (Vector4{1, 1, 1, 0}));
}

TEST(GfxVector, Operations) {
    expectNear(cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    expectNear(cross({0, 1, 0}, {1, 0, 0}), {0, 0, -1});
    // The dot product is 4 - 10 + 18 = 12, and the length of (2, 3, 6) is the square root of 49,
    // which is 7.
    EXPECT_FLOAT_EQ(dot(Vector3{1, 2, 3}, Vector3{4, -5, 6}), 12);
    EXPECT_FLOAT_EQ(length(Vector3{2, 3, 6}), 7);
    expectNear(normalize({0, 3, 4}), {0, 0.6f, 0.8f});
    // A zero vector normalises to zero, compared exactly.
    EXPECT_EQ(normalize({0, 0, 0}), (Vector3{0, 0, 0}));
    // At t = 0.25 each component moves a quarter of the way: 0 + 2.5, 2 + 0.5 and 4 - 1.
    expectNear(lerp({0, 2, 4}, {10, 4, 0}, 0.25f), {2.5f, 2.5f, 3});
    EXPECT_EQ((Vector4{1, 2, 3, 4} - Vector4{1, 1, 1, 1}) * 2, (Vector4{0, 2, 4, 6}));
    EXPECT_FLOAT_EQ(length(Vector2{3, 4}), 5);
}

}  // namespace
}  // namespace lumivane
