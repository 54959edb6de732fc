// The fire team's threats: the enemies it knows, the sounds it looks into, and what it does
// when its members are shot at, see, hear, fire or throw.
#include <cmath>

#include "ai/AIParams.h"
#include "ai/FireTeamAI.h"
#include "ai/FireTeamMembers.h"
#include "ai/IHumanAI.h"
#include "ai/ITeamBehaviors.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQGeometry3.h"
#include "core/math/KQRandom.h"
#include "human/soldier/SimHuman.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "sim/objects/ISimHuman.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "world/awareness/AwarenessEntry.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/SimScene.h"

using fireteam::Body;
using fireteam::DistanceSquaredXY;
using fireteam::IsAvailable;
using fireteam::LocationOf;
using fireteam::NewBehavior;
using fireteam::Now;
using fireteam::SeenAt;

namespace {

// A negative id, such as the -1 of an unknown shooter, ends as null before the cast could turn it
// into 4294967295. Callers may pass such an id and then test the result.
VokSimController* ControllerOf(std::int32_t id) {
    return id < 0 ? nullptr : sim_lookup::GetVokSimController(static_cast<std::uint32_t>(id));
}

// A vehicle or gun is named by its model; a soldier has none, and is named by his own name.
const char* TypeNameOf(const VokSimController& object) {
    // The model name decides, not the object's kind: whatever has an empty one falls back to its
    // own name.
    const KQString& model = object.GetModelNameString();
    return model.IsEmpty() ? object.GetName() : model.CStr();
}

bool FiresSilenced(VokSimController* shooter) {
    // Read from the firearm selected at the time of the call. An unknown shooter, a vehicle, a
    // mounted gun or a soldier with no firearm selected counts as not silenced.
    const IFirearm* firearm = shooter && shooter->IsSimHuman() ? shooter->GetSelectedFirearm() : nullptr;
    return firearm && firearm->IsSilenced();
}

void CountFragRejection(std::uint32_t reason) {
    DruvoAccess& link = DruvoAccess::Get();
    // The bound keeps a reason past the end of the counter table from writing outside it; such a
    // reason is dropped uncounted.
    if (reason < kDruvoNumCannotFragStats) ++link.mCannotFragStats[reason];
}

}  // namespace

// Enemies

FireTeamEnemy* FireTeamAI::AddEnemy(std::int32_t id, bool confirmed) {
    // Settles first who the enemy is (for a gun, its gunner), then refreshes his record or adds
    // one. A non-null answer therefore means a first contact, which OnThreatSeen uses to decide
    // whether to challenge.
    VokSimController* enemy = ControllerOf(id);
    KQASSERT_TEXT(enemy, "controller");
    // A soldier out of action (dead, or down and incapacitated) is no enemy to fight.
    if (!enemy || enemy->IsOutOfAction()) return nullptr;
    // Stamped ahead of the gun tests below, so a report of a gun that is then refused still moves
    // the last report time, while one of a missing or fallen object does not.
    mLastEnemyReportTime = Now();
    // The object that goes on record: the enemy itself, or the gunner once a gun is resolved. It
    // has to change together with id, since the record takes its number from one and its location
    // from the other.
    VokSimController* seen = enemy;
    if (enemy->IsSimGun()) {
        const ISimGun* gun = enemy->GetSimGunInterface();
        VokSimController* gunner = gun ? gun->GetGunner() : nullptr;
        DruvoAccess& link = DruvoAccess::Get();
        if (!gunner) {
            link.GetTextStream() << GetName().CStr() << ": Aborting AddEnemy! Getting shot by a gun without a shooter : "
                                 << TypeNameOf(*enemy);
            link.FlushText(GetOwnerID());
            return nullptr;
        }
        // Member 0 stands for the side of the whole team. Without his body the gunner's side
        // cannot be told, and the report is refused. This comparison of sides is made for guns
        // alone.
        const VokSimController* first = Body(GetHumanAI(0));
        if (!first) return nullptr;
        if (first->GetTeam() == gunner->GetTeam()) {
            link.GetTextStream() << GetName().CStr() << ": Aborting AddEnemy! Getting shot by friendly on a SimGun : "
                                 << TypeNameOf(*enemy);
            link.FlushText(GetOwnerID());
            return nullptr;
        }
        // From here the gunner replaces his gun. If soldier 12 mans gun 40, a report of 40 is
        // stored as 12, so a later report of the soldier himself meets the same record instead of
        // making a second one.
        id = static_cast<std::int32_t>(gunner->GetGameObjectID());
        if (gunner->IsOutOfAction()) return nullptr;
        seen = gunner;
    }
    const KQVector3 location = SeenAt(*seen);
    mLastEnemyLocation = location;
    const float t = mLastEnemyReportTime;
    // Keeps an id from being added twice. A known enemy gets the new place and time and counts as
    // not cleared again; a record confirmed once stays so even when the new report is unconfirmed.
    for (FireTeamEnemy& known : mEnemies) {
        if (known.mID != id) continue;
        known.mLocation = location;
        known.mTime = t;
        known.mCleared = false;
        known.mConfirmed = known.mConfirmed || confirmed;
        return nullptr;
    }
    WriteText(": adding new enemy: ", TypeNameOf(*seen));
    FireTeamEnemy record;
    record.mID = id;
    record.mLocation = location;
    record.mTime = t;
    record.mConfirmed = confirmed;
    // Add answers the index of the new record. The pointer leads into mEnemies itself, so it is to
    // be used before the list is changed again.
    FireTeamEnemy* added = &mEnemies[mEnemies.Add(record)];
    // Reached for new records alone, so a turreted vehicle is announced when it is first recorded
    // and not at each later report.
    if (seen->IsSimVehicle() && !mScriptControlled) {
        const VokSimController* vehicle = seen->GetSimVehicleConst();
        if ((vehicle ? vehicle : seen)->HasTurrets()) Annunciate(8);
    }
    return added;
}

