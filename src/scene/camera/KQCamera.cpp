/*
 * Keeps a camera's position and axes, derives matrices and frustum planes from them, and uses
 * these for culling, projection and size estimates. The setters leave the matrices alone, so
 * UpdateMatrices has to run after a change before the cull tests, Project or GetFrustumCorners
 * match it. The cull tests share a mask of enabled planes: a volume wholly inside a plane switches
 * it off for the tests that follow, and RestorePlanes switches it on again from the caller's
 * record. Drawables passed to Accumulate wait in the accumulator until EndAccumulating draws them.
 */
#include "scene/camera/KQCamera.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/debug/KQAssert.h"
#include "core/math/KQFrustumTests.h"
#include "frame/perf/IKQPerfLabels.h"
#include "render/KQSavedRenderState.h"
#include "scene/occluder/KQOccluder.h"

// When false, ComputePixelSize answers FLT_MAX for every sphere, which is above any viewport
// width.
bool gPixelSizeEnable = true;

namespace {

// The left-handed off-centre projections: depth 0 at the near plane, 1 at the far plane.
KQMatrix PerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    // Points are row vectors, so the 1 in the third row copies view z into clip w. With zn 1 and
    // zf 101 the depth terms are 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101, which is 1
    // after division by w.
    return KQMatrix(2.0f * zn / (r - l), 0.0f, 0.0f, 0.0f,  //
                    0.0f, 2.0f * zn / (t - b), 0.0f, 0.0f,  //
                    (l + r) / (l - r), (t + b) / (b - t), zf / (zf - zn), 1.0f,  //
                    0.0f, 0.0f, zn * zf / (zn - zf), 0.0f);
}

KQMatrix OrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    // Clip w stays 1, so depth is linear: with zn 1 and zf 101, z = 51 gives 0.51 - 0.01 = 0.5.
    return KQMatrix(2.0f / (r - l), 0.0f, 0.0f, 0.0f,  //
                    0.0f, 2.0f / (t - b), 0.0f, 0.0f,  //
                    0.0f, 0.0f, 1.0f / (zf - zn), 0.0f,  //
                    (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1.0f);
}

// Clip w at or below this has no screen position.
constexpr float kMinClipW = 1e-6f;

}  // namespace

KQCamera::KQCamera() {
    // The slots are made once; adding and clearing occluders never allocates.
    mOccluders.SetSize(kMaxOccluders);
    for (KQOccluder*& slot : mOccluders) slot = nullptr;
}

// Takes the axes as they are. The view matrix and WorldToCamera use plain dot products with them,
// so they need to be unit length and at right angles.
void KQCamera::SetAxes(const KQVector3& forward, const KQVector3& right, const KQVector3& up) {
    mForward = forward;
    mRight = right;
    mUp = up;
}

void KQCamera::SetView(const KQVector3& eye, const KQVector3& direction, const KQVector3& upHint) {
    mPosition = eye;
    ViewChanged();
    mForward = direction.Normalized();
    // The order of the cross products fixes the handedness: direction (0, 5, 0) with hint (0, 0,
    // 1) gives right (1, 0, 0) and up (0, 0, 1). A hint parallel to the direction has a zero cross
    // product and defines no right axis.
    mRight = mForward.Cross(upHint).Normalized();
    // Right and forward are already unit length and perpendicular, so this product needs no
    // normalizing.
    mUp = mRight.Cross(mForward);
}

void KQCamera::LookAt(const KQVector3& eye, const KQVector3& target, const KQVector3& upHint) {
    // The target must differ from the eye, or there is no direction to normalize.
    SetView(eye, target - eye, upHint);
}

void KQCamera::TransformBy(const KQMatrix& matrix) {
    // The axes turn as directions, without the matrix's translation, and only the position moves
    // as a point. Nothing is normalized afterwards, so a matrix with scale would leave axes that
    // are not unit length.
    mRight = matrix.TransformVector(mRight);
    mUp = matrix.TransformVector(mUp);
    mForward = matrix.TransformVector(mForward);
    mPosition = matrix.TransformPoint(mPosition);
    ViewChanged();
}

// Turns the camera in place: the position is not touched.
void KQCamera::RotateBy(const KQMatrix33& rotation) {
    mRight = rotation.Transform(mRight);
    mUp = rotation.Transform(mUp);
    mForward = rotation.Transform(mForward);
}

