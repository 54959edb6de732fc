/*
 * Builds a soldier from an init record, applies the state updates that arrive for him and answers
 * questions about his bones, wounds, health and muzzle. Initialize finds the record and
 * InitializeFrom resets the old life, makes or reuses the models, and then places him and copies
 * the finished state. Later updates pass through HandleUpdateSimHuman, which checks sender and
 * content before ApplyReceivedState moves mReceivedState into mCurrentState. First creation and
 * respawn share one path, so many steps test whether an object already exists. Teardown takes
 * child nodes off the body before the body itself is deleted.
 */
#include "human/soldier/SimHuman.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "assets/anim/Bone.h"
#include "assets/anim/MotionData.h"
#include "assets/anim/MotionPlayInfo.h"
#include "assets/character/MotionManager.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "core/object/KQPrimitives.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/campaign/IKQActorSource.h"
#include "data/campaign/PersistentActor.h"
#include "data/character/ActorData.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageRights.h"
#include "frame/system/IKQSystemDirectory.h"
#include "frame/system/KQPlayerID.h"
#include "hud/filters/TimeFilter.h"
#include "human/filters/VectorTimeFilter.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/RagdollController.h"
#include "human/soldier/SimHumanMotionOwner.h"
#include "human/soldier/SimHumanTuning.h"
#include "platform/physics/PhysPhantom.h"
#include "platform/physics/PhysWorld.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Scene.h"
#include "sim/IVokObjectMgr.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/KQGameObjectMessageHandler.h"
#include "sim/payloads/SimHumanInitData.h"
#include "state/IVokNetworkMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/cheats/SimSkinScales.h"
#include "state/IVokDataMgr.h"
#include "state/IVokStateMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/SimScene.h"

namespace {

// The look filter's time.
constexpr float kLookFilterTime = 0.0f;
constexpr std::uint32_t kSceneNodeBlock = 1;
constexpr std::uint32_t kInventoryBlock = 3;
constexpr std::uint16_t kEnemyAllegiance = 2;
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;

// Without a system directory this machine does not count as master, and an update is then handled
// as on any other receiver.
bool IsSimMaster() {
    const IKQSystemDirectory* systems = IKQSystemDirectory::Get();
    return systems && systems->IsMaster(kSystemChannel_Sim);
}

const KQSenderRight kSimMaster = KQSenderRight::MasterOf(kSystemChannel_Sim);

// The soldier's per-object messages, in the order they are registered.
constexpr std::uint16_t kHandledMessages[] = {
    kMsgID_UpdateSimHuman,
    kMsgID_SelectSlot0, kMsgID_SelectSlot1, kMsgID_SelectSlot2, kMsgID_SelectSlot3, kMsgID_SelectSlot4,
    kMsgID_SelectSlot5,
    kMsgID_SelectNextItem,
    kMsgID_ToggleNightVision,
    kMsgID_SetDoHumanCollisions,
    kMsgID_SetDoTreeCollisions,
    kMsgID_SetHumanSpeedMultiplier,
    kMsgID_UseItem,
    kMsgID_PerformAction,
    kMsgID_NextSelective,
    kMsgID_ChangeMagazine,
    kMsgID_Forward, kMsgID_Backward, kMsgID_SidestepLeft, kMsgID_SidestepRight,
    kMsgID_AnalogTurn, kMsgID_AnalogLook, kMsgID_AnalogMove, kMsgID_AnalogStep,
    kMsgID_DropStance, kMsgID_RaiseStance,
    kMsgID_Run, kMsgID_Shuffle, kMsgID_PeekLeft, kMsgID_PeekRight,
    kMsgID_WeaponZoomIn, kMsgID_WeaponZoomOut,
    kMsgID_LockGrenadeRange, kMsgID_UnlockGrenadeRange, kMsgID_ToggleGunCamera, kMsgID_ToggleTargetRange,
    kMsgID_AnalogZoomIn, kMsgID_AnalogZoomOut,
    kMsgID_SetObserverOn, kMsgID_SetObserverOff,
    kMsgID_AddInventoryItem, kMsgID_RemoveInventoryItem,
    kMsgID_EntireKitSent,
    kMsgID_DropWeaponCache,
    kMsgID_ResetAvatarActions,
    kMsgID_RequestHandSignal,
    kMsgID_ManStationaryGun,
    kMsgID_UnManStationaryGun,
    kMsgID_ControllerManipulated,
    kMsgID_HumanHealed,
    kMsgID_StartUsingSupplyPoint,
    kMsgID_ReplenishInventory,
    kMsgID_SetKitFilename,
    kMsgID_ControllerIsInvalidTarget,
};

using SoldierHandler = KQGameObjectMessageHandler<SimHuman>;

// Payload 0, the soldier's id (either 32-bit class), then one payload of the class; a
// malformed message is logged once per id by KQHasPayloads.
bool HasIDAnd(const KQGameMessage* msg, std::uint16_t classID, const char* who) {
    // The id's class is taken from the message itself, so either class passes; if payload 0 is
    // neither, the check below asks for kClassID_KQULong and refuses the message.
    const std::uint16_t idClass = msg->GetPayloadChecked(0, kClassID_KQUInt) ? kClassID_KQUInt : kClassID_KQULong;
    return KQHasPayloads(msg, {idClass, classID}, who);
}

// A wide copy of a narrow name.
KQUnicodeString Wide(const KQString& text) {
    KQUnicodeString wide;
    wide.Set(text.CStr());
    return wide;
}

}  // namespace

// --- The hit-location word

void SimHuman::SetBoneIndex(std::uint32_t bone, std::uint32_t& word) {
    // The bits are only added, so the low byte of the word has to be clear beforehand; an index
    // already there would mix with the new one.
    KQASSERT(bone <= 255 && "bone >= 0 && bone <= 255");
    // The mask keeps an index above 255 out of the offset bytes.
    word |= bone & 0xFFu;
}

// Stores each axis as whole centimetres plus 128: x in the top byte, y and z below it, with the
// low byte left to the bone index. An offset of 0.25 m becomes 25 + 128 = 153 and no offset
// becomes 128. The bits are added, so the upper three bytes have to be clear.
void SimHuman::PackBoneOffset(const KQVector3& offset, std::uint32_t& word) {
    const float cm[3] = {offset.x * 100.0f, offset.y * 100.0f, offset.z * 100.0f};
    const auto byte = [](float c) {
        // The limits make the sum run from 0 to 255, so 3 m is held at 1.27 m instead of wrapping
        // round. A value that is not finite counts as no offset.
        const float held = std::isfinite(c) ? std::clamp(c, -128.0f, 127.0f) : 0.0f;
        return static_cast<std::uint32_t>(std::nearbyint(held + 128.0f)) & 0xFFu;
    };
    word |= (byte(cm[0]) << 24) | (byte(cm[1]) << 16) | (byte(cm[2]) << 8);
}

