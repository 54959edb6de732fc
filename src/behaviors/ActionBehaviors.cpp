/*
 * Runs three soldier orders as state machines that advance a step each time ExecuteHuman is called
 * and keep their place in a state field between calls. A call first clears completed and
 * addElement; only Finish sets completed again, and it marks the fire team's order done in the
 * same step. The charge runs its walk inside its own script, while the laze and the gun push their
 * moves in front on the soldier. WriteFields and ReadFields carry the progress in one fixed order,
 * and a read stores nothing until the record has passed its checks.
 */
#include "behaviors/ActionBehaviors.h"

#include <cmath>

#include "ai/FireTeamAI.h"
#include "behaviors/FiringBehaviors.h"
#include "behaviors/HumanFiringSoldier.h"
#include "behaviors/MoveBehaviors.h"
#include "behaviors/TeamDoActionBehavior.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/VokStreamReader.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokScriptMgr.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/ISimGun.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/controller/VokSimController.h"
#include "unitai/HumanAI.h"
#include "unitai/HumanAIInventory.h"
#include "world/scene/SimScene.h"

namespace {

// The item selection's kinds the actions ask for.
constexpr std::int32_t kFirearm = 1;
// The stance the charge, the gun and the laze are asked in at once.
constexpr float kAtOnce = -0.01f;
// The beam's ray leaves out the bodies of this filter bit (the line-of-fire mode).
constexpr std::uint32_t kBeamMask = 1;

// Without a clock manager, time stands at 0 and frames last 0 seconds, so timers here stop
// advancing instead of reading a null clock.
float Now() { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }
float FrameTime() { return KQClockMgr::Get() ? KQClockMgr::GameFrameTime() : 0.0f; }

// Null for a null AI and for one that is not human; the callers then return with completed still
// false.
HumanAI* HumanOf(AI* ai) { return ai && ai->IsHumanAI() ? dynamic_cast<HumanAI*>(ai) : nullptr; }

// Half size of the box around a laze waypoint; 10 stands in while no constants are loaded. The
// beam test and the test that the waypoint still exists both use it, so they agree on how large a
// waypoint is.
float LazeWaypointSize() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetLazePointHalfSize() : 10.0f;
}

// A negative moveMode leaves the mode the pooled walk already has. Null when the pool hands out no
// walk.
LocationBehavior* MakeWalk(const KQVector3& point, bool shootWhileMoving, std::int32_t moveMode) {
    LocationBehavior* walk = LocationBehavior::Allocate();
    if (!walk) return nullptr;
    walk->SetLocation(point);
    walk->SetShootWhileMoving(shootWhileMoving);
    if (moveMode >= 0) walk->SetMoveMode(moveMode);
    return walk;
}

}  // namespace

// --- PlaceDemoChargeBehavior

void PlaceDemoChargeBehavior::Reset() {
    // The instance comes from a pool and is used again, so state, spot and request count must all
    // go back to their start values here.
    mDemoState = kStart;
    mSpot = KQVector3(0.0f, 0.0f, 0.0f);
    mRequests = 0;
    Behavior::Reset();
}

void PlaceDemoChargeBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    // The class's own SetLocation only stores mSpot and hides the base one, so the reported
    // location has to be passed on explicitly.
    Behavior::SetLocation(mSpot);
    HumanAIInventory& inventory = human->GetHumanAIInventory();
    switch (mDemoState) {
        case kStart:
            human->Say(": heading to the spot");
            // Anything left in the script is dropped first, since kWalking takes an empty script
            // to mean that he has arrived.
            Clear();
            PushBack(MakeWalk(mSpot, true, -1));
            mDemoState = kWalking;
            break;
        case kWalking:
            if (!IsScriptEmpty()) {
                KQScript::Execute(ai);
                // Tested again after the step, so the call in which the walk ends goes straight on
                // to selecting the charge.
                if (!IsScriptEmpty()) break;
            }
            human->Say(": i must be there, eh?");
            inventory.SetDesiredItemType(kChargeItemType);
            // This first request counts too. With kMaxRequests at 10, kSelecting can ask nine more
            // times; if another item is then still the desired one, the placement ends.
            mRequests = 1;
            mDemoState = kSelecting;
            break;
        case kSelecting:
            // A soldier who carries no charge, or whose charge never comes to hand, has
            // nothing to place: the placement ends with its clean-up.
            if (!human->HasItemType(kChargeItemType)) {
                Finish(*human, completed);
                break;
            }
            // While a weapon change is under way nothing is judged or counted, so a slow change
            // does not use up the requests.
            if (!inventory.IsWeaponReady()) break;
            if (inventory.GetDesiredItemType() != kChargeItemType) {
                if (mRequests >= kMaxRequests) {
                    Finish(*human, completed);
                    break;
                }
                human->Say("Demo charge still not selected. Reselecting");
                inventory.SetDesiredItemType(kChargeItemType);
                ++mRequests;
                break;
            }
            human->Say(": placing charge now");
            // The use is requested once, and the state moves on in the same call so that a second
            // charge is not asked for.
            human->RequestUseItem();
            mDemoState = kPlaced;
            break;
        case kPlaced:
            // A script-controlled soldier places the charge without the voice clip and the
            // announcement; the order still ends the same way.
            if (!human->IsScriptControlled()) {
                const FireTeamAI* team = human->GetFireTeamAI();
                KQASSERT_TEXT(team, "fireteamAI");
                if (team) {
                    team->PlayVoiceClip(kVoiceClip, human->GetControllerID(), human->Random().FloatRange(0.4f, 0.6f));
                    team->Annunciate(kAnnouncement);
                }
            }
            mDemoState = kFinished;
            break;
        case kFinished: Finish(*human, completed); break;
        default:
            KQASSERT_TEXT(false, "false");
            Finish(*human, completed);
            break;
    }
}

// The one way out of the placement, whether the charge was set down or not. The firearm is asked
// for again so that he does not go on with the charge as his desired item, and the team's order is
// marked done so that it does not wait on him.
void PlaceDemoChargeBehavior::Finish(HumanAI& human, bool& completed) {
    completed = true;
    human.GetHumanAIInventory().SetDesiredItemType(kFirearm);
    TeamDoActionBehavior::MarkDoneFor(human.GetFireTeamAI());
}

void PlaceDemoChargeBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::int32_t>(out, mDemoState);
    VokPutVector(out, mSpot);
}

bool PlaceDemoChargeBehavior::ReadFields(VokStreamReader& in) {
    // Values are read into locals and assigned only after both checks, so a short record or a
    // state outside 0 to 4 leaves the behaviour as it was.
    const std::int32_t state = in.Get<std::int32_t>();
    const KQVector3 spot = in.Vector();
    if (!in.Ok()) return false;
    if (state < kStart || state > kFinished) {
        in.Fail("demo charge state", static_cast<std::uint32_t>(state));
        return false;
    }
    mDemoState = state;
    mSpot = spot;
    // The count is not in the stream, so a placement restored in kSelecting gets its full ten
    // requests again.
    mRequests = 0;
    return true;
}

// --- LazeTargetBehavior

void LazeTargetBehavior::Reset() {
    mLazePoint = KQVector3(0.0f, 0.0f, 0.0f);
    mIdealStartPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mInitialized = mCanSeeAimPos = mAtIdealStart = mLazeBegun = false;
    mLazeState = kInitialize;
    mDirToTarget = KQVector3(0.0f, 0.0f, 0.0f);
    mMaxRangeSquared = kMaxRangeSquared;
    mMinRangeSquared = kMinRangeSquared;
    mMuzzlePosition = KQVector3(0.0f, 0.0f, 0.0f);
    mRecheckTime = 0.0f;
    mLastStance = 0;
    mPreferredStance = 0;
    Behavior::Reset();
}

// A false result sends the callers back to kCheckBeam. If his cover blocks the point he is made to
// peek, and nothing is fired until the peek is ready; if it does not block, he is told to stand
// out of cover. The designator is used only once the cover state allows firing.
bool LazeTargetBehavior::Laze(HumanAI& human) {
    HumanFiringSoldier soldier(human);
    if (soldier.IsInCover() && soldier.IsCoverBlocking(mLazePoint)) {
        soldier.ForcePeek(kPeekSeconds);
        if (!soldier.IsPeekReady()) return false;
    } else if (soldier.IsInCover() && !soldier.IsStandingOutOfCover()) {
        soldier.SetStandingOutOfCover(true);
    }
    if (!soldier.CanFireFromCover()) return false;
    human.RequestUseItem();
    return true;
}

