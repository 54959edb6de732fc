// The renderer's services to the rest of the game: models, scene nodes and scene files
// through the scene's and the asset loaders' hooks, and the memory reports.
#include <cstdio>
#include <string>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "render/IKQRenderScene.h"
#include "render/IKQSceneFileLoader.h"
#include "render/KQNamedMemoryRegistry.h"
#include "render/KQRenderer.h"
#include "render/registry/KQMapMemoryStats.h"

namespace {

// Written without a dot: LoadPOB passes these to KQChangeFileExtension and compares the first with
// what KQGetFileExtension returns, so both uses depend on the same form.
const char* const kConvertedSceneExtension = "xpob";
const char* const kTextSceneExtension = "pob";

// The text goes to Print as an argument of "%s", so a percent sign in a report is printed and not
// read as a format. Channel 0 gets the text even when there is no console.
void ToConsoleAndChannel0(const char* text) {
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->Print("%s", text);
    KQWriteChannel0(text);
}

// The nine named counters of the level memory report, bound on the first report.
struct MapMemoryCounters {
    std::uint32_t* level;
    std::uint32_t* system;
    std::uint32_t* index;
    std::uint32_t* physics;
    std::uint32_t* other;
    std::uint32_t* video;
    std::uint32_t* texture;
    std::uint32_t* staticLighting;
    std::uint32_t* geometry;
};

// The lambda runs once, on the first call; later calls reuse the stored addresses. The registry
// must therefore keep each bound value in place for as long as reports are made.
const MapMemoryCounters& Counters() {
    static const MapMemoryCounters counters = [] {
        KQNamedMemoryRegistry& named = KQNamedMemoryRegistry::Instance();
        return MapMemoryCounters{&named.Bind("MAPMEM100_LevelMemory"),
                                 &named.Bind("MAPMEM101__LevelSysMem"),
                                 &named.Bind("MAPMEM102___LevelIndexMem"),
                                 &named.Bind("MAPMEM103___LevelPhysicsMem"),
                                 &named.Bind("MAPMEM104___LevelOtherMem"),
                                 &named.Bind("MAPMEM105__LevelVidMem"),
                                 &named.Bind("MAPMEM106___LevelTextureMem"),
                                 &named.Bind("MAPMEM107___LevelStaticLightingMem"),
                                 &named.Bind("MAPMEM108___LevelGeometryMem")};
    }();
    return counters;
}

}  // namespace

// Goes through mResources, which must be set before the first call; the same holds for the two
// methods below.
IKQModel* KQRenderer::GetModel(const char* name, std::uint32_t memoryBlock) {
    return GetModelManager().GetModel(name, memoryBlock);
}

std::int32_t KQRenderer::ReleaseModel(IKQModel* model) { return GetModelManager().ReleaseModel(model); }

void KQRenderer::DisplayLoadedModels(const char* title) const { mResources->models.DisplayLoadedModels(title); }

IKQNode* KQRenderer::CreateNode() {
    IKQRenderScene* scene = IKQRenderScene::Get();
    return scene ? scene->CreateNode() : nullptr;
}

void KQRenderer::DestroyNode(IKQNode* node) {
    KQASSERT(node);
    if (!node) return;
    if (IKQRenderScene* scene = IKQRenderScene::Get()) scene->DestroyNode(node);
}

