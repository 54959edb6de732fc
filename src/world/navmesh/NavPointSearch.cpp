/*
 * Looks up the polygon under a point and accepts the point if that polygon's region is the wanted
 * room, refusing the invalid region and coordinates that are not finite. FindNavPointNear tries a
 * copy of the point first, then up to 32 candidates from the nearest ring outward, and writes the
 * caller's point only on the first success.
 */
#include "world/navmesh/NavPointSearch.h"

#include <cmath>

#include "world/navmesh/NavMeshTypes.h"
#include "world/navmesh/NavigationMesh.h"

namespace {

// The candidates: eight directions at each of these distances, nearest first.
constexpr float kRingDistances[] = {0.5f, 1.0f, 2.0f, 3.0f};
constexpr int kRingDirections = 8;

bool OnRoom(const NavigationMesh& mesh, KQVector3& point, std::uint8_t room) {
    const std::uint16_t poly = mesh.GetMeshIndex(point);
    if (poly == kInvalidArrayIndex16 || mesh.GetPolygonRegion(poly) != room) return false;
    float height = 0.0f;
    // The height is the polygon's z less the point's, so adding it puts the point on the surface.
    if (mesh.IsPointInPolygon(point, poly, height)) point.z += height;
    return true;
}

}  // namespace

bool IsNavPointOfRoom(const NavigationMesh& mesh, const KQVector3& point, std::uint8_t room) {
    if (room == kInvalidRegion || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    const std::uint16_t poly = mesh.GetMeshIndex(point);
    return poly != kInvalidArrayIndex16 && mesh.GetPolygonRegion(poly) == room;
}

bool FindNavPointNear(const NavigationMesh& mesh, KQVector3& point, std::uint8_t room) {
    if (room == kInvalidRegion || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return false;
    KQVector3 candidate = point;
    if (OnRoom(mesh, candidate, room)) {
        point = candidate;
        return true;
    }
    for (const float distance : kRingDistances) {
        for (int k = 0; k < kRingDirections; ++k) {
            // k = 2 is a quarter turn: at distance 1 the candidate is about (x, y + 1).
            const float angle = static_cast<float>(k) * (6.2831853f / kRingDirections);
            candidate = KQVector3(point.x + std::cos(angle) * distance, point.y + std::sin(angle) * distance, point.z);
            if (OnRoom(mesh, candidate, room)) {
                point = candidate;
                return true;
            }
        }
    }
    return false;
}
