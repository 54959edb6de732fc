/*
 * Picks one motion state for a soldier each frame, lets it run, and turns the result into a bone
 * pose through the motion manager. Update does the first half of a frame, from state machine to
 * root motion; UpdateAfterMovement follows once the owner has moved, and settles hands, bone
 * transforms and bounds. Requests reach the machine by two routes, the bits of mRequestedStates
 * and the separate hand signal and glance values, and ChooseNextState weighs both against the
 * owner's condition. Without an owner the motions simply play, and nothing plays before a
 * character is loaded or a motion manager is passed in. Write and Read share one fixed field
 * order.
 */
#include "human/motion/HumanMotion.h"

#include <bit>
#include <string>

#include "assets/anim/BoneList.h"
#include "assets/anim/MotionNames.h"
#include "assets/character/MotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/streams/KQStreamIO.h"
#include "data/character/ActorData.h"
#include "frame/messages/VokStreamReader.h"
#include "hud/IVokDisplayMgr.h"
#include "human/motion/HumanMotionHandUpdater.h"
#include "human/motion/MotionState.h"
#include "human/motion/MotionStateClamber.h"
#include "human/motion/MotionStatesEquipment.h"
#include "human/motion/MotionStatesIdle.h"
#include "human/motion/MotionStatesInjury.h"
#include "human/motion/MotionStatesStance.h"
#include "human/motion/MotionStatesWeapon.h"
#include "human/motion/RagdollController.h"
#include "human/motion/SoldierMotionBank.h"
#include "human/state/SimHumanState.h"
#include "simulation/controller/VokSimController.h"
#include "world/physics/RigidBodyCollisionFilter.h"

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28319f;
// One bit for each state id below kNumStates. The shift needs kNumStates to stay under 32, the
// width of the request word.
constexpr std::uint32_t kStateMask = (1u << HumanMotion::kNumStates) - 1u;

// The position in this table is the bone index, and other code here uses those indices as bare
// numbers: 11 L_clavicle, 15 L_hand, 17 head, 18 R_clavicle, 22 R_hand. Reordering the names would
// silently redirect them.
constexpr const char* kBoneTypeNames[HumanMotion::kNumBoneTypes] = {
    "root_pelvis", "L_thigh",    "L_calf",    "L_foot",     "L_toe",      "R_thigh", "R_calf",
    "R_foot",      "R_toe",      "stomach",   "chest",      "L_clavicle", "L_upperarm",
    "L_forearm",   "L_roll",     "L_hand",    "neck",       "head",       "R_clavicle",
    "R_upperarm",  "R_forearm",  "R_roll",    "R_hand",     "Eyes",       "Mouth",
    "Forehead",
};

// Takes one full turn off an angle above pi: 4.0 becomes -2.28319. Angles of pi or less come back
// as they are.
float WrapAngle(float angle) { return angle > kPi ? angle - kTwoPi : angle; }

// Moves by the whole difference when it fits in maxStep, so the value lands exactly on the target
// and does not swing around it. From 0 toward 1 with a maxStep of 0.25 it gives 0.25.
float StepToward(float current, float target, float maxStep) {
    float step = target - current;
    if (step > maxStep) step = maxStep;
    if (step < -maxStep) step = -maxStep;
    return current + step;
}

}  // namespace

// The index is unsigned, so a negative number passed in turns into a huge one and also yields "".
const char* HumanMotion::GetBoneTypeName(std::uint32_t bone) {
    return bone < kNumBoneTypes ? kBoneTypeNames[bone] : "";
}

// The form that owns its motion manager: mMotion is the pointer the rest of the class works
// through, mOwnedMotionManager the one the destructor releases. There is no owner yet, so no Reset
// here; SetOwner and LoadCharacter do that later.
HumanMotion::HumanMotion(VokSimController* soldier)
    : mMotion(nullptr), mOwnedMotionManager(new MotionManager()), mSoldier(soldier), mBoneList(new BoneList()) {
    mMotion = mOwnedMotionManager;
    mBoneList->SetNumBones(kNumBoneTypes);
    for (std::uint16_t i = 0; i < kNumBoneTypes; ++i) mBoneList->SetBoneName(i, KQString(kBoneTypeNames[i]));
    Construct();
}

// The form that borrows both owner and motion manager, which must outlive this object. The manager
// counts as already having its character, so LoadCharacter returns true at once. Construct has to
// come before Reset, which uses the hand updater and the states.
HumanMotion::HumanMotion(IHumanMotionOwner& owner, IMotionManager& motion)
    : mMotion(&motion), mOwner(&owner), mBoneList(new BoneList()) {
    mHasCharacter = true;
    Construct();
    Reset();
}

