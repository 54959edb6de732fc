/*
 * Runs one soldier's AI for a frame: it reads the pose from the body, settles stance, weapon and
 * threat, runs the script's top behavior, and sends the outcome back as requests in mDesiredState.
 * The body may be missing or be something other than a SimHuman, and the frame shortens itself to
 * fit. The order inside Update carries the data: location first, then stances and cover, then
 * awareness, then behaviors, with the desired state handed over last. Read and Write keep the
 * whole state in one fixed field order, with other soldiers and the cover point stored as ids or
 * positions. LinkSaved turns those back into pointers on the first update that has a body.
 */
#include "unitai/HumanAI.h"

#include <cmath>

#include "ai/AIParams.h"
#include "ai/BehaviorClasses.h"
#include "ai/FireTeamAI.h"
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "core/debug/KQAssertText.h"
#include "core/math/KQRandom.h"
#include "data/map/EnvironmentFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/messages/VokStreamReader.h"
#include "frame/system/IKQSystemDirectory.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "human/state/SimHumanState.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/controller/VokSimController.h"
#include "simulation/druvo/DruvoAccess.h"
#include "sim/objects/IInventoryItem.h"
#include "state/IVokDataMgr.h"
#include "state/VokConstants.h"
#include "unitai/HumanAIServices.h"
#include "unitai/HumanAIText.h"
#include "unitai/PathFinder.h"
#include "unitai/TerrainAnalysis.h"
#include "unitai/GroundVehicleAI.h"
#include "unitai/HelicopterAI.h"
#include "unitai/JetAI.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/cover/CoverPoint.h"
#include "world/cover/CoverPointMgr.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

// Stands for a soldier without a behavior, both as the starting value of mBehaviorName and as the
// text shown while the script is empty.
constexpr const char* kEmptyName = "* empty *";

// One sink serves all soldiers, since it belongs to the file and not to an AI. Step does nothing
// while it is null.
HumanAI::StepSink gStepSink = nullptr;
void* gStepContext = nullptr;

bool ShowsAINames() {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr && mgr->IsAIInfoDisplayed();
}

bool ShowsTeamNames() {
    const VokAIMgr* mgr = VokAIMgr::Get();
    return mgr && mgr->IsROEDisplayed();
}

// Values other than the two named ones read as "Suppress", so a new rule shows under that name
// until it has a case here.
const char* CombatROEName(std::int32_t roe) {
    switch (roe) {
        case kCombatROEVale: return "Vale";
        case kCombatROEAssault: return "Assault";
        default: return "Suppress";
    }
}

const char* MovementROEName(std::int32_t roe) {
    switch (roe) {
        case 0: return "Hold";
        case 1: return "Advance";
        default: return "AdvanceAtAllCosts";
    }
}

// Without a system directory this machine counts as the master, so the messages guarded by it
// still go out.
bool IsMasterSim() {
    const IKQSystemDirectory* rules = IKQSystemDirectory::Get();
    return !rules || rules->IsMaster(kSystemChannel_Sim);
}

// The body has no directed speech yet.
bool IsInDirectedSpeech(const SimHuman&) { return false; }

// The body reports a ledge it can climb (its manipulation kind 1).
constexpr std::int32_t kManipulationClamber = 1;

// The mission's map environment: its night flag and its rule against prone beside other stances.
const EnvironmentFile* MissionEnvironment() {
    IVokDataMgr* data = IVokDataMgr::Get();
    return data ? data->GetEnvironmentFile() : nullptr;
}

// False when there is no data manager or no environment loaded, so day is the default.
bool IsNightMission() {
    const EnvironmentFile* environment = MissionEnvironment();
    return environment && environment->HasNightVision();
}

bool IsProneRestricted() {
    const EnvironmentFile* environment = MissionEnvironment();
    return environment && environment->IsProneRestricted();
}

}  // namespace

// The factory is a function static: the pointer handed to Set stays valid until the program ends,
// and a second call installs the same object again.
void HumanAIFactory::Install() {
    static HumanAIFactory factory;
    IHumanAIFactory::Set(&factory);
    HumanAIServices::Install();
    TerrainAnalysis::Install();
}

// A kind that is neither ground nor helicopter gives a jet, so a new kind needs its own case. The
// object comes from new and no pointer to it is kept here.
VehicleAIBase* HumanAIFactory::CreateVehicleAI(std::uint32_t gameObjectID, std::uint8_t kind) {
    switch (kind) {
    case VehicleAIBase::kGround: return new GroundVehicleAI(gameObjectID);
    case VehicleAIBase::kHelicopter: return new HelicopterAI(gameObjectID);
    default: return new JetAI(gameObjectID);
    }
}

IPathFinder* HumanAIFactory::CreatePathFinder() { return new PathFinder(); }

// The desired state is allocated here, belongs to this AI for its whole life and is freed in the
// destructor. No body is looked up yet: that waits for BindBody or BindSimHuman.
HumanAI::HumanAI(std::uint32_t gameObjectID)
    : mControllerID(gameObjectID),
      mDesiredState(new SimHumanState()),
      mAwareness(*this),
      mCombat(this),
      mTurnVelocity(AIParam(AIParams::aipLazyTurnVelocity)),
      mBehaviorName(kEmptyName) {
    for (std::int32_t& id : mThreatStatusIDs) id = -1;
    for (std::int32_t& level : mThreatStatusLevels) level = 0;
}

HumanAI::~HumanAI() { delete mDesiredState; }

void HumanAI::SetStepSink(StepSink sink, void* context) {
    gStepSink = sink;
    gStepContext = context;
}

// Update calls this with rising numbers, so the last number the sink received tells which stage of
// the frame was reached.
void HumanAI::Step(std::uint32_t number) const {
    if (gStepSink) gStepSink(gStepContext, number);
}

// Without a clock the time stands at 0, so timers are then compared against 0 and do not run out.
float HumanAI::Now() const { return KQClockMgr::Get() ? KQClockMgr::GameTime() : 0.0f; }

// An index at or past the count gives a shared zero vector instead of a stale array entry. The
// caller can't tell it from a route point at the origin, so test the count where that matters.
const KQVector3& HumanAI::GetRoutePoint(std::uint32_t index) const {
    static const KQVector3 kZero(0.0f, 0.0f, 0.0f);
    return index < mNumRoutePoints ? mRoutePoints[index] : kZero;
}

// Binding the same body again does nothing, which keeps the look, heading and stance from being
// reset. A body that is not a SimHuman leaves mSimHuman null, and Update then gives it awareness
// alone. Null unbinds.
void HumanAI::BindBody(VokSimController* body) {
    if (body == mBody) return;
    mBody = body;
    mSimHuman = dynamic_cast<SimHuman*>(body);
    if (mSimHuman) BindSimHuman();
}

