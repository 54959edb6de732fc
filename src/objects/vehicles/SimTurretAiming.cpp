// The turret's aiming: each component in turn, from the base outwards, steps towards its
// target angle in its parent's frame (which already carries the inner component's turn of
// this step), the shorter way across ±π, then within its limits.
#include <cmath>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "objects/vehicles/SimTurret.h"
#include "scene/node/KQNode.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

// One NaN or infinite component fails the whole point, so SetTarget can refuse it before it
// reaches the angle arithmetic.
bool Finite(const KQVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The angle from the reference to the point in the plane of the component's turn; false when
// the point lies on the axis, where every angle is as good.
bool AngleTowards(const SimTurret::Component& c, const KQVector3& target, float& angle) {
    const KQTransform& frame = c.mParent ? c.mParent->GetWorldTransform() : c.mNode->GetWorldTransform();
    const KQVector3 local = frame.InverseTransformPoint(target);
    KQVector2 v;
    if (c.mAxisKind == SimTurret::kAxisZ) {
        v = KQVector2(local.x, local.y);
    } else if (c.mAxisKind == SimTurret::kAxisY || c.mAxisKind == SimTurret::kAxisX) {
        // Elevation sets the horizontal distance against the height, so it does not depend on how
        // far the base has turned: a local point (3, 4, 5) gives (5, 5), 45 degrees above a
        // reference of (1, 0).
        v = KQVector2(std::sqrt(local.x * local.x + local.y * local.y), local.z);
    } else {
        KQASSERT(false);
        return false;
    }
    // Written as a negated comparison so that a NaN length fails as well as one near zero.
    if (!(v.LengthSquared() > 1e-12f)) return false;
    // The angle between the unit reference and v, negative where v lies clockwise of it.
    angle = std::atan2(c.mReference.Cross(v), c.mReference.Dot(v));
    return std::isfinite(angle);
}

}  // namespace

void SimTurret::SetTarget(const KQVector3& point) {
    // A refused point leaves the previous target in force.
    if (!Finite(point)) return;
    mTarget = point;
    mHasTarget = true;
}

void SimTurret::SetFixedAngle(std::uint32_t index, float angle) {
    KQASSERT_TEXT(index == 0 || index == 1, "index == 0 || index == 1");
    if (index >= kMaxComponents || !std::isfinite(angle)) return;
    mUseFixedAngle[index] = true;
    mFixedAngle[index] = angle;
}

void SimTurret::ClearFixedAngle(std::uint32_t index) {
    if (index < kMaxComponents) mUseFixedAngle[index] = false;
}

void SimTurret::AimAt(bool enabled, float frameTime) { Step(enabled, frameTime, false); }

void SimTurret::ReturnToRest(bool enabled, float frameTime) { Step(enabled, frameTime, true); }

// The rotation is built afresh from the rest rotation each time, so rounding does not add up over
// the frames; angle 0 gives the rest pose again.
void SimTurret::Pose(Component& c) const {
    if (!c.mNode) return;
    KQMatrix33 spin;
    spin.SetRotation(c.mRotAxis, c.mAngle);
    KQMatrix33 rotation;
    KQMatrix33::Multiply(rotation, spin, c.mRestRotation);
    c.mNode->GetLocalTransform().SetRotation(rotation);
    c.mNode->Update();
}

