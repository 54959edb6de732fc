// The HUD panels' soldiers for one test: a firearm (silenced or not, of a motion type), an
// inventory of six slots, a soldier of a team at a place and facing, and the view drawer that
// finds them by id.
#pragma once

#include <map>

#include "core/object/KQObject.h"
#include "hud/IVokDisplayMgr.h"
#include "sim/objects/IInventory.h"
#include "sim/objects/IInventoryItem.h"
#include "sim/objects/SimHumanPart.h"

namespace presentation_test {

// It is a KQObject as well as an item, because HUDInventory's slots hold KQObject pointers. What a
// test can vary is the silencer and the motion type, both fixed at construction; the other answers
// are constants.
class HUDFirearm : public KQObject, public IInventoryItem, public IFirearm {
public:
    explicit HUDFirearm(bool silenced = false, std::int32_t motion = 1) : mSilenced(silenced), mMotion(motion) {}
    std::uint16_t GetClassID() const override { return 34; }
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}
    std::uint16_t GetTypeID() const override { return 34; }
    bool IsFirearm() const override { return true; }
    bool IsThrownItem() const override { return false; }
    bool IsHandHeldItem() const override { return false; }
    // Always this object, never null, so the motion type and the silencer can be reached from the
    // item interface.
    const IFirearm* GetFirearmConst() const override { return this; }
    std::uint16_t GetDataIndex() const override { return 0; }
    void SetCount(std::uint32_t) override {}
    // Stays 1 whatever SetCount is given, since that call does nothing.
    std::uint32_t GetCount() const override { return 1; }
    KQString GetCountText() const override { return KQString(); }
    KQString GetNameToken() const override { return KQString(); }
    KQString GetItemFileName() const override { return KQString(); }
    KQString GetModelFileName() const override { return KQString(); }
    std::int32_t GetItemType() const override { return 0; }
    IInventoryItem* GetItem() override { return this; }
    std::uint16_t GetMagazineCount() const override { return 1; }
    std::uint16_t GetCurrentMagazine() const override { return 0; }
    bool SetCurrentMagazine(std::uint32_t, bool) override { return false; }
    std::uint16_t ChangeMagazine() override { return 0; }
    bool FireRound() override { return false; }
    // No rounds, no spare and no loaded magazine: this weapon serves panels that look at what it
    // is, not at its ammunition.
    std::uint16_t RoundsInWeapon() const override { return 0; }
    std::uint32_t TotalRounds() const override { return 0; }
    std::uint16_t CountNonEmptyMagazines() const override { return 0; }
    std::uint8_t GetSelectivePosition() const override { return 0; }
    bool SetSelectivePosition(std::uint32_t) override { return false; }
    void CycleSelective() override {}
    std::int16_t GetProjectileIndex() const override { return -1; }
    std::int32_t GetWeaponMotionType() const override { return mMotion; }
    bool IsSilenced() const override { return mSilenced; }
    bool IsTracerRound() const override { return false; }

private:
    bool mSilenced;
    std::int32_t mMotion;
};

// Six slots holding what the test puts there (not owned).
class HUDInventory : public IInventory {
public:
    // All six start as null and a test writes the pointers directly. The inventory never deletes
    // them, so the items must outlive every use of it.
    KQObject* mSlots[6] = {};
    void Read(std::istream&) override {}
    void Write(std::ostream&) const override {}
    bool LoadKitFile(const KQString&) override { return false; }
    bool SaveKitFile(const KQString&) const override { return false; }
    void Clear() override {}
    float GetTotalWeight() const override { return 0.0f; }
    // The number of slots, not of items held, so a loop up to this count meets null for each empty
    // slot.
    std::uint32_t GetItemCount() const override { return 6; }
    // Slots 0 to 5 are valid; -1 or 6 gives null and never reads past the array. An empty slot
    // gives null as well, so a caller cannot tell the two apart.
    KQObject* GetItem(std::int32_t slot) override { return slot >= 0 && slot < 6 ? mSlots[slot] : nullptr; }
    KQObject* GetItem(std::int32_t slot) const override { return slot >= 0 && slot < 6 ? mSlots[slot] : nullptr; }
    // The adding calls and SetItem refuse and change nothing; mSlots is the only way to fill a
    // slot.
    bool AddFirearm(std::int32_t, std::uint16_t, std::uint32_t) override { return false; }
    bool AddFirearm(std::int32_t, const KQString&, std::uint32_t) override { return false; }
    bool AddThrownItem(std::int32_t, std::uint16_t, std::uint32_t) override { return false; }
    bool AddThrownItem(std::int32_t, const KQString&, std::uint32_t) override { return false; }
    bool AddHandHeldItem(std::int32_t, std::uint16_t, std::uint32_t) override { return false; }
    bool AddHandHeldItem(std::int32_t, const KQString&, std::uint32_t) override { return false; }
    bool SetItem(std::int32_t, KQObject*) override { return false; }
    // Returns null even for a filled slot and leaves the slot as it is.
    KQObject* TakeItem(std::int32_t) override { return nullptr; }
    void RemoveItem(std::int32_t) override {}
    void GetItemName(KQString&, std::int32_t) const override {}
    std::uint16_t GetItemDataID(std::int32_t) const override { return 0; }
    // False for every slot, filled or not. The kind of an item is to be asked of the object
    // GetItem returns, not of the inventory.
    bool IsFirearm(std::int32_t) const override { return false; }
    bool IsThrownItem(std::int32_t) const override { return false; }
    bool IsHandHeldItem(std::int32_t) const override { return false; }
    std::uint16_t GetMagazineCount(std::int32_t) const override { return 0; }
    void SetMagazineCount(std::int32_t, std::uint32_t) override {}
    std::uint16_t GetMagazineCapacity(std::int32_t) const override { return 0; }
    std::uint16_t GetThrownItemCount(std::int32_t) const override { return 0; }
    void SetThrownItemCount(std::int32_t, std::uint32_t) override {}
    std::uint16_t GetHandHeldItemCount(std::int32_t) const override { return 0; }
    void SetHandHeldItemCount(std::int32_t, std::uint32_t) override {}
    KQString GetItemFileName(std::int32_t) const override { return KQString(); }
    std::uint16_t GetLoadedMagazineCount(std::int32_t) const override { return 0; }
    std::uint16_t GetAmmoCount(std::int32_t) const override { return 0; }
};

