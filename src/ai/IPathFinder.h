// IPathFinder: the path finder of the individual AI as the AI manager and the behaviours reach
// it: made when the manager initialises (through the soldier AI's factory), its work arrays
// made for each loaded map and freed at each new mission, destroyed with the manager.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class Behavior;

// A circle the search avoids or keeps to: a step whose inside state differs from mInside pays
// the zone's cost. A radius near zero is no zone.
struct PathZone {
    KQVector3 mCenter{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
    bool mInside = false;
};

// A place where soldiers died: steps passing near it pay in proportion to its radius.
struct PathDanger {
    KQVector3 mCenter{0.0f, 0.0f, 0.0f};
    float mRadius = 0.0f;
};

class IPathFinder {
public:
    virtual ~IPathFinder() = default;
    // Work arrays for the loaded map's navigation mesh (nothing without one).
    virtual void AllocateBuffers() {}
    // Lets go of the work arrays of the last map.
    virtual void FreeBuffers() = 0;
    // The memory report on channel 0.
    virtual void PrintMemoryUse() const {}
    // A walking route from start to end for a mover of that width, avoiding the dangers (may
    // be null) and the zones. With a behaviour, one location leg per crossing point and one for
    // the end are pushed on its stack in walking order. sendRecord: the debugging tool's path
    // record after the search. False when there is no path.
    virtual bool FindPath(const KQVector3& start, const KQVector3& end, float clearance, Behavior* behavior,
                          const PathDanger* dangers, std::uint32_t numDangers, bool sendRecord) {
        (void)start, (void)end, (void)clearance, (void)behavior, (void)dangers, (void)numDangers, (void)sendRecord;
        return false;
    }
    // The last path found: its points (start first, end last), estimated cost and horizontal
    // length from its start through its points.
    virtual std::uint16_t GetNumPathPoints() const { return 0; }
    virtual const KQVector3& GetPathPoint(std::uint16_t index) const;
    virtual float GetPathCost() const { return 0.0f; }
    virtual float GetPathLength() const { return 0.0f; }
    // The red (first) and yellow (second) avoidance zones of the next searches.
    virtual void SetRedZone(const PathZone& zone) { (void)zone; }
    virtual void SetYellowZone(const PathZone& zone) { (void)zone; }
    virtual void ClearZones() {}
};

inline const KQVector3& IPathFinder::GetPathPoint(std::uint16_t index) const {
    (void)index;
    static const KQVector3 kNone{0.0f, 0.0f, 0.0f};
    return kNone;
}