// Reverses PackBoneOffset to the centimetre: 153 gives (153 - 128) * 0.01 = 0.25 m. A zero byte
// means -1.28 m and not 0, so a word without an offset still has to be packed.
KQVector3 SimHuman::UnpackBoneOffset(std::uint32_t word) {
    const auto metres = [](std::uint32_t b) { return (static_cast<float>(b & 0xFFu) - 128.0f) * 0.01f; };
    return KQVector3(metres(word >> 24), metres(word >> 16), metres(word >> 8));
}

// --- Construction and destruction

SimHuman::SimHuman() : VokSimController(KQString()) {
    OnActorNameSet();
    mHumanMotion = new HumanMotion(this);
    mHumanMotion->SetOwner(std::make_unique<SimHumanMotionOwner>(*this));
    mTurnFilter = new TimeFilter(gSimHumanTuning.mTurnRiseTime, gSimHumanTuning.mTurnFallTime);
    mForwardSpeedFilter = new TimeFilter(gSimHumanTuning.mForwardSpeedTime, gSimHumanTuning.mForwardSpeedTime);
    mSideSpeedFilter = new TimeFilter(gSimHumanTuning.mForwardSpeedTime, gSimHumanTuning.mForwardSpeedTime);
    mLookFilter = new VectorTimeFilter();
    mLookFilter->SetTimes(kLookFilterTime);
    // The history starts as if updates had come ten times a second, newest first: 0, -0.1, -0.2
    // and so on.
    for (std::uint32_t i = 0; i < kNumUpdateTimes; ++i) mUpdateTime[i] = -0.1f * static_cast<float>(i);
}

SimHuman::~SimHuman() {
    // Comes first, while the body node still exists, because it takes the character's node off
    // that body.
    ReleaseAttachments();
    IKQActorSource* actors = IKQActorSource::Get();
    if (mActorData) {
        // Data goes back to the actor source when there is one; the plain delete matches the plain
        // new in InitializeFrom.
        if (actors) {
            actors->DestroyActorData(mActorData);
        } else {
            delete mActorData;
        }
        mActorData = nullptr;
    }
    // The body leaves the scene with its actor and node; the attachments come off it first
    // (the body would delete its children).
    KQNode* node = GetNode();
    for (KQNode* attached : mAttachmentNodes) {
        if (node) node->RemoveChild(attached);
        delete attached;
    }
    mAttachmentNodes.RemoveAll();
    // Fetched before SetActor clears it, as the node was above; otherwise neither could be deleted
    // at the end.
    IActor* actor = GetActor();
    SetRoom(nullptr);
    SetActor(nullptr, nullptr);
    if (Actor* body = dynamic_cast<Actor*>(actor)) {
        body->SetRoom(nullptr);
        body->SetNode(nullptr);
        delete body;
    }
    // ReleaseAttachments has already taken this node off the cache actor and deleted that actor,
    // so nothing there still refers to it.
    delete mCacheNode;
    delete node;
}

// Pointers freed here are set to null, so a second call finds nothing of theirs to free.
void SimHuman::ReleaseAttachments() {
    mHeadTorched = false;
    if (mHumanMotion) {
        MotionManager* motion = mHumanMotion->GetMotionManager();
        KQNode* body = GetNode();
        // Has to happen before mHumanMotion is deleted: a character node left on the body would be
        // deleted again as the body's child.
        if (motion && body && motion->GetCharacterNode()) body->RemoveChild(motion->GetCharacterNode());
    }
    // These pointers are only cleared here, not deleted.
    mWeaponNode = nullptr;
    std::fill(std::begin(mItemNodes), std::end(mItemNodes), nullptr);
    if (mCacheActor) {
        mCacheActor->SetRoom(nullptr);
        mCacheActor->SetNode(nullptr);
        delete mCacheActor;
        mCacheActor = nullptr;
    }
    ReleaseShadowCaster();
    delete mHumanMotion;
    mHumanMotion = nullptr;
    delete mTurnFilter;
    mTurnFilter = nullptr;
    delete mForwardSpeedFilter;
    mForwardSpeedFilter = nullptr;
    delete mSideSpeedFilter;
    mSideSpeedFilter = nullptr;
    delete mLookFilter;
    mLookFilter = nullptr;
    DetachAudioController();
    if (mPhantom) {
        // The phantom leaves its world before the soldier's reference is dropped; one the world
        // refused has no world to leave.
        if (plat::phys::World* world = mPhantom->GetWorld()) world->RemovePhantom(mPhantom);
        mPhantom->RemoveReference();
        mPhantom = nullptr;
    }
}

// --- Reset and initialisation

void SimHuman::Reset() {
    // Only the state of the life is set back. Actor, models, filters and actor data stay, and
    // InitializeFrom goes on using them after a respawn.
    ResetDamageState();
    // A respawn starts a new life: the state is alive and unwounded again, the corpse's
    // timers are gone and the body takes part in the collision grid again.
    mCurrentState.Reset();
    mFrame.deathTime = 0.0f;
    mFrame.unseenTime = 0.0f;
    mFrame.deletionTime = 0.0f;
    mFrame.minRespawnLeft = 0;
    mFrame.maxRespawnLeft = 0;
    mFrame.respawnTick = -FLT_MAX;
    mFrame.cachePending = false;
    mFrame.cacheDropped = false;
    mFrame.hitDirection = false;
    Set2DCollisionType(kCylinderCollisionType);
    mTurnRate = 0.0f;
    mLastSpeed = 0.0f;
    mIsZoomed = false;
    mZoomPending = false;
    mIsAttachedToVehicle = false;
    mVehicleID = -1;
    mFrame.riding = false;
    mIsDriver = mDismountFlag = mIsDismounting = false;
    mFallVelocity.Zero();
    mFallSpeed = 0.0f;
    mFallStartHeight = 0.0f;
    mHardLanding = false;
    mWorkingDirection.Set(1.0f, 0.0f, 0.0f);
    mStationaryGun = nullptr;
    mGunToManID = -1;
    mPendingSlot = -1;
    mInvulnerabilityCountdown = 0;
    mGrenadeRange = kNoGrenadeRange;
    mDoHumanCollisions = true;
    mDoTreeCollisions = true;
    mHumanSpeedMultiplier = 1.0f;
    mIsIncapacitated = false;
    mIncapacitationStartTime = -1.0f;
    mIncapacitatedByID = -1;
    mPlayerDamageOnly = false;
    mWasIncapacitated = false;
    mIncapacitatedByTeammate = false;
    mIncapacitatedTimeBeforeTreatment = 0.0f;
    mExplosionDeathKind = 0;
    mDecorationAwarded = false;
    mIsWounded = false;
    mHitReactionPending = false;
    mHitDirection = 0;
    mKillerID = -1;
    mKillResolved = false;
    mHeadTorched = false;
    mLastHitBone = 27;
    mNextSlopeSampleTime = 0.0f;
    mSlopeSampleIndex = 0;
    std::fill(std::begin(mSlopeSamples), std::end(mSlopeSamples), 1.0f);
    mSupplyPointIndex = kNoSupplyPoint;
    mPotentialSupplyPointIndex = kNoSupplyPoint;
    mSupplyPointStartTime = -1.0f;
    mSupplyPointID = -1;
    mExtrapolatedStateTime = 0.0f;
    // The stamps lie 0.1 s apart to agree with the average interval set below, so the two have to
    // be reset together.
    for (std::uint32_t i = 0; i < kNumUpdateTimes; ++i) mUpdateTime[i] = -0.1f * static_cast<float>(i);
    mAvgUpdateInterval = 0.1f;
    mCurrentState.SetActionFlag(SimHumanState::kAction_PeekLeft | SimHumanState::kAction_PeekRight, false);
    mCurrentState.SetPeekState(0);
    // A raised state flag hides a node, as with the weapon cache; a body hidden in the last life
    // is shown again.
    if (KQNode* node = GetNode(); node && node->GetStateFlag()) node->SetStateFlag(false);
}

