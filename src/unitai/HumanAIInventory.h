// HumanAIInventory: an AI soldier's weapon handling: which slot best fits the item type its
// behaviours ask for, the wanted fire mode, reloads below a threshold, and when it is ready.
#pragma once

#include <cstdint>
#include <ostream>

#include "ai/IHumanAI.h"

class GunFile;
class IInventoryItem;
class VokStreamReader;


// What the weapon handling sees of the soldier in one frame; the soldier AI fills it from
// the body, the tests by hand.
struct HumanAIWeaponView {
    static constexpr std::uint32_t kSlots = 6;
    static constexpr std::int32_t kNoSlot = 255;
    const IInventoryItem* items[kSlots] = {};
    // The gun data of each slot's firearm (null for none).
    const GunFile* guns[kSlots] = {};
    std::int32_t selected = kNoSlot;
    std::int32_t stance = 0;
    std::int32_t motionState = 0;
    bool neutral = false;
    bool markedInvalidTarget = false;
    // The fire team's combat rules are the quiet ones.
    bool valeROE = false;
    // The head behaviour controls the firing itself.
    bool headControlsFiring = false;
    float reloadCapacity = 0.25f;
};

// What the weapon handling asks of the soldier this frame.
struct HumanAIWeaponRequests {
    std::int32_t selectSlot = -1;
    bool reload = false;
    bool nextSelective = false;
};

class HumanAIInventory {
public:
    HumanAIInventory() { Reset(); }
    void Reset();

    void SetDesiredItemType(std::int32_t type) { mDesiredItemType = type; }
    std::int32_t GetDesiredItemType() const { return mDesiredItemType; }
    void SetPreferFastestFire(bool on) { mPreferFastestFire = on; }
    bool IsPreferFastestFire() const { return mPreferFastestFire; }
    // The item selection serves suppressive fire (set by the suppress behaviour).
    void SetSuppressionFire(bool on) { mSuppressionFire = on; }
    bool IsSuppressionFire() const { return mSuppressionFire; }
    bool IsWeaponReady() const { return mWeaponReady; }
    bool CanFireFullAuto() const { return mCanFireFullAuto; }
    bool CanFireBurst() const { return mCanFireBurst; }
    bool CanFireSingle() const { return mCanFireSingle; }

    // The item of the selected slot matches the type (false without one, for 0 and others).
    static bool IsItemTypeSelected(const HumanAIWeaponView& view, std::int32_t type);
    // Some slot holds an item of the type.
    static bool HasItemType(const HumanAIWeaponView& view, std::int32_t type);
    // An item matches a type (0 never).
    static bool Matches(const IInventoryItem* item, std::int32_t type);

    // One AI frame: select the item, the fire mode, reload; ready when all three hold and
    // no item switch is under way (motion state 2).
    HumanAIWeaponRequests Update(const HumanAIWeaponView& view);

    // The desired type (32-bit), then ready, prefer fastest, full auto, burst, single.
    void Save(std::ostream& out) const;
    bool Load(VokStreamReader& in);

    // The slot for the desired type (255 none); may fall back to type 1.
    std::int32_t FindSlot(const HumanAIWeaponView& view);

private:
    bool SelectDesiredItem(const HumanAIWeaponView& view, HumanAIWeaponRequests& out);
    bool SelectRateOfFire(const HumanAIWeaponView& view, HumanAIWeaponRequests& out) const;
    bool CheckReload(const HumanAIWeaponView& view, HumanAIWeaponRequests& out) const;
    void RecordRates(const HumanAIWeaponView& view);

    std::int32_t mDesiredItemType;
    bool mWeaponReady;
    bool mPreferFastestFire;
    bool mCanFireFullAuto;
    bool mCanFireBurst;
    bool mCanFireSingle;
    bool mSuppressionFire = false;
};
