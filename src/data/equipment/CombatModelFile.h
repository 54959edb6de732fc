// CombatModelFile: "cmbtmodl.xml", the eleven numbers that turn a hit into a kill chance
// (ballistic factors by bone group, the wound addition, armour levels) and the three
// computations built on them. The data manager keeps one for the whole run.
#pragma once

#include <cstdint>

#include "data/KQDataFile.h"

inline constexpr std::uint16_t kClassID_CombatModelFile = 118;

class CombatModelFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;
    // Bone indices the model knows: 0 to 22.
    static constexpr std::uint32_t kNumberOfBones = 23;

    CombatModelFile();
    static CombatModelFile* Create() { return new CombatModelFile; }

    bool Load(const KQString& path) override { return LoadXML(path); }
    bool Save(const KQString& path) override { return SaveXML(path); }
    void SetDefaults() override;

    std::uint16_t GetClassID() const override { return kClassID_CombatModelFile; }
    // The base part, then the eleven floats in the order of the element table.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    std::uint32_t GetStreamSize() const override;

    // 1 - factor / energy of the bone's group, clamped to 0..1, plus the wound addition
    // per earlier wound (not clamped again). A kill energy of 0 or less gives 0; an
    // unknown bone is logged and takes the factor 1.
    float GetKillChance(std::uint32_t bone, float killEnergy, std::int32_t wounds) const;
    // 1 + offset - min(max(energy, 0), 2000) / 2000, the offset by the bone's group (0
    // for an unknown bone, logged).
    float GetEnergyLoss(std::uint32_t bone, float killEnergy) const;
    // 1 - armour / energy, unclamped; a kill energy of 0 or less gives 0.
    static float GetDamageChance(float armourLevel, float killEnergy);

    // The values by their element names' order: "BallisticHeadFactor" ...
    // "KillEnergyToDamageHeavyVehicle".
    enum Value : std::uint32_t {
        kHeadFactor,
        kChestFactor,
        kAbdomenFactor,
        kUpperArmFactor,
        kLowerArmFactor,
        kUpperLegFactor,
        kLowerLegFactor,
        kKillChanceAdditionPerWound,
        kIncapacitationTimeBeforeDeath,
        kHeavyVehicleArmorLevel,
        kKillEnergyToDamageHeavyVehicle,
        kValueCount,
    };
    // The stored fields, in stored order (KQDataFields.h).
    template <typename Self, typename Fields>
    static void ListFields(Self& self, Fields& fields);

    float GetValue(Value which) const { return which < kValueCount ? mValues[which] : 0.0f; }
    void SetValue(Value which, float value) {
        if (which < kValueCount) mValues[which] = value;
    }
    static const char* GetElementName(Value which);

    float GetKillChanceAdditionPerWound() const { return mValues[kKillChanceAdditionPerWound]; }
    float GetIncapacitationTimeBeforeDeath() const { return mValues[kIncapacitationTimeBeforeDeath]; }
    float GetHeavyVehicleArmorLevel() const { return mValues[kHeavyVehicleArmorLevel]; }
    float GetKillEnergyToDamageHeavyVehicle() const { return mValues[kKillEnergyToDamageHeavyVehicle]; }

protected:
    const char* GetDataClassName() const override { return "CombatModelFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    // The ballistic factor and energy-loss offset of a bone; false for an unknown bone.
    bool BoneGroup(std::uint32_t bone, float& factor, float& offset) const;

    float mValues[kValueCount];
};
