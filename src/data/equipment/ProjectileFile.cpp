/*
 * Defines how a projectile is reset, read, written and listed, in XML and in binary. ListFields
 * names the stored values once and each form runs it with its own field handler. The explosion
 * data is handled apart from the list, after the fields in every output, and in XML input it
 * receives the elements that match no field. Read, Write and GetStreamSize share one sequence of
 * base class, fields and explosion, and have to change together.
 */
#include "data/equipment/ProjectileFile.h"

#include <string>

#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataValues.h"
#include "data/equipment/EquipmentTokens.h"

namespace {

constexpr const char* kReader = "ProjectileFile::Read";

}  // namespace

// A virtual call made in a constructor stops at this class, so a derived class would have to apply
// its own defaults.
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

// Handed to the Type field's range in ListFields as well, so it has to accept numbers outside the
// enum: -1 or 2 gives "Unknown type".
const char* ProjectileFile::GetTypeName(std::int32_t type) {
    return type == kProjectileType_Ballistic     ? "Ballistic"
           : type == kProjectileType_DumbMissile ? "Dumb Missile"
                                                 : "Unknown type";
}

template <typename Self, typename Fields>
void ProjectileFile::ListFields(Self& self, Fields& fields) {
    fields.Version(self.mVersion, "%g");
    // The range is built from the count of types, 2, which leaves 0 and 1 as the accepted values.
    // A new type needs its enum entry before the count and a name in GetTypeName.
    fields.Enum("Type", "Type: ", self.mType, KQEnumRange{kNumberOfProjectileTypes, -1, &GetTypeName});
    fields.Text("NameToken", "Name Token: ", self.mNameToken);
    fields.Text("InfoToken", "Info Token: ", self.mInfoToken);
    fields.Text("ModelFileName", "Model File Name: ", self.mModelFileName);
    fields.Float("Weight", "Weight: ", self.mWeight, "%g");
    fields.Float("AirResistanceConstant", "Air Resistance constant: ", self.mAirResistanceConstant, "%g");
    // The XML form has the impact flag before the delay.
    if constexpr (Fields::kForm == KQFieldForm::XMLWrite) {
        fields.Flag("DetonateOnImpact", "Detonate On Impact: ", self.mDetonateOnImpact, KQFlagStyle::Number);
        fields.Float("DelayTime", "Delay Time: ", self.mDelayTime, "%g");
    } else {
        // Binary order, taken by every form except XML output. XML input can share it because its
        // reader holds a single element, so the order of the calls does not matter there.
        fields.Float("DelayTime", "Delay Time: ", self.mDelayTime, "%g");
        fields.Flag("DetonateOnImpact", "Detonate On Impact: ", self.mDetonateOnImpact, KQFlagStyle::Number);
    }
    fields.Float("InitialVelocity", "Initial Velocity: ", self.mInitialVelocity, "%g");
    fields.Int("IconNdx", "Icon Index: ", self.mIconIndex);
}

void ProjectileFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
        if (fields.Took("NameToken")) KQDeriveInfoToken(mNameToken, mInfoToken);
        if (!fields.Matched()) mExplosion.ReadElement(tag, GetDataClassName(), GetReadName());
    }
}

void ProjectileFile::WriteTags(KQXMLTag& root) const {
    KQWriteFields(*this, root);
    mExplosion.WriteXML(root);
}

void ProjectileFile::Read(std::istream& in) {
    KQDataFile::Read(in);
    KQReadFields(*this, in, kReader);
    mExplosion.Read(in);
}

void ProjectileFile::Write(std::ostream& out) const {
    KQDataFile::Write(out);
    KQWriteFields(*this, out);
    mExplosion.Write(out);
}

std::uint32_t ProjectileFile::GetStreamSize() const {
    return KQDataFile::GetStreamSize() + KQFieldBytes(*this) + mExplosion.GetStreamSize();
}

void ProjectileFile::Print(std::ostream& out) const {
    out << std::string(58, '*') << '\n';
    out << "Projectile File: " << mFileName.CStr() << '\n';
    KQPrintFields(*this, out);
    out << "Explosion Data: " << '\n';
    mExplosion.Print(out);
}
