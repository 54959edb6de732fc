// The soldier's frame update: its stages in their fixed order for a soldier on foot, a rider
// and a dead soldier, and the life cycle the frame keeps: invulnerability, bleeding out, the
// respawn timers, the weapon cache a corpse drops, hiding and deleting the corpse, and the
// records the debugging tool follows.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/character/MotionManager.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "core/math/KQRandomStreams.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/perf/IKQPerfLabels.h"
#include "hud/IVokDisplayMgr.h"
#include "hud/filters/TimeFilter.h"
#include "human/frame/SimHumanFrameShared.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/RagdollController.h"
#include "human/soldier/SimHuman.h"
#include "human/soldier/SimHumanTuning.h"
#include "render/KQRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/IActor.h"
#include "sim/IVokObjectMgr.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "data/equipment/CombatModelFile.h"
#include "data/equipment/GunFile.h"
#include "state/IVokDataMgr.h"
#include "simulation/SimDebugShapes.h"
#include "simulation/druvo/DruvoAccess.h"
#include "simulation/druvo/DruvoRecords.h"
#include "state/IVokStateMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/rules/VokRulesMgr.h"
#include "world/scene/SimScene.h"

using soldier_frame::FrameTime;
using soldier_frame::IsServer;
using soldier_frame::Now;

namespace {

// The console's "coordinates" switch: shows a local player's place and look.
bool gShowCoordinates = false;
void ToggleCoordinates(KQConsoleVariable*, std::int32_t, char**) { gShowCoordinates = !gShowCoordinates; }
KQConsoleFunction gCoordinatesFunction("coordinates", ToggleCoordinates, 0, false);
// The colour of the "collisionCylinderDraw" cylinder.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// The debugging tool's record of a soldier's status (a kind and a value) and of its place.
constexpr std::uint32_t kDruvoType_SoldierStatus = 8;
constexpr std::uint32_t kDruvoType_SoldierPlace = 3;
constexpr std::int32_t kStatus_MoveMode = 3;
constexpr std::int32_t kStatus_WeaponState = 4;
constexpr std::int32_t kStatus_ControlA = 5;
constexpr std::int32_t kStatus_ControlB = 6;
constexpr std::int32_t kStatus_Deleted = 11;

// Seconds since death after which UpdateDeadGuy hides the body. A corpse that stays out of sight
// goes sooner: the unseen count starts at 10 seconds and needs 3 more, so about 13 at the
// earliest. On a vehicle the limit of 10 comes first.
constexpr float kCorpseLimitOnVehicle = 10.0f;
constexpr float kCorpseLimit = 60.0f;
constexpr float kUnseenStart = 10.0f;
constexpr float kUnseenLimit = 3.0f;
// The place record is sent again after a move of more than 2 units, compared squared to avoid a
// root, or a turn of more than about 60 degrees.
constexpr float kDebugMoveSquared = 4.0f;
constexpr float kDebugTurn = 1.0472f;
constexpr std::uint32_t kCacheRayMask = 0xFFFFFEFFu;
constexpr float kCacheRayLength = 10000.0f;
constexpr std::uint32_t kCacheOptionBit = 1u << 20;
[[maybe_unused]] constexpr std::uint16_t kClassID_Firearm = 34;
// The bleed-out time without a combat model.
constexpr float kBleedOutTime = 60.0f;

void SendStatus(std::uint32_t id, std::int32_t kind, std::int32_t value) {
    DruvoRecord record(kDruvoType_SoldierStatus, static_cast<std::int32_t>(id));
    record.PutS32(12, kind);
    record.PutS32(16, value);
    DruvoAccess::Get().SendNotification(record);
}

KQPerfLabel gUpdateLabel("SimMgr_SimHumanUpdate");
KQPerfLabel gTurnAndLookLabel("SimHumanUpdate_TurnAndLook");
KQPerfLabel gLiveLabel("SimHumanUpdate_UpdateLiveGuy");
KQPerfLabel gDeadLabel("SimHumanUpdate_UpdateDeadGuy");
KQPerfLabel gWalkingLabel("UpdateLiveGuy_UpdateWalkingGuy");
KQPerfLabel gRidingLabel("UpdateLiveGuy_UpdateRidingGuy");
KQPerfLabel gActionsLabel("UpdateWalkingGuy_UpdateActions");
KQPerfLabel gMovementStatesLabel("UpdateWalkingGuy_UpdateMovementStates");
KQPerfLabel gTurningLabel("UpdateWalkingGuy_UpdateTurning");
KQPerfLabel gHeadLookLabel("UpdateWalkingGuy_CalculateHeadLookDirection");
KQPerfLabel gGunLabel("UpdateWalkingGuy_UpdateStationaryGun");
KQPerfLabel gOrientationLabel("UpdateWalkingGuy_UpdateCharacterOrientation");
KQPerfLabel gCylindersLabel("UpdateWalkingGuy_UpdateCollisionCylinders");
KQPerfLabel gMovementLabel("UpdateWalkingGuy_UpdateMovement");
KQPerfLabel gBonesLabel("UpdateWalkingGuy_UpdateWorldBoneLocations");
KQPerfLabel gReticuleLabel("UpdateWalkingGuy_UpdateReticule");
KQPerfLabel gVisibilityLabel("UpdateWalkingGuy_UpdateVisibility");
KQPerfLabel gCameraLocationLabel("UpdateWalkingGuy_UpdateCameraLocation");

}  // namespace