// Accepts the init record itself or a message that carries one, in which case the first payload of
// that class is used. With neither, it logs and leaves the soldier untouched.
void SimHuman::Initialize(KQObject* initData) {
    const SimHumanInitData* init = dynamic_cast<const SimHumanInitData*>(initData);
    if (!init) {
        if (const auto* msg = dynamic_cast<const KQGameMessage*>(initData)) {
            for (std::uint32_t i = 0; i < msg->GetPayloadCount() && !init; ++i)
                init = dynamic_cast<const SimHumanInitData*>(msg->GetPayload(i));
        }
    }
    if (!init) {
        KQChannelLine(0, "SimHuman::Initialize - no init record for soldier ", GetGameObjectID(), ", not set up");
        return;
    }
    InitializeFrom(*init);
    // A soldier whose collision the physics world refused (it holds its most) would walk
    // through everything and be hit by nothing: it is not made.
    const auto outside = [](const plat::phys::Phantom* phantom) { return phantom && !phantom->GetWorld(); };
    // A soldier without a phantom is not refused for that; only a phantom that exists but stands
    // in no world counts.
    bool refused = outside(mPhantom);
    const RagdollController* ragdoll = mHumanMotion ? mHumanMotion->GetRagdoll() : nullptr;
    if (ragdoll && ragdoll->IsInWorld() && ragdoll->IsPhantomMode()) {
        // One refused body is enough to give up the whole soldier.
        for (int i = 0; i < RagdollController::kNumBodies; ++i) refused = refused || outside(ragdoll->GetPhantom(i));
    }
    if (refused) RefuseCreation();
}

// The order matters: the record's values come first, since the models need the actor data and the
// name, then the models, then the placement, which needs actor and phantom. The copies of the
// state are made after that.
void SimHuman::InitializeFrom(const SimHumanInitData& init) {
    Reset();
    if (!mActorData) {
        IKQActorSource* actors = IKQActorSource::Get();
        // Falls back on a plain object when there is no source or it gives nothing, so mActorData
        // is not null from here on.
        mActorData = actors ? actors->CreateActorData() : nullptr;
        if (!mActorData) mActorData = new ActorData();
    }
    ActorData actor;
    if (init.GetActorData(actor)) {
        *mActorData = actor;
        SetName(actor.GetName());
        SetActorName(actor.GetName());
        mDisplayName = Wide(actor.GetSecondName().IsEmpty() ? actor.GetName() : actor.GetSecondName());
    }
    // State, position and phantom all use this raised point, so he starts kStartLift above the
    // recorded place.
    const KQVector3 start = init.GetStartPosition() + KQVector3(0.0f, 0.0f, kStartLift);
    mCurrentState.SetPreviousLocation(start);
    SetTeam(init.GetCompanyID());
    // Allegiance code 2 (neither "Allied" nor "Neutral") is the enemy's.
    mCompanyAllegiance = init.GetAllegiance() == kEnemyAllegiance ? 1 : 0;
    mPlatoonID = init.GetPlatoonID();
    mFireTeamID = init.GetFireTeamID();
    mMemberIndex = init.GetMemberIndex();
    mInitialPosition[0] = init.GetStartPosition().x;
    mInitialPosition[1] = init.GetStartPosition().y;
    mInitialFacing = init.GetStartFacing();
    mStartField = -1;
    mStartTime = 0.0f;
    mStartFlagA = false;
    mStartFlagB = false;
    mSuppressStanceEvent = true;
    SetStance(init.GetStance());
    SetStateValue(kStateValue_Soldier);
    std::int32_t awareness = -1;
    // Without the field the earlier number stays; -1 is accepted along with the image numbers.
    if (init.GetNewAwareness(awareness)) {
        // The number comes from the creating console: one past the images the awareness
        // can hold would index past them.
        if (awareness >= -1 && awareness < AwarenessMgr::kMaxBrains) {
            SetAwarenessIndex(awareness);
        } else {
            KQChannelLine(0, "SimHuman::Initialize - awareness number ", awareness, " out of range, ignored");
        }
    }
    mRespawnCount = init.GetRespawnCount();
    std::uint16_t controller = 0;
    if (init.GetControllerIdx(controller)) mControllerIdx = static_cast<std::uint8_t>(controller);
    bool avatar = false;
    if (init.GetAvatar(avatar)) {
        // The flags are built anew only if the record says whether he is an avatar; otherwise the
        // old ones stay. A record silent on squad membership leaves both squad bits clear.
        mControlFlags = 0;
        bool squad = false;
        if (init.GetKorrin(squad)) mControlFlags |= squad ? kControl_SquadMember : kControl_NotSquadMember;
        mControlFlags |= avatar ? kControl_Avatar : kControl_AI;
    }
    bool fromCampaign = false;
    if (init.GetLoadFromCampaign(fromCampaign)) {
        // Cleared before the search, so a respawn outside the campaign does not keep the actor
        // found for an earlier life.
        mPersistentActor = nullptr;
        if (fromCampaign) {
            IVokDataMgr* data = IVokDataMgr::Get();
            CampaignStateFile* campaign = data ? data->GetCurrentCampaignState() : nullptr;
            mPersistentActor = campaign ? campaign->FindPersistentActor(mActorData->GetName()) : nullptr;
        }
    }
    // A respawn finds the models of the first life: the motion controller starts over, out
    // of the death state, and the ragdoll comes back in phantom mode below.
    if (GetActor() && mHumanMotion) mHumanMotion->Reset();
    if (!InitializeModels()) {
        KQChannelLine(2, "ARTIST_OUT: ", "SimHuman: Could not initialize models for actor ", GetActorName().CStr());
        return;
    }
    // This also sets the accuracy table to 0, so the weapon's values have to be set after it.
    mReticule.Initialize(this);
    RestorePersistentWounds();
    // MovePhantom copies the world position, so the soldier has to be placed first.
    SetPosition(start);
    MovePhantom();
    if (SimScene* scene = SimScene::Get()) SetRoom(scene->GetRoom(0));
    // A (re)spawned soldier may fall again off the mesh until it is put somewhere directly.
    mIsPlaced = false;
    mEyePoint = start + KQVector3(0.0f, 0.0f, kEyeHeight);
    mCurrentState.SetExtrapolationTime(KQClockMgr::GameTime());
    mCurrentState.StopMotion();
    const float facing = init.GetStartFacing();
    // An angle of almost 0 takes the x axis from the constants. Other angles are in radians from x
    // towards y: half of pi gives about (0, 1, 0).
    if (std::fabs(facing) < 1e-6f) {
        const SimConstants* constants = SimConstants::Get();
        const KQVector3 x = constants ? constants->GetXAxis() : KQVector3(1.0f, 0.0f, 0.0f);
        mCurrentState.SetFacing(x);
        mCurrentState.SetLookDirection(x);
    } else {
        const KQVector3 f(std::cos(facing), std::sin(facing), 0.0f);
        mCurrentState.SetFacing(f);
        mCurrentState.SetLookDirection(f);
    }
    mWorkingDirection = mCurrentState.GetLookDirection();
    // The body turns to its facing about the vertical.
    if (GetActor() && !GetParent()) SetOrientation(KQQuat(KQVector3(0.0f, 0.0f, 1.0f), facing));
    mCurrentState.SetVelocity(KQVector3(0.0f, 0.0f, 0.0f));
    mCurrentState.SetTimeStamp(KQClockMgr::GameTime());
    mCurrentState.SetFacingAngle(facing);
    mCurrentState.SetLookHorizAngle(facing);
    mCurrentState.SetLookVertAngle(0.0f);
    mCurrentState.SetLocation(start);
    // Copied only when mCurrentState is complete, so the next comparison between the states starts
    // from this life and not the last one.
    mReceivedState = mCurrentState;
    mLastState = mCurrentState;
    TakePlayerDisplayName();
    mRootLocation = start;
    mHeadLocation = mEyePoint;
    mCameraPoint = mEyePoint;
    if (mHumanMotion) {
        mHumanMotion->Update(0.0f);
        mHumanMotion->FollowUp();
    }
    AttachAudioController();
}

