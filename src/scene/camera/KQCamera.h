// KQCamera: the view every draw goes through: eye and axes, perspective or orthographic
// projection, viewport, matrices, six frustum planes, up to 200 occluders and the
// accumulator of blended drawables. Call UpdateMatrices after changing view or projection;
// a subtree walker that passes a plane record to TestSphere/TestBox must RestorePlanes it.
#pragma once

#include <atomic>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQMatrix.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQPlane.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "render/debug/KQDebugDraw.h"
#include "scene/camera/KQAccumulator.h"

class KQOccluder;

// Pixel rectangle of a viewport.
struct KQViewportRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::int32_t GetX() const { return x; }
    std::int32_t GetY() const { return y; }
    std::int32_t GetWidth() const { return width; }
    std::int32_t GetHeight() const { return height; }
};

// Results of the camera's own sphere and box tests (the free plane tests use another code).
enum KQCameraCull : int {
    kCull_Inside = 0,
    kCull_Outside = 1,  // outside a plane or hidden by an occluder
    kCull_Crossing = 2,
};

// The console variable "PixelSizeEnable": ComputePixelSize answers the largest float while off.
extern bool gPixelSizeEnable;

class KQCamera {
public:
    static constexpr std::uint32_t kMaxOccluders = 200;

    // Eye at the origin looking along +x with z up, 90 degree field of view, aspect 4/3,
    // near 0.1, far 300, viewport (0, 0, 639, 479), identity matrices, default planes.
    KQCamera();
    KQCamera(const KQCamera&) = delete;
    KQCamera& operator=(const KQCamera&) = delete;

    // View set-up; none of these rebuilds the matrices.
    void SetPosition(const KQVector3& position) {
        mPosition = position;
        ViewChanged();
    }
    // Stored as given (no normalisation).
    void SetAxes(const KQVector3& forward, const KQVector3& right, const KQVector3& up);
    // Forward = direction normalised, right = forward x upHint normalised, up = right x forward.
    void SetView(const KQVector3& eye, const KQVector3& direction, const KQVector3& upHint);
    void LookAt(const KQVector3& eye, const KQVector3& target, const KQVector3& upHint);
    // The axes by the matrix's 3x3 part, the position as a point.
    void TransformBy(const KQMatrix& matrix);
    void RotateBy(const KQMatrix33& rotation);

    // Projection set-up.
    void SetPerspectiveFov(float fieldOfView, float aspect, float nearPlane, float farPlane);
    // Field of view from the window width at the near plane.
    void SetPerspective(float width, float height, float nearPlane, float farPlane);
    // The field-of-view member holds the view width in orthographic mode.
    void SetOrthographic(float width, float height, float nearPlane, float farPlane);
    void SetFieldOfView(float fieldOfView) { mFieldOfView = fieldOfView; }
    void SetAspect(float aspect) { mAspect = aspect; }
    void SetNearPlane(float nearPlane) { mNearPlane = nearPlane; }
    void SetFarPlane(float farPlane) { mFarPlane = farPlane; }
    void SetViewport(const KQViewportRect& viewport) {
        mViewport = viewport;
        ViewChanged();
    }
    const KQViewportRect& GetViewport() const { return mViewport; }

    // View matrix, projection, view-projection and the six frustum planes.
    void UpdateMatrices();

    const KQVector3& GetPosition() const { return mPosition; }
    const KQVector3& GetForward() const { return mForward; }
    const KQVector3& GetUp() const { return mUp; }
    const KQVector3& GetRight() const { return mRight; }
    bool IsOrthographic() const { return mOrthographic != 0; }
    float GetFieldOfView() const { return mFieldOfView; }
    float GetAspect() const { return mAspect; }
    float GetNearPlane() const { return mNearPlane; }
    float GetFarPlane() const { return mFarPlane; }
    float GetViewLeft() const { return mViewLeft; }
    float GetViewRight() const { return mViewRight; }
    float GetViewTop() const { return mViewTop; }
    float GetViewBottom() const { return mViewBottom; }
    const KQMatrix& GetViewMatrix() const { return mViewMatrix; }
    const KQMatrix& GetProjectionMatrix() const { return mProjectionMatrix; }
    // The view and projection as the renderer's debug drawing takes them.
    KQDebugCamera GetDebugCamera() const { return KQDebugCamera{mViewMatrix, mProjectionMatrix}; }
    const KQMatrix& GetViewProjectionMatrix() const { return mViewProjectionMatrix; }
    // A number for the eye position, the viewport and the view-projection matrix: it
    // changes with every change to any of them, and no two changes of any cameras take the
    // same number, so whatever was worked out from those three at one number still holds
    // while a camera has that number.
    std::uint64_t GetViewRevision() const { return mViewRevision; }
    // Index 0-5: left, right, top, bottom, near, far (normals out of the frustum).
    const KQPlane& GetFrustumPlane(int index) const;
    bool IsPlaneEnabled(int index) const { return index >= 0 && index < 6 && (mEnabledPlanes >> index & 1u) != 0; }
    KQAccumulator* GetAccumulator() const { return mAccumulator; }
    void SetAccumulator(KQAccumulator* accumulator) { mAccumulator = accumulator; }

