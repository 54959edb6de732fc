/*
 * Checks that KQTransform scales, then rotates, then translates, that its inverse calls undo this,
 * and that its matrix gives the same mapping. Make builds the transforms from an axis, an angle, a
 * position and a uniform scale. The identity is compared exactly, the rest within small
 * tolerances.
 */
#include <gtest/gtest.h>

#include "core/math/KQQuat.h"
#include "core/math/KQTransform.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

KQTransform Make(const KQVector3& axis, float angle, const KQVector3& position, float scale) {
    KQTransform t;
    t.SetRotation(KQMatrix33(KQQuat(axis, angle)));
    t.SetTranslation(position);
    t.SetScale(scale);
    return t;
}

TEST(TransformTest, DefaultIsTheIdentity) {
    const KQTransform t;
    mathtest::ExpectNear(t.TransformPoint(KQVector3(1, 2, 3)), 1, 2, 3, 0);
    EXPECT_EQ(t.GetScale(), 1.0f);
    mathtest::ExpectNear(t.GetPosition(), 0, 0, 0, 0);
    const KQMatrix m = t.GetMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], KQMatrix().m[i]);
}

TEST(TransformTest, PointsVectorsAndInverses) {
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0); the scale makes it (0, 2, 0) and the
    // position moves it to (10, 2, 0). Vectors skip the last step, and Rotate skips the scale too.
    const KQTransform t = Make(KQVector3(0, 0, 1), kKQHalfPi, KQVector3(10, 0, 0), 2.0f);
    mathtest::ExpectNear(t.Rotate(KQVector3(1, 0, 0)), 0, 1, 0, 1e-6);
    mathtest::ExpectNear(t.TransformVector(KQVector3(1, 0, 0)), 0, 2, 0, 1e-6);
    mathtest::ExpectNear(t.TransformPoint(KQVector3(1, 0, 0)), 10, 2, 0, 1e-6);
    mathtest::ExpectNear(t.InverseRotate(KQVector3(0, 1, 0)), 1, 0, 0, 1e-6);
    mathtest::ExpectNear(t.InverseTransformPoint(KQVector3(10, 2, 0)), 1, 0, 0, 1e-6);
    // The matrix maps points as the transform does.
    const KQVector3 p(0.5f, -2.0f, 3.0f);
    const KQVector3 a = t.TransformPoint(p), b = t.GetMatrix().TransformPoint(p);
    mathtest::ExpectNear(a, b.x, b.y, b.z, 1e-5);
    EXPECT_EQ(t.GetMatrix()(0, 3), 0.0f);
    EXPECT_EQ(t.GetMatrix()(3, 3), 1.0f);
}

TEST(TransformTest, CombineAppliesThisTransformFirst) {
    // The two rotations have different axes and do not commute, so combining them in the wrong
    // order would show in the points below.
    const KQTransform inner = Make(KQVector3(1, 0, 0), 0.7f, KQVector3(1, 2, 3), 2.0f);
    const KQTransform outer = Make(KQVector3(0, 1, 1), -1.2f, KQVector3(-4, 0, 5), 3.0f);
    KQTransform combined = inner;
    combined.Combine(outer);
    EXPECT_EQ(combined.GetScale(), 6.0f);
    // The translation is scaled by the outer scale only (and rotated and moved by it).
    const KQVector3 t = outer.TransformPoint(inner.GetPosition());
    mathtest::ExpectNear(combined.GetPosition(), t.x, t.y, t.z, 1e-5);
    for (const KQVector3& p : {KQVector3(1, 0, 0), KQVector3(-2, 3, 0.5f)}) {
        const KQVector3 expected = outer.TransformPoint(inner.TransformPoint(p));
        mathtest::ExpectNear(combined.TransformPoint(p), expected.x, expected.y, expected.z, 1e-4);
    }
    // The transform applied first stands on the left of the product, matching inner followed by
    // outer.
    const KQMatrix product = inner.GetMatrix() * outer.GetMatrix();
    const KQMatrix direct = combined.GetMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(direct.m[i], product.m[i], 1e-4f);
}

}  // namespace