// --- The frame

void SimHuman::Update() {
    KQPerfScope scope(gUpdateLabel);
    const float now = Now();
    const float dt = FrameTime();
    mFrame.roundsThisFrame = 0;
    // A soldier whose motion does not let it turn cannot keep the trigger held.
    if (!mHumanMotion || !mHumanMotion->AllowsTurning())
        mCurrentState.SetActionButton(SimHumanState::kButton_UseItem, false);
    mFrame.lowDetail = false;
    UpdateScreenSize();
    // Only the owner turns his analog input into a turn and a look. Other machines take those
    // angles from the state they receive.
    if (IsLocalOwner()) {
        KQPerfScope turn(gTurnAndLookLabel);
        if (now > mFrame.variationTime) {
            // The next fidget variant is picked 5 to 10 seconds from now, at random, so that
            // soldiers standing together do not change in step.
            mFrame.variationTime = now + 5.0f + 5.0f * Random().UnitFloat(__FILE__, __LINE__);
            mCurrentState.PickFidgetVariant(Random());
        }
        if (!IsDead()) {
            Turn(mAnalogTurn[0], mAnalogTurn[1]);
            Look(mAnalogLook[0], mAnalogLook[1]);
        }
        // The input is used up each frame, even by a dead soldier, so nothing gathered while he
        // was dead turns him later.
        mAnalogTurn[0] = mAnalogTurn[1] = 0.0f;
        mAnalogLook[0] = mAnalogLook[1] = 0.0f;
    }
    mFrame.collisionBudget = 0;
    mFrame.timeAlive += dt;
    if (gShowCoordinates && IsLocalPlayerControlled()) {
        char text[96];
        const KQVector3& at = mCurrentState.GetLocation();
        std::snprintf(text, sizeof text, "x:%.0f y:%.0f z:%.0f  f:%.2f", at.x, at.y, at.z,
                      mCurrentState.GetLookHorizAngle());
        if (IVokDisplayMgr* display = IVokDisplayMgr::Get()) display->ShowDebugText(text);
    }
    if (IsDead()) {
        UpdateDeadGuy();
    } else {
        // The head's place is taken after the live update, so it rests on this frame's pose. The
        // bone comes in model space and is carried into the world by the actor's pose; if it
        // cannot be read, the last head location stays.
        UpdateLiveGuy();
        const MotionManager* motion = mHumanMotion ? mHumanMotion->GetMotionManager() : nullptr;
        KQVector3 head;
        if (motion && mHumanMotion->HasCharacter() && GetActor() &&
            motion->GetBonePosition(static_cast<std::uint16_t>(kHeadBoneType), head))
            mHeadLocation = GetWorldPose().mPosition + GetWorldPose().mRotation.Rotate(head);
    }
    UpdateAttachments();
    // Half the angle is used because the cone reaches that far to each side of the look: a field
    // of view of 90 degrees gives the cosine of 45, about 0.707.
    SetFieldOfViewCos(std::cos(0.5f * mCurrentState.GetFieldOfView()));
    // This copy must come after the update stages. UpdateTurning compares the new look with it
    // next frame, and an earlier copy would hide part of the change.
    mLastState = mCurrentState;
    mFrame.previousZoomed = mIsZoomed;
    mFrame.firstFrame = false;
    mFrame.moved = false;
    UpdateDebugStatus();
    // A request to skip blending lasts for one frame and is withdrawn here, after the motion has
    // been updated.
    if (mHumanMotion && mHumanMotion->GetMotion()) mHumanMotion->GetMotion()->SetNoBlending(false);
    UpdateAudioController();
    UpdateCameraLookDirection();
    if (gSimHumanTuning.mCollisionCylinderDraw)
        SimDebugShapes::Get().AddCylinder(mCurrentState.GetLocation() + GetCollisionOffset(), GetCollisionRadius(),
                                          GetCollisionHeight(), kWhite);
    UpdateRainSplash();
    UpdateShadowing();
}

