// The use hooks: what the use button does with the item in hand, by its kind (a firearm
// starts and ends its bursts, a thrown item winds up and is let go short or long, a hand-held
// item is placed, its detonator fired or its designator held on a laze point), and with a
// manned gun. The shots themselves are
// the weapon code's.
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQLine3.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "human/frame/SimHumanFrameShared.h"
#include "human/motion/HumanMotion.h"
#include "human/motion/MotionStatesWeapon.h"
#include "human/soldier/SimHuman.h"
#include "sim/IVokScriptMgr.h"
#include "sim/IVokObjectMgr.h"
#include "sim/constants/SimConstants.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/ISimGun.h"
#include "simulation/VokSimulationMgr.h"
#include "world/scene/SimScene.h"

namespace {

const IInventoryItem* SelectedItemOf(const SimHuman& soldier) {
    return dynamic_cast<const IInventoryItem*>(soldier.GetSelectedItem());
}

// A hand-held item of type 3 marks laze points for the mission's scripts.
constexpr std::int32_t kDesignatorType = 3;
// The soldier's look reaches this far from his camera for the point he looks at.
constexpr float kLookRayLength = 10000.0f;
constexpr std::uint32_t kLookRayMask = 1;

bool HoldsDesignator(const SimHuman& soldier) {
    const IInventoryItem* item = SelectedItemOf(soldier);
    return soldier.IsPlayerControlled() && item && item->IsHandHeldItem() && item->GetItemType() == kDesignatorType;
}

float LazeTolerance() {
    const SimConstants* constants = SimConstants::Get();
    return constants ? constants->GetLazePointHalfSize() : 10.0f;
}

void FireLazeInterrupted() {
    if (!soldier_frame::IsServer()) return;
    if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireAILazeInterrupted();
}

void SendAboutShooting(std::uint16_t id, std::uint32_t soldier) {
    // The id as every game-object message carries it, so the simulation manager reads it.
    KQSendMessage(id, KQMessageRoute::Send(),
                  [soldier](KQGameMessage* msg) { msg->AddPayload(static_cast<unsigned int>(soldier)); });
}

}  // namespace

void SimHuman::InstallUseHooks() {
    using Hooks = SimHumanFrameRecord::TriggerHandler[4];
    static constexpr Hooks kEmpty = {&SimHuman::OnEmptyUse, &SimHuman::OnEmptyUse, &SimHuman::OnEmptyUse,
                                     &SimHuman::OnEmptyUse};
    static constexpr Hooks kFirearm = {&SimHuman::OnFirearmUsePressed, &SimHuman::OnFirearmUseHeld,
                                       &SimHuman::OnFirearmUseReleased, &SimHuman::OnFirearmUseIdle};
    static constexpr Hooks kThrown = {&SimHuman::OnThrownUsePressed, &SimHuman::OnThrownUseHeld,
                                      &SimHuman::OnThrownUseReleased, &SimHuman::OnEmptyUse};
    static constexpr Hooks kHandHeld = {&SimHuman::OnHandHeldUsePressed, &SimHuman::OnHandHeldUseHeld,
                                        &SimHuman::OnHandHeldUseReleased, &SimHuman::OnEmptyUse};
    // A manned gun keeps its own hooks until the soldier leaves it.
    if (mStationaryGun && mFrame.gunTriggers) return;
    mFrame.gunTriggers = false;
    const IInventoryItem* item = SelectedItemOf(*this);
    const Hooks* hooks = &kEmpty;
    if (item && item->IsFirearm()) {
        hooks = &kFirearm;
    } else if (item && item->IsThrownItem()) {
        hooks = &kThrown;
    } else if (item && item->IsHandHeldItem()) {
        hooks = &kHandHeld;
    }
    for (int i = 0; i < 4; ++i) mFrame.trigger[i] = (*hooks)[i];
}

// --- A firearm

void SimHuman::OnFirearmUsePressed() {
    if (!IsLocalOwner() || mCurrentState.IsFiringWeapon()) return;
    if (!FireWeapon(mCurrentState.GetSelectedItem())) return;
    // The burst starts now; its first frame owes a round, the held trigger owes what its fire
    // mode makes due since.
    mCurrentState.SetFiringWeapon(true);
    mCurrentState.SetFiringStartTime(soldier_frame::Now());
    mCurrentState.SetRoundsFired(0);
    StartedShooting();
    SendAboutShooting(kMsgID_ControllerStartedShooting, GetGameObjectID());
    OnFirearmUseHeld();
}

void SimHuman::OnFirearmUseHeld() {
    IFirearm* gun = GetSelectedFirearm();
    if (mCurrentState.IsFiringWeapon() && gun && gun->GetSelectiveOption()) ComputeRoundsToFire(gun);
}

void SimHuman::OnFirearmUseReleased() {
    OnFirearmUseHeld();
    if (mCurrentState.IsFiringWeapon()) StopFiring();
}

void SimHuman::OnFirearmUseIdle() {
    if (mCurrentState.IsFiringWeapon()) OnFirearmUseHeld();
}

// --- A thrown item