const FireTeamEnemy* FireTeamAI::FindEnemyByID(std::int32_t id) const {
    // The first match is enough, as AddEnemy refreshes a known id rather than adding it again.
    for (const FireTeamEnemy& known : mEnemies)
        if (known.mID == id) return &known;
    return nullptr;
}

const FireTeamEnemy* FireTeamAI::FindEnemy(bool includeVehicles) const {
    // Goes by list order, not by distance or age: UpdateEnemies needs to know whether there is
    // such an enemy, not which is best. Records whose object is gone are passed over, since they
    // stay listed until the next UpdateEnemies.
    for (const FireTeamEnemy& known : mEnemies) {
        const VokSimController* enemy = ControllerOf(known.mID);
        if (!enemy || (enemy->IsSimVehicle() && !includeVehicles)) continue;
        if (!known.mCleared && known.mConfirmed) return &known;
    }
    return nullptr;
}

const FireTeamEnemy* FireTeamAI::FindEnemyInArc(const KQVector3& point, const KQVector3& direction, float maxAngle,
                                                float earliest) const {
    const FireTeamEnemy* found = nullptr;
    // The largest float, so that the first candidate passes the distance test below.
    float best = 3.402823466e+38f;
    for (const FireTeamEnemy& known : mEnemies) {
        if (known.mTime < earliest) continue;
        const VokSimController* enemy = ControllerOf(known.mID);
        if (!enemy || !enemy->IsSimHuman()) continue;
        // Measured to the place of the last report, not to where the soldier is now. Height is
        // dropped, so direction should be horizontal too for the angle to mean what the caller
        // expects.
        KQVector3 offset = known.mLocation - point;
        offset.z = 0.0f;
        const float d2 = offset.LengthSquared();
        // An enemy straight above or below the point, or on it, has no horizontal direction;
        // leaving him out also avoids the division by zero below. The nearest-so-far test comes
        // before the costlier angle.
        if (d2 <= 0.0f || d2 >= best) continue;
        // maxAngle is in radians and is measured to either side of the direction: 0.5 accepts an
        // arc 1 radian wide, its edges excluded.
        if (KQGeometry3::AngleBetweenUnitVectors(direction, offset * (1.0f / std::sqrt(d2))) >= maxAngle) continue;
        best = d2;
        found = &known;
    }
    return found;
}

const FireTeamEnemy* FireTeamAI::FindClosestEnemy(const KQVector3& point, bool includeVehicles) const {
    const FireTeamEnemy* found = nullptr;
    float best = 0.0f;
    // Takes cleared and unconfirmed records as well, unlike FindEnemy, and measures to the
    // reported location. The test of found lets the first candidate in whatever its distance; on a
    // tie the earlier record stays.
    for (const FireTeamEnemy& known : mEnemies) {
        const VokSimController* enemy = ControllerOf(known.mID);
        if (!enemy || (enemy->IsSimVehicle() && !includeVehicles)) continue;
        const float d2 = fireteam::DistanceSquared(known.mLocation, point);
        if (!found || d2 < best) found = &known, best = d2;
    }
    return found;
}

const FireTeamEnemy* FireTeamAI::FindLatestEnemy() const {
    const FireTeamEnemy* found = nullptr;
    // Records with time 0, the default of a record without a report, do not count. Of two with the
    // same time the earlier in the list wins.
    for (const FireTeamEnemy& known : mEnemies)
        if (known.mTime > 0.0f && (!found || known.mTime > found->mTime)) found = &known;
    return found;
}

