/*
 * Binds every field of the settings object to a console variable by address, so the console and
 * the drawing code share the same memory and no copy has to be refreshed.
 */
#include "scene/portal/SceneDrawSettings.h"

#include "core/console/KQConsole.h"

KQSceneDrawSettings gSceneDrawSettings;

namespace {

// The field name serves three times: KQ_SCENE_BOOL(drawNavMesh) defines g_drawNavMeshVariable,
// named "drawNavMesh", on that field. The type is passed only as text, so the macro chosen must
// match the field's declared type.
#define KQ_SCENE_BOOL(name) KQConsoleVariable g_##name##Variable(#name, &gSceneDrawSettings.name, "bool", 0)
#define KQ_SCENE_INT(name) KQConsoleVariable g_##name##Variable(#name, &gSceneDrawSettings.name, "int", 0)
#define KQ_SCENE_FLOAT(name) KQConsoleVariable g_##name##Variable(#name, &gSceneDrawSettings.name, "float", 0)

KQ_SCENE_BOOL(drawSkyGeometry);
KQ_SCENE_BOOL(drawNavMesh);
KQ_SCENE_BOOL(drawCollisionChunks);
KQ_SCENE_BOOL(drawLowCollisionChunks);
KQ_SCENE_BOOL(drawCollisionBoxes);
KQ_SCENE_BOOL(drawCollisionSpheres);
KQ_SCENE_BOOL(drawCollisionCylinders);
KQ_SCENE_BOOL(drawRoomGeometry);
KQ_SCENE_BOOL(drawActorGeometry);
KQ_SCENE_BOOL(drawNearField);
KQ_SCENE_BOOL(drawActorSpheres);
KQ_SCENE_BOOL(drawStaticNodeSpheres);
KQ_SCENE_BOOL(drawStaticFoliageNodeSpheres);
KQ_SCENE_INT(drawStaticNodeNdx);
KQ_SCENE_INT(drawStaticFoliageNodeNdx);
KQ_SCENE_BOOL(drawShadowGeometry);
KQ_SCENE_INT(drawStaticNodeMeshNdx);
KQ_SCENE_INT(drawStaticFoliageNodeMeshNdx);
KQ_SCENE_INT(drawActorNodeNdx);
KQ_SCENE_INT(drawActorNodeLevel);
KQ_SCENE_BOOL(drawOccluders);
KQ_SCENE_BOOL(useOccluders);
KQ_SCENE_FLOAT(maxSunBlockAtten);
KQ_SCENE_INT(shadowMapNumLights);

}  // namespace