void SimHuman::UpdateLiveGuy() {
    KQPerfScope scope(gLiveLabel);
    // The timers and the recovery of accuracy run first, then the movement, then the shots and the
    // camera, which work from the state the movement has left.
    UpdateInvulnerabilityTimer();
    UpdatePendingStationaryGun();
    DecayInaccuracy();
    if (mFrame.riding) {
        UpdateRidingGuy();
    } else {
        UpdateWalkingGuy();
    }
    // The filter is fed after the movement stages because UpdateTurning has only then set this
    // frame's turn rate.
    if (IsLocalPlayerControlled() && mTurnFilter) mTurnFilter->Update(mTurnRate, FrameTime());
    FireRoundsOfFrame();
    // A rider's motion has already had this call inside UpdateRidingGuy; a second one would update
    // it twice in a frame.
    if (!mFrame.riding && mHumanMotion) mHumanMotion->UpdateAfterMovement();
    {
        KQPerfScope camera(gCameraLocationLabel);
        UpdateCameraLocation();
    }
    // The bleed-out comes last because it may kill the soldier, and the stages above are meant for
    // a living one.
    UpdateBleedOut();
}

void SimHuman::UpdateWalkingGuy() {
    KQPerfScope scope(gWalkingLabel);
    {
        KQPerfScope stage(gActionsLabel);
        // The stages feed one another. Actions and turning set the input for the motion
        // controller, its update then gives the root flags that the movement reads, and the bones
        // are placed in the world once the soldier has reached his new place.
        UpdateActions();
    }
    {
        KQPerfScope stage(gMovementStatesLabel);
        UpdateMovementStates();
    }
    {
        KQPerfScope stage(gTurningLabel);
        UpdateTurning();
    }
    {
        KQPerfScope stage(gHeadLookLabel);
        CalculateHeadLookDirection();
    }
    {
        KQPerfScope stage(gGunLabel);
        if (ISimGun* gun = mStationaryGun ? mStationaryGun->GetSimGunInterface() : nullptr) gun->SaveFrameStates();
    }
    {
        KQPerfScope stage(gOrientationLabel);
        UpdateCharacterOrientation();
    }
    // This has to follow UpdateTurning, which hands over the look pitch and the turn input, and
    // precede UpdateMovement, which asks for the root-motion flags.
    if (mHumanMotion) mHumanMotion->Update();
    {
        KQPerfScope stage(gCylindersLabel);
        UpdateCollisionCylinders();
    }
    {
        KQPerfScope stage(gMovementLabel);
        UpdateMovement();
    }
    {
        KQPerfScope stage(gBonesLabel);
        UpdateWorldBoneLocations();
    }
    {
        KQPerfScope stage(gReticuleLabel);
        mReticule.Update();
    }
    {
        KQPerfScope stage(gVisibilityLabel);
        UpdateVisibility();
    }
}