// 1 the gone, the out of action and the no-longer-targets leave (a soldier down but alive is
// on no member's threat list: kept, he would hold the team in a fight nobody can fight); 2 an
// empty list starts the all-clear; 3-7 a
// script team under Advance that may engage (in Vale below combat only within 20 m of its
// leader) starts an engagement on a confirmed enemy; 8 else it looks into the latest report.
void FireTeamAI::UpdateEnemies() {
    // Runs from the back so that removing a record does not make the loop skip one: with four
    // records, taking out index 2 leaves 1 and 0 still to be visited.
    for (std::uint32_t i = mEnemies.Size(); i-- > 0;) {
        const VokSimController* enemy = ControllerOf(mEnemies[i].mID);
        if (enemy && !enemy->IsOutOfAction() && !enemy->IsInvalidTarget()) continue;
        if (enemy) WriteText(": ", TypeNameOf(*enemy), " is no longer a threat");
        mEnemies.RemoveAt(i);
    }
    if (mEnemies.Size() == 0) {
        if (mAlertState <= 0) return;
        // Without immediate the state may stay above 0 until the all-clear timer has run, so this
        // is asked again on each call with an empty list. The call that reaches 0 gives the
        // members their suppression; the next one leaves at the test above, so they get it once
        // per all-clear.
        SetAlertState(0, false);
        if (mAlertState != 0) return;
        for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->AddAllClearSuppression();
        return;
    }
    const Behavior* head = TopBehavior();
    // The gate to both the engagement and the investigation below. An empty script passes; a head
    // in the script must permit engagements. The leader is tested here because the lines that
    // follow use him and his body without asking again.
    if (!mScriptControlled || mMovementROE != kMovementROEAdvance || !mEngagementAllowed || !IsAvailable(mFormationLeader) ||
        (head && !head->AllowsEngagement()))
        return;
    const VokSimController* leader = Body(mFormationLeader);
    // A leader whose alert level is locked holds the whole team back until his own level is 3.
    if (mFormationLeader->IsAlertLocked() && leader->GetAlertLevel() != 3) return;
    // Squares are compared: an enemy 15 m off gives 225 and passes, one 25 m off gives 625 and
    // ends the call, which rules out the investigation as well. Vehicles are left out, so a list
    // of vehicles alone also ends it.
    if (mCombatROE == kCombatROEVale && mAlertState != 3) {
        const KQVector3 at = LocationOf(mFormationLeader);
        const FireTeamEnemy* closest = FindClosestEnemy(at, false);
        if (!closest || DistanceSquaredXY(closest->mLocation, at) > 400.0f) return;
    }
    // The head may be a change of the movement rule that has not yet taken effect, so mMovementROE
    // still reads Advance. Without this test an engagement would be pushed in front of the change
    // to rule 2.
    const auto* change = head && head->Type() == kTeamStateChangeType ? dynamic_cast<const ITeamStateChange*>(head) : nullptr;
    if (change && change->IsMoveROEChangeTo2()) return;
    if (FindEnemy(false)) {
        DruvoAccess& link = DruvoAccess::Get();
        link.GetTextStream() << mFormationLeader->GetAI().GetName().CStr() << " says, " << GetName().CStr()
                             << " beginning engagement";
        link.FlushText(GetOwnerID());
        // The engagement takes the place of a running investigation. It has to be popped first:
        // left underneath, it would be back at the head once the engagement is gone.
        if (IsTopBehavior(kTeamInvestigationBehaviorType)) PopFront();
        PushFront(NewBehavior(kTeamEngagementBehaviorType));
        return;
    }
    // What is left here are unconfirmed or cleared records and vehicles, none of which starts an
    // engagement; the team may still go and look.
    if (!mInvestigateSounds) return;
    if (const FireTeamEnemy* latest = FindLatestEnemy()) InvestigateThisNow(latest->mLocation);
}

// Investigations

bool FireTeamAI::RetargetInvestigation(const KQVector3& spot) {
    // True means the running investigation has taken the new spot. On false the caller has to
    // store the spot as pending itself, or the sound is lost.
    if (!mFormationLeader || !IsTopBehavior(kTeamInvestigationBehaviorType)) return false;
    auto* investigation = dynamic_cast<ITeamInvestigation*>(TopBehavior());
    if (!investigation) return false;
    const KQVector3 leader = LocationOf(mFormationLeader);
    const float retarget = AIParam(AIParams::aipInvestigationRetargetDistance);
    // The old spot's squared distance must exceed the new one's by the squared retarget distance.
    // With 10 m as that distance, 30 m against 20 m gives 900 > 500 and retargets; 22 m against 20
    // m gives 484 and stays. As the margin is on squares, it takes fewer metres the farther off
    // both spots are.
    if (DistanceSquaredXY(investigation->GetSpot(), leader) <= retarget * retarget + DistanceSquaredXY(spot, leader))
        return false;
    investigation->SetLocation(spot);
    return true;
}