void KQCamera::SetPerspectiveFov(float fieldOfView, float aspect, float nearPlane, float farPlane) {
    mOrthographic = 0;
    mFieldOfView = fieldOfView;
    mAspect = aspect;
    mNearPlane = nearPlane;
    mFarPlane = farPlane;
}

void KQCamera::SetPerspective(float width, float height, float nearPlane, float farPlane) {
    // Width is measured on the near plane: width 2 with nearPlane 1 gives 2 * atan(1), or 90
    // degrees, and UpdateMatrices gets the half width back as tan(45 degrees) * 1 = 1.
    SetPerspectiveFov(2.0f * std::atan2(width * 0.5f, nearPlane), width / height, nearPlane, farPlane);
}

void KQCamera::SetOrthographic(float width, float height, float nearPlane, float farPlane) {
    mOrthographic = 1;
    // In orthographic mode this field holds the view width, not an angle, so it can be read only
    // together with mOrthographic.
    mFieldOfView = width;
    mAspect = width / height;
    mNearPlane = nearPlane;
    mFarPlane = farPlane;
}

void KQCamera::UpdateMatrices() {
    // Each column holds an axis and minus the position's dot product with it, so a point comes out
    // as (p - position) . axis, the same values as WorldToCamera gives.
    const KQVector4 c0(mRight.x, mRight.y, mRight.z, -mPosition.Dot(mRight));
    const KQVector4 c1(mUp.x, mUp.y, mUp.z, -mPosition.Dot(mUp));
    const KQVector4 c2(mForward.x, mForward.y, mForward.z, -mPosition.Dot(mForward));
    mViewMatrix.SetColumns(c0, c1, c2, KQVector4(0.0f, 0.0f, 0.0f, 1.0f));

    if (mOrthographic == 0) {
        mViewRight = std::tan(mFieldOfView * 0.5f) * mNearPlane;
    } else {
        mViewRight = mFieldOfView * 0.5f;
    }
    // The field of view is horizontal and the height follows from the aspect: 90 degrees, near 1
    // and aspect 2 give right 1 and top 0.5.
    mViewTop = mViewRight / mAspect;
    mViewLeft = -mViewRight;
    mViewBottom = -mViewTop;
    mProjectionMatrix = mOrthographic == 0
                            ? PerspectiveOffCenterLH(mViewLeft, mViewRight, mViewBottom, mViewTop, mNearPlane, mFarPlane)
                            : OrthoOffCenterLH(mViewLeft, mViewRight, mViewBottom, mViewTop, mNearPlane, mFarPlane);
    mViewProjectionMatrix = mViewMatrix * mProjectionMatrix;
    ViewChanged();

    // The plane extraction is given the transposed matrix; a copy is turned so that the member
    // keeps its row-vector layout.
    KQMatrix transposed = mViewProjectionMatrix;
    transposed.Transpose();
    KQExtractFrustumPlanes(transposed, mFrustumPlanes);
    // The same planes stored by component, so that the SSE tests can load x, y, z or d of four
    // planes at once. They must be refilled whenever mFrustumPlanes changes, or the two forms of
    // the tests would disagree.
    for (int i = 0; i < 6; ++i) {
        mPlaneRows[0][i] = mFrustumPlanes[i].GetNormal().x;
        mPlaneRows[1][i] = mFrustumPlanes[i].GetNormal().y;
        mPlaneRows[2][i] = mFrustumPlanes[i].GetNormal().z;
        mPlaneRows[3][i] = mFrustumPlanes[i].GetD();
    }
}

const KQPlane& KQCamera::GetFrustumPlane(int index) const {
    if (index < 0 || index >= 6) {
        KQASSERT(index >= 0 && index < 6);
        // A bad index still gets a valid reference, to plane 0, after the assertion.
        return mFrustumPlanes[0];
    }
    return mFrustumPlanes[index];
}

