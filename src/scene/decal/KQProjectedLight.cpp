/*
 * Turns a projector's placement into clipping planes and texture coordinates for three modes:
 * parallel, perspective and surface. UpdateTransform derives the world-space axes, points and
 * planes, which IsSphereOutside tests. SetObjectTransform then carries the axes and points into
 * one object's space and prepares the texture mapping, so it has to follow UpdateTransform and be
 * repeated for each object. GetTexCoord reads that mapping and takes points in object space. In
 * surface mode the mapping depends on the triangle, so SetupSurface must accept a triangle before
 * its points are mapped.
 */
#include "scene/decal/KQProjectedLight.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/math/KQFastMath.h"

namespace {

// UpdateTransform reads the rotation by rows: row 0 is the direction, row 1 the height axis and
// row 2 the width axis.
KQVector3 Row(const KQMatrix33& m, int row) { return KQVector3(m.At(row, 0), m.At(row, 1), m.At(row, 2)); }

}  // namespace

// Gives the zero vector when there is no usable direction. The negated comparison also catches a
// NaN length, which a plain less-than test would let through.
KQVector3 KQProjectedLight::SafeUnit(const KQVector3& v) {
    const float lengthSquared = v.LengthSquared();
    if (!(lengthSquared >= FLT_EPSILON_SQUARED) || !std::isfinite(lengthSquared)) {
        return KQVector3(0.0f, 0.0f, 0.0f);
    }
    return v * (1.0f / std::sqrt(lengthSquared));
}

KQProjectedLight::KQProjectedLight() { KQLight::SetType(kLightProjected); }

// Copies the projection settings alone. The base light, the transform, and the planes and mapping
// derived from them keep this object's values, so a new size or mode takes effect after
// UpdateTransform and SetObjectTransform run again.
KQProjectedLight& KQProjectedLight::operator=(const KQProjectedLight& other) {
    if (this == &other) return *this;
    mProjectionMode = other.mProjectionMode;
    mFacingTest = other.mFacingTest;
    mClipTest = other.mClipTest;
    mTexture = other.mTexture;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mNearDistance = other.mNearDistance;
    mFarDistance = other.mFarDistance;
    mUseOwnFacingThreshold = other.mUseOwnFacingThreshold;
    mOwnFacingThreshold = other.mOwnFacingThreshold;
    return *this;
}

// The base call comes first because the rest reads mWorldTransform, and the planes come last
// because they are built from the axes and points set here.
void KQProjectedLight::UpdateTransform() {
    KQInstanceObject::UpdateTransform();
    const KQTransform& world = mWorldTransform;
    const KQMatrix33& rotation = world.GetRotation();
    SetDirection(Row(rotation, 0));
    mWorldHeightAxis = Row(rotation, 1);
    mWorldWidthAxis = Row(rotation, 2);
    mWorldUnitPoint = world.TransformPoint(mLocalUnitPoint);
    mWorldPosition = world.TransformPoint(mLocalOrigin);
    for (std::size_t i = 0; i < mWorldAxis.size(); ++i) mWorldAxis[i] = world.Rotate(mLocalAxis[i]);
    SetPosition(mWorldPosition);
    UpdateClippingPlanes();
}

void KQProjectedLight::SetObjectTransform(const KQTransform& objectTransform) {
    mObjectDirection = objectTransform.InverseRotate(GetDirection());
    mObjectHeightAxis = objectTransform.InverseRotate(mWorldHeightAxis);
    mObjectWidthAxis = objectTransform.InverseRotate(mWorldWidthAxis);
    for (std::size_t i = 0; i < mObjectAxis.size(); ++i) mObjectAxis[i] = objectTransform.InverseRotate(mWorldAxis[i]);
    const float scale = objectTransform.GetScale();
    // Sizes shrink as the object grows: a width of 4 on an object scaled by 2 is 2 in object
    // space. A scale of zero counts as 1 to keep the division finite.
    const float inverseScale = scale != 0.0f ? 1.0f / scale : 1.0f;
    mObjectScale = scale != 0.0f ? scale : 1.0f;
    if (scale != 0.0f) {
        mObjectUnitPoint = objectTransform.InverseTransformPoint(mWorldUnitPoint);
        mObjectPosition = objectTransform.InverseTransformPoint(mWorldPosition);
    } else {
        // With a zero scale there is nothing to divide out, so the points are just moved and
        // rotated into the object's frame.
        mObjectUnitPoint = objectTransform.InverseRotate(mWorldUnitPoint - objectTransform.GetPosition());
        mObjectPosition = objectTransform.InverseRotate(mWorldPosition - objectTransform.GetPosition());
    }
    mObjectWidth = mWidth * inverseScale;
    mObjectHeight = mHeight * inverseScale;
    UpdateTexGen();
}