// Costs nothing but a test while nobody listens. The byte offsets are the record's layout and must
// not shift: state at 12, name at 16, team owner at 52, location at 60 and 64. An owner of -1
// means none and leaves its field as the record was made.
void HumanAI::SendStatus(std::int32_t state, std::int32_t teamOwner) const {
    if (!DruvoAccess::IsListening() || !mSimHuman) return;
    DruvoRecord record = DruvoStatusRecord(static_cast<std::int32_t>(mControllerID));
    record.PutU32(12, static_cast<std::uint32_t>(state));
    if (teamOwner != -1) record.PutS32(52, teamOwner);
    const KQString& name = GetName();
    // At most 31 characters are copied, so a 40-character name is cut to its first 31 and stays
    // clear of the field at 52.
    record.Put(16, name.CStr(), name.Length() < 31 ? name.Length() : 31);
    record.PutFloat(60, mLocation.x);
    record.PutFloat(64, mLocation.y);
    DruvoAccess::Get().SendNotification(record);
}

// Takes the AI's starting pose from the body: look, location, heading and stance. It looks the
// soldier up by id only when no body is bound yet, so it also serves a respawn, where the body is
// kept.
void HumanAI::BindSimHuman() {
    if (!mSimHuman && mControllerID != kNoID) {
        mBody = sim_lookup::GetSimHuman(mControllerID);
        mSimHuman = dynamic_cast<SimHuman*>(mBody);
    }
    KQASSERT_TEXT(mSimHuman, "mSimHuman");
    SetOwnerID(static_cast<std::int32_t>(mControllerID));
    if (!mSimHuman) return;
    const SimHumanState& state = mSimHuman->GetCurrentState();
    mDesiredLook = state.GetLookDirection();
    mBodyPosition = mSimHuman->GetWorldPosition();
    mLocation = mBodyPosition;
    mFacing = state.GetFacing();
    // The heading is the facing flattened to the ground and scaled to length 1. Facing (0.6, 0,
    // 0.8) has a flat length of 0.6 and gives (1, 0, 0). A facing straight up or down has no flat
    // part, and +X stands in to avoid a division by zero.
    KQVector3 flat(mFacing.x, mFacing.y, 0.0f);
    const float length = std::sqrt(flat.x * flat.x + flat.y * flat.y);
    mHeading = length > 1e-6f ? KQVector3(flat.x / length, flat.y / length, 0.0f) : KQVector3(1.0f, 0.0f, 0.0f);
    SendStatus(3);
    // Asking for the stance the body already has keeps ApplyStance from requesting a change on the
    // first frame.
    SetDesiredStance(mSimHuman->GetStance(), -0.01f);
    mRandomPhase = Random().FloatRange(0.0f, 1.0f);
}

// Puts back what belongs to one life. Members left out here keep their values across a respawn, so
// a new per-life member needs a line in this list.
void HumanAI::ResetLifeMembers() {
    mMoveMode = 1;
    mStrafeRatio = 0.0f;
    // A time this far before the clock's start makes the age measured from it at least 1000
    // seconds, so the event counts as long past.
    mStanceForcedTime = -1000.0f;
    mStanceUprightAllowed = mStanceCrouchAllowed = mStanceProneAllowed = mNavAreaFlag = true;
    mEngagedThreatID = kNoID;
    mEngagedThreatTime = 0.0f;
    mThreatIndicatorValid = false;
    mNextThreatIndicatorTime = -1.0f;
    mDefendPosition = nullptr;
    mDefendPositionIndex = -1;
    mGlanceNeedsTurn = false;
    mTurnVelocity = AIParam(AIParams::aipLazyTurnVelocity);
    mLookPeriod = -1.0f;
    mNextLookTime = -1.0f;
    mLookMaxAngle = 0.0f;
    mLookActive = mLookHeld = mFocusPaused = false;
    mGlanceKind = 0;
    mLastGlanceTime = 0.0f;
    mTurnSmoothly = true;
    mUsingCover = false;
    mCoverPoint = nullptr;
    mCoverLinkPending = false;
    mCoverPeeking = 0;
    mPeekStarted = mPeekShifted = mPeekReady = mPeekReturning = false;
    mPeekShiftCount = 0;
    mSuppressionLevel = 0;
    mSuppression = 0.0f;
    mSuppressionEvents = 0;
    mLastSuppressionEvent = -1.0f;
    mAlertLocked = mStanceLocked = mMoveModeLocked = mAwarenessFrozen = mGunLocked = mWeaponLowered = false;
    mUnarmed = false;
    mNextSafeWeaponCheck = -1.0f;
    mNightVision = mScoped = false;
    mAvoidPriority = 9999;
    mAvoidTarget = nullptr;
    mWarningVehicleID = kNoID;
    mLastVehicleDetourTime = -1000.0f;
    mFollowTargetTime = -1.0f;
    mFollowTarget = nullptr;
    mNumRoutePoints = 0;
    mDistanceSinceRoutePoint = 0.0f;
    mHasNextLegGoal = false;
    mAvoidingSpot = false;
    mTreeAvoidanceOffUntil = mAnalogStrafeOffUntil = mStuckCheckTime = 0.0f;
    mFormationSlot = 0;
    mAvoidingVehicle = false;
    mCatchUpMode = false;
    mBehaviorName = KQString(kEmptyName);
    mJoinedKorrinTeam = false;
    mEscortTeam = nullptr;
    mHideUntil = mPeekUntil = mHideStartTime = 0.0f;
    mPeekShiftingPosition = false;
    mStunTime = -10.0f;
    mKorrinJoinPending = mRechoosePeek = false;
}

// The script goes first, then the members, then the parts that keep their own state. Binding comes
// last because it writes look, heading, stance and random phase from the body, which the earlier
// steps must not overwrite.
void HumanAI::ResetForRespawn() {
    Clear();
    ResetLifeMembers();
    mAwareness.Reset();
    mCombat.Reset();
    mHumanAIInventory.Reset();
    BindSimHuman();
}

// Without a body the level reads as 2.
std::int32_t HumanAI::GetAlertLevel() const { return mBody ? mBody->GetAlertLevel() : 2; }

bool HumanAI::IsScriptControlled() const { return mFireTeamAI && mFireTeamAI->IsScriptControlled(); }

// Level 4 refuses orders even while the body is still in action.
bool HumanAI::AcceptingOrders() const { return mBody && !mBody->IsOutOfAction() && mBody->GetAlertLevel() != 4; }

// Locked or without a body, the call is dropped. The level is stored in the body and not in the
// AI, so GetAlertLevel sees the change at once.
void HumanAI::SetAlertLevel(std::int32_t level) {
    if (mAlertLocked || !mBody) return;
    const std::int32_t was = mBody->GetAlertLevel();
    mBody->SetAlertLevel(level);
    if (was != level) KQChannelLine(0, mBody->GetActorName().CStr(), ": alert level ", was, " -> ", level);
    // Stance 3 is outside what ApplyStance handles: it returns while 3 is desired. Level 2 or
    // higher therefore replaces it with 0 here, except for a held hostage or a rider. The test
    // runs even when the level did not change.
    if (level >= 2 && !IsHostageHeld() && !IsRiding() && mSimHuman && mSimHuman->GetStance() == 3) SetDesiredStance(0, -0.01f);
}

