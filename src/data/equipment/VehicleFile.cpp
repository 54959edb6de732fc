/*
 * Loads, saves, sizes and prints one vehicle record in XML and binary form. Two shared field
 * lists, one for what precedes the weapons and one for what follows, are run against a reader,
 * writer, sizer or printer object, so those paths agree on names and order. The weapon entries
 * between them are handled by hand in each path. The XML reader goes by element name but needs the
 * weapon count before the weapons, while the binary reader depends on position alone.
 */
#include "data/equipment/VehicleFile.h"

#include <string>

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

namespace {

constexpr const char* kReader = "VehicleFile::Read";
// The index is the vehicle type number: 1 is "Truck", 10 is "Mini-Mission Tank", and 0 has an
// empty name. Inserting a name in the middle would rename the types stored in existing files.
constexpr const char* kTypeNames[kNumberOfVehicleTypes] = {
    "",    "Truck", "Tank", "APC", "AA", "Helicopter", "Jet", "Mini-Mission Humvee", "Mini-Mission Helicopter",
    "Mini-Mission Stryker", "Mini-Mission Tank"};
// The order matches the indices of mTurretAngles, and the strings are the XML element names, so a
// renamed one no longer picks up its angle from existing XML files.
constexpr const char* kTurretElements[4] = {"MinVertAngleMMTurret", "MaxVertAngleMMTurret", "MinHorizAngleMMTurret",
                                            "MaxHorizAngleMMTurret"};
// A weapon entry's fewest bytes: its type and its name's length.
constexpr std::uint32_t kWeaponMinBytes = 4 + kStringMinBytes;

}  // namespace

VehicleFile::VehicleFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

// The header's member initialisers repeat these numbers, but the constructor calls this method, so
// the values here are the ones a new object ends up with.
void VehicleFile::SetDefaults() {
    ResetVersion();
    mType = kNumberOfVehicleTypes;
    mModelName.Clear();
    mTreadsFile.Clear();
    mWeapons.Clear();
    mBodyMass = 1000.0f;
    mMinKillEnergyToDamage = 100.0f;
    mKillEnergyForDeath = 10000.0f;
    for (float& angle : mTurretAngles) angle = 0.0f;
}

// The type is signed, so both ends are checked: -1 and 11, the value for none, give the empty
// string instead of an index outside the table.
const char* VehicleFile::GetTypeName(std::int32_t type) {
    return type >= 0 && type < kNumberOfVehicleTypes ? kTypeNames[type] : "";
}

const VehicleWeaponEntry& VehicleFile::GetWeapon(std::uint32_t index) const {
    static const VehicleWeaponEntry kNone;
    if (index >= mWeapons.Size()) {
        KQASSERT(index < mWeapons.Size());
        return kNone;
    }
    return mWeapons[index];
}

void VehicleFile::AddWeapon(std::int32_t weaponType, const KQString& fileName) {
    VehicleWeaponEntry entry;
    entry.mWeaponType = weaponType;
    entry.mFileName = fileName;
    mWeapons.Add(entry);
}

// ------------------------------------------------------------------------- stored fields

template <typename Self, typename Fields>
void VehicleFile::ListHeadFields(Self& self, Fields& fields) {
    // Self is const when writing and non-const when reading, so one list serves both directions.
    // The order of the calls is also the binary layout; moving a line would make existing binary
    // files read wrongly.
    fields.Version(self.mVersion, "%f");
    fields.Enum("Type", "Vehicle Type: ", self.mType,
                KQEnumRange{kNumberOfVehicleTypes, kNumberOfVehicleTypes, &VehicleFile::GetTypeName});
    fields.Text("ModelName", "Filename: ", self.mModelName);
    fields.Text("TreadsFile", "Treads Filename: ", self.mTreadsFile);
}

template <typename Self, typename Fields>
void VehicleFile::ListTailFields(Self& self, Fields& fields) {
    fields.Float("BodyMass", "Body Mass", self.mBodyMass, "%g");
    fields.Float("MinKillEnergyToDamage", "Min kill energy to damage: ", self.mMinKillEnergyToDamage, "%g");
    fields.Float("KillEnergyForDeath", "Kill energy for death: ", self.mKillEnergyForDeath, "%g");
    for (std::uint32_t i = 0; i < 4; ++i) fields.Float(kTurretElements[i], nullptr, self.mTurretAngles[i], "%g");
}

// ------------------------------------------------------------------------- XML form

