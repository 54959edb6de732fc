/*
 * Gets a soldier from a threat to a cover point and settles him there, in stages spread over
 * several calls. The first call searches for cover and pushes a run to it onto the behaviour's own
 * script; later calls set pace and stance and execute that script; once it is empty, the arrival
 * is judged by distance. Every failure ends the behaviour through GiveUp, which has the soldier
 * lower his stance where he is. The flags for cover chosen and moving mark the stage reached.
 */
#include "behaviors/RunForCoverBehavior.h"

#include <cmath>

#include "ai/VokAIMgr.h"
#include "behaviors/CoverStandIns.h"
#include "behaviors/MoveBehaviors.h"
#include "core/debug/KQAssertText.h"
#include "frame/messages/VokStreamReader.h"
#include "simulation/controller/VokSimController.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"
#include "world/scene/SimScene.h"

using namespace cover_behaviors;

void RunForCoverBehavior::Reset() {
    mThreatLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mCoverLocation = KQVector3(0.0f, 0.0f, 0.0f);
    mCoverChosen = false;
    mCrouchPoint = false;
    mMoving = false;
    // Search may have enlarged the radius for a neutral soldier, so a reused object must start
    // from the default again.
    mSearchRadius = kDefaultSearchRadius;
    Behavior::Reset();
}

// Works out where to stand at the point against the current threat and reserves it with the
// soldier. The chosen flag is set even when no valid position results, so callers must act on a
// false return.
bool RunForCoverBehavior::TakeCover(HumanAI& human, CoverPoint* point) {
    KQASSERT_TEXT(point, "coverPoint");
    if (!point) return false;
    mCoverChosen = true;
    CoverPointMgr* covers = Covers();
    if (!covers || !covers->GetCoverPosition(point, mThreatLocation, mCoverLocation)) {
        SoldierLine(human, ": Cover point not giving a valid location");
        return false;
    }
    mCrouchPoint = point->Crouch();
    SoldierLine(human, ": hiding from threat at location ", Point{mThreatLocation},
                mCrouchPoint ? " by crouching at " : " by standing at ", Point{mCoverLocation});
    human.SetCoverPoint(point, mCoverLocation);
    return true;
}

void RunForCoverBehavior::GiveUp(HumanAI& human) {
    // Goes down one stance from the present one, 0 to 1 or 1 to 2; at 2 nothing changes.
    const std::int32_t stance = CurrentStance(human);
    if (stance == 0) human.SetDesiredStance(1, kStanceDelay);
    else if (stance == 1) human.SetDesiredStance(2, kStanceDelay);
    human.SetProgressPoint(human.GetLocation());
    SoldierLine(human, ": no cover found");
}

bool RunForCoverBehavior::Search(HumanAI& human, bool& completed) {
    // A neutral soldier looks twice as far, once.
    const VokSimController* body = human.GetBody();
    if (body && body->IsNeutral()) mSearchRadius *= kNeutralRadiusFactor;
    human.StopUsingCover();
    const FireTeamAI* team = human.GetFireTeamAI();
    // True unless the soldier's team is guarding a vehicle, so a soldier without a team gets true
    // as well.
    const bool wrecksOnly = !(team && team->IsGuardingVehicle());
    const VokAIMgr* mgr = VokAIMgr::Get();
    CoverPoint* found = nullptr;
    const KQVector3 at = human.GetLocation();
    if (!mgr || !mgr->FindCover(at, mThreatLocation, mSearchRadius, body ? body->GetTeam() : 0, wrecksOnly, found) ||
        !found) {
        GiveUp(human);
        completed = true;
        return false;
    }
    const float distance = std::sqrt(DistanceSquaredXY(found->GetLocation(), at));
    // Only traced: a point beyond the radius is still used.
    if (distance > mSearchRadius) {
        Line(static_cast<std::int32_t>(human.GetControllerID()), "i would like to point out that the coverpoint (",
             distance, ") is outside my search radius (", mSearchRadius, ")");
    }
    if (!TakeCover(human, found)) {
        SoldierLine(human, ": Wanna run for cover at ", Point{found->GetLocation()}, " but the cover is no good! ");
        GiveUp(human);
        completed = true;
        return false;
    }
    SoldierLine(human, ": running for cover at ", Point{found->GetLocation()});
    return true;
}

