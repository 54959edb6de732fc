// KQProjectedLight: a light (type 4) that throws a texture onto the world like a slide
// projector, placed as an instance whose world transform gives its position and axes (local
// x projects, y is the height axis, z the width axis). It answers the texture coordinates of
// a point in the space of the object last given to SetObjectTransform, and keeps six world
// planes (positive side inside) that bound the projected volume. Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "core/math/KQMatrix33.h"
#include "core/math/KQPlane.h"
#include "core/math/KQTransform.h"
#include "core/math/KQVector.h"
#include "render/IKQSurface.h"
#include "render/KQComPtr.h"
#include "scene/light/KQLight.h"
#include "scene/objects/KQInstanceObject.h"

class KQProjectedLight : public KQLight, public KQInstanceObject {
public:
    static constexpr std::int32_t kLightProjected = 4;

    enum ProjectionMode : std::int32_t {
        kProjectionPerspective = 0,
        kProjectionParallel = 1,
        kProjectionSurface = 2,  // a decal fitted to one triangle at a time
    };

    static constexpr int kNumClippingPlanes = 6;

    // Type 4, perspective, no facing test, clip test on, width and height 1, near 0.01,
    // far 100; unit point (1, 0, 0) and the identity axes.
    KQProjectedLight();
    ~KQProjectedLight() override = default;
    KQProjectedLight(const KQProjectedLight&) = delete;
    // Copies the projection settings (mode, tests, texture, size, near and far, threshold);
    // transforms and derived values stay the target's own until its next update.
    KQProjectedLight& operator=(const KQProjectedLight& other);

    // The light's type (4), not the drawable's.
    using KQLight::GetType;
    using KQLight::SetType;

    // The instance's update, then the world axes, unit point and position from the world
    // transform, then UpdateClippingPlanes.
    void UpdateTransform() override;
    // A projected light keeps no bounding sphere.
    void UpdateBoundingSphere() override {}

    // Takes the world values into the space of an object with this transform (object-space
    // width and height are divided by its scale), then UpdateTexGen.
    virtual void SetObjectTransform(const KQTransform& objectTransform);
    // The six world planes of modes 0 and 1; mode 2 keeps none.
    void UpdateClippingPlanes();
    // The texture-coordinate coefficients of modes 0 and 1 from the object-space values.
    void UpdateTexGen();

    // (u, v, w) of an object-space point; (0, 0, 0) for an unknown mode.
    KQVector3 GetTexCoord(const KQVector3& point) const;
    // Modes 0 and 1: the centre lies 2 radii or more behind one clipping plane. Mode 2: the
    // centre is farther from the position than width + radius and height + radius.
    bool IsSphereOutside(const KQVector3& worldCentre, float radius) const;
    // Mode 2: fits the projection to the plane of an object-space triangle; true when the
    // triangle is refused (faces away with the facing test, or too far with the clip test).
    // Modes 0 and 1 answer false.
    bool SetupSurface(const KQVector3& p0, const KQVector3& p1, const KQVector3& p2, const KQVector3& normal);

    void SetProjectionMode(std::int32_t mode) { mProjectionMode = mode; }
    std::int32_t GetProjectionMode() const { return mProjectionMode; }
    void SetFacingTest(std::int32_t on) { mFacingTest = on; }
    std::int32_t GetFacingTest() const { return mFacingTest; }
    void SetClipTest(std::int32_t on) { mClipTest = on; }
    std::int32_t GetClipTest() const { return mClipTest; }
    void SetTexture(const KQComPtr<IKQSurface>& texture) { mTexture = texture; }
    const KQComPtr<IKQSurface>& GetTexture() const { return mTexture; }
    void SetWidth(float width) { mWidth = width; }
    float GetWidth() const { return mWidth; }
    void SetHeight(float height) { mHeight = height; }
    float GetHeight() const { return mHeight; }
    void SetNearDistance(float distance) { mNearDistance = distance; }
    float GetNearDistance() const { return mNearDistance; }
    void SetFarDistance(float distance) { mFarDistance = distance; }
    float GetFarDistance() const { return mFarDistance; }
    void SetOwnFacingThreshold(bool use, float threshold) {
        mUseOwnFacingThreshold = use;
        mOwnFacingThreshold = threshold;
    }
    bool UsesOwnFacingThreshold() const { return mUseOwnFacingThreshold; }
    float GetOwnFacingThreshold() const { return mOwnFacingThreshold; }

    const KQPlane& GetClippingPlane(int index) const { return mClippingPlanes[static_cast<std::size_t>(index)]; }

    const KQVector3& GetWorldPosition() const { return mWorldPosition; }
    const KQVector3& GetWorldUnitPoint() const { return mWorldUnitPoint; }
    const KQVector3& GetWorldAxisX() const { return mWorldAxis[0]; }
    const KQVector3& GetWorldAxisY() const { return mWorldAxis[1]; }
    const KQVector3& GetWorldAxisZ() const { return mWorldAxis[2]; }

