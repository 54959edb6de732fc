// IInventory: the kit of one soldier or one vehicle as the soldiers, the vehicles, the AI and
// the scripts reach it: a short array of slots, each holding at most one item (firearm,
// thrown or hand-held), with its kit files and its stream form.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "core/text/KQString.h"

class KQObject;

class IInventory {
public:
    // Deletes every item it still holds.
    virtual ~IInventory() = default;

    // Stream form: the slot count (a byte), then each slot's item as its class id and its own
    // form (an empty slot as the id 0). Only firearms, thrown and hand-held items are read.
    virtual void Read(std::istream& in) = 0;
    virtual void Write(std::ostream& out) const = 0;
    // Kit files: root "KitFile", one element per filled slot of 0 to 5. A kit is named by its
    // path inside the game data's kits folder, or by the bare name of one the user saved
    // (saving takes bare names only); false, with a log line, when it cannot be used.
    virtual bool LoadKitFile(const KQString& name) = 0;
    virtual bool SaveKitFile(const KQString& name) const = 0;
    // Every item deleted; the slots stay, empty.
    virtual void Clear() = 0;
    virtual float GetTotalWeight() const = 0;
    // The number of slots (6 for a new inventory).
    virtual std::uint32_t GetItemCount() const = 0;
    // The item of a slot; null for an empty slot, -1, or a slot outside the inventory. The
    // second form answers the same for a const inventory (the items themselves stay writable).
    virtual KQObject* GetItem(std::int32_t slot) = 0;
    virtual KQObject* GetItem(std::int32_t slot) const = 0;
    // New items placed in a slot (the earlier item deleted); false when the slot is outside
    // the inventory or no item could be made.
    virtual bool AddFirearm(std::int32_t slot, std::uint16_t dataID, std::uint32_t magazines) = 0;
    virtual bool AddFirearm(std::int32_t slot, const KQString& fileName, std::uint32_t magazines) = 0;
    // By data id the count is also the count a refill restores; by file name that stays 6.
    virtual bool AddThrownItem(std::int32_t slot, std::uint16_t dataID, std::uint32_t count) = 0;
    virtual bool AddThrownItem(std::int32_t slot, const KQString& fileName, std::uint32_t count) = 0;
    // By data id the count a refill restores stays 1; by file name it is the count.
    virtual bool AddHandHeldItem(std::int32_t slot, std::uint16_t dataID, std::uint32_t count) = 0;
    virtual bool AddHandHeldItem(std::int32_t slot, const KQString& fileName, std::uint32_t count) = 0;
    // The slot takes a reference of its own on the item (null empties it) and lets go of the
    // earlier one; false, changing nothing, for a slot outside the inventory.
    virtual bool SetItem(std::int32_t slot, KQObject* item) = 0;
    // The slot's item with the slot's reference, which the caller now holds; the slot is empty.
    virtual KQObject* TakeItem(std::int32_t slot) = 0;
    virtual void RemoveItem(std::int32_t slot) = 0;
    // The item's name token; empty for an empty slot.
    virtual void GetItemName(KQString& name, std::int32_t slot) const = 0;
    // The queries below answer 0 (false, an empty name) for an empty slot, one outside the
    // inventory, or an item of another kind.
    virtual std::uint16_t GetItemDataID(std::int32_t slot) const = 0;
    virtual bool IsFirearm(std::int32_t slot) const = 0;
    virtual bool IsThrownItem(std::int32_t slot) const = 0;
    virtual bool IsHandHeldItem(std::int32_t slot) const = 0;
    virtual std::uint16_t GetMagazineCount(std::int32_t slot) const = 0;
    // Re-creates the firearm's magazines, all full.
    virtual void SetMagazineCount(std::int32_t slot, std::uint32_t count) = 0;
    virtual std::uint16_t GetMagazineCapacity(std::int32_t slot) const = 0;
    virtual std::uint16_t GetThrownItemCount(std::int32_t slot) const = 0;
    virtual void SetThrownItemCount(std::int32_t slot, std::uint32_t count) = 0;
    virtual std::uint16_t GetHandHeldItemCount(std::int32_t slot) const = 0;
    virtual void SetHandHeldItemCount(std::int32_t slot, std::uint32_t count) = 0;
    virtual KQString GetItemFileName(std::int32_t slot) const = 0;
    // A firearm's magazines that still hold rounds.
    virtual std::uint16_t GetLoadedMagazineCount(std::int32_t slot) const = 0;
    // A firearm's rounds in the current magazine; a thrown or hand-held item's count.
    virtual std::uint16_t GetAmmoCount(std::int32_t slot) const = 0;
};