// Fills six planes whose normals point into the volume. The sides run along the line from the
// position to the unit point, so they lean when that point is off the axis, while near and far are
// measured along axisX. With f, height and width along x, y and z, n is +z and m is +y, so planes
// 0 and 1 keep z within half the width of the unit point.
void KQProjectedLight::BuildParallelPlanes(KQPlane* planes, const KQVector3& position, const KQVector3& unitPoint,
                                           const KQVector3& heightAxis, const KQVector3& widthAxis,
                                           const KQVector3& axisX, float width, float height, float nearDistance,
                                           float farDistance) {
    const KQVector3 f = SafeUnit(unitPoint - position);
    const KQVector3 n = f.Cross(heightAxis);
    const KQVector3 m = n.Cross(f);
    planes[0] = PlaneThrough(n, unitPoint - widthAxis * (width * 0.5f));
    planes[1] = PlaneThrough(-n, unitPoint + widthAxis * (width * 0.5f));
    planes[2] = PlaneThrough(-m, unitPoint + heightAxis * (height * 0.5f));
    planes[3] = PlaneThrough(m, unitPoint - heightAxis * (height * 0.5f));
    planes[4] = PlaneThrough(axisX, position + axisX * nearDistance);
    planes[5] = PlaneThrough(-axisX, position + axisX * farDistance);
}

// Writes planes 0 to 3 and leaves near and far to the caller. Each side holds the ray from the
// position to the middle of one edge, plus the axis along that edge. The order of each cross
// product turns the normal inward: from the origin with the unit point at (1,0,0) and width 2,
// plane 0 faces along (1,0,1).
void KQProjectedLight::BuildPerspectiveSides(KQPlane* planes, const KQVector3& position, const KQVector3& unitPoint,
                                             const KQVector3& axisY, const KQVector3& axisZ, float width,
                                             float height) {
    const KQVector3 c0 = unitPoint - axisZ * (width * 0.5f);
    const KQVector3 c1 = unitPoint + axisZ * (width * 0.5f);
    const KQVector3 c2 = unitPoint + axisY * (height * 0.5f);
    const KQVector3 c3 = unitPoint - axisY * (height * 0.5f);
    const KQVector3 e0 = SafeUnit(c0 - position);
    const KQVector3 e1 = SafeUnit(c1 - position);
    const KQVector3 e2 = SafeUnit(c2 - position);
    const KQVector3 e3 = SafeUnit(c3 - position);
    planes[0] = PlaneThrough(SafeUnit(e0.Cross(axisY)), c0);
    planes[1] = PlaneThrough(SafeUnit(axisY.Cross(e1)), c1);
    planes[2] = PlaneThrough(SafeUnit(e2.Cross(axisZ)), c2);
    planes[3] = PlaneThrough(SafeUnit(axisZ.Cross(e3)), c3);
}

void KQProjectedLight::UpdateClippingPlanes() {
    switch (mProjectionMode) {
        case kProjectionParallel:
            BuildParallelPlanes(mClippingPlanes.data(), mWorldPosition, mWorldUnitPoint, mWorldHeightAxis,
                                mWorldWidthAxis, mWorldAxis[0], mWidth, mHeight, mNearDistance, mFarDistance);
            break;
        case kProjectionPerspective: {
            // Near and far as in the parallel volume; the four sides meet at the position.
            KQPlane parallel[kNumClippingPlanes];
            BuildParallelPlanes(parallel, mWorldPosition, mWorldUnitPoint, mWorldHeightAxis, mWorldWidthAxis,
                                mWorldAxis[0], mWidth, mHeight, mNearDistance, mFarDistance);
            BuildPerspectiveSides(mClippingPlanes.data(), mWorldPosition, mWorldUnitPoint, mWorldAxis[1],
                                  mWorldAxis[2], mWidth, mHeight);
            mClippingPlanes[4] = parallel[4];
            mClippingPlanes[5] = parallel[5];
            break;
        }
        // Surface mode has no volume; the planes stay as they were and IsSphereOutside uses
        // distances instead.
        case kProjectionSurface:
            break;
        default:
            KQASSERT(0);
            break;
    }
}

