/*
 * Collects zones, sorts them so that an inner zone comes before one that holds it, and answers
 * which zone a position falls in. AddZone fills an input list; Process moves it into the search
 * list, which ZoneAt scans from the front for IsInside and KindAt. Lookups therefore come after
 * Process.
 */
#include "sound/ambience/SoundZoneList.h"

#include "core/debug/KQAssert.h"
#include "data/mission/SetupFileZoneEntry.h"

void SoundZoneList::Clear() {
    mInput.Clear();
    mZones.Clear();
    mHasBeenProcessed = 0;
}

void SoundZoneList::AddZone(const SetupFileZoneEntry* zone) {
    if (zone) mInput.Add(zone);
}

bool SoundZoneList::Holds(const SetupFileZoneEntry& outer, const SetupFileZoneEntry& inner) {
    if (inner.mPolygon && inner.mPolygonPoints.Size() >= 3) {
        for (std::uint32_t i = 0; i < 3; ++i) {
            if (!outer.Contains(inner.mPolygonPoints[i])) return false;
        }
        return true;
    }
    return outer.Contains(inner.mCorner0) && outer.Contains(inner.mCorner1);
}

void SoundZoneList::Process() {
    mHasBeenProcessed = 1;
    mZones.Clear();
    for (const SetupFileZoneEntry* zone : mInput) {
        // Before the first zone already placed that holds it, else after them all.
        std::uint32_t at = 0;
        while (at < mZones.Size() && !Holds(*mZones[at], *zone)) ++at;
        // Adds a slot at the end, then shifts from the back: with A placed and B inside it, B
        // takes slot 0 and A moves to 1.
        mZones.Add(zone);
        for (std::uint32_t i = mZones.Size() - 1; i > at; --i) mZones[i] = mZones[i - 1];
        mZones[at] = zone;
    }
    // The input is used up, so another Process without new zones leaves the list empty.
    mInput.Clear();
}

const SetupFileZoneEntry* SoundZoneList::ZoneAt(const KQVector3& position) const {
    KQASSERT(mHasBeenProcessed);
    for (const SetupFileZoneEntry* zone : mZones) {
        if (zone->Contains(position)) return zone;
    }
    return nullptr;
}

bool SoundZoneList::IsInside(const KQVector3& position) const { return ZoneAt(position) != nullptr; }

std::int32_t SoundZoneList::KindAt(const KQVector3& position) const {
    const SetupFileZoneEntry* zone = ZoneAt(position);
    return zone ? zone->mEnvTag : -1;
}