    // The values of the last SetObjectTransform.
    const KQVector3& GetObjectPosition() const { return mObjectPosition; }
    const KQVector3& GetObjectUnitPoint() const { return mObjectUnitPoint; }
    const KQVector3& GetObjectAxisX() const { return mObjectAxis[0]; }
    const KQVector3& GetObjectAxisY() const { return mObjectAxis[1]; }
    const KQVector3& GetObjectAxisZ() const { return mObjectAxis[2]; }
    const KQVector3& GetObjectHeightAxis() const { return mObjectHeightAxis; }
    const KQVector3& GetObjectWidthAxis() const { return mObjectWidthAxis; }
    float GetObjectWidth() const { return mObjectWidth; }
    float GetObjectHeight() const { return mObjectHeight; }
    // The scale of the last object transform (1 for a scale of 0).
    float GetObjectScale() const { return mObjectScale; }

    // Mode 2, per triangle after SetupSurface.
    const KQVector3& GetSurfaceCentre() const { return mSurfaceCentre; }

    // The plane with a unit normal through a point (positive side in front of the normal).
    static KQPlane PlaneThrough(const KQVector3& normal, const KQVector3& point) {
        return KQPlane(normal, -normal.Dot(point));
    }
    // The side planes of a perspective volume (left, right, top, bottom) from a position,
    // a unit point, the y and z axes and the full width and height at the unit point.
    static void BuildPerspectiveSides(KQPlane* planes, const KQVector3& position, const KQVector3& unitPoint,
                                      const KQVector3& axisY, const KQVector3& axisZ, float width, float height);
    // The six planes of a parallel volume, then near and far along the x axis.
    static void BuildParallelPlanes(KQPlane* planes, const KQVector3& position, const KQVector3& unitPoint,
                                    const KQVector3& heightAxis, const KQVector3& widthAxis, const KQVector3& axisX,
                                    float width, float height, float nearDistance, float farDistance);
    // The unit vector, or zero for a vector too short to normalise.
    static KQVector3 SafeUnit(const KQVector3& v);

private:
    struct TexRow {
        KQVector3 axis{0.0f, 0.0f, 0.0f};
        float constant = 0.0f;
        float Apply(const KQVector3& p) const { return axis.Dot(p) + constant; }
    };

    std::int32_t mProjectionMode = kProjectionPerspective;
    std::int32_t mFacingTest = 0;
    std::int32_t mClipTest = 1;
    KQComPtr<IKQSurface> mTexture;

    KQVector3 mWorldHeightAxis{0.0f, 1.0f, 0.0f};
    KQVector3 mWorldWidthAxis{0.0f, 0.0f, 1.0f};
    KQVector3 mObjectHeightAxis{0.0f, 1.0f, 0.0f};
    KQVector3 mObjectWidthAxis{0.0f, 0.0f, 1.0f};

    KQVector3 mLocalUnitPoint{1.0f, 0.0f, 0.0f};
    std::array<KQVector3, 3> mLocalAxis{KQVector3(1.0f, 0.0f, 0.0f), KQVector3(0.0f, 1.0f, 0.0f),
                                        KQVector3(0.0f, 0.0f, 1.0f)};
    KQVector3 mWorldUnitPoint{1.0f, 0.0f, 0.0f};
    std::array<KQVector3, 3> mWorldAxis = mLocalAxis;
    KQVector3 mObjectUnitPoint{1.0f, 0.0f, 0.0f};
    std::array<KQVector3, 3> mObjectAxis = mLocalAxis;
    KQVector3 mObjectDirection{1.0f, 0.0f, 0.0f};
    KQVector3 mLocalOrigin{0.0f, 0.0f, 0.0f};
    KQVector3 mWorldPosition{0.0f, 0.0f, 0.0f};
    KQVector3 mObjectPosition{0.0f, 0.0f, 0.0f};

    float mWidth = 1.0f;
    float mHeight = 1.0f;
    float mObjectWidth = 1.0f;
    float mObjectHeight = 1.0f;
    float mObjectScale = 1.0f;
    float mNearDistance = 0.01f;
    float mFarDistance = 100.0f;
    bool mUseOwnFacingThreshold = false;
    float mOwnFacingThreshold = 0.01f;

    std::array<KQPlane, kNumClippingPlanes> mClippingPlanes{};

    // Mode 1.
    KQMatrix33 mTextureMatrix;
    KQVector3 mTextureOffset{0.0f, 0.0f, 0.0f};
    // Mode 0.
    TexRow mRowU, mRowV, mRowW;
    // Mode 2.
    KQVector3 mSurfaceCentre{0.0f, 0.0f, 0.0f};
    KQVector3 mSurfaceForward{1.0f, 0.0f, 0.0f};
    KQVector3 mSurfaceAxisV{0.0f, 1.0f, 0.0f};
    KQVector3 mSurfaceAxisU{0.0f, 0.0f, 1.0f};

public:
    // The light's direction in the space of the last object transform.
    const KQVector3& GetObjectDirection() const { return mObjectDirection; }
};