// A disabled or locked turret returns before the flags are touched and keeps its last answers.
// With enabled false it is reported off target but within limits and tolerance, and nothing turns.
void SimTurret::Step(bool enabled, float frameTime, bool toRest) {
    if (mDisabled || mLocked) return;
    mOnTarget = enabled;
    mWithinLimits = true;
    mWithinTolerance = true;
    if (!enabled) return;
    // A bad or negative frame time counts as zero: nothing steps towards its target, yet the flags
    // and limits are still worked out.
    const float dt = std::isfinite(frameTime) && frameTime > 0.0f ? frameTime : 0.0f;
    for (std::uint32_t i = 0; i < mComponents.Size(); ++i) {
        Component& c = mComponents[i];
        if (!c.mNode) continue;
        float target = c.mAngle;
        if (toRest) {
            target = 0.0f;
        } else if (i < kMaxComponents && mUseFixedAngle[i]) {
            target = mFixedAngle[i];
        } else if (!AngleTowards(c, mTarget, target)) {
            // AngleTowards may have written a non-finite angle before failing, so the present
            // angle is put back and the component holds still.
            target = c.mAngle;
        }
        float step = c.mSpeed * dt;
        float cur = c.mAngle;
        float change = 0.0f;
        if (cur * target < 0.0f) {
            // alt is the direction opposite the target, which decides the shorter way. From -3.0
            // to 3.0 alt is -0.14, above cur, so the step turns negative and crosses -π, with 0.28
            // left to cover.
            const float alt = target >= 0.0f ? target - kPi : target + kPi;
            if (alt > cur) step = -step;
            change = (kPi - std::fabs(cur)) + (kPi - std::fabs(target));
        } else {
            if (cur > target) step = -step;
            change = std::fabs(cur - target);
        }
        KQASSERT_TEXT(change > -0.001f, "angleChange > -0.001f");
        // The sum above measures the way across ±π. From -0.5 to 0.5 it gives 5.28, and the way
        // through zero is 6.28 less that, 1.0.
        if (change > kPi) change = std::fabs(change - kTwoPi);
        // A step longer than the angle left lands on the target instead, so the component does not
        // swing to and fro around it.
        if (std::fabs(step) <= change) {
            cur += step;
            // Keeps the stored angle within ±π, which the sign test above relies on: 3.2 becomes
            // -3.08.
            if (std::fabs(cur) >= kPi) cur = cur > 0.0f ? cur - kTwoPi : cur + kTwoPi;
        } else {
            cur = target;
        }
        // change was measured before this step, so a component that arrives from further off
        // counts as on target from the next step.
        if (change > kOnTargetAngle) mOnTarget = false;
        if (change > mAimTolerance) mWithinTolerance = false;
        // The stepped angle is tested, not the target, so the flag falls when the component runs
        // against a stop, not as soon as the target lies beyond it.
        if (cur < c.mMinAngle) {
            cur = c.mMinAngle;
            mWithinLimits = false;
        }
        if (cur > c.mMaxAngle) {
            cur = c.mMaxAngle;
            mWithinLimits = false;
        }
        c.mAngle = cur;
        Pose(c);
        // Records whether there was an angle left to cover when the step began, before the limits
        // cut it.
        if (i < kMaxComponents) mMoved[i] = std::fabs(change) > 1e-6f;
    }
}

KQVector3 SimTurret::GetMuzzleDirection() const {
    const KQNode* node = mComponents.Size() > 0 ? mComponents[mComponents.Size() - 1].mNode : nullptr;
    // Without a usable node the world's x axis stands in, so callers still get a unit vector.
    if (!node) return KQVector3(1.0f, 0.0f, 0.0f);
    KQVector3 direction = node->GetWorldTransform().Rotate(KQVector3(1.0f, 0.0f, 0.0f));
    if (!(direction.LengthSquared() > 1e-12f)) return KQVector3(1.0f, 0.0f, 0.0f);
    direction.Normalize();
    return direction;
}

KQVector3 SimTurret::GetMuzzlePosition() const {
    if (mComponents.Size() == 0) return KQVector3(0.0f, 0.0f, 0.0f);
    const Component& last = mComponents[mComponents.Size() - 1];
    return last.mNode ? last.mNode->GetWorldTransform().TransformPoint(last.mMuzzlePoint) : last.mMuzzlePoint;
}

KQVector3 SimTurret::GetBasePosition() const {
    const KQNode* node = mComponents.Size() > 0 ? mComponents[0].mNode : nullptr;
    return node ? node->GetWorldTransform().GetPosition() : KQVector3(0.0f, 0.0f, 0.0f);
}