// mBehaviorName keeps the name of the last behavior run after the script has emptied, so the
// script is asked first.
const char* HumanAI::GetCurrentBehaviorName() const { return IsScriptEmpty() ? kEmptyName : mBehaviorName.CStr(); }

bool HumanAI::IsRiding() const { return IsTopBehavior(kRideBehaviorType); }

// Needs the hostage behavior at the head of the script. States 2, 3 and 4 of it count as no longer
// held, and a state added later would count as held.
bool HumanAI::IsHostageHeld() const {
    const Behavior* head = TopBehavior();
    if (!head || head->Type() != kHostageBehaviorType) return false;
    const std::int32_t state = head->GetState();
    return state != 2 && state != 3 && state != 4;
}

bool HumanAI::IsEscortedOrRiding() const {
    const Behavior* head = TopBehavior();
    return head && head->IsEscortedOrRiding();
}

bool HumanAI::IsCurrentBehaviorRunningForCover() const {
    const Behavior* head = TopBehavior();
    return head && head->IsRunningForCover();
}

// One escort member able to take orders is enough. A team whose members all refuse falls through
// to the medic test.
bool HumanAI::HasEscortOrMedic() const {
    if (mEscortTeam) {
        for (std::uint32_t i = 0; i < mEscortTeam->GetNumMembers(); ++i) {
            const IHumanAI* member = mEscortTeam->GetHumanAI(i);
            if (member && member->AcceptingOrders()) return true;
        }
    }
    return ContainsBehavior(kMedicBehaviorType);
}

void HumanAI::ClearScriptAndStand() {
    Clear();
    // Mode 1 is the ordinary pace: Update sets neither the fast flag (mode 2) nor the slow one
    // (mode 0) for it.
    SetMoveMode(1);
    SetDesiredStance(0, -0.01f);
}

// The index follows the team only when it differs, because SetFireTeamIndex also moves the old
// index into mLastFireTeamIndex. A null team leaves both indices as they are.
void HumanAI::SetFireTeam(FireTeamAI* team) {
    mFireTeamAI = team;
    if (team && static_cast<std::uint32_t>(team->GetTeamIndex()) != mFireTeamIndex)
        SetFireTeamIndex(static_cast<std::uint32_t>(team->GetTeamIndex()));
}

void HumanAI::SetFireTeamIndex(std::uint32_t index) {
    // Going from team 2 to team 3 leaves last 2 and current 3. Setting 3 once more would make both
    // 3 and lose the earlier team, so callers should test for a change first.
    mLastFireTeamIndex = mFireTeamIndex;
    mFireTeamIndex = index;
    Text(": Setting FIRETEAM index. Last now = ", mLastFireTeamIndex, "Current now = ", mFireTeamIndex);
}

// The index is the lasting form and the pointer a cache: a read restores the index alone, and the
// first call afterwards finds the station through the soldier's platoon. A failed search leaves
// the cache null, so the next call searches again.
const BattleStation* HumanAI::GetDefendPosition() {
    if (mDefendPositionIndex == -1) return nullptr;
    if (mDefendPosition) return mDefendPosition;
    const VokAIMgr* mgr = VokAIMgr::Get();
    const ISimHuman* human = mBody ? mBody->GetSimHumanInterfaceConst() : nullptr;
    PlatoonAI* platoon = mgr && human ? mgr->GetPlatoonAI(mBody->GetTeam(), human->GetPlatoonID()) : nullptr;
    KQASSERT_TEXT(platoon, "platoonAI");
    if (!platoon) return nullptr;
    mDefendPosition = platoon->FindBattleStation(mDefendPositionIndex);
    return mDefendPosition;
}

void HumanAI::SetDefendPosition(const BattleStation* station) {
    mDefendPosition = station;
    mDefendPositionIndex = station ? station->mID : -1;
}

// The first target stays: while one is held, later calls change neither it nor the time. Update
// lets it go once it is out of range, and only then can another take its place.
void HumanAI::SetFollowTarget(HumanAI* target) {
    if (mFollowTarget) return;
    mFollowTarget = target;
    mFollowTargetTime = Now();
}

// Calling this again for the same threat renews its time, which is what keeps KeepEngagedThreat
// from dropping it.
void HumanAI::SetEngagedThreat(std::uint32_t id) {
    mEngagedThreatID = id;
    mEngagedThreatTime = Now();
}

// Ignored in cover, where the look direction is left alone. A point closer than 0.0001 to the
// soldier gives no direction, so the old look stays instead of being divided by almost nothing.
void HumanAI::LookAtPoint(const KQVector3& point, bool smooth) {
    if (mUsingCover) return;
    KQVector3 d(point.x - mLocation.x, point.y - mLocation.y, point.z - mLocation.z);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (length < 1e-4f) return;
    mDesiredLook = KQVector3(d.x / length, d.y / length, d.z / length);
    mTurnSmoothly = smooth;
}

// --- The frame

void HumanAI::RefreshBody() {
    const SimHumanState& state = mSimHuman->GetCurrentState();
    // The old location must be saved before it is overwritten below: the distance walked is
    // measured from it.
    const KQVector3 previous = mLocation;
    mBodyPosition = mSimHuman->GetWorldPosition();
    mLocation = mBodyPosition;
    mFacing = state.GetFacing();
    // Cover is tested against the new location, so a soldier moved away from his point gives it up
    // in the same frame.
    if (mUsingCover && !IsCoverPointInReach(GetThreatPosition())) StopUsingCover();
    const float px = mProgressPoint.x, py = mProgressPoint.y, pz = mProgressPoint.z;
    // A progress point within about 0.32 of the origin (squared length 0.1) counts as not set. The
    // closest approach is kept as a squared flat distance: with the point at (30, 40) and the
    // soldier at (27, 36) it is 9 + 16 = 25, for a distance of 5.
    if (px * px + py * py + pz * pz > 0.1f) {
        const float dx = mLocation.x - px, dy = mLocation.y - py;
        mClosestApproach = std::fmin(mClosestApproach, dx * dx + dy * dy);
    }
    if (state.IsMoving()) {
        const float dx = mLocation.x - previous.x, dy = mLocation.y - previous.y, dz = mLocation.z - previous.z;
        mDistanceSinceRoutePoint += std::sqrt(dx * dx + dy * dy + dz * dz);
        const KQVector3& v = state.GetVelocity();
        const float speed2 = v.x * v.x + v.y * v.y;
        // The heading changes only above a flat speed of 0.01, so a soldier standing still or
        // moving straight up or down keeps his last one.
        if (speed2 > 0.0001f) {
            const float speed = std::sqrt(speed2);
            mHeading = KQVector3(v.x / speed, v.y / speed, 0.0f);
        }
    }
    RecordRoutePoint();
}

