// IPathFinder: the path finder of the individual AI as the AI manager holds it: made when the
// manager initialises (through the soldier AI's factory), its work buffers freed at each new
// mission, destroyed with the manager; the squad orders ask it for routes.
#pragma once

#include "core/containers/KQArray.h"
#include "core/math/KQVector.h"

class Behavior;
struct DangerArea;
struct PathArea;

class IPathFinder {
public:
    virtual ~IPathFinder() = default;
    // Lets go of the search buffers of the last mission.
    virtual void FreeBuffers() = 0;

    // The red zone (first area) and the yellow zone (second) weigh the searches that follow
    // until ClearZones sets both radii to 0.
    virtual void SetRedZone(const PathArea& area) { (void)area; }
    virtual void SetYellowZone(const PathArea& area) { (void)area; }
    virtual void ClearZones() {}
    // A path over the navigation mesh for a body of that radius; behavior and dangerAreas may
    // be null. False when there is none (a finder without searches never finds one).
    virtual bool FindPath(const KQVector3& start, const KQVector3& end, float radius, Behavior* behavior,
                          const KQArray<DangerArea>* dangerAreas, bool notify) {
        (void)start, (void)end, (void)radius, (void)behavior, (void)dangerAreas, (void)notify;
        return false;
    }
    // The length of the path the last successful search found.
    virtual float GetPathLength() const { return 0.0f; }
};