void HumanMotion::Construct() {
    // The soldier's collision sub-group, given back when the controller goes.
    mSubGroup = RigidBodyCollisionFilter::GetNewSystemGroup();
    mHandUpdater = new HumanMotionHandUpdater(*this);
    CreateMotionStates();
}

HumanMotion::~HumanMotion() {
    ResetActorDebugDisplay();
    // The ragdoll reads the motion manager: it goes first.
    mRagdoll.reset();
    mRagdollSkeleton.reset();
    RigidBodyCollisionFilter::ReleaseSystemGroup(mSubGroup);
    // A borrowed manager is never in this pointer, so it is left to whoever passed it in.
    if (mOwnedMotionManager) mOwnedMotionManager->Release();
    DestroyMotionStates();
    delete mHandUpdater;
    delete mBoneList;
}

// Takes ownership and destroys the owner held before. Passing null leaves the soldier without an
// owner, and Update then only plays motions.
void HumanMotion::SetOwner(std::unique_ptr<IHumanMotionOwner> owner) {
    mOwnedOwner = std::move(owner);
    mOwner = mOwnedOwner.get();
    if (mOwner) Reset();
}

// The array index is the state id, and the request methods cast entries to their concrete class
// with static_cast, so each id must keep its matching class. Looping over the ids lets the
// assertion catch a new id that has no case in the switch.
void HumanMotion::CreateMotionStates() {
    for (std::int32_t id = 0; id < kNumStates; ++id) {
        switch (id) {
        case kState_Idle: mMotionStates[id] = new MotionStateIdle(this); break;
        case kState_RequestMotion: mMotionStates[id] = new MotionStateRequestMotion(this); break;
        case kState_RequestHandSignal: mMotionStates[id] = new MotionStateRequestHandSignal(this); break;
        case kState_RequestGlance: mMotionStates[id] = new MotionStateRequestGlance(this); break;
        case kState_Fidget: mMotionStates[id] = new MotionStateFidget(this); break;
        case kState_LookAt: mMotionStates[id] = new MotionStateLookAt(this); break;
        case kState_Reload: mMotionStates[id] = new MotionStateReload(this); break;
        case kState_ChangeInventory: mMotionStates[id] = new MotionStateChangeInventory(this); break;
        case kState_ThrowItem: mMotionStates[id] = new MotionStateThrowItem(this); break;
        case kState_PlaceItem: mMotionStates[id] = new MotionStatePlaceItem(this); break;
        case kState_RaisingWeapon: mMotionStates[id] = new MotionStateRaisingWeapon(this); break;
        case kState_SwapWeapons: mMotionStates[id] = new MotionStateSwapWeapons(this); break;
        case kState_Death: mMotionStates[id] = new MotionStateDeath(this); break;
        case kState_ChangeStance: mMotionStates[id] = new MotionStateChangeStance(this); break;
        case kState_Roll: mMotionStates[id] = new MotionStateRoll(this); break;
        case kState_Peeking: mMotionStates[id] = new MotionStatePeeking(this); break;
        case kState_Clamber: mMotionStates[id] = new MotionStateClamber(this); break;
        case kState_Wounded: mMotionStates[id] = new MotionStateWounded(this); break;
        case kState_Incapacitated: mMotionStates[id] = new MotionStateIncapacitated(this); break;
        case kState_PlayDoctor: mMotionStates[id] = new MotionStatePlayDoctor(this); break;
        case kState_StationaryGun: mMotionStates[id] = new MotionStateStationaryGun(this); break;
        case kState_GunCamera: mMotionStates[id] = new MotionStateGunCamera(this); break;
        case kState_RidingVehicle: mMotionStates[id] = new MotionStateRidingVehicle(this); break;
        case kState_DismountVehicle: mMotionStates[id] = new MotionStateDismountVehicle(this); break;
        case kState_SupplyPoint: mMotionStates[id] = new MotionStateSupplyPoint(this); break;
        default: break;
        }
        KQASSERT(mMotionStates[id] && "every motion state id has its state");
    }
}

void HumanMotion::DestroyMotionStates() {
    for (MotionState*& state : mMotionStates) {
        delete state;
        state = nullptr;
    }
}

// Every state is reset before Idle is entered, so Idle starts with no leftovers from the others.
// kNumStates is passed as the previous state and stands for "none".
void HumanMotion::ResetMotionStates() {
    for (MotionState* state : mMotionStates) {
        KQASSERT(state);
        state->Reset();
    }
    mCurrentState = kState_Idle;
    mRequestedStates = 0;
    mMotionStates[kState_Idle]->Enter(kNumStates);
}

