// VehicleFile: a ".vcl" vehicle kind: its type, model and treads files, the weapons it
// carries (each a gun or a projectile file), its mass, the energies that damage and
// destroy it and the turret's angle limits. The data manager keeps every one by name.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

inline constexpr std::uint16_t kClassID_VehicleFile = 114;

// Vehicle types 1 to 10; kNumberOfVehicleTypes means none was given.
inline constexpr std::int32_t kNumberOfVehicleTypes = 11;

enum VehicleWeaponType : std::int32_t {
    kVehicleWeapon_Firearm = 0,     // a gun file
    kVehicleWeapon_Projectile = 1,  // a projectile file
    kNumberWeaponTypes = 2,         // none
};

struct VehicleWeaponEntry {
    std::int32_t mWeaponType = kNumberWeaponTypes;
    KQString mFileName;
};

class VehicleFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    // The most weapon entries a vehicle holds; a larger "WeaponCount" is cut to it.
    static constexpr std::uint32_t kMaxWeapons = 64;

    VehicleFile();
    static VehicleFile* Create() { return new VehicleFile; }

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_VehicleFile; }
    // Type, model and treads names, the weapon entries (count, then type and name each),
    // then the seven floats. A vehicle type or weapon type out of range reads as none; a
    // weapon count the stream cannot hold, or above kMaxWeapons, fails the read.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    void Print(std::ostream& out) const override;
    // "Truck" ... "Mini-Mission Tank"; empty for a value without a name.
    static const char* GetTypeName(std::int32_t type);

    std::int32_t GetType() const { return mType; }
    void SetType(std::int32_t type) { mType = type; }
    const KQString& GetModelName() const { return mModelName; }
    void SetModelName(const KQString& name) { mModelName = name; }
    const KQString& GetTreadsFile() const { return mTreadsFile; }
    void SetTreadsFile(const KQString& name) { mTreadsFile = name; }
    std::uint32_t GetNumWeapons() const { return mWeapons.Size(); }
    // An empty entry (with an assertion) past the end.
    const VehicleWeaponEntry& GetWeapon(std::uint32_t index) const;
    void AddWeapon(std::int32_t weaponType, const KQString& fileName);

    // The stored fields before and after the weapon entries, in binary order (KQDataFields.h).
    template <typename Self, typename Fields>
    static void ListHeadFields(Self& self, Fields& fields);
    template <typename Self, typename Fields>
    static void ListTailFields(Self& self, Fields& fields);
    float GetBodyMass() const { return mBodyMass; }
    void SetBodyMass(float mass) { mBodyMass = mass; }
    float GetMinKillEnergyToDamage() const { return mMinKillEnergyToDamage; }
    void SetMinKillEnergyToDamage(float energy) { mMinKillEnergyToDamage = energy; }
    float GetKillEnergyForDeath() const { return mKillEnergyForDeath; }
    void SetKillEnergyForDeath(float energy) { mKillEnergyForDeath = energy; }
    // The turret's limits: minimum and maximum vertical, minimum and maximum horizontal.
    float GetTurretAngle(std::uint32_t which) const { return which < 4 ? mTurretAngles[which] : 0.0f; }
    void SetTurretAngle(std::uint32_t which, float angle) {
        if (which < 4) mTurretAngles[which] = angle;
    }

protected:
    const char* GetDataClassName() const override { return "VehicleFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    std::int32_t mType = kNumberOfVehicleTypes;
    KQString mModelName;
    KQString mTreadsFile;
    KQArray<VehicleWeaponEntry> mWeapons{2};
    float mBodyMass = 1000.0f;
    float mMinKillEnergyToDamage = 100.0f;
    float mKillEnergyForDeath = 10000.0f;
    float mTurretAngles[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
