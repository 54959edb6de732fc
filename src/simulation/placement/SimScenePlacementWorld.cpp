/*
 * Answers the placement queries from whatever collision scene is current when each call is made,
 * so nothing is cached between calls and a scene change needs no new object. Fixup and ground
 * placement also need a navigation mesh, while the height query needs just the scene. A missing
 * scene or mesh yields false, a polygon count of zero or the origin.
 */
#include "simulation/placement/ISimPlacementWorld.h"

#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

bool SimScenePlacementWorld::FixupLocation(KQVector3& point, bool castToGround) {
    SimScene* scene = SimScene::Get();
    return scene && scene->GetNavigationMesh() && scene->FixupLocation(point, castToGround);
}

bool SimScenePlacementWorld::FindHeight(const KQVector3& point, float& height) const {
    const SimScene* scene = SimScene::Get();
    return scene && scene->FindHeight(point, &height, false);
}

bool SimScenePlacementWorld::PlaceOnGround(KQVector3& point, float heightOffset) const {
    const SimScene* scene = SimScene::Get();
    return scene && scene->GetNavigationMesh() && scene->PlaceOnGround(point, heightOffset, 0.0f);
}

std::uint32_t SimScenePlacementWorld::GetNumNavPolygons() const {
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    return mesh ? mesh->GetNumPolygons() : 0;
}

KQVector3 SimScenePlacementWorld::GetNavPolygonCenter(std::uint32_t polygon) const {
    const SimScene* scene = SimScene::Get();
    const NavigationMesh* mesh = scene ? scene->GetNavigationMesh() : nullptr;
    // The range test comes before the cast to 16 bits, which would otherwise turn 65536 into
    // polygon 0.
    if (!mesh || polygon >= mesh->GetNumPolygons()) return KQVector3(0.0f, 0.0f, 0.0f);
    return mesh->GetPolygonCenter(static_cast<std::uint16_t>(polygon));
}