void FireTeamAI::InvestigateThisNow(const KQVector3& location) {
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << GetName().CStr() << ": investigatethisnow, loc is " << location.x << " " << location.y << " "
                         << location.z;
    link.FlushText(GetOwnerID());
    const IHumanAI* closest = GetClosestMember(location);
    // 9 is 3 m squared, measured horizontally. A team with no leader or no closest member takes no
    // investigation on.
    if (!mFormationLeader || !closest || DistanceSquaredXY(LocationOf(closest), location) < 9.0f) return;
    if (RetargetInvestigation(location)) return;
    // There is one slot for a pending spot: a newer one overwrites an older one that
    // DecideInvestigation has not yet used. Spot, time and flag belong together and are set as a
    // set.
    mInvestigationSpot = location;
    mInvestigationTime = Now();
    mHasPendingInvestigation = true;
}

bool FireTeamAI::GetPendingInvestigation(KQVector3& location) const {
    // The caller's location is left untouched when nothing is pending, so the answer has to be
    // tested before it is used.
    if (mHasPendingInvestigation) location = mInvestigationSpot;
    return mHasPendingInvestigation;
}

void FireTeamAI::OnGunshotHeard(IHumanAI* member, const AwarenessEntry& entry) {
    // A team already in an engagement takes no new spots from gunfire.
    if (IsTopBehavior(kTeamEngagementBehaviorType) || !member || !mFormationLeader) return;
    const VokSimController* shooter = ControllerOf(entry.GetTargetID());
    if (!shooter) return;
    // The spot comes from the shooter himself, not from the location in the entry, so a shooter
    // who no longer exists gives nothing to look into.
    const KQVector3 spot = SeenAt(*shooter);
    if (RetargetInvestigation(spot)) {
        WriteText(": retargeting investigation for new closer gunshot sounds");
        return;
    }
    mInvestigationSpot = spot;
    // The time of the sound, not of this call, so any delay before it got here already counts
    // towards the trigger timeout in DecideInvestigation.
    mInvestigationTime = entry.GetTimeStamp();
    mHasPendingInvestigation = true;
}

void FireTeamAI::OnClaymoreHeard(IHumanAI* member, const AwarenessEntry& entry) {
    (void)member;
    if (IsTopBehavior(kTeamEngagementBehaviorType)) return;
    WriteText(": i heard a freakin' claymore.");
    KQVector3 spot = entry.GetLocation();
    SimScene* scene = SimScene::Get();
    // The spot is used only if the scene could settle it. Otherwise nobody is sent; the members
    // just look towards the entry's own location, as the local copy was handed over for changing.
    if (scene && scene->FixupLocation(spot, true)) {
        mInvestigationSpot = spot;
        mInvestigationTime = entry.GetTimeStamp();
        mHasPendingInvestigation = true;
        return;
    }
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->GlanceAt(entry.GetLocation(), true, false);
}

void FireTeamAI::OnExplosionHeard(IHumanAI* member, const AwarenessEntry& entry) {
    (void)member;
    if (IsTopBehavior(kTeamEngagementBehaviorType)) return;
    const VokSimController* source = ControllerOf(entry.GetTargetID());
    if (!source) return;
    WriteText(": i heard a freakin' explosion.");
    // Replaces the pending spot without trying to retarget, so an investigation already running
    // keeps its course.
    mInvestigationSpot = SeenAt(*source);
    mInvestigationTime = entry.GetTimeStamp();
    mHasPendingInvestigation = true;
}

