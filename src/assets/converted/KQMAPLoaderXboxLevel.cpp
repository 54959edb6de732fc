// The converted level: its textures and memory block, then room "1" with the static and
// foliage nodes, the actors, occluders, lights and the level's external ids.
#include <cstring>
#include <memory>
#include <vector>

#include "assets/converted/KQMAPLoaderXbox.h"
#include "core/streams/KQByteLoads.h"
#include "render/KQRenderer.h"
#include "scene/light/KQLight.h"
#include "scene/node/KQNode.h"
#include "scene/node/KQStaticNode.h"
#include "scene/occluder/KQOccluder.h"
#include "scene/portal/Actor.h"
#include "scene/portal/KQLightShadowMapXbox.h"
#include "scene/portal/KQStaticFoliageNode.h"
#include "scene/portal/PortalRenderer.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"

namespace {

// An exclusive limit for occluders, occluder points and lights, whose counts are read as plain
// words here.
constexpr std::uint32_t kMostListed = 100000;
// Model index 4, transform 52, bounds 24 and six 4-byte values make 104.
constexpr std::size_t kTreeRecordBytes = 104;
constexpr std::size_t kOccluderRecordBytes = 60;
constexpr std::size_t kLightRecordBytes = 76;
// Inclusive, for width and height each: 4096 passes, 4097 is refused.
constexpr std::uint32_t kMostShadowMapSide = 4096;

// What the room keeps alive for its packed nodes: the level's memory block.
class BlockHandle final : public IKQLoaderMemoryHandle {
public:
    explicit BlockHandle(const KQComPtr<KQMemoryBlockBase>& block) : mBlock(block) {}

private:
    // Never read. Holding the reference is the whole purpose: it keeps the block alive after the
    // load has dropped its own.
    KQComPtr<KQMemoryBlockBase> mBlock;
};

// Destroys the scene when a load does not reach its end.
struct SceneGuard {
    // Set to false only at the very end of LoadXMAP, so each earlier return destroys the scene.
    bool armed = true;
    ~SceneGuard() {
        if (armed) Scene::Destroy();
    }
};

// Three consecutive floats; the record must reach at least 12 bytes past the offset.
KQVector3 Vector(const std::uint8_t* bytes, std::size_t offset) {
    return KQVector3(KQLoadFloat(bytes, offset), KQLoadFloat(bytes, offset + 4), KQLoadFloat(bytes, offset + 8));
}

}  // namespace

bool KQLoadConvertedMap(const KQString& fullPath, std::istream& in, KQArray<KQMapGuid>& guids) {
    KQMAPLoaderXbox loader;
    return loader.LoadXMAP(fullPath, in, guids);
}

// Takes the whole stream into memory first, because the chunk readers compare their counts with
// the bytes left in the file.
bool KQMAPLoaderXbox::LoadXMAP(const KQString& fileName, std::istream& in, KQArray<KQMapGuid>& guids) {
    return LoadXMAP(fileName, KQReadWholeStream(in), guids);
}

