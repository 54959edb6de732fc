/*
 * Keeps a table of tuning numbers and computes kill chance, energy loss and damage chance from a
 * hit's energy. The Value enum is the common index: element names, defaults, stored order and the
 * bone table depend on it. For the two bone-based results, BoneGroup first turns a bone into a
 * ballistic factor and an offset. The factors come from the loaded values, whereas the offsets and
 * the energy scale are constants in the code.
 */
#include "data/equipment/CombatModelFile.h"

#include <algorithm>
#include <string>

#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"

namespace {

// Entries stand in Value order and double as XML tag names, so a new value needs its place here,
// in kDefaults and in the enum alike.
constexpr const char* kElementNames[CombatModelFile::kValueCount] = {
    "BallisticHeadFactor",        "BallisticChestFactor",          "BallisticAbdomenFactor",
    "BallisticUpperArmFactor",    "BallisticLowerArmFactor",       "BallisticUpperLegFactor",
    "BallisticLowerLegFactor",    "KillChanceAdditionPerWound",    "IncapacitationTimeBeforeDeath",
    "HeavyVehicleArmorLevel",     "KillEnergyToDamageHeavyVehicle"};

// With the default ballistic factors of 0, a known bone gives a base kill chance of 1 for any
// positive finite energy, as 1 - 0 / energy is 1.
constexpr float kDefaults[CombatModelFile::kValueCount] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f,   0.0f,
                                                           0.0f, 0.1f, 60.0f, 1000.0f, 6500.0f};

// The ballistic group of each bone (an index into the values) and its energy-loss offset.
struct BoneGroupEntry {
    CombatModelFile::Value mFactor;
    float mOffset;
};

constexpr BoneGroupEntry kAbdomen{CombatModelFile::kAbdomenFactor, 0.2f};
constexpr BoneGroupEntry kUpperLeg{CombatModelFile::kUpperLegFactor, 0.15f};
constexpr BoneGroupEntry kLowerLeg{CombatModelFile::kLowerLegFactor, 0.15f};
constexpr BoneGroupEntry kChest{CombatModelFile::kChestFactor, 0.3f};
constexpr BoneGroupEntry kUpperArm{CombatModelFile::kUpperArmFactor, 0.1f};
constexpr BoneGroupEntry kLowerArm{CombatModelFile::kLowerArmFactor, 0.1f};
constexpr BoneGroupEntry kHead{CombatModelFile::kHeadFactor, 0.3f};

// Indexed by bone: 0 is abdomen, 1 to 8 legs, 9 and 10 chest, 11 to 15 arm, 16 and 17 head, 18 to
// 22 arm.
constexpr BoneGroupEntry kBoneGroups[CombatModelFile::kNumberOfBones] = {
    kAbdomen,  kUpperLeg, kLowerLeg, kLowerLeg, kLowerLeg, kUpperLeg, kLowerLeg, kLowerLeg,
    kLowerLeg, kChest,    kChest,    kUpperArm, kUpperArm, kLowerArm, kLowerArm, kLowerArm,
    kHead,     kHead,     kUpperArm, kUpperArm, kLowerArm, kLowerArm, kLowerArm};

constexpr float kEnergyLossScale = 2000.0f;

}  // namespace

// mValues has no initialiser of its own, so this call is what gives it defined contents.
CombatModelFile::CombatModelFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

void CombatModelFile::SetDefaults() {
    ResetVersion();
    std::copy(std::begin(kDefaults), std::end(kDefaults), mValues);
}

const char* CombatModelFile::GetElementName(Value which) { return which < kValueCount ? kElementNames[which] : ""; }

template <typename Self, typename Fields>
void CombatModelFile::ListFields(Self& self, Fields& fields) {
    fields.Version(self.mVersion, "%f");
    for (std::uint32_t i = 0; i < kValueCount; ++i) fields.Float(kElementNames[i], nullptr, self.mValues[i], "%f");
}

void CombatModelFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
    }
}

void CombatModelFile::WriteTags(KQXMLTag& root) const { KQWriteFields(*this, root); }

void CombatModelFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    // All values or none: a stream that ends early keeps the earlier ones.
    if (!KQHasBytes(in, sizeof mValues, "CombatModelFile::Read")) return;
    // Fields are read into a copy, so a failure part way through cannot leave a mixture of new and
    // old values.
    CombatModelFile read(*this);
    KQReadFields(read, in, "CombatModelFile::Read");
    if (in) std::copy(std::begin(read.mValues), std::end(read.mValues), mValues);
}

void CombatModelFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQWriteFields(*this, out);
}

std::uint32_t CombatModelFile::GetStreamSize() const { return KQDataFile::GetStreamSize() + KQFieldBytes(*this); }

bool CombatModelFile::BoneGroup(std::uint32_t bone, float& factor, float& offset) const {
    if (bone >= kNumberOfBones) {
        LogLine("Unknown bone index ", std::to_string(bone).c_str(), " passed");
        // Both outputs are set even for an unknown bone, which is why the callers can ignore the
        // returned flag.
        factor = 1.0f;
        offset = 0.0f;
        return false;
    }
    factor = mValues[kBoneGroups[bone].mFactor];
    offset = kBoneGroups[bone].mOffset;
    return true;
}

float CombatModelFile::GetKillChance(std::uint32_t bone, float killEnergy, std::int32_t wounds) const {
    // Also refuses NaN: no energy means no chance, never a division by zero.
    if (!(killEnergy > 0.0f)) return 0.0f;
    float factor = 1.0f;
    float offset = 0.0f;
    BoneGroup(bone, factor, offset);
    // With factor 500 and energy 2000 the base is 1 - 0.25 = 0.75; at 0.1 per wound, two wounds
    // give 0.95 and three give 1.05. An energy below the factor is clamped to a base of 0.
    const float base = std::clamp(1.0f - factor / killEnergy, 0.0f, 1.0f);
    return base + mValues[kKillChanceAdditionPerWound] * static_cast<float>(wounds);
}

float CombatModelFile::GetEnergyLoss(std::uint32_t bone, float killEnergy) const {
    float factor = 1.0f;
    float offset = 0.0f;
    BoneGroup(bone, factor, offset);
    // For a chest hit of energy 500 this is 1 + 0.3 - 0.25 = 1.05. From 2000 upwards only the
    // offset, 0.3, remains.
    return 1.0f + offset - std::clamp(killEnergy, 0.0f, kEnergyLossScale) / kEnergyLossScale;
}

float CombatModelFile::GetDamageChance(float armourLevel, float killEnergy) {
    if (!(killEnergy > 0.0f)) return 0.0f;
    // Armour above the energy gives a negative result: level 1000 against energy 800 is -0.25.
    return 1.0f - armourLevel / killEnergy;
}