// Nothing changes for a body the AI does not control or without a navigation mesh: the flags keep
// their last values. It runs after RefreshBody, since the mesh is asked about mLocation.
void HumanAI::UpdateAllowedStances() {
    if (!mSimHuman->IsAIControlled()) return;
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    if (!mesh) return;
    mesh->GetAllowedStancesNear(mLocation, mStanceUprightAllowed, mStanceCrouchAllowed, mStanceProneAllowed, mNavAreaFlag,
                                !mCatchUpMode);
    // Where the mission forbids it, a scripted soldier lies down only where he can neither stand nor crouch.
    if (IsScriptControlled() && (mStanceUprightAllowed || mStanceCrouchAllowed) && IsProneRestricted())
        mStanceProneAllowed = false;
}

// Moves the body toward the desired stance by raising a flag, not by setting the stance. Higher
// numbers are lower stances: with 0 held and 2 desired, 0 < 2 asks to lower, and the flag is
// raised again on later frames until the two match.
void HumanAI::ApplyStance() {
    const HumanMotion* motion = mSimHuman->GetHumanMotion();
    const std::int32_t state = motion ? motion->GetCurrentStateID() : HumanMotion::kState_Idle;
    // A stance request would cut across a motion, stance change, reload or item change in
    // progress, so it waits for that to end. Desired stance 3 is not on the raise and lower scale
    // and asks for nothing.
    if (state == HumanMotion::kState_RequestMotion || state == HumanMotion::kState_ChangeStance ||
        state == HumanMotion::kState_Reload || state == HumanMotion::kState_ChangeInventory || mDesiredStance == 3)
        return;
    // A body seated in a vehicle keeps its seat's posture whatever is asked: a request would
    // go out every frame, never met.
    if (mSimHuman->GetRiddenVehicleID() >= 0) return;
    const Behavior* head = TopBehavior();
    // The request waits until mStanceTime has passed, and a top behavior that controls the stance
    // itself keeps this from working against it.
    if (Now() <= mStanceTime || (head && head->ControlsStance())) return;
    const std::int32_t current = mSimHuman->GetStance();
    if (current < mDesiredStance) {
        Text(": Requesting drop stance (current = ", current, ", desired = ", mDesiredStance, ")");
        mDesiredState->SetActionFlag(SimHumanState::kAction_LowerStance, true);
    } else if (current > mDesiredStance) {
        Text(": Requesting raise stance (current = ", current, ", desired = ", mDesiredStance, ")");
        mDesiredState->SetActionFlag(SimHumanState::kAction_RaiseStance, true);
    }
}

// Both ways in need the mark to be unset, so the messages go out once and not each frame. A
// scripted soldier qualifies when he is undetectable and carries no firearm, a neutral one without
// further tests.
void HumanAI::MarkInvalidTarget() {
    const bool neutral = mSimHuman->IsNeutral();
    const bool hides = IsScriptControlled() && !mMarkedInvalidTarget && !mSimHuman->IsDetectable() &&
                       !HumanAIInventory::HasItemType(WeaponView(), kFirearmHumanAIItemType);
    // A neutral body is marked once, when the marking changes.
    if (!hides && !(neutral && !mMarkedInvalidTarget)) return;
    // Set before the master test, so that every machine running this AI remembers the mark while
    // the master alone sends the messages.
    mMarkedInvalidTarget = true;
    if (!IsMasterSim()) return;
    const std::uint32_t id = mControllerID;
    KQSendMessage(kMsgID_ControllerIsInvalidTarget, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [id](KQGameMessage* msg) {
        msg->AddPayloadULong(id);
        msg->AddPayload(true);
    });
    // The second message makes the soldier detectable again in the same step that takes him off
    // the list of valid targets. The id is copied into the lambda, so building the message does
    // not reach back into the AI.
    KQSendMessage(kMsgID_SetControllerDetectable, KQMessageRoute::MasterSendAll(kSystemChannel_Sim), [id](KQGameMessage* msg) {
        msg->AddPayloadULong(id);
        msg->AddPayload(true);
    });
}

// Update clears the body's awareness target early in the frame, and this puts the engaged threat
// back while it is in action and its time has not run out. A soldier marked as no target, or with
// frozen awareness, leaves without doing either that or the threat status.
void HumanAI::KeepEngagedThreat() {
    if (mMarkedInvalidTarget || mAwarenessFrozen) return;
    if (mEngagedThreatID != kNoID) {
        VokSimController* threat = sim_lookup::GetVokSimController(mEngagedThreatID);
        if (threat && !threat->IsOutOfAction() && Now() - mEngagedThreatTime <= AIParam(AIParams::aipThreatTimeOut)) {
            mSimHuman->SetAwarenessTarget(threat);
        } else {
            // A threat that is gone, out of action or timed out is forgotten here, so the lookup
            // is not repeated next frame.
            mEngagedThreatID = kNoID;
        }
    }
    UpdateThreatStatus();
}

// Runs the script's behavior, then turns the soldier and updates his focus. Turning comes after
// Execute, so a look direction chosen by the behavior takes effect in the same frame, and it also
// runs when there is no script.
void HumanAI::RunBehaviors() {
    const bool names = ShowsAINames();
    const bool teams = ShowsTeamNames();
    if (IsInDirectedSpeech(*mSimHuman)) {
        if (const VokSimController* player = sim_lookup::GetLocalPlayerSimHuman(0)) LookAtPoint(player->GetWorldPosition(), true);
        if (names) humanai_text::Show(*mSimHuman, "* directed speech *");
        if (teams && mFireTeamAI)
            humanai_text::Show(*mSimHuman, CombatROEName(mFireTeamAI->GetCombatROE()), ":", MovementROEName(mFireTeamAI->GetMovementROE()));
    } else if (IsScriptEmpty()) {
        if (names) humanai_text::Show(*mSimHuman, kEmptyName);
        if (teams && mFireTeamAI)
            humanai_text::Show(*mSimHuman, CombatROEName(mFireTeamAI->GetCombatROE()), ":", MovementROEName(mFireTeamAI->GetMovementROE()));
    } else {
        // The name is copied before Execute, which may end the behavior and take it off the
        // script.
        mBehaviorName = KQString(TopBehavior()->GetName());
        if (names) {
            const Behavior* teamHead = mFireTeamAI ? mFireTeamAI->TopBehavior() : nullptr;
            // The formation leader shows the team's behavior ahead of his own, so the team's
            // script can be read from one soldier.
            if (mFireTeamAI && mFireTeamAI->GetFormationLeader() == this && teamHead)
                humanai_text::Show(*mSimHuman, teamHead->GetName(), "::", GetCurrentBehaviorName());
            else
                humanai_text::Show(*mSimHuman, GetCurrentBehaviorName());
        }
        if (teams && mFireTeamAI)
            humanai_text::Show(*mSimHuman, CombatROEName(mFireTeamAI->GetCombatROE()), ":", MovementROEName(mFireTeamAI->GetMovementROE()));
        Execute(this);
    }
    // Without a clock the frame lasts 0 seconds.
    UpdateTurning(KQClockMgr::Get() ? KQClockMgr::GameFrameTime() : 0.0f);
    UpdateFocus();
}

