/*
 * Routes map loads to one of two loaders supplied from outside and answers queries about the
 * loaded map. LoadMap and LoadMapFromStream pick the converted or the text loader, and after a
 * success PostLoad runs the callbacks on room 0 and its actors. The text loader object stays alive
 * after its load because the file and collision queries read from it; a converted load deletes it,
 * and those queries then give empty results. The scene itself is reached through Scene::Get on
 * each call and is not held here.
 */
#include "scene/portal/PortalRenderer.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "scene/env/SceneEnvFile.h"
#include "scene/grass/KQNearFieldDefinitions.h"
#include "scene/grass/KQNearFieldNode.h"
#include "scene/light/KQLight.h"
#include "scene/portal/Actor.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"
#include "scene/sky/KQSky.h"

namespace {

PortalRenderer* gPortalRenderer = nullptr;
// The loaders and the progress hook live outside the instance, so they stay set when the renderer
// is destroyed and made again.
KQTextMapLoaderMaker gTextMapLoaderMaker = nullptr;
KQConvertedMapLoad gConvertedMapLoad = nullptr;
PortalRenderer::LoadProgressCallback gLoadProgress = nullptr;

const KQString kConvertedExtension("xmap");
const KQString kTextExtension("map");

}  // namespace

bool KQMapGuid::operator==(const KQMapGuid& other) const {
    // Equality is byte for byte over the whole array.
    return std::memcmp(bytes, other.bytes, sizeof(bytes)) == 0;
}

PortalRenderer* PortalRenderer::Create() {
    if (!KQVERIFY(!gPortalRenderer)) return gPortalRenderer;
    gPortalRenderer = new PortalRenderer();
    return gPortalRenderer;
}

void PortalRenderer::Destroy() {
    PortalRenderer* renderer = gPortalRenderer;
    // Cleared before the delete, so Get already returns null while the destructor runs.
    gPortalRenderer = nullptr;
    delete renderer;
}

PortalRenderer* PortalRenderer::Get() { return gPortalRenderer; }

void PortalRenderer::Set(PortalRenderer* renderer) { gPortalRenderer = renderer; }

void PortalRenderer::SetMapLoaders(KQTextMapLoaderMaker textMaker, KQConvertedMapLoad convertedLoad) {
    gTextMapLoaderMaker = textMaker;
    gConvertedMapLoad = convertedLoad;
}

PortalRenderer::LoadProgressCallback PortalRenderer::SetLoadProgressCallback(LoadProgressCallback callback) {
    const LoadProgressCallback previous = gLoadProgress;
    gLoadProgress = callback;
    return previous;
}

void PortalRenderer::ReportLoadProgress() {
    if (gLoadProgress) gLoadProgress();
}

PortalRenderer::~PortalRenderer() {
    delete mMAPLoader;
    mMAPLoader = nullptr;
    mMapGuids.Clear();
}

SceneEnvFile& PortalRenderer::LoadEnvironment(const KQString& path) {
    // There is one shared environment object, so a reference returned earlier shows the new values
    // after a load with another path.
    SceneEnvFile& file = SceneEnvFile::Get();
    if (file.GetFileName() == path) return file;
    file.Load(path);
    // Recorded whether the load worked or not: the same path is not tried again.
    file.SetFileName(path);
    return file;
}

SceneEnvFile& PortalRenderer::GetEnvironmentFile() { return SceneEnvFile::Get(); }

IPortalRenderer* PortalRenderer::CreateMapLoader() {
    if (!KQVERIFY(!mMAPLoader)) return this;
    // Without a maker the loader stays null. The return value is this object either way, so
    // callers have to test mMAPLoader to learn whether a loader was made.
    if (gTextMapLoaderMaker) mMAPLoader = gTextMapLoaderMaker();
    return this;
}

IPortalRenderer* PortalRenderer::DestroyMapLoader() {
    delete mMAPLoader;
    mMAPLoader = nullptr;
    return this;
}

std::uint32_t PortalRenderer::GetMapFileCount() const { return mMAPLoader ? mMAPLoader->GetFileCount() : 0; }

KQString PortalRenderer::GetMapFileName(std::uint32_t index) const {
    // The index is checked against the loader's own count, so a query past the end, or one made
    // without a text loader, gives an empty name instead of reaching the loader. The guid and
    // collision queries below follow the same rule.
    if (!mMAPLoader || index >= mMAPLoader->GetFileCount()) return KQString();
    return mMAPLoader->GetFileName(index);
}

