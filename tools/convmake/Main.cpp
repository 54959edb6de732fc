// convmake: writes the converted forms of our token files: a model (.qob) as .xqob, an
// object (.pob) as .xpob and a level (.map) as .xmap. The files are loaded as the game loads
// them (through the mod file system, from the data directory as the disc) and written from
// what was loaded, so the converted form draws what the token form draws.
// usage: convmake <data directory> <output directory> <file>...   (file: a game name such as crate.qob)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ConvWriter.h"
#include "assets/map/MAPLoader.h"
#include "assets/model/KQModelEdit.h"
#include "assets/model/KQModelSources.h"
#include "assets/model/POBLoader.h"
#include "core/files/KQModSystem.h"
#include "core/math/KQFastMath.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/kernel/KernelDrives.h"
#include "render/KQDirect3DRenderer.h"
#include "scene/node/KQNode.h"
#include "scene/portal/Scene.h"

namespace {

bool Save(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string Convert(const std::string& name, const std::string& extension, std::string& error) {
    if (extension == ".qob") {
        auto* model = static_cast<KQModelEdit*>(KQModelSources::Get().CreateModelEdit(name.c_str(), 0));
        std::string bytes;
        if (model && KQModelSources::Get().LoadQOB(model, name.c_str())) bytes = conv::WriteXQOB(*model, &error);
        delete model;
        return bytes;
    }
    if (extension == ".pob") {
        POBLoader loader;
        KQNode* root = loader.Load(name.c_str(), 0, false);
        const std::string bytes = root ? conv::WriteXPOB(*root, &error) : std::string();
        delete root;
        return bytes;
    }
    if (extension == ".map") {
        MAPLoader loader;
        Scene* scene = loader.LoadMap(name.c_str(), 0);
        if (!scene) return std::string();
        KQArray<KQMapGuid> guids(4);
        for (std::uint32_t i = 0; i < loader.GetFileCount(); ++i) guids.Add(loader.GetFileGuid(i));
        const std::string bytes = conv::WriteXMAP(*scene, guids, &error);
        Scene::Destroy();
        return bytes;
    }
    error = "not a .qob, .pob or .map file";
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: convmake <data directory> <output directory> <file>...\n");
        return 2;
    }
    KQFastMath::BuildTables();
    const std::filesystem::path data = std::filesystem::absolute(argv[1]);
    const std::filesystem::path outDir = argv[2];
    std::filesystem::create_directories(outDir);
    plat::SetDriveRoot('d', data.string().c_str());
    KQModSystem mods;
    mods.AddDiscMod();
    plat::SetGfxBackend(plat::GfxBackend::Recording);
    KQDirect3DRenderer* renderer = KQDirect3DRenderer::Create();
    if (!renderer || !renderer->Initialize(0, 8, "white.kqb")) {
        std::fprintf(stderr, "convmake: the renderer does not start\n");
        delete renderer;
        return 1;
    }
    int result = 0;
    for (int i = 3; i < argc; ++i) {
        const std::filesystem::path name = argv[i];
        std::string error;
        const std::string bytes = Convert(name.string(), name.extension().string(), error);
        const std::filesystem::path out = outDir / (name.stem().string() + ".x" + name.extension().string().substr(1));
        if (bytes.empty() || !Save(out, bytes)) {
            std::fprintf(stderr, "convmake: %s cannot be converted%s%s\n", argv[i], error.empty() ? "" : ": ",
                         error.c_str());
            result = 1;
        }
    }
    delete renderer;
    return result;
}