void SimHuman::UpdateRidingGuy() {
    KQPerfScope scope(gRidingLabel);
    // A local player's rider runs the action and turning stages himself, and UpdateTurning lets
    // his body follow the look. Any other rider only tracks the edges of his actions and takes his
    // orientation through UpdateRidingOrientation.
    if (IsLocalPlayerControlled()) {
        UpdateActions();
        UpdateTurning();
        CalculateHeadLookDirection();
        UpdateCharacterOrientation();
        if (mHumanMotion) {
            mHumanMotion->Update();
            mHumanMotion->UpdateAfterMovement();
        }
        UpdateCollisionCylinders();
        UpdateRidingMovement();
        UpdateWorldBoneLocations();
        UpdateCameraLocation();
    } else {
        UpdateRiderActionEdges();
        if (mHumanMotion) {
            mHumanMotion->Update();
            mHumanMotion->UpdateAfterMovement();
        }
        UpdateRidingOrientation();
        UpdateRidingMovement();
        CalculateHeadLookDirection();
        UpdateWorldBoneLocations();
        UpdateCameraLocation();
    }
    mReticule.Update();
    UpdateVisibility();
}

void SimHuman::UpdateDeadGuy() {
    KQPerfScope scope(gDeadLabel);
    const float dt = FrameTime();
    // A medic who dies lets go of his patient, whose bleed-out clock then runs on from where it
    // stood.
    if (mPatient) {
        mPatient->ResumeIncapacitationClock();
        mPatient = nullptr;
    }
    CheckActorBinding();
    // Only the owner announces that the gun is free, so the message is not sent by every machine
    // that sees him die.
    if (mStationaryGun && IsLocalOwner()) {
        const std::uint32_t id = GetGameObjectID();
        KQSendMessage(kMsgID_UnManStationaryGun, KQMessageRoute::SendAll(kSystemChannel_Sim),
                      [id](KQGameMessage* msg) { msg->AddPayloadULong(id); });
    }
    mManipulationType = 0;
    mManipulationTarget = nullptr;
    // Read once before the motion is updated, so the whole function follows the same answer even
    // if the death motion ends during this frame.
    const bool deathFinished = IsDeathFinished();
    // One case applies per frame: a rider stays with his seat, a dying soldier plays his death
    // motion, a finished one gets one more motion update for the cache, and after that only an
    // active ragdoll is still updated. A finished body with no ragdoll keeps its last pose.
    if (mFrame.riding) {
        if (mHumanMotion) {
            mHumanMotion->Update();
            mHumanMotion->UpdateAfterMovement();
        }
        UpdateRidingOrientation();
    } else if (!deathFinished) {
        UpdateTurning();
        if (mHumanMotion) {
            mHumanMotion->Update();
            mHumanMotion->UpdateAfterMovement();
        }
    } else if (mFrame.cachePending) {
        if (mHumanMotion) {
            mHumanMotion->Update();
            mHumanMotion->UpdateAfterMovement();
        }
        if (IsServer()) TryDropWeaponCache();
        // Cleared on every machine and whatever the outcome, so the drop is tried once per death;
        // the server alone does the dropping.
        mFrame.cachePending = false;
    } else if (const RagdollController* ragdoll = mHumanMotion ? mHumanMotion->GetRagdoll() : nullptr;
               ragdoll && ragdoll->IsActive()) {
        // The body falls on as a ragdoll: its bones follow the physics.
        mHumanMotion->Update();
        mHumanMotion->UpdateAfterMovement();
    }
    // From here on the body counts as a corpse: it leaves the 2D collision and its time starts to
    // run. Until then it keeps its collision cylinders and its camera.
    if (deathFinished || mStance == kRidingStanceType || mFrame.hitDirection) {
        Set2DCollisionType(kInvalidCollisionType);
        UpdateWorldBoneLocations();
        mFrame.deathTime += dt;
        if (GetNode() && !GetNodeFlag()) {
            const float limit = mIsAttachedToVehicle ? kCorpseLimitOnVehicle : kCorpseLimit;
            if (mFrame.deathTime >= limit) HideBody();
            // The flag is asked for again because the limit above may have hidden the body just
            // now.
            if (mFrame.deathTime >= kUnseenStart && GetNode() && !GetNodeFlag()) {
                const IActor* actor = GetActor();
                if (actor && actor->IsVisible()) {
                    // One visible frame starts the count afresh, so the 3 seconds out of sight
                    // must be unbroken.
                    mFrame.unseenTime = 0.0f;
                } else {
                    mFrame.unseenTime += dt;
                    if (mFrame.unseenTime >= kUnseenLimit) HideBody();
                }
            }
        }
    } else {
        UpdateCollisionCylinders();
        UpdateWorldBoneLocations();
        UpdateCameraLocation();
    }
    if (mHumanMotion && mHumanMotion->IsReadyToBeRespawned()) UpdateRespawnTimers();
    // Ends any zoom the soldier died with. Both the target and the present value are set, so the
    // view does not glide back. Update takes its cosine from this afterwards.
    mCurrentState.SetTargetFieldOfView(soldier_frame::kDefaultFieldOfView);
    mCurrentState.SetFieldOfView(soldier_frame::kDefaultFieldOfView);
    // A deletion time of 0.1 or less means that none is planned. It is set to zero before the
    // message goes out, so the deletion is asked for only once.
    if (mFrame.deletionTime > 0.1f && Now() > mFrame.deletionTime) {
        const std::uint32_t id = GetGameObjectID();
        mFrame.deletionTime = 0.0f;
        KQSendMessage(kMsgID_DeleteGameObject, KQMessageRoute::MasterSendAll(kSystemChannel_Sim, true),
                      [id](KQGameMessage* msg) { msg->AddPayloadULong(id); });
        SendStatus(id, kStatus_Deleted, static_cast<std::int32_t>(id));
    }
}

