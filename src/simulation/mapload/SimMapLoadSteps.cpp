/*
 * Carries out the parts of a map load that touch the renderer and the collision scene. A load
 * first drops the scene still held, then creates the collision scene and a map reader, which the
 * cache steps use to fill that scene, and finally lets the reader go. The cache steps therefore
 * work only between a map load and EndMapLoad. The glob's textures live longer: they stay
 * referenced here until ReleaseTextures. Steps that need the renderer do nothing or report failure
 * when there is none.
 */
#include <vector>

#include "core/debug/KQDebugger.h"
#include "render/KQRenderer.h"
#include "render/texture/KQSurfaceManager.h"
#include "render/texture/KQTextureSurface.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Scene.h"
#include "simulation/mapload/ISimMapLoadSteps.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

namespace {

// The memory block the map's own textures are counted in.
constexpr std::uint32_t kMapTextureBlock = 0;

}  // namespace

struct SimMapLoadSteps::Textures {
    std::vector<KQComPtr<KQTextureSurface>> mSurfaces;
};

SimMapLoadSteps::SimMapLoadSteps() : mTextures(std::make_unique<Textures>()) {}

// Defaulted here and not in the header because the unique pointers need the full Textures and
// KQSimMAPLoader types to delete them.
SimMapLoadSteps::~SimMapLoadSteps() = default;

void SimMapLoadSteps::BeginMapLoad() { UnloadHeldMap(PortalRenderer::Get()); }

void SimMapLoadSteps::LoadSceneEnvironment(const KQString& path) {
    if (PortalRenderer* portal = PortalRenderer::Get()) portal->LoadEnvironment(path);
}

bool SimMapLoadSteps::LoadTexture(const KQString& name, std::istream& in) {
    KQRenderer* renderer = KQRenderer::Get();
    KQComPtr<KQTextureSurface> surface =
        renderer ? renderer->GetSurfaceManager().LoadSurfaceFromStream(in, name.CStr(), kMapTextureBlock) : nullptr;
    if (surface == nullptr) {
        KQChannelLine(0, "VokSimulationMgr::HandleLoadMap: texture ", name.CStr(), " of the map glob did not load");
        return false;
    }
    // The reference kept here holds the surface alive even while no material uses it yet, as the
    // textures load before the map.
    mTextures->mSurfaces.push_back(surface);
    return true;
}

void SimMapLoadSteps::ReleaseTextures() { mTextures->mSurfaces.clear(); }

std::size_t SimMapLoadSteps::GetTextureCount() const { return mTextures->mSurfaces.size(); }

// A scene still held (the front end's start map, which no collision scene came with) goes
// before the mission's map comes: a load into it would add the map's rooms to its own.
void SimMapLoadSteps::UnloadHeldMap(PortalRenderer* portal) {
    if (!portal || !Scene::Get()) return;
    KQChannelLine(0, "VokSimulationMgr::HandleLoadMap: unloading the map the scene still holds");
    portal->UnloadMap();
}

bool SimMapLoadSteps::LoadMap(const KQString& path) {
    SimScene::Create();
    mLoader = std::make_unique<KQSimMAPLoader>(PortalRenderer::Get());
    mMapPath = path;
    return mLoader->LoadMap(path);
}

bool SimMapLoadSteps::LoadMapFromStream(const KQString& path, std::istream& in) {
    PortalRenderer* portal = PortalRenderer::Get();
    SimScene::Create();
    mLoader = std::make_unique<KQSimMAPLoader>(portal);
    mMapPath = path;
    KQSimRoom::ResetIDCounter();
    if (portal && portal->LoadMapFromStream(path, in, 0)) return true;
    // The collision scene created above would otherwise stay behind empty, and later code takes a
    // non-null SimScene as a loaded one. The reader stays until EndMapLoad.
    SimScene::Destroy();
    return false;
}

bool SimMapLoadSteps::ReadCollisionCache(std::istream& in) {
    SimScene* scene = SimScene::Get();
    return scene && mLoader && scene->ReadSHT(*mLoader, in);
}

bool SimMapLoadSteps::BuildCollisionCache(const KQString& path) {
    SimScene* scene = SimScene::Get();
    if (!scene || !mLoader) return false;
    (void)path;  // the scene writes the cache beside the map, under the same name
    // A failed build or write is only logged and the step still reports success; false is kept for
    // a call with no scene or no reader.
    if (!scene->Build(*mLoader, mMapPath))
        KQChannelLine(0, "VokSimulationMgr::LoadMapAndSHT: the collision cache of ", mMapPath.CStr(), " was not written");
    return true;
}

void SimMapLoadSteps::EndMapLoad() { mLoader.reset(); }

void SimMapLoadSteps::CreateSky() {
    if (PortalRenderer* portal = PortalRenderer::Get()) portal->CreateSky();
}

void SimMapLoadSteps::LoadNearField() {
    if (PortalRenderer* portal = PortalRenderer::Get()) portal->LoadNearFieldDefinitions();
}