// Relies on mMuzzlePosition and mDirToTarget being current, so aim() has to run first. The beam is
// cast kBeamBeyond past the laze point: a point 40 units away gives a reach of 45. A hit at 12
// shortens the beam to 12, and the waypoint must then lie along that shorter piece. Without a
// scene the full length is used; without a simulation the answer is false.
bool LazeTargetBehavior::BeamReachesWaypoint(const HumanAI& human) const {
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    if (!sim) return false;
    const float reach = std::sqrt((mLazePoint - mMuzzlePosition).LengthSquared()) + kBeamBeyond;
    KQVector3 end = mMuzzlePosition + mDirToTarget * reach;
    if (const SimScene* scene = SimScene::Get()) {
        SimCastRayResult hit;
        if (scene->CastRay(KQLine3(mMuzzlePosition, mDirToTarget), hit, reach, human.GetSimHuman(), kBeamMask, false))
            end = mMuzzlePosition + mDirToTarget * hit.mDistance;
    }
    KQVector3 waypoint(0.0f, 0.0f, 0.0f);
    return sim->FindLazePointAlong(mMuzzlePosition, end, LazeWaypointSize(), waypoint);
}

void LazeTargetBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    HumanFiringSoldier soldier(*human);
    // Refreshed on each call because the muzzle moves with the soldier, and both the aim and the
    // beam test start from it.
    mMuzzlePosition = soldier.GetMuzzlePosition();
    if (soldier.IsDead()) return;
    const float now = Now();
    // A hold-fire order ends the laze only for a soldier who is accepting orders.
    if (human->AcceptingOrders() && soldier.IsTeamHoldingFire()) {
        human->Say(": Hold Fire ordered, ending LazeTarget");
        mLazeState = kFinished;
    }
    // Unit direction from muzzle to laze point: an offset of (3, 0, 4) has length 5 and gives
    // (0.6, 0, 0.8). Below 1e-6 the x axis is used instead, which avoids dividing by zero.
    const auto aim = [&] {
        KQVector3 d = mLazePoint - mMuzzlePosition;
        const float length = std::sqrt(d.LengthSquared());
        mDirToTarget = length > 1e-6f ? d * (1.0f / length) : KQVector3(1.0f, 0.0f, 0.0f);
    };
    if (mInitialized) {
        aim();
        const VokSimulationMgr* sim = VokSimulationMgr::Get();
        KQVector3 waypoint(0.0f, 0.0f, 0.0f);
        // The waypoint can disappear while he is working, so it is looked up again on each call. A
        // missing simulation counts as a missing waypoint, and the switch below then finishes the
        // order in this same call.
        if (mLazeState != kFinished && (!sim || !sim->FindLazePointNear(mLazePoint, LazeWaypointSize(), waypoint))) {
            mLazeState = kFinished;
            human->Say(": Laze waypoint gone, ending LazeTarget");
        }
    } else if (mLazeState != kInitialize) {
        // Without the initialized flag no later state is valid, so the sequence starts from the
        // beginning.
        mLazeState = kInitialize;
    }
    human->SetFocusPaused(false);
    if (!soldier.IsManningGun()) {
        const std::int32_t stance = soldier.GetStance();
        if (stance != mLastStance) {
            // A new stance puts the muzzle at another height, so a beam checked earlier no longer
            // counts. Only the states from kRepositioning to kLazing go back; the earlier ones
            // have yet to check the beam anyway.
            if (mLazeState >= kRepositioning && mLazeState <= kLazing) mLazeState = kCheckBeam;
            mLastStance = stance;
        }
    }
    IVokScriptMgr* scripts = IVokScriptMgr::Get();
    switch (mLazeState) {
        case kInitialize:
            human->Say(": initializing LazeTarget");
            if (!mInitialized) {
                mInitialized = true;
                mCanSeeAimPos = false;
                mAtIdealStart = false;
            }
            if (soldier.IsManningGun()) human->UnmanStationaryGun();
            soldier.RequestItemType(kDesignatorItemType);
            mLazeState = kSelecting;
            break;
        case kSelecting:
            if (soldier.IsRequestedItemReady()) {
                mMaxRangeSquared = kMaxRangeSquared;
                mMinRangeSquared = kMinRangeSquared;
                mLazeState = kCheckBeam;
            }
            break;
        case kCheckBeam:
            soldier.LookAt(mLazePoint);
            // The beam is judged only when he faces the point and his stance has settled, because
            // the muzzle position is not final before that.
            if (!soldier.FaceLookDirection() || soldier.IsChangingStance()) break;
            aim();
            if (BeamReachesWaypoint(*human)) {
                mCanSeeAimPos = true;
                // A laze already announced resumes without a second begin event; this is the usual
                // path of the periodic recheck. A first success goes through kBegin, which tells
                // the script.
                if (mLazeBegun) {
                    mLazeState = kLazing;
                    if (!Laze(*human)) mLazeState = kCheckBeam;
                } else {
                    mLazeState = kBegin;
                }
                mRecheckTime = now + kRecheckPeriod;
            } else {
                if (AcquireLOSBehavior* acquire = AcquireLOSBehavior::Allocate()) {
                    acquire->SetAimPoint(mLazePoint)
                        ->SetLOSRadius(kLOSRadius)
                        ->SetMinRangeSquared(mMinRangeSquared)
                        ->SetMaxRangeSquared(mMaxRangeSquared)
                        ->SetIdealStartPosition(mAtIdealStart ? mMuzzlePosition : mIdealStartPosition);
                    human->PushFront(acquire);
                }
                // Entered even when the pool gave no AcquireLOSBehavior. This behaviour is then
                // still on top, so the next call simply returns to kCheckBeam.
                mLazeState = kRepositioning;
                mCanSeeAimPos = false;
                if (mLazeBegun) {
                    if (scripts) scripts->FireAILazeInterrupted();
                    // Cleared so that the next clear beam goes through kBegin again and the script
                    // hears of a new start.
                    mLazeBegun = false;
                }
            }
            break;
        case kRepositioning:
            // Being on top again means that the move pushed in front has ended. Coming within 1
            // unit of the ideal start then sets mAtIdealStart.
            if (human->IsTopBehavior(kLazeTargetBehaviorType)) {
                human->Say(": i must be there, eh?");
                mLazeState = kCheckBeam;
                if ((human->GetLocation() - mIdealStartPosition).LengthSquared() < 1.0f) mAtIdealStart = true;
            } else {
                KQScript::Execute(ai);
            }
            break;
        case kBegin:
            if (scripts) scripts->FireAILazeBegun(mLazePoint);
            mLazeBegun = true;
            mLazeState = kLazing;
            if (!Laze(*human)) mLazeState = kCheckBeam;
            break;
        case kLazing:
            soldier.LookAt(mLazePoint);
            // Laze is tested before the time, so the designator is also used in the call that ends
            // the period. With a check at 10.0 the recheck is due after 10.25. While he is still
            // turning, neither test runs and the state stays.
            if (soldier.FaceLookDirection() && (!Laze(*human) || now > mRecheckTime)) mLazeState = kCheckBeam;
            break;
        case kFinished: Finish(*human, completed); break;
        default:
            KQASSERT_TEXT(false, "false");
            Finish(*human, completed);
            break;
    }
    Behavior::SetLocation(mLazePoint);
}

