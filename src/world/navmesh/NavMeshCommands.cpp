// The navigation mesh's console command: "meshtest" cuts the edge between the polygons
// under two fixed points of the scene's mesh (a developer's test of edge cutting).
#include "core/console/KQConsole.h"
#include "world/navmesh/NavigationMesh.h"

namespace {
void MeshTestCommand(KQConsoleVariable*, std::int32_t, char**) {
    if (NavigationMesh* mesh = NavigationMesh::GetCommandMesh()) mesh->MeshTest();
}
KQConsoleFunction gMeshTestFunction("meshtest", MeshTestCommand, 0, false);
}  // namespace
