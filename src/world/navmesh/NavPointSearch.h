// NavPointSearch: the terrain analysis's search for a navigable point near a wanted one: the
// point itself or one of a fixed ring of candidates around it in the ground plane, on the
// navigation mesh of one room.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class NavigationMesh;

// True when the point lies on a polygon of that room (not moved).
bool IsNavPointOfRoom(const NavigationMesh& mesh, const KQVector3& point, std::uint8_t room);
// True when the point or a candidate lies on a polygon of that room; the point is then moved
// there (its height onto the polygon). False, the point unchanged, when none does.
bool FindNavPointNear(const NavigationMesh& mesh, KQVector3& point, std::uint8_t room);
