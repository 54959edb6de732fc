// The item in the soldier's hand: selecting a slot (with the reticule's tables of its gun),
// and the tests of whether a throw, a placement or a shot may happen now; the burst
// interval, the long throw and the tracer rule.
#include <cfloat>

#include "core/debug/KQDebugger.h"
#include "data/equipment/GunFile.h"
#include "frame/clock/KQClockMgr.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/SimHuman.h"
#include "scene/node/KQNode.h"
#include "sim/objects/IInventoryItem.h"
#include "state/IVokDataMgr.h"
#include "state/VokConstants.h"

namespace {

// Puts an inventory slot in the soldier's hand and tells whether the item in a slot may be used
// now. SelectItem records the slot in mCurrentState, points mWeaponNode at the slot's entry in
// mItemNodes, then refills mReticule and installs the use hooks. ThrowItem, PlaceItem and
// FireWeapon look the item up afresh through ItemOf and give only a verdict: no count, round or
// selection changes in them. They share IsDeadTooLong, which lets a soldier finish an action
// shortly after his death.
constexpr float kSecondsPerMinute = 60.0f;
// The reticule's tables for an item that is no firearm: no spread of its own, no turn penalty.
constexpr float kNeutralReticule = 1.0f;

// Radians: without the constants the fallback is a right angle, 90 degrees.
float DefaultFieldOfView() {
    const VokConstants* constants = VokConstants::Get();
    return constants ? constants->GetDefaultFieldOfView() : 1.5707964f;
}

// The sign is tested before the cast, since -1 as an unsigned slot would become a huge index. An
// item that is not an IInventoryItem comes back as null, like an empty slot.
const IInventoryItem* ItemOf(const Inventory& inventory, std::int32_t slot) {
    if (slot < 0) return nullptr;
    return dynamic_cast<const IInventoryItem*>(inventory.GetItem(static_cast<std::uint32_t>(slot)));
}

}  // namespace

void SimHuman::SelectItem(std::int32_t slot) {
    // Cleared ahead of the range test, so a slot that is refused also drops the pending one.
    mPendingSlot = -1;
    // The inventory's size is its slot count, not the number of items in it: an empty slot
    // before the grenade's must not put the grenade out of reach.
    if (slot < 0 || static_cast<std::uint32_t>(slot) >= Inventory::kNumSlots) {
        mCurrentState.SetSelectedItem(SimHumanState::kNoItem);
        mCurrentState.SetFieldOfView(DefaultFieldOfView());
        mWeaponNode = nullptr;
        LoadReticuleFor(nullptr);
        InstallUseHooks();
        return;
    }
    if (slot < 4) {
        mWeaponNode = mItemNodes[slot];
        // UpdateItemModel keeps no node for a launcher under the barrel of the slot-0 firearm, so
        // that firearm's node stands in for it.
        if (!mWeaponNode && slot == 1) mWeaponNode = mItemNodes[0];
    }
    const IInventoryItem* first = ItemOf(mInventory, 0);
    // The test looks at slot 0, not at the slot being selected: while a firearm is carried there,
    // the field of view stays as it was.
    if (!first || !first->IsFirearm()) mCurrentState.SetFieldOfView(DefaultFieldOfView());
    mCurrentState.SetSelectedItem(static_cast<std::int8_t>(slot));
    // Undoes the lookup above for an empty slot. With slot 1 empty, the fallback has just chosen
    // slot 0's node, which must not count as the node in hand.
    if (!mInventory.GetItem(static_cast<std::uint32_t>(slot))) mWeaponNode = nullptr;
    // An item of no kind the hooks know stays in hand as "No item", when the hand has a node.
    const IInventoryItem* item = ItemOf(mInventory, slot);
    if (item && !item->IsFirearm() && !item->IsThrownItem() && !item->IsHandHeldItem() && mWeaponNode)
        mWeaponNode->SetName(KQString("No item"));
    LoadReticuleFor(item);
    InstallUseHooks();
}

// Every table entry is written on each call, so nothing of the previous gun's spread or turn bands
// survives a change of item. A firearm whose gun data cannot be found gets the same neutral values
// as a grenade or an empty hand.
void SimHuman::LoadReticuleFor(const IInventoryItem* item) {
    IVokDataMgr* data = IVokDataMgr::Get();
    const GunFile* gun = item && item->IsFirearm() && data ? data->GetGun(item->GetDataIndex()) : nullptr;
    for (std::uint32_t m = 0; m < Reticule::kNumMovements; ++m)
        for (std::uint32_t st = 0; st < Reticule::kNumStances; ++st)
            mReticule.SetAccuracy(m, st,
                                  gun ? gun->GetAccuracy(static_cast<GunFile::Movement>(m), static_cast<GunFile::Stance>(st))
                                      : kNeutralReticule);
    for (std::uint32_t band = 0; band < Reticule::kNumTurnBands; ++band) {
        if (gun) {
            mReticule.SetTurnBand(band, gun->GetTurnBandVelocity(band), gun->GetTurnBandMultiplier(band));
        } else {
            mReticule.SetTurnBand(band, kNeutralReticule, kNeutralReticule);
        }
    }
    // Without a gun the stabilization time keeps its last value.
    if (gun) mReticule.SetStabilizationTime(gun->GetStabilizationTime());
}

