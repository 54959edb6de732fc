/*
 * Builds a turret from its components and saves and restores its aiming state. Components are
 * added first, then given speeds and limits by index, and initialised once their nodes stand in
 * the rest pose; that step records the rest rotation, turn axis, reference direction and muzzle
 * point in each component. The stream holds angles but no component count, so a turret must have
 * the same components when it is read as when it was written. Reading changes the turret only
 * after every value has passed its checks, and then poses the nodes.
 */
#include "objects/vehicles/SimTurret.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "frame/messages/VokStreamReader.h"
#include "render/IKQNode.h"
#include "render/IKQModel.h"
#include "scene/node/KQNode.h"

namespace {

constexpr const char* kMuzzlePointName = "WeaponFX1";

// "WeaponFX1" on the node's own model or on one of its model children (not deeper: a gun
// carried on the gun has muzzles of its own), in the world.
bool MuzzlePointOf(IKQNode* node, KQVector3& world) {
    // The node must not be null, as its children are walked without a test; the caller checks both
    // nodes it passes. The node's own model wins over its children, and world is written only when
    // a point is found.
    const KQString name(kMuzzlePointName);
    const auto pointOf = [&](IKQNode* holder) {
        const IKQModel* model = holder && holder->IsModelNode() ? holder->GetModelInterface() : nullptr;
        const KQHelperPoint* point = model ? model->FindHelperPoint(name) : nullptr;
        if (point) world = holder->GetWorldTransform().TransformPoint(point->position);
        return point != nullptr;
    };
    if (pointOf(node)) return true;
    for (std::uint32_t i = 0; i < node->GetNumberOfChildren(); ++i)
        if (pointOf(node->GetChild(i))) return true;
    return false;
}

// Null when there is no parent or the parent is not a KQNode; callers must allow for that.
KQNode* ParentNode(KQNode* node) { return dynamic_cast<KQNode*>(node->KQInstanceObject::GetParent()); }

// The reference direction in the plane of the turn; x when the rest direction lies on the axis.
KQVector2 Reference(float a, float b) {
    // For (3, 4) the length is 5 and the result (0.6, 0.8). The fallback avoids dividing by a
    // length near zero.
    const float length = std::sqrt(a * a + b * b);
    return length > 1e-6f ? KQVector2(a / length, b / length) : KQVector2(1.0f, 0.0f);
}

}  // namespace

std::uint32_t SimTurret::AddComponent(KQNode* node, const KQVector3& axis) {
    if (mComponents.Size() >= kMaxComponents) {
        // Reported once per turret, however many extra components follow.
        if (!mTooManyReported)
            KQChannelLine(2, "ARTIST_OUT: ", "SimTurret has more than two components; the others are ignored");
        mTooManyReported = true;
        return kNoComponent;
    }
    // Speed and both limits start at 0, so the caller sets them afterwards through the returned
    // index.
    Component component;
    component.mNode = node;
    component.mRotAxis = axis;
    mComponents.Add(component);
    return mComponents.Size() - 1;
}

KQNode* SimTurret::GetComponentNode(std::uint32_t index) const {
    return index < mComponents.Size() ? mComponents[index].mNode : nullptr;
}

void SimTurret::SetComponentSpeed(std::uint32_t index, float radiansPerSecond) {
    if (index < mComponents.Size()) mComponents[index].mSpeed = radiansPerSecond;
}

void SimTurret::SetComponentLimits(std::uint32_t index, float minAngle, float maxAngle) {
    if (index >= mComponents.Size()) return;
    mComponents[index].mMinAngle = minAngle;
    mComponents[index].mMaxAngle = maxAngle;
}

