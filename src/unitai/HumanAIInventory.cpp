/*
 * Decides what the soldier should have in his hands and whether it is ready to fire, and answers
 * with requests instead of acting on the items itself. Update takes a view of his slots and goes
 * through selection, rate of fire, reload and running motion in that order; the first step not yet
 * met makes its request, if it has one, and holds back the rest. The weapon therefore becomes
 * ready over several updates, each judging the new view afresh. The desired item type is the state
 * behind all steps, and the search for a slot may itself change it to a plain firearm.
 */
#include "unitai/HumanAIInventory.h"

#include "data/equipment/GunFile.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/objects/IInventoryItem.h"

namespace {

constexpr std::int32_t kNoSlot = HumanAIWeaponView::kNoSlot;
constexpr std::int32_t kProne = 2;
constexpr std::int32_t kChangeInventoryState = 2;
constexpr std::int32_t kRequestMotionState = 8;
constexpr std::int32_t kRideStance = 3;

const IFirearm* FirearmOf(const IInventoryItem* item) { return item && item->IsFirearm() ? item->GetFirearmConst() : nullptr; }

// Rounds in reserve count too, so a gun with an empty magazine can still be chosen and CheckReload
// then asks for the reload.
bool HasAmmo(const IFirearm* gun) { return gun && (gun->RoundsInWeapon() > 0 || gun->TotalRounds() > 0); }

// No gun gives the invalid motion type, so callers can compare without a null test.
std::int32_t MotionOf(const IFirearm* gun) { return gun ? gun->GetWeaponMotionType() : kInvalidWeaponMotionType; }

bool IsLoadedOfMotion(const IInventoryItem* item, std::int32_t motion) {
    const IFirearm* gun = FirearmOf(item);
    return HasAmmo(gun) && MotionOf(gun) == motion;
}

bool IsHandHeldOfType(const IInventoryItem* item, std::int32_t type) {
    return item && item->IsHandHeldItem() && item->GetItemType() == type;
}

// The lowest fitting slot wins. Empty slots are skipped, so the test may use the item without
// checking it.
template <typename Test>
std::int32_t First(const HumanAIWeaponView& view, Test&& test) {
    for (std::uint32_t i = 0; i < HumanAIWeaponView::kSlots; ++i)
        if (view.items[i] && test(view.items[i])) return static_cast<std::int32_t>(i);
    return kNoSlot;
}

const IInventoryItem* Selected(const HumanAIWeaponView& view) {
    // The selection may lie outside the slots, as when nothing is held; that gives null instead of
    // reading past the array.
    return view.selected >= 0 && view.selected < static_cast<std::int32_t>(HumanAIWeaponView::kSlots)
               ? view.items[view.selected]
               : nullptr;
}

const GunFile* SelectedGun(const HumanAIWeaponView& view) {
    return view.selected >= 0 && view.selected < static_cast<std::int32_t>(HumanAIWeaponView::kSlots)
               ? view.guns[view.selected]
               : nullptr;
}

}  // namespace

void HumanAIInventory::Reset() {
    mDesiredItemType = kFirearmHumanAIItemType;
    mWeaponReady = false;
    mPreferFastestFire = true;
    mCanFireFullAuto = mCanFireBurst = mCanFireSingle = false;
    mSuppressionFire = false;
}

// A plain firearm matches even without ammunition, while the sniper rifle, launcher and AT4 need
// rounds and a thrown item a count above zero. No item, the empty type and unknown types match
// nothing.
bool HumanAIInventory::Matches(const IInventoryItem* item, std::int32_t type) {
    if (!item) return false;
    switch (type) {
        case kFirearmHumanAIItemType: return item->IsFirearm();
        case kSniperRifleHumanAIItemType: return IsLoadedOfMotion(item, kSniperRifleWeaponMotionType);
        case kGrenadeHumanAIItemType:
            return IsLoadedOfMotion(item, kGrenadeLauncherWeaponMotionType) || (item->IsThrownItem() && item->GetCount() > 0);
        case kDemoChargeHumanAIItemType: return IsHandHeldOfType(item, 1);
        case kAT4HumanAIItemType: return IsLoadedOfMotion(item, kAT4WeaponMotionType);
        case kLaserDesignatorHumanAIItemType: return IsHandHeldOfType(item, 3);
        default: return false;
    }
}

bool HumanAIInventory::IsItemTypeSelected(const HumanAIWeaponView& view, std::int32_t type) {
    return Matches(Selected(view), type);
}

bool HumanAIInventory::HasItemType(const HumanAIWeaponView& view, std::int32_t type) {
    return First(view, [type](const IInventoryItem* item) { return Matches(item, type); }) != kNoSlot;
}