// --- Life cycle

void SimHuman::SetInvulnerabilityCountdown(std::uint8_t seconds) {
    mInvulnerabilityCountdown = seconds;
    // Restarting the tick gives the first second its full length, whatever was left of an earlier
    // countdown.
    mFrame.invulnerabilityTick = Now();
}

void SimHuman::UpdateInvulnerabilityTimer() {
    const float now = Now();
    // At most one second is taken off per frame, and the next is measured from this frame, not
    // from the exact second: a step made at 1.04 seconds puts the next at 2.04 or later. The count
    // stops at 0, so the byte cannot wrap round.
    if (mInvulnerabilityCountdown == 0 || now - mFrame.invulnerabilityTick < 1.0f) return;
    mInvulnerabilityCountdown = static_cast<std::uint8_t>(mInvulnerabilityCountdown - 1);
    const std::uint32_t id = GetGameObjectID();
    const std::uint8_t left = mInvulnerabilityCountdown;
    KQSendMessage(kMsgID_InvulnerabilityImpotencyTimerUpdate, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [id, left](KQGameMessage* msg) {
                      msg->AddPayloadULong(id);
                      msg->AddPayload(static_cast<unsigned char>(left));
                  });
    mFrame.invulnerabilityTick = now;
}

float SimHuman::TimeLeftBeforeDOA() const {
    // A soldier who is not incapacitated gets -1. The clock of one who is may also pass its end,
    // so a negative result alone does not tell the two apart.
    if (!mIsIncapacitated) return -1.0f;
    IVokDataMgr* data = IVokDataMgr::Get();
    const CombatModelFile* combat = data ? data->GetCombatModel() : nullptr;
    const float bleedOut = combat ? combat->GetIncapacitationTimeBeforeDeath() : kBleedOutTime;
    // While a medic treats him his clock stands still: the time he had left when it stopped.
    const float running = mIncapacitationStartTime < 0.0f ? 0.0f : Now() - mIncapacitationStartTime;
    // The time used is the present stretch plus what had run before treatment. With a limit of 60,
    // 20 seconds used earlier and 15 in this stretch leave 25; while the clock stands still the 15
    // counts as 0 and 40 are left.
    return bleedOut - (running + mIncapacitatedTimeBeforeTreatment);
}

void SimHuman::UpdateBleedOut() {
    // Treatment lasts only while this soldier's motion is in the doctor state. As soon as it is in
    // another, or he has no motion controller, the patient's clock runs again.
    if (mPatient && (!mHumanMotion || mHumanMotion->GetCurrentStateID() != HumanMotion::kState_PlayDoctor))
        mPatient->ResumeIncapacitationClock();
    // The server alone decides the death. A negative start time means that the clock is stopped,
    // either by treatment or by a kill already asked for.
    if (!IsServer() || !mIsIncapacitated || mIncapacitationStartTime < 0.0f) return;
    IVokDataMgr* data = IVokDataMgr::Get();
    const CombatModelFile* combat = data ? data->GetCombatModel() : nullptr;
    const float bleedOut = combat ? combat->GetIncapacitationTimeBeforeDeath() : kBleedOutTime;
    // The same sum as in TimeLeftBeforeDOA: with a limit of 60 and 20 seconds used before
    // treatment, the kill comes 40 seconds into the present stretch.
    if (bleedOut <= Now() - mIncapacitationStartTime + mIncapacitatedTimeBeforeTreatment) {
        // The clock stops with the kill, so that the kill is asked for once.
        mIncapacitationStartTime = -1.0f;
        KillFromBleedOut();
    }
}

