// Reads arbitrary bytes as the collision cache's "NavMesh" section body (the first byte
// picks a file version without or with polygon tags). A body that reads answers point,
// area, stance and collision queries without leaving its arrays, and writes a form that
// reads back to the same bytes. A body that fails leaves the mesh empty. Nothing may read
// past the bytes or raise a fatal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "core/math/KQFastMath.h"
#include "world/navmesh/NavigationMesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrin::fuzz::IgnoreAssertsAndFatalErrors();
    KQFastMath::BuildTables();
    if (size == 0) return 0;
    const float version = (data[0] & 1) ? 3.7f : 3.1f;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    NavigationMesh mesh;
    tavrin::fuzz::FatalErrorCount() = 0;
    const bool ok = mesh.Read(in, version);
    if (tavrin::fuzz::FatalErrorCount() != 0) std::abort();
    if (!ok) {
        if (mesh.GetNumPolygons() != 0 || mesh.GetNumEdges() != 0) std::abort();
        return 0;
    }
    const KQBoundbox& box = mesh.GetBoundingBox();
    for (std::uint16_t p = 0; p < mesh.GetNumPolygons() && p < 32; ++p) {
        const KQVector3 centre = mesh.GetPolygonCenter(p);
        float height = 0.0f;
        mesh.GetMeshIndex(centre, &height);
        mesh.GetMeshIndex(centre);
        mesh.GetRoomIndex(centre);
        bool stand, crouch, prone, clear;
        mesh.GetAllowedStancesNear(centre, stand, crouch, prone, clear, true);
        KQVector3 to = centre + KQVector3(1.5f, -0.5f, 0.0f);
        mesh.StaticCollision2D(centre, to, 0.35f, false, p % 4, true, true, false, true);
        KQVector3 cylinder;
        float radius;
        mesh.FindCylinderOnSegment(centre, to, cylinder, radius);
    }
    (void)box;
    mesh.DeactivateSection(static_cast<std::uint8_t>(1 + data[0] % 10));
    std::ostringstream out;
    mesh.Write(out);
    NavigationMesh again;
    std::istringstream back(out.str());
    if (!again.Read(back, 3.7f)) std::abort();
    std::ostringstream twice;
    again.Write(twice);
    if (twice.str() != out.str()) std::abort();
    return 0;
}