// A soldier (or, with mHuman false, a vehicle or gun) standing as its own owner: the shared
// queries the HUD asks are answered here.
class HUDSoldier : public sim_test::SimHumanPart {
public:
    // The base receives this same object as its owner, so what it asks of the owner is answered by
    // the overrides below. It gets the reference before mID and the other members are set, so
    // nothing may be asked through it until construction is over.
    HUDSoldier(std::uint32_t id, std::int32_t team, const KQVector3& at, float facing = 0.0f)
        : SimHumanPart(static_cast<IVokSimController&>(*this)), mID(id), mTeam(team), mAt(at), mFacing(facing) {}
    std::uint32_t GetGameObjectID() const override { return mID; }
    std::int32_t GetTeam() const override { return mTeam; }
    KQVector3 GetWorldPosition() const override { return mAt; }
    float GetFacingAngle() const override { return mFacing; }
    // mHuman decides four answers together: human or vehicle, and whether the two ISimHuman
    // getters return this object or null. Changing the one flag keeps them in agreement.
    bool IsSimHuman() const override { return mHuman; }
    bool IsSimVehicle() const override { return !mHuman; }
    bool IsDead() const override { return false; }
    // Null for humans and vehicles alike, so code under test has to work through the interfaces.
    VokSimController* GetVokSimController() override { return nullptr; }
    const VokSimController* GetVokSimControllerConst() const override { return nullptr; }
    ISimHuman* GetSimHumanInterface() override { return mHuman ? this : nullptr; }
    const ISimHuman* GetSimHumanInterfaceConst() const override { return mHuman ? this : nullptr; }
    IInventory* GetInventory() override { return &mInventory; }
    // The item in hand is whatever lies in slot 0, so a test arms a soldier by setting
    // mInventory.mSlots[0]; until then it is null.
    KQObject* GetSelectedItem() const override { return mInventory.mSlots[0]; }
    const KQUnicodeString& GetUnicodeDisplayName() const override { return mName; }

    // The fields are public so that a test can move, turn or rename a soldier between two updates.
    // The id is the exception once the soldier has been added to a HUDViewObjects, which files him
    // under it.
    std::uint32_t mID;
    std::int32_t mTeam;
    KQVector3 mAt;
    float mFacing;
    bool mHuman = true;
    KQUnicodeString mName;
    HUDInventory mInventory;
};

// Draws nothing and serves only as the lookup from an id to a soldier.
class HUDViewObjects : public IVokViewDrawer {
public:
    void DrawViews() override {}
    void AfterViewsDrawn() override {}
    // An unknown id gives null. It uses find and not the index operator, which would add an empty
    // entry and cannot be called in a const method.
    IVokSimController* FindViewObject(std::uint32_t id) const override {
        auto found = mObjects.find(id);
        return found == mObjects.end() ? nullptr : found->second;
    }
    // The id is read once, at this moment: changing mID afterwards leaves the soldier under the
    // old one. A second soldier with the same id replaces the first. Only the address is kept, so
    // the soldier must live as long as lookups are made.
    void Add(HUDSoldier& soldier) { mObjects[soldier.GetGameObjectID()] = &soldier; }

private:
    std::map<std::uint32_t, IVokSimController*> mObjects;
};

}  // namespace presentation_test