KQMapGuid PortalRenderer::GetMapFileGuid(std::uint32_t index) const {
    if (!mMAPLoader || index >= mMAPLoader->GetFileCount()) return KQMapGuid();
    return mMAPLoader->GetFileGuid(index);
}

bool PortalRenderer::HasMapGuid(const KQMapGuid& guid) const { return mMapGuids.Find(guid) >= 0; }

std::uint32_t PortalRenderer::GetCollisionInstanceCount() const {
    return mMAPLoader ? mMAPLoader->GetCollisionInstanceCount() : 0;
}

KQCollisionHandle PortalRenderer::GetCollisionInstance(std::uint32_t index) const {
    if (!mMAPLoader || index >= mMAPLoader->GetCollisionInstanceCount()) return nullptr;
    return mMAPLoader->GetCollisionInstance(index);
}

KQTransform PortalRenderer::GetCollisionInstanceTransform(std::uint32_t index) const {
    if (!mMAPLoader || index >= mMAPLoader->GetCollisionInstanceCount()) return KQTransform();
    return mMAPLoader->GetCollisionInstanceTransform(index);
}

IKQPlanningChunk* PortalRenderer::GetPlanningChunk() const {
    Scene* scene = Scene::Get();
    // The chunk comes from the scene but is given out only while a text loader exists, so after a
    // converted load this is null.
    return mMAPLoader && scene ? scene->GetPlanningChunk() : nullptr;
}

IPortalRenderer* PortalRenderer::SetMapLoadedCallback(MapLoadedCallback callback) {
    mMapLoadedCallback = callback;
    return this;
}

IPortalRenderer* PortalRenderer::SetActorCallback(ActorCallback callback) {
    mActorCallback = callback;
    return this;
}

IPortalRenderer* PortalRenderer::SetRoomCallback(RoomCallback callback) {
    mRoomCallback = callback;
    return this;
}

bool PortalRenderer::LoadConverted(const KQString& fullPath, std::istream& in) {
    // The text-map loader is not kept for converted maps.
    DestroyMapLoader();
    if (!gConvertedMapLoad) {
        KQChannelPrintf(0, "PortalRenderer: no loader for converted map %s\n", fullPath.CStr());
        return false;
    }
    // The converted loader is handed mMapGuids itself, so CopyLoaderGuids, which needs mMAPLoader,
    // is not run on this path.
    return gConvertedMapLoad(fullPath, in, mMapGuids);
}

void PortalRenderer::CopyLoaderGuids() {
    // Emptied first so that guids of the previous map do not stay beside the new ones. The caller
    // must have a text loader.
    mMapGuids.RemoveAll();
    for (std::uint32_t i = 0; i < mMAPLoader->GetFileCount(); ++i) mMapGuids.Add(mMAPLoader->GetFileGuid(i));
}

bool PortalRenderer::LoadMap(const KQString& path, std::int32_t loadArgument) {
    KQModSystem* mods = KQModSystem::Get();
    KQString convertedName = path;
    KQChangeFileExtension(convertedName, kConvertedExtension);
    KQString fullPath;
    // The converted twin is tried first: for "yard.map" this looks for "yard.xmap". Only if that
    // is not found is the path looked up as given, and then the extension of the file found, not
    // of the request, decides which loader is used.
    bool converted = mods && mods->FindFile(convertedName, &fullPath);
    if (!converted && mods && mods->FindFile(path, &fullPath)) {
        converted = KQGetFileExtension(fullPath) == kConvertedExtension;
    }
    bool loaded = false;
    if (converted) {
        std::istream* in = mods->OpenForReadBinary(fullPath);
        if (!in) {
            KQChannelPrintf(0, "PortalRenderer: cannot open %s\n", fullPath.CStr());
            // Drops the text loader as a converted load would, so the queries do not go on
            // answering for an earlier text map.
            DestroyMapLoader();
            return false;
        }
        loaded = LoadConverted(fullPath, *in);
        // Reached whether or not the load worked, so the stream opened above is closed in both
        // cases.
        mods->CloseForRead(in);
    } else {
        KQString textName = path;
        KQChangeFileExtension(textName, kTextExtension);
        // A converted map deleted the text loader: make it again for a text map.
        if (!mMAPLoader) CreateMapLoader();
        if (!mMAPLoader) {
            KQChannelPrintf(0, "PortalRenderer: no loader for text map %s\n", textName.CStr());
            return false;
        }
        // The text loader gets the requested name with the text extension, not the full path found
        // by the lookup.
        loaded = mMAPLoader->Load(textName, loadArgument);
        // Copied only after success; a failed text load leaves the guid list as it was.
        if (loaded) CopyLoaderGuids();
    }
    if (loaded) PostLoad();
    return loaded;
}

