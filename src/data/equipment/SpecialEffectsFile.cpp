/*
 * Keeps the names of the effects the game plays, each under an element name that serves both
 * reading and writing. Single effects come from a fixed table, while bullet impacts, explosions
 * and combo effects are numbered lists whose element names are a prefix plus an index. SetDefaults
 * gives the impact and explosion lists their entries, which ReadTags then overwrites in place, so
 * it has to run first; the constructor sees to that. Combo effects start empty and grow as they
 * are read. Lookups with an index out of range return a shared empty text.
 */
#include "data/equipment/SpecialEffectsFile.h"

#include <cstdio>
#include <cstring>

#include "core/text/KQXMLTag.h"
#include "data/KQDataValues.h"

namespace {

struct NamedEffectRow {
    const char* mElement;
    const char* mDefault;
};

// The row number is the index into mNamed and the `which` argument of the accessors, so reordering
// rows changes which effect a caller gets. It also sets the order in which the elements are
// written.
constexpr NamedEffectRow kNamedEffects[SpecialEffectsFile::kNumNamedEffects] = {
    {"MuzzleFlash", ""},
    {"TracerEffect", "default_tracer.eft"},
    {"BreathEffect", ""},
    {"MuzzleFlashModel", "muzzle_flash.pob"},
    {"TankFlashEffect", ""},
    {"MuzzleSmokeEffect", ""},
    {"RocketTrailEffect", ""},
    {"FlareTrailEffect", ""},
    {"AT4BackblastEffect", "maaws_back_blast.cbo"},
    {"AT4LingeringSmokeEffect", "maaws_forward_blast.cbo"},
    {"FireEffect", "generic_fire.eft"},
    {"SmokeEffect", "generic_smoke.eft"},
    {"VehicleFireEffect", "vehicle_fire.eft"},
    {"VehicleSmokeEffect", "vehicle_smoke.eft"},
    {"HumanShotEffect", ""},
    {"HumanBulletDamageEffect", ""},
    {"HumanShrapnelDamageEffect", ""},
    {"DustEffect", "dust_hit.cbo"},
    {"HumanBloodPoolEffect", ""},
    {"HumanWaterWakeEffect", ""},
    {"HumanWaterRippleEffect", ""},
    {"HumanTorchEffect", "generic_fire.eft"},
    {"SparkEffect", "spark_hit.cbo"},
    {"HumanRainSplash", "rain_hit.cbo"},
};

// Indexed by surface number, the same number that follows the prefix in the XML name:
// BulletImpact3 replaces "spark_hit.cbo".
constexpr const char* kBulletImpactDefaults[SpecialEffectsFile::kNumBulletImpacts] = {
    "dust_hit.cbo",  "dust_hit.cbo", "dust_hit.cbo",         "spark_hit.cbo", "wood_hit.cbo", "stone_hit.cbo",
    "glass_hit.cbo", "dust_hit.cbo", "water_bullet_hit.cbo", "dust_hit.cbo",  ""};

constexpr const char* kBulletImpactPrefix = "BulletImpact";
constexpr const char* kComboPrefix = "ComboEffect";
// By medium: air, ground, water. The first two defaults keep the shipped spelling.
constexpr const char* kExplosionPrefixes[SpecialEffectsFile::kNumMedia] = {"ExplosionAir", "ExplosionGround",
                                                                           "ExplosionWater"};
constexpr const char* kExplosionDefaults[SpecialEffectsFile::kNumMedia] = {
    "defualt_explosion.cbo", "defualt_explosion.cbo", "water_grenade_hit.cbo"};

// The index of an element named prefix + decimal digits (as "%s%d" writes them), or -1.
std::int64_t IndexAfter(const KQString& name, const char* prefix) {
    // Accepts just the spelling AddIndexed produces, so each index has a single name:
    // "BulletImpact7" gives 7, while "BulletImpact07" and "BulletImpact7a" give -1.
    const std::size_t length = std::strlen(prefix);
    if (std::strncmp(name.CStr(), prefix, length) != 0) return -1;
    const char* digits = name.CStr() + length;
    // Without this test the bare prefix would skip the loop and pass as index 0.
    if (*digits == '\0') return -1;
    // Leading zeros are another name than "%d" writes.
    if (digits[0] == '0' && digits[1] != '\0') return -1;
    std::int64_t value = 0;
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9') return -1;
        value = value * 10 + (*c - '0');
        // Checked after each digit, so the value never exceeds 4294967295 before the next
        // multiplication and the 64-bit arithmetic cannot overflow, however long the digits run.
        if (value > 0xFFFFFFFFll) return -1;
    }
    return value;
}

// The longest prefix, "ExplosionGround", has 15 characters; with 10 digits and the terminator a
// name needs at most 26 of the 48 bytes.
void AddIndexed(KQXMLTag& root, const char* prefix, std::uint32_t index, const KQString& text) {
    char name[48];
    std::snprintf(name, sizeof name, "%s%u", prefix, index);
    KQDataValues::AddElement(root, name, text.CStr());
}

