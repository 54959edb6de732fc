// IInventoryItem and IFirearm: an item of a soldier's inventory as the simulation manager and
// the soldiers reach it (the item classes themselves live with the objects, above them).
#pragma once

#include <cstdint>

#include "core/text/KQString.h"

class IFirearm;
class KQXMLTag;
struct SelectiveOption;

class IInventoryItem {
public:
    virtual ~IInventoryItem() = default;

    // The class id of the item's stream form (34 for a firearm).
    virtual std::uint16_t GetTypeID() const = 0;
    virtual bool IsFirearm() const { return false; }
    virtual bool IsThrownItem() const { return false; }
    virtual bool IsHandHeldItem() const { return false; }
    // The firearm behind this item; null for any other kind.
    virtual IFirearm* GetFirearm() { return nullptr; }
    virtual const IFirearm* GetFirearmConst() const { return nullptr; }
    // The index of the item's data-file record in the data manager.
    virtual std::uint16_t GetDataIndex() const = 0;
    // The item takes the data-file record of that index (the item classes load it).
    virtual void SetDataIndex(std::uint16_t index) { (void)index; }
    // The same by the record's file name; a name no file has leaves the index unresolved.
    virtual void SetDataFile(const KQString& fileName) { (void)fileName; }
    // The item's element of a kit file; false when it is refused (the item keeps what it
    // held). Writing adds the item's children to the element.
    virtual bool ReadXml(const KQXMLTag& element) {
        (void)element;
        return false;
    }
    virtual void WriteXml(KQXMLTag& element) const { (void)element; }
    virtual void SetCount(std::uint32_t count) = 0;
    // The count and the count a refill restores.
    virtual void SetInitialCount(std::uint32_t count) { SetCount(count); }
    // The weight carried (count times the data file's weight; a firearm weighs nothing).
    virtual float GetWeight() const { return 0.0f; }
    virtual std::uint32_t GetCount() const = 0;
    virtual void Replenish() {}
    virtual KQString GetCountText() const = 0;
    virtual KQString GetNameToken() const = 0;
    virtual KQString GetItemFileName() const = 0;
    virtual KQString GetModelFileName() const = 0;
    // The item's zoom levels and the magnification of one (an item that does not zoom has
    // the one level of 1.0).
    virtual std::uint32_t GetZoomLevelCount() const { return 1; }
    virtual float GetZoomFactor(std::uint32_t zoomIndex) const {
        (void)zoomIndex;
        return 1.0f;
    }
    // The largest magnification an analogue zoom reaches, and whether the sight is fixed
    // (no zoom steps at all).
    virtual float GetMaxZoomFactor() const { return 1.0f; }
    virtual bool IsZoomLocked() const { return false; }
    // A thrown item heavy enough for the other throw.
    virtual bool IsAlternateThrow() const { return false; }
    // A hand-held item's type (0-3: how it is set down and what it does); 0 for other kinds.
    virtual std::int32_t GetItemType() const { return 0; }
};

class IFirearm {
public:
    virtual ~IFirearm() = default;

    virtual IInventoryItem* GetItem() = 0;
    virtual std::uint16_t GetMagazineCount() const = 0;
    // New magazines, all full; false (nothing changed) for a count the firearm refuses.
    virtual bool SetMagazineCount(std::uint32_t count) {
        (void)count;
        return false;
    }
    virtual std::uint16_t GetMagazineCapacity() const { return 0; }
    virtual std::uint16_t GetCurrentMagazine() const = 0;
    // False (nothing changed) for a magazine that the firearm does not carry.
    virtual bool SetCurrentMagazine(std::uint32_t magazine, bool replenish) = 0;
    // The next magazine of the reload's choice, which becomes the current one.
    virtual std::uint16_t ChangeMagazine() = 0;
    // One round out of the current magazine; an empty one gives none (false).
    virtual bool FireRound() = 0;
    virtual std::uint16_t RoundsInWeapon() const = 0;
    virtual std::uint32_t TotalRounds() const = 0;
    virtual std::uint16_t CountNonEmptyMagazines() const = 0;
    virtual std::uint8_t GetSelectivePosition() const = 0;
    // False (nothing changed) for a position beyond the gun's fire modes.
    virtual bool SetSelectivePosition(std::uint32_t position) = 0;
    virtual void CycleSelective() = 0;
    // The data index of the launched projectile (launchers only), -1 otherwise.
    virtual std::int16_t GetProjectileIndex() const = 0;
    virtual std::int32_t GetWeaponMotionType() const = 0;
    // The AT4 rocket launcher has weapon motion type 4.
    bool IsAT4() const { return GetWeaponMotionType() == 4; }
    // A second weapon (a launcher under the barrel) rides in the next slot.
    virtual bool HasAttachedWeapon() const { return false; }
    virtual bool IsSilenced() const = 0;
    // The round about to be fired is a tracer.
    virtual bool IsTracerRound() const = 0;
    // The fire mode the selector is on (rate, burst length, automatic); null without one.
    virtual const SelectiveOption* GetSelectiveOption() const { return nullptr; }
    // The size of its muzzle flash (1 the flash model's own).
    virtual float GetMuzzleFlashScale() const { return 1.0f; }
    // How the gun is reloaded (0 magazine, 1 single bullets, 2 and 3 drum) and the chance
    // (0-1) that an enemy soldier fumbles its reload.
    virtual std::int32_t GetReloadMotionType() const { return 0; }
    virtual float GetFumbleChance() const { return 0.0f; }
    // The gun carries a weapon under its barrel, named by that weapon's gun file.
    virtual bool HasUnderbarrelWeapon() const { return false; }
    virtual KQString GetUnderbarrelWeaponName() const { return KQString(); }
    // This gun is the weapon under the other's barrel (the other's underbarrel weapon names
    // this gun's file).
    virtual bool IsUnderbarrelWeaponOf(const IFirearm& other) const {
        (void)other;
        return false;
    }
};
