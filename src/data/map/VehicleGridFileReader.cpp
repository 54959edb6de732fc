#include "data/map/VehicleGridFileReader.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/containers/KQArray.h"
#include "core/text/KQXMLFile.h"
#include "core/text/KQXMLTag.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

VehicleGridFileReader::VehicleGridFileReader() : KQDataFile(kCurrentVersion), mSetupData(new SetupFileData) {
    mSetupData->SetNextVeskId(kFirstVeskId);
}

VehicleGridFileReader::~VehicleGridFileReader() { delete mSetupData; }

void VehicleGridFileReader::SetDefaults() {
    mSetupData->Clear();
    mSetupData->SetNextVeskId(kFirstVeskId);
}

std::uint32_t VehicleGridFileReader::GetNumHeliGridPoints() const { return mSetupData->GetNumHeliGridPoints(); }

const SetupFileHeliGridPointEntry& VehicleGridFileReader::GetHeliGridPoint(std::uint32_t index) const {
    return mSetupData->GetHeliGridPoint(index);
}

SetupFileHeliGridPointEntry* VehicleGridFileReader::FindHeliGridPoint(std::int32_t veskId) {
    for (std::uint32_t i = 0; i < mSetupData->GetNumHeliGridPoints(); ++i) {
        if (mSetupData->GetHeliGridPoint(i).mVeskId == veskId) return &mSetupData->GetHeliGridPoint(i);
    }
    return nullptr;
}

void VehicleGridFileReader::ReadTags(const KQXMLTag& root) {
    for (const KQXMLTag* group = root.GetFirstChild(); group; group = group->GetNext()) {
        // Per point of the group: its own editor id, then the ids it links to.
        KQArray<KQArray<std::int32_t>> linkLists(4);
        for (const KQXMLTag* tag = group->GetFirstChild(); tag; tag = tag->GetNext()) {
            if (tag->GetName() != "HeliGridPoint") continue;
            SetupFileHeliGridPointEntry point;
            KQArray<std::int32_t> links(2);
            for (std::uint32_t i = 0; i < tag->GetNumAttributes(); ++i) {
                const KQXMLAttribute& attribute = tag->GetAttribute(i);
                const KQString& name = attribute.GetName();
                const KQString& value = attribute.GetValue();
                if (name == "VeskId") {
                    point.mVeskId = KQDataValues::ReadInt(value);
                } else if (name == "Name") {
                    point.mName = value;
                } else if (name == "Pos") {
                    point.mPosition = KQDataValues::ReadVector3(value);
                } else if (name == "PosValid") {
                    point.mPositionValid = KQDataValues::ReadFlag(value);
                } else if (name == "HeliGridConnectorPoint") {
                    links.Add(KQDataValues::ReadInt(value));
                } else if (name == "Speed") {
                    point.mSpeed = KQDataValues::ReadFloat(value);
                } else if (name == "NavSet") {
                    point.mNavSet = KQDataValues::ReadInt(value);
                }
            }
            if (point.mNavSet == -1) point.mNavSet = 0;
            mSetupData->AddHeliGridPoint(point);
            links.InsertAt(0, point.mVeskId);
            linkLists.Add(links);
        }
        if (linkLists.Size() == 0) continue;
        // The points read so far by editor id (list order kept among equal ids), so each
        // link finds its targets without walking every point.
        std::vector<std::pair<std::int32_t, std::int32_t>> byId;
        byId.reserve(mSetupData->GetNumHeliGridPoints());
        for (std::uint32_t i = 0; i < mSetupData->GetNumHeliGridPoints(); ++i) {
            byId.emplace_back(mSetupData->GetHeliGridPoint(i).mVeskId, static_cast<std::int32_t>(i));
        }
        std::stable_sort(byId.begin(), byId.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        auto pointsWithId = [&](std::int32_t id) {
            return std::equal_range(byId.begin(), byId.end(), std::make_pair(id, 0),
                                    [](const auto& a, const auto& b) { return a.first < b.first; });
        };
        for (const KQArray<std::int32_t>& links : linkLists) {
            const auto owners = pointsWithId(links[0]);
            if (owners.first == owners.second) continue;
            SetupFileHeliGridPointEntry& from = mSetupData->GetHeliGridPoint(owners.first->second);
            for (std::uint32_t link = 1; link < links.Size(); ++link) {
                const auto targets = pointsWithId(links[link]);
                for (auto target = targets.first; target != targets.second; ++target) {
                    from.mConnectedPoints.Add(target->second);
                }
            }
        }
    }
}

void VehicleGridFileReader::WriteTags(KQXMLTag& root) const {
    const std::uint32_t count = mSetupData->GetNumHeliGridPoints();
    if (count == 0) return;
    KQXMLTag* list = KQDataValues::AddElement(root, "HeliGridPointList");
    if (!list) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        const SetupFileHeliGridPointEntry& point = mSetupData->GetHeliGridPoint(i);
        KQXMLTag* tag = KQDataValues::AddElement(*list, "HeliGridPoint");
        if (!tag) continue;
        tag->AddAttribute("VeskId", point.mVeskId);
        tag->AddAttribute("Name", point.mName.CStr());
        char text[128];
        KQXMLFile::FormatVector3(point.mPosition, text);
        tag->AddAttribute("Pos", text);
        if (point.mPositionValid) tag->AddAttribute("PosValid", "1");
        for (std::int32_t link : point.mConnectedPoints) {
            if (link < 0 || static_cast<std::uint32_t>(link) >= count) continue;
            tag->AddAttribute("HeliGridConnectorPoint", mSetupData->GetHeliGridPoint(link).mVeskId);
        }
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(point.mSpeed));
        tag->AddAttribute("Speed", text);
        tag->AddAttribute("NavSet", point.mNavSet);
    }
}
