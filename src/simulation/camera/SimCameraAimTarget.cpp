// The aim target of a player's view: which seen enemy the HUD treats as aimed at, and at
// which point of it, chosen each frame for each view.
#include <cmath>
#include <limits>

#include "simulation/camera/ISimCameraLeader.h"
#include "simulation/camera/SimCamera.h"
#include "world/awareness/AwarenessMgr.h"

namespace {

// A soldier that fell this recently can still be the target.
constexpr float kDeadTargetGrace = 0.5f;
constexpr float kUnassistedAimDistance = 10.0f;

}  // namespace

void SimCamera::FindAimTarget() {
    mAimFlag = false;
    mAimTargetID = -1;
    if (!mLeader) {
        mAimPoint = KQVector3(0.0f, 0.0f, 0.0f);
        return;
    }
    if (mLeader->GetAwarenessIndex() < 0) return;
    const KQVector3 look = mLeader->GetAimLookDirection();
    const KQVector3 origin = mLeader->GetAimMuzzlePosition();
    // This point is set before the assistance checks, so each later return leaves a usable one: a
    // muzzle at height 1.5 with a level look gives a point 10 m ahead at height 1.5.
    mAimPoint = origin + look * kUnassistedAimDistance;
    mAimPointValid = true;
    if (!mLeader->HoldsAssistedFirearm() || !mAimWorld || !mAwareness) return;
    const bool steady = mLeader->IsReticuleSteady();
    if (!mAimWorld->IsAimAssistEnabled(mControllerIndex)) return;
    const AwarenessImage* image = mAwareness->GetImage(mLeader->GetAwarenessIndex());
    if (!image) return;

    const float now = mAimWorld->GetAimTime();
    const float fov = mLeader->GetCurrentFieldOfView();
    // Starting at the largest float lets the first accepted candidate win. The strict comparison
    // below then keeps the earlier of two at equal distance.
    float best = std::numeric_limits<float>::max();
    const ISimAimCandidate* chosen = nullptr;
    for (const AwarenessEntry* e = image->mHeads[kALTSeen]; e; e = e->GetNext(kALTSeen)) {
        if (e->GetKind() != kAwareKind_Soldier) continue;
        const ISimAimCandidate* target = mAimWorld->FindAimCandidate(e->GetTargetID());
        if (!target) continue;
        // With a death at 10.0 s, the soldier still counts at 10.4 s and is passed over from 10.5
        // s on.
        if (target->IsOutOfAction() && now - target->GetTimeOfDeath() >= kDeadTargetGrace) continue;
        if (target->GetCompanyID() == mLeader->GetCompanyID() || target->IsNeutral() || target->IsInvalidTarget())
            continue;
        if (target->GetAimCandidateID() == mLeader->GetCameraLeaderID()) continue;
        const KQVector3 v = target->GetAimEyePosition() - origin;
        const float dist = std::sqrt(v.LengthSquared());
        // A candidate exactly at the muzzle has no direction, and the division by the distance
        // below would fail.
        if (dist <= 0.0f) continue;
        // No assistance beyond its range: a zero angle would still take a target dead ahead.
        const float angle = GetAimAssistAngle(dist, false);
        if (angle <= 0.0f) continue;
        // The screen fraction times the field of view gives the cone's half angle: 0.1 of 1.57 rad
        // is 0.157 rad, whose cosine is about 0.988. The comparison relies on the look being a
        // unit vector.
        const float cone = std::cos(angle * fov);
        if ((v / dist).Dot(look) >= cone && dist < best) {
            mAimPoint = target->GetAimEyePosition();
            chosen = target;
            mAimFlag = true;
            best = dist;
        }
    }
    // Only the nearest candidate gets this far. If it is not a human, no farther one is tried.
    if (!chosen || !chosen->IsSimHuman()) {
        mAimFlag = false;
        return;
    }
    const std::int32_t id = static_cast<std::int32_t>(chosen->GetAimCandidateID());
    // A point is clear when the ray hits nothing or when what it hits is the chosen soldier
    // himself.
    auto clear = [&](const KQVector3& point) {
        std::int32_t hitID = -1;
        return !mAimWorld->CastAimRay(origin, point, hitID) || hitID == id;
    };
    const KQVector3 head = chosen->GetAimHeadPosition();
    // The head is tested even when the reticule is unsteady, because it is also the fallback for a
    // blocked chest.
    const bool headClear = clear(head);
    mAimTargetID = id;
    if (steady && headClear) {
        mAimPoint = head;
        return;
    }
    const KQVector3 chest = chosen->GetAimEyePosition();
    if (clear(chest)) {
        mAimPoint = chest;
    } else if (headClear) {
        mAimPoint = head;
    } else {
        mAimFlag = false;
        mAimTargetID = -1;
    }
}