void SimHuman::UpdateRespawnTimers() {
    // Respawning is handled on the server, and only for soldiers the AI does not control.
    if (!IsServer() || IsAIControlled() || mFrame.respawnBlocked) return;
    if (const VokRulesMgr* rules = VokRulesMgr::Get();
        rules && !rules->CanRespawn(static_cast<std::int32_t>(GetGameObjectID())))
        return;
    const float now = Now();
    const float t = now - mCurrentState.GetTimeOfDeath();
    const IVokStateMgr* states = IVokStateMgr::Get();
    const VokGameInfo* game = states ? states->GetGameDescription() : nullptr;
    if (!game) return;
    const std::uint32_t id = GetGameObjectID();
    // The longest wait is tested every frame, ahead of the once-a-second report, so a forced
    // respawn is not held back by the tick.
    if (game->MaxRespawnTimerActive() && t >= game->GetMaxRespawnTimer()) {
        KQChannelLine(0, "***Respawning*** Forcing respawn for Dead guy ID: ", id);
        KQSendMessage(kMsgID_RespawnRequest, KQMessageRoute::SendAll(kSystemChannel_Sim),
                      [id](KQGameMessage* msg) { msg->AddPayloadULong(id); });
        return;
    }
    if (now - mFrame.respawnTick < 1.0f) return;
    // Whole seconds left, held to what the byte of the message carries.
    const auto left = [t](bool active, float timer) -> std::uint8_t {
        // The fraction is cut off: 3.4 seconds after death a timer of 10 gives 6. An inactive or
        // expired timer gives 0, and 400 seconds left is sent as 255.
        if (!active || !(t < timer)) return 0;
        return static_cast<std::uint8_t>(std::clamp(static_cast<std::int32_t>(timer - t), 0, 255));
    };
    mFrame.minRespawnLeft = left(game->MinRespawnTimerActive(), game->GetMinRespawnTimer());
    mFrame.maxRespawnLeft = left(game->MaxRespawnTimerActive(), game->GetMaxRespawnTimer());
    const std::uint8_t minLeft = mFrame.minRespawnLeft;
    const std::uint8_t maxLeft = mFrame.maxRespawnLeft;
    KQSendMessage(kMsgID_RespawnTimersUpdate, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [id, minLeft, maxLeft](KQGameMessage* msg) {
                      msg->AddPayloadULong(id);
                      msg->AddPayload(static_cast<unsigned char>(minLeft));
                      msg->AddPayload(static_cast<unsigned char>(maxLeft));
                  });
    // Set only after a report, so that the next one follows at least a second later.
    mFrame.respawnTick = now;
}

void SimHuman::TryDropWeaponCache() {
    KQASSERT(IsServer() && "IVokRulesMgr::Get()->IsServer()");
    // A corpse drops one cache. In single player it always may; on a multiplayer server the game's
    // option bit decides, and in any other mode nothing drops.
    if (mFrame.cacheDropped) return;
    const IVokStateMgr* states = IVokStateMgr::Get();
    const std::uint8_t mode = states ? IVokStateMgr::GetGameStateMode(states->GetGameState()) : 0;
    bool drop = false;
    if (mode == kGameStateMode_SinglePlayer) {
        drop = true;
    } else if (mode == kGameStateMode_MultiplayerServer) {
        const VokGameInfo* game = states->GetGameDescription();
        drop = game && game->IsFlagSet(kCacheOptionBit);
    }
    if (!drop) return;
    const KQVector3 at = GetActor() ? GetWorldPosition() : mCurrentState.GetLocation();
    if (const SimScene* scene = SimScene::Get()) {
        SimCastRayResult hit;
        // The ray starts one unit above the body and points straight down. If the first thing
        // under the corpse is an object with a controller, no cache is dropped on it; the corpse
        // itself is left out of the test.
        const KQLine3 ray(at + KQVector3(0.0f, 0.0f, 1.0f), KQVector3(0.0f, 0.0f, -1.0f));
        if (scene->CastRay(ray, hit, kCacheRayLength, this, kCacheRayMask, false) && hit.mController) return;
    }
    // The corpse's weapon in hand goes with the cache it dropped.
    if (DropWeaponCache(false, at)) mFrame.cacheDropped = true;
}

