// Inventory: the items a soldier carries, one per slot 0-5, as the soldier's queries see
// them: the item object of a slot and whether it can be used now. The items themselves (and
// their counts) belong to the weapons code, which fills the slots.
#pragma once

#include <cstdint>

class KQObject;

class Inventory {
public:
    static constexpr std::uint32_t kNumSlots = 6;

    Inventory() = default;
    ~Inventory();
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // The slot takes a reference on the item (null empties it); slots past 5 change nothing.
    void SetItem(std::uint32_t slot, KQObject* item, bool usable);
    // Null for an empty slot or one past 5.
    KQObject* GetItem(std::uint32_t slot) const { return slot < kNumSlots ? mItems[slot] : nullptr; }
    bool IsUsable(std::uint32_t slot) const { return slot < kNumSlots && mItems[slot] && mUsable[slot]; }
    std::uint32_t CountItems() const;
    // Every slot emptied.
    void Clear();

private:
    KQObject* mItems[kNumSlots] = {};
    bool mUsable[kNumSlots] = {};
};
