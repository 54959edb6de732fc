/*
 * Loads and saves a force of units through an owned SetupFileData, which does the reading and
 * writing of the units themselves. Load resets everything, opens the lower-cased path through the
 * mod system and parses it; the stream is closed whether or not the parse succeeded.
 */
#include "data/map/TOEFile.h"

#include <cmath>

#include "core/debug/KQAssertText.h"
#include "core/files/KQModSystem.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

TOEFile::TOEFile() : KQDataFile(kTOEFileVersion), mSetupData(new SetupFileData) {}

TOEFile::~TOEFile() { delete mSetupData; }

void TOEFile::SetDefaults() {
    mSetupData->Clear();
    ResetVersion();
    mFileName.Clear();
    mLoaded = false;
}

bool TOEFile::Load(const KQString& path) {
    SetDefaults();
    KQString lower = path;
    lower.ToLower();
    KQModSystem* mods = KQModSystem::Get();
    std::istream* in = mods && lower.LengthGreaterThanZero() ? mods->OpenForReadText(lower) : nullptr;
    if (!in) {
        LogLine("Could not find/parse ", path.CStr());
        return false;
    }
    const bool read = ParseXML(*in);
    mods->CloseForRead(in);
    return read;
}

void TOEFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* tag = root.GetFirstChild(); tag; tag = tag->GetNext()) {
        if (tag->GetName() != "VersionNumber") continue;
        ReadVersion(*tag);
        KQASSERT_TEXT(std::fabs(mVersion - kTOEFileVersion) <= 0.000001f, "::IsZero(mVersion - kTOEFileVersion)");
        // The units are read from the root, not from the version element, so they may stand before
        // it. Leaving the loop afterwards keeps a second version element from reading them twice.
        mSetupData->ReadUnits(root);
        break;
    }
    mLoaded = true;
}

void TOEFile::WriteTags(KQXMLTag& root) const {
    KQDataValues::AddFloat(root, "VersionNumber", kTOEFileVersion, "%f");
    mSetupData->WriteUnits(root);
}
