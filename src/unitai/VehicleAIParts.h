// VehicleAIParts: the three parts a vehicle's AI owns and runs each frame: the inventory that
// counts the vehicle's weapons, the awareness that turns what the vehicle sees and hears into
// at most one threat a frame (raising its alert as an enemy comes in range), and the combat
// part that turns the threat or a fixed fire location into target points for the vehicle's
// engage behaviour, which aims and fires the turrets, and parks turret 0 when idle.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/math/KQVector.h"
#include "unitai/IVehicleEngageThreat.h"

class AwarenessEntry;
class VehicleAI;
class VokSimController;
class VokStreamReader;

class VehicleAIInventory {
public:
    static constexpr std::uint32_t kCountedSlots = 4;
    enum WeaponKind : std::int32_t { kFirearm = 1, kThrown = 2 };

    explicit VehicleAIInventory(VehicleAI& owner) : mOwner(owner) {}
    virtual ~VehicleAIInventory() = default;

    // Once (the flag of construction, never streamed): the slots 0-3 of the vehicle's
    // inventory that hold an item. Nothing without a vehicle.
    void CountWeapons();
    std::int32_t GetNumWeapons() const { return mNumWeapons; }
    bool NeedsCount() const { return mNeedsCount; }
    // One of the counted slots holds a firearm (kind 1) or a thrown item (kind 2).
    bool HasWeaponOfKind(std::int32_t kind) const;

    // The count, a 32-bit integer; a count outside 0-4 fails the read.
    virtual bool Read(VokStreamReader& in);
    virtual void Write(std::ostream& out) const;

private:
    VehicleAI& mOwner;
    std::int32_t mNumWeapons = 0;
    bool mNeedsCount = true;
};

// One threat: the controller and the entry through which the vehicle knows it.
struct VehicleThreat {
    VokSimController* mVokSimController = nullptr;
    AwarenessEntry* mAwareness = nullptr;
};

class VehicleAIAwareness {
public:
    static constexpr std::uint32_t kThreatListSize = 6;
    // Enemies within 75 m raise the alert; threats lie between 4 m and 75 m.
    static constexpr float kAlarmRangeSquared = 5625.0f;
    static constexpr float kNearestThreatSquared = 16.0f;
    static constexpr float kHeardIntensity = 39.0f;

    explicit VehicleAIAwareness(VehicleAI& owner) : mOwner(owner) {}

    // Each frame: the threats cleared; at alert 3 the seen list scanned for threats, below it
    // for an enemy in range (raising alert 3); the first fresh loud shot heard marked noticed.
    void Update();
    std::uint32_t GetNumThreats() const { return mNumThreats; }
    // Null (asserted) past the threats kept.
    const VehicleThreat* GetThreat(std::uint32_t index) const;
    void ClearThreats();
    // The pair becomes the threat when its priority beats the best so far (the first of
    // equals stays).
    void AddThreat(AwarenessEntry* entry, VokSimController* controller);
    // 8 the hunted object; 4 (or'ed) a member of the hunted unit, on 2 for a vehicle or 1 for
    // a soldier; without either, 0 while a fire location is set, weapons are not free or the
    // entry lies past the engage radius from the controller.
    std::uint32_t GetThreatPriority(const AwarenessEntry& entry, const VokSimController& controller) const;
    std::uint32_t GetBestPriority() const { return mBestPriority; }
    // The first heard entry not noticed, older than the delay, louder than 39, of a shot fired
    // (kind 5) or passing by (kind 7); null when none.
    AwarenessEntry* FindHeardSound(float delay) const;

    // Nothing is streamed: the threats are found again every frame.
    bool Read(VokStreamReader& in) {
        (void)in;
        return true;
    }
    void Write(std::ostream& out) const { (void)out; }

private:
    // The seen list's enemies reacted to (noticed, or older than the delay): below alert 3
    // those within 75 m raise it; at alert 3 those between 4 m and 75 m are offered as threats.
    void CheckForAlarm();
    void ScanForThreats();
    // The reaction delay is drawn from the range once per scan.
    template <typename Visit>
    void ForEachEnemy(float leastDelay, float mostDelay, Visit visit);

    VehicleAI& mOwner;
    std::uint32_t mNumThreats = 0;
    VehicleThreat mThreats[kThreatListSize];
    std::uint32_t mBestPriority = 0;
};

class VehicleAICombat {
public:
    static constexpr std::uint32_t kMaxWeapons = IVehicleEngageThreat::kMaxWeapons;
    static constexpr float kDegreesToRadians = 0.0174533f;

    // The engage behaviour is taken from its pool here (again on first use while the pools
    // were not built) and given back by the destructor.
    explicit VehicleAICombat(VehicleAI& owner);
    virtual ~VehicleAICombat();
    VehicleAICombat(const VehicleAICombat&) = delete;
    VehicleAICombat& operator=(const VehicleAICombat&) = delete;

    // Each frame: turret 0's engaging flag while the motion value is above 0; nothing more
    // while the script's head fires by itself; else the firing step for a vehicle with turrets.
    void Update();
    // A local player driving a one-turret vehicle has it; idle, turret 0 is held at the face
    // angle; else the threat's eye (or the fire location) is every weapon's target point, and
    // the engage behaviour runs on the per-weapon state kept here (not for a threat known only
    // by report), turret 0 freed afterwards.
    void EngageThreats();

    IVehicleEngageThreat* GetEngageBehavior() const { return mEngage; }
    std::int32_t GetWeaponState(std::uint32_t weapon) const { return weapon < kMaxWeapons ? mWeaponState[weapon] : 0; }
    const KQVector3& GetAimPoint(std::uint32_t weapon) const { return mAimPoint[weapon < kMaxWeapons ? weapon : 0]; }
    const KQVector3& GetTargetPoint(std::uint32_t weapon) const { return mTargetPoint[weapon < kMaxWeapons ? weapon : 0]; }
    float GetWeaponTimer(std::uint32_t weapon) const { return weapon < kMaxWeapons ? mWeaponTimer[weapon] : 0.0f; }

    // Nothing is streamed.
    virtual bool Read(VokStreamReader& in) {
        (void)in;
        return true;
    }
    virtual void Write(std::ostream& out) const { (void)out; }

private:
    VehicleAI& mOwner;
    IVehicleEngageThreat* mEngage = nullptr;
    std::int32_t mWeaponState[kMaxWeapons] = {};
    KQVector3 mAimPoint[kMaxWeapons]{};
    KQVector3 mTargetPoint[kMaxWeapons]{};
    float mWeaponTimer[kMaxWeapons] = {};
};