// Searches from the best fit to the weakest and gives kNoSlot if nothing serves. It is not a pure
// query: a missing charge, designator or grenade changes the desired type to a firearm, and the
// later rate and reload steps then work by that type.
std::int32_t HumanAIInventory::FindSlot(const HumanAIWeaponView& view) {
    const auto loaded = [](const IInventoryItem* item) { return HasAmmo(FirearmOf(item)); };
    const auto silenced = [](const IInventoryItem* item) {
        const IFirearm* gun = FirearmOf(item);
        return HasAmmo(gun) && gun->IsSilenced();
    };
    // Any loaded gun except the AT4 and the grenade launcher.
    const auto plain = [](const IInventoryItem* item) {
        const IFirearm* gun = FirearmOf(item);
        const std::int32_t motion = MotionOf(gun);
        return HasAmmo(gun) && motion != kAT4WeaponMotionType && motion != kGrenadeLauncherWeaponMotionType;
    };
    std::int32_t slot = kNoSlot;
    switch (mDesiredItemType) {
        case kNoHumanAIItemType: return kNoSlot;
        case kDemoChargeHumanAIItemType:
        case kLaserDesignatorHumanAIItemType: {
            const std::int32_t kind = mDesiredItemType == kDemoChargeHumanAIItemType ? 1 : 3;
            slot = First(view, [kind](const IInventoryItem* item) { return IsHandHeldOfType(item, kind); });
            if (slot != kNoSlot) return slot;
            mDesiredItemType = kFirearmHumanAIItemType;
            break;
        }
        case kGrenadeHumanAIItemType:
            // Under the Vale rules an ordinary gun comes before a grenade. The desired type stays
            // at grenade, so the rate step is passed over for that gun. A failed search leaves
            // kNoSlot and goes on to the launcher.
            if (view.valeROE && (slot = First(view, plain)) != kNoSlot) return slot;
            if ((slot = First(view, [](const IInventoryItem* item) {
                     return IsLoadedOfMotion(item, kGrenadeLauncherWeaponMotionType);
                 })) != kNoSlot)
                return slot;
            // Thrown grenades come after the launcher, so a soldier with both uses up the
            // launcher's rounds first.
            if ((slot = First(view, [](const IInventoryItem* item) { return item->IsThrownItem() && item->GetCount() > 0; })) !=
                kNoSlot)
                return slot;
            mDesiredItemType = kFirearmHumanAIItemType;
            break;
        case kAT4HumanAIItemType:
            if ((slot = First(view, [](const IInventoryItem* item) { return IsLoadedOfMotion(item, kAT4WeaponMotionType); })) !=
                kNoSlot)
                return slot;
            // Unlike the grenade, a missing AT4 keeps its desired type, so he takes any loaded gun
            // now and an AT4 as soon as one is in a slot.
            return First(view, loaded);
        case kSniperRifleHumanAIItemType:
            if ((slot = First(view, [](const IInventoryItem* item) {
                     return IsLoadedOfMotion(item, kSniperRifleWeaponMotionType);
                 })) != kNoSlot)
                return slot;
            if (view.valeROE && (slot = First(view, silenced)) != kNoSlot) return slot;
            return First(view, loaded);
        default: break;
    }
    // Type 1, also where a missing charge, designator or grenade fell back to it.
    if (view.valeROE && (slot = First(view, silenced)) != kNoSlot) return slot;
    // The launcher and AT4 are held back as the last resort: with a loaded AT4 in slot 0 and a
    // loaded rifle in slot 1 the answer is 1, and only without the rifle is it 0.
    if ((slot = First(view, plain)) != kNoSlot) return slot;
    return First(view, loaded);
}

// True when nothing is left to change. False means not ready, with or without a request.
bool HumanAIInventory::SelectDesiredItem(const HumanAIWeaponView& view, HumanAIWeaponRequests& out) {
    const std::int32_t slot = FindSlot(view);
    // Lying prone he cannot bring the AT4 to use, so no request is made and he stays unready until
    // his stance or the chosen slot changes.
    if (view.stance == kProne && slot != kNoSlot && MotionOf(FirearmOf(view.items[slot])) == kAT4WeaponMotionType)
        return false;
    if (slot == kNoSlot) {
        // Nothing suits: empty hands are already right, otherwise the held item is to be put away.
        if (!Selected(view)) return true;
        if (view.selected != kNoSlot) out.selectSlot = kNoSlot;
        return false;
    }
    if (slot == view.selected) return true;
    out.selectSlot = slot;
    return false;
}

bool HumanAIInventory::SelectRateOfFire(const HumanAIWeaponView& view, HumanAIWeaponRequests& out) const {
    const IFirearm* gun = FirearmOf(Selected(view));
    const GunFile* data = SelectedGun(view);
    // Only the firearm and sniper types care about the rate; anything else passes.
    if (!gun || (mDesiredItemType != kFirearmHumanAIItemType && mDesiredItemType != kSniperRifleHumanAIItemType)) return true;
    const std::uint32_t n = data ? data->GetNumSelectiveOptions() : 0;
    std::uint32_t wanted = 0;
    if (mPreferFastestFire) {
        // Walks the options and moves on to full auto or to more rounds per pull. With single (1),
        // burst (3) and full auto in that order, wanted goes 0, 1, 2. Without the preference it
        // stays at 0, the first option.
        for (std::uint32_t i = 0; i < n; ++i) {
            const SelectiveOption& option = data->GetSelectiveOption(i);
            if (option.mIsFullAuto || option.mRoundsPerPull > data->GetSelectiveOption(wanted).mRoundsPerPull) wanted = i;
        }
    }
    if (n >= 1 && gun->GetSelectivePosition() != wanted) {
        // Asks only for the next position, not for a certain one; later updates compare again
        // until the wanted one is reached.
        out.nextSelective = true;
        return false;
    }
    return true;
}