// Replaces the name from the actor record with the player's own in multiplayer; each early return
// leaves the earlier name. The controller index has to be set before the call, since GetPlayerID
// builds the id from it.
void SimHuman::TakePlayerDisplayName() {
    if (!IsPlayerControlled()) return;
    const IVokStateMgr* states = IVokStateMgr::Get();
    if (!states || !IVokStateMgr::IsMultiplayerModeValue(IVokStateMgr::GetGameStateMode(states->GetGameState())))
        return;
    const IVokNetworkMgr* network = IVokNetworkMgr::Get();
    const std::uint8_t player = GetPlayerID();
    if (!network || player == kNoController) return;
    if (const VokPlayerInfo* info = network->GetPlayerInfo(KQPlayerID(player)))
        mDisplayName = Wide(info->GetDisplayName());
}

// Actors and phantom are made only when missing, so a respawn keeps them, while the character is
// loaded on each call.
bool SimHuman::InitializeModels() {
    // The soldier owns its actors and only places them in the portal scene's rooms: a
    // scene unloaded first lets them go, and never deletes them under the soldier.
    if (!GetActor()) {
        Scene* scene = Scene::Get();
        auto* actor = new Actor(0);
        auto* node = new KQNode();
        node->SetMemoryBlock(kSceneNodeBlock);
        actor->SetNode(node);
        actor->SetName(GetActorName());
        SetActor(actor, node);
        if (scene && scene->GetRoomCount() > 0) actor->SetRoom(scene->GetRoom(0));
    }
    if (!mCacheActor) {
        Scene* scene = Scene::Get();
        mCacheActor = new Actor(0);
        std::string name = GetActorName().CStr();
        name += " Cache";
        mCacheActor->SetName(KQString(name.c_str()));
        if (scene && scene->GetRoomCount() > 0) mCacheActor->SetRoom(scene->GetRoom(0));
    }
    if (mHumanMotion && mHumanMotion->LoadCharacter(mActorData)) {
        MotionManager* motion = mHumanMotion->GetMotionManager();
        motion->SetScaleModes(&SimSkinScales());
        // These pointers come from the motion manager's skeleton, so they are looked up again
        // after each load.
        mHeadBone = motion->GetBone(static_cast<std::uint16_t>(kHeadBoneType));
        mRootBone = motion->GetBone(static_cast<std::uint16_t>(kRootBoneType));
        mRFootBone = motion->GetBone(static_cast<std::uint16_t>(kRFootBoneType));
        mLFootBone = motion->GetBone(static_cast<std::uint16_t>(kLFootBoneType));
        if (KQNode* body = GetNode(); body && motion->GetCharacterNode()) body->AddChild(motion->GetCharacterNode());
    }
    KQASSERT(mHeadBone && "mHeadBone");
    KQASSERT(mRootBone && "mRootBone");
    KQASSERT(mRFootBone && "mRFootBone");
    KQASSERT(mLFootBone && "mLFootBone");
    // Comes after both actors are made, because it hangs the cache node on one and the attachments
    // on the other's body.
    CreateAttachmentNodes();
    // Without a physics world no phantom is made, and the next call tries again.
    if (!mPhantom && mHumanMotion) {
        SimScene* scene = SimScene::Get();
        SimScenePhysics* physics = scene ? scene->GetPhysics() : nullptr;
        plat::phys::World* world = physics ? physics->GetHavokWorld() : nullptr;
        if (world) {
            const std::uint32_t subGroup = mHumanMotion->GetRagdollSubGroup();
            KQASSERT(subGroup < (1u << 12) && "subGroup < (1<<12)");
            plat::phys::PhantomDesc desc;
            desc.shape = physics->GetHumanShape(0);
            // The sub-group fills the top twelve bits, 20 to 31, beside the fixed flags: sub-group
            // 5 adds 0x00500000. A number of 4096 or more would not fit, hence the mask.
            desc.filterWord = kPhantomFilterFlags | ((subGroup & 0xFFFu) << 20);
            const KQVector3 at = GetWorldPosition();
            for (int i = 0; i < 3; ++i) desc.position[i] = at[i];
            mPhantom = new plat::phys::Phantom(desc);
            mPhantom->SetOwner(static_cast<VokSimController*>(this));
            // The world may refuse the phantom when it is full. That is not tested here:
            // Initialize sees it afterwards by the phantom's missing world.
            world->AddPhantom(mPhantom);
        }
    }
    // The ragdoll's phantoms follow the animated body from the start.
    if (mHumanMotion) mHumanMotion->EnterPhantomMode();
    SetCollisionRadius(kCollisionRadius);
    SetCollisionHeight(kCollisionHeight);
    SetOuterCollisionRadius(kCollisionRadius);
    SetOuterCollisionHeight(kCollisionHeight);
    ResetLastPositions();
    return true;
}

