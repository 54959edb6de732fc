#include "data/equipment/HandHeldItemFile.h"

#include <string>

#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"
#include "data/equipment/EquipmentTokens.h"

namespace {

constexpr const char* kReader = "HandHeldItemFile::Read";

}  // namespace

HandHeldItemFile::HandHeldItemFile() : KQDataFile(kCurrentVersion) { SetDefaults(); }

void HandHeldItemFile::SetDefaults() {
    ResetVersion();
    mNameToken.Clear();
    mInfoToken.Clear();
    mModelFileName.Clear();
    mWeight = 0.0f;
    mIconIndex = -1;
    mItemType = -1;
    mExplosion.SetDefaults();
}

void HandHeldItemFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        const KQString& text = tag->GetContent();
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "NameToken") {
            mNameToken = text;
            KQDeriveInfoToken(mNameToken, mInfoToken);
        } else if (name == "InfoToken") {
            mInfoToken = text;
        } else if (name == "ModelFileName") {
            mModelFileName = text;
        } else if (name == "Weight") {
            mWeight = KQDataValues::ReadFloat(text);
        } else if (name == "IconNdx") {
            mIconIndex = KQDataValues::ReadInt(text);
        } else if (name == "Type") {
            mItemType = KQDataValues::ReadInt(text);
        } else {
            mExplosion.ReadElement(tag);
        }
    }
}

void HandHeldItemFile::WriteTags(KQXMLTag& root) const {
    WriteVersion(root);
    KQDataValues::AddElement(root, "NameToken", mNameToken.CStr());
    KQDataValues::AddElement(root, "InfoToken", mInfoToken.CStr());
    KQDataValues::AddElement(root, "ModelFileName", mModelFileName.CStr());
    KQDataValues::AddFloat(root, "Weight", mWeight, "%f");
    KQDataValues::AddInt(root, "IconNdx", mIconIndex);
    KQDataValues::AddInt(root, "Type", mItemType);
    mExplosion.WriteXML(root);
}

void HandHeldItemFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    if (!KQReadString(in, mNameToken, kReader) || !KQReadString(in, mInfoToken, kReader) ||
        !KQReadString(in, mModelFileName, kReader) || !KQHasBytes(in, 12, kReader)) {
        return;
    }
    KQReadFloat(in, &mWeight);
    KQReadInt32(in, &mIconIndex);
    KQReadInt32(in, &mItemType);
    mExplosion.Read(in);
}

void HandHeldItemFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQString::WriteBinary(out, mNameToken);
    KQString::WriteBinary(out, mInfoToken);
    KQString::WriteBinary(out, mModelFileName);
    KQWriteFloat(out, &mWeight);
    KQWriteInt32(out, &mIconIndex);
    KQWriteInt32(out, &mItemType);
    mExplosion.Write(out);
}

std::uint32_t HandHeldItemFile::GetStreamSize() const {
    return KQDataFile::GetStreamSize() + mNameToken.Length() + mInfoToken.Length() + mModelFileName.Length() +
           mExplosion.GetStreamSize() + 24;
}

void HandHeldItemFile::Print(std::ostream& out) const {
    out << std::string(64, '*') << '\n';
    out << "Hand Held Item File: " << mFileName.CStr() << '\n';
    out << "Name Token: " << mNameToken.CStr() << '\n';
    out << "Info Token: " << mInfoToken.CStr() << '\n';
    out << "Model Filename: " << mModelFileName.CStr() << '\n';
    out << "Weight: " << mWeight << '\n';
    out << "Icon Index: " << mIconIndex << '\n';
    out << "Hand Held Item Type: " << mItemType << '\n';
    out << "Explosion Data: " << '\n';
    mExplosion.Print(out);
    out << std::string(64, '*') << '\n';
}
