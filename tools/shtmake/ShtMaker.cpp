/*
 * Builds a map's static world in process, writes or reads its collision cache, and packs loose
 * files into a glob. MapWorld's constructor points drive d at the data directory, starts the
 * renderer on the recording backend, then creates the portal renderer, the scene and the terrain
 * grid; LoadMap fills the loader that Build and ReadCache work from. Much of this state is
 * process-wide, so the destructor takes it down in a set order. WriteMapGlob uses no MapWorld: it
 * reads finished files from disk, so a list from SampleGlobFiles needs Build to have written the
 * cache first.
 */
#include "ShtMaker.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <utility>

#include "GlobWriter.h"
#include "core/files/KQModSystem.h"
#include "core/math/KQFastMath.h"
#include "platform/gfx/RecordingGfx.h"
#include "platform/kernel/KernelDrives.h"
#include "render/KQDirect3DRenderer.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Scene.h"
#include "unitai/TerrainAnalysis.h"
#include "world/scene/KQSimMAPLoader.h"
#include "world/scene/SimScene.h"

namespace shtmake {

namespace {

// Returns false in every case, so a caller can set the reason and leave in one statement; a null
// error drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// The renderer on the recording backend for as long as it lives.
struct RecordingRenderer {
    plat::RecordingGfxSystem system;
    KQDirect3DRenderer* renderer = nullptr;
    bool started = false;

    RecordingRenderer() {
        // The override must be in place before Create, and is lifted only after the renderer is
        // deleted; system is a member, so it outlives both steps.
        plat::SetGfxSystemOverride(&system);
        renderer = KQDirect3DRenderer::Create();
        started = renderer && renderer->Initialize(0, 8, "white.kqb");
    }
    ~RecordingRenderer() {
        delete renderer;
        plat::SetGfxSystemOverride(nullptr);
    }
};

}  // namespace

struct MapWorld::Parts {
    KQModSystem mods;
    RecordingRenderer graphics;
    // Not owned here: ~MapWorld ends it through PortalRenderer::Destroy.
    PortalRenderer* portal = nullptr;
    std::unique_ptr<KQSimMAPLoader> loader;
    std::string mapName;
};

MapWorld::MapWorld(const std::string& dataDirectory) {
    KQFastMath::BuildTables();
    const char* previous = plat::GetDriveRoot('d');
    mPreviousDataRoot = previous ? previous : "";
    if (!plat::SetDriveRoot('d', dataDirectory.c_str())) {
        mError = "cannot use " + dataDirectory;
        return;
    }
    mTookDataRoot = true;
    mParts = std::make_unique<Parts>();
    mParts->mods.AddDiscMod();
    // Without Parts the later calls return false, and LoadMap leaves this reason in mError.
    if (!mParts->graphics.started) {
        mError = "the renderer does not start";
        mParts.reset();
        return;
    }
    mParts->portal = PortalRenderer::Create();
    SimScene::Create();
    // The cache carries the AI's terrain grid, built with the world.
    TerrainAnalysis::Install();
    mParts->loader = std::make_unique<KQSimMAPLoader>(mParts->portal);
}

MapWorld::~MapWorld() {
    // The loader was built on the portal renderer, so it goes first. The renderer in Parts is
    // still alive through this body, since mParts itself is destroyed after it.
    if (mParts) {
        mParts->loader.reset();
        // The terrain grid's slot goes with the world, so that a scene read later in the
        // same process is not checked against this map's grid.
        ISimTerrainAnalysis::Vacate(&TerrainAnalysis::Get());
        SimScene::Destroy();
        mParts->portal->UnloadMap();
        PortalRenderer::Destroy();
    }
    if (mTookDataRoot) plat::SetDriveRoot('d', mPreviousDataRoot.c_str());
}

SimScene* MapWorld::GetScene() const { return SimScene::Get(); }

bool MapWorld::LoadMap(const std::string& mapName) {
    if (!mParts) return false;
    SimScene::Create();
    if (!mParts->loader->LoadMap(KQString(mapName.c_str()))) return Fail(&mError, "the map " + mapName + " does not load");
    mParts->mapName = mapName;
    return true;
}

bool MapWorld::Build(const std::string& shtPath) {
    SimScene* scene = GetScene();
    if (!mParts || !scene) return Fail(&mError, "no map is loaded");
    // The build writes the cache beside the path it is given.
    if (!scene->Build(*mParts->loader, KQString(shtPath.c_str()))) {
        return Fail(&mError, "the cache " + shtPath + " cannot be written");
    }
    return true;
}

// Unlike LoadMap and Build, a failure here leaves mError as it was.
bool MapWorld::ReadCache(std::istream& in) {
    SimScene* scene = GetScene();
    return mParts && scene && scene->ReadSHT(*mParts->loader, in);
}

bool WriteMapGlob(const std::string& dataDirectory, const std::vector<std::string>& files, const std::string& globPath,
                  std::string* error) {
    // All inputs are read before the glob is opened for truncation, so an unreadable file leaves
    // an existing glob untouched.
    std::vector<globpack::InputFile> inputs;
    for (const std::string& file : files) {
        std::ifstream in(dataDirectory + "/" + file, std::ios::binary);
        if (!in) return Fail(error, "cannot read " + file);
        globpack::InputFile& input = inputs.emplace_back();
        // "textures/hut_roof.kqb" becomes "hut_roof.kqb"; without a slash rfind gives npos, and
        // npos + 1 wraps to 0, which keeps the whole name.
        input.name = file.substr(file.rfind('/') + 1);
        input.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream out(globPath, std::ios::binary | std::ios::trunc);
    // The flush brings out write errors still hidden in the stream's buffer.
    if (!out || !globpack::WriteGlob(out, inputs, globpack::Packing::Smaller) || !out.flush()) {
        return Fail(error, "cannot write " + globPath);
    }
    return true;
}

std::vector<std::string> SampleGlobFiles(const std::string& mapBaseName) {
    // The textures of each sample map's room models (qobmake/models.txt): the game hands a
    // glob's leading textures to the renderer and takes the first other member for the map.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> kTextures = {
        {"kessa_valley", {"kessa_ground.kqb", "hut_planks.kqb", "hut_roof.kqb", "wall_stone.kqb"}},
        {"orlan_quarry", {"quarry_gravel.kqb", "quarry_rock.kqb", "hut_planks.kqb"}},
    };
    // An unlisted map name is no error: it yields just its three files under maps/.
    std::vector<std::string> files;
    for (const auto& [map, textures] : kTextures) {
        if (map != mapBaseName) continue;
        for (const std::string& texture : textures) files.push_back("textures/" + texture);
    }
    for (const char* extension : {".map", ".sht", ".dso"}) files.push_back("maps/" + mapBaseName + extension);
    return files;
}

}  // namespace shtmake