// Runs when the script is empty, which does not prove the cover was reached, so the distance is
// checked before it is used.
void RunForCoverBehavior::Arrive(HumanAI& human, bool& completed) {
    Line(static_cast<std::int32_t>(human.GetControllerID()), "RunForCoverBehavior: ", human.GetName().CStr(),
         " says I'm done runnin', boy.");
    // Set first, so every way out of this method ends the behaviour.
    completed = true;
    if (mCrouchPoint) human.SetDesiredStance(1, kStanceDelay);
    if (DistanceSquaredXY(human.GetLocation(), mCoverLocation) > kArrivalTolerance * kArrivalTolerance) {
        human.StopUsingCover();
        GiveUp(human);
    } else {
        // The soldier may have lost his point on the way. It is looked up again by its location,
        // and TakeCover then works out position and crouching afresh.
        if (!human.GetCoverPoint()) {
            const std::int32_t owner = static_cast<std::int32_t>(human.GetControllerID());
            Line(owner, "RunForCoverBehavior: Lost CoverPoint again. What gives????");
            CoverPoint* again = nullptr;
            CoverPointMgr* covers = Covers();
            if (!covers || !covers->FindCoverPointAt(mCoverLocation, &again) || !again) {
                Line(owner, "RunForCoverBehavior: Can't find CoverPoint. Aborting behavior");
                GiveUp(human);
                return;
            }
            TakeCover(human, again);
        }
        human.StartUsingCover();
    }
    human.SetMoveMode(1);
    KQVector3 toThreat(mThreatLocation.x - human.GetLocation().x, mThreatLocation.y - human.GetLocation().y,
                       mThreatLocation.z - human.GetLocation().z);
    const float lengthSquared = toThreat.Dot(toThreat);
    // The threshold avoids dividing by zero when the threat is on the soldier's own spot. A threat
    // at offset (3, 4, 0) gives the direction (0.6, 0.8, 0).
    if (lengthSquared > 0.0001f) LookAround(human, toThreat * (1.0f / std::sqrt(lengthSquared)), kLookHalfAngle, kLookPeriod);
}

void RunForCoverBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    // Tested on every call, so a stance locked at 2 also stops a run already under way.
    if (human->IsStanceLocked() && human->GetDesiredStance() == 2) {
        completed = true;
        return;
    }
    // A failed search has already set completed.
    if (!mCoverChosen && !Search(*human, completed)) return;
    Behavior::SetLocation(mCoverLocation);
    if (!mMoving) {
        // Set even if no run can be allocated; the next call then finds an empty script and lets
        // Arrive judge the distance.
        mMoving = true;
        if (LocationBehavior* run = LocationBehavior::Allocate()) {
            const float d2 = DistanceSquaredXY(human->GetLocation(), mCoverLocation);
            // Within 0.1 m the square itself serves as the distance: at 0.05 m that is 0.0025,
            // leaving the path limit at practically kPathExtra.
            const float d = d2 > 0.01f ? std::sqrt(d2) : d2;
            run->SetLocation(mCoverLocation);
            // Stance during the run is set further down on each call, so the run must not change
            // it.
            run->SetAllowStanceChange(false);
            run->SetMaxPathLength(kPathAllowance * d + kPathExtra);
            PushFront(run);
        }
        return;
    }
    if (IsScriptEmpty()) {
        Arrive(*human, completed);
        return;
    }
    const FireTeamAI* team = human->GetFireTeamAI();
    // Worked out anew on each call, so a change in the team's combat mode or stealth takes effect
    // in mid-run.
    const bool sneak = team && !human->IsScriptControlled() && team->GetCombatROE() == kCombatROEVale && IsStealthy(*team);
    human->SetMoveMode(sneak ? 1 : 2);
    human->SetDesiredStance(sneak ? 1 : 0, kStanceDelay);
    KQScript::Execute(ai);
}

void RunForCoverBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mThreatLocation);
    VokPutVector(out, mCoverLocation);
    // One byte per flag, in the order ReadFields takes them back.
    for (const bool flag : {mCoverChosen, mCrouchPoint, mMoving}) VokPut<std::uint8_t>(out, flag ? 1 : 0);
    VokPut<float>(out, mSearchRadius);
}

bool RunForCoverBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 threat = in.Vector();
    const KQVector3 cover = in.Vector();
    const bool chosen = in.Get<std::uint8_t>() != 0;
    const bool crouch = in.Get<std::uint8_t>() != 0;
    const bool moving = in.Get<std::uint8_t>() != 0;
    const float radius = in.Get<float>();
    // Nothing is assigned until the whole record has been read. A loaded mMoving of true keeps
    // ExecuteHuman from pushing another run.
    if (!in.Ok()) return false;
    mThreatLocation = threat;
    mCoverLocation = cover;
    mCoverChosen = chosen;
    mCrouchPoint = crouch;
    mMoving = moving;
    mSearchRadius = radius;
    return true;
}
