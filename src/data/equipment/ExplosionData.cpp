/*
 * Stores, prints and evaluates one blast record. Two field lists drive the storage: ListXMLFields
 * serves ReadElement and WriteXML, and ListFields serves the binary Read, Write and GetStreamSize,
 * so editing a list changes both directions together. The coefficient sets stand outside the XML
 * list, because ReadCoefficients and a loop in WriteXML handle them by index. The helpers at the
 * top pair each name table with struct members by position, and the loops of both forms depend on
 * that pairing. GetKillEnergy builds on the result of GetVelocity.
 */
#include "data/equipment/ExplosionData.h"

#include <cmath>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

namespace {

constexpr const char* kReader = "ExplosionData::Read";

// Indexed directly by the stored visual type, so the order is part of the file format. Raising
// kNumberOfVisualTypes without adding a name leaves a null entry, which GetVisualTypeName would
// return; it also widens the range that IsVisualType and both Enum fields accept.
constexpr const char* kVisualTypeNames[ExplosionData::kNumberOfVisualTypes] = {
    "No visual",  "Frag Grenade", "AT4 Missile", "Claymore", "Helo Rocket",      "Hellfire Missile", "Dumb Bomb",
    "Napalm",     "Mortar 60mm",  "Mortar 81mm", "WP Shell", "105 mm Artillery", "Cluster",          "Katyusha"};

constexpr int kZoneValues = 5;
constexpr const char* kZoneNames[kZoneValues] = {"ZoneNearHalfHeight", "ZoneNearHalfWidth", "ZoneFarHalfHeight",
                                                 "ZoneFarHalfWidth", "ZoneLength"};

// Maps a position in kZoneNames to its member, so index 1 is ZoneNearHalfWidth and mNearHalfWidth.
// The cases and the table must keep the same order, or values land under the wrong names. The
// default case takes index 4, and callers stay below kZoneValues.
float& ZoneField(ExplosionZone& zone, int index) {
    switch (index) {
        case 0: return zone.mNearHalfHeight;
        case 1: return zone.mNearHalfWidth;
        case 2: return zone.mFarHalfHeight;
        case 3: return zone.mFarHalfWidth;
        default: return zone.mLength;
    }
}

// Lets the field lists run over a const record when writing or sizing. The cast only reuses the
// switch above; the result is const again, so nothing is changed through it.
const float& ZoneField(const ExplosionZone& zone, int index) {
    return ZoneField(const_cast<ExplosionZone&>(zone), index);
}
float ZoneValue(const ExplosionZone& zone, int index) { return ZoneField(zone, index); }

constexpr int kCoefficientValues = 5;
constexpr const char* kCoefficientNames[kCoefficientValues] = {"CombatCoefficientV0", "CombatCoefficientV1",
                                                               "CombatCoefficientV2", "CombatCoefficientK1",
                                                               "CombatCoefficientK2"};

// The same pairing for kCoefficientNames: index 0 to 2 are V0 to V2, 3 is K1 and the default case
// is K2.
float& CoefficientField(CombatCoefficients& set, int index) {
    switch (index) {
        case 0: return set.mV0;
        case 1: return set.mV1;
        case 2: return set.mV2;
        case 3: return set.mK1;
        default: return set.mK2;
    }
}

const float& CoefficientField(const CombatCoefficients& set, int index) {
    return CoefficientField(const_cast<CombatCoefficients&>(set), index);
}
float CoefficientValue(const CombatCoefficients& set, int index) { return CoefficientField(set, index); }

bool IsVisualType(std::int32_t type) { return type >= 0 && type < ExplosionData::kNumberOfVisualTypes; }

}  // namespace

const char* ExplosionData::GetVisualTypeName(std::int32_t type) {
    return IsVisualType(type) ? kVisualTypeNames[type] : "Unknown";
}

bool ExplosionData::SetVisualType(std::int32_t type) {
    if (!IsVisualType(type)) return false;
    mVisualType = type;
    return true;
}

// ------------------------------------------------------------------------- XML form