// A script team under Advance with nothing better to do looks into a fresh, near sound while
// all is clear (a patrol of a zone only inside its zone); the sound is dropped either way.
void FireTeamAI::DecideInvestigation() {
    const Behavior* head = TopBehavior();
    // Leaving here keeps the sound pending: it may be taken up once the conditions hold, by then
    // perhaps too old. An empty script counts as having nothing better to do.
    if (!mInvestigateSounds || mThreatReactionsLocked || !mHasPendingInvestigation || !mFormationLeader ||
        !mFormationLeader->IsOutdoors() || mMovementROE != kMovementROEAdvance || (head && !head->IsPatrolling()))
        return;
    bool go = true;
    if (head && head->Type() == kTeamPatrolZoneBehaviorType) {
        const auto* zone = dynamic_cast<const ITeamPatrolZone*>(head);
        // The zone's response range is asked for zone patrols alone; other patrolling heads have
        // no such limit.
        go = !zone || zone->IsInResponseRange(mInvestigationSpot);
    }
    // At an alert state above 0 the sound is passed over without a word and still dropped below.
    if (go && mAlertState == 0) {
        const KQVector3 leader = LocationOf(mFormationLeader);
        const float range = AIParam(AIParams::aipInvestigationTriggerRange);
        DruvoAccess& link = DruvoAccess::Get();
        // Too old or too far is enough for a refusal. Both limits are inclusive: a sound exactly
        // at the timeout or at the range is still looked into.
        if (Now() - mInvestigationTime > AIParam(AIParams::aipInvestigationTriggerTimeout) ||
            DistanceSquaredXY(mInvestigationSpot, leader) > range * range) {
            link.GetTextStream() << GetName().CStr() << " leader says 'it is probably no thing.'";
            link.FlushText(GetOwnerID());
        } else {
            link.GetTextStream() << GetName().CStr() << " leader says 've must inwestigate zis disturbance.'";
            link.FlushText(GetOwnerID());
            SayClip(3, mFormationLeader->GetControllerID(), Random().FloatRange(0.75f, 1.0f));
            Behavior* investigation = NewBehavior(kTeamInvestigationBehaviorType);
            // The spot goes in before the behaviour is pushed, so it does not reach the head of
            // the script without one.
            if (auto* setup = dynamic_cast<ITeamInvestigation*>(investigation)) setup->SetLocation(mInvestigationSpot);
            PushFront(investigation);
        }
    }
    // Reached whether the team goes or not, so one sound is judged once.
    mHasPendingInvestigation = false;
}

// Reactions

PlatoonAI* FireTeamAI::PlatoonOf(const IHumanAI* member) const {
    const VokAIMgr* mgr = VokAIMgr::Get();
    if (!mgr) return nullptr;
    const VokSimController* body = Body(member);
    const ISimHuman* human = body ? body->GetSimHumanInterfaceConst() : nullptr;
    // The soldier's own team number serves as the company index. Negative numbers are kept from
    // the lookup, and a platoon that is not found falls through to the team's own below.
    if (body && human && body->GetTeam() >= 0 && human->GetPlatoonID() >= 0)
        if (PlatoonAI* platoon = mgr->GetPlatoonAI(body->GetTeam(), human->GetPlatoonID())) return platoon;
    return mgr->GetPlatoonAI(mCompanyIndex, mPlatoonIndex);
}

void FireTeamAI::ReleaseHoldFire(PlatoonAI* platoon) const {
    // Costs nothing when no order is in force, so the reactions call it freely. It changes no flag
    // here: the order is lifted through the platoon, for its teams together.
    if (!mHoldFire || !platoon) return;
    // The player's hold-fire order is lifted in his name, without a signal.
    const FireTeamAI* alpha = platoon->GetFireTeamAI(PlatoonAI::kFTAlpha);
    const IHumanAI* player = alpha ? alpha->GetPlayerAI() : nullptr;
    // The -1 only fills the variable: without a player in the alpha team a null pointer is passed
    // below instead of its address.
    const std::int32_t commander = player ? static_cast<std::int32_t>(player->GetControllerID()) : -1;
    platoon->SetHoldFire(player ? &commander : nullptr, false, false);
}

void FireTeamAI::OnShotAt(IHumanAI* member, std::int32_t shooterID, bool releaseHoldFire) {
    if (mThreatReactionsLocked || !member) return;
    // Without a platoon (a team made alone) the platoon's steps are passed over.
    PlatoonAI* platoon = PlatoonOf(member);
    VokSimController* shooter = ControllerOf(shooterID);
    if (FiresSilenced(shooter)) {
        if (releaseHoldFire) ReleaseHoldFire(platoon);
        // Silenced fire locks suppression out only if it finds the team not yet engaging; an
        // engagement already at the head is left as it is.
        if (!IsTopBehavior(kTeamEngagementBehaviorType)) {
            WriteText(": suppression locked out");
            mSuppressionLockedOut = true;
        }
    }
    if (!mScriptControlled) {
        // An unknown shooter is neither counted nor looked at, as there is no place to turn to.
        if (shooter) {
            ++mShotsHeard;
            const KQVector3 at = shooter->GetWorldPosition();
            for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->GlanceAt(at, true, true);
        }
    } else if (releaseHoldFire && platoon) {
        platoon->OnMemberShotAt(member);
    }
    // Read before the state changes, so that clip 17 marks the step into combat and is not
    // repeated at every further shot.
    const bool wasCombat = mAlertState == 3;
    SetAlertState(3, false);
    ReleaseHoldFire(platoon);
    // SetAlertState may leave the state lower. Then nothing is said and no enemy recorded, though
    // the hold-fire order has already been lifted above.
    if (mAlertState != 3) return;
    if (!wasCombat) SayClip(17, member->GetControllerID(), 0.0f);
    // The controller is tested first because AddEnemy asserts that the id leads to one.
    if (shooterID != -1 && shooter) AddEnemy(shooterID, true);
}

