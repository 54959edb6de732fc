/*
 * Works out what an occluding shape hides from an eye point and tests spheres and boxes against
 * that space. Constructors call Update, which stores the area, centre and box derived from the
 * shape; GetSolidAngle needs only these, so it can rank occluders before any planes exist.
 * BuildPlanes must then succeed for the current eye: it puts the plane across the shape in slot 0
 * and one plane through the eye for each silhouette edge after it, all with their positive side
 * towards the hidden space. IsSphereHidden and IsBoxHidden read those planes and answer false
 * while mPlanesValid is false.
 */
#include "scene/occluder/KQOccluder.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQFrustumTests.h"
#include "core/math/KQMatrix33.h"
#include "render/KQRenderer.h"
#include "render/KQRendererGlobal.h"
#include "scene/camera/KQCamera.h"

namespace {

// One threshold serves several measures: a cross product's length (twice a triangle's area), a
// distance, and a squared distance, where it stands for 0.001 units.
constexpr float kDegenerate = 1e-6f;

// The plane through a, b and c with normal unit((b - a) x (c - a)); false when the three
// points lie on one line (or two coincide).
bool PlaneThrough(const KQVector3& a, const KQVector3& b, const KQVector3& c, KQPlane& plane) {
    KQVector3 normal = (b - a).Cross(c - a);
    const float length = std::sqrt(normal.LengthSquared());
    // The negated comparison refuses a NaN length as well as a short one; plane is then left
    // untouched.
    if (!(length > kDegenerate)) return false;
    normal *= 1.0f / length;
    plane = KQPlane(normal, -normal.Dot(a));
    return true;
}

// Turns the plane so that the point lies on its positive side.
void FacePoint(KQPlane& plane, const KQVector3& point) {
    if (plane.DistanceTo(point) < 0.0f) plane = KQPlane(-plane.GetNormal(), -plane.GetD());
}

}  // namespace

// Calls the shape's own overrides, so it has to run from a derived constructor once the members
// they read are set. It does not touch mPlanes.
void KQOccluder::Update() {
    mArea = ComputeArea();
    mCenter = ComputeCenter();
    mBoundingBox = ComputeBoundingBox();
}

bool KQOccluder::IsSphereHidden(const KQBoundingSphere& sphere) const {
    if (!mPlanesValid) return false;
    for (const KQPlane& plane : mPlanes) {
        // The distance is signed, so a centre on the eye's side of a plane fails at once. A radius
        // of 2 needs the centre at least 2 units inside every plane.
        if (sphere.GetRadius() > plane.DistanceTo(sphere.GetCenter())) return false;
    }
    return true;
}

bool KQOccluder::IsBoxHidden(const KQBoundbox& box) const {
    if (!mPlanesValid) return false;
    for (const KQPlane& plane : mPlanes) {
        // Outside a plane (0) means wholly on its positive, hidden side.
        if (KQPlaneClassifyBox(plane, box.GetMin(), box.GetMax()) != kClassify_Outside) return false;
    }
    return true;
}

std::uint32_t KQOccluder::GetMemorySize() const {
    return static_cast<std::uint32_t>(sizeof(*this) + mPlanes.Capacity() * sizeof(KQPlane));
}

// --- cone and cylinder ---------------------------------------------------------------

KQConeOccluder::KQConeOccluder(std::int32_t identifier, const KQVector3& basePoint, const KQVector3& axis,
                               float topRadius, float baseRadius, float height)
    : KQConeOccluder(identifier, kOccluder_Cone, basePoint, axis, topRadius, baseRadius, height) {}

KQConeOccluder::KQConeOccluder(std::int32_t identifier, std::int32_t kind, const KQVector3& basePoint,
                               const KQVector3& axis, float topRadius, float baseRadius, float height)
    : KQOccluder(identifier, kind),
      mBasePoint(basePoint),
      mAxis(axis),
      mTopRadius(topRadius),
      mBaseRadius(baseRadius),
      mHeight(height) {
    mPlanes.SetSize(5);
    Update();
}

// The silhouette through the axis is a trapezoid with parallel sides 2a and 2b, so its area is (a
// + b) x height, split here into two terms. Radii 1 and 3 with height 4 give 2 x 4 + 1 x 4 x 2 =
// 16.
float KQConeOccluder::ComputeArea() const {
    const float a = mTopRadius < mBaseRadius ? mTopRadius : mBaseRadius;
    const float b = mTopRadius < mBaseRadius ? mBaseRadius : mTopRadius;
    return (b - a) * mHeight + a * mHeight * 2.0f;
}

KQVector3 KQConeOccluder::ComputeCenter() const { return mBasePoint + mAxis * (mHeight * 0.5f); }

