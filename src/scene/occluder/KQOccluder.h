// Occluders: invisible blockers a level places per room. Each frame the room asks them how
// much of the view they cover (GetSolidAngle), has the chosen ones build the planes of the
// volume they hide from the camera (BuildPlanes), and hands them to the camera, which asks
// IsSphereHidden/IsBoxHidden. An occluder that could not build planes for the last camera
// (eye on a cone's axis or in a polygon's plane) hides nothing until it can.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQBoundbox.h"
#include "core/math/KQBoundingSphere.h"
#include "core/math/KQPlane.h"
#include "core/math/KQVector.h"

class KQCamera;

enum KQOccluderKind : std::int32_t {
    kOccluder_Convex = 0,
    kOccluder_Cylinder = 1,
    kOccluder_Cone = 2,
    kOccluder_Base = 3,
};

class KQOccluder {
public:
    explicit KQOccluder(std::int32_t identifier) : KQOccluder(identifier, kOccluder_Base) {}
    KQOccluder(std::int32_t identifier, std::int32_t kind) : mKind(kind), mIdentifier(identifier) {}
    virtual ~KQOccluder() = default;
    KQOccluder(const KQOccluder&) = delete;
    KQOccluder& operator=(const KQOccluder&) = delete;

    // How much of the view the occluder covers from the eye; larger is better.
    virtual float GetSolidAngle(const KQVector3& eye) const = 0;
    // Area, centre and bounding box from the shape.
    virtual void Update();
    // True when the volume lies wholly on the hidden side of every occluding plane (a
    // sphere touching a plane from the hidden side counts as hidden).
    bool IsSphereHidden(const KQBoundingSphere& sphere) const;
    bool IsBoxHidden(const KQBoundbox& box) const;
    // The occluding planes for the camera's position; false when none can be built from
    // there (the occluder then hides nothing for that camera).
    virtual bool BuildPlanes(const KQCamera& camera) = 0;
    // Draws the occluder for the camera with the renderer's debug shapes, in kDebugColor.
    virtual void DebugDraw(const KQCamera& camera) const = 0;
    virtual std::uint32_t GetMemorySize() const;

    // Opaque yellow (ARGB).
    static constexpr std::uint32_t kDebugColor = 0xFFFFFF00u;

    std::int32_t GetKind() const { return mKind; }
    std::int32_t GetIdentifier() const { return mIdentifier; }
    float GetArea() const { return mArea; }
    const KQVector3& GetCenter() const { return mCenter; }
    const KQBoundbox& GetBoundingBox() const { return mBoundingBox; }
    std::uint32_t GetNumberPlanes() const { return mPlanesValid ? mPlanes.Size() : 0; }
    const KQPlane& GetPlane(std::uint32_t index) const { return mPlanes[index]; }

protected:
    virtual float ComputeArea() const = 0;
    virtual KQVector3 ComputeCenter() const = 0;
    virtual KQBoundbox ComputeBoundingBox() const = 0;

    std::int32_t mKind;
    std::int32_t mIdentifier;
    float mArea = 0.0f;
    KQVector3 mCenter{0.0f, 0.0f, 0.0f};
    KQBoundbox mBoundingBox;
    KQArray<KQPlane> mPlanes{1};
    bool mPlanesValid = false;
};

// A cone frustum along a unit axis: base radius at the base point, top radius at
// base point + axis x height.
class KQConeOccluder : public KQOccluder {
public:
    KQConeOccluder(std::int32_t identifier, const KQVector3& basePoint, const KQVector3& axis, float topRadius,
                   float baseRadius, float height);

    float GetSolidAngle(const KQVector3& eye) const override;
    // The silhouette quad through the axis facing the eye, and four planes through the eye
    // and its edges. False with the eye on the axis line.
    bool BuildPlanes(const KQCamera& camera) override;
    bool BuildPlanes(const KQVector3& eye);
    // The cone frustum along its axis from the base point.
    void DebugDraw(const KQCamera& camera) const override;

    const KQVector3& GetBasePoint() const { return mBasePoint; }
    const KQVector3& GetAxis() const { return mAxis; }
    float GetTopRadius() const { return mTopRadius; }
    float GetBaseRadius() const { return mBaseRadius; }
    float GetHeight() const { return mHeight; }

protected:
    KQConeOccluder(std::int32_t identifier, std::int32_t kind, const KQVector3& basePoint, const KQVector3& axis,
                   float topRadius, float baseRadius, float height);
    float ComputeArea() const override;
    KQVector3 ComputeCenter() const override;
    KQBoundbox ComputeBoundingBox() const override;

    KQVector3 mBasePoint;
    KQVector3 mAxis;
    float mTopRadius;
    float mBaseRadius;
    float mHeight;
};

// A cone whose two radii are equal.
class KQCylinderOccluder : public KQConeOccluder {
public:
    KQCylinderOccluder(std::int32_t identifier, const KQVector3& basePoint, const KQVector3& axis, float radius,
                       float height)
        : KQConeOccluder(identifier, kOccluder_Cylinder, basePoint, axis, radius, radius, height) {}
};

// A flat convex polygon, hiding what lies behind it; a one-sided one reports a negative
// solid angle when seen from behind (the side its corners turn clockwise).
class KQConvexOccluder : public KQOccluder {
public:
    // Takes the corners over (the caller's array is left empty). Fewer than three corners,
    // or three first corners on one line, are refused with an assertion: IsValid is then
    // false and the occluder hides nothing.
    KQConvexOccluder(std::int32_t identifier, bool oneSided, KQArray<KQVector3>& corners);

    bool IsValid() const { return mValid; }
    float GetSolidAngle(const KQVector3& eye) const override;
    // Plane 0 faces the eye across the polygon; one plane through the eye and each edge.
    // False with the eye in the polygon's plane or for a refused polygon.
    bool BuildPlanes(const KQCamera& camera) override;
    bool BuildPlanes(const KQVector3& eye);
    // The polygon as a fan of triangles from corner 0.
    void DebugDraw(const KQCamera& camera) const override;
    std::uint32_t GetMemorySize() const override;

    bool IsOneSided() const { return mOneSided; }
    const KQPlane& GetPolygonPlane() const { return mPolygonPlane; }
    std::uint32_t GetNumberCorners() const { return mPointArray.Size(); }
    const KQVector3& GetCorner(std::uint32_t index) const { return mPointArray[index]; }

protected:
    float ComputeArea() const override;
    KQVector3 ComputeCenter() const override;
    KQBoundbox ComputeBoundingBox() const override;

    bool mOneSided;
    bool mValid = false;
    KQArray<KQVector3> mPointArray{1};
    KQPlane mPolygonPlane;
};
