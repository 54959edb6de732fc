// The vehicle's weapons: the trigger functions each item's kind gives, run every frame from
// the trigger bits against the last frame's; the bursts of its firearms (the rounds that fall
// due by the rate of fire, a pull's rounds, the magazine), its throws, the grace after death,
// the tracers, the muzzle points and directions, the firing sounds and the muzzle flashes.
#include <cfloat>
#include <cstdio>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "frame/system/IKQSystemDirectory.h"
#include "objects/items/Firearm.h"
#include "objects/items/ThrownItem.h"
#include "objects/vehicles/SimVehicle.h"
#include "render/IKQModel.h"
#include "render/IKQNode.h"
#include "scene/node/KQNode.h"
#include "sim/effects/IVokEffectsMgr.h"
#include "simulation/VokSimulationMgr.h"
#include "sound/controllers/KQAudioController.h"

namespace {

// Repeating flashes go on until they are stopped.
constexpr std::uint32_t kMuzzleFlashCount = 1000000;

IInventoryItem* ItemOf(KQObject* object) { return dynamic_cast<IInventoryItem*>(object); }

// A burst's start or end, at once to this console and the host, which passes it on to the
// other consoles of the simulation.
void SendAboutShooting(std::uint16_t id, std::uint32_t vehicle) {
    KQSendMessage(id, KQMessageRoute::Send(true), [vehicle](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(vehicle));
        msg->AddDestinationScope2(kSystemChannel_Sim);
    });
}

}  // namespace

// --- Selection and triggers

std::uint32_t SimVehicle::GetItemCount() const {
    // The answer is the highest filled slot plus one, not the number of items: with slots 0 and 2
    // filled it is 3. Indexes below it can therefore still be empty.
    for (std::uint32_t slot = Inventory::kNumSlots; slot > 0; --slot)
        if (mInventory.GetItem(slot - 1)) return slot;
    return 0;
}

void SimVehicle::SelectInventoryItem(std::int8_t index) {
    // All four functions are cleared first, so an empty slot or an item of another kind reacts to
    // nothing, and no function of the item selected before stays behind.
    mOnTriggerPressed = nullptr;
    mOnTriggerHeld = nullptr;
    mOnTriggerReleased = nullptr;
    mOnTriggerIdle = nullptr;
    if (index < 0 || static_cast<std::uint32_t>(index) >= GetItemCount()) {
        mState.mSelectedItem = SimVehicleState::kNoItem;
        return;
    }
    mState.mSelectedItem = static_cast<std::uint8_t>(index);
    const IInventoryItem* item = ItemOf(mInventory.GetItem(static_cast<std::uint32_t>(index)));
    if (item && item->IsFirearm()) {
        mOnTriggerPressed = &SimVehicle::StartFiringItem;
        mOnTriggerHeld = &SimVehicle::FireNextRounds;
        mOnTriggerReleased = &SimVehicle::ReleaseFirearmTrigger;
        // Idle fires too, because a burst that is not fully automatic outlives the release of its
        // trigger. FireNextRounds does nothing when no burst is running.
        mOnTriggerIdle = &SimVehicle::FireNextRounds;
    } else if (item && item->IsThrownItem()) {
        mOnTriggerPressed = &SimVehicle::ThrowSelectedItem;
    }
}

void SimVehicle::UpdateTriggers() {
    const std::uint32_t count = GetItemCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        // Selecting the item is what loads its trigger functions, so the selection moves through
        // the indexes on each call and is left on the last one.
        SelectInventoryItem(static_cast<std::int8_t>(i));
        // Items past the fourth have no trigger bit and are never down.
        const bool now = mState.IsTriggerDown(i);
        // mLastFrameState must still hold the previous frame's bits here. If it were brought up to
        // date earlier, both bits would be equal and neither a press nor a release would be seen.
        const bool before = mLastFrameState.IsTriggerDown(i);
        const TriggerCallback call = now && before ? mOnTriggerHeld
                                     : now         ? mOnTriggerPressed
                                     : before      ? mOnTriggerReleased
                                                   : mOnTriggerIdle;
        if (call) (this->*call)(static_cast<std::uint8_t>(i));
    }
}

// --- Firearms

