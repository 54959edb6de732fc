// Inventory: the kit of one soldier or one vehicle, six slots when new, each holding at most
// one item (a firearm, a thrown or a hand-held item) on a reference of its own. The items are
// made through the class registry and set up through their interfaces, so the item classes
// above stay out of reach; kit files and the stream form read and write them.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"
#include "sim/objects/IInventory.h"

class IInventoryItem;

class Inventory final : public IInventory {
public:
    static constexpr std::uint32_t kNumSlots = 6;
    // The item classes an inventory holds.
    static constexpr std::uint16_t kClassID_Firearm = 34;
    static constexpr std::uint16_t kClassID_ThrownItem = 35;
    static constexpr std::uint16_t kClassID_HandHeldItem = 49;
    // Where kit files live in the game data.
    static constexpr const char* kKitFolder = "kits\\";

    Inventory();
    ~Inventory() override;
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // --- IInventory
    // A form that does not read whole (short, a class that is no item, more than 255
    // slots) fails the stream and leaves the inventory with its six slots empty.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    bool LoadKitFile(const KQString& name) override;
    bool SaveKitFile(const KQString& name) const override;
    void Clear() override;
    float GetTotalWeight() const override;
    std::uint32_t GetItemCount() const override { return mItems.Size(); }
    KQObject* GetItem(std::int32_t slot) override;
    KQObject* GetItem(std::int32_t slot) const override;
    bool AddFirearm(std::int32_t slot, std::uint16_t dataID, std::uint32_t magazines) override;
    bool AddFirearm(std::int32_t slot, const KQString& fileName, std::uint32_t magazines) override;
    bool AddThrownItem(std::int32_t slot, std::uint16_t dataID, std::uint32_t count) override;
    bool AddThrownItem(std::int32_t slot, const KQString& fileName, std::uint32_t count) override;
    bool AddHandHeldItem(std::int32_t slot, std::uint16_t dataID, std::uint32_t count) override;
    bool AddHandHeldItem(std::int32_t slot, const KQString& fileName, std::uint32_t count) override;
    bool SetItem(std::int32_t slot, KQObject* item) override;
    KQObject* TakeItem(std::int32_t slot) override;
    void RemoveItem(std::int32_t slot) override { SetItem(slot, nullptr); }
    void GetItemName(KQString& name, std::int32_t slot) const override;
    std::uint16_t GetItemDataID(std::int32_t slot) const override;
    bool IsFirearm(std::int32_t slot) const override;
    bool IsThrownItem(std::int32_t slot) const override;
    bool IsHandHeldItem(std::int32_t slot) const override;
    std::uint16_t GetMagazineCount(std::int32_t slot) const override;
    void SetMagazineCount(std::int32_t slot, std::uint32_t count) override;
    std::uint16_t GetMagazineCapacity(std::int32_t slot) const override;
    std::uint16_t GetThrownItemCount(std::int32_t slot) const override;
    void SetThrownItemCount(std::int32_t slot, std::uint32_t count) override;
    std::uint16_t GetHandHeldItemCount(std::int32_t slot) const override;
    void SetHandHeldItemCount(std::int32_t slot, std::uint32_t count) override;
    KQString GetItemFileName(std::int32_t slot) const override;
    std::uint16_t GetLoadedMagazineCount(std::int32_t slot) const override;
    std::uint16_t GetAmmoCount(std::int32_t slot) const override;

    // Trades every slot with the other inventory.
    void Swap(Inventory& other) { mItems.Swap(other.mItems); }
    // A kit file's text, as LoadKitFile reads it once it has opened the file (the name is
    // for the log lines).
    bool ReadKit(std::istream& in, const KQString& fileName);
    // The number of filled slots.
    std::uint32_t CountItems() const;
    // The item interface of a slot's item; null for an empty slot or one outside.
    IInventoryItem* GetInventoryItem(std::int32_t slot);
    const IInventoryItem* GetInventoryItem(std::int32_t slot) const;

private:
    bool IsSlot(std::int32_t slot) const;
    // A new item of that class from the registry (one reference, the caller's); null, with a
    // log line, when none can be made.
    static KQObject* MakeItem(std::uint16_t classID);
    // Places a new item of the class set up by id or file name, with the count rule of its
    // Add operation (the count, and the count a refill restores too when `initial`).
    bool AddItem(std::int32_t slot, std::uint16_t classID, const std::uint16_t* dataID, const KQString* fileName,
                 std::uint32_t count, bool initial);
    // Lets go of every item and gives the array `size` empty slots.
    void Reset(std::uint16_t size);

    KQArray16<KQObject*> mItems;
};