// Brings the soldier back to a fresh start, at a respawn as well as after loading. Without an
// owner it does nothing, which is why SetOwner calls it again once there is one.
void HumanMotion::Reset() {
    if (!mOwner) return;
    mHandUpdater->Reset();
    mGrip = GripCommands{};
    mLastGripMotion = 0;
    mHeadTurnEnd = mHeadTurnStart = mNextHeadTurn = 0.0f;
    mEyesOpen = true;
    mHeadTarget = mHeadPrevious = KQQuat();
    mNextBlinkTime = 0.0f;
    // A respawn: the ragdoll leaves the world until the soldier enters phantom mode again.
    if (mRagdoll) {
        mRagdoll->RemoveFromWorld();
        mRagdoll->ClearBlendState();
    }
    ResetMotionStates();
    KQASSERT(mMotion);
    if (mHasCharacter) mMotion->ResetMotion(0);
    mHandSignal = kNoHandSignal;
    mGlance = kNoGlance;
    mTargetLookHoriz = mTargetLookVert = mLookHoriz = mLookVert = 0.0f;
    mLastLookTime = 0.0f;
    mHandSignalPersistent = mGlancePersistent = mPeekFlag = false;
    mIdleVariantMotion = 0;
    mGunOnHip = false;
    mReserved3 = 3;
    mIdleVariantExpiry = 0.0f;
    mCurrentBodyMotion.Reset();
    mCurrentArmMotion.Reset();
    // -1 differs from the stances 0 and 2 tested in this code, so HasMovementChanged reports a
    // change when it first compares such a stance.
    mLastStance = -1;
    mLastCrouchBlocked = false;
    mMotion->SetNoBlending(true);
}

// Repeated calls are harmless, since a loaded character ends the method at once. It returns false
// when there is no owned manager to load into, or when the sample character fails to load too.
bool HumanMotion::LoadCharacter(const ActorData* actor) {
    if (mHasCharacter) return true;
    if (!mOwnedMotionManager) return false;
    if (actor && !actor->GetModelName().IsEmpty()) {
        // The loader treats a file it cannot open as a broken installation; a body model
        // that a character set names but the data lacks is refused here, with a line,
        // and the soldier wears the sample character instead.
        const KQString path = actor->GetCharacterFileName();
        const KQModSystem* mods = KQModSystem::Get();
        if (mods && mods->FindFile(path, nullptr))
            mHasCharacter = mOwnedMotionManager->Load(path, mBoneList);
        else
            KQChannelLine(0, "HumanMotion: no character file ", path.CStr(), " for the body model ",
                          actor->GetModelName().CStr(), "; the soldier wears character\\soldier.chr");
    }
    // Reached with a character only if the actor's own model was found and loaded. A missing
    // actor, an empty model name, an absent file and a failed load all end up here.
    if (!mHasCharacter) mHasCharacter = mOwnedMotionManager->Load(KQString("character\\soldier.chr"), mBoneList);
    if (!mHasCharacter) {
        // No character: the soldier goes on without a body (and without a ragdoll).
        KQChannelLine(0, "HumanMotion: Could not find character: ", actor ? actor->GetModelName().CStr() : "(no actor)");
        return false;
    }
    // The motion names the states ask for by id must be the table's whole list.
    KQASSERT(std::string(GetMotionName(static_cast<MotionNameType>(kMotionNameCheck_End))) == "MotionNameCheck_End");
    mOwnedMotionManager->SetMotionBank(GetSoldierMotionBank());
    // The actor file's shoulder flag: the manager adjusts the upper arms of his motions.
    mOwnedMotionManager->SetAdjustUpperArms(actor && actor->GetActorFlag() != 0);
    // The skeleton stands in its T pose now: the ragdoll is built from it.
    LoadCharacterPhysics();
    // The first motions snap into place (Reset switched blending off until the first frame).
    Reset();
    return true;
}

// --- Requests

void HumanMotion::RequestState(std::int32_t state) {
    // The range test is repeated after the assertion because a shift by a negative count or by 32
    // and more is undefined. Ids from kNumStates to 31 are stored, but GetPendingRequest masks
    // them out.
    KQASSERT(state >= 0 && state < 32);
    if (state >= 0 && state < 32) mRequestedStates |= 1u << state;
}

void HumanMotion::ClearRequest(std::int32_t state) {
    KQASSERT(state >= 0 && state < 32);
    if (state >= 0 && state < 32) mRequestedStates &= ~(1u << state);
}

// The lowest requested id wins, so the order of the state ids is also the priority among requests.
// With bits 3 and 6 set the word is 0x48 and the result is 3; with none set it is kNumStates,
// which is no valid state.
std::int32_t HumanMotion::GetPendingRequest() const {
    const std::uint32_t pending = mRequestedStates & kStateMask;
    return pending ? std::countr_zero(pending) : kNumStates;
}