void SimHuman::CreateAttachmentNodes() {
    KQNode* body = GetNode();
    KQASSERT(body && "mNode");
    if (!body) return;
    // The weapon cache's node lies on the ground in the cache's own actor, hidden until a
    // cache is dropped.
    if (!mCacheNode) {
        // The soldier keeps ownership of this node even while it hangs on the cache actor, and his
        // destructor deletes it.
        mCacheNode = new KQNode();
        mCacheNode->SetMemoryBlock(kInventoryBlock);
        mCacheNode->SetStateFlag(true);
        if (mCacheActor) mCacheActor->SetNode(mCacheNode);
    }
    KQASSERT(mActorData && "mActorData");
    // Attachments already on the body stay, so a respawn does not hang a second set on it.
    if (mAttachmentNodes.Size() > 0 || !mActorData) return;
    // Helmet, pack and the like: each its own node on the body, with its model.
    for (std::uint32_t i = 0; i < mActorData->GetNumAttachments(); ++i) {
        const ActorAttachment& attachment = mActorData->GetAttachment(i);
        auto* node = new KQNode();
        LoadItemModel(*node, attachment.mValue);
        node->SetName(attachment.mKey);
        body->AddChild(node);
        mAttachmentNodes.Add(node);
    }
}

// --- The frame

void SimHuman::ScheduleNextBroadcast() {
    // The base sets the regular time, which is then moved by a random share of the interval so
    // that soldiers do not all send in the same frame. A share of 0.2 with an interval of 0.1 s
    // moves it by 0.02 s.
    VokSimController::ScheduleNextBroadcast();
    const float share = Random().FloatRange(kJitterLow, kJitterHigh, __FILE__, __LINE__);
    SetNextBroadcastTime(GetNextBroadcastTime() + share * GetBroadcastInterval());
}

// --- Message handlers

const std::uint16_t* SimHuman::GetHandledMessageIDs(std::uint32_t& count) {
    count = static_cast<std::uint32_t>(std::size(kHandledMessages));
    return kHandledMessages;
}

// Ids without a case go to HandleMessage, which tries them as commands. A new message therefore
// needs its id in kHandledMessages, and a case here only if it has a handler of its own.
SimHuman::Handler SimHuman::HandlerOf(std::uint16_t msgID) {
    switch (msgID) {
        case kMsgID_UpdateSimHuman: return &SimHuman::HandleUpdateSimHuman;
        case kMsgID_SetObserverOn:
        case kMsgID_SetObserverOff: return &SimHuman::HandleSetObserver;
        case kMsgID_StartUsingSupplyPoint: return &SimHuman::HandleStartUsingSupplyPoint;
        case kMsgID_SetKitFilename: return &SimHuman::HandleSetKitFilename;
        case kMsgID_ControllerIsInvalidTarget: return &SimHuman::HandleControllerIsInvalidTarget;
        case kMsgID_HumanHealed: return &SimHuman::HandleHumanHealed;
        case kMsgID_RequestHandSignal: return &SimHuman::HandleRequestHandSignal;
        case kMsgID_AddInventoryItem: return &SimHuman::HandleAddInventoryItem;
        case kMsgID_EntireKitSent: return &SimHuman::HandleEntireKitSent;
        case kMsgID_RemoveInventoryItem: return &SimHuman::HandleRemoveInventoryItem;
        case kMsgID_DropWeaponCache: return &SimHuman::HandleDropWeaponCache;
        case kMsgID_ReplenishInventory: return &SimHuman::HandleReplenishInventory;
        case kMsgID_ManStationaryGun: return &SimHuman::HandleManStationaryGun;
        case kMsgID_ControllerManipulated: return &SimHuman::HandleControllerManipulated;
        default: return &SimHuman::HandleMessage;
    }
}

void SimHuman::RegisterMessageHandlers() {
    VokSimController::RegisterMessageHandlers();
    // The handlers are tied to the current object id, so the id has to be set before this and stay
    // the same until UnregisterMessageHandlers.
    for (std::uint16_t id : kHandledMessages) SoldierHandler::Register(this, id, GetGameObjectID(), HandlerOf(id));
}

void SimHuman::UnregisterMessageHandlers() {
    VokSimController::UnregisterMessageHandlers();
    IVokObjectMgr* mgr = IVokObjectMgr::Get();
    if (!mgr) return;
    for (std::uint16_t id : kHandledMessages) mgr->UnregisterGameObjectMessageHandler(id, GetGameObjectID());
}

void SimHuman::HandleMessage(KQGameMessage* msg) {
    // A command that was taken ends here, so the base class does not handle it a second time.
    if (HandleCommand(msg)) return;
    VokSimController::HandleMessage(msg);
}

// An owned soldier may be changed by the simulation master or his owner, an unowned one by the
// master alone. The unowned case is split off first, or the no-owner value would be turned into a
// player's right.
bool SimHuman::MayChangeSoldier(const KQGameMessage* msg, const char* who) const {
    const std::uint8_t owner = VokSimController::GetOwner();
    if (owner == kNoOwner) return KQMaySend(msg, kSimMaster, who);
    return KQMaySend(msg, {kSimMaster, KQSenderRight::OwnerOf(KQPlayerID::Make(owner, 0).GetByte())}, who);
}

void SimHuman::RecordUpdateTime() { RecordUpdateTime(KQClockMgr::GameTime()); }

