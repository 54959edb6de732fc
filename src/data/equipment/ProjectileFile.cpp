#include "data/equipment/ProjectileFile.h"

#include <string>

#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"
#include "data/equipment/EquipmentTokens.h"

namespace {

constexpr const char* kReader = "ProjectileFile::Read";

}  // namespace

ProjectileFile::ProjectileFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

void ProjectileFile::SetDefaults() {
    ResetVersion();
    mType = kProjectileType_Ballistic;
    mNameToken.Clear();
    mInfoToken.Clear();
    mModelFileName.Clear();
    mWeight = 0.0f;
    mAirResistanceConstant = 0.0f;
    mDelayTime = 0.0f;
    mDetonateOnImpact = false;
    mInitialVelocity = 20.0f;
    mIconIndex = -1;
    mExplosion.SetDefaults();
}

void ProjectileFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        const KQString& text = tag->GetContent();
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "Type") {
            mType = KQDataValues::ReadInt(text);
        } else if (name == "NameToken") {
            mNameToken = text;
            KQDeriveInfoToken(mNameToken, mInfoToken);
        } else if (name == "InfoToken") {
            mInfoToken = text;
        } else if (name == "ModelFileName") {
            mModelFileName = text;
        } else if (name == "Weight") {
            mWeight = KQDataValues::ReadFloat(text);
        } else if (name == "AirResistanceConstant") {
            mAirResistanceConstant = KQDataValues::ReadFloat(text);
        } else if (name == "DetonateOnImpact") {
            mDetonateOnImpact = KQDataValues::ReadInt(text) != 0;
        } else if (name == "DelayTime") {
            mDelayTime = KQDataValues::ReadFloat(text);
        } else if (name == "InitialVelocity") {
            mInitialVelocity = KQDataValues::ReadFloat(text);
        } else if (!mExplosion.ReadElement(tag) && name == "IconNdx") {
            mIconIndex = KQDataValues::ReadInt(text);
        }
    }
}

void ProjectileFile::WriteTags(KQXMLTag& root) const {
    KQDataValues::AddFloat(root, "VersionNumber", mVersion, "%g");
    KQDataValues::AddInt(root, "Type", mType);
    KQDataValues::AddElement(root, "NameToken", mNameToken.CStr());
    KQDataValues::AddElement(root, "InfoToken", mInfoToken.CStr());
    KQDataValues::AddElement(root, "ModelFileName", mModelFileName.CStr());
    KQDataValues::AddFloat(root, "Weight", mWeight, "%g");
    KQDataValues::AddFloat(root, "AirResistanceConstant", mAirResistanceConstant, "%g");
    KQDataValues::AddElement(root, "DetonateOnImpact", mDetonateOnImpact ? "1" : "0");
    KQDataValues::AddFloat(root, "DelayTime", mDelayTime, "%g");
    KQDataValues::AddFloat(root, "InitialVelocity", mInitialVelocity, "%g");
    KQDataValues::AddInt(root, "IconNdx", mIconIndex);
    mExplosion.WriteXML(root);
}

void ProjectileFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    if (!KQHasBytes(in, 4, kReader)) return;
    std::int32_t type = 0;
    KQReadInt32(in, &type);
    if (!KQReadString(in, mNameToken, kReader) || !KQReadString(in, mInfoToken, kReader) ||
        !KQReadString(in, mModelFileName, kReader) || !KQHasBytes(in, 21, kReader)) {
        return;
    }
    std::uint8_t detonate = 0;
    KQReadFloat(in, &mWeight);
    KQReadFloat(in, &mAirResistanceConstant);
    KQReadFloat(in, &mDelayTime);
    KQReadByte(in, &detonate);
    KQReadFloat(in, &mInitialVelocity);
    KQReadInt32(in, &mIconIndex);
    mDetonateOnImpact = detonate != 0;
    mExplosion.Read(in);
    if (!in) return;
    if (type < 0 || type >= kNumberOfProjectileTypes) {
        KQFailStream(in, kReader, "projectile type out of range: ", std::to_string(type).c_str());
        return;
    }
    mType = type;
}

void ProjectileFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    const std::uint8_t detonate = mDetonateOnImpact ? 1 : 0;
    KQWriteInt32(out, &mType);
    KQString::WriteBinary(out, mNameToken);
    KQString::WriteBinary(out, mInfoToken);
    KQString::WriteBinary(out, mModelFileName);
    KQWriteFloat(out, &mWeight);
    KQWriteFloat(out, &mAirResistanceConstant);
    KQWriteFloat(out, &mDelayTime);
    KQWriteByte(out, &detonate);
    KQWriteFloat(out, &mInitialVelocity);
    KQWriteInt32(out, &mIconIndex);
    mExplosion.Write(out);
}

std::uint32_t ProjectileFile::GetStreamSize() const {
    return KQDataFile::GetStreamSize() + mNameToken.Length() + mInfoToken.Length() + mModelFileName.Length() +
           mExplosion.GetStreamSize() + 37;
}

void ProjectileFile::Print(std::ostream& out) const {
    out << std::string(58, '*') << '\n';
    out << "Projectile File: " << mFileName.CStr() << '\n';
    out << "Type: "
        << (mType == kProjectileType_Ballistic     ? "Ballistic"
            : mType == kProjectileType_DumbMissile ? "Dumb Missile"
                                                   : "Unknown type")
        << '\n';
    out << "Name Token: " << mNameToken.CStr() << '\n';
    out << "Info Token: " << mInfoToken.CStr() << '\n';
    out << "Model File Name: " << mModelFileName.CStr() << '\n';
    out << "Weight: " << mWeight << '\n';
    out << "Air Resistance constant: " << mAirResistanceConstant << '\n';
    out << "Delay Time: " << mDelayTime << '\n';
    out << "Detonate On Impact: " << (mDetonateOnImpact ? 1 : 0) << '\n';
    out << "Initial Velocity: " << mInitialVelocity << '\n';
    out << "Icon Index: " << mIconIndex << '\n';
    out << "Explosion Data: " << '\n';
    mExplosion.Print(out);
}