void SimTurret::InitializeComponents() {
    for (std::uint32_t i = 0; i < mComponents.Size(); ++i) {
        Component& c = mComponents[i];
        c.mAngle = 0.0f;
        if (!c.mNode) continue;
        c.mParent = ParentNode(c.mNode);
        // Taken from the node as it stands now, so calling this after a component has turned would
        // make the turned pose its rest pose, with angle 0.
        c.mRestRotation = c.mNode->GetLocalTransformConst().GetRotation();
        // The node's forward x axis in its parent's frame, before any turn; the two parts of it
        // across the turn axis make the reference.
        const KQVector3 dir = c.mRestRotation.Transform(KQVector3(1.0f, 0.0f, 0.0f));
        const KQVector3& axis = c.mRotAxis;
        // The axes are tested in the order x, y, z and the first to reach 0.5 wins, not the
        // largest: (0.6, 0.8, 0) counts as x. An axis below 0.5 in x and y falls to z, where the
        // assertion checks it.
        if (std::fabs(axis.x) >= 0.5f) {
            c.mAxisKind = kAxisX;
            KQASSERT_TEXT(!(IsZero(dir.y) && IsZero(dir.z)), "!( ::IsZero( dir.y ) && ::IsZero( dir.z ) )");
            c.mReference = Reference(dir.y, dir.z);
        } else if (std::fabs(axis.y) >= 0.5f) {
            c.mAxisKind = kAxisY;
            KQASSERT_TEXT(!(IsZero(dir.x) && IsZero(dir.z)), "!( ::IsZero( dir.x ) && ::IsZero( dir.z ) )");
            c.mReference = Reference(dir.x, dir.z);
        } else {
            c.mAxisKind = kAxisZ;
            KQASSERT_TEXT(axis.z >= 0.5f || axis.z <= -0.5f,
                          "mComponents[i].mRotAxis.z >= 0.5f || mComponents[i].mRotAxis.z <= -0.5f");
            KQASSERT_TEXT(!(IsZero(dir.x) && IsZero(dir.y)), "!( ::IsZero( dir.x ) && ::IsZero( dir.y ) )");
            c.mReference = Reference(dir.x, dir.y);
        }
        // The point sits on the models of the node or of its parent; it is kept in the node's
        // frame. Only the last component's muzzle is used, so only its absence is reported.
        KQVector3 world;
        const bool hasMuzzleFlashHelperPoint =
            MuzzlePointOf(c.mNode, world) || (c.mParent && MuzzlePointOf(c.mParent, world));
        c.mMuzzlePoint = KQVector3(0.0f, 0.0f, 0.0f);
        if (hasMuzzleFlashHelperPoint) {
            // Stored relative to the node so that the point follows its turns: for an unrotated,
            // unscaled node at (10, 0, 0), a point at (12, 0, 1) becomes (2, 0, 1).
            c.mMuzzlePoint = c.mNode->GetWorldTransform().InverseTransformPoint(world);
        } else if (i + 1 == mComponents.Size()) {
            KQChannelLine(2, "ARTIST_OUT: ",
                          "FATAL ERROR: SimTurret has no WeaponFX1 helper point for muzzle flashes!");
            KQASSERT_TEXT(hasMuzzleFlashHelperPoint, "hasMuzzleFlashHelperPoint");
        }
    }
}

void SimTurret::Write(std::ostream& out) const {
    VokPutVector(out, mTarget);
    VokPut<std::uint8_t>(out, mOnTarget ? 1 : 0);
    VokPut<std::uint8_t>(out, mWithinLimits ? 1 : 0);
    VokPut<std::uint8_t>(out, mWithinTolerance ? 1 : 0);
    VokPut<float>(out, mAimTolerance);
    VokPut<std::uint8_t>(out, mUseFixedAngle[0] ? 1 : 0);
    VokPut<std::uint8_t>(out, mUseFixedAngle[1] ? 1 : 0);
    VokPut<std::uint8_t>(out, mDisabled ? 1 : 0);
    for (std::uint32_t i = 0; i < mComponents.Size(); ++i) VokPut<float>(out, mComponents[i].mAngle);
}

void SimTurret::Read(std::istream& in) {
    VokStreamReader r(in, "SimTurret::Read");
    const KQVector3 target = r.Vector();
    const bool onTarget = r.Get<std::uint8_t>() != 0;
    const bool withinLimits = r.Get<std::uint8_t>() != 0;
    const bool withinTolerance = r.Get<std::uint8_t>() != 0;
    const float tolerance = r.Get<float>();
    const bool fixed0 = r.Get<std::uint8_t>() != 0;
    const bool fixed1 = r.Get<std::uint8_t>() != 0;
    const bool disabled = r.Get<std::uint8_t>() != 0;
    float angles[kMaxComponents] = {};
    // The number of angles comes from this turret's components, not from the stream, so they must
    // be added before reading.
    for (std::uint32_t i = 0; i < mComponents.Size(); ++i) angles[i] = r.Get<float>();
    // Testing r.Ok() first keeps a short stream from being reported as a bad value as well.
    if (r.Ok() && !(std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z) &&
                    std::isfinite(tolerance)))
        r.Fail("target or tolerance", 0);
    // Stops at the first bad angle, since Fail ends r.Ok(). An angle of -3 passes; 7.5 or a NaN
    // fails.
    for (std::uint32_t i = 0; r.Ok() && i < mComponents.Size(); ++i)
        if (!std::isfinite(angles[i]) || std::fabs(angles[i]) > 7.0f) r.Fail("angle of component", i);
    if (!r.Ok()) return in.setstate(std::ios::failbit);
    mTarget = target;
    mOnTarget = onTarget;
    mWithinLimits = withinLimits;
    mWithinTolerance = withinTolerance;
    mAimTolerance = tolerance;
    mUseFixedAngle[0] = fixed0;
    mUseFixedAngle[1] = fixed1;
    mDisabled = disabled;
    for (std::uint32_t i = 0; i < mComponents.Size(); ++i) {
        mComponents[i].mAngle = angles[i];
        // Posed after its angle is stored, so the node matches the restored angle without waiting
        // for an aiming step.
        Pose(mComponents[i]);
    }
}
