// CountedItem: the base of the inventory items that are used up one by one (thrown items,
// hand-held items): the data file's name, the count left and the count a refill restores,
// and their common kit-file element and stream form.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "objects/items/InventoryItem.h"

class VokStreamReader;

class CountedItem : public InventoryItem {
public:
    // --- IInventoryItem
    void SetCount(std::uint32_t count) override { mCount = count; }
    std::uint32_t GetCount() const override { return mCount; }
    // The count a refill restores.
    void Replenish() override { mCount = mInitialCount; }
    KQString GetItemFileName() const override { return mFileName; }

    // --- XML form: "VersionNumber", "ItemFileName" (the data by name), "Count" (which sets
    // both counts). A count that is not a whole number from 0 to 2^32 - 1 refuses the element
    // and changes nothing.
    bool ReadXml(const KQXMLTag& element) override;
    void WriteXml(KQXMLTag& element) const override;

    // Both counts.
    void SetInitialCount(std::uint32_t count) override { mCount = mInitialCount = count; }
    std::uint32_t GetInitialCount() const { return mInitialCount; }

protected:
    explicit CountedItem(std::uint32_t count) : mCount(count), mInitialCount(count) {}

    // The item's kind in log lines ("ThrownItem").
    virtual const char* GetKindName() const = 0;
    // One out (none below 0).
    void TakeOne() {
        if (mCount > 0) --mCount;
    }
    // The stream form's common head: the data file's name, the count and the initial count
    // (32 bits each).
    void WriteHead(std::ostream& out) const;
    // Reads the head into the arguments; the reader tells whether it was all there.
    static void ReadHead(VokStreamReader& r, KQString& name, std::uint32_t& count, std::uint32_t& initial);

    KQString mFileName;
    std::uint32_t mCount;
    std::uint32_t mInitialCount;
};
