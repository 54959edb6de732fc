/*
 * Keeps an ordered list of mission file names and carries it through the XML and binary forms.
 * ReadTags appends, so Load starts from an empty list because LoadXML calls SetDefaults, while
 * LoadFromStream adds to the names already held. The binary Read empties the list itself and
 * empties it again if a name fails, so a partial list is not kept.
 */
#include "data/campaign/CampaignFile.h"

#include "core/debug/KQAssert.h"
#include "core/streams/KQStreamIO.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataFields.h"
#include "data/KQDataStream.h"
#include "data/KQDataValues.h"

namespace {
// Storage reserved ahead of a read; longer lists grow as they arrive.
constexpr std::uint32_t kMaxReserved = 256;
}  // namespace

CampaignFile::CampaignFile() : KQDataFile(kCurrentVersion) {}

bool CampaignFile::Load(const KQString& path) { return LoadXML(path); }

bool CampaignFile::Save(const KQString& path) { return SaveXML(path); }

void CampaignFile::SetDefaults() { mMissions.Clear(); }

KQString CampaignFile::GetMissionFileName(std::uint32_t index) const {
    // Callers ask for "the next mission" past the last one: that is no mission.
    if (index >= mMissions.Size()) return KQString();
    return mMissions[index];
}

void CampaignFile::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* mission = root.GetFirstChild(); mission; mission = mission->GetNext()) {
        if (mission->GetName() != "Mission") continue;
        KQString fileName;
        for (const KQXMLTag* child = mission->GetFirstChild(); child; child = child->GetNext()) {
            // When a mission has several of these elements, the last one wins.
            if (child->GetName() == "Filename") fileName = child->GetContent();
        }
        // Added even when no file name was found: the empty entry keeps the missions after it at
        // their own index.
        mMissions.Add(fileName);
    }
}

void CampaignFile::WriteTags(KQXMLTag& root) const {
    for (const KQString& fileName : mMissions) {
        KQXMLTag* mission = KQDataValues::AddElement(root, "Mission");
        if (mission) KQDataValues::AddElement(*mission, "Filename", fileName.CStr());
    }
}

void CampaignFile::Read(std::istream& in) {
    SetDefaults();
    std::uint32_t count = 0;
    if (!KQReadCount(in, count, kStringMinBytes, "CampaignFile::Read")) return;
    // The count may be unverified when the stream cannot tell its length, so a claim of 1000000
    // names reserves room for only 256 at first.
    mMissions.SetCapacity(count < kMaxReserved ? count : kMaxReserved);
    for (std::uint32_t i = 0; i < count; ++i) {
        KQString fileName;
        if (!KQReadDataText(in, fileName, "CampaignFile::Read")) {
            SetDefaults();
            return;
        }
        mMissions.Add(fileName);
    }
}

void CampaignFile::Write(std::ostream& out) const {
    const std::uint32_t count = mMissions.Size();
    KQWriteUInt32(out, &count);
    for (const KQString& fileName : mMissions) KQString::WriteBinary(out, fileName);
}

// Two names of 5 and 6 characters give 4 + (4 + 5) + (4 + 6) = 23 bytes. This must change together
// with Write.
std::uint32_t CampaignFile::GetStreamSize() const {
    KQFieldSizer size;
    size.UInt();  // the missions' count
    for (const KQString& fileName : mMissions) size.Text(fileName);
    return size.Bytes();
}