// Runs the chunk readers in the fixed order of the file: textures, memory block, room, actors,
// occluders, lights, ids. Each reader adds what it makes to the scene straight away, so a failure
// leaves a partly filled scene for the guard to destroy. The caller's guids are not touched before
// the last step.
bool KQMAPLoaderXbox::LoadXMAP(const KQString& fileName, const std::string& bytes, KQArray<KQMapGuid>& guids) {
    // Declared first and so destroyed last, after the local block reference and the textures. It
    // is armed even before Scene::Create, so a refused file header ends in Scene::Destroy as well.
    SceneGuard guard;
    KQConvertedReader in(bytes.data(), bytes.size());
    if (!ReadFileHeader(in, "XMAP", fileName)) return false;
    Scene* scene = Scene::Create();
    auto* room = new Room();
    room->SetName(KQString("1"));
    // Added before anything is read. The later steps fetch this room from the scene as GetRoom(0):
    // the name is "1" but the index is 0.
    scene->AddRoom(room);
    std::vector<KQTextureStage> textures;
    if (!ReadTextureChunk(in, textures)) return KQ_CONVERTED_REFUSE("Failed to load texture chunk in file ", fileName.CStr());
    PortalRenderer::ReportLoadProgress();
    // Filled by ReadMemoryBlockChunk and needed by the two steps after it, since static nodes,
    // trees and actors pick their models from it by index.
    KQComPtr<KQMemoryBlockBase> block;
    if (!ReadMemoryBlockChunk(in, fileName.CStr(), 0, textures, kConverted_Level, block)) {
        return KQ_CONVERTED_REFUSE("Failed to load video memory block in file ", fileName.CStr());
    }
    PortalRenderer::ReportLoadProgress();
    // Gets the smart pointer itself, not just the block, because the room has to keep a reference
    // of its own.
    if (!ReadRoom(in, *scene, block)) return KQ_CONVERTED_REFUSE("Failed to load room models in file ", fileName.CStr());
    if (!ReadActors(in, *scene, *block)) return KQ_CONVERTED_REFUSE("Failed to load room models in file ", fileName.CStr());
    if (!ReadOccluders(in, *scene)) return KQ_CONVERTED_REFUSE("Failed to load occluder chunk in file ", fileName.CStr());
    if (!ReadLights(in, *scene)) return KQ_CONVERTED_REFUSE("Failed to load light chunk in file ", fileName.CStr());
    if (!ReadGuids(in, guids)) return KQ_CONVERTED_REFUSE("Failed to load planning chunk in file ", fileName.CStr());
    PortalRenderer::ReportLoadProgress();
    // Nothing that can fail may be placed after this line, as the scene would then survive a
    // failed load.
    guard.armed = false;
    return true;
}

// Two headers stand back to back, ROOM around the whole and RMMD for the static nodes, followed by
// TREE for the foliage. Both lists are built locally and reach the room only when everything has
// been read.
bool KQMAPLoaderXbox::ReadRoom(KQConvertedReader& in, Scene& scene, const KQComPtr<KQMemoryBlockBase>& block) {
    if (!ReadChunk(in, "ROOM", 1, "Room models header invalid: ", "Unable to read room models block version ")) {
        return false;
    }
    if (!ReadChunk(in, "RMMD", 1, "Static node header invalid: ", "Unable to read static node block version ")) {
        return false;
    }
    KQMemoryBlockBase& models = *block;
    std::uint32_t count = 0;
    if (!in.Count(count, 4 + 52)) return KQ_CONVERTED_REFUSE("Invalid number of static nodes: ", count);
    std::vector<KQStaticNode> statics(count);
    for (KQStaticNode& node : statics) {
        const std::uint32_t index = in.U32();
        const KQTransform transform = in.Transform();
        if (!in.Ok()) return KQ_CONVERTED_REFUSE("Static node could not be read");
        KQConvertedModel* model = models.GetModel(index);
        if (index >= models.GetModelCount() || !model) return KQ_CONVERTED_REFUSE("Static node model index out of range: ", index);
        // The count is raised here on behalf of the node that receives the model on the next line.
        model->IncRefCount();
        node.SetModel(model);
        node.SetTransform(transform);
    }
    if (!ReadChunk(in, "TREE", 1, "Tree header invalid: ", "Unable to read tree block version ")) return false;
    if (!in.Count(count, kTreeRecordBytes)) return KQ_CONVERTED_REFUSE("Invalid number of trees: ", count);
    std::vector<KQStaticFoliageNode> foliage(count);
    for (KQStaticFoliageNode& node : foliage) {
        const std::uint32_t index = in.U32();
        const KQTransform transform = in.Transform();
        const KQBoundbox bounds = in.Box();
        // The six values at the end of the record, taken in one piece. This is the only read of a
        // tree that is checked, and it comes before the index is used.
        const std::uint8_t* values = in.Take(24);
        if (!values) return KQ_CONVERTED_REFUSE("Tree could not be read");
        KQConvertedModel* model = models.GetModel(index);
        if (index >= models.GetModelCount() || !model) return KQ_CONVERTED_REFUSE("Tree model index out of range: ", index);
        model->IncRefCount();
        node.SetModel(model);
        node.SetTransformAndBounds(transform, bounds);
        node.SetBranchFactor(KQLoadFloat(values, 0));
        node.SetWindIndex(static_cast<std::int32_t>(KQLoadWord(values, 4)));
        node.SetBaseHeight(KQLoadFloat(values, 8));
        node.SetTopHeight(KQLoadFloat(values, 12));
        node.SetSwayStartHeight(KQLoadFloat(values, 16));
        node.SetSwayScale(KQLoadFloat(values, 20));
    }
    // Moves both lists into the room together with a handle on the block. The nodes point to
    // models inside that block, so the handle has to stay with them.
    scene.GetRoom(0)->SetPackedNodes(std::move(statics), std::move(foliage), std::make_unique<BlockHandle>(block));
    return true;
}

