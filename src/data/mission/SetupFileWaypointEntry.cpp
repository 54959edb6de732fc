/*
 * Keeps a waypoint's links packed at the front of a fixed array, with mValidLinks marking where
 * they end. Adding appends at that mark, removing closes the gap, and the searches stop there.
 */
#include "data/mission/SetupFileWaypointEntry.h"

#include "core/debug/KQAssertText.h"

void SetupFileWaypointEntry::AddLink(std::int32_t id) {
    if (!KQVERIFY_TEXT(mValidLinks >= 0 && mValidLinks < kMaxWaypointLinks, "mValidLinks < kMaxWaypointLinks")) return;
    mLinks[mValidLinks].mVeskId = id;
    mLinks[mValidLinks].mPoints.Clear();
    ++mValidLinks;
}

void SetupFileWaypointEntry::RemoveLink(std::int32_t id) {
    const std::int32_t used = mValidLinks < kMaxWaypointLinks ? mValidLinks : kMaxWaypointLinks;
    for (std::int32_t i = 0; i < used; ++i) {
        if (mLinks[i].mVeskId != id) continue;
        for (std::int32_t j = i; j + 1 < used; ++j) mLinks[j] = mLinks[j + 1];
        // The vacated slot returns to its defaults, so no old id or route points stay past the
        // count: removing 7 from 5, 7, 9 leaves 5, 9.
        mLinks[used - 1] = SetupFileWaypointLink();
        mValidLinks = used - 1;
        return;
    }
    KQASSERT_TEXT(false, "found");
}

bool SetupFileWaypointEntry::IsLinkedTo(std::int32_t id) const {
    const std::int32_t used = mValidLinks < kMaxWaypointLinks ? mValidLinks : kMaxWaypointLinks;
    for (std::int32_t i = 0; i < used; ++i) {
        if (mLinks[i].mVeskId == id) return true;
    }
    return false;
}

void SetupFileWaypointEntry::ClearLinkPoints() {
    for (SetupFileWaypointLink& link : mLinks) link.mPoints.Clear();
}
