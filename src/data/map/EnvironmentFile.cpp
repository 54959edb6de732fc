#include "data/map/EnvironmentFile.h"

#include "core/text/KQXMLTag.h"
#include "data/KQDataValues.h"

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
    mRefBitmap.ToLower();
}

void EnvironmentFile::SetRefMapCorners(float topLeftX, float topLeftY, float bottomRightX, float bottomRightY) {
    mRefMapTopLeftX = topLeftX;
    mRefMapTopLeftY = topLeftY;
    mRefMapBottomRightX = bottomRightX;
    mRefMapBottomRightY = bottomRightY;
}

void EnvironmentFile::ReadTags(const KQXMLTag& root) {
    using KQDataValues::ReadFloat;
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        const KQString& name = tag->GetName();
        const KQString& text = tag->GetContent();
        if (name == "VersionNumber") {
            ReadVersion(*tag);
        } else if (name == "RefBitmap") {
            SetRefBitmap(text);
        } else if (name == "RefMapTopLeftX") {
            mRefMapTopLeftX = ReadFloat(text);
        } else if (name == "RefMapTopLeftY") {
            mRefMapTopLeftY = ReadFloat(text);
        } else if (name == "RefMapBottomRightX") {
            mRefMapBottomRightX = ReadFloat(text);
        } else if (name == "RefMapBottomRightY") {
            mRefMapBottomRightY = ReadFloat(text);
        } else if (name == "MapFileName") {
            mMapFileName = text;
        } else if (name == "MapEffectFileName") {
            mMapEffectFileName = text;
        } else if (name == "SceneEnvFileName") {
            mSceneEnvFileName = text;
        } else if (name == "MaxSpot") {
            mMaxSpot = ReadFloat(text);
        } else if (name == "RestrictProne") {
            mRestrictProne = KQDataValues::ReadFlag(text);
        } else if (name == "NightVision") {
            mNightVision = KQDataValues::ReadFlag(text);
        }
    }
}

void EnvironmentFile::WriteTags(KQXMLTag& root) const {
    WriteVersion(root);
    KQDataValues::AddElement(root, "MapFileName", mMapFileName.CStr());
    KQDataValues::AddElement(root, "MapEffectFileName", mMapEffectFileName.CStr());
    KQDataValues::AddElement(root, "SceneEnvFileName", mSceneEnvFileName.CStr());
    KQDataValues::AddElement(root, "RefBitmap", mRefBitmap.CStr());
    KQDataValues::AddFloat(root, "RefMapTopLeftX", mRefMapTopLeftX, "%g");
    KQDataValues::AddFloat(root, "RefMapTopLeftY", mRefMapTopLeftY, "%g");
    KQDataValues::AddFloat(root, "RefMapBottomRightX", mRefMapBottomRightX, "%g");
    KQDataValues::AddFloat(root, "RefMapBottomRightY", mRefMapBottomRightY, "%g");
    KQDataValues::AddFloat(root, "MaxSpot", mMaxSpot, "%g");
    KQDataValues::AddFlagIfSet(root, "RestrictProne", mRestrictProne);
    KQDataValues::AddFlagIfSet(root, "NightVision", mNightVision);
}