void VehicleFile::ReadTags(const KQXMLTag& root) {
    // "Weapon" elements fill the entries "WeaponCount" made, in order; one before the
    // count or beyond it has no entry and is ignored.
    std::uint32_t weaponIndex = 0;
    const KQEnumRange weaponTypes{kNumberWeaponTypes, kNumberWeaponTypes};
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        // Each element is offered to both lists; names that neither list knows go on to the weapon
        // cases below.
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListHeadFields(*this, fields);
        ListTailFields(*this, fields);
        if (fields.Matched()) continue;
        const KQString& name = tag->GetName();
        if (name == "WeaponCount") {
            const KQString& text = tag->GetContent();
            const std::int32_t count = KQDataValues::ReadInt(text);
            // A negative count becomes zero before the cast, since -1 as an unsigned number would
            // exceed four billion and end up as 64 entries.
            std::uint32_t entries = count > 0 ? static_cast<std::uint32_t>(count) : 0;
            if (entries > kMaxWeapons) {
                LogLine("weapon count above the most a vehicle holds: ", text.CStr());
                entries = kMaxWeapons;
            }
            mWeapons.Clear();
            mWeapons.Resize(entries);
        } else if (name == "Weapon") {
            if (weaponIndex < mWeapons.Size()) {
                VehicleWeaponEntry& entry = mWeapons[weaponIndex];
                entry.mFileName = KQDataValues::Attribute(*tag, "WeaponFilename", entry.mFileName);
                // Without this attribute the entry keeps its type, so a missing type is not taken
                // for a number, where 0 would mean a gun.
                if (KQDataValues::HasAttribute(*tag, "WeaponType")) {
                    KQFieldXMLReader::ReadEnum(KQDataValues::ReadInt(KQDataValues::Attribute(*tag, "WeaponType")),
                                               entry.mWeaponType, weaponTypes, GetDataClassName(), GetReadName(),
                                               "WeaponType");
                }
            }
            ++weaponIndex;
        }
    }
}

void VehicleFile::WriteTags(KQXMLTag& root) const {
    KQFieldXMLWriter fields(root);
    ListHeadFields(*this, fields);
    // The count has to precede the weapons: ReadTags makes the entries when it meets the count and
    // drops a weapon element seen earlier.
    KQDataValues::AddInt(root, "WeaponCount", static_cast<std::int32_t>(mWeapons.Size()));
    for (const VehicleWeaponEntry& entry : mWeapons) {
        KQXMLTag* weapon = KQDataValues::AddElement(root, "Weapon");
        if (!weapon) continue;
        KQDataValues::AddIntAttribute(*weapon, "WeaponType", entry.mWeaponType);
        weapon->AddAttribute("WeaponFilename", entry.mFileName.CStr());
    }
    ListTailFields(*this, fields);
}

// ------------------------------------------------------------------------- binary form

void VehicleFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    KQFieldBinaryReader fields(in, kReader);
    ListHeadFields(*this, fields);
    std::uint32_t count = 0;
    if (!in || !KQReadCount(in, count, kWeaponMinBytes, kReader)) return;
    // The XML reader cuts a long list to 64, but here the stream has to fail: after 64 of 65
    // entries, the tail fields would be read from the bytes of the last weapon.
    if (count > kMaxWeapons) {
        KQFailStream(in, kReader, "weapon count above the most a vehicle holds: ", std::to_string(count).c_str());
        return;
    }
    mWeapons.Clear();
    if (!mWeapons.Resize(count)) return;
    const KQEnumRange weaponTypes{kNumberWeaponTypes, kNumberWeaponTypes};
    for (VehicleWeaponEntry& entry : mWeapons) {
        fields.Enum(nullptr, "WeaponType", entry.mWeaponType, weaponTypes);
        fields.AttributeText(nullptr, "WeaponFilename", entry.mFileName);
    }
    ListTailFields(*this, fields);
}

void VehicleFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQFieldBinaryWriter fields(out);
    ListHeadFields(*this, fields);
    const std::uint32_t count = mWeapons.Size();
    KQWriteUInt32(out, &count);
    for (const VehicleWeaponEntry& entry : mWeapons) {
        fields.Int(nullptr, nullptr, entry.mWeaponType);
        fields.Text(nullptr, nullptr, entry.mFileName);
    }
    ListTailFields(*this, fields);
}

// Follows Write step by step: base part, head fields, a 32-bit count, each weapon's type and name,
// tail fields. A field added by hand to only one of the two makes the reported size differ from
// the bytes written.
std::uint32_t VehicleFile::GetStreamSize() const {
    KQFieldSizer fields;
    ListHeadFields(*this, fields);
    fields.UInt(nullptr, nullptr, mWeapons.Size());
    for (const VehicleWeaponEntry& entry : mWeapons) {
        fields.Int(nullptr, nullptr, entry.mWeaponType);
        fields.Text(nullptr, nullptr, entry.mFileName);
    }
    ListTailFields(*this, fields);
    return KQDataFile::GetStreamSize() + fields.Bytes();
}

void VehicleFile::Print(std::ostream& out) const {
    out << std::string(47, '*') << '\n';
    out << "Vehicle File: " << mFileName.CStr() << '\n';
    KQFieldPrinter fields(out);
    ListHeadFields(*this, fields);
    out << std::string(29, '-') << '\n';
    out << "Weapons: " << '\n';
    for (const VehicleWeaponEntry& entry : mWeapons) {
        out << entry.mFileName.CStr()
            << (entry.mWeaponType == kVehicleWeapon_Firearm      ? ", Firearm weapon"
                : entry.mWeaponType == kVehicleWeapon_Projectile ? ", Projectile weapon"
                                                                 : ", Unknown weapon")
            << '\n';
    }
    ListTailFields(*this, fields);
}