// The aimed view is narrowed so that the picture grows by the weapon's zoom factor m: 2 ·
// atan(tan(standard / 2) / m). With the fallback standard of 90° and m = 4, tan 45° = 1, 1 / 4 =
// 0.25, and the result is about 28°. Not scoped, or with the weapon lowered, the standard view
// holds.
void HumanAI::UpdateFieldOfView() {
    const VokConstants* constants = VokConstants::Get();
    const float standard = constants ? constants->GetDefaultFieldOfView() : 1.5707964f;
    if (!mScoped || mWeaponLowered) {
        mDesiredState->SetTargetFieldOfView(standard);
        return;
    }
    const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetSelectedItem());
    if (!item) return;
    // With more than two zoom levels the last one is passed over: three levels use index 1, four
    // use index 2. One level uses index 0 and two use index 1.
    std::uint32_t level = item->GetZoomLevelCount();
    if (level > 2) --level;
    // The factor stays 0 without a level, and the test below catches that, a negative factor and
    // NaN before the division by m.
    const float m = level > 0 ? item->GetZoomFactor(level - 1) : 0.0f;
    // Without a level or a magnification the default field of view holds.
    if (level == 0 || !(m > 0.0f)) {
        mDesiredState->SetTargetFieldOfView(standard);
        return;
    }
    mDesiredState->SetTargetFieldOfView(2.0f * std::atan(std::tan(standard / 2.0f) / m));
}

// Turns what Read could only store as ids or a position back into pointers. It must run before the
// rest of the frame uses them, and costs a few tests once everything is linked.
void HumanAI::LinkSaved() {
    mCombat.LinkSaved();
    // The soldiers he stepped round and followed, found among the AIs the load has made
    // (this runs every update: only a read leaves ids to find).
    if (mSavedAvoidID != kNoSoldier || mSavedFollowID != kNoSoldier) {
        const VokAIMgr* mgr = VokAIMgr::Get();
        // Gives null for the no-soldier id, for a missing manager and for an id whose AI is not
        // found, so the target is then simply dropped.
        const auto find = [mgr](std::uint32_t id) {
            return mgr && id != kNoSoldier ? HumanAI::Of(mgr->GetHumanAIByID(id)) : nullptr;
        };
        mAvoidTarget = find(mSavedAvoidID);
        mFollowTarget = find(mSavedFollowID);
        // The ids are cleared after one attempt whether or not it found anyone, so the search is
        // not repeated.
        mSavedAvoidID = mSavedFollowID = kNoSoldier;
    }
    if (!mCoverLinkPending) return;
    // Cleared before the search, so a point that is no longer found is given up after one try.
    mCoverLinkPending = false;
    const SimScene* scene = SimScene::Get();
    CoverPointMgr* covers = scene ? scene->GetCoverPointMgr() : nullptr;
    CoverPoint* point = nullptr;
    // A point no longer in the map is let go. The claim resets the peek members: the saved
    // ones are put back over it.
    if (!covers || !covers->FindCoverPointAt(mSavedCoverAt, &point) || !point) return;
    const std::int32_t peeking = mCoverPeeking;
    const KQVector3 left = mCoverLeft, facing = mCoverFacing, offset = mPeekOffset;
    const bool started = mPeekStarted, shifted = mPeekShifted, ready = mPeekReady, returning = mPeekReturning;
    const std::int32_t shifts = mPeekShiftCount;
    SetCoverPoint(point, mCoverPosition);
    mCoverPeeking = peeking;
    mCoverLeft = left;
    mCoverFacing = facing;
    mPeekStarted = started;
    mPeekShifted = shifted;
    mPeekReady = ready;
    mPeekReturning = returning;
    mPeekShiftCount = shifts;
    mPeekOffset = offset;
}

// One frame of the soldier. The early returns go from no body, through AI switched off or no fire
// team, to out of action, and each leaves the later stages undone. A body under a player's control
// gets location, stances, cover, awareness and suppression but no behaviors or requests.
void HumanAI::Update() {
    Step(1);
    // Unbound (a read whose body is not there yet): skipped until the body is found.
    if (!mBody) return;
    // The threats and the cover point of a saved game are found once its soldiers stand.
    LinkSaved();
    Step(2);
    if (mSimHuman && (ShowsAINames() || ShowsTeamNames())) humanai_text::Show(*mSimHuman, "");
    Step(3);
    const VokAIMgr* mgr = VokAIMgr::Get();
    if ((mgr && !mgr->IsAIEnabled()) || !mFireTeamAI || IsAIOff()) return;
    Step(4);
    if (mBody->IsDisabled()) return;
    // Cleared on each frame that gets this far, so a target lasts only if a later stage sets it
    // again. The returns below leave the body without one.
    mBody->SetAwarenessTarget(nullptr);
    UpdateCatchUpMode();
    UpdateKorrinJoin();
    const ISimHuman* human = mBody->GetSimHumanInterfaceConst();
    // A soldier who can no longer fight gives up his cover before the frame ends for him.
    if (mBody->IsOutOfAction() || (human && human->IsIncapacitated())) {
        if (mUsingCover) StopUsingCover();
        return;
    }
    // A body that is not a simulated soldier (a stand-in) takes only the awareness.
    if (!mSimHuman) {
        if (!mBody->IsAIControlled() || mAwarenessFrozen) return;
        if (mFireTeamAI->GetAlertState() == 3 && GetAlertLevel() < 3) SetAlertLevel(3);
        AwarenessMgr* awareness = AwarenessMgr::GetActive();
        if (awareness && awareness->IsInitialized()) mAwareness.Update(*awareness, Now());
        return;
    }
    Step(5);
    RefreshBody();
    Step(6);
    // Clears last frame's requests before any stage adds new ones. The stages from here to
    // ApplyDesiredState write to the same mDesiredState, so a flag set before this line would be
    // lost.
    ResetDesiredState();
    mHasNextLegGoal = false;
    Step(7);
    UpdateAllowedStances();
    Step(8);
    UpdateCover();
    Step(9);
    // Smooth turning is the default of each frame. A behavior that wants a sharp turn passes false
    // to LookAtPoint later in the frame.
    mTurnSmoothly = true;
    Step(10);
    if (!mAwarenessFrozen) {
        // A soldier of a team in combat is in combat himself.
        if (mSimHuman->IsAIControlled() && mFireTeamAI->GetAlertState() == 3 && GetAlertLevel() < 3) SetAlertLevel(3);
        AwarenessMgr* awareness = AwarenessMgr::GetActive();
        if (mSimHuman->IsAIControlled() && awareness && awareness->IsInitialized()) mAwareness.Update(*awareness, Now());
    }
    Step(11);
    // The followed soldier is let go beyond the avoidance range, measured flat. Squares are
    // compared to spare the root: at a range of 3, an offset of (2, 3) gives 13 > 9 and ends it.
    if (mFollowTarget) {
        const float range = AIParam(AIParams::aipHumanCollisionAvoidRange);
        const KQVector3& other = mFollowTarget->GetLocation();
        const float dx = other.x - mLocation.x, dy = other.y - mLocation.y;
        if (dx * dx + dy * dy > range * range) mFollowTarget = nullptr;
    }
    Step(12);
    UpdateSuppression();
    Step(13);
    // A soldier not run by the AI stops here, so neither the stance, weapon and behavior stages
    // nor ApplyDesiredState act on him.
    if (!mSimHuman->IsAIControlled()) {
        FixPosition();
        return;
    }
    Step(14);
    // Comes before the behaviors because its answer decides whether they run: while he is
    // avoiding, RunBehaviors is skipped, and turning and focus with it.
    mAvoidingVehicle = AvoidVehiclesAndBackblast();
    Step(15);
    const Behavior* head = TopBehavior();
    if (head && head->AllowsClamber() && mSimHuman->GetManipulationType() == kManipulationClamber) {
        // A desired stance of 2 is raised to 1 before the climb is asked for, so ApplyStance does
        // not pull him down to it in the same frame.
        if (mDesiredStance == 2) SetDesiredStance(1, -0.01f);
        Text("Attempting clamber");
        RequestPerformAction();
    }
    Step(16);
    // The wish is settled first, then ApplyStance compares it with the body. Swapped, the request
    // would follow last frame's wish.
    UpdateDesiredStance();
    Step(17);
    ApplyStance();
    Step(18);
    MarkInvalidTarget();
    Step(19);
    KeepEngagedThreat();
    Step(20);
    UpdateSafeWeapon();
    UpdateWeapon();
    Step(21);
    if (!mAvoidingVehicle) RunBehaviors();
    Step(22);
    // Written after the behaviors, so a pace they changed counts at once. Both flags are written
    // each time: mode 1 clears the two of them.
    mDesiredState->SetActionFlag(SimHumanState::kAction_Fast, mMoveMode == 2);
    mDesiredState->SetActionFlag(SimHumanState::kAction_Slow, mMoveMode == 0);
    Step(23);
    // Off for a scripted soldier. One without script control follows the mission's night flag.
    mNightVision = false;
    if (!IsScriptControlled()) {
        UpdateThreatIndicator();
        mNightVision = IsNightMission();
    }
    Step(24);
    // Reads mScoped and mWeaponLowered only after the behaviors and the weapon stages have had
    // their turn.
    UpdateFieldOfView();
    Step(25);
    // Last, because it hands on what the stages above have gathered.
    ApplyDesiredState();
}