void LazeTargetBehavior::Finish(HumanAI& human, bool& completed) {
    completed = true;
    human.GetHumanAIInventory().SetDesiredItemType(kFirearm);
    TeamDoActionBehavior::MarkDoneFor(human.GetFireTeamAI());
}

// The order here must match ReadFields exactly, since the fields carry no tags. Each flag takes
// one byte, and mRecheckTime is an absolute game time, not a time remaining.
void LazeTargetBehavior::WriteFields(std::ostream& out) const {
    VokPutVector(out, mLazePoint);
    VokPutVector(out, mIdealStartPosition);
    for (const bool flag : {mInitialized, mCanSeeAimPos, mAtIdealStart, mLazeBegun})
        VokPut<std::uint8_t>(out, flag ? 1 : 0);
    VokPut<std::int32_t>(out, mLazeState);
    VokPutVector(out, mDirToTarget);
    VokPut<float>(out, mMaxRangeSquared);
    VokPut<float>(out, mMinRangeSquared);
    VokPutVector(out, mMuzzlePosition);
    VokPut<float>(out, mRecheckTime);
    VokPut<std::int32_t>(out, mLastStance);
    VokPut<std::int32_t>(out, mPreferredStance);
}

bool LazeTargetBehavior::ReadFields(VokStreamReader& in) {
    const KQVector3 point = in.Vector();
    const KQVector3 start = in.Vector();
    bool flags[4];
    for (bool& flag : flags) flag = in.Get<std::uint8_t>() != 0;
    const std::int32_t state = in.Get<std::int32_t>();
    const KQVector3 dir = in.Vector();
    const float maxRange = in.Get<float>();
    const float minRange = in.Get<float>();
    const KQVector3 muzzle = in.Vector();
    const float recheck = in.Get<float>();
    const std::int32_t lastStance = in.Get<std::int32_t>();
    const std::int32_t preferred = in.Get<std::int32_t>();
    if (!in.Ok()) return false;
    // The states have a gap: 6 is above kLazing and is not kFinished, so it is refused, while 7 is
    // accepted.
    if (state < kInitialize || (state > kLazing && state != kFinished)) {
        in.Fail("laze state", static_cast<std::uint32_t>(state));
        return false;
    }
    mLazePoint = point;
    mIdealStartPosition = start;
    mInitialized = flags[0];
    mCanSeeAimPos = flags[1];
    mAtIdealStart = flags[2];
    mLazeBegun = flags[3];
    mLazeState = state;
    mDirToTarget = dir;
    mMaxRangeSquared = maxRange;
    mMinRangeSquared = minRange;
    mMuzzlePosition = muzzle;
    mRecheckTime = recheck;
    mLastStance = lastStance;
    mPreferredStance = preferred;
    return true;
}

