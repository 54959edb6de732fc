// The scene's drawing switches, one console variable each (names as the fields), read at
// every use so a change shows in the next frame.
#pragma once

#include <cstdint>

struct KQSceneDrawSettings {
    bool drawSkyGeometry = true;
    bool drawNavMesh = false;
    bool drawCollisionChunks = false;
    bool drawLowCollisionChunks = false;
    bool drawCollisionBoxes = false;
    bool drawCollisionSpheres = false;
    bool drawCollisionCylinders = false;
    bool drawRoomGeometry = true;
    bool drawActorGeometry = true;
    bool drawNearField = true;
    bool drawActorSpheres = false;
    bool drawStaticNodeSpheres = false;
    bool drawStaticFoliageNodeSpheres = false;
    std::int32_t drawStaticNodeNdx = -1;
    std::int32_t drawStaticFoliageNodeNdx = -1;
    // Kept for the console; the rooms draw the same whatever their values.
    bool drawShadowGeometry = true;
    std::int32_t drawStaticNodeMeshNdx = -1;
    std::int32_t drawStaticFoliageNodeMeshNdx = -1;
    std::int32_t drawActorNodeNdx = -1;
    std::int32_t drawActorNodeLevel = -1;
    bool drawOccluders = false;
    bool useOccluders = true;
    float maxSunBlockAtten = 0.75f;
    // Most shadow-mapped lights rendered per room and camera; negative: no limit.
    std::int32_t shadowMapNumLights = 4;

    // Any of the five collision views is on.
    bool AnyCollisionView() const {
        return drawCollisionChunks || drawLowCollisionChunks || drawCollisionBoxes || drawCollisionSpheres ||
               drawCollisionCylinders;
    }
};
extern KQSceneDrawSettings gSceneDrawSettings;