bool SimHuman::DropWeaponCache(bool full, const KQVector3& where) {
    KQASSERT(IsServer() && "IVokRulesMgr::Get()->IsServer()");
    const auto* item = dynamic_cast<const IInventoryItem*>(GetItem(0));
    // Without an item in slot 0 there is nothing to put in the cache. The result is false, and
    // TryDropWeaponCache then does not mark the cache as dropped.
    if (!item) return false;
    const SimScene* scene = SimScene::Get();
    float ground = 0.0f;
    // The search starts one unit up so that a body lying level with the ground or slightly in it
    // still finds the surface. The cache is then set 0.2 above that height.
    if (!scene || !scene->FindHeight(where + KQVector3(0.0f, 0.0f, 1.0f), &ground, false)) return false;
    const KQVector3 cache(where.x, where.y, ground + 0.2f);
    // A full cache keeps every magazine, any other 85 to 90 percent, rounded down. Seven magazines
    // at 0.87 give 6.09, so 6; a single one would give 0 and is raised to 1.
    const float low = full ? 1.0f : 0.85f;
    const float high = full ? 1.0f : 0.9f;
    const std::uint32_t id = GetGameObjectID();
    // The cache's item of a slot: its class and data, and a share of its magazines (at least one).
    const auto addToCache = [&](const IInventoryItem& cached, char slot) {
        const IFirearm* firearm = cached.GetFirearmConst();
        const float share = Random().FloatRange(low, high, __FILE__, __LINE__);
        const std::uint32_t magazines =
            firearm ? std::max<std::uint32_t>(1, static_cast<std::uint32_t>(firearm->GetMagazineCount() * share)) : 1;
        // An item whose type number is 0 is sent as a firearm, so the message does not carry an
        // empty class.
        const std::uint16_t classID = cached.GetTypeID() != 0 ? cached.GetTypeID() : kClassID_Firearm;
        const std::uint16_t dataID = cached.GetDataIndex();
        KQSendMessage(kMsgID_AddInventoryItem, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                      [&](KQGameMessage* msg) {
                          msg->AddPayloadULong(id);
                          msg->AddPayload(slot);
                          msg->AddPayload(static_cast<unsigned short>(classID));
                          msg->AddPayload(static_cast<unsigned short>(dataID));
                          // The count in the class the handler reads (unsigned int).
                          msg->AddPayload(static_cast<unsigned int>(magazines));
                          msg->AddPayload(static_cast<bool>(false));
                      });
    };
    addToCache(*item, 0);
    // The launcher under the rifle's barrel rides in slot 1 and goes into the cache with it.
    const IFirearm* firearm = item->GetFirearmConst();
    if (firearm && firearm->HasUnderbarrelWeapon()) {
        const auto* launcher = dynamic_cast<const IInventoryItem*>(GetItem(1));
        const IFirearm* launcherGun = launcher ? launcher->GetFirearmConst() : nullptr;
        // Slot 1 must hold the gun the rifle's underbarrel weapon names.
        const bool matches = launcherGun && launcherGun->IsUnderbarrelWeaponOf(*firearm);
        KQASSERT(matches && "the launcher's data file name is the firearm's underbarrel weapon name");
        // A launcher that does not match is left out, and the cache is still dropped with the
        // rifle alone.
        if (matches) addToCache(*launcher, 1);
    }
    // Sent after the item messages, so that the contents are announced before the cache is placed.
    KQSendMessage(kMsgID_DropWeaponCache, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [&](KQGameMessage* msg) {
                      msg->AddPayloadULong(id);
                      msg->AddPayload(cache);
                  });
    return true;
}

void SimHuman::SetInvalidTarget(bool invalid) {
    // Nothing is sent when the value would not change. The state is not written here; only the
    // message goes out, so a repeated call sends it again until the state has changed.
    if (mCurrentState.IsInvalidTarget() == invalid) return;
    const std::uint32_t id = GetGameObjectID();
    KQSendMessage(kMsgID_ControllerIsInvalidTarget, KQMessageRoute::MasterSendAll(kSystemChannel_Sim),
                  [id, invalid](KQGameMessage* msg) {
                      msg->AddPayloadULong(id);
                      msg->AddPayload(static_cast<bool>(invalid));
                  });
}

