// CampaignFile: "campaign.xml", the campaign's missions in the order they are played; a
// mission's number is its index here. The data manager loads it once at start-up.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/text/KQString.h"
#include "data/KQDataFile.h"

class CampaignFile : public KQDataFile {
public:
    static constexpr float kCurrentVersion = 1.0f;

    CampaignFile();

    // <Campaign><Mission><Filename>name</Filename></Mission>...</Campaign>; no version element.
    bool Load(const KQString& path) override;
    bool Save(const KQString& path) override;
    // Empties the mission list; the version and file name stay.
    void SetDefaults() override;

    std::uint32_t GetNumMissions() const { return mMissions.Size(); }
    // The mission file name of an index, as written in the file; empty past the end.
    KQString GetMissionFileName(std::uint32_t index) const;
    void AddMission(const KQString& fileName) { mMissions.Add(fileName); }

    // Binary form: a 32-bit count, then the names (no version or file name). A count
    // larger than the stream can hold fails the read and leaves the list empty.
    void Read(std::istream& in) override;
    void Write(std::ostream& out) const override;
    // The exact size of that form: 4, plus 4 and its length per name.
    std::uint32_t GetStreamSize() const override;

protected:
    const char* GetDataClassName() const override { return "CampaignFile"; }
    const char* GetRootName() const override { return "Campaign"; }
    void ReadTags(const KQXMLTag& root) override;
    void WriteTags(KQXMLTag& root) const override;

private:
    KQArray<KQString> mMissions{4};
};
