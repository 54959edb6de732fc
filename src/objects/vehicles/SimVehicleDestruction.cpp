// The vehicle base's part of damage and destruction: the breakable parts' bodies made when
// the vehicle is placed, the destruction update that breaks the model and throws the pieces,
// and the intact look a vehicle initialised again gets back.
#include "core/math/KQRandomStreams.h"
#include "frame/clock/KQClockMgr.h"
#include "objects/vehicles/SimVehicle.h"
#include "objects/vehicles/VehicleDoor.h"
#include "platform/physics/PhysBody.h"
#include "platform/physics/PhysWorld.h"
#include "scene/node/KQNode.h"
#include "simulation/SimObjectLookups.h"
#include "simulation/VokSimulationMgr.h"
#include "world/physics/VehicleShape.h"
#include "world/scene/SimScene.h"

namespace {

// Null when there is no scene; the callers here hand that null on to the pieces unchanged.
SimScenePhysics* ScenePhysics() {
    const SimScene* scene = SimScene::Get();
    return scene ? scene->GetPhysics() : nullptr;
}

}  // namespace

// Transforms are recorded only while none are held, so a repeated call does not replace them with
// whatever pose the model has by then.
void SimVehicle::CreateDestructionData() {
    KQNode* root = GetNode();
    if (!root) return;
    root->Update();
    if (!mDestructionPieces.HasInitialTransforms()) mDestructionPieces.RecordInitialTransforms(*root);
    mDestructionPieces.Build(*root, static_cast<ISimBodyOwner*>(this), ScenePhysics());
}

// Clearing both flags makes the next UpdateDestruction start over from breaking the model.
void SimVehicle::ResetDestruction() {
    mDestructionPieces.RemoveFromWorld(ScenePhysics());
    mPiecesLaunched = false;
    // A model that broke shows its intact look again, also once every piece has gone.
    if ((mModelBroken || mDestructionPieces.HasInitialTransforms()) && GetNode())
        VehicleDestructionPieces::RestoreIntactLook(*GetNode());
    mModelBroken = false;
}

// Runs in stages kept by two flags: the first call breaks the model and, if there are pieces,
// launches them too; later calls only move them.
void SimVehicle::UpdateDestruction() {
    KQNode* root = GetNode();
    if (!root) return;
    SimScenePhysics* physics = ScenePhysics();
    if (!mPiecesLaunched && !mModelBroken) {
        root->Update();
        mDestructionPieces.BreakModel(*root);
        Set2DCollisionType(kInvalidCollisionType);
        // Piece age counts from this moment: broken at 40.0 and updated at 42.5, the pieces get
        // 2.5.
        mDestructionTime = KQClockMgr::GameTime();
        mModelBroken = true;
        if (VehicleShape* shape = GetVehicleShape()) shape->SetDetailRayCastEnabled(false);
    }
    if (!mPiecesLaunched) {
        // With no pieces the launch flag stays false, so later calls end here too, without
        // breaking the model again.
        if (mDestructionPieces.GetNumPieces() == 0) return;
        mPiecesLaunched = true;
        VehicleDestructionPieces::Launch launch;
        launch.mExplosionCenter = mExplosionCenter;
        launch.mHelicopter = IsHelicopter();
        launch.mVelocity = mState.mVelocity;
        launch.mFacing = mState.mFacingDirection;
        const VokSimController* attacker =
            mLastAttackerID != kNoAttacker ? sim_lookup::GetVokSimController(mLastAttackerID) : nullptr;
        // Attacker data is filled in only for a locally controlled player who can still be looked
        // up by ID; otherwise the launch goes without it.
        if (attacker && attacker->IsLocalPlayerControlled()) {
            launch.mHasAttacker = true;
            launch.mAttackerPosition = attacker->GetWorldPosition();
            launch.mAttackerFacing = attacker->GetFacingDirection();
        }
        launch.mRandom = &KQRandomStreams::ForOwner("debris", GetActorName().CStr());
        mDestructionPieces.LaunchPieces(launch, physics);
        return;
    }
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const VokSimController* player = sim ? sim->GetPlayerHuman(0) : nullptr;
    VehicleDestructionPieces::Viewer viewer;
    if (player) {
        viewer.mPosition = player->GetWorldPosition();
        viewer.mLookDirection = player->GetLookDirection();
    }
    // Without a player human the viewer is passed as null rather than with unset positions.
    mDestructionPieces.Update(player ? &viewer : nullptr, KQClockMgr::GameTime() - mDestructionTime,
                              KQClockMgr::GameFrameTime(), physics);
}

// The door owns its body, so it is deleted here, after leaving the world that may still hold it.
// Cleared pointers make a second call skip the door.
void SimVehicle::ReleaseDoorBodies(bool driverSide) {
    for (VehicleDoor* door : driverSide ? mDriverSideDoors : mPassengerSideDoors) {
        if (!door->mBody) continue;
        if (door->mBodyWorld && door->mBody->IsInWorld()) door->mBodyWorld->RemoveBody(door->mBody);
        delete door->mBody;
        door->mBody = nullptr;
        door->mBodyWorld = nullptr;
    }
}

void SimVehicle::StopWeapons() {
    const std::uint32_t count = GetItemCount();
    if (mState.IsTriggerDown(0)) {
        // Saved first because the loop changes the selection. With three items and item 2
        // selected, the handler runs for 0, 1 and 2, each selected in turn, and then 2 is selected
        // again.
        const std::uint8_t selected = mState.mSelectedItem;
        for (std::uint32_t i = 0; i < count; ++i) {
            SelectInventoryItem(static_cast<std::int8_t>(i));
            if (mOnTriggerReleased) (this->*mOnTriggerReleased)(static_cast<std::uint8_t>(i));
        }
        // The no-item marker is translated to -1, the form used for selecting nothing.
        SelectInventoryItem(selected == SimVehicleState::kNoItem ? -1 : static_cast<std::int8_t>(selected));
    }
    // Independent of the trigger: only a vehicle without a local owner stops its firearm effects
    // here, and the cleared flag keeps a repeated call from doing so twice.
    if (!IsLocalOwner() && mState.mEffectsFlag != 0) {
        mState.mEffectsFlag = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            if (IsFirearmAt(static_cast<std::int32_t>(i))) StopWeaponEffects(static_cast<std::uint8_t>(i));
    }
}