void FireTeamAI::OnMemberDown(IHumanAI* member, bool incapacitated, bool downed) {
    if (mThreatReactionsLocked || !member) return;
    if (mScriptControlled) {
        if (downed) SayClip(22, member->GetControllerID(), Random().FloatRange(1.0f, 2.0f));
        return;
    }
    // The combined case comes first, or it would be taken for one of the single ones: both give
    // clip 34 and annunciation 15, downed alone 14, incapacitated alone 15, and neither gives
    // nothing.
    if (downed && incapacitated) {
        PlayVoiceClip(34, AI::kNoController, Random().FloatRange(1.5f, 2.0f));
        Annunciate(15);
    } else if (downed) {
        Annunciate(14);
    } else if (incapacitated) {
        Annunciate(15);
    }
}

void FireTeamAI::OnNearMiss(IHumanAI* member, const KQVector3& location) {
    const Behavior* head = member ? member->GetAI().TopBehavior() : nullptr;
    // A team with a player among its members does not react, nor does a member who is escorted or
    // riding.
    if (!member || (head && head->IsEscortedOrRiding()) || GetPlayerAI()) return;
    const VokSimController* body = Body(member);
    const bool combat = body && body->GetAlertLevel() == 3;
    member->GlanceAt(location, combat, false);
    if (!combat) SayClip(21, member->GetControllerID(), Random().FloatRange(0.5f, 1.25f));
    if (!mScriptControlled && mAlertState == 0 && Now() - mLastUnderFireReportTime > 15.0f) Annunciate(6);
}

void FireTeamAI::OnThreatSeen(IHumanAI* member, const AwarenessEntry& entry) {
    if (!member) return;
    // A sighting is a contact the awareness holds at its confirmed level.
    const bool sighted = entry.GetLevel() == 2;
    if (sighted && mAlertState == 0) {
        // The alert comes before the record: if the state stays at 0, the sighting is dropped
        // whole, neither recorded nor shared.
        SetAlertState(1, false);
        if (mAlertState == 0) return;
    }
    const FireTeamEnemy* record = AddEnemy(entry.GetTargetID(), sighted);
    const VokSimController* body = Body(member);
    // A challenge needs a new record, a script team, a contact below level 2 and a member not yet
    // at level 3. A contact already known gives null above and is not challenged again.
    if (record && mScriptControlled && body && body->GetAlertLevel() != 3 && !sighted) {
        const float t = Now();
        // The 15 s are shared with OnProjectileLanded, so either kind of speech silences the other
        // for that time. The glance below is outside the limit.
        if (t - mLastContactSpeechTime > 15.0f) {
            mLastContactSpeechTime = t;
            SayClip(21, member->GetControllerID(), Random().FloatRange(0.5f, 1.25f));
            DruvoAccess& link = DruvoAccess::Get();
            link.GetTextStream() << member->GetAI().GetName().CStr() << ": who goes there, comrade?";
            link.FlushText(GetOwnerID());
        }
        for (std::uint32_t i = 0; i < mHumanAICount; ++i) mHumanAIs[i]->GlanceAt(record->mLocation, true, false);
    }
    AwarenessMgr* awareness = AwarenessMgr::GetActive();
    if (!awareness) return;
    for (std::uint32_t i = 0; i < mHumanAICount; ++i) {
        IHumanAI* other = mHumanAIs[i];
        // The member who saw it already has the entry. The others get it even when AddEnemy knew
        // or refused the target.
        VokSimController* receiver = other == member ? nullptr : other->GetBody();
        if (receiver) awareness->ShareEntry(receiver, entry);
    }
}

void FireTeamAI::OnThreatReported(IHumanAI* member, std::int32_t id) {
    (void)member;
    // A report counts as confirmed, so it can make UpdateEnemies start an engagement without a
    // sighting.
    AddEnemy(id, true);
}