// Sets no request bit: ChooseNextState looks at mHandSignal itself, and below the pending
// requests. The call is ignored while the item in hand is of motion class 4. A persistent signal
// survives a frame in which the current state refuses to exit; any other is dropped then.
void HumanMotion::RequestHandSignal(std::int32_t signal, bool persistent) {
    if (GetHandItemMotionClass(-1) == 4) return;
    mHandSignalPersistent = persistent;
    mHandSignal = signal;
    static_cast<MotionStateRequestHandSignal*>(mMotionStates[kState_RequestHandSignal])->ChooseSignalMotion(signal);
}

// Works as RequestHandSignal does, but ChooseNextState tests the signal first, so a glance waits
// while a signal is set.
void HumanMotion::RequestGlance(std::int32_t glance, bool persistent) {
    if (GetHandItemMotionClass(-1) == 4) return;
    mGlancePersistent = persistent;
    mGlance = glance;
    static_cast<MotionStateRequestGlance*>(mMotionStates[kState_RequestGlance])->ChooseGlanceMotion(glance);
}

void HumanMotion::RequestMotion(std::uint32_t motion) {
    auto* state = static_cast<MotionStateRequestMotion*>(mMotionStates[kState_RequestMotion]);
    state->SetMotion(motion);
    // RequestMotion and RequestMotionHeld share one state object, so the hold flag must be written
    // on both paths; otherwise an earlier held request would carry over. A second request replaces
    // the motion of the first.
    state->SetHold(false);
    RequestState(kState_RequestMotion);
}

void HumanMotion::RequestMotionHeld(std::uint32_t motion) {
    auto* state = static_cast<MotionStateRequestMotion*>(mMotionStates[kState_RequestMotion]);
    state->SetMotion(motion);
    state->SetHold(true);
    RequestState(kState_RequestMotion);
}

std::uint32_t HumanMotion::GetRequestedMotion() const {
    return static_cast<const MotionStateRequestMotion*>(mMotionStates[kState_RequestMotion])
        ->GetRequestedMotion()
        .GetMotion1();
}

void HumanMotion::RequestLookAt(const KQVector3& point, float holdTime) {
    // The target is set before the bit, so the state has its point by the time the machine enters
    // it.
    static_cast<MotionStateLookAt*>(mMotionStates[kState_LookAt])->SetTargetPoint(point, holdTime);
    RequestState(kState_LookAt);
}

void HumanMotion::RequestLookAtTarget(std::int32_t targetID, float holdTime) {
    static_cast<MotionStateLookAt*>(mMotionStates[kState_LookAt])->SetTarget(targetID, holdTime);
    RequestState(kState_LookAt);
}

void HumanMotion::SetRollDirection(std::uint32_t motion) {
    if (auto* roll = dynamic_cast<MotionStateRoll*>(GetState(kState_Roll))) roll->SetRollMotion(motion);
}

// --- The state machine

std::int32_t HumanMotion::ChooseNextState() {
    // A priority list in which the first match wins, so moving a line changes behaviour. It needs
    // an owner; Update returns before this point when there is none.
    const IHumanMotionOwner& o = *mOwner;
    // Death and incapacitation stand above the requests, so no script or order can animate a
    // soldier out of them.
    if (o.IsMotionDead()) return kState_Death;
    if (o.IsMotionIncapacitated()) return kState_Incapacitated;
    const std::int32_t pending = GetPendingRequest();
    // A pending request outranks all conditions below it: a soldier in a vehicle who is asked to
    // look at a point gets kState_LookAt first and kState_RidingVehicle once the request is
    // cleared.
    if (pending != kNumStates) return pending;
    if (o.IsMotionAttachedToVehicle()) return kState_RidingVehicle;
    if (o.IsMotionPlayingDoctor()) return kState_PlayDoctor;
    if (o.IsMotionSwappingWeapons()) return kState_SwapWeapons;
    if (IsWounded()) return kState_Wounded;
    if (o.IsMotionManningGun()) return kState_StationaryGun;
    if (IsChangingItem()) return kState_ChangeInventory;
    if (mHandSignal != kNoHandSignal) return kState_RequestHandSignal;
    if (mGlance != kNoGlance) return kState_RequestGlance;
    if (WantsReload()) return kState_Reload;
    if (WantsThrow()) return kState_ThrowItem;
    if (WantsStanceChange()) return kState_ChangeStance;
    if (o.IsMotionUsingGunCamera()) return kState_GunCamera;
    if (o.IsMotionUsingSupplyPoint()) return kState_SupplyPoint;
    const SimHumanState& s = mOwner->GetMotionState();
    if (s.IsPeekingLeft() || s.IsPeekingRight()) return kState_Peeking;
    return kState_Idle;
}

