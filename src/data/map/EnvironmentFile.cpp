/*
 * Keeps a map's environment settings and maps them to XML elements through a single field list
 * used for reading and writing. The reference bitmap name is folded to lower case on both ways in,
 * the setter and the XML reader.
 */
#include "data/map/EnvironmentFile.h"

#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"

// The constructor calls this too, so a new member needs its reset here as well as its initializer.
void EnvironmentFile::SetDefaults() {
    ResetVersion();
    mFileName.Clear();
    mRefBitmap.Clear();
    SetRefMapCorners(0.0f, 0.0f, 0.0f, 0.0f);
    mMapFileName.Clear();
    mMapEffectFileName.Clear();
    mSceneEnvFileName.Clear();
    mMaxSpot = kDefaultMaxSpot;
    mRestrictProne = false;
    mNightVision = false;
}

void EnvironmentFile::SetRefBitmap(const KQString& name) {
    mRefBitmap = name;
    // Folds the stored copy; the caller's string is const and stays as given.
    mRefBitmap.ToLower();
}

void EnvironmentFile::SetRefMapCorners(float topLeftX, float topLeftY, float bottomRightX, float bottomRightY) {
    mRefMapTopLeftX = topLeftX;
    mRefMapTopLeftY = topLeftY;
    mRefMapBottomRightX = bottomRightX;
    mRefMapBottomRightY = bottomRightY;
}

// A template defined in this source file, so code elsewhere cannot instantiate it from the
// header's declaration alone.
template <typename Self, typename Fields>
void EnvironmentFile::ListFields(Self& self, Fields& fields) {
    constexpr KQFlagStyle kFlag = KQFlagStyle::OneWhenSet;
    fields.Version(self.mVersion, "%f");
    fields.Text("MapFileName", nullptr, self.mMapFileName);
    fields.Text("MapEffectFileName", nullptr, self.mMapEffectFileName);
    fields.Text("SceneEnvFileName", nullptr, self.mSceneEnvFileName);
    fields.Text("RefBitmap", nullptr, self.mRefBitmap);
    fields.Float("RefMapTopLeftX", nullptr, self.mRefMapTopLeftX, "%g");
    fields.Float("RefMapTopLeftY", nullptr, self.mRefMapTopLeftY, "%g");
    fields.Float("RefMapBottomRightX", nullptr, self.mRefMapBottomRightX, "%g");
    fields.Float("RefMapBottomRightY", nullptr, self.mRefMapBottomRightY, "%g");
    fields.Float("MaxSpot", nullptr, self.mMaxSpot, "%g");
    fields.Flag("RestrictProne", nullptr, self.mRestrictProne, kFlag);
    fields.Flag("NightVision", nullptr, self.mNightVision, kFlag);
}

void EnvironmentFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        // A reader wraps one element, so the whole list is run once per child and element order in
        // the file does not matter.
        KQFieldXMLReader fields(*tag, GetDataClassName(), GetReadName());
        ListFields(*this, fields);
        // The reference bitmap is kept in lower case.
        if (fields.Took("RefBitmap")) mRefBitmap.ToLower();
    }
}

void EnvironmentFile::WriteTags(KQXMLTag& root) const { KQWriteFields(*this, root); }