// --- ManStationaryGunBehavior

void ManStationaryGunBehavior::Reset() {
    mGunID = -1;
    mGunPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mGunState = kStart;
    mLookTime = 0.0f;
    Behavior::Reset();
}

// Looked up afresh on each use, so a gun that has gone gives null instead of a stale pointer. A
// controller that has no gun interface counts as no gun.
VokSimController* ManStationaryGunBehavior::FindGun() const {
    if (mGunID < 0) return nullptr;
    VokSimController* controller = sim_lookup::GetVokSimController(static_cast<std::uint32_t>(mGunID));
    return controller && controller->GetSimGunInterface() ? controller : nullptr;
}

// The walk goes in front on the soldier himself, not into this behaviour's script. He does not
// shoot on the way.
void ManStationaryGunBehavior::PushWalk(HumanAI& human) {
    human.PushFront(MakeWalk(mGunPosition, false, 2));
}

void ManStationaryGunBehavior::ExecuteHuman(AI* ai, bool& completed, Behavior*& addElement) {
    addElement = nullptr;
    completed = false;
    HumanAI* human = HumanOf(ai);
    if (!human) return;
    SimHuman* body = human->GetSimHuman();
    VokSimController* gun = FindGun();
    ISimGun* gunner = gun ? gun->GetSimGunInterface() : nullptr;
    if (mGunState != kStart && gunner) {
        const VokSimController* holder = gunner->GetGunner();
        // Finding himself as the holder is the success case, so only another controller's id
        // counts as occupied.
        if (holder && holder->GetGameObjectID() != human->GetControllerID()) {
            human->Say(": TargetStationary Gun now occupied.");
            mGunState = kAborted;
        }
    }
    human->SetFocusPaused(false);
    if (mGunState > kStart) human->SetDesiredStance(0, kAtOnce);
    // Worked out once and used by kNearGun and kMount; false whenever the gun or the body is
    // missing.
    const bool canMount = gunner && body && gunner->CanBeMannedBy(*body);
    switch (mGunState) {
        case kStart: {
            mLookTime = 0.0f;
            // An id that names no stationary gun: there is nothing to man.
            if (!gunner) {
                Finish(*human, completed);
                return;
            }
            // Where its gunner stands: the gun takes him only from behind it.
            mGunPosition = gunner->GetManningPoint();
            // Already on this very gun: no walk is needed, and the next call confirms it in
            // kCheck. On another gun he has to leave it before walking.
            if (body && body->GetStationaryGun() == gun) {
                human->Say(": Already manning this gun. Bugger off.");
                mGunState = kCheck;
                return;
            }
            if (body && body->IsManningGun()) human->UnmanStationaryGun();
            PushWalk(*human);
            mGunState = kNearGun;
            break;
        }
        case kNearGun:
            // Standing by the gun within its mount angle: he looks at it a while.
            if (canMount) {
                human->LookAtPoint(mGunPosition + KQVector3(0.0f, 0.0f, kLookHeight), false);
                human->Say(" looking longingly at the gun");
                mLookTime += FrameTime();
                mGunState = kMount;
            } else if (body && gunner && gunner->CanBeReachedBy(*body)) {
                human->LookAtPoint(mGunPosition + KQVector3(0.0f, 0.0f, kLookHeight), false);
                human->Say(" looking longingly at the gun");
                mLookTime += FrameTime();
                // Looking time adds up over calls: with frames of 0.5 seconds the fourth call
                // reaches 2.0, which is not over the limit, and the fifth sends him walking again.
                // Only kStart and kWalkAgain clear it.
                if (mLookTime > kMaxLookTime) mGunState = kWalkAgain;
            } else if ((human->GetLocation() - mGunPosition).LengthSquared() > kOffPositionSquared) {
                mGunState = kWalkAgain;
            }
            break;
        case kWalkAgain:
            PushWalk(*human);
            mLookTime = 0.0f;
            mGunState = kNearGun;
            break;
        case kMount:
            // Asked again because a call has passed since kNearGun, and he or the gun may have
            // moved.
            if (canMount) {
                human->RequestPerformAction();
                mGunState = kCheck;
            } else {
                mGunState = kNearGun;
            }
            break;
        case kAborted:
            human->Say(": ManStationaryGunBehavior Aborted");
            // An occupied gun does not end the order. Unless he is manning a gun, kCheck puts him
            // back to kNearGun, and the attempt repeats until the gun is free.
            [[fallthrough]];
        case kCheck:
            if (body && body->IsManningGun()) {
                // The gun is locked only after he is confirmed to be manning one, just before the
                // order is reported done.
                human->SetGunLocked(true);
                Finish(*human, completed);
            } else {
                mGunState = kNearGun;
            }
            break;
        default:
            KQASSERT_TEXT(false, "false");
            Finish(*human, completed);
            break;
    }
    Behavior::SetLocation(mGunPosition);
}