// Changes state if the current one allows it, then runs whichever state is current, so a newly
// entered state gets its first Update in the same frame.
void HumanMotion::UpdateStateMachine() {
    KQASSERT(mMotionStates[mCurrentState]);
    const std::int32_t next = ChooseNextState();
    if (next != mCurrentState) {
        if (mMotionStates[mCurrentState]->CanExitTo(next)) {
            mStateChanged = true;
            // Enter is told the state being left, and mCurrentState still holds that old id while
            // it runs.
            mMotionStates[next]->Enter(mCurrentState);
            mCurrentState = next;
            // The bit is cleared only if the entered state is the one the request asked for. If
            // the soldier enters Death with a reload pending, the reload bit stays set.
            if (next == GetPendingRequest()) ClearRequest(next);
        } else {
            // The current state refused to leave, whatever the next state was. Signals and glances
            // that are not persistent are dropped so they do not play late; the request bits stay
            // and are tried again next frame.
            if (!mHandSignalPersistent) mHandSignal = kNoHandSignal;
            if (!mGlancePersistent) mGlance = kNoGlance;
        }
    }
    // True means the state has finished. A request for the same state that arrived while it ran is
    // cleared with it, so it does not start over at once.
    if (mMotionStates[mCurrentState]->Update()) {
        mStateChanged = true;
        if (mCurrentState == GetPendingRequest()) ClearRequest(mCurrentState);
        mCurrentState = kState_Idle;
    }
}

// The order matters: the state chooses the motions, UpdateMotion advances them,
// ApplyMotionsToBones writes the pose, and the ragdoll and the aim then work on that pose.
void HumanMotion::Update(float dt) {
    if (!mHasCharacter) return;
    if (!mOwner) {
        mMotion->UpdateMotion(dt);
        mMotion->ApplyMotionsToBones();
        return;
    }
    mMotion->SetBoneFrozen(false, 0);
    UpdateStateMachine();
    // Once the death has finished, nothing below runs, neither motions nor ragdoll update nor root
    // motion, so the body keeps its last pose.
    if (IsDeathFinished()) return;
    if (!mOwner->IsMotionLowDetail()) UpdateGripCommands();
    UpdateFrameSpeed();
    mMotion->UpdateMotion(dt);
    mMotion->ApplyMotionsToBones();
    UpdateRagdoll();
    // Soldiers in low detail skip look, aim, blinking and talking, but their motions, ragdoll and
    // root motion still run.
    if (!mOwner->IsMotionLowDetail()) {
        SmoothLookAngles();
        mMotionStates[mCurrentState]->UpdateAim(mLookHoriz, mLookVert);
        if (mCurrentState != kState_Death && !mOwner->IsMotionLocalPlayer()) {
            UpdateBlink();
            UpdateTalking();
        }
    }
    mOwner->ApplyMotionRootMotion();
}

// Without an owner there is no frame clock to ask, so the motions are advanced by zero time.
void HumanMotion::Update() { Update(mOwner ? mOwner->GetMotionFrameTime() : 0.0f); }

void HumanMotion::FollowUp() { UpdateAfterMovement(); }

// Runs after Update and the owner's movement. The hands must be settled before the bone transforms
// are computed, and the bounds come after those transforms; a character without an owner still
// gets both.
void HumanMotion::UpdateAfterMovement() {
    if (!mHasCharacter) return;
    if (mOwner && !IsDeathFinished() && !mOwner->IsMotionLowDetail()) {
        // The hand updater takes the hands' inverse kinematics again when it needs them.
        mMotion->ReleaseLimbAnchor(22, 10.0f);
        mMotion->ReleaseLimbAnchor(15, 10.0f);
        // Hand placement is done only for a soldier who was drawn and is large enough on the
        // screen.
        if (mOwner->WasMotionDrawn() && mOwner->GetMotionScreenSize() > 1.6f) {
            KQQuat left = mMotion->GetBoneRotation(15);
            KQQuat right = mMotion->GetBoneRotation(22);
            // The state works on copies of the left (15) and right (22) hand rotations, which are
            // then written back to the bones.
            mMotionStates[mCurrentState]->UpdateHands(left, right);
            mMotion->SetBoneRotation(15, left);
            mMotion->SetBoneRotation(22, right);
        }
    }
    mMotion->UpdateBoneModelTransforms();
    mMotion->UpdateBoundingBox();
    // The character node takes the posed skeleton's sphere: without it the body's node has
    // no bounds, the portal scene finds it outside every view and the soldier is never drawn.
    if (mOwner && !mOwner->IsMotionLowDetail() && mMotion->GetModel()) mMotion->UpdateModels();
    UpdateHeadCamera();
    // Motions started after a reset snap into place; from the next frame on they blend.
    if (mOwner) mMotion->SetNoBlending(false);
    mDebugLineCount = 0;
    UpdateActorDebugDisplay();
}