// Allocated once and never deleted, so references handed out by the getters stay valid even while
// other static objects are being destroyed at exit.
const KQString& EmptyText() {
    static const KQString* const kEmpty = new KQString;
    return *kEmpty;
}

}  // namespace

SpecialEffectsFile::SpecialEffectsFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

void SpecialEffectsFile::SetDefaults() {
    ResetVersion();
    mReserved[0] = 0;
    mReserved[1] = 0;
    for (std::uint32_t i = 0; i < kNumNamedEffects; ++i) mNamed[i] = kNamedEffects[i].mDefault;
    // Emptied before the defaults are added, since Add appends and a second call to SetDefaults
    // would otherwise double the list. The explosion lists below need the same.
    mBulletImpacts.Clear();
    for (const char* name : kBulletImpactDefaults) mBulletImpacts.Add(KQString(name));
    for (std::uint32_t medium = 0; medium < kNumMedia; ++medium) {
        mExplosions[medium].Clear();
        // Every explosion type of a medium starts with the same effect; the XML can then replace
        // them one by one.
        for (std::uint32_t i = 0; i < kNumExplosionTypes; ++i) mExplosions[medium].Add(KQString(kExplosionDefaults[medium]));
    }
    mComboEffects.Clear();
}

const char* SpecialEffectsFile::GetNamedEffectElement(std::uint32_t which) {
    return which < kNumNamedEffects ? kNamedEffects[which].mElement : "";
}

const KQString& SpecialEffectsFile::GetNamedEffect(std::uint32_t which) const {
    return which < kNumNamedEffects ? mNamed[which] : EmptyText();
}

const KQString& SpecialEffectsFile::GetBulletImpact(std::uint32_t surface) const {
    return surface < mBulletImpacts.Size() ? mBulletImpacts[surface] : EmptyText();
}

const KQString& SpecialEffectsFile::GetExplosion(Medium medium, std::uint32_t visualType) const {
    // The medium is tested first because it selects the list whose size the second test reads.
    if (medium >= kNumMedia || visualType >= mExplosions[medium].Size()) return EmptyText();
    return mExplosions[medium][visualType];
}

const KQString& SpecialEffectsFile::GetComboEffect(std::uint32_t index) const {
    return index < mComboEffects.Size() ? mComboEffects[index] : EmptyText();
}

void SpecialEffectsFile::SetNamedEffect(std::uint32_t which, const KQString& name) {
    if (which < kNumNamedEffects) mNamed[which] = name;
}

// Tries each element against all the name groups. An element missing from the file leaves the
// current value as it is, and when a named, impact or explosion element is repeated the last one
// wins.
void SpecialEffectsFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        for (std::uint32_t i = 0; i < kNumNamedEffects; ++i) {
            if (name == kNamedEffects[i].mElement) mNamed[i] = tag->GetContent();
        }
        const std::int64_t impact = IndexAfter(name, kBulletImpactPrefix);
        if (impact >= 0 && impact < kNumBulletImpacts) mBulletImpacts[static_cast<std::uint32_t>(impact)] = tag->GetContent();
        for (std::uint32_t medium = 0; medium < kNumMedia; ++medium) {
            const std::int64_t type = IndexAfter(name, kExplosionPrefixes[medium]);
            if (type >= 0 && type < kNumExplosionTypes) {
                mExplosions[medium][static_cast<std::uint32_t>(type)] = tag->GetContent();
            }
        }
        // A combo effect numbered up to the count read so far appends; a number further
        // ahead names no effect yet and is ignored.
        const std::int64_t combo = IndexAfter(name, kComboPrefix);
        // With two effects read, ComboEffect2 becomes the entry at index 2, while ComboEffect5 is
        // dropped. The test against 0 keeps out the -1 of names that are not combo effects.
        if (combo >= 0 && combo <= mComboEffects.Size()) mComboEffects.Add(tag->GetContent());
    }
}

void SpecialEffectsFile::WriteTags(KQXMLTag& root) const {
    for (std::uint32_t i = 0; i < kNumNamedEffects; ++i) {
        KQDataValues::AddElement(root, kNamedEffects[i].mElement, mNamed[i].CStr());
    }
    for (std::uint32_t i = 0; i < mBulletImpacts.Size(); ++i) AddIndexed(root, kBulletImpactPrefix, i, mBulletImpacts[i]);
    for (std::uint32_t medium = 0; medium < kNumMedia; ++medium) {
        for (std::uint32_t i = 0; i < mExplosions[medium].Size(); ++i) {
            AddIndexed(root, kExplosionPrefixes[medium], i, mExplosions[medium][i]);
        }
    }
    // Written in ascending order from 0, which ReadTags depends on: each number then equals the
    // count read so far, and the list comes back in the same order.
    for (std::uint32_t i = 0; i < mComboEffects.Size(); ++i) AddIndexed(root, kComboPrefix, i, mComboEffects[i]);
}
