// SetupFileWaypointEntry: a node of a mission's waypoint graph, with up to eight links
// to other waypoints (by editor id, in insertion order; a setup keeps them symmetric),
// an optional action with its text, and an optional plan.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "data/mission/SetupObjectEntry.h"

inline constexpr std::int32_t kMaxWaypointLinks = 8;

// One link: the linked waypoint's editor id and route points that no file carries.
struct SetupFileWaypointLink {
    std::int32_t mVeskId = 0;
    KQArray<KQVector3> mPoints{4};
};

class SetupFileWaypointEntry : public SetupEntryOf<SetupFileWaypointEntry> {
public:
    // Stores the id in the next free slot; a ninth link asserts and is not stored.
    void AddLink(std::int32_t id);
    // Drops the first slot with that id, moving the later ones down; asserts when none has it.
    void RemoveLink(std::int32_t id);
    bool IsLinkedTo(std::int32_t id) const;
    // Empties every link's route points.
    void ClearLinkPoints();

    KQVector3 mPosition = SetupOrigin();
    std::int32_t mLevel = 0;
    std::int32_t mValidLinks = 0;  // slots 0 to mValidLinks-1 are in use
    std::int32_t mAction = 0;      // 0 = none
    KQString mText;
    std::int32_t mTextId = -1;  // string-table id; -1 = use mText
    SetupFileWaypointLink mLinks[kMaxWaypointLinks];
    bool mPlanValid = false;
    std::int32_t mPlanId = 0;
};