void KQProjectedLight::UpdateTexGen() {
    const KQVector3& p = mObjectPosition;
    const KQVector3& u = mObjectUnitPoint;
    switch (mProjectionMode) {
        case kProjectionPerspective: {
            const KQVector3& f = mObjectAxis[0];
            const KQVector3& w = mObjectWidthAxis;
            const KQVector3& h = mObjectHeightAxis;
            // W is f.(p - x), which is negative in front of the projector. U and V carry the same
            // sign through c, so it cancels in the division.
            mRowW.axis = -f;
            mRowW.constant = f.Dot(p);
            const float c = f.Dot(p - u);
            // The object's own width and height, as its positions are in its space.
            const float width = mObjectWidth != 0.0f ? mObjectWidth : 1.0f;
            const float height = mObjectHeight != 0.0f ? mObjectHeight : 1.0f;
            // The two terms make U zero both at the position and at the unit point, hence along
            // the whole line between them. With width 4 and the unit point 10 ahead, c is -10 and
            // cu is -5; a point 2 along the width axis from the unit point gets U = -10 and W =
            // -10, a ratio of 1, the texture's edge.
            const float cu = 2.0f * c / width;
            const float ku = -2.0f * w.Dot(p - u) / width;
            mRowU.axis = w * cu + f * ku;
            mRowU.constant = -(cu * w.Dot(u) + ku * f.Dot(u));
            const float cv = 2.0f * c / height;
            const float kv = -2.0f * h.Dot(p - u) / height;
            mRowV.axis = h * cv + f * kv;
            mRowV.constant = -(cv * h.Dot(u) + kv * f.Dot(u));
            break;
        }
        case kProjectionParallel: {
            const KQVector3& w = mObjectWidthAxis;
            const KQVector3& h = mObjectHeightAxis;
            const KQVector3& f = mObjectDirection;
            const KQVector3 toUnit = u - p;
            const float a = w.Dot(toUnit);
            const float b = h.Dot(toUnit);
            const float d = f.Dot(toUnit);
            const float width = mObjectWidth != 0.0f ? mObjectWidth : 1.0f;
            const float height = mObjectHeight != 0.0f ? mObjectHeight : 1.0f;
            // The rows of S M, S shearing the unit point onto the projection's axis.
            const float shearU = d != 0.0f ? -a / (width * d) : 0.0f;
            const float shearV = d != 0.0f ? -b / (height * d) : 0.0f;
            const KQVector3 r0 = w * (1.0f / width) + f * shearU;
            const KQVector3 r1 = h * (1.0f / height) + f * shearV;
            mTextureMatrix = KQMatrix33(r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, f.x, f.y, f.z);
            mTextureOffset = KQVector3(0.0f, 0.0f, 0.0f);
            break;
        }
        case kProjectionSurface:
            break;
        default:
            KQASSERT(0);
            break;
    }
}

// Returns the texture coordinates in x and y, with v running downwards against the height axis.
// The z part is W in perspective mode, the depth along the direction in parallel mode and 0 in
// surface mode.
KQVector3 KQProjectedLight::GetTexCoord(const KQVector3& point) const {
    switch (mProjectionMode) {
        case kProjectionPerspective: {
            float w = mRowW.Apply(point);
            // A point in the projector's own plane has no projection; keep it finite.
            if (std::fabs(w) < 1e-6f) w = w < 0.0f ? -1e-6f : 1e-6f;
            const float u = mRowU.Apply(point) / w * 0.5f;
            const float v = mRowV.Apply(point) / w * 0.5f;
            return KQVector3(u + 0.5f, 1.0f - (v + 0.5f), w);
        }
        case kProjectionParallel: {
            const KQVector3 t = mTextureMatrix * (point - mObjectPosition) + mTextureOffset;
            return KQVector3(t.x + 0.5f, 1.0f - (t.y + 0.5f), t.z);
        }
        case kProjectionSurface: {
            const KQVector3 s = point - mSurfaceCentre;
            const float width = mObjectWidth != 0.0f ? mObjectWidth : 1.0f;
            const float height = mObjectHeight != 0.0f ? mObjectHeight : 1.0f;
            // The two negations cancel, leaving s.U / width + 0.5: an offset of 1 with width 4
            // gives 0.75.
            const float u = 1.0f - (-(s.Dot(mSurfaceAxisU)) / width + 0.5f);
            const float v = -(s.Dot(mSurfaceAxisV)) / height + 0.5f;
            return KQVector3(u, v, 0.0f);
        }
        default:
            KQASSERT(0);
            return KQVector3(0.0f, 0.0f, 0.0f);
    }
}