KQBoundbox KQConeOccluder::ComputeBoundingBox() const {
    float r = mTopRadius > mBaseRadius ? mTopRadius : mBaseRadius;
    if (mHeight > r) r = mHeight;
    const KQVector3 half(r, r, r);
    return KQBoundbox(mBasePoint - half, mBasePoint + half);
}

float KQConeOccluder::GetSolidAngle(const KQVector3& eye) const {
    const float distanceSquared = mCenter.DistanceSquared(eye);
    // An eye at the centre sees nothing else: the occluder covers everything.
    if (!(distanceSquared > kDegenerate)) return mArea / kDegenerate;
    return mArea / distanceSquared;
}

bool KQConeOccluder::BuildPlanes(const KQCamera& camera) { return BuildPlanes(camera.GetPosition()); }

bool KQConeOccluder::BuildPlanes(const KQVector3& eye) {
    // Cleared first and set again only at the end, so any early return leaves the occluder hiding
    // nothing, even if some planes were already overwritten.
    mPlanesValid = false;
    // Perpendicular to both the axis and the direction to the eye, so the quad spread along it
    // turns its face to the eye. With a unit axis its length is the eye's distance from the axis
    // line.
    KQVector3 side = (eye - mBasePoint).Cross(mAxis);
    const float sideLength = std::sqrt(side.LengthSquared());
    // The eye on the axis line: no silhouette faces it.
    if (!(sideLength > kDegenerate)) return false;
    side *= 1.0f / sideLength;
    const KQVector3 top = mBasePoint + mAxis * mHeight;
    // The corners go round the quad in order, so each one and the next, with the last joined to
    // the first, form an edge for the loop below.
    KQVector3 p[4] = {mBasePoint - side * mBaseRadius, mBasePoint + side * mBaseRadius, top + side * mTopRadius,
                      top - side * mTopRadius};

    KQPlane quad;
    if (!PlaneThrough(p[0], p[1], p[2], quad)) return false;
    const float eyeDistance = quad.DistanceTo(eye);
    if (std::fabs(eyeDistance) <= kDegenerate) return false;
    // The hidden region lies beyond the quad, away from the eye.
    if (eyeDistance >= 0.0f) quad = KQPlane(-quad.GetNormal(), -quad.GetD());
    const KQVector3 quadCenter = (p[0] + p[1] + p[2] + p[3]) * 0.25f;
    // The eye mirrored through the quad's centre, a point inside the hidden space: an eye at 0 and
    // a centre at 5 give 10. Each edge plane passes through the eye, so this point shows which
    // side is inward.
    const KQVector3 behind = eye + (quadCenter - eye) * 2.0f;

    mPlanes.SetSize(5);
    mPlanes[0] = quad;
    for (int i = 0; i < 4; ++i) {
        KQPlane edge;
        if (!PlaneThrough(eye, p[i], p[(i + 1) % 4], edge)) return false;
        FacePoint(edge, behind);
        mPlanes[static_cast<std::uint32_t>(i) + 1] = edge;
    }
    mPlanesValid = true;
    return true;
}

// --- convex polygon ------------------------------------------------------------------

KQConvexOccluder::KQConvexOccluder(std::int32_t identifier, bool oneSided, KQArray<KQVector3>& corners)
    : KQOccluder(identifier, kOccluder_Convex), mOneSided(oneSided) {
    mPointArray = corners;
    corners.Clear();
    // The size check must come first: the && keeps PlaneThrough from reading corners that are not
    // there. The plane's normal follows the winding of the first three corners.
    mValid = KQVERIFY(mPointArray.Size() >= 3) &&
             KQVERIFY(PlaneThrough(mPointArray[0], mPointArray[1], mPointArray[2], mPolygonPlane));
    if (!mValid) {
        mPointArray.Clear();
        return;
    }
    mPlanes.SetSize(mPointArray.Size() + 1);
    // Needs mPolygonPlane, since ComputeArea measures along its normal; a refused polygon returns
    // before this and keeps area 0.
    Update();
}

// Half the sum of the cross products of neighbouring corners, taken along the normal; the loop is
// closed, so the origin's place does not matter. A square (0,0), (2,0), (2,2), (0,2) sums to 0 + 4
// + 4 + 0 = 8, giving 4.
float KQConvexOccluder::ComputeArea() const {
    const std::uint32_t n = mPointArray.Size();
    if (n < 3) return 0.0f;
    KQVector3 sum(0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 0; i < n; ++i) sum += mPointArray[i].Cross(mPointArray[(i + 1) % n]);
    return sum.Dot(mPolygonPlane.GetNormal()) * 0.5f;
}

