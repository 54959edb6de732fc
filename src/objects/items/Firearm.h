// Firearm: the inventory item of a gun: its gun file by index, the rounds left in each of
// its magazines, the current magazine and fire mode, extra ammunition and an under-barrel
// launcher; it answers the gun-file questions of the soldier, the AI and the HUD.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include "objects/items/InventoryItem.h"

class GunFile;
struct SelectiveOption;

inline constexpr std::uint16_t kClassID_Firearm = 34;

class Firearm : public InventoryItem, public IFirearm {
public:
    static constexpr std::uint16_t kDefaultMagazineCount = 3;
    // A count is 1 to 65534 magazines (0xFFFF is no count).
    static constexpr std::uint32_t kMaxMagazineCount = 0xFFFE;

    Firearm() = default;
    static Firearm* Create() { return new Firearm; }

    // --- IInventoryItem
    std::uint16_t GetTypeID() const override { return kClassID_Firearm; }
    bool IsFirearm() const override { return true; }
    IFirearm* GetFirearm() override { return this; }
    const IFirearm* GetFirearmConst() const override { return this; }
    void SetCount(std::uint32_t count) override { SetMagazineCount(count); }
    std::uint32_t GetCount() const override { return mMagazineCount; }
    // Every magazine full.
    void Replenish() override;
    // "<rounds in the current magazine>/<rounds of all magazines>".
    KQString GetCountText() const override;
    KQString GetNameToken() const override;
    KQString GetItemFileName() const override { return mFileName; }
    KQString GetModelFileName() const override;

    // --- Stream form: the gun file's name, the magazine count, the current magazine, the
    // rounds of each magazine, the fire mode, the extra ammunition, the launcher and fired
    // flags. A form whose count lies outside 1-65534, whose current magazine is not below
    // it or whose fire mode the gun does not have fails the stream and changes nothing.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;

    // --- XML form: "VersionNumber", "ItemFileName", "MagazineCount", "ExtraAmmo" (when not
    // 0), "GrenadeLauncher" (when set). A count outside 1-65534 refuses the element.
    bool ReadXml(const KQXMLTag& element) override;
    void WriteXml(KQXMLTag& element) const override;

    // The gun file of that index: the projectile of a launcher, the model of the gun.
    void SetDataIndex(std::uint16_t index) override;
    // The data manager's index of that gun file name, then SetDataIndex.
    void SetDataFile(const KQString& fileName) override;

    std::uint32_t GetZoomLevelCount() const override;
    float GetZoomFactor(std::uint32_t zoomIndex) const override;
    float GetMaxZoomFactor() const override;
    // A number of magazines' worth of the rounds carried, never 0.
    std::uint32_t GetRandomPortion(KQRandom& random, float low, float high) const override;

    // --- IFirearm
    IInventoryItem* GetItem() override { return this; }
    std::uint16_t GetMagazineCount() const override { return mMagazineCount; }
    std::uint16_t GetCurrentMagazine() const override { return mCurrentMagazine; }
    bool SetCurrentMagazine(std::uint32_t magazine, bool replenish) override;
    std::uint16_t ChangeMagazine() override;
    bool FireRound() override;
    std::uint16_t RoundsInWeapon() const override;
    std::uint32_t TotalRounds() const override;
    std::uint16_t CountNonEmptyMagazines() const override;
    std::uint8_t GetSelectivePosition() const override { return mSelectivePosition; }
    bool SetSelectivePosition(std::uint32_t position) override;
    void CycleSelective() override;
    std::int16_t GetProjectileIndex() const override { return mProjectileIndex; }
    std::int32_t GetWeaponMotionType() const override;
    bool IsSilenced() const override;
    bool IsTracerRound() const override;
    std::int32_t GetReloadMotionType() const override;
    float GetFumbleChance() const override;
    bool HasUnderbarrelWeapon() const override;
    KQString GetUnderbarrelWeaponName() const override;
    // The launcher under the barrel rides in the next slot.
    bool HasAttachedWeapon() const override { return HasUnderbarrelWeapon(); }
    // The other's underbarrel weapon names a gun file of this firearm's data index.
    bool IsUnderbarrelWeaponOf(const IFirearm& other) const override;

    // --- Magazines: 1 to 65534, all full; any other count is refused (false).
    bool SetMagazineCount(std::uint32_t count) override;
    std::uint16_t GetMagazineRounds(std::uint32_t magazine) const;
    bool HasRounds() const { return mMagazineRounds != nullptr; }
    std::uint16_t GetExtraAmmo() const { return mExtraAmmo; }
    void SetExtraAmmo(std::uint16_t rounds) { mExtraAmmo = rounds; }
    bool HasFired() const { return mHasFired; }
    bool HasGrenadeLauncher() const { return mHasGrenadeLauncher; }
    void SetGrenadeLauncher(bool on) { mHasGrenadeLauncher = on; }

    // --- The gun file's answers (neutral values when the data manager has no such gun).
    const GunFile* GetGun() const;
    std::uint32_t GetSelectiveCount() const;
    // The fire mode at the current position / at an index (null beyond the options).
    const SelectiveOption* GetSelectiveOption() const override { return GetSelectiveOptionAt(mSelectivePosition); }
    float GetMuzzleFlashScale() const override;
    const SelectiveOption* GetSelectiveOptionAt(std::uint32_t index) const;
    std::uint16_t GetMagazineCapacity() const override;
    bool HasGunCamera() const;
    bool IsDialInRange() const;
    bool HasScopeView() const { return HasGunCamera() || IsDialInRange(); }
    float GetShortRangeMaxDistance() const;
    float GetMediumRangeMaxDistance() const;
    float GetLongRangeMaxDistance() const;
    float GetAccuracyAtShortRange() const;
    float GetAccuracyAtMediumRange() const;
    float GetAccuracyAtLongRange() const;

private:
    KQString mFileName;
    std::uint16_t mMagazineCount = kDefaultMagazineCount;
    std::uint16_t mCurrentMagazine = 0;
    std::unique_ptr<std::uint16_t[]> mMagazineRounds;
    std::uint8_t mSelectivePosition = 0;
    std::uint16_t mExtraAmmo = 0;
    std::int16_t mProjectileIndex = -1;
    bool mHasFired = false;
    bool mHasGrenadeLauncher = false;
};
