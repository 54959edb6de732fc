/*
 * Collects shapes in a fixed array and draws them through a camera, leaving out those whose
 * bounding sphere lies outside the view. The adding methods reduce each request to Shape records,
 * whose kind decides what mA, mB and mRadius mean. Centre, Reach and Draw switch on that kind and
 * must agree on those meanings. Drawing leaves the array as it is, so the same shapes can go
 * through several cameras until the count is cleared.
 */
#include "simulation/SimDebugShapes.h"

#include <cmath>

#include "core/math/KQMatrix.h"
#include "core/math/KQTransform.h"
#include "render/IKQRenderer.h"
#include "render/debug/KQDebugDraw.h"

namespace {

// The six planes of a camera's view volume (depth 0 to 1 after the divide), each with its
// normal pointing inwards and of unit length: a point p is inside a plane when
// n.p + d >= 0.
struct ViewPlanes {
    float mPlanes[6][4];

    // A point is a row vector here, so column c of view times projection yields clip component c.
    // The bounds -w <= x <= w become column 3 plus or minus column 0 being at least zero, and y
    // works the same way. Depth runs from 0 to w, so its near plane is column 2 alone.
    explicit ViewPlanes(const KQDebugCamera& camera) {
        const KQMatrix m = camera.view * camera.projection;
        const auto column = [&m](int c, int r) { return m(r, c); };
        for (int r = 0; r < 4; ++r) {
            mPlanes[0][r] = column(3, r) + column(0, r);
            mPlanes[1][r] = column(3, r) - column(0, r);
            mPlanes[2][r] = column(3, r) + column(1, r);
            mPlanes[3][r] = column(3, r) - column(1, r);
            mPlanes[4][r] = column(2, r);
            mPlanes[5][r] = column(3, r) - column(2, r);
        }
        // The offset is divided along with the normal, which makes the plane's value a true
        // distance that MaySee can compare with a radius: (0, 0, 2, 4) becomes (0, 0, 1, 2). A
        // normal of zero length is left alone to avoid dividing by zero.
        for (float (&plane)[4] : mPlanes) {
            const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
            if (length > 0.0f)
                for (float& value : plane) value /= length;
        }
    }

    // False when the sphere lies wholly outside one of the planes.
    bool MaySee(const KQVector3& centre, float radius) const {
        // With radius 2, a centre 1.5 outside a plane gives -1.5 and is kept, since part of the
        // sphere reaches in; one 2.5 outside is rejected.
        for (const float (&plane)[4] : mPlanes)
            if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] < -radius) return false;
        // A sphere beyond a corner of the volume can still pass all six tests; that costs one
        // needless draw and hides nothing.
        return true;
    }
};

}  // namespace

KQVector3 SimDebugShapes::Centre(const Shape& shape) {
    switch (shape.mKind) {
        case Kind::kSphere: return shape.mA;
        // A cylinder's mB is an offset, not a point: a base at z 10 with height 4 has its centre
        // at z 12.
        case Kind::kCylinder: return shape.mA + KQVector3(0.0f, 0.0f, shape.mB.z * 0.5f);
        default: return (shape.mA + shape.mB) * 0.5f;
    }
}

float SimDebugShapes::Reach(const Shape& shape) {
    switch (shape.mKind) {
        case Kind::kSphere: return shape.mRadius;
        case Kind::kCylinder: {
            const float half = shape.mB.z * 0.5f;
            // The farthest points are on the rims, so radius and half height form a right
            // triangle: radius 3 and height 8 give 5.
            return std::sqrt(shape.mRadius * shape.mRadius + half * half);
        }
        case Kind::kCylinderBetween: {
            const float half = (shape.mB - shape.mA).Length() * 0.5f;
            return std::sqrt(shape.mRadius * shape.mRadius + half * half);
        }
        default: return (shape.mB - shape.mA).Length() * 0.5f;
    }
}

SimDebugShapes& SimDebugShapes::Get() {
    static SimDebugShapes shapes;
    return shapes;
}

void SimDebugShapes::Add(const Shape& shape) {
    // mCount stays at or below kMaxShapes, which keeps Draw's loop inside the array.
    if (mCount < kMaxShapes) mShapes[mCount++] = shape;
}