// The mean of the corners, which lies inside a convex polygon; BuildPlanes relies on that to find
// the inward side of each edge plane.
KQVector3 KQConvexOccluder::ComputeCenter() const {
    KQVector3 sum(0.0f, 0.0f, 0.0f);
    if (mPointArray.Size() == 0) return sum;
    for (const KQVector3& p : mPointArray) sum += p;
    return sum * (1.0f / static_cast<float>(mPointArray.Size()));
}

KQBoundbox KQConvexOccluder::ComputeBoundingBox() const {
    KQBoundbox box;
    for (const KQVector3& p : mPointArray) box.AddPoint(p);
    return box;
}

float KQConvexOccluder::GetSolidAngle(const KQVector3& eye) const {
    if (!mValid) return 0.0f;
    const KQVector3 l = mCenter - eye;
    const float lengthSquared = l.LengthSquared();
    if (!(lengthSquared > kDegenerate)) return 0.0f;
    // l runs from the eye to the centre, against the normal when the eye is on the normal's side;
    // the minus makes that case positive.
    const float angle = mArea * -l.Dot(mPolygonPlane.GetNormal()) / lengthSquared;
    // BuildPlanes does not look at mOneSided, so the negative value is the only sign to the caller
    // that a one-sided polygon is seen from behind.
    return mOneSided ? angle : std::fabs(angle);
}

bool KQConvexOccluder::BuildPlanes(const KQCamera& camera) { return BuildPlanes(camera.GetPosition()); }

bool KQConvexOccluder::BuildPlanes(const KQVector3& eye) {
    mPlanesValid = false;
    if (!mValid) return false;
    const float eyeDistance = mPolygonPlane.DistanceTo(eye);
    // An eye in the polygon's plane sees it edge on: it hides nothing.
    if (std::fabs(eyeDistance) <= kDegenerate) return false;
    const std::uint32_t n = mPointArray.Size();
    mPlanes.SetSize(n + 1);
    // The eye must end up on the negative side: a plane that already has it there is kept,
    // otherwise both normal and distance are negated.
    mPlanes[0] = eyeDistance < 0.0f ? mPolygonPlane : KQPlane(-mPolygonPlane.GetNormal(), -mPolygonPlane.GetD());
    const KQVector3 behind = eye + (mCenter - eye) * 2.0f;
    for (std::uint32_t k = 0; k < n; ++k) {
        KQPlane edge;
        // Two equal neighbouring corners span no plane with the eye, so they make the whole build
        // fail.
        if (!PlaneThrough(eye, mPointArray[k], mPointArray[(k + 1) % n], edge)) return false;
        FacePoint(edge, behind);
        mPlanes[k + 1] = edge;
    }
    mPlanesValid = true;
    return true;
}

std::uint32_t KQConvexOccluder::GetMemorySize() const {
    return static_cast<std::uint32_t>(sizeof(*this) + mPlanes.Capacity() * sizeof(KQPlane) +
                                      mPointArray.Capacity() * sizeof(KQVector3));
}

void KQConeOccluder::DebugDraw(const KQCamera& camera) const {
    KQASSERT(mAxis.IsUnit());
    if (!gRenderer) return;
    // A frame at the base point whose z (the debug cone's own axis) is the occluder's axis.
    KQTransform frame;
    frame.SetTranslation(mBasePoint);
    const KQVector3 side = mAxis.Cross(KQVector3(0.0f, 0.0f, 1.0f));
    if (side.LengthSquared() > 1e-12f) {
        const KQVector3 c = side.Normalized();
        // c, d and the axis form a right-handed set of unit vectors, since c x d gives the axis
        // back.
        const KQVector3 d = mAxis.Cross(c).Normalized();
        frame.SetRotation(KQMatrix33(c.x, c.y, c.z, d.x, d.y, d.z, mAxis.x, mAxis.y, mAxis.z));
    } else if (mAxis.z < 0.0f) {
        // Straight down: turned half round x.
        frame.SetRotation(KQMatrix33(1.0f, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, -1.0f));
    }
    // The cone is placed at the origin because the frame already carries it to the base point.
    gRenderer->DebugDrawCone(camera.GetDebugCamera(), KQVector3(0.0f, 0.0f, 0.0f), mTopRadius, mBaseRadius, mHeight,
                             kDebugColor, frame);
}

void KQConvexOccluder::DebugDraw(const KQCamera& camera) const {
    KQASSERT(mPointArray.Size() >= 3);
    if (!gRenderer) return;
    const KQDebugCamera debug = camera.GetDebugCamera();
    // Five corners give the triangles 0-1-2, 0-2-3 and 0-3-4. Adding to i rather than subtracting
    // from the unsigned size keeps an empty array from wrapping round.
    for (std::uint32_t i = 1; i + 1 < mPointArray.Size(); ++i) {
        gRenderer->DebugDrawTriangle(debug, mPointArray[0], mPointArray[i], mPointArray[i + 1], kDebugColor,
                                     KQTransform());
    }
}