bool KQProjectedLight::IsSphereOutside(const KQVector3& worldCentre, float radius) const {
    switch (mProjectionMode) {
        case kProjectionPerspective:
        case kProjectionParallel:
            for (const KQPlane& plane : mClippingPlanes) {
                // Normals point inward, so a negative distance is outside. The margin is twice the
                // radius: a sphere of radius 1 is kept at -1.5 and dropped at -2. False therefore
                // does not prove that the sphere touches the volume.
                if (plane.DistanceTo(worldCentre) <= -2.0f * radius) return true;
            }
            return false;
        case kProjectionSurface: {
            const float d = std::sqrt(worldCentre.DistanceSquared(mWorldPosition));
            // Both limits must be passed, so the larger of width and height decides.
            return d > mWidth + radius && d > mHeight + radius;
        }
        default:
            KQASSERT(0);
            return false;
    }
}

// True means the triangle is to be skipped. The surface axes are then still those of an earlier
// triangle, so GetTexCoord must not be used for this one. Perspective and parallel modes need no
// setup and return false.
bool KQProjectedLight::SetupSurface(const KQVector3& p0, const KQVector3& p1, const KQVector3& p2,
                                    const KQVector3& normal) {
    if (mProjectionMode == kProjectionPerspective || mProjectionMode == kProjectionParallel) return false;
    if (mProjectionMode != kProjectionSurface) {
        KQASSERT(0);
        return false;
    }
    const KQVector3 r = SafeUnit(p1 - p0);
    const KQVector3 s = SafeUnit(p2 - p0);
    const KQVector3 q = p0 - mObjectPosition;
    const double a = r.Dot(r), b = r.Dot(s), c = s.Dot(s), d = r.Dot(q), e = s.Dot(q);
    // Solves for the point of the triangle's plane nearest the projector, which may lie outside
    // the triangle itself. For corners (0,0,0), (4,0,0), (0,2,0) and a projector at (1,1,5), m and
    // n are both 1 and the centre is (1,1,0). A degenerate triangle has no positive determinant
    // and uses p0.
    const double det = a * c - b * b;
    double m = 0.0, n = 0.0;
    if (det > 0.0) {
        m = (b * e - c * d) / det;
        n = (b * d - a * e) / det;
    }
    mSurfaceCentre = p0 + r * static_cast<float>(m) + s * static_cast<float>(n);

    KQVector3 forward = mSurfaceCentre - mObjectPosition;
    // A projector almost on the centre gives no reliable direction, so the triangle's normal
    // stands in.
    if (std::fabs(forward.x) <= 0.01f && std::fabs(forward.y) <= 0.01f && std::fabs(forward.z) <= 0.01f) {
        forward = normal;
    }
    forward = SafeUnit(forward);
    // Looking along the normal means seeing the triangle from behind.
    if (mFacingTest == 1 && forward.Dot(normal) > 0.0f) return true;
    // Object space throughout: the distance and the width are both the object's.
    if (mClipTest == 1 && std::sqrt(mSurfaceCentre.DistanceSquared(mObjectPosition)) > mObjectWidth * 0.5f) {
        return true;
    }
    const float ax = std::fabs(forward.x), ay = std::fabs(forward.y), az = std::fabs(forward.z);
    const bool zLargest = az >= ax && az >= ay;
    // The helper axis must not be parallel to forward, or the cross product would vanish and u
    // would be 0.5 everywhere. A forward of (0,0,-1) takes the x axis and gives U = (0,-1,0) and V
    // = (1,0,0).
    const KQVector3 auxiliary = zLargest ? KQVector3(1.0f, 0.0f, 0.0f) : KQVector3(0.0f, 0.0f, 1.0f);
    mSurfaceForward = forward;
    mSurfaceAxisU = SafeUnit(forward.Cross(auxiliary));
    mSurfaceAxisV = SafeUnit(mSurfaceAxisU.Cross(forward));
    return false;
}