// Turns the look angles toward their targets at kLookRate per unit of time, so the head does not
// jump. Reset sets mLastLookTime to 0, so the first call afterwards sees the whole clock as
// elapsed time and may turn a long way at once.
void HumanMotion::SmoothLookAngles() {
    const float now = mOwner->GetMotionTime();
    const float dt = now - mLastLookTime;
    mLastLookTime = now;
    // With no time passed the step would be zero, so the angles take their targets directly.
    if (dt == 0.0f) {
        mLookHoriz = mTargetLookHoriz;
        mLookVert = mTargetLookVert;
        return;
    }
    mTargetLookHoriz = WrapAngle(mTargetLookHoriz);
    mTargetLookVert = WrapAngle(mTargetLookVert);
    mLookHoriz = WrapAngle(mLookHoriz);
    mLookVert = WrapAngle(mLookVert);
    const float maxStep = dt * kLookRate;
    mLookHoriz = StepToward(mLookHoriz, mTargetLookHoriz, maxStep);
    mLookVert = StepToward(mLookVert, mTargetLookVert, maxStep);
}

// --- Queries

std::int32_t HumanMotion::GetHandItemMotionClass(std::int32_t slot) const {
    // Folds item kind and type into one class number, and different items can share one: firearm
    // types 1 and 2 and hand-held type 3 all give 2. An unknown kind gives 0, an unknown type
    // asserts and gives 0. The callers here ask with slot -1 and test for class 4 to refuse
    // signals, or for 2 and 3 to lower the weapon.
    if (!mOwner) return 0;
    const IHumanMotionOwner::HandItem item = mOwner->GetHandItem(slot);
    switch (item.kind) {
    case IHumanMotionOwner::HandItem::kThrown: return item.alternateThrow ? 7 : 5;
    case IHumanMotionOwner::HandItem::kHandHeld:
        switch (item.type) {
        case 0: return 6;
        case 1: return 8;
        case 2: return 9;
        case 3: return 2;
        default: KQASSERT(0); return 0;
        }
    case IHumanMotionOwner::HandItem::kFirearm:
        switch (item.type) {
        case 0: return 1;
        case 1:
        case 2: return 2;
        case 3: return 3;
        case 4: return 4;
        default: KQASSERT(0); return 0;
        }
    default: return 0;
    }
}

bool HumanMotion::WantsReload() {
    // Keeps ChooseNextState answering kState_Reload until the state itself finishes, even after
    // the button is up; entries higher in its list can still take over.
    if (mCurrentState == kState_Reload) return true;
    const IHumanMotionOwner::HandItem item = mOwner->GetHandItem(-1);
    if (item.kind != IHumanMotionOwner::HandItem::kFirearm) return false;
    SimHumanState& s = mOwner->GetMotionState();
    if (item.loadedMagazines == 0) {
        // With no loaded magazine the press is used up here, so it does not start a reload later
        // when magazines turn up.
        s.SetActionButton(SimHumanState::kButton_Reload, false);
        return false;
    }
    return s.IsActionButton(SimHumanState::kButton_Reload);
}

// The use button must be down in this frame and the one before, so a press of a single frame
// throws nothing.
bool HumanMotion::WantsThrow() const {
    const SimHumanState& now = mOwner->GetMotionState();
    const SimHumanState& before = mOwner->GetPreviousMotionState();
    return now.IsActionButton(SimHumanState::kButton_UseItem) &&
           before.IsActionButton(SimHumanState::kButton_UseItem) &&
           mOwner->GetHandItem(-1).kind == IHumanMotionOwner::HandItem::kThrown;
}

// Stance 0 is the highest and 2 the lowest, so no change is wanted beyond either end. A raise in
// the previous frame blocks a lowering in this one, and the reverse, as does an owner that finds
// no way down or up. While the change runs the answer stays true, so it is not cut off by entries
// further down the list.
bool HumanMotion::WantsStanceChange() const {
    const SimHumanState& now = mOwner->GetMotionState();
    const SimHumanState& before = mOwner->GetPreviousMotionState();
    const std::int32_t stance = mOwner->GetMotionStance();
    const bool dropping = now.IsActionFlag(SimHumanState::kAction_LowerStance);
    const bool rising = now.IsActionFlag(SimHumanState::kAction_RaiseStance);
    if (dropping && stance != 2 && !before.IsActionFlag(SimHumanState::kAction_RaiseStance) && mOwner->CanMotionGoDown())
        return true;
    if (rising && stance != 0 && !before.IsActionFlag(SimHumanState::kAction_LowerStance) && mOwner->CanMotionGoUp())
        return true;
    return mCurrentState == kState_ChangeStance;
}

