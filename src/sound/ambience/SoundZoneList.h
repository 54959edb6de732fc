// SoundZoneList: the zones of a level's sound file that carry one setting (the rain's, the
// wind's), ordered once they are all in so that a zone inside another is found first: the
// kind of the innermost zone at a position.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class SetupFileZoneEntry;

class SoundZoneList {
public:
    SoundZoneList() { Clear(); }
    ~SoundZoneList() { Clear(); }
    SoundZoneList(const SoundZoneList&) = delete;
    SoundZoneList& operator=(const SoundZoneList&) = delete;

    void Clear();
    // The zone lives as long as the sound file it came from; null is ignored.
    void AddZone(const SetupFileZoneEntry* zone);
    // The search order: each zone before every zone that holds it.
    void Process();
    bool IsInside(const KQVector3& position) const;
    // The kind (the zone's environment tag) of the first zone holding the position; -1 none.
    std::int32_t KindAt(const KQVector3& position) const;
    const SetupFileZoneEntry* ZoneAt(const KQVector3& position) const;
    std::uint32_t GetZoneCount() const { return mHasBeenProcessed ? mZones.Size() : mInput.Size(); }
    bool IsProcessed() const { return mHasBeenProcessed != 0; }
    const SetupFileZoneEntry* GetZone(std::uint32_t i) const { return i < mZones.Size() ? mZones[i] : nullptr; }

    // Whether zone `inner` lies in `outer`: a polygon's first three points, or the two
    // defining points of any other shape.
    static bool Holds(const SetupFileZoneEntry& outer, const SetupFileZoneEntry& inner);

private:
    std::uint8_t mHasBeenProcessed = 0;
    KQArray<const SetupFileZoneEntry*> mInput{4};
    KQArray<const SetupFileZoneEntry*> mZones{4};
};
