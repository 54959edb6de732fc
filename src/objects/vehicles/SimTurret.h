// SimTurret: a vehicle's turret: its components (a node that turns about an axis at a speed,
// within a least and a greatest angle, from the rest pose it starts in), the point it aims
// at, its lock and tolerance, and what its last update found (on target, within limits,
// within tolerance); its muzzle and firing direction come from its last component.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQVector.h"

class KQNode;

inline constexpr std::uint16_t kClassID_SimTurret = 43;

class SimTurret {
public:
    struct Component {
        KQNode* mNode = nullptr;
        KQVector3 mAxis{0.0f, 0.0f, 1.0f};
        float mSpeed = 0.0f;  // radians per second
        float mMinAngle = 0.0f;
        float mMaxAngle = 0.0f;
        float mAngle = 0.0f;
        KQMatrix33 mRestRotation;
        // Where the rounds leave, in the node's frame.
        KQVector3 mMuzzleOffset{0.0f, 0.0f, 0.0f};
    };

    // A component counts as on target within 2 degrees of its aim.
    static constexpr float kOnTargetAngle = 0.034906585f;

    // A component over that node turning about the axis; its index.
    std::uint32_t AddComponent(KQNode* node, const KQVector3& axis);
    std::uint32_t GetNumComponents() const { return mComponents.Size(); }
    const Component& GetComponent(std::uint32_t index) const { return mComponents[index]; }
    KQNode* GetComponentNode(std::uint32_t index) const;
    void SetComponentSpeed(std::uint32_t index, float radiansPerSecond);
    void SetComponentLimits(std::uint32_t index, float minAngle, float maxAngle);
    // Each component's rest pose is its node's rotation now.
    void ComputeRestPose();
    // Stream form: the component count (u32), then each component's angle. Read fails the
    // stream, changing nothing, when the count differs from the built turret's or an angle
    // is not finite; angles are kept within their limits.
    void Write(std::ostream& out) const;
    void Read(std::istream& in);

    // --- Aiming (SimTurretAiming.cpp)
    void SetComponentMuzzleOffset(std::uint32_t index, const KQVector3& offset);
    // The world point the turret turns to; a turret never given one holds still.
    void SetTarget(const KQVector3& point);
    const KQVector3& GetTarget() const { return mTarget; }
    bool HasTarget() const { return mHasTarget; }
    void SetLocked(bool locked) { mLocked = locked; }
    bool IsLocked() const { return mLocked; }
    void SetTolerance(float radians) { mTolerance = radians; }
    float GetTolerance() const { return mTolerance; }
    // Each component in order turns towards the target by at most its speed times the frame
    // time, within its limits (a component whose limits span the full turn wraps and takes
    // the shorter way); an inactive turret only measures. A locked turret does nothing.
    void Update(bool active, float frameTime);
    bool IsOnTarget() const { return mOnTarget; }
    bool IsTargetInLimits() const { return mTargetInLimits; }
    bool IsWithinTolerance() const { return mWithinTolerance; }
    // The x axis through the last component's node in the world; the muzzle offset of the
    // last component placed by that node. Without components: the x axis and the origin.
    KQVector3 GetDirection() const;
    KQVector3 GetMuzzlePosition() const;

private:
    KQArray<Component> mComponents{2};
    KQVector3 mTarget{0.0f, 0.0f, 0.0f};
    bool mHasTarget = false;
    bool mLocked = false;
    float mTolerance = 0.0f;
    bool mOnTarget = false;
    bool mTargetInLimits = true;
    bool mWithinTolerance = false;
};