void SimVehicle::StartFiringItem(std::uint8_t item) {
    if (!IsLocalOwner() || item >= SimVehicleState::kNumItems) return;
    if (IsTurretLocked(item)) return;
    const IInventoryItem* selected = ItemOf(mInventory.GetItem(item));
    KQASSERT(selected && "item");
    KQASSERT_TEXT(selected && selected->IsFirearm(), "item->IsFirearm()");
    if (!selected || !selected->IsFirearm() || !FireWeapon(item)) return;
    // The burst is dated one frame back so that this frame's time already counts. At 600 rounds a
    // minute and a frame of 0.15 seconds, 1.5 rounds give one at once; at 0.02 seconds only 0.2
    // rounds are due, and the first goes out in a later frame.
    mState.mFireStartTime[item] = KQClockMgr::GameTime() - KQClockMgr::GameFrameTime();
    mState.mRoundsFired[item] = 0;
    // The flag and the zeroed count have to be set before FireDueRounds, which subtracts the count
    // and may call StopFiringItem, and that returns early for an item not marked as firing.
    mItemFiring[item] = true;
    StartWeaponEffects(item);
    // The start goes out before the first rounds, which may already end a short burst.
    SendAboutShooting(kMsgID_ControllerStartedShooting, GetGameObjectID());
    FireDueRounds(item);
}

void SimVehicle::FireNextRounds(std::uint8_t item) {
    // A held trigger does not begin a burst. Once StopFiringItem has ended one, for example on an
    // empty magazine, the trigger must be let go and pressed again.
    if (!IsLocalOwner() || !IsItemFiring(item)) return;
    const IInventoryItem* selected = ItemOf(mInventory.GetItem(item));
    KQASSERT_TEXT(selected && selected->IsFirearm(), "item->IsFirearm()");
    if (selected && selected->IsFirearm()) FireDueRounds(item);
}

void SimVehicle::ReleaseFirearmTrigger(std::uint8_t item) {
    if (!IsLocalOwner() || !IsItemFiring(item)) return;
    IInventoryItem* selected = ItemOf(mInventory.GetItem(item));
    // Without a selective option nothing stops here; the idle call of the next frame reaches
    // FireDueRounds, which ends the burst. A fully automatic burst ends without sending the rounds
    // that fell due in this last frame.
    const IFirearm* gun = selected ? selected->GetFirearmConst() : nullptr;
    const SelectiveOption* option = gun ? gun->GetSelectiveOption() : nullptr;
    // A burst of a weapon that is not fully automatic goes on until its pull's rounds are out.
    if (option && option->mIsFullAuto) StopFiringItem(item);
}

void SimVehicle::StopFiringItem(std::uint8_t item) {
    // This makes the call repeatable: UpdateTurrets makes it in each frame for a dead vehicle, yet
    // the effects end and the stop message goes out once per burst.
    if (!IsItemFiring(item)) return;
    mItemFiring[item] = false;
    StopWeaponEffects(item);
    SendAboutShooting(kMsgID_ControllerStoppedShooting, GetGameObjectID());
}

void SimVehicle::FireDueRounds(std::uint8_t item) {
    IInventoryItem* selected = ItemOf(mInventory.GetItem(item));
    const IFirearm* gun = selected ? selected->GetFirearmConst() : nullptr;
    KQASSERT(gun && "gun");
    const SelectiveOption* option = gun ? gun->GetSelectiveOption() : nullptr;
    KQASSERT_TEXT(option && option->mRateOfFire > 0, "gun->GetCurrentSelectiveOption().mRateOfFire > 0");
    KQASSERT_TEXT(item < GetItemCount(), "index >= 0 && index < mInventory.GetItemCount()");
    // A missing gun leaves option null, so this test covers it too. The burst is ended rather than
    // left open with nothing to fire it.
    if (!option || option->mRateOfFire == 0 || item >= SimVehicleState::kNumItems) {
        StopFiringItem(item);
        return;
    }
    const float now = KQClockMgr::GameTime();
    // Rounds due since the burst began; never fired gives none, and the count stops at the
    // largest a burst's counter holds rather than wrapping.
    std::uint32_t due = 0;
    const float start = mState.mFireStartTime[item];
    if (start != SimVehicleState::kNeverFired) {
        const float rounds = (now - start) * static_cast<float>(option->mRateOfFire) * (1.0f / 60.0f);
        // The limit is tested before the cast, since converting a float too large for the integer
        // type is undefined.
        if (rounds >= 65535.0f) {
            due = 65535;
        } else if (rounds > 0.0f) {
            due = static_cast<std::uint32_t>(rounds);
        }
    }
    bool stop = false;
    // The comparison is strict, so a pull of 3 rounds stays open while 3 are due and ends when a
    // fourth would be: due goes back to 3, nothing is left to send, and stop is set. A long frame
    // that jumps from 2 to 5 due sends the third round and stops.
    if (!option->mIsFullAuto && due > option->mRoundsPerPull) {
        due = option->mRoundsPerPull;
        stop = true;
    }
    const std::uint32_t fired = mState.mRoundsFired[item];
    std::uint32_t count = due > fired ? due - fired : 0;
    const std::uint32_t left = gun->RoundsInWeapon();
    // With 2 rounds left and 3 to send, 2 go out and the burst ends. When the magazine holds just
    // enough, the burst stays open for now.
    if (left < count) {
        count = left;
        stop = true;
    }
    const KQVector3 direction = GetFireDirection(item);
    const std::uint32_t id = GetGameObjectID();
    for (std::uint32_t round = 0; round < count; ++round) {
        const KQVector3 muzzle = GetMuzzlePosition(item);
        KQSendMessage(kMsgID_Gunshot, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(id));
            msg->AddPayload(static_cast<char>(item));
            msg->AddPayload(muzzle);
            msg->AddPayload(direction);
            msg->AddPayload(kShotRange);
            msg->AddPayload(true);
        });
        mState.mLastShotTime[item] = now;
    }
    // Neither due nor the earlier count exceeds 65535, so the sum fits the 16 bits. Ending the
    // burst comes last, so that the stop message is sent after the shots.
    mState.mRoundsFired[item] = static_cast<std::uint16_t>(fired + count);
    if (stop) StopFiringItem(item);
}