void FireTeamAI::OnProjectileLanded(IHumanAI* member, std::int32_t throwerID, const KQVector3& location) {
    if (!member) return;
    // Passed without releaseHoldFire, as a landing is not a kill. An unknown thrower still brings
    // the team to combat, but no enemy is recorded for him.
    OnShotAt(member, throwerID, false);
    const float t = Now();
    if (t - mLastContactSpeechTime > 15.0f) {
        mLastContactSpeechTime = t;
        const float delay = Random().FloatRange(0.75f, 1.0f);
        if (mScriptControlled) SayClip(15, member->GetControllerID(), delay);
        else PlayVoiceClip(2, member->GetControllerID(), delay);
    }
    // A further projectile during a scatter neither stacks a second one nor moves the first. The
    // alert and the speech above have happened by then.
    if (IsTopBehavior(kScatterBehaviorType)) return;
    // The wingman behaviour has to be told while it is still the head, before the scatter is
    // pushed in front of it.
    if (auto* wingman = dynamic_cast<ITeamWingman*>(TopBehavior()); wingman && IsTopBehavior(kTeamWingmanBehaviorType))
        wingman->OnScatter(*this);
    Behavior* scatter = NewBehavior(kScatterBehaviorType);
    if (!scatter) return;
    if (auto* setup = dynamic_cast<IScatter*>(scatter)) {
        const VokSimController* thrower = ControllerOf(throwerID);
        // Without a known thrower the landing spot serves for both positions.
        const KQVector3 cover = thrower ? thrower->GetPosition() : location;
        const float lo = AIParam(AIParams::aipFragScatterTimeMin);
        const float hi = AIParam(AIParams::aipFragScatterTimeMax);
        // The end is a point in game time, not a duration: at time 100 with limits of 3 and 5 the
        // scatter ends between 103 and 105.
        setup->SetScatter(location, cover, t + Random().FloatRange(lo, hi));
        // A soldier whose control flag 0 is set (as the fast walk reads it) runs from the
        // explosion itself; the others run for cover.
        const auto* soldier = dynamic_cast<const SimHuman*>(Body(member));
        setup->SetRunFromExplosion(soldier && (soldier->GetControlFlags() & 1u) != 0);
    }
    PushFront(scatter);
}

void FireTeamAI::OnEnemyVehicleSeen(IHumanAI* member, const VokSimController* vehicle) {
    const VokSimController* body = Body(member);
    // Announces only: no enemy is recorded here, and a vehicle of the member's own side is passed
    // over.
    if (!vehicle || !body || vehicle->GetTeam() == body->GetTeam()) return;
    if (!mScriptControlled) SayClip(20, member->GetControllerID(), Random().FloatRange(2.0f, 2.5f));
    Annunciate(17);
}

void FireTeamAI::OnMemberDestroyedVehicle(IHumanAI* member, const VokSimController* vehicle) {
    const VokSimController* body = Body(member);
    if (!vehicle || !body || vehicle->GetTeam() == body->GetTeam()) return;
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << member->GetAI().GetName().CStr() << ": destroyed " << TypeNameOf(*vehicle);
    link.FlushText(GetOwnerID());
    // The answer is not needed: a vehicle the team had no record of simply leaves the list as it
    // is.
    ForgetEnemy(static_cast<std::int32_t>(vehicle->GetGameObjectID()));
}

void FireTeamAI::OnMemberKilledHuman(IHumanAI* member, const VokSimController* victim) {
    const VokSimController* body = Body(member);
    if (!victim || !body) return;
    const bool ownSide = victim->GetTeam() == body->GetTeam();
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << member->GetAI().GetName().CStr() << (ownSide ? ": killed our own " : ": killed ")
                         << TypeNameOf(*victim);
    link.FlushText(GetOwnerID());
    if (!ownSide) ForgetEnemy(static_cast<std::int32_t>(victim->GetGameObjectID()));
}

void FireTeamAI::OnMembersVehicleDestroyed(IHumanAI* member, const VokSimController* vehicle) {
    if (!member || !vehicle) return;
    WriteText(": our vehicle ", TypeNameOf(*vehicle), " is destroyed");
    // Opens again the gate that UpdateEnemies tests before an engagement or an investigation.
    SetEngagementAllowed(true);
}

bool FireTeamAI::ForgetEnemy(std::int32_t enemyID) {
    // May run forwards although it removes, because it returns right after the removal.
    for (std::uint32_t i = 0; i < mEnemies.Size(); ++i) {
        if (mEnemies[i].mID != enemyID) continue;
        // The object is needed for its name in the text only; the record goes even when the object
        // no longer exists.
        if (const VokSimController* enemy = ControllerOf(enemyID))
            WriteText(": ", TypeNameOf(*enemy), " is no longer a threat");
        mEnemies.RemoveAt(i);
        return true;
    }
    return false;
}

void FireTeamAI::OnHumanEncountered(IHumanAI* member, const VokSimController* other) {
    const VokSimController* body = Body(member);
    if (mScriptControlled || !body || !other) return;
    if (other->GetTeam() != body->GetTeam()) {
        Annunciate(16);
        return;
    }
    const VokAIMgr* mgr = VokAIMgr::Get();
    IHumanAI* ai = mgr ? mgr->GetHumanAIByID(other->GetGameObjectID()) : nullptr;
    const FireTeamAI* team = ai ? ai->GetFireTeam() : nullptr;
    // Someone of the own side is announced only if he belongs to a script team; a soldier without
    // an AI or from a team not under script control passes in silence.
    if (!ai || !team || !team->IsScriptControlled()) return;
    const Behavior* head = ai->GetAI().TopBehavior();
    // An empty script counts as not being a captive, so such a soldier is announced.
    if (!head || head->Type() != kCaptiveBehaviorType) Annunciate(15);
}

