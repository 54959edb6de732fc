// ThrownItem: the inventory item of things thrown or launched as a projectile (grenades, a
// vehicle's shells): its projectile file by index, the count left and the count a refill
// restores, and whether the projectile is heavy enough for the other throw.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "objects/items/InventoryItem.h"

class ProjectileFile;

inline constexpr std::uint16_t kClassID_ThrownItem = 35;

class ThrownItem : public InventoryItem {
public:
    static constexpr std::uint32_t kDefaultCount = 6;
    // A projectile this heavy (per item) or heavier takes the other throw.
    static constexpr float kAlternateThrowWeight = 1.0f;

    ThrownItem() = default;
    static ThrownItem* Create() { return new ThrownItem; }

    // --- IInventoryItem
    std::uint16_t GetTypeID() const override { return kClassID_ThrownItem; }
    bool IsThrownItem() const override { return true; }
    void SetCount(std::uint32_t count) override { mCount = count; }
    std::uint32_t GetCount() const override { return mCount; }
    // The count a refill restores.
    void Replenish() override { mCount = mInitialCount; }
    // "<count>/<initial count>".
    KQString GetCountText() const override;
    KQString GetNameToken() const override;
    KQString GetItemFileName() const override { return mFileName; }
    KQString GetModelFileName() const override;

    // --- Stream form: the projectile file's name, the count and the initial count (32 bits
    // each). A short form fails the stream and changes nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // --- XML form: "VersionNumber", "ItemFileName", "Count" (which sets both counts).
    bool ReadXml(const KQXMLTag& element) override;
    void WriteXml(KQXMLTag& element) const override;

    // The projectile file of that index, its model, and the alternate-throw flag.
    void SetDataIndex(std::uint16_t index) override;
    // The data manager's index of that projectile file name, then SetDataIndex.
    void SetDataFile(const KQString& fileName) override;
    // Count times the projectile's weight.
    float GetWeight() const override;

    // Both counts.
    void SetInitialCount(std::uint32_t count) { mCount = mInitialCount = count; }
    std::uint32_t GetInitialCount() const { return mInitialCount; }
    bool IsAlternateThrow() const override { return mAlternateThrow; }
    // One item out (none below 0).
    void UseOne() {
        if (mCount > 0) --mCount;
    }
    const ProjectileFile* GetProjectile() const;

private:
    KQString mFileName;
    std::uint32_t mCount = kDefaultCount;
    std::uint32_t mInitialCount = kDefaultCount;
    bool mAlternateThrow = false;
};