bool KQMAPLoaderXbox::ReadActors(KQConvertedReader& in, Scene& scene, KQMemoryBlockBase& block) {
    if (!ReadChunk(in, "ACTR", 2, "Actor header invalid: ", "Unable to load actor data version ")) return false;
    std::uint32_t count = 0;
    // An actor takes at least 20 bytes: its type and the 16-byte header of its node chunk.
    if (!in.Count(count, 4 + 16)) return KQ_CONVERTED_REFUSE("Invalid number of actors: ", count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t type = in.U32();
        KQNode* node = nullptr;
        // The actor is created only after its node tree has loaded, so a failure here leaves no
        // actor without a node.
        if (!in.Ok() || !ReadNodeChunk(in, node, block)) return KQ_CONVERTED_REFUSE("Failed to load actor #", i);
        // World placements and bounds, as the token level's actors have them.
        node->UpdateBoundingSphere();
        node->Update();
        node->UpdateBounds();
        Actor* actor = scene.CreateActor(static_cast<std::int32_t>(type));
        actor->SetName(node->GetName());
        actor->SetNode(node);
        actor->SetRoom(scene.GetRoom(0));
    }
    return true;
}

bool KQMAPLoaderXbox::ReadOccluders(KQConvertedReader& in, Scene& scene) {
    if (!ReadChunk(in, "OCCL", 1, "Occluder header invalid: ", "Unable to load occluder data version ")) return false;
    // Nothing is sized to this count. If it is too high, the loop stops at the first record that
    // cannot be taken.
    const std::uint32_t count = in.U32();
    if (!in.Ok()) return false;
    if (count >= kMostListed) return KQ_CONVERTED_REFUSE("Invalid number of occluders read: ", count);
    Room* room = scene.GetRoom(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = in.Take(kOccluderRecordBytes);
        if (!record) return KQ_CONVERTED_REFUSE("Occluder ", i, " could not be read");
        const std::uint32_t type = KQLoadWord(record, 0);
        // Only the low 16 bits are the id, so 0x00010005 gives 5.
        const auto id = static_cast<std::int32_t>(KQLoadWord(record, 4) & 0xFFFFu);
        // Limited for every type, although only type 0 has points behind its record.
        const std::uint32_t points = KQLoadWord(record, 16);
        if (points >= kMostListed) return KQ_CONVERTED_REFUSE("Invalid number of polygon occluder points read: ", points);
        const KQVector3 position = Vector(record, 24);
        const KQVector3 axis = Vector(record, 36);
        KQOccluder* occluder = nullptr;
        if (type == 0) {
            // With the bytes known to be there, the corners in the loop below can be read without
            // a check for each.
            if (std::uint64_t{points} * 12 > in.Left()) return KQ_CONVERTED_REFUSE("Occluder points run past the end: ", points);
            KQArray<KQVector3> corners(4);
            for (std::uint32_t p = 0; p < points; ++p) corners.Add(in.Vector());
            occluder = new KQConvexOccluder(id, KQLoadWord(record, 20) != 0, corners);
        } else if (type == 1) {
            occluder = new KQCylinderOccluder(id, position, axis, KQLoadFloat(record, 48), KQLoadFloat(record, 52));
        } else if (type == 2) {
            // The cone passes the float at 56 ahead of those at 48 and 52, which it shares with
            // the cylinder. The order of arguments is not the order in the record.
            occluder = new KQConeOccluder(id, position, axis, KQLoadFloat(record, 56), KQLoadFloat(record, 48), KQLoadFloat(record, 52));
        } else {
            return KQ_CONVERTED_REFUSE("Read invalid occluder type: ", type);
        }
        // Run before the room gets the occluder, so the room receives it already updated.
        occluder->Update();
        room->AddOccluder(occluder);
    }
    return true;
}