bool HumanAIInventory::CheckReload(const HumanAIWeaponView& view, HumanAIWeaponRequests& out) const {
    const IFirearm* gun = FirearmOf(Selected(view));
    if (!gun) return true;
    const std::int32_t type = mDesiredItemType;
    // A thrown grenade has nothing to reload, so for the grenade type only a launcher in hand
    // counts.
    const bool applies = type == kFirearmHumanAIItemType || type == kSniperRifleHumanAIItemType || type == kAT4HumanAIItemType ||
                         (type == kGrenadeHumanAIItemType && MotionOf(gun) == kGrenadeLauncherWeaponMotionType);
    if (!applies) return true;
    const std::uint32_t rounds = gun->RoundsInWeapon();
    const std::uint32_t capacity = gun->GetMagazineCapacity();
    // Without a capacity in the gun data only an empty magazine is reloaded.
    const bool emptyOnly = view.headControlsFiring || capacity == 0;
    // Example with a magazine of 30 and reloadCapacity 0.5: 15 rounds give 0.5 and are due, 16
    // give 0.53 and are not. When only an empty magazine counts, one round left is enough to go
    // on.
    const bool due = emptyOnly ? rounds == 0
                               : static_cast<float>(rounds) / static_cast<float>(capacity) <= view.reloadCapacity;
    if (!due) return true;
    out.reload = true;
    return false;
}

// The flags are cleared first, so an item that is no firearm, or has no gun data, leaves none set.
void HumanAIInventory::RecordRates(const HumanAIWeaponView& view) {
    mCanFireFullAuto = mCanFireBurst = mCanFireSingle = false;
    const GunFile* data = FirearmOf(Selected(view)) ? SelectedGun(view) : nullptr;
    if (!data) return;
    for (std::uint32_t i = 0; i < data->GetNumSelectiveOptions(); ++i) {
        const SelectiveOption& option = data->GetSelectiveOption(i);
        // Full auto is tested first, so such an option counts as that alone, whatever its rounds
        // per pull. An option with zero rounds sets nothing.
        if (option.mIsFullAuto) {
            mCanFireFullAuto = true;
        } else if (option.mRoundsPerPull > 1) {
            mCanFireBurst = true;
        } else if (option.mRoundsPerPull == 1) {
            mCanFireSingle = true;
        }
    }
}

HumanAIWeaponRequests HumanAIInventory::Update(const HumanAIWeaponView& view) {
    HumanAIWeaponRequests out;
    // Lasts beyond this update: the desired type stays at none until it is set again.
    if (view.neutral) mDesiredItemType = kNoHumanAIItemType;
    // In these states nothing is asked, and mWeaponReady keeps its last value because the steps
    // that would change it are not reached.
    if (view.markedInvalidTarget || view.stance == kRideStance || view.motionState == kRequestMotionState) return out;
    const bool was = mWeaponReady;
    bool ready = SelectDesiredItem(view, out);
    if (ready) ready = SelectRateOfFire(view, out);
    if (ready) ready = CheckReload(view, out);
    // The right item may be selected while the motion that brings it up is still playing.
    if (ready) ready = view.motionState != kChangeInventoryState;
    mWeaponReady = ready;
    // The rates are read only when the weapon turns ready, so between times they describe the
    // weapon that was last made ready.
    if (ready && !was) RecordRates(view);
    return out;
}

// The order and widths are the stored format, and Load reads the same sequence; a change here
// needs the same change there.
void HumanAIInventory::Save(std::ostream& out) const {
    VokPut<std::int32_t>(out, mDesiredItemType);
    VokPut<std::uint8_t>(out, mWeaponReady);
    VokPut<std::uint8_t>(out, mPreferFastestFire);
    VokPut<std::uint8_t>(out, mCanFireFullAuto);
    VokPut<std::uint8_t>(out, mCanFireBurst);
    VokPut<std::uint8_t>(out, mCanFireSingle);
}

bool HumanAIInventory::Load(VokStreamReader& in) {
    const auto type = in.Get<std::int32_t>();
    const bool ready = in.Get<bool>();
    const bool fastest = in.Get<bool>();
    const bool full = in.Get<bool>();
    const bool burst = in.Get<bool>();
    const bool single = in.Get<bool>();
    // Everything is read into locals first, so a stream that ends early returns false and leaves
    // the present state whole.
    if (!in.Ok()) return false;
    mDesiredItemType = type;
    mWeaponReady = ready;
    mPreferFastestFire = fastest;
    mCanFireFullAuto = full;
    mCanFireBurst = burst;
    mCanFireSingle = single;
    return true;
}