// Tries the cheapest source first and falls back step by step. For "maps/dock.pob" the names tried
// are "dock.xpob", then "dock.pob", and the text loader gets "maps/dock.pob" unchanged; for plain
// "dock" it gets "dock.pob" if that file was found. A null name is handled as an empty one.
IKQNode* KQRenderer::LoadPOB(const char* name, std::uint32_t memoryBlock, bool flag) {
    const KQString given(name ? name : "");
    KQString converted = KQGetFileName(given);
    KQChangeFileExtension(converted, kConvertedSceneExtension);
    IKQSceneFileLoader* loader = IKQSceneFileLoader::Get();
    if (loader) {
        if (IKQNode* node = loader->LoadPreloaded(converted.CStr(), memoryBlock, flag)) return node;
    }

    KQModSystem* mods = KQModSystem::Get();
    KQString found;
    // True only when mods is not null, as is the assignment below, so the converted branch can use
    // mods without a test.
    bool isConverted = mods && mods->FindFile(converted, &found);
    // The text file is read by its name with the extension, which a bare name ("supply_crate",
    // as a mission names a model) lacks.
    KQString textName = given;
    if (!isConverted) {
        KQString text = converted;
        KQChangeFileExtension(text, kTextSceneExtension);
        if (mods && mods->FindFile(text, &found)) {
            // The extension of the file found decides, not the one asked for: a search for
            // "dock.pob" that answers with an xpob path is loaded as converted.
            isConverted = KQGetFileExtension(found) == kConvertedSceneExtension;
            if (KQGetFileExtension(given).IsEmpty()) textName = text;
        } else {
            // Only reports; control still reaches the text loader with the name as given.
            KQChannelText(2, "ARTIST_OUT: ", "POBLoader: Could not find ", given.CStr(), "\n");
        }
    }
    if (isConverted) {
        // The stream belongs to the mod system and must go back through CloseForRead, which is
        // reached with or without a loader. A failure in this branch returns null without the
        // assertion of the text branch.
        std::istream* stream = mods->OpenForReadBinary(found);
        if (!stream) return nullptr;
        IKQNode* node = loader ? loader->LoadConverted(found.CStr(), *stream, memoryBlock, flag) : nullptr;
        mods->CloseForRead(stream);
        return node;
    }
    IKQNode* node = loader ? loader->LoadText(textName.CStr(), memoryBlock, flag) : nullptr;
    KQASSERT(node);
    return node;
}

void KQRenderer::DisplayMapMemory() {
    KQMapMemoryStats entries[kMapMemoryEntries];
    if (IKQSceneFileLoader* loader = IKQSceneFileLoader::Get()) loader->AddMapMemory(entries);
    mSurfaceManager->AddMapMemory(entries);
    if (IKQRenderScene* scene = IKQRenderScene::Get()) scene->AddMapMemory(entries);
    mResources->models.AddMapMemory(entries);
    mResources->materials.AddMapMemory(entries);
    mResources->geometry.AddMapMemory(entries);
    // Must follow every AddMapMemory call and precede the summary, or entry 0 would miss part of
    // entry 4.
    entries[0].Add(entries[4]);
    entries[1].Add(entries[3]);

    ToConsoleAndChannel0("Displaying detailed Map memory breakdown:\n");
    ToConsoleAndChannel0(entries[0].Summary("RendererMapMemory"));

    const KQMapMemoryStats& level = entries[0];
    // With index 10, physics 20 and other 30, system is 60. With vertex 40, tangent 5, push buffer
    // 5, static lighting 10 and surface 100, video is 160, and the level counter gets 220.
    const std::uint32_t system = level.OtherSize + level.PhysicsSize + level.IndexSize;
    const std::uint32_t video = level.VertexSize + level.TangentSize + level.PushBufferSize +
                                level.StaticLightingSize + level.SurfaceSize;
    // The counters are overwritten, so each report replaces the last. Geometry is what remains of
    // video without surfaces and static lighting: 160 - 100 - 10 = 50, the vertex, tangent and
    // push buffer bytes.
    const MapMemoryCounters& counters = Counters();
    *counters.level = system + video;
    *counters.system = system;
    *counters.index = level.IndexSize;
    *counters.physics = level.PhysicsSize;
    *counters.other = level.OtherSize;
    *counters.video = video;
    *counters.texture = level.SurfaceSize;
    *counters.staticLighting = level.StaticLightingSize;
    *counters.geometry = video - level.SurfaceSize - level.StaticLightingSize;
}

void KQRenderer::DisplayObjectManagerMemoryStats() const {
    const IKQRenderScene* scene = IKQRenderScene::Get();
    const std::uint32_t nodes = scene ? scene->GetNodeCount() : 0;
    // The total for all nodes, not the size of one: 200 nodes of 512 bytes print as "200 nodes at
    // 102400 bytes". Without a scene both figures are 0 and the report is still written.
    const std::uint32_t bytes = scene ? nodes * scene->GetNodeBytes() : 0;
    KQChannelText(0, " \n", "  -- Object Manager Memory Stats --\n", " Total Object Manager Memory: ", nodes,
                  " nodes at ", bytes, " bytes\n", "  -- End Object Manager Memory Stats --\n");
    mResources->materials.DisplayMemoryStats();
    mResources->geometry.DisplayMemoryStats();
    mResources->physicsChunks.DisplayMemoryStats();
    mResources->models.DisplayMemoryStats();
}