// Gives the masks the same result as the scalar loops, which walk from plane 5 down and stop at
// the first plane the volume is outside of.
int KQCamera::ResolvePlaneMasks(std::uint32_t outside, std::uint32_t inside, std::uint8_t* planeRecord, bool& crossing) {
    const std::uint32_t enabled = mEnabledPlanes;
    outside &= enabled;
    std::uint32_t walked = enabled;
    // Keeps only the planes above the highest outside one. With all six enabled, outside 000100
    // and inside 101011, walked becomes 111000 and inside 101000, so planes 5 and 3 are noted
    // before the answer is Outside.
    if (outside) walked &= ~((1u << std::bit_width(outside)) - 1u);
    inside &= walked & ~outside;
    // Noting comes before the Outside return, so even a culled volume can have switched planes
    // off, and its record still has to be restored.
    if (planeRecord) NotePlanesInside(inside, planeRecord);
    if (outside) return kCull_Outside;
    // Disabled planes are not in walked and cannot cause a crossing; with every plane off the
    // answer is Inside.
    crossing = (walked & ~inside) != 0;
    return crossing ? kCull_Crossing : kCull_Inside;
}

// Plane normals point out of the frustum. For radius 2, a distance of 3 is outside, -3 is inside
// and 1 is crossing; exactly 2 or -2 still counts as crossing.
int KQCamera::TestSphere(const KQBoundingSphere& sphere, std::uint8_t* planeRecord) {
    const KQVector3& center = sphere.GetCenter();
    const float radius = sphere.GetRadius();
    bool crossing = false;
#if defined(__SSE2__)
    // Every plane's distance at once, each summed as DistanceTo sums it (x, y and z terms in
    // order, then d), so the bits and the comparisons are the same; bit i of a mask is plane i.
    const __m128 x = _mm_set1_ps(center.x), y = _mm_set1_ps(center.y), z = _mm_set1_ps(center.z);
    const __m128 r = _mm_set1_ps(radius), minusR = _mm_set1_ps(-radius);
    std::uint32_t outside = 0, inside = 0;
    for (int half = 0; half < 2; ++half) {
        // The second round loads slots 4 to 7, so each row needs eight floats, 16-byte aligned.
        // Slots 6 and 7 are no planes; their bits drop out when ResolvePlaneMasks applies the
        // enabled mask.
        const int at = 4 * half;
        __m128 distance = _mm_add_ps(_mm_mul_ps(_mm_load_ps(&mPlaneRows[0][at]), x),
                                     _mm_mul_ps(_mm_load_ps(&mPlaneRows[1][at]), y));
        distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(&mPlaneRows[2][at]), z));
        distance = _mm_add_ps(distance, _mm_load_ps(&mPlaneRows[3][at]));
        outside |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(r, distance))) << at;
        inside |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(distance, minusR))) << at;
    }
    if (ResolvePlaneMasks(outside, inside, planeRecord, crossing) == kCull_Outside) return kCull_Outside;
#else
    for (int i = 5; i >= 0; --i) {
        if (!(mEnabledPlanes >> i & 1u)) continue;
        const float distance = mFrustumPlanes[i].DistanceTo(center);
        if (radius < distance) return kCull_Outside;
        if (distance < -radius) {
            // Clears only bit i of mEnabledPlanes, which the loop has already passed, so the
            // remaining steps are unaffected.
            if (planeRecord) NotePlanesInside(1u << i, planeRecord);
        } else {
            crossing = true;
        }
    }
#endif
    // Occluders are asked only about volumes the planes let through. A hidden sphere is reported
    // as Outside, though planes may already be noted in the record.
    for (std::uint32_t i = 0; i < mNumberOccluders; ++i) {
        if (mOccluders[i]->IsSphereHidden(sphere)) return kCull_Outside;
    }
    return crossing ? kCull_Crossing : kCull_Inside;
}

// Asks the occluders alone, without looking at the frustum or changing the enabled planes.
bool KQCamera::IsSphereOccluded(const KQBoundingSphere& sphere) {
    for (std::uint32_t i = 0; i < mNumberOccluders; ++i) {
        if (mOccluders[i]->IsSphereHidden(sphere)) return true;
    }
    return false;
}