bool PortalRenderer::LoadMapFromStream(const KQString& path, std::istream& in, std::int32_t loadArgument) {
    bool loaded = false;
    // No lookup is made here: the extension of the given path alone picks the loader. The stream
    // belongs to the caller and is not closed.
    if (KQGetFileExtension(path) == kConvertedExtension) {
        loaded = LoadConverted(path, in);
    } else {
        if (!mMAPLoader) CreateMapLoader();
        if (!mMAPLoader) {
            KQChannelPrintf(0, "PortalRenderer: no loader for text map %s\n", path.CStr());
            return false;
        }
        loaded = mMAPLoader->LoadFromStream(in, path, loadArgument);
        if (loaded) CopyLoaderGuids();
    }
    if (loaded) PostLoad();
    return loaded;
}

void PortalRenderer::PostLoad() {
    Scene* scene = Scene::Get();
    // A loader that reported success without rooms leaves nothing to call back on.
    if (!scene || scene->GetRoomCount() == 0) return;
    Room* room = scene->GetRoom(0);
    if (!room) return;
    // The room callback runs before the actor callbacks, and its result is stored as the room's
    // user value, so an actor callback can already read it.
    if (mRoomCallback) room->SetUserValue(mRoomCallback(room));
    if (mActorCallback) {
        for (KQListIter<Actor*> it = room->GetActors().Begin(); !it.AtEnd(); ++it) {
            Actor* actor = *it;
            if (actor) mActorCallback(actor, actor->GetUserValue());
        }
    }
}

void PortalRenderer::UnloadMap() {
    if (Scene::Get()) Scene::Destroy();
}

Actor* PortalRenderer::CreateActor() {
    Scene* scene = Scene::Get();
    return scene ? scene->CreateActor(0) : nullptr;
}

std::int32_t PortalRenderer::DestroyActor(Actor* actor) {
    Scene* scene = Scene::Get();
    return scene ? scene->DestroyActor(actor) : -1;
}

KQVector3 PortalRenderer::GetSunDirection() const {
    Scene* scene = Scene::Get();
    Room* room = scene && scene->GetRoomCount() > 0 ? scene->GetRoom(0) : nullptr;
    KQLight* sun = room ? room->GetSunLight() : nullptr;
    return sun ? sun->GetDirection() : KQVector3(0.0f, 0.0f, -1.0f);
}

void PortalRenderer::CreateSky() {
    Scene* scene = Scene::Get();
    if (!KQVERIFY(Scene::Get())) return;
    KQSky* sky = new KQSky(&GetEnvironmentFile());
    // Only the file name is passed on; any folder in the environment's skybox path is dropped.
    const KQString modelName = KQGetFileName(GetEnvironmentFile().GetSkyboxFileName());
    // The sky is given the reverse of the light's direction, so the default (0, 0, -1) becomes (0,
    // 0, 1).
    const KQVector3 sunDirection = GetSunDirection() * -1.0f;
    if (sky->Load(modelName.CStr(), sunDirection)) {
        // After a successful load the scene receives the sky and this method no longer deletes it;
        // a sky that failed to load is deleted here.
        scene->SetSky(sky);
    } else {
        delete sky;
    }
}

void PortalRenderer::LoadNearFieldDefinitions() {
    Scene* scene = Scene::Get();
    if (!KQVERIFY(Scene::Get())) return;
    if (scene->GetRoomCount() == 0) return;
    Room* room = scene->GetRoom(0);
    const KQString& fileName = GetEnvironmentFile().GetNearFieldFileName();
    if (!room || fileName.IsEmpty()) return;
    // A missing or unreadable file, or another root tag, gives no grass and no message.
    KQArray<KQNearFieldNode*> nodes(4);
    KQLoadNearFieldDefinitions(fileName, nodes);
    // The array is only a carrier: the nodes pass to the room, whose destructor hands them to
    // KQDeleteNearFieldNodes.
    for (KQNearFieldNode* node : nodes) room->AddNearFieldNode(node);
}