void SimHuman::OnThrownUsePressed() {
    const IInventoryItem* item = SelectedItemOf(*this);
    KQASSERT(item && item->IsThrownItem() && "item->IsThrownItem()");
    const bool changing = mHumanMotion && mHumanMotion->GetCurrentStateID() == HumanMotion::kState_ChangeInventory;
    if (!item || item->GetCount() == 0 || changing) {
        mCurrentState.SetActionButton(SimHumanState::kButton_UseItem, false);
        return;
    }
    mThrowChargeTime = 0.0f;
    if (mHumanMotion) mHumanMotion->RequestState(HumanMotion::kState_ThrowItem);
}

void SimHuman::OnThrownUseHeld() { mThrowChargeTime += soldier_frame::FrameTime(); }

void SimHuman::OnThrownUseReleased() {
    auto* state = mHumanMotion ? dynamic_cast<MotionStateThrowItem*>(mHumanMotion->GetState(HumanMotion::kState_ThrowItem))
                               : nullptr;
    // A long press (or an AI soldier's throw) throws full, a short one lobs.
    if (mHumanMotion) mHumanMotion->SetThrowStrength(IsLongThrow(IsAIControlled(), mThrowChargeTime) ? 1 : 0);
    if (state) state->SetReleased(true);
}

// --- A hand-held item

void SimHuman::OnHandHeldUsePressed() {
    // A designator is held on its target, not set down.
    const IInventoryItem* item = SelectedItemOf(*this);
    if (item && item->GetItemType() == kDesignatorType) return;
    if (!mDetonatorArmed) {
        if (mHumanMotion) mHumanMotion->RequestState(HumanMotion::kState_PlaceItem);
        return;
    }
    mDetonatorArmed = false;
    if (IsLocalOwner()) KQChannelLine(0, "BOOM!");
    const IVokObjectMgr* objects = IVokObjectMgr::Get();
    if (mExplosiveID != -1 && objects && objects->GetGameObject(static_cast<std::uint32_t>(mExplosiveID))) {
        const std::uint32_t explosive = static_cast<std::uint32_t>(mExplosiveID);
        const std::uint32_t soldier = GetGameObjectID();
        KQSendMessage(kMsgID_DetonateExplosive, KQMessageRoute::SendAll(kSystemChannel_Sim),
                      [explosive, soldier](KQGameMessage* msg) {
                          msg->AddPayloadULong(explosive);
                          msg->AddPayloadULong(soldier);
                      });
    }
    mExplosiveID = -1;
}

// A player's designator: the laze point that the line from its muzzle to the point he looks
// at passes marks the target; the server tells the scripts when marking starts and stops.
void SimHuman::OnHandHeldUseHeld() {
    if (!HoldsDesignator(*this)) return;
    const SimScene* scene = SimScene::Get();
    const VokSimulationMgr* sim = VokSimulationMgr::Get();
    const KQVector3 look = mCurrentState.GetLookDirection();
    SimCastRayResult hit;
    bool marks = false;
    KQVector3 marked;
    if (scene && sim && scene->CastRay(KQLine3(mCameraPoint, look), hit, kLookRayLength, this, kLookRayMask, false)) {
        const KQVector3 lookedAt = mCameraPoint + look * hit.mDistance;
        marks = sim->FindLazePointAlong(GetMuzzlePosition(mCurrentState.GetSelectedItem()), lookedAt, LazeTolerance(),
                                        marked);
    }
    UpdateLaze(marks, marked);
}

void SimHuman::UpdateLaze(bool marks, const KQVector3& marked) {
    if (marks && !mIsLazing) {
        mIsLazing = true;
        mLazePoint = marked;
        if (soldier_frame::IsServer())
            if (IVokScriptMgr* scripts = IVokScriptMgr::Get()) scripts->FireAILazeBegun(mLazePoint);
    } else if (!marks && mIsLazing) {
        FireLazeInterrupted();
        mIsLazing = false;
    }
}

void SimHuman::OnHandHeldUseReleased() {
    if (!HoldsDesignator(*this)) return;
    if (mIsLazing) FireLazeInterrupted();
    mIsLazing = false;
}

// --- A manned gun

// The burst flag follows the gun's: the press starts a burst only when none runs, the held
// trigger feeds it and the release ends it only while it runs (a refused start sends nothing).
void SimHuman::OnGunUsePressed() {
    ISimGun* gun = mStationaryGun ? mStationaryGun->GetSimGunInterface() : nullptr;
    if (!gun || mCurrentState.IsFiringWeapon()) return;
    gun->StartFiring();
    mCurrentState.SetFiringWeapon(gun->IsFiring());
}

void SimHuman::OnGunUseHeld() {
    ISimGun* gun = mStationaryGun ? mStationaryGun->GetSimGunInterface() : nullptr;
    if (!gun || !mCurrentState.IsFiringWeapon()) return;
    gun->FireDueRounds();
    mCurrentState.SetFiringWeapon(gun->IsFiring());
}

void SimHuman::OnGunUseReleased() {
    ISimGun* gun = mStationaryGun ? mStationaryGun->GetSimGunInterface() : nullptr;
    if (!gun || !mCurrentState.IsFiringWeapon()) return;
    gun->StopFiring();
    mCurrentState.SetFiringWeapon(gun->IsFiring());
}
