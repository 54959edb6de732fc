/*
 * Judges whether a cover point shields a soldier from a threat, and stores and reloads such
 * points. A wall point is bounded by two flat vectors from its location, and the threat must lie
 * between them and also in front of the wall. A cylinder has no sides, so the position
 * CoverPointMgr gives for that threat is compared with where the soldier stands. Without a scene
 * or manager, the tests that need one answer no cover. Write and Read must keep the same fields in
 * the same order.
 */
#include "world/cover/CoverPoint.h"

#include <cmath>

#include "core/math/KQGeometry3.h"
#include "frame/messages/VokStreamReader.h"
#include "world/cover/CoverPointMgr.h"
#include "world/scene/SimScene.h"

namespace {

// With x to the right and y up, -1 means v lies clockwise of u: u (0, 1) and v (1, 1) give -1.
// Parallel vectors give 0.
int SignOfCross(const KQVector2& u, const KQVector2& v) {
    const float cross = u.x * v.y - u.y * v.x;
    return cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
}

// A zero vector passes through unchanged, which avoids a division by zero.
KQVector2 Normalised(const KQVector2& v) { return v.IsZero() ? v : v.GetNormalized(); }

}  // namespace

CoverPoint::CoverPoint(const KQVector3& location, float radius, const KQVector2& left, const KQVector2& right,
                       bool crouch)
    : mLocation(location), mRadius(radius), mLeftBoundry(left), mRightBoundry(right), mCrouch(crouch ? 1 : 0) {}

bool CoverPoint::ProvidesCoverFrom(const KQVector3& threat, const KQVector3& standing) const {
    return IsThreatWithinWall(threat, standing) && IsThreatBehindWall(threat);
}

bool CoverPoint::IsThreatWithinWall(const KQVector3& threat, const KQVector3& standing) const {
    if (!IsCylinder()) {
        const KQVector2 p(threat.x - mLocation.x, threat.y - mLocation.y);
        // Height plays no part. With left (-1, 1) and right (1, 1), a threat at offset (0, 5)
        // gives -5 and 5 and passes. A threat exactly on a boundary, or a zero boundary, gives 0
        // and fails.
        return SignOfCross(Normalised(mLeftBoundry), p) < 0 && SignOfCross(Normalised(mRightBoundry), p) > 0;
    }
    SimScene* scene = SimScene::Get();
    const CoverPointMgr* mgr = scene ? scene->GetCoverPointMgr() : nullptr;
    KQVector3 behind;
    if (!mgr || !mgr->GetCoverPosition(this, threat, behind)) return false;
    const KQVector3 toStanding = threat - standing;
    const KQVector3 toBehind = threat - behind;
    if (toStanding.IsZero() || toBehind.IsZero()) return false;
    // The angle is taken at the threat, so the same sideways error matters less the farther away
    // the threat is.
    return KQGeometry3::AngleBetween(toStanding, toBehind) < kCoverAngle;
}

bool CoverPoint::IsThreatBehindWall(const KQVector3& threat) const {
    if (IsCylinder()) return true;
    SimScene* scene = SimScene::Get();
    const CoverPointMgr* mgr = scene ? scene->GetCoverPointMgr() : nullptr;
    KQVector3 leftToRight, normalOut;
    if (!mgr || !mgr->GetCoverWallDirections(*this, leftToRight, normalOut)) return false;
    const KQVector3 toThreat = threat - mLocation;
    // A threat at the point itself has no direction to measure.
    if (toThreat.IsZero()) return false;
    return KQGeometry3::AngleBetween(normalOut, toThreat) <= kCoverAngle;
}

int CoverPoint::GetExposedSide() const {
    if (IsCylinder()) return kExposed_Both;
    const float right = mRightBoundry.Length();
    const float left = mLeftBoundry.Length();
    if (std::fabs(right - left) < kSideTolerance) return kExposed_Both;
    // The side with the shorter boundary is the exposed one.
    return right > left ? kExposed_Left : kExposed_Right;
}

KQVector2 CoverPoint::LeanOffset(const KQVector2& boundary) {
    if (boundary.IsZero()) return KQVector2(0.0f, 0.0f);
    return boundary.GetNormalized() * kLeanOffset;
}

void CoverPoint::Write(std::ostream& out) const {
    VokPut(out, mLocation.x);
    VokPut(out, mLocation.y);
    VokPut(out, mLocation.z);
    VokPut(out, mLeftBoundry.x);
    VokPut(out, mLeftBoundry.y);
    VokPut(out, mRightBoundry.x);
    VokPut(out, mRightBoundry.y);
    VokPut(out, mRadius);
    VokPut(out, mCrouch);
    VokPut(out, mStand);
}

void CoverPoint::Read(VokStreamReader& in) {
    mLocation.x = in.Get<float>();
    mLocation.y = in.Get<float>();
    mLocation.z = in.Get<float>();
    mLeftBoundry.x = in.Get<float>();
    mLeftBoundry.y = in.Get<float>();
    mRightBoundry.x = in.Get<float>();
    mRightBoundry.y = in.Get<float>();
    mRadius = in.Get<float>();
    mCrouch = in.Get<std::uint8_t>() != 0 ? 1 : 0;
    mStand = in.Get<std::uint8_t>() != 0 ? 1 : 0;
    // Write does not store this mark, so a loaded point starts out free.
    mTaken = 0;
}