bool HumanMotion::IsWounded() const { return mOwner->IsMotionWounded(); }
bool HumanMotion::IsChangingItem() const { return mOwner->IsMotionChangingItem(); }

// Slow is tested first and wins if both flags are set: 3 slow, 2 fast, 1 neither.
std::int32_t HumanMotion::GetMotionSpeedClass() const {
    const SimHumanState& s = mOwner->GetMotionState();
    if (s.IsMovingSlow()) return 3;
    if (s.IsMovingFast()) return 2;
    return 1;
}

// The owner's test for a blocked aim is repeated only after kLowerWeaponRetest has passed and
// while the soldier is drawn; between tests the stored flag answers. Each call adds a frame's
// time, so it should be called once a frame.
bool HumanMotion::ShouldLowerWeapon() {
    if (mLowerWeaponTimer > kLowerWeaponRetest && mOwner->WasMotionDrawn()) {
        mLowerWeaponTimer = 0.0f;
        mOwner->UpdateMotionAimBlocked();
    }
    mLowerWeaponTimer += mOwner->GetMotionFrameTime();
    SimHumanState& s = mOwner->GetMotionState();
    if (!s.IsWeaponBlocked()) return false;
    const std::int32_t itemClass = GetHandItemMotionClass(-1);
    const bool refused = s.IsFiringWeapon() || s.IsActionButton(SimHumanState::kButton_UseItem) ||
                         (itemClass != 2 && itemClass != 3) || mOwner->IsMotionZoomed() ||
                         mOwner->GetMotionStance() == 2;
    if (!refused) return true;
    // A refusal clears the flag and restarts the timer, so this method does not ask for a new test
    // until the full interval has passed.
    mLowerWeaponTimer = 0.0f;
    s.SetWeaponBlocked(false);
    return false;
}

// Asking uses up the answer for mStateChanged, the crouch block and the stance, and one call
// records just the first of these it finds. If block and stance change together, two calls in a
// row return true. The action flags, buttons and selected item are compared with the previous
// frame instead, so they report on each call in that frame.
bool HumanMotion::HasMovementChanged() {
    if (mStateChanged) {
        mStateChanged = false;
        return true;
    }
    const SimHumanState& now = mOwner->GetMotionState();
    const SimHumanState& before = mOwner->GetPreviousMotionState();
    if (now.GetActionFlags() != before.GetActionFlags() || now.GetActionButtons() != before.GetActionButtons() ||
        now.GetSelectedItem() != before.GetSelectedItem())
        return true;
    const bool blocked = IsCrouchBlockedHere();
    if (blocked != mLastCrouchBlocked) {
        mLastCrouchBlocked = blocked;
        return true;
    }
    const std::int32_t stance = mOwner->GetMotionStance();
    if (stance == mLastStance) return false;
    mLastStance = stance;
    return true;
}

bool HumanMotion::IsCrouchBlockedHere() const { return mOwner->IsMotionCrouchBlocked(); }

bool HumanMotion::AllowsWeaponUse() const { return mMotionStates[mCurrentState]->AllowsWeaponUse(); }
bool HumanMotion::AllowsTurning() const { return mMotionStates[mCurrentState]->AllowsTurning(); }

// --- Debug text

void HumanMotion::AddDebugTextLine(const char* label, const char* value) {
    // One line of debug text on the screen a frame, below the ones before, and in the log.
    if (IVokDisplayMgr* display = IVokDisplayMgr::Get()) display->ShowDebugText((std::string(label) + ": " + value).c_str());
    KQChannelLine(0, label, ": ", value);
    ++mDebugLineCount;
}

void HumanMotion::ShowActorDebugText() {
    mDebugLineCount = 0;
    // The first argument is a motion channel; 11, 18 and 17 are also the indices of L_clavicle,
    // R_clavicle and head in the bone name table.
    const auto motionName = [this](std::uint16_t channel, std::uint32_t slot) {
        return GetMotionName(static_cast<MotionNameType>(mMotion->GetNextMotionID(channel, slot)));
    };
    if (mSoldier) AddDebugTextLine("Actor Name", mSoldier->GetActorName().CStr());
    std::string root = motionName(0, 0);
    const char* second = motionName(0, 1);
    if (std::string(second) != "MotionNameCheck_0") root += std::string(" : ") + second;
    AddDebugTextLine("Root Motion", root.c_str());
    AddDebugTextLine("Left Arm Motion", motionName(11, 0));
    AddDebugTextLine("Right Arm Motion", motionName(18, 0));
    AddDebugTextLine("Head Motion", motionName(17, 0));
    mMotionStates[mCurrentState]->Dump();
    mHandUpdater->ShowDebugText();
}