// Unlike the other two actions, this one leaves the item selection alone.
void ManStationaryGunBehavior::Finish(HumanAI& human, bool& completed) {
    completed = true;
    TeamDoActionBehavior::MarkDoneFor(human.GetFireTeamAI());
}

void ManStationaryGunBehavior::WriteFields(std::ostream& out) const {
    VokPut<std::uint32_t>(out, static_cast<std::uint32_t>(mGunID));
    VokPutVector(out, mGunPosition);
    VokPut<std::int32_t>(out, mGunState);
    VokPut<float>(out, mLookTime);
}

bool ManStationaryGunBehavior::ReadFields(VokStreamReader& in) {
    // The id travels unsigned: -1 is written as 0xFFFFFFFF, and the cast turns it back into -1.
    const auto gun = static_cast<std::int32_t>(in.Get<std::uint32_t>());
    const KQVector3 position = in.Vector();
    const std::int32_t state = in.Get<std::int32_t>();
    const float look = in.Get<float>();
    if (!in.Ok()) return false;
    if (state < kStart || state > kAborted) {
        in.Fail("man gun state", static_cast<std::uint32_t>(state));
        return false;
    }
    // The id has to be stored before the lookup below, because FindGun reads the member. The gun
    // must therefore already exist in the simulation when this record is read.
    mGunID = gun;
    mGunPosition = position;
    mGunState = state;
    mLookTime = look;
    // An id that names no gun reads as none.
    if (mGunID != -1 && !FindGun()) mGunID = -1;
    return true;
}