int KQCamera::TestBox(const KQBoundbox& box, std::uint8_t* planeRecord) {
    bool crossing = false;
#if defined(__SSE2__)
    // Every plane at once, as KQPlaneClassifyBox classifies one: the near corner takes the
    // box's minimum on each axis where the plane's normal is positive and its maximum
    // elsewhere, the far corner the other; their distances are summed as DistanceTo sums
    // them, so the bits and the comparisons are the same. Bit i of a mask is plane i.
    const KQVector3& lo = box.GetMin();
    const KQVector3& hi = box.GetMax();
    const __m128 zero = _mm_setzero_ps();
    const __m128 loX = _mm_set1_ps(lo.x), loY = _mm_set1_ps(lo.y), loZ = _mm_set1_ps(lo.z);
    const __m128 hiX = _mm_set1_ps(hi.x), hiY = _mm_set1_ps(hi.y), hiZ = _mm_set1_ps(hi.z);
    std::uint32_t outside = 0, inside = 0;
    for (int half = 0; half < 2; ++half) {
        const int at = 4 * half;
        const __m128 nx = _mm_load_ps(&mPlaneRows[0][at]), ny = _mm_load_ps(&mPlaneRows[1][at]),
                     nz = _mm_load_ps(&mPlaneRows[2][at]), d = _mm_load_ps(&mPlaneRows[3][at]);
        const __m128 px = _mm_cmpgt_ps(nx, zero), py = _mm_cmpgt_ps(ny, zero), pz = _mm_cmpgt_ps(nz, zero);
        // Selects per lane with bit masks, since each of the four planes may need a different
        // corner.
        const auto pick = [](__m128 positive, __m128 ifPositive, __m128 otherwise) {
            return _mm_or_ps(_mm_and_ps(positive, ifPositive), _mm_andnot_ps(positive, otherwise));
        };
        __m128 nearDistance = _mm_add_ps(_mm_mul_ps(nx, pick(px, loX, hiX)), _mm_mul_ps(ny, pick(py, loY, hiY)));
        nearDistance = _mm_add_ps(_mm_add_ps(nearDistance, _mm_mul_ps(nz, pick(pz, loZ, hiZ))), d);
        __m128 farDistance = _mm_add_ps(_mm_mul_ps(nx, pick(px, hiX, loX)), _mm_mul_ps(ny, pick(py, hiY, loY)));
        farDistance = _mm_add_ps(_mm_add_ps(farDistance, _mm_mul_ps(nz, pick(pz, hiZ, loZ))), d);
        // Take normal (1, 0, 0) and d -10. A box from x 4 to 12 has near distance -6 and far
        // distance 2, so it crosses; one from 4 to 10 has far distance 0 and counts as inside,
        // unlike a sphere that just touches.
        outside |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmpgt_ps(nearDistance, zero))) << at;
        inside |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmple_ps(farDistance, zero))) << at;
    }
    if (ResolvePlaneMasks(outside, inside, planeRecord, crossing) == kCull_Outside) return kCull_Outside;
#else
    for (int i = 5; i >= 0; --i) {
        if (!(mEnabledPlanes >> i & 1u)) continue;
        const int side = KQPlaneClassifyBox(mFrustumPlanes[i], box.GetMin(), box.GetMax());
        if (side == kClassify_Outside) return kCull_Outside;
        if (side == kClassify_Inside) {
            if (planeRecord) NotePlanesInside(1u << i, planeRecord);
        } else {
            crossing = true;
        }
    }
#endif
    for (std::uint32_t i = 0; i < mNumberOccluders; ++i) {
        if (mOccluders[i]->IsBoxHidden(box)) return kCull_Outside;
    }
    return crossing ? kCull_Crossing : kCull_Inside;
}

namespace {
// A record's six bytes as two words, bytes 0-3 and 4-5 (byte i is plane i, 0 or 1), so that
// noting and restoring take no branch: which planes a volume lies inside follows no
// pattern a branch predictor could learn.
static_assert(std::endian::native == std::endian::little);
struct RecordWords {
    std::uint32_t low;
    std::uint16_t high;
};
// memcpy lets the record have any alignment, and the sizes 4 and 2 touch exactly its six bytes.
RecordWords LoadRecord(const std::uint8_t* record) {
    RecordWords words;
    std::memcpy(&words.low, record, 4);
    std::memcpy(&words.high, record + 4, 2);
    return words;
}
void StoreRecord(std::uint8_t* record, const RecordWords& words) {
    std::memcpy(record, &words.low, 4);
    std::memcpy(record + 4, &words.high, 2);
}
// Bits 0-3 of `bits` as bytes 0-3 holding 0 or 1 (the products land apart, so nothing carries).
std::uint32_t BitsToBytes(std::uint32_t bits) { return ((bits & 0xFu) * 0x00204081u) & 0x01010101u; }
// Bytes 0-3 (each 0 or 1) as bits 0-3.
std::uint32_t BytesToBits(std::uint32_t bytes) { return ((bytes & 0x01010101u) * 0x01020408u) >> 24 & 0xFu; }
}  // namespace