// Fires nothing itself: it answers whether the item may be fired, and StartFiringItem goes on only
// if so. A dead vehicle may still fire until kFireGraceAfterDeath has passed since mTimeOfDeath.
// Turret locks are not tested here.
bool SimVehicle::FireWeapon(std::int32_t item) {
    const IInventoryItem* selected = ItemOf(GetItem(item));
    if (!selected || !(selected->IsFirearm() || selected->IsThrownItem())) {
        KQChannelLine(0, "SimVehicle: ", GetActorName().CStr(), ": tried to fire weapon but had no gun selected");
        return false;
    }
    if (!mState.IsDead() || KQClockMgr::GameTime() - mState.mTimeOfDeath <= kFireGraceAfterDeath) return true;
    KQChannelLine(0, "SimVehicle: ", GetActorName().CStr(), ": tried to fire weapon but has been dead too long");
    return false;
}

bool SimVehicle::IsTracerRound(std::int32_t item) const {
    const IInventoryItem* selected = ItemOf(GetItem(item));
    const IFirearm* gun = selected ? selected->GetFirearmConst() : nullptr;
    return gun && gun->IsTracerRound();
}

// --- Thrown items

void SimVehicle::ThrowSelectedItem(std::uint8_t item) {
    if (!IsLocalOwner() || IsTurretLocked(item)) return;
    auto* thrown = dynamic_cast<ThrownItem*>(mInventory.GetItem(item));
    KQASSERT(thrown && "item");
    // ThrowItem makes only the checks; the count goes down in UseOne after they have passed, so a
    // refused throw costs nothing.
    if (!thrown || thrown->GetCount() == 0 || !ThrowItem(item)) return;
    thrown->UseOne();
    if (item < SimVehicleState::kNumItems)
        mState.mFireStartTime[item] = KQClockMgr::GameTime() - KQClockMgr::GameFrameTime();
    BroadcastNow();
    const std::uint32_t id = GetGameObjectID();
    const KQVector3 muzzle = GetMuzzlePosition(item);
    const KQVector3 direction = GetFireDirection(item);
    KQSendMessage(kMsgID_ControllerThrewItem, KQMessageRoute::Send(true), [&](KQGameMessage* msg) {
        msg->AddPayload(static_cast<unsigned int>(id));
        msg->AddPayload(static_cast<char>(item));
        msg->AddPayload(muzzle);
        msg->AddPayload(direction);
        msg->AddPayload(0.0f);
        msg->AddPayload(kShotRange);
        // Every system of the channel, the master among them: it makes the shell.
        msg->SetDestinationAll(kSystemChannel_Sim);
    });
}