// --- Stream form

void HumanMotion::Write(std::ostream& out) const {
    // The record has no field tags or lengths here, so Read must take the same fields in the same
    // order and width; a field added on one side alone shifts everything after it.
    KQWriteFloat(out, &mTargetLookHoriz);
    KQWriteFloat(out, &mTargetLookVert);
    for (const MotionState* state : mMotionStates) state->WriteState(out);
    KQWriteInt32(out, &mCurrentState);
    KQWriteUInt32(out, &mRequestedStates);
    mMotion->WriteState(out);
    KQWriteVector3(out, &mCameraPosition);
    KQWriteVector3(out, &mCameraOffset);
    const std::uint8_t peek = mPeekFlag ? 1 : 0;
    KQWriteByte(out, &peek);
    KQWriteUInt32(out, &mIdleVariantMotion);
    const std::uint8_t hip = mGunOnHip ? 1 : 0;
    KQWriteByte(out, &hip);
    KQWriteUInt32(out, &mReserved3);
    KQWriteFloat(out, &mIdleVariantExpiry);
    mCurrentBodyMotion.Write(out);
    mCurrentArmMotion.Write(out);
}

// The parts are committed one after another, so when the stream comes back failed, earlier parts
// already hold the saved values and later ones the old. The object is then a mixture and not fit
// to play on.
void HumanMotion::Read(std::istream& in) {
    // A saved game is a user file: a record that does not read stops the read with the
    // stream failed (the caller refuses the save), never with a read past the damage.
    static constexpr const char* kWho = "HumanMotion::Read";
    {
        // Values go into locals and are stored only when the whole group was read, so a short
        // record does not leave half a group behind. The reader lives in its own block because the
        // states and the motion manager read from the stream directly in between.
        VokStreamReader r(in, kWho);
        const float horiz = r.Get<float>();
        const float vert = r.Get<float>();
        if (!r.Ok()) return in.setstate(std::ios::failbit);
        mLookHoriz = horiz;
        mLookVert = vert;
    }
    // The states are read in id order, as Write stored them, so adding or moving a state id
    // changes the layout of the record.
    for (MotionState* state : mMotionStates) {
        state->ReadState(in);
        if (!in) return;
    }
    {
        VokStreamReader r(in, kWho);
        std::int32_t current = r.Get<std::int32_t>();
        const std::uint32_t requested = r.Get<std::uint32_t>();
        if (!r.Ok()) return in.setstate(std::ios::failbit);
        // The number is used as an index into mMotionStates, so kNumStates itself is already too
        // large. This does not fail the stream: the rest of the record is still in step.
        if (current < 0 || current >= kNumStates) {
            KQChannelLine(0, "HumanMotion::Read - motion state ", current, " out of range, Idle taken");
            current = kState_Idle;
        }
        // Enter is not called, since each state has already read its own progress above.
        mCurrentState = current;
        mRequestedStates = requested & kStateMask;
    }
    if (!mMotion->ReadState(in)) {
        KQChannelLine(0, "HumanMotion::Read - the motion manager's record was refused");
        return in.setstate(std::ios::failbit);
    }
    // Rebuilds pose, transforms and bounds from the restored motions, so the skeleton matches the
    // save before the next Update.
    mMotion->ApplyMotionsToBones();
    mMotion->UpdateBoneModelTransforms();
    mMotion->UpdateBoundingBox();
    {
        VokStreamReader r(in, kWho);
        const float cx = r.Get<float>(), cy = r.Get<float>(), cz = r.Get<float>();
        const float ox = r.Get<float>(), oy = r.Get<float>(), oz = r.Get<float>();
        const std::uint8_t peek = r.Get<std::uint8_t>();
        const std::uint32_t idle = r.Get<std::uint32_t>();
        const std::uint8_t hip = r.Get<std::uint8_t>();
        const std::uint32_t reserved = r.Get<std::uint32_t>();
        const float expiry = r.Get<float>();
        if (!r.Ok()) return in.setstate(std::ios::failbit);
        mCameraPosition = KQVector3(cx, cy, cz);
        mCameraOffset = KQVector3(ox, oy, oz);
        mPeekFlag = (peek & 1u) != 0;
        mIdleVariantMotion = idle;
        mGunOnHip = (hip & 1u) != 0;
        mReserved3 = reserved;
        mIdleVariantExpiry = expiry;
    }
    mCurrentBodyMotion.Read(in);
    if (!in) return;
    // A failure in this last part needs no test: the stream carries it back to the caller.
    mCurrentArmMotion.Read(in);
}