// Puts the new stamp in front, drops the oldest and averages the gaps. The divisor is one less
// than the number of stamps: four stamps from 1.0 to 1.3 hold three gaps of 0.1.
void SimHuman::RecordUpdateTime(float time) {
    KQASSERT_TEXT(std::isfinite(time), "_finite(updateTime)");
    // A stored NaN would spoil the average until it had moved out of the history.
    if (!std::isfinite(time)) return;
    // Runs from the old end, so each stamp is copied before it is overwritten.
    for (std::uint32_t i = kNumUpdateTimes - 1; i > 0; --i) mUpdateTime[i] = mUpdateTime[i - 1];
    mUpdateTime[0] = time;
    mAvgUpdateInterval = (mUpdateTime[0] - mUpdateTime[kNumUpdateTimes - 1]) / static_cast<float>(kNumUpdateTimes - 1);
    // A clock that went backwards gives the usual ten updates a second.
    if (mAvgUpdateInterval < 0.0f) mAvgUpdateInterval = 0.1f;
    // With an update at 12.0 and an average of 0.1 this is 12.1, the time the next one is
    // expected.
    mExtrapolatedStateTime = time + mAvgUpdateInterval;
}

// Takes over the received state in three steps: turning rates, then place and velocity, then
// flags, item, angles and posture. The rates come first because they need the old angles, which
// are overwritten further down. With snap he jumps to the received place; otherwise he glides
// towards it.
void SimHuman::ApplyReceivedState(bool snap) {
    // Both falling flags are put back near the end, so the owner's flags and posture do not decide
    // whether he falls here.
    const bool falling = mCurrentState.IsFalling();
    const bool lastFalling = mLastState.IsFalling();
    const float interval = mAvgUpdateInterval;
    const float horiz = mReceivedState.GetLookHorizAngle();
    const float vert = mReceivedState.GetLookVertAngle();
    // Angles that are not finite are refused; the soldier keeps its own.
    const bool anglesFinite = std::isfinite(horiz) && std::isfinite(vert);
    // The rates and the glide divide by the interval; the negated test stops 0 and NaN alike.
    if (!(interval > 0.0f) || !anglesFinite) {
        mCurrentState.SetLookRates(0.0f, 0.0f);
    } else {
        float turn = horiz - mCurrentState.GetLookHorizAngle();
        // The short way round, across 2 pi.
        if (turn > kPi) turn -= kTwoPi;
        // From 0.1 to 6.2 the plain difference is 6.1; taking off 2 pi leaves about -0.18, a small
        // turn the other way.
        if (turn < -kPi) turn += kTwoPi;
        mCurrentState.SetLookRates(turn / interval, (vert - mCurrentState.GetLookVertAngle()) / interval);
    }
    // Without a usable interval no glide can be computed, so he jumps even if snap was not asked
    // for.
    if (snap || !(interval > 0.0f)) {
        mCurrentState.SetLocation(mReceivedState.GetLocation());
        mCurrentState.SetVelocity(mReceivedState.GetVelocity());
        RecordLastPosition();
        // A soldier attached to a parent node is not placed directly.
        if (GetActor() && !GetParent()) SetPosition(mCurrentState.GetLocation());
        UpdateRoom();
        MovePhantom();
        // The last state takes the same place, so the jump leaves no distance between the two
        // states.
        mLastState.SetLocation(mCurrentState.GetLocation());
    } else {
        // Glide: head for where the owner will be at the next update; the ground placement
        // keeps the height. The glide runs from where the state was last advanced to and
        // lasts one interval; then the soldier goes on at the owner's own velocity (the
        // movement update), instead of gliding past the point for as long as no update comes.
        const KQVector3 predicted = mReceivedState.GetLocation() + mReceivedState.GetVelocity() * interval;
        // With the owner at 10 moving 2 a second and an interval of 0.1, the predicted point is
        // 10.2; a soldier at 9.9 gets a velocity of 0.3 / 0.1 = 3.
        KQVector3 velocity = (predicted - mCurrentState.GetLocation()) * (1.0f / interval);
        velocity.z = 0.0f;
        mCurrentState.SetVelocity(velocity);
        const float now = KQClockMgr::GameTime();
        float start = mCurrentState.GetExtrapolationTime();
        // A start that is negative, NaN or still to come is replaced by the present, so the
        // deadline ends one interval from now at the latest.
        if (!(start >= 0.0f) || start > now) start = now;
        SetExtrapolationDeadline(start + interval);
    }
    mCurrentState.SetActionFlags(mReceivedState.GetActionFlags());
    mCurrentState.SetSelectedItem(mReceivedState.GetSelectedItem());
    mCurrentState.SetTargetFieldOfView(mReceivedState.GetTargetFieldOfView());
    if (anglesFinite) {
        mCurrentState.SetLookHorizAngle(horiz);
        mCurrentState.SetLookVertAngle(vert);
        mCurrentState.SetLookDirection(mReceivedState.GetLookDirection());
    }
    mCurrentState.UnpackPosture(mReceivedState.PackPosture());
    // The seated stance comes with the entering of a vehicle: an update that carries it
    // before the entering has arrived (its packet lost and sent again) leaves him in his own
    // stance, which the motions can play; the entering seats him.
    if (mCurrentState.GetStance() == kRidingStanceType && !mIsAttachedToVehicle)
        mCurrentState.SetStance(mStance == kRidingStanceType ? kUprightStanceType : mStance);
    // Set only after the riding check, which still needs the old stance.
    mStance = mCurrentState.GetStance();
    mCurrentState.SetFalling(falling);
    mLastState.SetFalling(lastFalling);
    // Only a change of slot selects an item, and it comes last, when the rest of the state is in
    // place.
    if (mCurrentState.GetSelectedItem() != mLastState.GetSelectedItem()) SelectItem(mCurrentState.GetSelectedItem());
}

// The phantom has a position of its own, so a direct placement has to be followed by this call, or
// collisions would stay at the old place.
void SimHuman::MovePhantom() {
    if (!mPhantom || !GetActor()) return;
    const KQVector3 at = GetWorldPosition();
    const float position[3] = {at.x, at.y, at.z};
    mPhantom->SetPosition(position);
}