// Marks the planes in the caller's record and disables them together, so the record always tells
// what to switch back on. The record must start as zeros, or RestorePlanes would enable planes
// this volume never switched off.
void KQCamera::NotePlanesInside(std::uint32_t planes, std::uint8_t* planeRecord) {
    RecordWords words = LoadRecord(planeRecord);
    // Planes 100001 set byte 0 here through bit 0; the shift by 4 below leaves 10, which sets the
    // second byte of high, byte 5 of the record.
    words.low |= BitsToBytes(planes);
    words.high = static_cast<std::uint16_t>(words.high | BitsToBytes(planes >> 4));
    StoreRecord(planeRecord, words);
    // Whatever lies within this volume is inside these planes too, so its tests can skip them.
    mEnabledPlanes &= ~planes;
}

void KQCamera::RestorePlanes(std::uint8_t* planeRecord) {
    if (!planeRecord) return;
    const RecordWords words = LoadRecord(planeRecord);
    // Only the planes in this record come back. Those switched off by an enclosing volume were not
    // enabled when this one was tested, so they are not in it and stay off.
    mEnabledPlanes |= BytesToBits(words.low) | BytesToBits(words.high) << 4;
    // With the record zeroed, a second restore changes nothing and the record can be used again.
    StoreRecord(planeRecord, RecordWords{0, 0});
}

void KQCamera::AddOccluder(KQOccluder* occluder) {
    constexpr std::uint32_t MAX_OCCLUDERS = kMaxOccluders;
    // A full list drops the new occluder, which costs some culling but never hides anything
    // wrongly.
    if (!KQVERIFY(mNumberOccluders < MAX_OCCLUDERS)) return;
    // Null takes no slot, so the cull loops can use every slot below mNumberOccluders without a
    // check.
    if (!occluder) return;
    mOccluders[mNumberOccluders++] = occluder;
}

KQOccluder* KQCamera::GetOccluder(std::uint32_t index) const {
    return index < mNumberOccluders ? mOccluders[index] : nullptr;
}

float KQCamera::ComputePixelSize(const KQBoundingSphere& sphere) const {
    static KQPerfLabel label("ComputePixelSize");
    KQPerfScope scope(label);
    float result = FLT_MAX;
    if (gPixelSizeEnable) {
        const float viewportSize = static_cast<float>(mViewport.width);
        const KQVector3& center = sphere.GetCenter();
        // A centre on the camera's side of the near plane counts as filling the view; returning
        // here also avoids dividing by a w of 0 or less.
        if (mFrustumPlanes[kFrustum_Near].IsInFront(center)) return viewportSize;
        // The offset runs along the right axis, so both points have the same view depth and differ
        // on screen only sideways.
        const KQVector3 edge = center + mRight * sphere.GetRadius();
        // Only x and w of the two projected points are needed: the terms as a full
        // transform of (point, 1) sums them, in the same order.
        const float* m = mViewProjectionMatrix.m;
        const auto clipX = [m](const KQVector3& p) { return p.x * m[0] + p.y * m[4] + p.z * m[8] + 1.0f * m[12]; };
        const auto clipW = [m](const KQVector3& p) { return p.x * m[3] + p.y * m[7] + p.z * m[11] + 1.0f * m[15]; };
        // Both points lie beyond the near plane here, so both w are positive.
        result = std::fabs(clipX(center) / clipW(center) - clipX(edge) / clipW(edge)) * viewportSize;
        if (result < 0.0f) result = 0.0f;
        if (result > viewportSize) result = viewportSize;
    }
    return result;
}

// Works from the axes and position directly, so it needs no UpdateMatrices; CameraToWorld is its
// inverse while the axes are unit length and perpendicular.
KQVector3 KQCamera::WorldToCamera(const KQVector3& p) const {
    const KQVector3 d = p - mPosition;
    return KQVector3(d.Dot(mRight), d.Dot(mUp), d.Dot(mForward));
}

KQVector3 KQCamera::CameraToWorld(const KQVector3& p) const {
    return mPosition + mRight * p.x + mUp * p.y + mForward * p.z;
}