// True means the throw may go ahead; taking the item from the count is left to others. The first
// test that fails decides which line is logged.
bool SimHuman::ThrowItem(std::int32_t slot) {
    const IInventoryItem* item = ItemOf(mInventory, slot);
    if (!item || !item->IsThrownItem()) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to throw item but had no thrown item selected");
        return false;
    }
    if (item->GetCount() == 0) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to throw item but had none left");
        return false;
    }
    if (IsDeadTooLong()) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to throw item but has been dead too long");
        return false;
    }
    return true;
}

// A time of death of FLT_MAX stands for a soldier who has not died. The comparison is strict, so
// an action exactly at the end of the grace time still counts as in time.
bool SimHuman::IsDeadTooLong() const {
    const float death = mCurrentState.GetTimeOfDeath();
    return death < FLT_MAX && KQClockMgr::GameTime() - death > kDeadActionGraceTime;
}

// The same three tests as ThrowItem, but for hand-held items: one kind of item is refused by the
// other's method.
bool SimHuman::PlaceItem(std::int32_t slot) {
    const IInventoryItem* item = ItemOf(mInventory, slot);
    if (!item || !item->IsHandHeldItem()) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to place item but had no hand held item selected");
        return false;
    }
    if (item->GetCount() == 0) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to place item but had none left");
        return false;
    }
    if (IsDeadTooLong()) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to place item but has been dead too long");
        return false;
    }
    return true;
}

// The tests run from the soldier to the gun to the moment. The firearm must be known before its
// rounds and fire mode can be read, and the owner's tests come last.
bool SimHuman::FireWeapon(std::int32_t slot) {
    if (!IsPotent()) return false;
    const IInventoryItem* item = ItemOf(mInventory, slot);
    const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr;
    if (!firearm) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to fire weapon but had no gun selected");
        return false;
    }
    if (firearm->RoundsInWeapon() < 1) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to fire weapon but had no ammo");
        return false;
    }
    const SelectiveOption* option = firearm->GetSelectiveOption();
    // A fire mode with a rate of 0 is how the selector's safe position shows itself.
    if (!option || option->mRateOfFire == 0) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to fire weapon but it was on safe");
        return false;
    }
    if (IsDeadTooLong()) {
        KQChannelLine(0, "SimHuman: ", *this, ": tried to fire weapon but has been dead too long");
        return false;
    }
    // A copy that another console owns stops here: the reload and lock-on tests below bind only
    // the owner.
    if (!IsLocalOwner()) return true;
    // A soldier without motion counts as idle, so he is not held back by the test below.
    const std::int32_t motion = mHumanMotion ? mHumanMotion->GetCurrentStateID() : HumanMotion::kState_Idle;
    if (motion == HumanMotion::kState_Reload || motion == HumanMotion::kState_ChangeInventory) {
        // One flag for all soldiers, as a static local is shared by every object: the line is
        // logged once per run, while the refusal itself holds each time.
        static bool written = false;
        if (!written) KQChannelLine(0, "SimHuman: ", *this, ": tried to fire weapon but is playing change motion");
        written = true;
        return false;
    }
    // A player's rocket launcher fires once the reticule has settled on its target.
    if (IsLocalPlayerControlled() && firearm->IsAT4() && !mReticule.IsSteady()) {
        static bool written = false;
        if (!written) KQChannelLine(0, "SimHuman: ", *this, ": tried to fire weapon but AT4 has not locked on");
        written = true;
        return false;
    }
    return true;
}

// The answer comes from the firearm's IsTracerRound, not from a count of rounds; a slot without a
// firearm gives false.
bool SimHuman::HasAmmo(std::int32_t slot) const {
    const IInventoryItem* item = ItemOf(mInventory, slot);
    const IFirearm* firearm = item ? item->GetFirearmConst() : nullptr;
    return firearm && firearm->IsTracerRound();
}

// Rounds per minute become seconds per round: 600 gives 0.1. A rate of 0 or less gives FLT_MAX, an
// interval that never runs out.
float SimHuman::BurstInterval(float rateOfFire) {
    return rateOfFire > 0.0f ? kSecondsPerMinute / rateOfFire : FLT_MAX;
}

// Counts the rounds already gone from the magazine. With frequency 5 and capacity 30, the shots at
// 30, 25 and 20 rounds left are tracers, and the one at 29 is not. The first test keeps out a
// division by zero and an unsigned difference that would wrap.
bool SimHuman::IsTracerShot(std::uint32_t frequency, std::uint32_t capacity, std::uint32_t roundsLeft) {
    if (frequency == 0 || roundsLeft > capacity) return false;
    return (capacity - roundsLeft) % frequency == 0;
}