// Sender and content are checked before anything is changed. The master judges each update,
// applies it gliding and sends out the result; other machines take the update as it comes and
// choose between jump and glide.
void SimHuman::HandleUpdateSimHuman(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleUpdateSimHuman";
    if (!msg || !MayChangeSoldier(msg, kWho)) return;
    if (!mReceivedState.IsValid(msg)) return;
    const bool master = IsSimMaster();
    if (IsLocalOwner() && master)
        KQChannelLine(0, "Got UpdateSimHuman for local object on server.  ID: ", GetGameObjectID(), ", name: ",
                      KQGameObject::GetName());
    // Comes before the acceptance test, which uses the average refreshed here; a refused update
    // therefore counts in the history too.
    RecordUpdateTime();
    if (master) {
        if (mReceivedState.IsAcceptableUpdate(msg, mAvgUpdateInterval)) {
            mReceivedState.ReadFromMessage(msg);
            ApplyReceivedState(false);
        } else {
            // The message is not read, so mReceivedState keeps its last contents and the soldier
            // is not moved.
            SetOwnerUpdatePending(true);
        }
        // Sent after a refused update as well as an accepted one, so the other machines get the
        // master's state either way.
        BroadcastNow();
        return;
    }
    mReceivedState.ReadFromMessage(msg);
    // Measured before ApplyReceivedState, which changes the current location.
    const bool far = mReceivedState.GetLocation().DistanceSquared(mCurrentState.GetLocation()) >
                     kSnapDistance * kSnapDistance;
    // On the owner's own machine he jumps whatever the distance; elsewhere only a gap beyond
    // kSnapDistance makes him jump.
    ApplyReceivedState(IsLocalOwner() || far);
}

void SimHuman::HandleStartUsingSupplyPoint(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleStartUsingSupplyPoint";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    // Has to pass before payload 1 is read, since it makes sure that the payload is there and of
    // the right class.
    if (!HasIDAnd(msg, kClassID_KQUChar, kWho)) return;
    // The start is timed by this machine's clock, not by a time in the message.
    mSupplyPointStartTime = KQClockMgr::GameTime();
    mSupplyPointIndex = msg->GetPayloadUChar(1);
}

void SimHuman::HandleControllerIsInvalidTarget(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleControllerIsInvalidTarget";
    if (!msg || !MayChangeSoldier(msg, kWho)) return;
    if (!HasIDAnd(msg, kClassID_KQBool, kWho)) return;
    mCurrentState.SetInvalidTarget(msg->GetPayloadBool(1));
}

void SimHuman::HandleSetObserver(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleSetObserver";
    if (!msg || !MayChangeSoldier(msg, kWho)) return;
    // One handler serves both messages: the message id itself is the value, so no payload is read.
    mIsObserver = msg->GetMessageID() == kMsgID_SetObserverOn;
}

void SimHuman::HandleSetKitFilename(KQGameMessage* msg) {
    static constexpr const char* kWho = "SimHuman::HandleSetKitFilename";
    if (!msg || !KQMaySend(msg, kSimMaster, kWho)) return;
    if (!HasIDAnd(msg, kClassID_KQStr, kWho)) return;
    // The id is read by the class it arrived in, as HasIDAnd lets both through.
    const std::uint32_t id = msg->GetPayloadChecked(0, kClassID_KQUInt) ? msg->GetPayloadUInt(0)
                                                                        : static_cast<std::uint32_t>(msg->GetPayloadULong(0));
    // A message meant for another soldier is dropped without a log line.
    if (id != GetGameObjectID()) return;
    // Kept as a name only: the kit is opened through the data manager's own list.
    const char* name = msg->GetPayloadString(1);
    // A name of exactly the greatest length is still accepted.
    if (!name || std::strlen(name) > kMaxKitFilenameLength) {
        KQChannelLine(0, kWho, " - kit file name too long, ignored");
        return;
    }
    mKitFilename = KQString(name);
}

// --- Queries

bool SimHuman::IsLocalPlayerControlled() const {
    // Both conditions are needed: the avatar flag alone also fits a player's soldier who is run by
    // another machine.
    return (mControlFlags & kControl_Avatar) != 0 && IsLocalOwner();
}

// The assert marks a call as the caller's mistake, since a soldier has no vehicle interface to
// give.
ISimVehicle* SimHuman::GetSimVehicleInterface() {
    KQASSERT(false);
    return nullptr;
}

const ISimVehicle* SimHuman::GetSimVehicleInterfaceConst() const {
    KQASSERT(false);
    return nullptr;
}

KQVector3 SimHuman::GetLookDirection() const {
    mLookDirectionCopy = mCurrentState.GetLookDirection();
    return mLookDirectionCopy;
}

KQVector3 SimHuman::GetMuzzlePoint(std::uint32_t location) const {
    return GetMuzzlePosition(static_cast<std::int32_t>(location));
}

// Later cases override earlier ones: the head, a player's gun-camera eye, his first-person eye,
// the seat point in a vehicle, and last the launcher or an AI's throw, which return at once.
KQVector3 SimHuman::GetMuzzlePosition(std::int32_t slot) const {
    // Shots leave from the head; a player's from his eye while his gun camera is on (the
    // frame keeps that point then), and in his own first-person view from the eye bone and
    // the shot offset.
    KQVector3 start = mHeadLocation;
    if (!IsAIControlled()) {
        if (IsGunCameraOn()) start = mEyePoint;
        if (IsOwnFirstPersonView()) {
            const SimPose& pose = GetWorldPose();
            const KQVector3 eye = GetMotionCameraPoint() + gSimHumanTuning.mShootOffset;
            // Eye and shot offset are in the body's own frame, so they turn with the body before
            // its position is added. Without an actor there is no pose, and they are added to the
            // location unturned.
            start = GetActor() ? pose.mPosition + pose.mRotation.Rotate(eye) : mCurrentState.GetLocation() + eye;
        }
    }
    if (mIsAttachedToVehicle) start = mFrame.seatPoint;
    // A slot past the inventory (255: nothing selected, as after the last grenade) holds no
    // item: the muzzle is the eye's.
    if (slot >= 0 && static_cast<std::uint32_t>(slot) < mInventory.GetItemCount()) {
        const auto* item = dynamic_cast<const IInventoryItem*>(mInventory.GetItem(static_cast<std::uint32_t>(slot)));
        const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr;
        // A rocket launcher in the slot fires from its own launch point.
        if (firearm && firearm->IsAT4()) return GetLauncherLaunchPoint();
        // An AI throws from the throw height above his feet.
        if (item && item->IsThrownItem() && IsAIControlled())
            return mCurrentState.GetLocation() + KQVector3(0.0f, 0.0f, kAIThrowHeight);
    }
    return start;
}

// He has to be local, and the camera of his controller index has to be in first person and aimed
// at him, since it may be following someone else. The index is tested before it picks a camera.
bool SimHuman::IsOwnFirstPersonView() const {
    if (!IsLocalOwner() || mControllerIdx >= kMaxSplitScreenViews) return false;
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const SimCamera* camera = sim ? sim->GetSimCamera(mControllerIdx) : nullptr;
    return camera && camera->IsFirstPerson() &&
           camera->GetTarget() == static_cast<const IVokSimController*>(static_cast<const VokSimController*>(this));
}

