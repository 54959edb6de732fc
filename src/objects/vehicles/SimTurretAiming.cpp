// The turret's aiming: each component turns about its own axis towards the target point,
// component by component from the base outwards, so that the later ones aim from where the
// earlier ones have turned them.
#include <algorithm>
#include <cmath>

#include "objects/vehicles/SimTurret.h"
#include "scene/node/KQNode.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// Limits this wide or wider let a component turn all the way round.
constexpr float kFullTurn = kTwoPi - 0.001f;

// Into -π..π.
float Wrap(float angle) {
    angle = std::fmod(angle + kPi, kTwoPi);
    if (angle < 0.0f) angle += kTwoPi;
    return angle - kPi;
}

// The component's node as it stands at angle 0: its rest rotation and translation, placed by
// the parent's world transform.
KQTransform RestWorldTransform(const SimTurret::Component& c) {
    KQTransform rest = c.mNode->GetLocalTransformConst();
    rest.SetRotation(c.mRestRotation);
    if (const KQInstanceObject* parent = c.mNode->KQInstanceObject::GetParent()) rest.Combine(parent->GetWorldTransform());
    return rest;
}

// The angle about the axis that turns the x axis towards the point (in the rest frame); false
// when the point lies on the axis through the node, where every angle is as good.
bool AngleTowards(const KQVector3& axis, const KQVector3& point, float& angle) {
    const KQVector3 forward = KQVector3(1.0f, 0.0f, 0.0f) - axis * axis.x;
    const KQVector3 towards = point - axis * axis.Dot(point);
    if (towards.LengthSquared() < 1e-12f || forward.LengthSquared() < 1e-12f) return false;
    angle = std::atan2(axis.Dot(forward.Cross(towards)), forward.Dot(towards));
    return std::isfinite(angle);
}

}  // namespace

void SimTurret::SetComponentMuzzleOffset(std::uint32_t index, const KQVector3& offset) {
    if (index < mComponents.Size()) mComponents[index].mMuzzleOffset = offset;
}

void SimTurret::SetTarget(const KQVector3& point) {
    if (!std::isfinite(point.LengthSquared())) return;
    mTarget = point;
    mHasTarget = true;
}

void SimTurret::Update(bool active, float frameTime) {
    if (mLocked) return;
    bool onTarget = active && mHasTarget;
    bool inLimits = true;
    bool withinTolerance = mHasTarget;
    const float step = std::isfinite(frameTime) && frameTime > 0.0f ? frameTime : 0.0f;
    for (std::uint32_t i = 0; i < mComponents.Size(); ++i) {
        Component& c = mComponents[i];
        if (!c.mNode) continue;
        const bool fullTurn = c.mMaxAngle - c.mMinAngle >= kFullTurn;
        // The angle that points at the target, and the nearest the limits allow.
        float wanted = c.mAngle;
        if (mHasTarget) {
            const KQTransform rest = RestWorldTransform(c);
            float towards = 0.0f;
            if (AngleTowards(c.mAxis, rest.InverseTransformPoint(mTarget), towards)) wanted = towards;
        }
        float aim = wanted;
        if (!fullTurn && c.mMinAngle <= c.mMaxAngle) {
            aim = std::clamp(wanted, c.mMinAngle, c.mMaxAngle);
            if (aim != wanted) inLimits = false;
        }
        // The turn still to go, the shorter way round for a component that goes all round.
        const float remaining = fullTurn ? Wrap(aim - c.mAngle) : aim - c.mAngle;
        if (active) {
            const float most = c.mSpeed * step;
            const float turn = std::clamp(remaining, -most, most);
            c.mAngle = fullTurn ? Wrap(c.mAngle + turn) : c.mAngle + turn;
            KQMatrix33 spin;
            spin.SetRotation(c.mAxis, c.mAngle);
            KQMatrix33 rotation;
            KQMatrix33::Multiply(rotation, spin, c.mRestRotation);
            c.mNode->GetLocalTransform().SetRotation(rotation);
            c.mNode->Update();
        }
        // How far the component still points from the target itself.
        const float off = std::fabs(fullTurn ? Wrap(wanted - c.mAngle) : wanted - c.mAngle);
        if (off > kOnTargetAngle) onTarget = false;
        if (off > mTolerance) withinTolerance = false;
    }
    mOnTarget = onTarget;
    mTargetInLimits = inLimits;
    mWithinTolerance = withinTolerance;
}

KQVector3 SimTurret::GetDirection() const {
    const KQNode* node = mComponents.Size() > 0 ? mComponents[mComponents.Size() - 1].mNode : nullptr;
    if (!node) return KQVector3(1.0f, 0.0f, 0.0f);
    KQVector3 direction = node->GetWorldTransform().Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    direction.Normalize();
    return direction;
}

KQVector3 SimTurret::GetMuzzlePosition() const {
    if (mComponents.Size() == 0) return KQVector3(0.0f, 0.0f, 0.0f);
    const Component& last = mComponents[mComponents.Size() - 1];
    return last.mNode ? last.mNode->GetWorldTransform().TransformPoint(last.mMuzzleOffset) : last.mMuzzleOffset;
}
