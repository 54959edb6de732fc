// ThrownItem: the inventory item of things thrown or launched as a projectile (grenades, a
// vehicle's shells): its projectile file by index, the count left and the count a refill
// restores, and whether the projectile is heavy enough for the other throw.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "objects/items/CountedItem.h"

class ProjectileFile;

inline constexpr std::uint16_t kClassID_ThrownItem = 35;

class ThrownItem : public CountedItem {
public:
    static constexpr std::uint32_t kDefaultCount = 6;
    // A projectile this heavy (per item) or heavier takes the other throw.
    static constexpr float kAlternateThrowWeight = 1.0f;

    ThrownItem() : CountedItem(kDefaultCount) {}
    static ThrownItem* Create() { return new ThrownItem; }

    // --- IInventoryItem
    std::uint16_t GetTypeID() const override { return kClassID_ThrownItem; }
    bool IsThrownItem() const override { return true; }
    // "<count>/<initial count>".
    KQString GetCountText() const override;
    KQString GetNameToken() const override;
    KQString GetModelFileName() const override;

    // --- Stream form: the projectile file's name, the count and the initial count (32 bits
    // each). A short form fails the stream and changes nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // The projectile file of that index, its model, and the alternate-throw flag.
    void SetDataIndex(std::uint16_t index) override;
    // The data manager's index of that projectile file name, then SetDataIndex.
    void SetDataFile(const KQString& fileName) override;
    // Count times the projectile's weight.
    float GetWeight() const override;

    bool IsAlternateThrow() const override { return mAlternateThrow; }
    // One item out (none below 0).
    void UseOne() { TakeOne(); }
    const ProjectileFile* GetProjectile() const;

protected:
    const char* GetKindName() const override { return "ThrownItem"; }

private:
    bool mAlternateThrow = false;
};