bool SimHuman::IsActionFrame(std::uint32_t n) const {
    // Every frame is everyone's when the work is not spread.
    if (n <= 1) return true;
    // From here n is at least 2, so the remainders are well defined. With a seed of 10 and n = 4
    // the soldier's frames are 2, 6, 10 and so on. Without a renderer the frame number stays 0.
    const KQRenderer* renderer = KQRenderer::Get();
    const std::uint32_t frame = renderer ? renderer->GetFrameCount() : 0;
    // The soldier's frame of every n comes from his name, as his random streams do: the object
    // number follows the order the mission's soldiers are made in, which one soldier more moves.
    return mActionFrameSeed % n == frame % n;
}

// IsActionFrame depends on this seed, so it is worked out afresh whenever the actor's name is set.
void SimHuman::OnActorNameSet() { mActionFrameSeed = KQRandomStreams::OwnerSeed(0, "soldier", GetActorName().CStr()); }

void SimHuman::UpdateDebugStatus() {
    DruvoAccess& druvo = DruvoAccess::Get();
    const std::uint32_t id = GetGameObjectID();
    const KQVector3& at = mCurrentState.GetLocation();
    const float facing = mCurrentState.GetFacingAngle();
    const float dx = at.x - mFrame.debugX;
    const float dy = at.y - mFrame.debugY;
    // FLT_MAX marks that no place has been sent yet, which forces the first record. Later moves
    // are measured from the last place sent, so a slow walk adds up: 1.5 on both axes makes 4.5,
    // over the limit of 4. Height is ignored.
    if (mFrame.debugX == FLT_MAX || dx * dx + dy * dy > kDebugMoveSquared ||
        std::fabs(facing - mFrame.debugFacing) > kDebugTurn) {
        DruvoRecord record(kDruvoType_SoldierPlace, static_cast<std::int32_t>(id));
        record.PutFloat(12, at.x);
        record.PutFloat(16, at.y);
        record.PutFloat(20, facing);
        druvo.SendNotification(record);
        mFrame.debugX = at.x;
        mFrame.debugY = at.y;
        mFrame.debugFacing = facing;
    }
    // The modes are -1 standing still, 0 slow, 1 normal and 2 fast. As with the other values here,
    // a record goes out only when the mode differs from the last one sent.
    std::int32_t mode = -1;
    if (mCurrentState.IsMoving()) mode = mCurrentState.IsMovingFast() ? 2 : (mCurrentState.IsMovingSlow() ? 0 : 1);
    if (mode != mFrame.debugMoveMode) {
        SendStatus(id, kStatus_MoveMode, mode);
        mFrame.debugMoveMode = mode;
    }
    if (mCurrentState.GetSelectedItem() >= 0) {
        const auto* item = dynamic_cast<const IInventoryItem*>(GetSelectedItem());
        if (const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr) {
            // 2 automatic, 1 a burst, 0 single shots.
            const SelectiveOption* option = firearm->GetSelectiveOption();
            // A firearm without a selective option is reported as firing single shots. With no
            // firearm selected nothing is sent, and the tool keeps the last weapon state.
            const std::int32_t state = !option ? 0 : option->mIsFullAuto ? 2 : option->mRoundsPerPull > 1 ? 1 : 0;
            if (state != mFrame.debugWeaponState) {
                SendStatus(id, kStatus_WeaponState, state);
                mFrame.debugWeaponState = state;
            }
        }
    }
    const std::int32_t bits[2] = {(mControlFlags & kControl_SquadMember) ? 1 : 0,
                                  (mControlFlags & kControl_Avatar) ? 1 : 0};
    const std::int32_t kinds[2] = {kStatus_ControlA, kStatus_ControlB};
    for (int i = 0; i < 2; ++i) {
        // Each flag is compared and sent on its own, so a change in one does not repeat the other.
        if (bits[i] == mFrame.debugControl[i]) continue;
        SendStatus(id, kinds[i], bits[i]);
        mFrame.debugControl[i] = bits[i];
    }
}