bool SimVehicle::ThrowItem(std::int32_t item) {
    const IInventoryItem* selected = ItemOf(GetItem(item));
    if (!selected || !selected->IsThrownItem()) {
        KQChannelLine(0, "SimVehicle: ", GetActorName().CStr(), ": tried to throw item but had no thrown item selected");
        return false;
    }
    if (selected->GetCount() == 0) {
        KQChannelLine(0, "SimVehicle: ", GetActorName().CStr(), ": tried to throw item but had none left");
        return false;
    }
    if (!mState.IsDead() || KQClockMgr::GameTime() - mState.mTimeOfDeath <= kFireGraceAfterDeath) return true;
    KQChannelLine(0, "SimVehicle: ", GetActorName().CStr(), ": tried to throw item but has been dead too long");
    return false;
}

// --- Aim lines

bool SimVehicle::HasAmmo(std::int32_t item) const {
    const IInventoryItem* held = ItemOf(GetItem(item));
    const IFirearm* gun = held ? held->GetFirearmConst() : nullptr;
    // An empty magazine still counts as having ammo while TotalRounds is above zero.
    return gun && (gun->RoundsInWeapon() > 0 || gun->TotalRounds() > 0);
}

bool SimVehicle::ShowItemAimLine(std::int32_t item, const KQVector3& direction) const {
    if (!IsFirearmAt(item) || !HasAmmo(item)) return false;
    if (VokSimulationMgr* sim = VokSimulationMgr::Get())
        sim->ShowAimLine(GetMuzzlePoint(static_cast<std::uint32_t>(item)), direction, this);
    // True means that the item is a firearm with ammo; without a simulation manager no line is
    // shown, but the answer is the same.
    return true;
}

// --- Muzzles and directions

KQVector3 SimVehicle::GetMuzzlePosition(std::int32_t slot) const {
    // Shots and throws start from the turret with the item's index, while aim lines, firing sounds
    // and flashes use the emitters. Without a turret the vehicle's own position serves, or the
    // replicated one if it has no actor.
    if (slot >= 0 && static_cast<std::uint32_t>(slot) < mTurret.Size())
        return mTurret[static_cast<std::uint32_t>(slot)]->GetMuzzlePosition();
    KQASSERT_TEXT(false, "You can ignore this, but this vehicle has a real problem with it's ShootFromLocation!");
    return GetActor() ? GetWorldPosition() : mState.mPosition;
}

KQVector3 SimVehicle::GetFireDirection(std::uint32_t turret) const {
    if (turret < mTurret.Size()) return mTurret[turret]->GetMuzzleDirection();
    return GetFacingDirection();
}

KQVector3 SimVehicle::GetTurretMuzzlePosition(std::uint32_t turret) const {
    KQASSERT(turret < mTurret.Size() && "turretIndex < mTurret.Size()");
    return turret < mTurret.Size() ? mTurret[turret]->GetMuzzlePosition() : GetMuzzlePoint(turret);
}

KQQuat SimVehicle::GetTurretGunRotation(std::uint32_t turret) const {
    KQASSERT(turret < mTurret.Size() && "turretIndex < mTurret.Size()");
    const KQNode* gun = turret < mTurret.Size() ? mTurret[turret]->GetComponentNode(1) : nullptr;
    KQQuat rotation;
    if (gun) rotation.FromMatrix(gun->GetWorldTransform().GetRotation());
    return rotation;
}

KQVector3 SimVehicle::GetMuzzlePoint(std::uint32_t slot) const {
    // The first emitter of the slot that has a node wins. Its offset is in the node's own space,
    // so the point follows the gun as it turns.
    for (const WeaponFXEmitter& emitter : mWeaponFXEmitters)
        if (emitter.mItem == slot && emitter.mNode) return emitter.mNode->GetWorldTransform().TransformPoint(emitter.mTranslation);
    return GetActor() ? GetWorldPosition() : mState.mPosition;
}

KQVector3 SimVehicle::GetWeaponFXDirection(std::uint32_t item) const {
    for (const WeaponFXEmitter& emitter : mWeaponFXEmitters) {
        if (emitter.mItem != item || !emitter.mNode) continue;
        // The direction is the helper point's own x axis, turned first by the emitter's rotation
        // and then by the node's world transform; the two turns cannot be swapped.
        KQVector3 direction = emitter.mNode->GetWorldTransform().Rotate(emitter.mRotation.Rotate(KQVector3(1.0f, 0.0f, 0.0f)));
        direction.Normalize();
        return direction;
    }
    return GetFacingDirection();
}

// --- Emitters and muzzle flashes