// Turns a hit-location word into a point in the world. An unknown bone gives the origin, while a
// known bone without a usable skeleton gives the soldier's own position, so callers cannot tell
// that fallback from a real bone.
KQVector3 SimHuman::GetBonePosition(std::uint32_t location) const {
    const std::uint32_t bone = GetBoneIndex(location);
    KQASSERT(bone < kNumBoneTypes &&
             "boneNameType >= (UInt32)kroot_pelvisBoneNameType && boneNameType < (UInt32)kNumBoneTypes");
    const KQVector3 offset = UnpackBoneOffset(location);
    const MotionManager* motion = mHumanMotion ? mHumanMotion->GetMotionManager() : nullptr;
    KQVector3 bonePosition(0.0f, 0.0f, 0.0f);
    KQQuat boneRotation;
    // A word naming no bone of the skeleton points nowhere.
    if (bone >= kNumBoneTypes) return KQVector3(0.0f, 0.0f, 0.0f);
    if (!GetActor() || !motion || !mHumanMotion->HasCharacter() ||
        !motion->GetBoneTransform(static_cast<std::uint16_t>(bone), bonePosition, boneRotation))
        return GetActor() ? GetWorldPosition() : mCurrentState.GetLocation();
    const SimPose& pose = GetWorldPose();
    // Works from the inside out: the offset turns with the bone, the sum turns with the body, and
    // the body's position is added last.
    return pose.mPosition + pose.mRotation.Rotate(bonePosition + boneRotation.Rotate(offset));
}

KQString SimHuman::GetHitLocationName(std::uint32_t location) const {
    return KQString(HumanMotion::GetBoneTypeName(GetBoneIndex(location)));
}

// An AI or a soldier without a controller gives kNoController, which callers have to test for
// before they use the result as a player. Otherwise the controller index tells apart two players
// of one owner.
std::uint8_t SimHuman::GetPlayerID() const {
    if (IsAIControlled() || mControllerIdx == kNoController) return kNoController;
    return KQPlayerID::Make(VokSimController::GetOwner(), mControllerIdx).GetByte();
}

KQObject* SimHuman::GetSelectedItem() const {
    const std::int8_t slot = mCurrentState.GetSelectedItem();
    // The negative test has to come before the cast, which would turn -1 into 4294967295.
    return slot < 0 ? nullptr : mInventory.GetItem(static_cast<std::uint32_t>(slot));
}

KQObject* SimHuman::GetItem(std::int32_t slot) const {
    return slot < 0 ? nullptr : mInventory.GetItem(static_cast<std::uint32_t>(slot));
}

// Tested from worst to best, because the conditions can overlap and only the first match is
// reported: a wounded soldier who is dead counts as out of action.
std::int32_t SimHuman::GetHealthStatus() const {
    if (IsDead()) return kHealth_OutOfAction;
    if (IsIncapacitated()) return kHealth_Incapacitated;
    if (IsStatusSet()) return kHealth_Wounded;
    return kHealth_Healthy;
}

// Gives the low eight bits of the motion playing on bone 9, so motion 300 reads as 44. A result of
// 0 can mean that nothing plays there or that the low byte is 0.
std::uint8_t SimHuman::GetMotionChannelState() const {
    constexpr std::uint16_t kStomachChannel = 9;
    const IMotionManager* motion = mHumanMotion ? mHumanMotion->GetMotion() : nullptr;
    Bone* bone = motion && motion->GetNumBones() > kStomachChannel ? motion->GetBone(kStomachChannel) : nullptr;
    const MotionPlayInfo* playing = bone ? bone->GetLastCurrentlyPlayingMotionInfo() : nullptr;
    const MotionData* data = playing ? playing->GetMotionData(0) : nullptr;
    return data ? static_cast<std::uint8_t>(data->GetMotionID() & 0xFF) : 0;
}

// The wound tests from here on use the same bone numbers as Reticule::WoundFactor, with both ends
// of each range included. A change of the numbering has to be made in both places.
bool SimHuman::IsWoundedInHead() const { return IsWoundedAt(16) || IsWoundedAt(17); }
bool SimHuman::IsWoundedInTorso() const { return IsWoundedAt(0) || IsWoundedAt(9) || IsWoundedAt(10); }
bool SimHuman::IsWoundedInLeftArm() const {
    for (std::uint32_t bone = 11; bone <= 15; ++bone)
        if (IsWoundedAt(bone)) return true;
    return false;
}
bool SimHuman::IsWoundedInRightArm() const {
    for (std::uint32_t bone = 18; bone <= 22; ++bone)
        if (IsWoundedAt(bone)) return true;
    return false;
}
bool SimHuman::IsWoundedInLeftLeg() const {
    for (std::uint32_t bone = 1; bone <= 4; ++bone)
        if (IsWoundedAt(bone)) return true;
    return false;
}
bool SimHuman::IsWoundedInRightLeg() const {
    for (std::uint32_t bone = 5; bone <= 8; ++bone)
        if (IsWoundedAt(bone)) return true;
    return false;
}

bool SimHuman::IsClambering() const {
    // Read from the motion controller's current state, so a soldier whose motion is gone gives
    // false.
    return mHumanMotion && mHumanMotion->GetCurrentStateID() == HumanMotion::kState_Clamber;
}

bool SimHuman::IsReloading() const {
    return mHumanMotion && mHumanMotion->GetCurrentStateID() == HumanMotion::kState_Reload;
}

bool SimHuman::IsChangingInventory() const {
    return mHumanMotion && mHumanMotion->GetCurrentStateID() == HumanMotion::kState_ChangeInventory;
}

bool SimHuman::IsBusy() const {
    const ISimHuman& self = *this;
    return self.IsManningGun() || self.IsTreatingPatient() || self.IsSwappingWeapons() || self.IsUsingSupplyPoint();
}

// Builds on IsBusy, so a condition added there also stops zooming.
bool SimHuman::MayNotZoom() const {
    const ISimHuman& self = *this;
    return self.IsReloading() || self.IsChangingInventory() || self.IsClambering() || self.IsBusy();
}

// Builds a hit-location word and lets GetBonePosition turn it into a point, so the head and chest
// follow the animated skeleton.
KQVector3 SimHuman::GetHeadPosition(std::int32_t aimAtHead) const {
    const std::uint32_t bone = aimAtHead != 0 ? kHeadBoneType : 10;  // head, else chest
    std::uint32_t word = 0;
    SetBoneIndex(bone, word);
    // Needed even for no offset: it stores 128 on each axis, so the chest's word is 0x8080800A.
    // Left out, the point would lie 1.28 m off along each axis of the bone.
    PackBoneOffset(KQVector3(0.0f, 0.0f, 0.0f), word);
    return GetBonePosition(word);
}
