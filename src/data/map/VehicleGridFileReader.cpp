/*
 * Reads and writes the helicopter grid points of a map, turning links between editor ids in the
 * file and indexes in memory. Reading takes two passes over each group: the first adds the points
 * and keeps their link ids aside, the second looks those ids up and stores indexes. Writing turns
 * each index back into the id of the point it names. The indexes refer to places in the owned
 * SetupFileData's point list, so reordering or removing points there would make existing links
 * name other points.
 */
#include "data/map/VehicleGridFileReader.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "core/containers/KQArray.h"
#include "core/text/KQXMLTag.h"
#include "data/KQAttributeFields.h"
#include "data/KQDataValues.h"
#include "data/mission/SetupFileData.h"

namespace {

// A helicopter grid point's attributes; `links` are the editor ids of the points it
// connects to, as read or to be written.
struct HeliGridPointAttributes {
    // The links are a separate argument because the entry itself holds indexes, while the
    // attribute holds ids.
    template <typename Self, typename Fields, typename Links>
    static void List(Self& point, Fields& fields, Links& links) {
        fields.Int("VeskId", point.mVeskId);
        fields.Text("Name", point.mName);
        fields.Vector("Pos", point.mPosition);
        fields.Flag("PosValid", point.mPositionValid);
        fields.Ints("HeliGridConnectorPoint", links);
        fields.Float("Speed", point.mSpeed);
        fields.Int("NavSet", point.mNavSet);
    }
};

}  // namespace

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
    // Walks the list from the front, so with a shared id the earliest point is found. The pointer
    // refers to the entry in the setup's own list, not to a copy.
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
            KQReadAttributes<HeliGridPointAttributes>(*tag, point, links);
            // A navigation set of -1 is stored as 0, so such a point is also saved with 0.
            if (point.mNavSet == -1) point.mNavSet = 0;
            mSetupData->AddHeliGridPoint(point);
            // Slot 0 takes the point's own id and the targets move up: point 40001 with links to
            // 40002 and 40003 becomes 40001, 40002, 40003.
            links.InsertAt(0, point.mVeskId);
            linkLists.Add(links);
        }
        if (linkLists.Size() == 0) continue;
        // The points read so far by editor id (list order kept among equal ids), so each
        // link finds its targets without walking every point.
        std::vector<std::pair<std::int32_t, std::int32_t>> byId;
        // The table is built anew for each group, over the points of earlier groups too, so a link
        // may reach back into them.
        byId.reserve(mSetupData->GetNumHeliGridPoints());
        for (std::uint32_t i = 0; i < mSetupData->GetNumHeliGridPoints(); ++i) {
            byId.emplace_back(mSetupData->GetHeliGridPoint(i).mVeskId, static_cast<std::int32_t>(i));
        }
        std::stable_sort(byId.begin(), byId.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // The comparison looks at the id alone, so the 0 paired with it only completes the key.
        // The result is empty for an unknown id and covers several entries for a shared one.
        auto pointsWithId = [&](std::int32_t id) {
            return std::equal_range(byId.begin(), byId.end(), std::make_pair(id, 0),
                                    [](const auto& a, const auto& b) { return a.first < b.first; });
        };
        for (const KQArray<std::int32_t>& links : linkLists) {
            const auto owners = pointsWithId(links[0]);
            if (owners.first == owners.second) continue;
            // The reference stays good through the loop below because no point is added while
            // links are being resolved.
            SetupFileHeliGridPointEntry& from = mSetupData->GetHeliGridPoint(owners.first->second);
            for (std::uint32_t link = 1; link < links.Size(); ++link) {
                const auto targets = pointsWithId(links[link]);
                for (auto target = targets.first; target != targets.second; ++target) {
                    // Stores the target's place in the list. With 40001, 40002 and 40003 at
                    // indexes 0, 1 and 2, the example list adds 1 and 2 to the point at 0.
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
        KQArray<std::int32_t> links(2);
        for (std::int32_t link : point.mConnectedPoints) {
            // An index outside the list, such as -1 or one equal to count, has no id to write and
            // is left out.
            if (link >= 0 && static_cast<std::uint32_t>(link) < count) links.Add(mSetupData->GetHeliGridPoint(link).mVeskId);
        }
        KQWriteAttributes<HeliGridPointAttributes>(*tag, point, links);
    }
}
