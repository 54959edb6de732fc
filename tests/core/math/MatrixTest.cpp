/*
 * Checks the float 4x4, 4x3 and 3x3 matrices mainly against double-precision references: a test
 * builds a matrix through the library, builds the same transform with D3 or D4, and compares them
 * element by element. Where a result can be worked out by hand, the expected numbers stand in the
 * test instead. The convention throughout is row vectors, so the left factor of a product acts
 * first and the translation is in the last row. A tolerance of 0 or EXPECT_EQ marks values that
 * must come out exactly. The tests keep no state between them and can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQMatrix43.h"
#include "core/math/KQQuat.h"
#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "tests/core/math/MathTestSupport.h"

namespace {

using mathtest::D3;
using mathtest::D4;

// Covers no rotation, a quarter turn in the first and in the third component alone, and mixed
// angles, some of them beyond a quarter turn in either direction.
const KQVector3 kEulers[] = {
    KQVector3(0.0f, 0.0f, 0.0f),  KQVector3(kKQHalfPi, 0.0f, 0.0f), KQVector3(0.0f, 0.0f, kKQHalfPi),
    KQVector3(0.3f, -0.7f, 1.1f), KQVector3(-2.5f, 0.4f, 0.9f),    KQVector3(3.0f, 1.2f, -3.0f),
};

TEST(MatrixTest, EulerVectorIsRotXOfZThenRotYThenRotZOfX) {
    for (const KQVector3& e : kEulers) {
        // The components run against the axis order: z turns about the x axis and is applied
        // first, x turns about the z axis and is applied last.
        const D3 ref = D3::RotX(e.z) * D3::RotY(e.y) * D3::RotZ(e.x);
        mathtest::ExpectNear(KQMatrix(e).m, 4, ref, 1e-6);
        mathtest::ExpectNear(KQMatrix43(e).m, 3, ref, 1e-6);
        // The quaternion of the same Euler vector gives the same rotation.
        mathtest::ExpectNear(KQMatrix33(KQQuat(e)).m, 3, ref, 2e-6);
        const KQMatrix m(e);
        // The comparisons above look only at the 3x3 block. These cells lie outside it and must be
        // exactly 0 and 1, or points would pick up a shift or a changed w.
        EXPECT_EQ(m.m[3], 0.0f);
        EXPECT_EQ(m.m[12], 0.0f);
        EXPECT_EQ(m.m[15], 1.0f);
    }
    // With only e.x set, the turn is about z and takes +x to +y; with only e.z set, the next line,
    // it is about x and takes +y to +z. Swapped components would fail here even if the reference
    // had the same mistake.
    mathtest::ExpectNear(KQMatrix(KQVector3(kKQHalfPi, 0.0f, 0.0f)).TransformPoint(KQVector3(1, 0, 0)), 0, 1, 0, 1e-6);
    mathtest::ExpectNear(KQMatrix(KQVector3(0.0f, 0.0f, kKQHalfPi)).TransformPoint(KQVector3(0, 1, 0)), 0, 0, 1, 1e-6);
}

TEST(MatrixTest, QuaternionRotationIsRightHandedAndIgnoresLength) {
    struct Case {
        KQVector3 axis;
        float angle;
    };
    // The axis (1, 2, -3) has length sqrt(14), about 3.74. The reference normalises it, so the
    // quaternion constructor and both FromAxisAngle functions have to give the rotation of the
    // unit axis too.
    const Case cases[] = {{KQVector3(0, 0, 1), kKQHalfPi}, {KQVector3(1, 0, 0), 0.5f}, {KQVector3(1, 2, -3), 2.0f},
                          {KQVector3(0, -1, 0), 3.0f}};
    for (const Case& c : cases) {
        const D3 ref = D3::AxisAngle(c.axis.x, c.axis.y, c.axis.z, c.angle);
        const KQQuat q(c.axis, c.angle);
        mathtest::ExpectNear(KQMatrix(q).m, 4, ref, 2e-6);
        mathtest::ExpectNear(KQMatrix43::FromAxisAngle(c.axis, c.angle).m, 3, ref, 2e-6);
        mathtest::ExpectNear(KQMatrix::FromAxisAngle(c.axis, c.angle).m, 4, ref, 2e-6);
        // Three times the components means nine times the squared length. The conversion has to
        // divide that out; one that takes a unit quaternion for granted would give a different
        // matrix.
        const KQQuat scaled(q.x * 3.0f, q.y * 3.0f, q.z * 3.0f, q.w * 3.0f);
        mathtest::ExpectNear(KQMatrix33(scaled).m, 3, ref, 2e-6);
    }
    // A pure w of 2 is still no rotation, and the zero tolerance asks for the exact identity.
    mathtest::ExpectNear(KQMatrix33(KQQuat(0, 0, 0, 2)).m, 3, D3::Identity(), 0.0);
    // +x turns toward +y about +z.
    mathtest::ExpectNear(KQMatrix(KQQuat(KQVector3(0, 0, 1), kKQHalfPi)).TransformPoint(KQVector3(1, 0, 0)), 0, 1, 0, 1e-6);
}

TEST(MatrixTest, AxisAngleRotationOf3x3AndItsAssertion) {
    // Normalised by the caller, because SetRotation of the 3x3 asserts a unit axis instead of
    // normalising it.
    const KQVector3 axis = KQVector3(1.0f, -2.0f, 0.5f).Normalized();
    KQMatrix33 m;
    m.SetRotation(axis, 1.3f);
    mathtest::ExpectNear(m.m, 3, D3::AxisAngle(axis.x, axis.y, axis.z, 1.3), 2e-6);

    // Declared before the call whose assertion it has to record.
    tavrin::test::AssertRecorder asserts;
    // The squared length is 4, so the asserted expression is 4 - 1 = 3 and the check fails.
    m.SetRotation(KQVector3(0.0f, 0.0f, 2.0f), 0.5f);
    EXPECT_TRUE(asserts.Fired("::IsZero(x*x + y*y + z*z - 1.0f)"));
    // The axis goes into the formula as given: z*z*(1 - c) + c with z = 2 is about 4 * 0.1224 +
    // 0.8776 = 1.367. A normalised axis would give 1 here.
    EXPECT_FLOAT_EQ(m(2, 2), 4.0f * (1.0f - std::cos(0.5f)) + std::cos(0.5f));  // still built
}

TEST(MatrixTest, ProductsMatchDoubleReferenceAndApplyTheLeftOperandFirst) {
    const KQMatrix a = mathtest::SampleMatrix();
    KQMatrix b;
    // Each call multiplies on the right, so b rotates, then scales, then translates, and the final
    // translation is not scaled.
    b.SetRotation(KQVector3(0.4f, -1.0f, 2.0f)).Scale(1.5f, 0.5f, 2.0f);
    b = Translate(b, 1.0f, -2.0f, 3.0f);
    mathtest::ExpectNear(a * b, D4::From(a) * D4::From(b), 1e-5);

    // The product may be stored over an operand.
    KQMatrix c = a;
    // Each element of the result needs a whole row and column of the operands, so writing results
    // straight into c would feed changed values into later sums. This catches that.
    c *= c;
    mathtest::ExpectNear(c, D4::From(a) * D4::From(a), 1e-4);

    const KQMatrix43 p = mathtest::SampleAffine();
    KQMatrix43 q(KQQuat(KQVector3(1, 1, 0), 0.7f));
    q.Translate(0.5f, 1.5f, -2.5f);
    // The reference is a product of full 4x4 extensions, so it also checks the row a 4x3 product
    // must treat specially: the left translation goes through q's 3x3 part and then q's
    // translation is added.
    mathtest::ExpectNear(p * q, D4::From(p) * D4::From(q), 1e-5);
    KQMatrix43 r = p;
    r *= r;
    mathtest::ExpectNear(r, D4::From(p) * D4::From(p), 1e-4);

    // p x (A x B) = (p x A) x B.
    const KQVector3 point(0.5f, -1.0f, 2.0f);
    // Compares two routes through the library itself, tying the meaning of the product to that of
    // TransformPoint. With the factors in the wrong order the two points would differ.
    const KQVector3 viaProduct = (p * q).TransformPoint(point);
    const KQVector3 stepwise = q.TransformPoint(p.TransformPoint(point));
    mathtest::ExpectNear(viaProduct, stepwise.x, stepwise.y, stepwise.z, 1e-5);
}

TEST(MatrixTest, MemberBuildersMultiplyOnTheRight) {
    // Translate first, then rotate: the rotation also turns the translation.
    KQMatrix43 m;
    // The translation row (1, 0, 0) times the quarter turn is (0, 1, 0), so the origin ends on +y.
    // Multiplying on the left would leave it at (1, 0, 0).
    m.SetTranslation(1.0f, 0.0f, 0.0f);
    m.RotateZ(kKQHalfPi);
    mathtest::ExpectNear(m.TransformPoint(KQVector3(0, 0, 0)), 0, 1, 0, 1e-6);
    mathtest::ExpectNear(m.GetTranslation(), 0, 1, 0, 1e-6);

    const KQMatrix base = mathtest::SampleMatrix();
    const D4 ref = D4::From(base);
    struct Step {
        KQMatrix built;
        D3 x;
    };
    // Every step works on its own copy of base, so the steps do not build on each other. Rotate
    // with three angles follows the Euler order: the third angle turns about x first, the first
    // about z last. The free RotateY has to agree with the member.
    const Step steps[] = {
        {KQMatrix(base).RotateX(0.3f), D3::RotX(0.3)},
        {KQMatrix(base).RotateY(-0.8f), D3::RotY(-0.8)},
        {KQMatrix(base).RotateZ(1.2f), D3::RotZ(1.2)},
        {KQMatrix(base).Rotate(0.1f, 0.2f, 0.3f), D3::RotX(0.3) * D3::RotY(0.2) * D3::RotZ(0.1)},
        {RotateY(base, -0.8f), D3::RotY(-0.8)},
        {KQMatrix(base).Rotate(KQVector3(0, 1, 1), 0.9f), D3::AxisAngle(0, 1, 1, 0.9)},
    };
    for (const Step& s : steps) {
        // Widens the 3x3 rotation to a 4x4 with no translation, so that ref * x also predicts the
        // bottom row and column 3 of the built matrix.
        D4 x{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) x.m[i][j] = s.x.m[i][j];
        x.m[3][3] = 1.0;
        mathtest::ExpectNear(s.built, ref * x, 2e-5);
    }
    // Scaling on the right multiplies whole columns, the translation included: element (3, 0) goes
    // from 5 to 10. Column 3 has no factor and stays.
    KQMatrix scaled = Scale(base, 2.0f, 3.0f, 4.0f);
    for (int r = 0; r < 4; ++r) {
        EXPECT_FLOAT_EQ(scaled(r, 0), base(r, 0) * 2.0f);
        EXPECT_FLOAT_EQ(scaled(r, 2), base(r, 2) * 4.0f);
        EXPECT_FLOAT_EQ(scaled(r, 3), base(r, 3));
    }
    const KQMatrix43 a = ScaleY(mathtest::SampleAffine(), -2.0f);
    // The translation's y goes from -2 to 4, since the scale acts after it.
    EXPECT_FLOAT_EQ(a(3, 1), mathtest::SampleAffine()(3, 1) * -2.0f);

    // Shear: (0,2) = s.x, (1,2) = s.y, (2,1) = s.z.
    const KQVector3 sheared = KQMatrix().Shear(KQVector3(2.0f, 3.0f, 4.0f)).TransformPoint(KQVector3(1, 1, 1));
    // For the point (1, 1, 1) each result is the sum of a column: y = 1 + s.z = 5 and z = s.x +
    // s.y + 1 = 6. These are small whole numbers, so the tolerance can be 0.
    mathtest::ExpectNear(sheared, 1, 1 + 4, 2 + 3 + 1, 0);
}

TEST(MatrixTest, ConversionsBetweenShapes) {
    const KQMatrix43 a = mathtest::SampleAffine();
    const KQMatrix m(a);
    mathtest::ExpectNear(m, D4::From(a), 0.0);
    // Dropping column 3 loses nothing here, as m got (0, 0, 0, 1) there when it was built from a
    // 4x3.
    const KQMatrix43 back(m);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(back.m[i], a.m[i]);
    // Both shapes store rows of three, so the 3x3 part is the first nine floats of the 4x3 and the
    // translation follows it.
    const KQMatrix33 t(a);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.m[i], a.m[i]);
    const KQMatrix fromT(t);
    EXPECT_EQ(fromT(3, 0), 0.0f);
    EXPECT_EQ(fromT(0, 3), 0.0f);
    EXPECT_EQ(fromT(3, 3), 1.0f);
    const KQMatrix43 aFromT(t);
    mathtest::ExpectNear(aFromT.GetTranslation(), 0, 0, 0, 0);
    // From a 4x4 the rows are four floats apart: (2, 1) is at index 9 of the source and index 7 of
    // the result. Copying nine floats in a run would put -0.5 there.
    const KQMatrix33 tFromM(mathtest::SampleMatrix());
    EXPECT_EQ(tFromM(2, 1), -2.0f);

    KQMatrix rows;
    rows.SetRows(KQVector4(1, 2, 3, 4), KQVector4(5, 6, 7, 8), KQVector4(9, 10, 11, 12), KQVector4(13, 14, 15, 16));
    KQMatrix columns;
    columns.SetColumns(KQVector4(1, 2, 3, 4), KQVector4(5, 6, 7, 8), KQVector4(9, 10, 11, 12), KQVector4(13, 14, 15, 16));
    // Rows transposed are columns, so both setters must end with the same sixteen floats when
    // given the same vectors.
    rows.Transpose();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rows.m[i], columns.m[i]);
    EXPECT_EQ(columns.Set(1, 2, 99.0f).At(1, 2), 99.0f);
}

TEST(MatrixTest, GeneralInverseMatchesDoubleReference) {
    const KQMatrix m = mathtest::SampleMatrix();
    D4 ref;
    // ASSERT rather than EXPECT, because ref has no usable contents when the inversion is refused.
    ASSERT_TRUE(D4::From(m).Inverse(ref));
    mathtest::ExpectNear(Inverse(m), ref, 1e-5);
    // Invert changes the matrix it is called on, so it works on a temporary copy and m stays fit
    // for the determinant below.
    mathtest::ExpectNear(KQMatrix(m).Invert(), ref, 1e-5);
    EXPECT_NEAR(m.Determinant(), D4::From(m).Determinant(), 1e-3);

    const KQMatrix43 a = mathtest::SampleAffine();
    // Overwrites ref with the inverse of the 4x3's extension. The upper block taken from it
    // further down depends on this order.
    ASSERT_TRUE(D4::From(a).Inverse(ref));
    mathtest::ExpectNear(Inverse(a), ref, 1e-5);
    mathtest::ExpectNear(KQMatrix43(a).Invert(), ref, 1e-5);
    EXPECT_NEAR(a.Determinant(), D4::From(a).Determinant(), 1e-4);

    // The inverse of the 3x3 part is the upper block of the extension's inverse.
    D3 upper;
    // This holds because column 3 of the extension is (0, 0, 0, 1): the 3x3 part is then inverted
    // on its own, and the translation affects only row 3 of the inverse.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) upper.m[i][j] = ref.m[i][j];
    const KQMatrix33 t(a);
    mathtest::ExpectNear(Inverse(t).m, 3, upper, 1e-5);
    mathtest::ExpectNear(KQMatrix33(t).Invert().m, 3, upper, 1e-5);
}

TEST(MatrixTest, AdjointIsDeterminantTimesInverse) {
    const KQMatrix m = mathtest::SampleMatrix();
    KQMatrix adj;
    m.Adjoint(adj);
    // Both sides come from the float code; D4 only widens the expected one. The test therefore
    // shows that Adjoint, Inverse and Determinant agree with each other, while the inverse test
    // above ties them to the reference.
    mathtest::ExpectNear(adj, D4::From(Inverse(m) * m.Determinant()), 1e-3);

    // The 4x3's adjoint holds the first three columns of the 4x4 extension's adjugate.
    const KQMatrix43 a = mathtest::SampleAffine();
    KQMatrix43 adjA;
    a.Adjoint(adjA);
    D4 inv;
    ASSERT_TRUE(D4::From(a).Inverse(inv));
    // The determinant of the extension equals that of the 3x3 part, about 10.219, so the same det
    // and inv serve for the 4x3 adjoint and for the 3x3 adjoint below.
    const double det = D4::From(a).Determinant();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(adjA(i, j), det * inv.m[i][j], 1e-4);

    KQMatrix33 t(a), adjT;
    t.Adjoint(adjT);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(adjT(i, j), det * inv.m[i][j], 1e-4);
}

TEST(MatrixTest, SingularAndNearlySingularInverses) {
    // Determinant 0.0000001: Invert divides through, the free Inverse gives the zero matrix.
    KQMatrix tiny;
    tiny.SetScale(0.001f, 0.001f, 0.1f);
    // Guards the premise: the value has to be small but not zero, or the two kinds of inverse
    // below would not be told apart.
    ASSERT_NEAR(tiny.Determinant(), 1e-7f, 1e-12f);
    const KQMatrix zero = Inverse(tiny);
    for (float v : zero.m) EXPECT_EQ(v, 0.0f);
    KQMatrix inverted = tiny;
    inverted.Invert();
    // The reciprocals of the scales, 1 / 0.001 and 1 / 0.1, show that the member really divided by
    // the tiny determinant.
    EXPECT_NEAR(inverted(0, 0), 1000.0f, 0.01f);
    EXPECT_NEAR(inverted(2, 2), 10.0f, 1e-4f);

    KQMatrix singular;
    // With a determinant of exactly 0 the 4x4 member also gives up and stores the zero matrix, so
    // no infinities or NaN come out.
    singular.SetScale(1.0f, 0.0f, 1.0f);
    singular.Invert();
    for (float v : singular.m) EXPECT_EQ(v, 0.0f);

    // 4x3 and 3x3 members use the zero tolerance.
    KQMatrix43 flat;
    // The same scales as tiny, hence the same determinant; the translation does not change it. All
    // twelve floats must become 0, the translation row included.
    flat.SetScale(0.001f, 0.001f, 0.1f).Translate(1, 2, 3);
    flat.Invert();
    for (float v : flat.m) EXPECT_EQ(v, 0.0f);
    // The 3x3 is cut out of tiny, so it too has a determinant of about 1e-7, which the 4x4 member
    // accepts and this one does not.
    KQMatrix33 t(tiny);
    t.Invert();
    for (float v : t.m) EXPECT_EQ(v, 0.0f);

    // TransformByInverse of a singular matrix: (0, 0, 0, w) for a 4x3, zero for a 4x4.
    KQMatrix43 s;
    s.SetScale(1.0f, 0.0f, 1.0f).Translate(5, 6, 7);
    const KQVector4 r = s.TransformByInverse(KQVector4(1, 2, 3, 4));
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, 0.0f);
    EXPECT_EQ(r.w, 4.0f);
    // The same matrix widened to 4x4. Here w is not passed through, unlike in the 4x3 case above.
    const KQVector4 r4 = KQMatrix(s).TransformByInverse(KQVector4(1, 2, 3, 4));
    EXPECT_EQ(r4.w, 0.0f);
}

TEST(MatrixTest, TransformByInverseIsTheColumnFormOfTheInverse) {
    const KQMatrix43 a = mathtest::SampleAffine();
    D4 inv;
    ASSERT_TRUE(D4::From(a).Inverse(inv));
    // The same numbers as the float vector below, all exactly representable, so both sides start
    // from equal input.
    const double v[4] = {1.0, -2.0, 0.5, 1.0};
    const KQVector4 r = a.TransformByInverse(KQVector4(1.0f, -2.0f, 0.5f, 1.0f));
    const float got[4] = {r.x, r.y, r.z, r.w};
    for (int i = 0; i < 4; ++i) {
        double expect = 0.0;
        // The sum runs over the columns of one row of the inverse, inv x v with v as a column. Row
        // 3 therefore gives the dot product of the inverse's translation with (x, y, z), plus w.
        for (int j = 0; j < 4; ++j) expect += inv.m[i][j] * v[j];
        EXPECT_NEAR(got[i], expect, 1e-5) << i;
    }
}

TEST(MatrixTest, RigidInversesUndoRotationScaleAndTranslation) {
    const KQQuat q(KQVector3(1.0f, 2.0f, 0.5f), 1.1f);
    const KQVector3 t(3.0f, -4.0f, 5.0f);
    KQMatrix43 a(q);
    // The scale is uniform and comes before the translation, so the translation row is exactly t
    // and the rows of the 3x3 part stay perpendicular, which the orthogonal inverse relies on.
    a.Scale(2.0f).Translate(t);
    const KQMatrix43 inv = InverseOrthogonal(a);
    // The inverse of 2R is the inverse of R divided by 2. A plain transpose of the 3x3 part would
    // be four times too large.
    const KQMatrix33 expected = Inverse(KQMatrix33(q)) / 2.0f;
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(inv.m[i], expected.m[i], 1e-6);
    // The forward matrix takes the origin to t, so the inverse has to take t back to the origin.
    mathtest::ExpectNear(inv.TransformPoint(t), 0, 0, 0, 1e-5);
    const KQVector3 p(0.25f, 7.0f, -1.0f);
    const KQVector3 round = inv.TransformPoint(a.TransformPoint(p));
    mathtest::ExpectNear(round, p.x, p.y, p.z, 1e-5);

    KQMatrix m(a);
    m.Set(0, 3, 0.5f);  // column 3 and (3,3) are kept as they are
    m.InvertOrthogonal();
    EXPECT_EQ(m(0, 3), 0.5f);
    EXPECT_EQ(m(3, 3), 1.0f);
    mathtest::ExpectNear(m.TransformPoint(t), 0, 0, 0, 1e-5);

    // No scale this time: the orthonormal inverse is for rotation and translation alone. The
    // product with the original must be the identity in both shapes.
    KQMatrix43 rigid(q);
    rigid.Translate(t);
    mathtest::ExpectNear(InverseOrthonormal(rigid) * rigid, D4::From(KQMatrix43()), 1e-6);
    mathtest::ExpectNear(InverseOrthonormal(KQMatrix(rigid)) * KQMatrix(rigid), D4::From(KQMatrix()), 1e-6);
}

TEST(MatrixTest, MultiplyAffineForcesColumnThree) {
    KQMatrix a = mathtest::SampleMatrix();
    KQMatrix b = KQMatrix(mathtest::SampleAffine());
    // Puts (7, 0, -1, 5) into column 3 of b, while a already has (0.25, -0.5, 0.75, 1). None of
    // these values may reach the result.
    b.Set(0, 3, 7.0f).Set(2, 3, -1.0f).Set(3, 3, 5.0f);
    const KQMatrix r = MultiplyAffine(a, b);
    EXPECT_EQ(r(0, 3), 0.0f);
    EXPECT_EQ(r(1, 3), 0.0f);
    EXPECT_EQ(r(2, 3), 0.0f);
    EXPECT_EQ(r(3, 3), 1.0f);
    // Elsewhere it is the product of the affine parts.
    const D4 ref = D4::From(KQMatrix43(a)) * D4::From(KQMatrix43(b));
    // The reference uses KQMatrix43 copies, which leave column 3 out, so terms such as a(0, 3) *
    // b(3, 0) are absent from the expected sums.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(r(i, j), ref.m[i][j], 1e-5);
    // Done last, because it overwrites a. The member must match the free function bit for bit.
    a.MultiplyAffine(b);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.m[i], r.m[i]);
}

TEST(MatrixTest, RowAndColumnProductsWithVectors) {
    const KQMatrix m = mathtest::SampleMatrix();
    const KQVector4 v(1.0f, -2.0f, 0.5f, 2.0f);
    const KQVector4 row = v * m;
    const KQVector4 column = m * v;
    const float vin[4] = {v.x, v.y, v.z, v.w};
    const float rowOut[4] = {row.x, row.y, row.z, row.w};
    const float colOut[4] = {column.x, column.y, column.z, column.w};
    for (int i = 0; i < 4; ++i) {
        double r = 0.0, c = 0.0;
        for (int k = 0; k < 4; ++k) {
            // The row product sums down column i, the column product along row i. As m is not
            // symmetric, mixing up the two forms fails.
            r += vin[k] * m(k, i);
            c += m(i, k) * vin[k];
        }
        EXPECT_NEAR(rowOut[i], r, 1e-5);
        EXPECT_NEAR(colOut[i], c, 1e-5);
    }
    // Transform of a 4-vector is the row form, so it has to give the very same w.
    EXPECT_EQ(m.Transform(v).w, row.w);

    // Points: row form adds row 3 without a division; column form adds column 3.
    const KQVector3 p(1.0f, -2.0f, 0.5f);
    // Each argument lists element times coordinate in order: x is 1*2 + (-2)*0 + 0.5*1 + 5 = 7.5,
    // the last term from row 3. The next line reads along the rows: 2 - 1 - 0.5 + 0.25 = 0.75.
    mathtest::ExpectNear(p * m, 2 + 0 + 0.5 + 5, 0.5 - 6 - 1 - 3, -1 - 3 + 2 + 2, 1e-5);
    mathtest::ExpectNear(m * p, 2 - 1 - 0.5 + 0.25, 0 - 6 + 0.75 - 0.5, 1 + 4 + 2 + 0.75, 1e-5);
    // A direction takes no translation, so these are the sums of the row form without the row 3
    // term.
    mathtest::ExpectNear(m.TransformVector(p), 2 + 0 + 0.5, 0.5 - 6 - 1, -1 - 3 + 2, 1e-5);

    const KQMatrix43 a = mathtest::SampleAffine();
    const KQVector4 ra = v * a;
    // The column a 4x3 leaves out is (0, 0, 0, 1), so w comes through unchanged.
    EXPECT_EQ(ra.w, v.w);
    // The translation is multiplied by w: 2 * 4 gives the last term, and the total is 11.125.
    EXPECT_NEAR(ra.x, 1.5 + 1.5 + 0.125 + 8.0, 1e-5);
    const KQVector4 ca = a * v;
    EXPECT_NEAR(ca.w, 4.0 + 4.0 + 3.5 + 2.0, 1e-5);  // t . (x, y, z) + w
    // Nothing is added for w, as the implied column 3 is zero in this row.
    EXPECT_NEAR(ca.x, 1.5 - 0.5 - 0.25, 1e-5);
    mathtest::ExpectNear(p * a, a.TransformPoint(p).x, a.TransformPoint(p).y, a.TransformPoint(p).z, 0);
    mathtest::ExpectNear(a.TransformVector(p), 1.5 + 1.5 + 0.125, 0.25 - 4 - 0.5, -0.5 - 1 + 1.5, 1e-5);

    const KQMatrix33 t(a);
    mathtest::ExpectNear(t * p, 1.5 - 0.5 - 0.25, -0.75 - 4 + 0.25, 0.25 + 2 + 1.5, 1e-5);
    mathtest::ExpectNear(p * t, 1.5 + 1.5 + 0.125, 0.25 - 4 - 0.5, -0.5 - 1 + 1.5, 1e-5);
    // Transform of the 3x3 is the row form too; these are the sums of the line above: 3.125, -4.25
    // and 0.
    mathtest::ExpectNear(t.Transform(p), 3.125, -4.25, 0.0, 1e-5);
}

TEST(MatrixTest, ScaleQueriesAndRemoval) {
    const KQQuat q(KQVector3(0.0f, 1.0f, 1.0f), 0.6f);
    KQMatrix43 a(q);
    // Scaling after the rotation multiplies the columns, so the factors 2, 3 and 4 are the lengths
    // of the columns, not of the rows. Three different values show whether each one is read from
    // the right place.
    a.Scale(2.0f, 3.0f, 4.0f).Translate(1.0f, 2.0f, 3.0f);
    mathtest::ExpectNear(a.GetScale(), 2, 3, 4, 1e-5);
    a.RemoveScale();
    mathtest::ExpectNear(a.GetScale(), 1, 1, 1, 1e-5);
    // Works on a copy, because the next check still needs the translation of a.
    mathtest::ExpectNear(KQMatrix43(a).ClearTranslation().GetTranslation(), 0, 0, 0, 0);
    // RemoveScale divides whole columns, the translation with them: (1, 2, 3) becomes (1/2, 2/3,
    // 3/4). Code that wants the old position has to save it first.
    mathtest::ExpectNear(a.GetTranslation(), 0.5, 2.0 / 3.0, 0.75, 1e-5);
    // The lambda widens the 3x3 of the plain rotation q to a D3. After the scale is gone, that
    // rotation is what must be left.
    mathtest::ExpectNear(KQMatrix33(a).m, 3, [&] {
        D3 r;
        const KQMatrix33 rot(q);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r.m[i][j] = rot(i, j);
        return r;
    }(), 1e-5);
}

TEST(MatrixTest, LookAtLooksDownPositiveZ) {
    // The offset to the target is (3, 4, 0) with length 5, so the target must appear at depth 5 on
    // the +z axis. The up vector is already perpendicular to the view direction, so one step along
    // it is exactly one step in y.
    const KQVector3 eye(1.0f, 2.0f, 3.0f), target(4.0f, 6.0f, 3.0f), up(0.0f, 0.0f, 1.0f);
    KQMatrix43 view;
    view.LookAt(eye, target, up);
    mathtest::ExpectNear(view.TransformPoint(eye), 0, 0, 0, 1e-5);
    mathtest::ExpectNear(view.TransformPoint(target), 0, 0, 5, 1e-5);
    mathtest::ExpectNear(view.TransformPoint(eye + up), 0, 1, 0, 1e-5);
    // V = N x U: with N = (0.6, 0.8, 0) and U = +z, V = (0.8, -0.6, 0).
    mathtest::ExpectNear(view.TransformPoint(eye + KQVector3(0.8f, -0.6f, 0.0f)), 1, 0, 0, 1e-5);
    // Columns V, U, N with V = N x U: a mirror of the right-handed world (determinant -1).
    EXPECT_NEAR(view.Determinant(), -1.0f, 1e-5f);
}

TEST(MatrixTest, TwoDimensionalAffineOperations) {
    // x axis image (0,0),(0,1), y axis (1,0),(1,1), translation row 2.
    const KQMatrix33 a(0.0f, 2.0f, 0.3f, -2.0f, 0.0f, 0.4f, 1.0f, 1.0f, 9.0f);
    // The linear part is the identity, so the product keeps the linear part of a and the
    // translations add: (1, 1) + (5, -1) = (6, 0). Column 2 of a, with 0.3, 0.4 and 9, must be
    // ignored and replaced by (0, 0, 1).
    const KQMatrix33 b(1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 5.0f, -1.0f, 1.0f);
    const KQMatrix33 r = MultiplyAffine2D(a, b);
    EXPECT_EQ(r(0, 2), 0.0f);
    EXPECT_EQ(r(1, 2), 0.0f);
    EXPECT_EQ(r(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(r(2, 0), 6.0f);
    EXPECT_FLOAT_EQ(r(2, 1), 0.0f);
    EXPECT_FLOAT_EQ(r(0, 1), 2.0f);
    KQMatrix33 c = a;
    c.MultiplyAffine2D(b);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c.m[i], r.m[i]);

    const KQMatrix33 rotated = Rotate2D(KQMatrix33(), kKQHalfPi);
    // The third coordinate is 1, so the translation row takes part; it is zero here and the point
    // just turns from +x to +y.
    mathtest::ExpectNear(rotated.Transform(KQVector3(1, 0, 1)), 0, 1, 1, 1e-6);

    // Rotation scaled by 2 plus translation (3, 4): the orthogonal inverse undoes it.
    KQMatrix33 m = Rotate2D(KQMatrix33(), 0.7f);
    // The first six floats are rows 0 and 1. The translation in row 2 is written afterwards and is
    // thus not doubled.
    for (int i = 0; i < 6; ++i) m.m[i] *= 2.0f;
    m(2, 0) = 3.0f;
    m(2, 1) = 4.0f;
    m(0, 2) = 0.125f;  // column 2 is kept
    const KQMatrix33 inv = InverseOrthogonal(m);
    EXPECT_EQ(inv(0, 2), 0.125f);
    // MultiplyAffine2D does not use column 2 of its operands, so the 0.125 kept in it cannot spoil
    // the check against the identity.
    const KQMatrix33 product = MultiplyAffine2D(m, inv);
    EXPECT_NEAR(product(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(product(0, 1), 0.0f, 1e-6f);
    EXPECT_NEAR(product(2, 0), 0.0f, 1e-5f);
    EXPECT_NEAR(product(2, 1), 0.0f, 1e-5f);

    KQMatrix33 n = Rotate2D(KQMatrix33(), -1.1f);
    n(2, 0) = -2.0f;
    n(2, 1) = 0.5f;
    const KQMatrix33 back = MultiplyAffine2D(n, InverseOrthonormal(n));
    EXPECT_NEAR(back(1, 1), 1.0f, 1e-6f);
    EXPECT_NEAR(back(2, 0), 0.0f, 1e-6f);
}

TEST(MatrixTest, EigenvaluesOfSymmetricMatrices) {
    // R diag(1, 2, 5) R^T is symmetric with eigenvalues 5, 2, 1.
    const KQMatrix33 r(KQQuat(KQVector3(1, 2, 3), 0.8f));
    // The diagonal holds the eigenvalues. Multiplying by a rotation on one side and its transpose
    // on the other keeps them and fills the other elements, so the solver cannot just read the
    // diagonal.
    KQMatrix33 d(1, 0, 0, 0, 2, 0, 0, 0, 5), tmp, s;
    KQMatrix33 rt = r;
    // Transposes in place by exchanging the three pairs across the diagonal: (0,1) with (1,0),
    // (0,2) with (2,0), (1,2) with (2,1).
    std::swap(rt.m[1], rt.m[3]);
    std::swap(rt.m[2], rt.m[6]);
    std::swap(rt.m[5], rt.m[7]);
    KQMatrix33::Multiply(tmp, r, d);
    KQMatrix33::Multiply(s, tmp, rt);
    float e0 = 0, e1 = 0, e2 = 0;
    ASSERT_TRUE(s.GetEigenvalues(e0, e1, e2));
    // The results come in descending order, whatever their order on the diagonal, which was 1, 2,
    // 5.
    EXPECT_NEAR(e0, 5.0f, 1e-4f);
    EXPECT_NEAR(e1, 2.0f, 1e-4f);
    EXPECT_NEAR(e2, 1.0f, 1e-4f);

    // A threefold eigenvalue is the degenerate case, and it must still be reported as success.
    ASSERT_TRUE(KQMatrix33(3, 0, 0, 0, 3, 0, 0, 0, 3).GetEigenvalues(e0, e1, e2));
    EXPECT_FLOAT_EQ(e0, 3.0f);
    EXPECT_FLOAT_EQ(e2, 3.0f);
    // A rotation about z (not symmetric) has complex roots: refused.
    EXPECT_FALSE(Rotate2D(KQMatrix33(), 1.0f).GetEigenvalues(e0, e1, e2));
}

TEST(MatrixTest, ElementWiseArithmetic) {
    const KQMatrix43 a = mathtest::SampleAffine();
    const KQMatrix43 sum = a + a;
    const KQMatrix43 diff = a - a;
    // The factors cancel, 0.5 * 4 / 2 = 1, and the scalar stands on the left once and on the right
    // once.
    const KQMatrix43 scaled = 0.5f * (a * 4.0f) / 2.0f;
    KQMatrix43 accumulated = a;
    accumulated += a;
    accumulated -= a;
    accumulated *= 3.0f;
    accumulated /= 3.0f;
    for (int i = 0; i < 12; ++i) {
        // Adding a float to itself and doubling it are both exact, so equality is asked for here,
        // while the chains with a factor 3 may round.
        EXPECT_EQ(sum.m[i], 2.0f * a.m[i]);
        EXPECT_EQ(diff.m[i], 0.0f);
        EXPECT_FLOAT_EQ(scaled.m[i], a.m[i]);
        EXPECT_FLOAT_EQ(accumulated.m[i], a.m[i]);
    }
    const KQMatrix m = mathtest::SampleMatrix();
    const KQMatrix n = (m + m - m) * 2.0f / 4.0f;
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(n.m[i], 0.5f * m.m[i]);
    EXPECT_FLOAT_EQ((2.0f * m).m[5], 6.0f);
    EXPECT_FLOAT_EQ((KQMatrix33(a) / 2.0f).m[4], 1.0f);

    EXPECT_TRUE(m.IsValid());
    KQMatrix bad = m;
    bad.Set(2, 2, NAN);
    EXPECT_FALSE(bad.IsValid());
    KQMatrix43 badA = a;
    // The last of the twelve floats, so a check that stops before the translation row would miss
    // it. Infinity counts as invalid just as NaN does.
    badA.m[11] = INFINITY;
    EXPECT_FALSE(badA.IsValid());
    EXPECT_TRUE(KQMatrix33().IsValid());
}

TEST(MatrixTest, WholeMatrixSetters) {
    mathtest::ExpectNear(KQMatrix().SetRotationZ(kKQHalfPi).TransformPoint(KQVector3(1, 0, 0)), 0, 1, 0, 1e-6);
    mathtest::ExpectNear(KQMatrix43().SetRotationZ(kKQHalfPi).TransformPoint(KQVector3(1, 0, 0)), 0, 1, 0, 1e-6);
    mathtest::ExpectNear(KQMatrix43().SetRotationX(0.4f).m, 3, D3::RotX(0.4), 1e-6);
    mathtest::ExpectNear(KQMatrix().SetRotationY(0.4f).m, 4, D3::RotY(0.4), 1e-6);
    // Starts from a filled matrix on purpose: SetTranslation has to replace everything, and any
    // element left over would move the result away from (2, 3, 4). The same goes for SetScale
    // below.
    KQMatrix t = mathtest::SampleMatrix();
    t.SetTranslation(KQVector3(1, 2, 3));
    mathtest::ExpectNear(t.TransformPoint(KQVector3(1, 1, 1)), 2, 3, 4, 0);
    KQMatrix43 s = mathtest::SampleAffine();
    s.SetScale(2, 3, 4);
    mathtest::ExpectNear(s.TransformPoint(KQVector3(1, 1, 1)), 2, 3, 4, 0);
    KQMatrix z = mathtest::SampleMatrix();
    for (float v : z.Zero().m) EXPECT_EQ(v, 0.0f);
    mathtest::ExpectNear(TranslateZ(KQMatrix(), 2.0f).TransformPoint(KQVector3(0, 0, 0)), 0, 0, 2, 0);
    // The free functions return the changed matrix; adding 1 along x takes the translation (4, -2,
    // 7) to (5, -2, 7).
    mathtest::ExpectNear(TranslateX(mathtest::SampleAffine(), 1.0f).GetTranslation(), 5, -2, 7, 0);
}

TEST(MatrixTest, TextFormsWriteAndReadBack) {
    std::ostringstream out;
    out << KQMatrix();
    EXPECT_EQ(out.str(), "[<1,0,0,0>,<0,1,0,0>,<0,0,1,0>,<0,0,0,1>]");
    out.str("");
    out << KQMatrix43() << KQMatrix33();
    EXPECT_EQ(out.str(), "[<1,0,0>,<0,1,0>,<0,0,1>,<0,0,0>][<1,0,0>,<0,1,0>,<0,0,1>]");

    // The X after the closing bracket shows where reading stops: the bracket has to be consumed
    // and the character after it left in the stream.
    std::istringstream in("[<1,2,3>,<4,5,6>,<7,8,9>]X");
    KQMatrix33 t;
    in >> t;
    for (int i = 0; i < 9; ++i) EXPECT_EQ(t.m[i], static_cast<float>(i + 1));
    EXPECT_EQ(static_cast<char>(in.peek()), 'X');

    const KQMatrix43 a = mathtest::SampleAffine();
    std::stringstream round;
    round << a;
    KQMatrix43 b;
    round >> b;
    // Exact equality can be asked for because the sample elements, such as 0.25 and -0.75, are
    // short decimals that come through the text unrounded.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b.m[i], a.m[i]);

    // A short text fills what it holds and leaves the rest as it was.
    std::istringstream partial("[<5,6");
    KQMatrix m;
    partial >> m;
    // The text gives two numbers. The 0 and 1 checked after them come from the identity m was
    // constructed with, so a failed read must not clear or overwrite them.
    EXPECT_EQ(m(0, 0), 5.0f);
    EXPECT_EQ(m(0, 1), 6.0f);
    EXPECT_EQ(m(0, 2), 0.0f);
    EXPECT_EQ(m(3, 3), 1.0f);
}

TEST(MatrixTest, BinaryFormIsFortyEightRawBytes) {
    const KQMatrix43 a = mathtest::SampleAffine();
    std::stringstream stream;
    KQWriteMatrix43(stream, &a);
    // Twelve floats of four bytes each, with no header or separators. Data already stored in this
    // form can be read only while the size and order stay the same.
    EXPECT_EQ(stream.str().size(), 48u);
    KQMatrix43 b;
    KQReadMatrix43(stream, &b);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b.m[i], a.m[i]);
}

}  // namespace