void SimDebugShapes::AddSphere(const KQVector3& centre, float radius, std::uint32_t colour) {
    // A sphere has no second point, so the centre fills mB as well and goes unread.
    Add({Kind::kSphere, centre, centre, radius, colour});
}

void SimDebugShapes::AddBox(const KQVector3& a, const KQVector3& b, std::uint32_t colour) {
    Add({Kind::kBox, a, b, 0.0f, colour});
}

void SimDebugShapes::AddLine(const KQVector3& a, const KQVector3& b, std::uint32_t colour) {
    Add({Kind::kLine, a, b, 0.0f, colour});
}

void SimDebugShapes::AddCylinder(const KQVector3& base, float radius, float height, std::uint32_t colour) {
    Add({Kind::kCylinder, base, KQVector3(0.0f, 0.0f, height), radius, colour});
}

void SimDebugShapes::AddCylinderBetween(const KQVector3& a, const KQVector3& b, float radius, std::uint32_t colour) {
    // Draw divides by the segment's length, so a segment shorter than 0.0001 (1e-8 squared) must
    // not enter the pool.
    if ((b - a).LengthSquared() < 1e-8f) return;
    Add({Kind::kCylinderBetween, a, b, radius, colour});
}

void SimDebugShapes::AddCross(const KQVector3& centre, float length, std::uint32_t colour) {
    // A cross takes up to three entries of the pool, and with one slot left only its x line is
    // kept.
    const float half = length * 0.5f;
    AddLine(centre - KQVector3(half, 0.0f, 0.0f), centre + KQVector3(half, 0.0f, 0.0f), colour);
    AddLine(centre - KQVector3(0.0f, half, 0.0f), centre + KQVector3(0.0f, half, 0.0f), colour);
    AddLine(centre - KQVector3(0.0f, 0.0f, half), centre + KQVector3(0.0f, 0.0f, half), colour);
}

void SimDebugShapes::Draw(IKQRenderer& renderer, const KQDebugCamera& camera) const {
    const KQTransform identity;
    const ViewPlanes view(camera);
    for (std::uint32_t i = 0; i < mCount; ++i) {
        const Shape& shape = mShapes[i];
        // What the view cannot show is not drawn (a prone soldier's ground probes below and
        // behind his camera, say).
        if (!view.MaySee(Centre(shape), Reach(shape))) continue;
        switch (shape.mKind) {
            case Kind::kSphere: renderer.DebugDrawSphere(camera, shape.mA, shape.mRadius, shape.mColour, identity); break;
            case Kind::kBox: renderer.DebugDrawBox(camera, shape.mA, shape.mB, shape.mColour, identity); break;
            case Kind::kLine: renderer.DebugDrawLine(camera, shape.mA, shape.mB, shape.mColour, identity); break;
            case Kind::kCylinder:
                renderer.DebugDrawCylinder(camera, shape.mA, shape.mRadius, shape.mB.z, shape.mColour, identity);
                break;
            case Kind::kCylinderBetween: {
                // The upright cylinder of the segment's length, its z axis turned onto the
                // segment and its base moved to a.
                const KQVector3 way = shape.mB - shape.mA;
                const float length = way.Length();
                const KQVector3 z = way * (1.0f / length);
                // The helper must not be parallel to the segment, or the cross product would be
                // zero and have no direction. An upright segment, z = (0, 0, 1), takes the x axis
                // as helper, giving x = (0, -1, 0) and y = (1, 0, 0).
                const KQVector3 helper = std::fabs(z.z) < 0.9f ? KQVector3(0.0f, 0.0f, 1.0f) : KQVector3(1.0f, 0.0f, 0.0f);
                const KQVector3 x = helper.Cross(z).Normalized();
                // z and x are perpendicular unit vectors, so y already has unit length.
                const KQVector3 y = z.Cross(x);
                KQTransform place;
                // The axes are the matrix's rows, matching the row vectors used for the view, so
                // the cylinder's own z axis lands on the segment.
                place.SetRotation(KQMatrix33(x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z));
                place.SetTranslation(shape.mA);
                renderer.DebugDrawCylinder(camera, KQVector3(0.0f, 0.0f, 0.0f), shape.mRadius, length, shape.mColour,
                                           place);
                break;
            }
        }
    }
}