// Each light is a string, a fixed record and a second string. The record decides where the light
// goes: shadow lights and ordinary ones to both scene and room, ambient and directional ones to
// the room alone.
bool KQMAPLoaderXbox::ReadLights(KQConvertedReader& in, Scene& scene) {
    if (!ReadChunk(in, "LITE", 1, "Light header invalid: ", "Unable to load light data version ")) return false;
    const std::uint32_t count = in.U32();
    if (!in.Ok()) return false;
    if (count >= kMostListed) return KQ_CONVERTED_REFUSE("Invalid number of lights read: ", count);
    Room* room = scene.GetRoom(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Read only to step past it; the value is dropped.
        in.String();
        const std::uint8_t* record = in.Take(kLightRecordBytes);
        // Stored for every light, so it must be read even when no shadow map uses it, or the next
        // light would start at the wrong place.
        const KQString texture = in.String();
        if (!record || !in.Ok()) return KQ_CONVERTED_REFUSE("Light ", i, " could not be read");
        const auto type = static_cast<std::int32_t>(KQLoadWord(record, 0));
        const KQColor colour(KQLoadFloat(record, 28), KQLoadFloat(record, 32), KQLoadFloat(record, 36), KQLoadFloat(record, 40));
        // A local light that serves as the pattern; the branches below make the lasting object
        // from it.
        KQLight light(type, Vector(record, 4), Vector(record, 16), colour, KQLoadFloat(record, 44), KQLoadFloat(record, 48),
                      KQLoadFloat(record, 52));
        // Tested before the type, so a light with a shadow map is handled here whatever its type
        // is.
        if (KQLoadWord(record, 60) != 0) {
            // The map is rendered at its size: at most the largest render target's.
            const std::uint32_t mapWidth = KQLoadWord(record, 68);
            const std::uint32_t mapHeight = KQLoadWord(record, 72);
            const float nearPlane = KQLoadFloat(record, 64);
            // The near plane tests are written with a negation so that NaN is refused too, as
            // every comparison with NaN is false. A map of 1024 x 1024 with a near plane of 0.5
            // passes; a near plane of 0 does not.
            if (mapWidth == 0 || mapHeight == 0 || mapWidth > kMostShadowMapSide || mapHeight > kMostShadowMapSide ||
                !(nearPlane > 0.0f) || !(nearPlane < 1.0e6f)) {
                return KQ_CONVERTED_REFUSE("Invalid shadow map of light ", i, ": ", mapWidth, " x ", mapHeight);
            }
            KQComPtr<IKQSurface> surface;
            // Without a renderer the surface stays null and the shadow light is still created.
            if (KQRenderer* renderer = KQRenderer::Get()) surface = renderer->GetSurface(texture.CStr(), 0);
            // Has to be set before the next statement, which builds the shadow light from this
            // one.
            light.SetShadowMapped(true);
            auto* shadow = new KQLightShadowMapXbox(light, KQLoadFloat(record, 64), static_cast<std::int32_t>(KQLoadWord(record, 68)),
                                                    static_cast<std::int32_t>(KQLoadWord(record, 72)), surface);
            scene.AddLight(shadow);
            room->AddShadowLight(shadow, true);
        } else if (type == kLightAmbient) {
            room->SetAmbientLight(new KQLight(light));
            // The owner is set on the object the room now holds, not on the local pattern.
            room->GetAmbientLight()->SetOwnerRoom(room);
        } else if (type == kLightDirectional) {
            room->SetSunLight(new KQLight(light));
            room->GetSunLight()->SetOwnerRoom(room);
        } else {
            auto* placed = new KQLight(light);
            scene.AddLight(placed);
            room->AddMapLight(placed, true);
        }
    }
    return true;
}

// Fills the caller's list with the 16-byte ids from the last chunk of the file.
bool KQMAPLoaderXbox::ReadGuids(KQConvertedReader& in, KQArray<KQMapGuid>& guids) {
    if (!ReadChunk(in, "GUID", 1, "Planning header invalid: ", "Unable to external GUID data version ")) return false;
    std::uint32_t count = 0;
    if (!in.Count(count, 16)) return KQ_CONVERTED_REFUSE("Invalid number of external ids: ", count);
    // Old entries go only once header and count have been accepted, so a refusal before this point
    // leaves the list as it was.
    guids.RemoveAll();
    for (std::uint32_t i = 0; i < count; ++i) {
        KQMapGuid guid;
        in.Bytes(guid.bytes, sizeof guid.bytes);
        guids.Add(guid);
    }
    // The reads in the loop are not tested singly; this reports a failure in any of them, and the
    // list may then hold incomplete entries.
    return in.Ok();
}
