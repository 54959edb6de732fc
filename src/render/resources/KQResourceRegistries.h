// KQResourceRegistries: the renderer's light set and its registries of geometry, models,
// materials and physics chunks, held together so that they go in one order: models,
// geometry, the light set, materials, physics chunks (members are destroyed in reverse
// order of declaration). The surface registry outlives them all, so its leak report names
// the surfaces still held by anything.
#pragma once

#include "render/KQLightSet.h"
#include "render/resources/KQGeometryManager.h"
#include "render/resources/KQMaterialManager.h"
#include "render/resources/KQModelManager.h"
#include "render/resources/KQPhysicsChunkManager.h"

struct KQResourceRegistries {
    KQPhysicsChunkManager physicsChunks;
    KQMaterialManager materials;
    KQLightSet lightSet;
    KQGeometryManager geometry;
    KQModelManager models;
};
