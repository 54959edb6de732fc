// SimTurret: a vehicle's turret: one or two components (a node that turns about an axis at a
// speed, within a least and a greatest angle, from the rest pose it had when the turret was
// initialised), the world point it aims at, fixed angles the AI may pin a component to, and
// what its last aiming step found (on target, within limits, within tolerance); its muzzle is
// the "WeaponFX1" point and its firing direction the last component's x axis.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/math/KQMatrix33.h"
#include "core/math/KQVector.h"
#include "core/object/KQStreamable.h"

class KQNode;

inline constexpr std::uint16_t kClassID_SimTurret = 43;

class SimTurret : public KQStreamable {
public:
    // Which axis a component turns about: mostly z (traverse), mostly y, mostly x.
    enum AxisKind : std::int32_t { kAxisZ = 0, kAxisY = 1, kAxisX = 2 };

    struct Component {
        KQVector3 mRotAxis{0.0f, 0.0f, 1.0f};
        float mSpeed = 0.0f;  // radians per second
        float mMinAngle = 0.0f;
        float mMaxAngle = 0.0f;
        KQNode* mNode = nullptr;
        // The node's parent, the frame the component aims in (null: the node's own frame).
        KQNode* mParent = nullptr;
        std::int32_t mAxisKind = kAxisZ;
        KQMatrix33 mRestRotation;
        // The node's rest forward direction in the plane of the turn (unit length).
        KQVector2 mReference{1.0f, 0.0f};
        // Within -π..π and the limits.
        float mAngle = 0.0f;
        // The "WeaponFX1" point in the node's frame.
        KQVector3 mMuzzlePoint{0.0f, 0.0f, 0.0f};
    };

    static constexpr std::uint32_t kMaxComponents = 2;
    static constexpr std::uint32_t kNoComponent = 0xFFFFFFFFu;
    // A component counts as on target within 2 degrees of its aim.
    static constexpr float kOnTargetAngle = 0.034906585f;

    std::uint16_t GetClassID() const override { return kClassID_SimTurret; }

    // --- Building (the vehicle base fills the components, then initialises them)
    // A component over that node turning about the axis; its index. A third is ignored with
    // an artists' line (kNoComponent).
    std::uint32_t AddComponent(KQNode* node, const KQVector3& axis);
    std::uint32_t GetNumComponents() const { return mComponents.Size(); }
    const Component& GetComponent(std::uint32_t index) const { return mComponents[index]; }
    KQNode* GetComponentNode(std::uint32_t index) const;
    void SetComponentSpeed(std::uint32_t index, float radiansPerSecond);
    void SetComponentLimits(std::uint32_t index, float minAngle, float maxAngle);
    // Each component's parent, rest pose, axis kind and reference direction, and the muzzle
    // point "WeaponFX1" (missing: an artists' line and the node's origin).
    void InitializeComponents();

    // --- Stream form: the target, the on-target, within-limits and within-tolerance bytes,
    // the tolerance, the two fixed-angle bytes, the disabled byte, then every component's
    // angle. Read poses the nodes; a short form or a value that is not finite fails the
    // stream and changes nothing.
    void Write(std::ostream& out) const override;
    void Read(std::istream& in) override;

    // --- Aiming (SimTurretAiming.cpp)
    // The world point the turret aims at; its owner writes it.
    void SetTarget(const KQVector3& point);
    const KQVector3& GetTarget() const { return mTarget; }
    bool HasTarget() const { return mHasTarget; }
    // A disabled turret does not aim (the mission scripts switch it off).
    void SetDisabled(bool disabled) { mDisabled = disabled; }
    bool IsDisabled() const { return mDisabled; }
    // The vehicle's own hold on the turret (a gunner's lock): it does not aim either.
    void SetLocked(bool locked) { mLocked = locked; }
    bool IsLocked() const { return mLocked; }
    void SetTolerance(float radians) { mAimTolerance = radians; }
    float GetTolerance() const { return mAimTolerance; }
    // One aiming step of every component towards the target: at most its speed times the
    // frame time, the shorter way across ±π, then within its limits. Not enabled only clears
    // the on-target flag.
    void AimAt(bool enabled, float frameTime);
    // The same towards angle 0 for every component, without fixed angles.
    void ReturnToRest(bool enabled, float frameTime);
    // Component 0 or 1 aims at a fixed angle instead of the target.
    void SetFixedAngle(std::uint32_t index, float angle);
    void ClearFixedAngle(std::uint32_t index);
    bool IsOnTarget() const { return mOnTarget; }
    bool IsWithinLimits() const { return mWithinLimits; }
    bool IsWithinTolerance() const { return mWithinTolerance; }
    // Component 0 or 1 was not yet at its aim in the last step.
    bool HasMoved(std::uint32_t index) const { return index < kMaxComponents && mMoved[index]; }
    // The last component's x axis in the world; the x axis without components.
    KQVector3 GetMuzzleDirection() const;
    // The last component's muzzle point in the world; the origin without components.
    KQVector3 GetMuzzlePosition() const;
    // The first component's node in the world; the origin without components.
    KQVector3 GetBasePosition() const;

private:
    void Step(bool enabled, float frameTime, bool toRest);
    void Pose(Component& component) const;

    bool mDisabled = false;
    bool mLocked = false;
    bool mHasTarget = false;
    KQVector3 mTarget{0.0f, 0.0f, 0.0f};
    bool mOnTarget = false;
    bool mWithinLimits = true;
    bool mWithinTolerance = false;
    float mAimTolerance = 0.0f;
    KQArray<Component> mComponents{2};
    bool mUseFixedAngle[kMaxComponents] = {};
    float mFixedAngle[kMaxComponents] = {};
    bool mMoved[kMaxComponents] = {};
    bool mTooManyReported = false;
};