// Throwing lifts the hold-fire order but, unlike an unsilenced shot, leaves the alert state alone.
void FireTeamAI::OnMemberThrewItem(IHumanAI* member) { ReleaseHoldFire(PlatoonOf(member)); }

void FireTeamAI::OnMemberFiredWeapon(IHumanAI* member) {
    VokSimController* body = member ? member->GetBody() : nullptr;
    if (!body) return;
    const KQVector3 facing = body->GetFacingDirection();
    DruvoAccess& link = DruvoAccess::Get();
    link.GetTextStream() << member->GetAI().GetName().CStr() << ": shooting in direction <" << facing.x << ", " << facing.y
                         << ", " << facing.z << ">";
    link.FlushText(GetOwnerID());
    // Nothing more for empty hands.
    const IFirearm* firearm = body->GetSelectedFirearm();
    const ISimHuman* human = body->GetSimHumanInterfaceConst();
    if (!firearm && !(human && human->GetSelectedItem())) return;
    // A silenced firearm, or an item used without one, changes neither the alert state nor the
    // hold-fire order; the wingman below is told in each of these cases.
    if (firearm && !firearm->IsSilenced()) {
        SetAlertState(3, false);
        ReleaseHoldFire(PlatoonOf(member));
    }
    if (auto* wingman = dynamic_cast<ITeamWingman*>(TopBehavior()); wingman && IsTopBehavior(kTeamWingmanBehaviorType))
        wingman->OnMemberFired(*this, member);
}

// Grenades

bool FireTeamAI::CanThrowFrag(const KQVector3& target, IHumanAI* member) const {
    // The tests run from cheap to costly and stop at the first refusal, so one call counts at most
    // one reason.
    if (mFragsDisabled) {
        CountFragRejection(1);
        return false;
    }
    // mLastFragTime starts at -30, so at time 0 this is already 30 s, and a reuse time of up to 30
    // s does not hold back the first grenade.
    const float dt = Now() - mLastFragTime;
    if ((mFragsOften && dt < AIParam(AIParams::aipMinFragReuseTimeOften)) ||
        (!mFragsOften && dt < AIParam(AIParams::aipMinFragReuseTime))) {
        CountFragRejection(6);
        return false;
    }
    if (mHoldFire && IsAvailable(member)) {
        CountFragRejection(7);
        return false;
    }
    const VokSimController* thrower = Body(member);
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    // Without a thrower's body or the simulation there are no positions to compare, so the
    // friendly test is passed over.
    if (!thrower || !sim) return true;
    const KQVector3 from = thrower->GetWorldPosition();
    KQVector3 direction = target - from;
    // A target at the thrower's feet has no throw line: only the blast range is tested.
    const bool hasLine = direction.LengthSquared() > 1e-12f;
    if (hasLine) direction.Normalize();
    const float safe = AIParam(AIParams::aipFragBlastSafeRange);
    const float quarterPi = 0.78539816f;
    const KQArray<VokSimController*>& soldiers = sim->GetSoldiers();
    for (std::uint32_t i = 0; i < soldiers.Size(); ++i) {
        const VokSimController* other = soldiers[i];
        if (!other || !other->IsActive() || !other->IsSimHuman() || other->IsDead()) continue;
        // Leaves out the other side's valid targets alone. Someone of the other side who is no
        // valid target is spared like a friendly.
        if (!other->IsInvalidTarget() && other->GetTeam() != thrower->GetTeam()) continue;
        const KQVector3 at = other->GetWorldPosition();
        // The thrower himself is not left out of the loop, so a target within the blast range of
        // his own position is refused here as well.
        bool refuse = DistanceSquaredXY(at, target) < safe * safe;
        // The line test is for soldiers more than 10 m from the thrower (100 is 10 squared) and
        // within 45 degrees of the throw: one 12 m off at 30 degrees refuses it, one 8 m off is
        // judged by the blast range alone. It also keeps the thrower, at distance 0, from being
        // normalized as a zero vector.
        if (!refuse && hasLine && DistanceSquaredXY(at, from) > 100.0f) {
            KQVector3 toOther = at - from;
            refuse = KQGeometry3::AngleBetweenUnitVectors(direction, toOther.Normalize()) < quarterPi;
        }
        if (refuse) {
            CountFragRejection(8);
            return false;
        }
    }
    return true;
}

// CanThrowFrag changes nothing in the team, so the reuse time starts here and this has to be
// called for each grenade actually thrown.
void FireTeamAI::OnFragThrown() { mLastFragTime = Now(); }
