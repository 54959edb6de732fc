// TOEFile: a table of organisation and equipment: a force of companies with their
// platoons, teams, soldiers and vehicles, in the form of a mission's "Units" section,
// held in an owned SetupFileData (only its units are used). No binary form.
#pragma once

#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class SetupFileData;

inline constexpr float kTOEFileVersion = 2.0f;

class TOEFile : public KQDataFile {
public:
    TOEFile();
    ~TOEFile() override;
    TOEFile(const TOEFile&) = delete;
    TOEFile& operator=(const TOEFile&) = delete;

    // Opens the lower-cased path. The companies are read only when the file has a
    // "VersionNumber" element (wherever it stands); the loaded flag is set on success.
    bool Load(const KQString& path) override;
    // Writes "VersionNumber" as the current version, whatever was loaded, then the companies.
    bool Save(const KQString& path) override { return SaveXML(path); }
    // Empty setup, version 2.0, no file name, loaded flag clear.
    void SetDefaults() override;

    SetupFileData& GetSetupData() { return *mSetupData; }
    const SetupFileData& GetSetupData() const { return *mSetupData; }

protected:
    const char* GetDataClassName() const override { return "TOEFile"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    SetupFileData* mSetupData;
};