    // 0 inside, 1 outside or hidden, 2 crossing (KQCameraCull). With a record (six bytes),
    // the planes the volume lies wholly inside are noted in it and switched off until
    // RestorePlanes. A sphere touching a plane from outside (distance = radius) crosses.
    int TestSphere(const KQBoundingSphere& sphere, std::uint8_t* planeRecord = nullptr);
    int TestBox(const KQBoundbox& box, std::uint8_t* planeRecord = nullptr);
    // TestSphere(sphere) == kCull_Outside without working out inside or crossing, for every
    // cull that asks no more. Inline: a caller culling many small things in a row (bullet
    // holes, tracers) keeps the planes in registers.
    bool IsSphereOutside(const KQBoundingSphere& sphere) {
        const KQVector3& center = sphere.GetCenter();
        const float radius = sphere.GetRadius();
#if defined(__SSE2__)
        // The planes' distances as TestSphere sums them: outside when the centre lies
        // farther than the radius beyond an enabled plane.
        const __m128 x = _mm_set1_ps(center.x), y = _mm_set1_ps(center.y), z = _mm_set1_ps(center.z);
        const __m128 r = _mm_set1_ps(radius);
        std::uint32_t outside = 0;
        for (int half = 0; half < 2; ++half) {
            const int at = 4 * half;
            __m128 distance = _mm_add_ps(_mm_mul_ps(_mm_load_ps(&mPlaneRows[0][at]), x),
                                         _mm_mul_ps(_mm_load_ps(&mPlaneRows[1][at]), y));
            distance = _mm_add_ps(distance, _mm_mul_ps(_mm_load_ps(&mPlaneRows[2][at]), z));
            distance = _mm_add_ps(distance, _mm_load_ps(&mPlaneRows[3][at]));
            outside |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmplt_ps(r, distance))) << at;
        }
        if (outside & mEnabledPlanes) return true;
#else
        for (int i = 5; i >= 0; --i) {
            if ((mEnabledPlanes >> i & 1u) && radius < mFrustumPlanes[i].DistanceTo(center)) return true;
        }
#endif
        return mNumberOccluders != 0 && IsSphereOccluded(sphere);
    }
    // True when an occluder hides the sphere.
    bool IsSphereOccluded(const KQBoundingSphere& sphere);
    // Switches on again every plane noted in the record and clears the record.
    void RestorePlanes(std::uint8_t* planeRecord);

    // Not owned. The 201st occluder is refused with an assertion.
    void AddOccluder(KQOccluder* occluder);
    void ClearOccluders() { mNumberOccluders = 0; }
    std::uint32_t GetNumberOccluders() const { return mNumberOccluders; }
    KQOccluder* GetOccluder(std::uint32_t index) const;

    // The sphere's projected diameter in pixels, held to [0, viewport width]; the viewport
    // width when the centre is nearer than the near plane; the largest float while
    // "PixelSizeEnable" is off.
    float ComputePixelSize(const KQBoundingSphere& sphere) const;

    KQVector3 WorldToCamera(const KQVector3& p) const;
    KQVector3 CameraToWorld(const KQVector3& p) const;
    // Near top-right, near top-left, near bottom-left, near bottom-right, then far the same.
    void GetFrustumCorners(KQVector3 corners[8]) const;
    // out = (pixel x, pixel y, depth held to [0, 1], 1). A point at or behind the eye plane
    // (clip w <= 1e-6) answers false with out = (0, 0, 0, 0): it has no place on the screen.
    bool Project(const KQVector3& p, float out[4]) const;
    // From the eye through the centre of the pixel on the near plane; not normalised.
    KQVector3 ScreenToWorldDirection(float x, float y) const;

    // Empties the accumulator (when there is one).
    void BeginAccumulating();
    // Queues a blended drawable; false without an accumulator (the caller draws at once).
    bool Accumulate(IKQAccumulatedDrawable* object, const KQMatrix& worldMatrix, const KQTransform& transform,
                    const KQBoundingSphere& sphere, std::uint32_t shaderMatrixCount, const KQMatrix* shaderMatrices);
    bool HasAccumulator() const { return mAccumulator != nullptr; }
    // Draws what was queued, farthest first, and empties the list.
    void EndAccumulating();

private:
    // Notes the planes (bit i plane i) in the record and switches them off.
    void NotePlanesInside(std::uint32_t planes, std::uint8_t* planeRecord);
    // The result of an all-planes test from its masks (bit i plane i), as the walk from plane 5
    // down gives it: only the planes before the first one the volume lies outside are noted.
    int ResolvePlaneMasks(std::uint32_t outside, std::uint32_t inside, std::uint8_t* planeRecord, bool& crossing);
    void ViewChanged() { mViewRevision = sViewRevisions.fetch_add(1, std::memory_order_relaxed) + 1; }

    static inline std::atomic<std::uint64_t> sViewRevisions{0};
    std::uint64_t mViewRevision = sViewRevisions.fetch_add(1, std::memory_order_relaxed) + 1;
    KQAccumulator* mAccumulator = &gDefaultAccumulator;
    std::int32_t mOrthographic = 0;
    KQVector3 mPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mForward{1.0f, 0.0f, 0.0f};
    KQVector3 mUp{0.0f, 0.0f, 1.0f};
    KQVector3 mRight{0.0f, -1.0f, 0.0f};
    float mFieldOfView = 1.5707964f;
    float mAspect = 1.3333334f;
    float mViewLeft = -0.1f;
    float mViewRight = 0.1f;
    float mViewTop = 0.1f;
    float mViewBottom = -0.1f;
    float mNearPlane = 0.1f;
    float mFarPlane = 300.0f;
    KQViewportRect mViewport{0, 0, 639, 479};
    KQMatrix mViewMatrix;
    KQMatrix mProjectionMatrix;
    KQMatrix mViewProjectionMatrix;
    KQPlane mFrustumPlanes[6];
    // The six planes' normal x, y, z and d, each row one float a plane (two unused), for
    // the sphere test's four planes at once.
    alignas(16) float mPlaneRows[4][8] = {};
    // Bit i: plane i takes part in the tests (a volume lying wholly inside it switches it off
    // for what lies inside that volume).
    std::uint32_t mEnabledPlanes = 0x3Fu;
    KQArray<KQOccluder*> mOccluders{4};
    std::uint32_t mNumberOccluders = 0;
};