void SimVehicle::AddWeaponFXEmitter(std::uint8_t slot) {
    // The search runs below the turret's gun node, where RebuildWeaponFXEmitters searches the
    // whole model. Nothing is removed first, so a second call for a slot adds a duplicate, which
    // GetMuzzlePoint passes over by taking the first match.
    if (slot >= mTurret.Size()) return;
    KQNode* gun = mTurret[slot]->GetComponentNode(1);
    if (!gun) return;
    char name[16];
    std::snprintf(name, sizeof name, "WeaponFX%d", static_cast<int>(slot));
    IKQNode* owner = nullptr;
    const KQHelperPoint* point = gun->FindHelperPoint(KQString(name), &owner);
    if (!point || !owner || !owner->GetNode()) return;
    WeaponFXEmitter emitter;
    emitter.mItem = slot;
    // The helper point may sit on a node below the gun, and its position belongs to that node, so
    // the owner is kept and not the gun.
    emitter.mNode = owner->GetNode();
    emitter.mTranslation = point->position;
    emitter.mRotation = point->orientation;
    mWeaponFXEmitters.Add(emitter);
}

void SimVehicle::RebuildWeaponFXEmitters() {
    // The emitters refer to nodes of the model as it was searched, so this has to run again after
    // the model or the items change. Without a model the list stays empty and GetMuzzlePoint falls
    // back to the vehicle's position.
    mWeaponFXEmitters.RemoveAll();
    KQNode* model = GetNode();
    if (!model) return;
    for (std::uint32_t slot = 0; slot < Inventory::kNumSlots; ++slot) {
        if (!mInventory.GetItem(slot)) continue;
        char name[16];
        std::snprintf(name, sizeof name, "WeaponFX%u", static_cast<unsigned>(slot));
        IKQNode* owner = nullptr;
        const KQHelperPoint* point = model->FindHelperPoint(KQString(name), &owner);
        if (!point || !owner || !owner->GetNode()) continue;
        WeaponFXEmitter emitter;
        emitter.mItem = static_cast<std::uint8_t>(slot);
        emitter.mNode = owner->GetNode();
        emitter.mTranslation = point->position;
        emitter.mRotation = point->orientation;
        mWeaponFXEmitters.Add(emitter);
    }
}

void SimVehicle::StartWeaponEffects(std::uint8_t item) {
    IInventoryItem* selected = ItemOf(mInventory.GetItem(item));
    KQASSERT(selected && "selectedItem");
    const auto* gun = dynamic_cast<const Firearm*>(selected);
    KQASSERT_TEXT(gun, "selectedItem->IsFirearm()");
    if (!gun) return;
    const SelectiveOption* option = gun->GetSelectiveOption();
    // When the start comes through UpdateTriggers, this very item is selected, so mSelectedItem is
    // the same index that StopWeaponEffects later passes to StopFiring.
    if (mAudioController) mAudioController->StartFiring(option, GetMuzzlePoint(item), false, mState.mSelectedItem);
    const std::uint16_t rate = option ? option->mRateOfFire : 0;
    // Seconds between rounds: 600 a minute is 10 a second, so 0.1, and the flash gets half of it,
    // 0.05. A rate of zero takes FLT_MAX instead of dividing by zero.
    const float interval = rate > 0 ? 1.0f / (static_cast<float>(rate) * (1.0f / 60.0f)) : FLT_MAX;
    IVokEffectsMgr* flashes = IVokEffectsMgr::Get();
    if (!flashes) return;
    const float scale = gun->GetMuzzleFlashScale();
    for (const WeaponFXEmitter& emitter : mWeaponFXEmitters) {
        if (emitter.mItem != item || !emitter.mNode) continue;
        flashes->AddMuzzleFlash(emitter.mNode, GetActor(), scale, interval / 2.0f, kMuzzleFlashCount,
                                emitter.mTranslation, emitter.mRotation);
        break;
    }
}

void SimVehicle::StopWeaponEffects(std::uint8_t item) {
    // The item serves the asserts only; sound and flashes are ended by index, so they stop even
    // when the slot has been emptied.
    const IInventoryItem* selected = ItemOf(mInventory.GetItem(item));
    KQASSERT(selected && "selectedItem");
    KQASSERT_TEXT(selected && selected->IsFirearm(), "selectedItem->IsFirearm()");
    if (mAudioController) mAudioController->StopFiring(item);
    IVokEffectsMgr* flashes = IVokEffectsMgr::Get();
    if (!flashes) return;
    // Only this item's flashes end: another gun of the vehicle may still be firing.
    for (const WeaponFXEmitter& emitter : mWeaponFXEmitters)
        if (emitter.mItem == item && emitter.mNode) flashes->RemoveMuzzleFlashes(emitter.mNode);
}