template <typename Self, typename Fields>
void ExplosionData::ListXMLFields(Self& self, Fields& fields) {
    // Known at compile time from the kind of field list, so one function can both read and write
    // while treating the directional part differently.
    constexpr bool kWriting = Fields::kForm == KQFieldForm::XMLWrite;
    const auto readVersion = [](const KQString& text, std::uint32_t& version) {
        // The conversion wraps a negative number instead of refusing it: "-1" becomes 4294967295.
        version = static_cast<std::uint32_t>(KQDataValues::ReadInt(text));
    };
    const auto versionText = [](std::uint32_t version) { return KQString(std::to_string(version).c_str()); };
    fields.Via("ExplosionDataVersion", nullptr, self.mVersion, readVersion, versionText);
    fields.Enum("VisualExplosionType", nullptr, self.mVisualType, KQEnumRange{kNumberOfVisualTypes});
    fields.Flag("IsDirectional", nullptr, self.mIsDirectional, KQFlagStyle::TrueFalse);
    fields.Float("DamageThroughWalls", nullptr, self.mDamageThroughWalls);
    fields.Float("BlastRadius", nullptr, self.mBlastRadius);
    // The back blast and the zones only of a directional explosion.
    if (kWriting && !self.mIsDirectional) return;
    // Reading gets here for a blast that is not directional too, so zone elements are accepted
    // even when they stand before "IsDirectional" in the file.
    fields.Float("BackBlastRadius", nullptr, self.mBackBlastRadius);
    // Returns a callback that lists the five values inside a zone's own element. It holds the zone
    // by reference, which works because the zone is a member of the record and outlives the call.
    const auto listZone = [](auto& zone) {
        return [&zone](auto& values) {
            for (int i = 0; i < kZoneValues; ++i) values.Float(kZoneNames[i], nullptr, ZoneField(zone, i));
        };
    };
    fields.Section("FrontZone", listZone(self.mFrontZone));
    fields.Section("BackZone", listZone(self.mBackZone));
}

// Offers a single element to the whole XML list, so the owner can pass its children in any order
// and use the result to tell whether the element belonged here. Coefficient elements are taken out
// first because their meaning depends on an index among their children. A null tag gives false.
bool ExplosionData::ReadElement(const KQXMLTag* tag, const char* who, const KQString& file) {
    if (!tag) return false;
    if (tag->GetName() == "CombatCoefficient") {
        ReadCoefficients(*tag, who, file);
        return true;
    }
    KQFieldXMLReader fields(*tag, who, file);
    ListXMLFields(*this, fields);
    // A radius read keeps its square in step.
    if (fields.Took("BlastRadius")) SetBlastRadius(mBlastRadius);
    // ListXMLFields writes straight to the member, past the setter. Passing the value through the
    // setter afterwards gives a radius of 3 its square of 9.
    if (fields.Took("BackBlastRadius")) SetBackBlastRadius(mBackBlastRadius);
    return fields.Matched();
}

void ExplosionData::ReadCoefficients(const KQXMLTag& coefficientTag, const char* who, const KQString& file) {
    // Values before any index assert and go to set 0; values under an index outside 0 to 3
    // are dropped.
    CombatCoefficients* set = &mCoefficients[0];
    // Records that an index was seen, not that it was valid.
    bool indexFound = false;
    for (const KQXMLTag* child = coefficientTag.GetFirstChild(); child; child = child->GetNext()) {
        if (child->GetName() == "CombatCoefficientIndex") {
            const std::int32_t index = KQDataValues::ReadInt(child->GetContent());
            // The index steers the values that follow it until the next index. Index 2 and then V0
            // of 10 sets mV0 of set 2; index 4 makes the pointer null, so later values are skipped
            // until a valid index comes.
            set = index >= 0 ? EditCoefficients(static_cast<std::uint32_t>(index)) : nullptr;
            indexFound = true;
            continue;
        }
        for (int i = 0; i < kCoefficientValues; ++i) {
            if (set && child->GetName() == kCoefficientNames[i]) {
                KQASSERT(indexFound);
                KQFieldXMLReader::ReadFinite(child->GetContent(), CoefficientField(*set, i), who, file,
                                             kCoefficientNames[i]);
            }
        }
    }
}

void ExplosionData::WriteXML(KQXMLTag& parent) const {
    KQFieldXMLWriter fields(parent);
    ListXMLFields(*this, fields);
    // A blast that is not directional writes set 0 alone, so sets 1 to 3 do not survive an XML
    // round trip in that case, while the binary form holds all four.
    const std::uint32_t sets = mIsDirectional ? kNumberOfCoefficientSets : 1;
    for (std::uint32_t s = 0; s < sets; ++s) {
        KQXMLTag* setTag = KQDataValues::AddElement(parent, "CombatCoefficient");
        if (!setTag) continue;
        // The index goes before the values because ReadCoefficients applies it only to the
        // elements after it.
        KQDataValues::AddInt(*setTag, "CombatCoefficientIndex", static_cast<std::int32_t>(s));
        for (int i = 0; i < kCoefficientValues; ++i) {
            KQDataValues::AddFloat(*setTag, kCoefficientNames[i], CoefficientValue(mCoefficients[s], i));
        }
    }
}

// ------------------------------------------------------------------------- binary form

