/*
 * Resets, loads, saves, streams and prints a hand-held item from one field list, ListFields, which
 * each form runs with its own field handler. The explosion data stays outside that list: it
 * follows the fields in XML output, binary and the debug listing, while XML input offers it the
 * elements no field has claimed. In binary the base class part comes first, then the fields, then
 * the explosion.
 */
#include "data/equipment/HandHeldItemFile.h"

#include <string>

#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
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

// The order of the calls is the binary order, so moving or inserting a field changes how existing
// streams are read.
template <typename Self, typename Fields>
void HandHeldItemFile::ListFields(Self& self, Fields& fields) {
    fields.Version(self.mVersion, "%f");
    fields.Text("NameToken", "Name Token: ", self.mNameToken);
    fields.Text("InfoToken", "Info Token: ", self.mInfoToken);
    fields.Text("ModelFileName", "Model Filename: ", self.mModelFileName);
    fields.Float("Weight", "Weight: ", self.mWeight, "%f");
    fields.Int("IconNdx", "Icon Index: ", self.mIconIndex);
    fields.Int("Type", "Hand Held Item Type: ", self.mItemType);
}

void HandHeldItemFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
        // Runs as soon as the name token is read, so an InfoToken element further down the file
        // still replaces the derived text.
        if (fields.Took("NameToken")) KQDeriveInfoToken(mNameToken, mInfoToken);
        if (!fields.Matched()) mExplosion.ReadElement(tag, GetDataClassName(), GetReadName());
    }
}

void HandHeldItemFile::WriteTags(KQXMLTag& root) const {
    KQWriteFields(*this, root);
    mExplosion.WriteXML(root);
}

void HandHeldItemFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    KQReadFields(*this, in, kReader);
    mExplosion.Read(in);
}

void HandHeldItemFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQWriteFields(*this, out);
    mExplosion.Write(out);
}

// Adds the same three parts that Write emits; a part added to one must be added to the other.
std::uint32_t HandHeldItemFile::GetStreamSize() const {
    return KQDataFile::GetStreamSize() + KQFieldBytes(*this) + mExplosion.GetStreamSize();
}

void HandHeldItemFile::Print(std::ostream& out) const {
    out << std::string(64, '*') << '\n';
    out << "Hand Held Item File: " << mFileName.CStr() << '\n';
    KQPrintFields(*this, out);
    out << "Explosion Data: " << '\n';
    mExplosion.Print(out);
    out << std::string(64, '*') << '\n';
}