// --- Weapons

HumanAIWeaponView HumanAI::WeaponView() const {
    HumanAIWeaponView view;
    if (!mSimHuman) return view;
    IVokDataMgr* data = IVokDataMgr::Get();
    for (std::uint32_t i = 0; i < HumanAIWeaponView::kSlots; ++i) {
        // The cast gives null for an empty slot and for something that is no inventory item, and
        // the slot then stays empty in the view. Gun data is filled in for firearms alone, and
        // only with a data manager.
        const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetItem(static_cast<std::int32_t>(i)));
        view.items[i] = item;
        if (item && item->IsFirearm() && data) view.guns[i] = data->GetGun(item->GetDataIndex());
    }
    const std::int8_t selected = mSimHuman->GetCurrentState().GetSelectedItem();
    // Any negative selection becomes kNoSlot, so readers of the view have one value to test.
    view.selected = selected < 0 ? HumanAIWeaponView::kNoSlot : selected;
    view.stance = mSimHuman->GetStance();
    const HumanMotion* motion = mSimHuman->GetHumanMotion();
    view.motionState = motion ? motion->GetCurrentStateID() : HumanMotion::kState_Idle;
    view.neutral = mSimHuman->IsNeutral();
    view.markedInvalidTarget = mMarkedInvalidTarget;
    view.valeROE = mFireTeamAI && mFireTeamAI->GetCombatROE() == kCombatROEVale;
    const Behavior* head = TopBehavior();
    view.headControlsFiring = head && head->ControlsFiring();
    view.reloadCapacity = AIParam(AIParams::aipDesiredReloadCapacity);
    return view;
}

bool HumanAI::IsHoldingAT4() const {
    // Asked of every platoon member by each soldier's frame: the item in hand alone, not the
    // whole weapon view.
    if (!mSimHuman) return false;
    const std::int8_t selected = mSimHuman->GetCurrentState().GetSelectedItem();
    if (selected < 0) return false;
    const auto* item = dynamic_cast<const IInventoryItem*>(mSimHuman->GetItem(selected));
    return HumanAIInventory::Matches(item, kAT4HumanAIItemType);
}

// The inventory only answers what it wants, and the requests are made here. The three are
// independent, so one frame can ask for several, and a negative slot means no change of item.
void HumanAI::UpdateWeapon() {
    const HumanAIWeaponRequests requests = mHumanAIInventory.Update(WeaponView());
    if (requests.selectSlot >= 0) SelectItemSlot(requests.selectSlot);
    if (requests.reload) RequestReload();
    if (requests.nextSelective) RequestNextSelective();
}

// --- Stream form

