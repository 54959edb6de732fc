#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "scene/portal/PortalRenderer.h"
#include "simulation/mapload/ISimMapLoadSteps.h"
#include "world/physics/SimScenePhysics.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/KQSimRoom.h"
#include "world/scene/SimScene.h"

void SimMapLoadSteps::LoadSceneEnvironment(const KQString& path) {
    if (PortalRenderer* portal = PortalRenderer::Get()) portal->LoadEnvironment(path);
}

bool SimMapLoadSteps::LoadTexture(const KQString& name, std::istream& in) {
    (void)in;
    // The renderer takes textures from its own files; a glob's texture is noted and skipped.
    KQChannelLine(0, "VokSimulationMgr::HandleLoadMap: texture ", name.CStr(), " of the map glob is not loaded");
    return true;
}

bool SimMapLoadSteps::LoadMap(const KQString& path) {
    SimScene::Create();
    KQSimMAPLoader loader(PortalRenderer::Get());
    return loader.LoadMap(path);
}

bool SimMapLoadSteps::LoadMapFromStream(const KQString& path, std::istream& in) {
    SimScene::Create();
    PortalRenderer* portal = PortalRenderer::Get();
    KQSimMAPLoader loader(portal);
    KQSimRoom::ResetIDCounter();
    if (portal && portal->LoadMapFromStream(path, in, 0)) return true;
    SimScene::Destroy();
    return false;
}

bool SimMapLoadSteps::ReadCollisionCache(std::istream& in) {
    SimScene* scene = SimScene::Get();
    if (!scene) return false;
    scene->ComputeBounds();
    const bool read = scene->InitializeHavokWorld(&in);
    if (read) scene->Load();
    return read;
}

bool SimMapLoadSteps::BuildCollisionCache(const KQString& path) {
    SimScene* scene = SimScene::Get();
    if (!scene) return false;
    scene->ComputeBounds();
    scene->InitializeHavokWorld(nullptr);
    if (KQModSystem* mods = KQModSystem::Get()) {
        if (std::ostream* out = mods->OpenForWriteBinary(path)) {
            scene->GetPhysics()->WriteTrees(*out);
            mods->CloseForWrite(out);
        } else {
            KQChannelLine(0, "VokSimulationMgr::LoadMapAndSHT: could not write ", path.CStr());
        }
    }
    scene->Load();
    return true;
}

void SimMapLoadSteps::CreateSky() {
    if (PortalRenderer* portal = PortalRenderer::Get()) portal->CreateSky();
}

void SimMapLoadSteps::LoadNearField() {
    if (PortalRenderer* portal = PortalRenderer::Get()) portal->LoadNearFieldDefinitions();
}
