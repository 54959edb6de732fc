#include "data/equipment/VehicleFile.h"

#include <string>

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

namespace {

constexpr const char* kReader = "VehicleFile::Read";
constexpr const char* kTypeNames[kNumberOfVehicleTypes] = {
    "",    "Truck", "Tank", "APC", "AA", "Helicopter", "Jet", "Mini-Mission Humvee", "Mini-Mission Helicopter",
    "Mini-Mission Stryker", "Mini-Mission Tank"};
constexpr const char* kTurretElements[4] = {"MinVertAngleMMTurret", "MaxVertAngleMMTurret", "MinHorizAngleMMTurret",
                                            "MaxHorizAngleMMTurret"};
// A weapon entry's fewest bytes: its type and its name's length.
constexpr std::uint32_t kWeaponMinBytes = 4 + kStringMinBytes;

}  // namespace

VehicleFile::VehicleFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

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

// ------------------------------------------------------------------------- XML form

void VehicleFile::ReadTags(const KQXMLTag& root) {
    // "Weapon" elements fill the entries "WeaponCount" made, in order; one before the
    // count or beyond it has no entry and is ignored.
    std::uint32_t weaponIndex = 0;
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        const KQString& text = tag->GetContent();
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "ModelName") {
            mModelName = text;
        } else if (name == "TreadsFile") {
            mTreadsFile = text;
        } else if (name == "Type") {
            mType = KQDataValues::ReadInt(text);
        } else if (name == "WeaponCount") {
            const std::int32_t count = KQDataValues::ReadInt(text);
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
                for (std::uint32_t i = 0; i < tag->GetNumAttributes(); ++i) {
                    const KQXMLAttribute& attribute = tag->GetAttribute(i);
                    if (attribute.GetName() == "WeaponType") {
                        entry.mWeaponType = KQDataValues::ReadInt(attribute.GetValue());
                    } else if (attribute.GetName() == "WeaponFilename") {
                        entry.mFileName = attribute.GetValue();
                    }
                }
            }
            ++weaponIndex;
        } else if (name == "BodyMass") {
            mBodyMass = KQDataValues::ReadFloat(text);
        } else if (name == "MinKillEnergyToDamage") {
            mMinKillEnergyToDamage = KQDataValues::ReadFloat(text);
        } else if (name == "KillEnergyForDeath") {
            mKillEnergyForDeath = KQDataValues::ReadFloat(text);
        } else {
            for (std::uint32_t i = 0; i < 4; ++i) {
                if (name == kTurretElements[i]) mTurretAngles[i] = KQDataValues::ReadFloat(text);
            }
        }
    }
}

void VehicleFile::WriteTags(KQXMLTag& root) const {
    WriteVersion(root);
    KQDataValues::AddInt(root, "Type", mType);
    KQDataValues::AddElement(root, "ModelName", mModelName.CStr());
    KQDataValues::AddElement(root, "TreadsFile", mTreadsFile.CStr());
    KQDataValues::AddInt(root, "WeaponCount", static_cast<std::int32_t>(mWeapons.Size()));
    for (const VehicleWeaponEntry& entry : mWeapons) {
        KQXMLTag* weapon = KQDataValues::AddElement(root, "Weapon");
        if (!weapon) continue;
        KQDataValues::AddIntAttribute(*weapon, "WeaponType", entry.mWeaponType);
        weapon->AddAttribute("WeaponFilename", entry.mFileName.CStr());
    }
    KQDataValues::AddFloat(root, "BodyMass", mBodyMass, "%g");
    KQDataValues::AddFloat(root, "MinKillEnergyToDamage", mMinKillEnergyToDamage, "%g");
    KQDataValues::AddFloat(root, "KillEnergyForDeath", mKillEnergyForDeath, "%g");
    for (std::uint32_t i = 0; i < 4; ++i) KQDataValues::AddFloat(root, kTurretElements[i], mTurretAngles[i], "%g");
}

// ------------------------------------------------------------------------- binary form

void VehicleFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    if (!KQHasBytes(in, 4, kReader)) return;
    std::int32_t type = 0;
    KQReadInt32(in, &type);
    mType = type >= 0 && type < kNumberOfVehicleTypes ? type : kNumberOfVehicleTypes;
    if (!KQReadString(in, mModelName, kReader) || !KQReadString(in, mTreadsFile, kReader)) return;
    std::uint32_t count = 0;
    if (!KQReadCount(in, count, kWeaponMinBytes, kReader)) return;
    mWeapons.Clear();
    if (!mWeapons.Resize(count)) return;
    for (VehicleWeaponEntry& entry : mWeapons) {
        if (!KQHasBytes(in, 4, kReader)) return;
        std::int32_t weaponType = 0;
        KQReadInt32(in, &weaponType);
        entry.mWeaponType = weaponType >= 0 && weaponType < kNumberWeaponTypes ? weaponType : kNumberWeaponTypes;
        if (!KQReadString(in, entry.mFileName, kReader)) return;
    }
    if (!KQHasBytes(in, 28, kReader)) return;
    KQReadFloat(in, &mBodyMass);
    KQReadFloat(in, &mMinKillEnergyToDamage);
    KQReadFloat(in, &mKillEnergyForDeath);
    for (float& angle : mTurretAngles) KQReadFloat(in, &angle);
}

void VehicleFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQWriteInt32(out, &mType);
    KQString::WriteBinary(out, mModelName);
    KQString::WriteBinary(out, mTreadsFile);
    const std::uint32_t count = mWeapons.Size();
    KQWriteUInt32(out, &count);
    for (const VehicleWeaponEntry& entry : mWeapons) {
        KQWriteInt32(out, &entry.mWeaponType);
        KQString::WriteBinary(out, entry.mFileName);
    }
    KQWriteFloat(out, &mBodyMass);
    KQWriteFloat(out, &mMinKillEnergyToDamage);
    KQWriteFloat(out, &mKillEnergyForDeath);
    for (const float& angle : mTurretAngles) KQWriteFloat(out, &angle);
}

std::uint32_t VehicleFile::GetStreamSize() const {
    std::uint32_t size = KQDataFile::GetStreamSize() + 16 + mModelName.Length() + mTreadsFile.Length();
    for (const VehicleWeaponEntry& entry : mWeapons) size += 8 + entry.mFileName.Length();
    return size + 28;
}

void VehicleFile::Print(std::ostream& out) const {
    out << std::string(47, '*') << '\n';
    out << "Vehicle File: " << mFileName.CStr() << '\n';
    out << "Vehicle Type: " << GetTypeName(mType) << '\n';
    out << "Filename: " << mModelName.CStr() << '\n';
    out << "Treads Filename: " << mTreadsFile.CStr() << '\n';
    out << std::string(29, '-') << '\n';
    out << "Weapons: " << '\n';
    for (const VehicleWeaponEntry& entry : mWeapons) {
        out << entry.mFileName.CStr()
            << (entry.mWeaponType == kVehicleWeapon_Firearm      ? ", Firearm weapon"
                : entry.mWeaponType == kVehicleWeapon_Projectile ? ", Projectile weapon"
                                                                 : ", Unknown weapon")
            << '\n';
    }
    out << "Body Mass" << mBodyMass << '\n';
    out << "Min kill energy to damage: " << mMinKillEnergyToDamage << '\n';
    out << "Kill energy for death: " << mKillEnergyForDeath << '\n';
}