bool HumanAI::Read(VokStreamReader& in) {
    // Fields are read in the order and width in which Write puts them, with nothing in the stream
    // to name them. A field added, dropped or moved here needs the same change there. A false
    // return can leave members already overwritten.
    if (!AI::Read(in)) return false;
    // Held back in a local until the whole record has passed its checks: a failed read leaves
    // mControllerID as it was.
    const auto id = in.Get<std::uint32_t>();
    mFireTeamIndex = in.Get<std::uint32_t>();
    mLastFireTeamIndex = in.Get<std::uint32_t>();
    mDesiredStance = in.Get<std::int32_t>();
    mPreferredStance = in.Get<std::int32_t>();
    mStanceTime = in.Get<float>();
    mStanceForcedTime = in.Get<float>();
    mMoveMode = in.Get<std::int32_t>();
    mStrafeRatio = in.Get<float>();
    mBodyPosition = in.Vector();
    mLocation = in.Vector();
    mMarkedInvalidTarget = in.Get<bool>();
    mStanceUprightAllowed = in.Get<bool>();
    mStanceCrouchAllowed = in.Get<bool>();
    mStanceProneAllowed = in.Get<bool>();
    mNavAreaFlag = in.Get<bool>();
    mEngagedThreatID = in.Get<std::uint32_t>();
    mEngagedThreatTime = in.Get<float>();
    mThreatIndicatorValid = in.Get<bool>();
    mThreatIndicatorTarget = in.Vector();
    mThreatIndicatorPoint = in.Vector();
    mNextThreatIndicatorTime = in.Get<float>();
    mDefendPositionIndex = in.Get<std::int32_t>();
    // Pointers are not streamed. The index just read lets GetDefendPosition find the station when
    // it is next asked for.
    mDefendPosition = nullptr;
    mGlanceNeedsTurn = in.Get<bool>();
    mRandomPhase = in.Get<float>();
    // The stream is tested first, so none of the three parts loads from one that has already
    // failed. Their order is that of the Save calls.
    if (!in.Ok() || !mAwareness.Load(in) || !mHumanAIInventory.Load(in) || !mCombat.Load(in)) return false;
    mFacing = in.Vector();
    mHeading = in.Vector();
    mTurnVelocity = in.Get<float>();
    mLookPeriod = in.Get<float>();
    mNextLookTime = in.Get<float>();
    mLookMaxAngle = in.Get<float>();
    mLookDirection = in.Vector();
    mLookActive = in.Get<bool>();
    mLookHeld = in.Get<bool>();
    mFocusPaused = in.Get<bool>();
    mGlanceTarget = in.Vector();
    mGlanceKind = in.Get<std::int32_t>();
    mLastGlanceTime = in.Get<float>();
    mDesiredLook = in.Vector();
    mTurnSmoothly = in.Get<bool>();
    mUsingCover = in.Get<bool>();
    mCoverPosition = in.Vector();
    // The point is claimed again where it was once the load has made the map (LinkSaved).
    mCoverPoint = nullptr;
    mCoverLinkPending = in.Get<bool>();
    // The position is in the stream only when the flag is set, so the record's length varies.
    // Reading it regardless would shift every field after it.
    if (mCoverLinkPending) mSavedCoverAt = in.Vector();
    mCoverPeeking = in.Get<std::int32_t>();
    mCoverLeft = in.Vector();
    mCoverFacing = in.Vector();
    mPeekStarted = in.Get<bool>();
    mPeekShifted = in.Get<bool>();
    mPeekReady = in.Get<bool>();
    mPeekReturning = in.Get<bool>();
    mPeekShiftCount = in.Get<std::int32_t>();
    mPeekOffset = in.Vector();
    mSuppressionLevel = in.Get<std::int32_t>();
    mSuppression = in.Get<float>();
    mSuppressionEvents = in.Get<std::uint32_t>();
    mLastSuppressionEvent = in.Get<float>();
    mAlertLocked = in.Get<bool>();
    mStanceLocked = in.Get<bool>();
    mMoveModeLocked = in.Get<bool>();
    mAwarenessFrozen = in.Get<bool>();
    mGunLocked = in.Get<bool>();
    mWeaponLowered = in.Get<bool>();
    mNextSafeWeaponCheck = in.Get<float>();
    mNightVision = in.Get<bool>();
    mScoped = in.Get<bool>();
    mAvoidPriority = in.Get<std::int32_t>();
    mWarningVehicleID = in.Get<std::uint32_t>();
    mLastVehicleDetourTime = in.Get<float>();
    mProgressPoint = in.Vector();
    mClosestApproach = in.Get<float>();
    // A point takes 12 bytes, three floats, and kMaxRoutePoints is the upper bound given for the
    // count. The stream is tested before the loop, which writes into mRoutePoints by index.
    const std::uint32_t count = in.Count<std::uint32_t>(12, kMaxRoutePoints, "route points");
    if (!in.Ok()) return false;
    mNumRoutePoints = count;
    for (std::uint32_t i = 0; i < count; ++i) mRoutePoints[i] = in.Vector();
    mDistanceSinceRoutePoint = in.Get<float>();
    mHasNextLegGoal = in.Get<bool>();
    mNextLegGoal = in.Vector();
    mAvoidingSpot = in.Get<bool>();
    mAvoidSpot = in.Vector();
    mAvoidSpotRadius = in.Get<float>();
    mTreeAvoidanceOffUntil = in.Get<float>();
    mAnalogStrafeOffUntil = in.Get<float>();
    mStuckCheckTime = in.Get<float>();
    mFormationSlot = in.Get<std::uint32_t>();
    mAvoidingVehicle = in.Get<bool>();
    mCatchUpMode = in.Get<bool>();
    const KQString name = in.Text();
    mJoinedKorrinTeam = in.Get<bool>();
    mHideUntil = in.Get<float>();
    mPeekUntil = in.Get<float>();
    mCoverPaused = in.Get<bool>();
    mStunTime = in.Get<float>();
    mPeekShiftingPosition = in.Get<bool>();
    mHideStartTime = in.Get<float>();
    mKorrinJoinPending = in.Get<bool>();
    mRechoosePeek = in.Get<bool>();
    // From here on the values go into locals and reach the members only after the checks below, so
    // a bad tail changes none of these timers or flags.
    const auto avoidID = in.Get<std::uint32_t>();
    const auto followID = in.Get<std::uint32_t>();
    const auto followTime = in.Get<float>();
    const KQVector3 goal = in.Vector();
    const bool coveringArea = in.Get<bool>();
    const auto strafeOffUntil = in.Get<float>();
    const bool suppressing = in.Get<bool>();
    const bool outOfCover = in.Get<bool>();
    const auto grenadeTime = in.Get<float>();
    const auto accuracy = in.Get<float>();
    if (!in.Ok()) return false;
    // NaN makes every ordered comparison false and an infinity never runs out, so a timer holding
    // either could hold a state for good.
    if (!std::isfinite(followTime) || !std::isfinite(strafeOffUntil) || !std::isfinite(grenadeTime) ||
        !std::isfinite(accuracy)) {
        in.Fail("soldier AI timer", 0);
        return false;
    }
    // Only noted here, because the other AIs of the load may not exist yet. LinkSaved finds them
    // later.
    mSavedAvoidID = avoidID;
    mSavedFollowID = followID;
    mFollowTargetTime = followTime;
    mMoves.mGoal = goal;
    mMoves.mCoveringArea = coveringArea;
    mMoves.mWaypointStrafeOffUntil = strafeOffUntil;
    mSuppressing = suppressing;
    mStandingOutOfCover = outOfCover;
    mLastGrenadeTime = grenadeTime;
    mAim.SetAccuracyModifier(accuracy);
    mBehaviorName = name;
    mControllerID = id;
    SetOwnerID(static_cast<std::int32_t>(id));
    mAvoidTarget = nullptr;
    mFollowTarget = nullptr;
    // A saved game is read while the soldiers of before still stand, and the load destroys
    // them: the AI keeps only its soldier's id, and is bound to the soldier of that id once
    // the load has made it (VokAIMgr::ApplySaved and FollowBodies).
    mBody = nullptr;
    mSimHuman = nullptr;
    return true;
}

