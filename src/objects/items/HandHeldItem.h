// HandHeldItem: the inventory item used from the hand (charges, detonators, designators):
// its hand-held item file by index, which gives the item type the soldier's motions and the
// AI go by, the count left and the count a refill restores, and whether one was placed.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "objects/items/CountedItem.h"

class HandHeldItemFile;

inline constexpr std::uint16_t kClassID_HandHeldItem = 49;

class HandHeldItem : public CountedItem {
public:
    static constexpr std::uint32_t kDefaultCount = 1;

    HandHeldItem() : CountedItem(kDefaultCount) {}
    static HandHeldItem* Create() { return new HandHeldItem; }

    // --- IInventoryItem
    std::uint16_t GetTypeID() const override { return kClassID_HandHeldItem; }
    bool IsHandHeldItem() const override { return true; }
    // The count in decimal ("3").
    KQString GetCountText() const override;
    KQString GetNameToken() const override;
    KQString GetModelFileName() const override;

    // --- Stream form: the item file's name, the count and the initial count (32 bits each)
    // and the placed flag (a byte). A short form fails the stream and changes nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // The hand-held item file of that index and its model.
    void SetDataIndex(std::uint16_t index) override;
    // The data manager's index of that item file name, then SetDataIndex.
    void SetDataFile(const KQString& fileName) override;
    // Count times the item file's weight.
    float GetWeight() const override;

    // The item file's type: 0 and 1 are placed like charges, 2 is a detonator, 3 a
    // designator; -1 without a file.
    std::int32_t GetItemType() const override;
    // One out (none below 0), and the item counts as placed.
    void UseOne() {
        TakeOne();
        mPlaced = true;
    }
    bool IsPlaced() const { return mPlaced; }
    const HandHeldItemFile* GetItemFile() const;

protected:
    const char* GetKindName() const override { return "HandHeldItem"; }

private:
    bool mPlaced = false;
};
