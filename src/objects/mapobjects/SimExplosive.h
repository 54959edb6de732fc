// SimExplosive: an object set down from a hand-held item (a soldier's charge, a smoke
// canister, a sensor that tells its team what it sees): its model over the item's, its owner
// soldier's link to it, the sensor's report every 2 s and its saved-game stream form.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "objects/mapobjects/SimDynamic.h"

class Actor;
class HandHeldItemFile;
class SimHuman;

inline constexpr std::uint16_t kClassID_SimExplosive = 54;

class SimExplosive : public SimDynamic {
public:
    // The hand-held item types as the explosive takes them.
    enum ItemType : std::int32_t {
        kItem_Sensor = 0,
        kItem_Other = 1,
        kItem_SoldierPlaced = 2,
    };
    static constexpr float kSensorInterval = 2.0f;
    static constexpr float kGroundClearance = 0.02f;
    // The renderer's memory block of placed item models.
    static constexpr std::uint32_t kModelFlags = 8;
    // Stream reads: the longest item file name taken.
    static constexpr std::uint32_t kMaxItemName = 1024;

    SimExplosive();
    ~SimExplosive() override;

    // --- KQGameObject
    std::uint16_t GetClassID() const override { return kClassID_SimExplosive; }
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // kMsgID_InitSimExplosive (444) inside the master's create message: 0 the name, 1 the
    // hand-held item's index, 2 the location, 3 the rotation (x, y, z, w), 4 the time it was
    // placed, 5 the soldier who placed it.
    void Initialize(KQObject* initData) override;
    void Update() override;

    // --- VokSimController
    bool IsSimExplosive() const override { return true; }
    bool IsSensor() const override;
    bool IsPlacedExplosive() const override;
    std::uint32_t GetPlacerID() const override { return mOwnerID; }
    bool CanBeDamaged() const override { return mCanBeDamaged; }
    const ExplosionData* GetExplosionRecord() const override;

    // --- SimDynamic
    using SimDynamic::Destroy;
    void Destroy(std::uint8_t flags, const KQVector3& position, const KQVector3& b, const KQVector3& c) override;

    const HandHeldItemFile* GetItemData() const { return mItemData; }
    float GetPlacedTime() const { return mPlacedTime; }
    float GetNextSensorTime() const { return mNextSensorTime; }

private:
    std::int32_t ItemTypeOf() const;
    // Actor and node over the item's model, in the room; false (with its line) when the
    // model does not load.
    bool LoadNode(KQSimRoom* room);
    void ReleaseNode();
    // The soldier of that id, or null with the "guy" assertion.
    static SimHuman* OwnerSoldier(std::uint32_t id);
    void PlaceAt(const KQVector3& location, const KQQuat& rotation);
    // A sensor's report: every member of every fire team of its team is told of what it sees.
    void ShareSightings() const;

    const HandHeldItemFile* mItemData = nullptr;
    float mPlacedTime = 0.0f;
    std::uint32_t mOwnerID = 0xFFFFFFFFu;
    float mNextSensorTime = 0.0f;
    bool mCanBeDamaged = true;
    Actor* mOwnActor = nullptr;
};