void KQCamera::GetFrustumCorners(KQVector3 corners[8]) const {
    // Corners run top right, top left, bottom left, bottom right; 0 to 3 are on the near plane,
    // and 4 to 7 are the same corners on the far plane.
    const float xs[4] = {mViewRight, mViewLeft, mViewLeft, mViewRight};
    const float ys[4] = {mViewTop, mViewTop, mViewBottom, mViewBottom};
    // A perspective view widens in proportion to distance: near 1, far 100 and right 0.5 put the
    // far right edge at 50. An orthographic one keeps its size.
    const float k = mOrthographic != 0 ? 1.0f : mFarPlane / mNearPlane;
    for (int i = 0; i < 4; ++i) {
        corners[i] = CameraToWorld(KQVector3(xs[i], ys[i], mNearPlane));
        corners[i + 4] = CameraToWorld(KQVector3(xs[i] * k, ys[i] * k, mFarPlane));
    }
}

bool KQCamera::Project(const KQVector3& p, float out[4]) const {
    const KQVector4 clip = mViewProjectionMatrix.Transform(KQVector4(p.x, p.y, p.z, 1.0f));
    // Written as a negated comparison so that a NaN w is refused too. The output is zeroed, so the
    // caller still gets defined values.
    if (!(clip.w > kMinClipW)) {
        out[0] = out[1] = out[2] = out[3] = 0.0f;
        return false;
    }
    const float inverseW = 1.0f / clip.w;
    const float x = clip.x * inverseW;
    const float y = clip.y * inverseW;
    float z = clip.z * inverseW;
    const float scaleX = static_cast<float>(mViewport.width) * 0.5f;
    const float scaleY = static_cast<float>(mViewport.height) * 0.5f;
    // Maps -1..1 to the viewport: with x 0 and width 800, -1 gives 0, 0 gives 400 and 1 gives 800.
    out[0] = x * scaleX + static_cast<float>(mViewport.x) + scaleX;
    // Clip y grows upward and screen rows grow downward, hence the minus sign.
    out[1] = -y * scaleY + static_cast<float>(mViewport.y) + scaleY;
    // Only depth is clamped. True means that the point has a screen position, not that it is
    // visible: x and y may lie outside the viewport, and a point past the far plane gets depth 1.
    if (z < 0.0f) z = 0.0f;
    if (z > 1.0f) z = 1.0f;
    out[2] = z;
    out[3] = 1.0f;
    return true;
}

KQVector3 KQCamera::ScreenToWorldDirection(float x, float y) const {
    // The half moves from the pixel's corner to its centre: in a viewport 800 wide starting at 0,
    // pixel 0 gives u = 0.5 / 800.
    const float u = (x + 0.5f - static_cast<float>(mViewport.x)) / static_cast<float>(mViewport.width);
    const float v = (y + 0.5f - static_cast<float>(mViewport.y)) / static_cast<float>(mViewport.height);
    const KQVector3 onNear(mViewLeft + u * (mViewRight - mViewLeft), mViewTop - v * (mViewTop - mViewBottom), mNearPlane);
    // The result reaches from the camera position to the near plane and is not normalized.
    return CameraToWorld(onNear) - mPosition;
}

void KQCamera::BeginAccumulating() {
    // Drops entries still waiting from an earlier pass, so they are not drawn in this one.
    if (mAccumulator) mAccumulator->Clear();
}

bool KQCamera::Accumulate(IKQAccumulatedDrawable* object, const KQMatrix& worldMatrix, const KQTransform& transform,
                          const KQBoundingSphere& sphere, std::uint32_t shaderMatrixCount,
                          const KQMatrix* shaderMatrices) {
    // False tells the caller that nothing was deferred, so the drawable will not be drawn at the
    // end of the pass.
    if (!mAccumulator) return false;
    KQAccumulatedObject entry;
    entry.object = object;
    entry.worldMatrix = worldMatrix;
    entry.transform = transform;
    entry.sphere = sphere;
    entry.shaderMatrixCount = shaderMatrixCount;
    // Only the pointer is kept, so the matrices must stay in place until EndAccumulating, while
    // the world matrix, transform and sphere are copied.
    entry.shaderMatrices = shaderMatrices;
    mAccumulator->Add(entry);
    return true;
}

void KQCamera::EndAccumulating() {
    KQPixEvent event("KQCamera::EndAccumulating");
    static KQPerfLabel label("Draw3DScene_EndAccumulating");
    KQPerfScope scope(label);
    // Draw sorts by distance from this camera's current position and empties the list, so the
    // camera should not move before this call.
    if (mAccumulator) mAccumulator->Draw(this);
}