void HumanAI::Write(std::ostream& out) const {
    // The counterpart of Read, in the same order. The types are spelled out in each call so that
    // the width in the stream does not change with a member's type, and flags take one byte.
    AI::Write(out);
    VokPut<std::uint32_t>(out, mControllerID);
    VokPut<std::uint32_t>(out, mFireTeamIndex);
    VokPut<std::uint32_t>(out, mLastFireTeamIndex);
    VokPut<std::int32_t>(out, mDesiredStance);
    VokPut<std::int32_t>(out, mPreferredStance);
    VokPut<float>(out, mStanceTime);
    VokPut<float>(out, mStanceForcedTime);
    VokPut<std::int32_t>(out, mMoveMode);
    VokPut<float>(out, mStrafeRatio);
    VokPutVector(out, mBodyPosition);
    VokPutVector(out, mLocation);
    VokPut<std::uint8_t>(out, mMarkedInvalidTarget);
    VokPut<std::uint8_t>(out, mStanceUprightAllowed);
    VokPut<std::uint8_t>(out, mStanceCrouchAllowed);
    VokPut<std::uint8_t>(out, mStanceProneAllowed);
    VokPut<std::uint8_t>(out, mNavAreaFlag);
    VokPut<std::uint32_t>(out, mEngagedThreatID);
    VokPut<float>(out, mEngagedThreatTime);
    VokPut<std::uint8_t>(out, mThreatIndicatorValid);
    VokPutVector(out, mThreatIndicatorTarget);
    VokPutVector(out, mThreatIndicatorPoint);
    VokPut<float>(out, mNextThreatIndicatorTime);
    VokPut<std::int32_t>(out, mDefendPositionIndex);
    VokPut<std::uint8_t>(out, mGlanceNeedsTurn);
    VokPut<float>(out, mRandomPhase);
    mAwareness.Save(out);
    mHumanAIInventory.Save(out);
    mCombat.Save(out);
    VokPutVector(out, mFacing);
    VokPutVector(out, mHeading);
    VokPut<float>(out, mTurnVelocity);
    VokPut<float>(out, mLookPeriod);
    VokPut<float>(out, mNextLookTime);
    VokPut<float>(out, mLookMaxAngle);
    VokPutVector(out, mLookDirection);
    VokPut<std::uint8_t>(out, mLookActive);
    VokPut<std::uint8_t>(out, mLookHeld);
    VokPut<std::uint8_t>(out, mFocusPaused);
    VokPutVector(out, mGlanceTarget);
    VokPut<std::int32_t>(out, mGlanceKind);
    VokPut<float>(out, mLastGlanceTime);
    VokPutVector(out, mDesiredLook);
    VokPut<std::uint8_t>(out, mTurnSmoothly);
    VokPut<std::uint8_t>(out, mUsingCover);
    VokPutVector(out, mCoverPosition);
    // A link still pending counts as a cover point too: a game saved again before LinkSaved has
    // run keeps the position it was read with. The flag must match the two branches below, since
    // Read uses it to decide whether a position follows.
    VokPut<std::uint8_t>(out, mCoverPoint != nullptr || mCoverLinkPending);
    if (mCoverPoint) {
        VokPutVector(out, mCoverPoint->GetLocation());
    } else if (mCoverLinkPending) {
        VokPutVector(out, mSavedCoverAt);
    }
    VokPut<std::int32_t>(out, mCoverPeeking);
    VokPutVector(out, mCoverLeft);
    VokPutVector(out, mCoverFacing);
    VokPut<std::uint8_t>(out, mPeekStarted);
    VokPut<std::uint8_t>(out, mPeekShifted);
    VokPut<std::uint8_t>(out, mPeekReady);
    VokPut<std::uint8_t>(out, mPeekReturning);
    VokPut<std::int32_t>(out, mPeekShiftCount);
    VokPutVector(out, mPeekOffset);
    VokPut<std::int32_t>(out, mSuppressionLevel);
    VokPut<float>(out, mSuppression);
    VokPut<std::uint32_t>(out, mSuppressionEvents);
    VokPut<float>(out, mLastSuppressionEvent);
    VokPut<std::uint8_t>(out, mAlertLocked);
    VokPut<std::uint8_t>(out, mStanceLocked);
    VokPut<std::uint8_t>(out, mMoveModeLocked);
    VokPut<std::uint8_t>(out, mAwarenessFrozen);
    VokPut<std::uint8_t>(out, mGunLocked);
    VokPut<std::uint8_t>(out, mWeaponLowered);
    VokPut<float>(out, mNextSafeWeaponCheck);
    VokPut<std::uint8_t>(out, mNightVision);
    VokPut<std::uint8_t>(out, mScoped);
    VokPut<std::int32_t>(out, mAvoidPriority);
    VokPut<std::uint32_t>(out, mWarningVehicleID);
    VokPut<float>(out, mLastVehicleDetourTime);
    VokPutVector(out, mProgressPoint);
    VokPut<float>(out, mClosestApproach);
    // Only the points in use are written, after their count: three points take 4 + 36 bytes.
    VokPut<std::uint32_t>(out, mNumRoutePoints);
    for (std::uint32_t i = 0; i < mNumRoutePoints; ++i) VokPutVector(out, mRoutePoints[i]);
    VokPut<float>(out, mDistanceSinceRoutePoint);
    VokPut<std::uint8_t>(out, mHasNextLegGoal);
    VokPutVector(out, mNextLegGoal);
    VokPut<std::uint8_t>(out, mAvoidingSpot);
    VokPutVector(out, mAvoidSpot);
    VokPut<float>(out, mAvoidSpotRadius);
    VokPut<float>(out, mTreeAvoidanceOffUntil);
    VokPut<float>(out, mAnalogStrafeOffUntil);
    VokPut<float>(out, mStuckCheckTime);
    VokPut<std::uint32_t>(out, mFormationSlot);
    VokPut<std::uint8_t>(out, mAvoidingVehicle);
    VokPut<std::uint8_t>(out, mCatchUpMode);
    // The name goes out as its length and then its bare characters, with no terminating zero.
    VokPut<std::uint32_t>(out, mBehaviorName.Length());
    out.write(mBehaviorName.CStr(), mBehaviorName.Length());
    VokPut<std::uint8_t>(out, mJoinedKorrinTeam);
    VokPut<float>(out, mHideUntil);
    VokPut<float>(out, mPeekUntil);
    VokPut<std::uint8_t>(out, mCoverPaused);
    VokPut<float>(out, mStunTime);
    VokPut<std::uint8_t>(out, mPeekShiftingPosition);
    VokPut<float>(out, mHideStartTime);
    VokPut<std::uint8_t>(out, mKorrinJoinPending);
    VokPut<std::uint8_t>(out, mRechoosePeek);
    // The soldiers he steps round and follows, by their ids; the moves' timers and flags.
    VokPut<std::uint32_t>(out, mAvoidTarget ? mAvoidTarget->mControllerID : kNoSoldier);
    // No target is written as kNoSoldier, which LinkSaved takes as nothing to find.
    VokPut<std::uint32_t>(out, mFollowTarget ? mFollowTarget->mControllerID : kNoSoldier);
    VokPut<float>(out, mFollowTargetTime);
    VokPutVector(out, mMoves.mGoal);
    VokPut<std::uint8_t>(out, mMoves.mCoveringArea);
    VokPut<float>(out, mMoves.mWaypointStrafeOffUntil);
    VokPut<std::uint8_t>(out, mSuppressing);
    VokPut<std::uint8_t>(out, mStandingOutOfCover);
    VokPut<float>(out, mLastGrenadeTime);
    VokPut<float>(out, mAim.GetAccuracyModifier());
}
