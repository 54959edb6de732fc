// KQPathFunctions: straight-line questions over the navigation mesh that the AI and the cover
// building ask: whether two points stand on one polygon, whether a straight walk stays on
// the mesh (and climbs), and pushing a point clear of walls. Each reads the scene's mesh, or
// the mesh given.
#pragma once

#include "core/math/KQVector.h"

class NavigationMesh;

namespace KQPathFunctions {

// The radius a point is pushed clear of walls by.
inline constexpr float kProbeRadius = 0.35f;

bool IsOnSamePolygon(const KQVector3& a, const KQVector3& b);
bool IsOnSamePolygon(const NavigationMesh& mesh, const KQVector3& a, const KQVector3& b);
// Walks polygon to polygon along from-to in plan: false at a boundary edge, when a polygon
// has no edge the segment leaves by, or after as many steps as the mesh has polygons.
// needsClamber (may be null) tells whether an edge crossed needs a clamber.
bool IsStraightLineWalkable(const KQVector3& from, const KQVector3& to, bool* needsClamber);
bool IsStraightLineWalkable(const NavigationMesh& mesh, const KQVector3& from, const KQVector3& to,
                            bool* needsClamber);
// True when the point is clear (unchanged) or was moved clear; false when it touches a wall
// it cannot be moved from, or there is no mesh.
bool PushClearOfWalls(KQVector3& position);
bool PushClearOfWalls(NavigationMesh& mesh, KQVector3& position);

}  // namespace KQPathFunctions