template <typename Self, typename Fields>
void ExplosionData::ListFields(Self& self, Fields& fields) {
    // The order of these calls is the binary layout: moving, adding or dropping one makes existing
    // data unreadable. The size is fixed at 4 + 1 + 4 bytes and 35 floats, 149 in all, whether or
    // not the blast is directional.
    fields.UInt(nullptr, nullptr, self.mVersion);
    fields.Flag(nullptr, nullptr, self.mIsDirectional, KQFlagStyle::Number);
    fields.Enum(nullptr, "VisualExplosionType", self.mVisualType, KQEnumRange{kNumberOfVisualTypes});
    fields.Float(nullptr, nullptr, self.mBlastRadius);
    fields.Float(nullptr, nullptr, self.mBlastRadiusSquared);
    for (auto* zone : {&self.mFrontZone, &self.mBackZone}) {
        for (int i = 0; i < kZoneValues; ++i) fields.Float(nullptr, kZoneNames[i], ZoneField(*zone, i));
    }
    fields.Float(nullptr, nullptr, self.mBackBlastRadius);
    // Both squares are stored beside their radii and taken from the stream as they are, not worked
    // out again.
    fields.Float(nullptr, nullptr, self.mBackBlastRadiusSquared);
    fields.Float(nullptr, nullptr, self.mDamageThroughWalls);
    for (auto& set : self.mCoefficients) {
        for (int i = 0; i < kCoefficientValues; ++i) {
            fields.Float(nullptr, kCoefficientNames[i], CoefficientField(set, i));
        }
    }
}

void ExplosionData::Read(std::istream& in) {
    // The whole record is there before any of it is taken.
    if (!KQHasBytes(in, GetStreamSize(), kReader)) return;
    KQReadFields(*this, in, kReader);
}

void ExplosionData::Write(std::ostream& out) const { KQWriteFields(*this, out); }

std::uint32_t ExplosionData::GetStreamSize() const { return KQFieldBytes(*this); }

void ExplosionData::Print(std::ostream& out) const {
    out << std::string(42, '-') << '\n';
    out << "Explosion data: " << '\n';
    out << "Version: " << mVersion << '\n';
    out << "IsDirectional: " << (mIsDirectional ? 1 : 0) << '\n';
    out << "Visual Explosion Type: " << GetVisualTypeName(mVisualType) << '\n';
    out << "Damage through walls multiplier: " << mDamageThroughWalls << '\n';
    out << "Blast Radius: " << mBlastRadius << '\n';
    out << "Blast Radius sq'd: " << mBlastRadiusSquared << '\n';
    out << "Back Blast Radius: " << mBackBlastRadius << '\n';
    out << "Back Blast Radius sq'd: " << mBackBlastRadiusSquared << '\n';
    const char* zoneLabels[2] = {"Front zone ", "Back zone "};
    const char* valueLabels[kZoneValues] = {"near half height: ", "near half width: ", "far half height: ",
                                            "far half width: ", "length: "};
    const ExplosionZone* zones[2] = {&mFrontZone, &mBackZone};
    for (int z = 0; z < 2; ++z) {
        for (int i = 0; i < kZoneValues; ++i) out << zoneLabels[z] << valueLabels[i] << ZoneValue(*zones[z], i) << '\n';
    }
    const char* coefficientLabels[kCoefficientValues] = {"Velocity Coefficients - 0: ", "Velocity Coefficient - 1: ",
                                                         "Velocity Coefficient - 2: ", "Kill Coefficient - 1: ",
                                                         "Kill Coefficient - 2: "};
    for (int i = 0; i < kCoefficientValues; ++i) {
        out << coefficientLabels[i];
        // Each output line holds one coefficient across all four sets, so the sets can be compared
        // side by side; a blast that is not directional shows its unused sets as well.
        for (const CombatCoefficients& set : mCoefficients) out << CoefficientValue(set, i) << "; ";
        out << '\n';
    }
}

float ExplosionData::GetVelocity(std::uint32_t set, float distance) const {
    const std::uint32_t sets = mIsDirectional ? kNumberOfCoefficientSets : 1;
    KQASSERT_TEXT(set < sets, "index >= (UInt32)0 && index < (UInt32) (IsDirectional() ? 4 : 1)");
    // The fallback repeats the asserted condition, so the index stays within the array even when
    // the assertion lets execution go on.
    const CombatCoefficients& c = mCoefficients[set < sets ? set : 0];
    // With V0 = 100, V1 = -2 and V2 = 0, a distance of 10 gives a velocity of 80.
    return c.mV0 + c.mV1 * distance + c.mV2 * distance * distance;
}

float ExplosionData::GetKillEnergy(std::uint32_t set, float distance) const {
    const std::uint32_t sets = mIsDirectional ? kNumberOfCoefficientSets : 1;
    const CombatCoefficients& c = mCoefficients[set < sets ? set : 0];
    // GetVelocity gets the set as the caller gave it, so a set out of range asserts there, and
    // both functions then fall back to set 0. A velocity of 80 with K1 = 0.5 and K2 = 0.01 gives
    // 40 + 64 = 104.
    const float v = GetVelocity(set, distance);
    return c.mK1 * v + c.mK2 * v * v;
}
