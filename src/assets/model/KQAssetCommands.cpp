// The asset layer's start-up: its console variables, and the slots the layers below wait
// for filled: the model registry's QOB reader, the sky's model loader, the collision debug
// view, the portal renderer's level-file loaders, the renderer's object loading and the
// maker of its memory block manager.
#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "assets/converted/KQSceneFileLoader.h"
#include "assets/map/MAPLoader.h"
#include "assets/model/KQModelEdit.h"
#include "assets/model/KQModelSources.h"
#include "assets/model/KQTokenReader.h"
#include "assets/model/POBLoader.h"
#include "core/console/KQConsole.h"
#include "render/debug/KQDebugDraw.h"
#include "scene/camera/KQCamera.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/sky/KQSky.h"

namespace {

KQConsoleVariable gQOBLoadTimeVariable("QOBLoadTime", &gQOBLoadTime, "float", 0);
KQConsoleVariable gTangentEnableVariable("tangentEnable", &gTangentEnable, "bool", 0);
KQConsoleVariable gPixelSizeNoDrawModelVariable("PixelSizeNoDrawModel", &gPixelSizeNoDrawModel, "float", 0);
KQConsoleVariable gPixelSizeNoDrawMeshVariable("PixelSizeNoDrawMesh", &gPixelSizeNoDrawMesh, "float", 0);
KQConsoleVariable gProjShadowDoubleCullVariable("projShadowDoubleCull", &gProjShadowDoubleCull, "bool", 0);
KQConsoleVariable gDrawFacetNormalsVariable("drawFacetNormals", &gDrawFacetNormals, "bool", 0);
KQConsoleVariable gDrawVertexNormalsVariable("drawVertexNormals", &gDrawVertexNormals, "bool", 0);

void DrawChunk(KQPhysicsChunk* chunk, KQCamera* camera, const KQCollisionDrawFlags& flags, const KQTransform& transform) {
    if (!chunk || !camera) return;
    const KQDebugCamera view{camera->GetViewMatrix(), camera->GetProjectionMatrix()};
    chunk->DebugDraw(view, flags.chunks, flags.lowChunks, flags.spheres, flags.boxes, flags.cylinders, transform);
}

struct Install {
    Install() {
        IKQModelSources::Set(&KQModelSources::Get());
        KQSky::SetNodeLoader(&KQLoadSkyNode);
        KQModel::SetCollisionDrawer(&DrawChunk);
        PortalRenderer::SetMapLoaders(&MAPLoader::Make, &KQLoadConvertedMap);
        IKQSceneFileLoader::Set(&KQSceneFileLoader::Get());
        IKQMemoryBlockManager::SetMaker(&KQMemoryBlockManagerXbox::Make);
    }
} gInstall;

}  // namespace
