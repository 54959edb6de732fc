// The level file's later sections: portals (skipped), occluders, lights, fog (read and
// dropped), placed objects, the collision section and the planning data.
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "assets/map/KQPlanningChunk.h"
#include "assets/map/MAPLoader.h"
#include "assets/model/KQModelEdit.h"
#include "assets/model/POBLoader.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/math/KQRandom.h"
#include "render/KQRenderer.h"
#include "scene/light/KQLight.h"
#include "scene/model/KQTriListMesh.h"
#include "scene/node/KQDestructNode.h"
#include "scene/node/KQModelNode.h"
#include "scene/node/KQNode.h"
#include "scene/occluder/KQOccluder.h"
#include "scene/portal/Actor.h"
#include "scene/portal/KQLightShadowMapXbox.h"
#include "scene/portal/KQStaticFoliageNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"

namespace {

// Smallest stored size of a chunk header. The list loaders add an entry's own fixed bytes to it
// when they read a count, so a count too large for the rest of the file is refused before the loop
// starts.
constexpr std::uint32_t kHeaderBytes = 16;
// A light's stored form after its name: type to the reserved words.
constexpr std::uint32_t kLightFixedBytes = 75;
// The older light form, read and dropped: long, long, seven floats, vector, quaternion,
// three vectors, bool, colour, four bools, then two strings, bool, long, bool, float, bool.
constexpr std::uint32_t kOldLightHead = 4 + 4 + 28 + 12 + 16 + 36 + 1 + 16 + 4;
// With the head at 121 bytes and this tail at 11, only the two strings between them vary in
// length. That is why the older form can be stepped over without decoding it.
constexpr std::uint32_t kOldLightTail = 1 + 4 + 1 + 4 + 1;

// These defaults stand when a shadow-mapped spot light has no usable shadow block stored after it.
constexpr float kDefaultNearPlane = 0.5f;
constexpr std::int32_t kDefaultShadowSize = 400;
constexpr const char* kDefaultSpotTexture = "spotatten.dds";
constexpr std::uint32_t kSpotTextureBlock = 6;

// Gives back one reference through the renderer's model manager. A null model, or a renderer that
// is not there, makes this a no-op, so callers may pass an answer on untested.
void Release(IKQModel* model) {
    KQRenderer* renderer = KQRenderer::Get();
    if (model && renderer) renderer->GetModelManager().ReleaseModel(model);
}

// The model a node shows: the one the lighting step answered replaces it; an answer equal
// to the node's own model gives back the reference the answer took.
void SetNodeModel(KQModelNode& node, KQModelEdit* model) {
    // A null answer leaves the node with the model it already shows.
    if (!model) return;
    if (node.GetKQModel() == model) {
        Release(model);
        return;
    }
    // There is no release on this path: the reference that came with the answer goes to the node
    // together with the model.
    node.SetModel(model);
}

}  // namespace

// --- portals, occluders --------------------------------------------------------------------

bool MAPLoader::LoadPortals(KQTokenReader& in) {
    // The section is stepped over as one block using the size in its header, so that size is
    // compared with what is left before the skip. An empty section is refused, unlike an occluder
    // or light list with a count of zero.
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kMapChunk_PortalList) {
        Artist("MAPLoader: Error loading portal list chunk header\n");
        return false;
    }
    if (header.size > in.Left()) {
        in.Fail("portal list size", header.size);
        return false;
    }
    in.Skip(header.size);
    return in.Ok();
}

bool MAPLoader::LoadOccluders(KQTokenReader& in, Scene& scene) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.type != kMapChunk_OccluderList) {
        Artist("MAPLoader: Error loading occluder list chunk header\n");
        return false;
    }
    // The 14 bytes are what LoadOccluder reads after the header whatever the shape: a 16-bit id,
    // the room id and two distances, 2 + 4 + 4 + 4. An entry therefore takes at least 30 bytes.
    const std::uint32_t count = in.CountLong(kHeaderBytes + 14, 0xFFFFFFFFu, "occluder count");
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!LoadOccluder(in, scene)) return false;
    }
    return in.Ok();
}

// Reads the fields shared by the shapes, then the ones the header's type calls for, and hands the
// finished occluder to the scene's first room. False ends the whole list.
bool MAPLoader::LoadOccluder(KQTokenReader& in, Scene& scene) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header)) return false;
    const std::uint16_t id = in.U16();
    // These three values are read only to move the stream on. The stored room id does not choose
    // the room; the occluder goes to room 0 below.
    in.Long();   // room id
    in.Float();  // minimum distance
    in.Float();  // maximum distance
    if (!in.Ok()) return false;
    KQOccluder* occluder = nullptr;
    switch (header.type) {
        case kMapChunk_ConvexOccluder: {
            const bool oneSided = in.Bool();
            // Read as signed, so a negative count has to be refused on its own. The size test
            // works in 64 bits because the product can pass 32: 400,000,000 points would need
            // 4,800,000,000 bytes.
            const std::int32_t points = in.Long();
            if (!in.Ok()) return false;
            // The corners must fit in what is left of the file before they are made.
            if (points < 0 || std::uint64_t(points) * 12 > in.Left()) {
                in.Fail("convex occluder point count", static_cast<std::uint32_t>(points));
                return false;
            }
            KQASSERT(points > 2 && "pointCount > 2");
            // The array is asked for at least one element even when no points are stored.
            KQArray<KQVector3> corners(points > 0 ? static_cast<std::uint32_t>(points) : 1u);
            for (std::int32_t p = 0; p < points; ++p) corners.Add(in.Vector());
            if (!in.Ok()) return false;
            occluder = new KQConvexOccluder(id, oneSided, corners);
            break;
        }
        case kMapChunk_CylinderOccluder: {
            const KQVector3 position = in.Vector();
            const KQVector3 axis = in.Vector();
            const float height = in.Float();
            // A radius below 1 is raised to 1, so 0.25 becomes 1 while 3 stays 3. fmax also
            // answers 1 for a stored NaN.
            const float radius = std::fmax(in.Float(), 1.0f);
            if (!in.Ok()) return false;
            occluder = new KQCylinderOccluder(id, position, axis, radius, height);
            break;
        }
        case kMapChunk_ConeOccluder: {
            const KQVector3 position = in.Vector();
            const KQVector3 axis = in.Vector();
            const float height = in.Float();
            // The file stores the bottom radius before the top one, while the constructor takes
            // top first. Reading into named locals fixes the stream order, which reads placed
            // directly in the argument list would not.
            const float bottom = std::fmax(in.Float(), 1.0f);
            const float top = std::fmax(in.Float(), 1.0f);
            if (!in.Ok()) return false;
            occluder = new KQConeOccluder(id, position, axis, top, bottom, height);
            break;
        }
        default:
            KQChannelText(0, "MAPLoader: Error reading occluder header.\n");
            return false;
    }
    // The occluder is brought up to date before the room gets it.
    occluder->Update();
    Room* room = scene.GetRoomCount() > 0 ? scene.GetRoom(0) : nullptr;
    // Until AddOccluder runs nothing else holds the occluder, so it has to be freed here when the
    // scene has no room.
    if (!room) {
        delete occluder;
        return false;
    }
    room->AddOccluder(occluder);
    return true;
}

// --- lights and fog ---------------------------------------------------------------------------

bool MAPLoader::LoadLights(KQTokenReader& in, Scene& scene) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.type != kMapChunk_LightList) {
        Artist("MAPLoader: Error reading light list chunk header, type = " + std::to_string(header.type) + "\n");
        return false;
    }
    const std::uint32_t count = in.CountLong(kHeaderBytes, 0xFFFFFFFFu, "light count");
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!LoadLight(in, scene)) {
            Artist("MAPLoader: Failed to load light " + std::to_string(i) + "\n");
            return false;
        }
    }
    return in.Ok();
}

// Reads one light record and, for a shadow-mapped spot light, the shadow block behind it, then
// finds the room from the light's name. Ambient and directional lights are copied into the room's
// own pair; other types are handed to the scene and listed in the room. A light that cannot be
// placed fails the load.
bool MAPLoader::LoadLight(KQTokenReader& in, Scene& scene) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.type != kMapChunk_Light) {
        Artist("MAPLoader: Failed to load Light chunk header, type = " + std::to_string(header.type) + "\n");
        return false;
    }
    // A light of another version is read past and adds nothing to the scene, yet counts as
    // success, so the list goes on with the next one.
    if (header.version != kLightVersion) {
        in.Skip(kOldLightHead);
        in.String();
        in.String();
        in.Skip(kOldLightTail);
        return in.Ok();
    }
    // The light's own stream form, checked for its length before the light reads it.
    const std::uint32_t version = in.U32();
    // The version and name length belong to the light's own record. They are taken early only to
    // learn how long the record is, and are put back in front of the copy below.
    const std::uint32_t nameLength = in.U32();
    if (!in.Ok()) return false;
    // The sum is made in 64 bits so that it cannot wrap. The name limit also bounds the buffer
    // allocated next.
    if (nameLength >= 65535u || std::uint64_t{nameLength} + kLightFixedBytes > in.Left()) {
        in.Fail("light name length", nameLength);
        return false;
    }
    // For a name of 5 bytes the record is 8 + 5 + 75 = 88 bytes: the first 8 come from the two
    // values already read and the other 80 from the file.
    std::string record(8 + std::size_t{nameLength} + kLightFixedBytes, '\0');
    std::memcpy(record.data(), &version, 4);
    std::memcpy(record.data() + 4, &nameLength, 4);
    in.Bytes(record.data() + 8, std::uint64_t{nameLength} + kLightFixedBytes);
    if (!in.Ok()) return false;
    auto light = std::make_unique<KQLight>();
    // The light parses this copy and not the file, so whatever Read consumes, the file stays
    // exactly at the end of the record.
    std::istringstream data(record);
    if (!light->Read(data)) {
        in.Fail("light record refused by the light; name length", nameLength);
        return false;
    }
    // The name from the chunk header replaces any name the record gave the light. The same header
    // name is searched for the room further down.
    light->SetName(KQString(header.name.c_str()));
    float nearPlane = kDefaultNearPlane;
    std::int32_t width = kDefaultShadowSize, height = kDefaultShadowSize;
    std::string texture = kDefaultSpotTexture;
    if (light->IsShadowMapped()) {
        if (light->GetType() == kLightSpot) {
            // Raw: an older file has other bytes here, which are read again below.
            const std::uint32_t bits = in.U32();
            if (!in.Ok()) return false;
            float stored = 0.0f;
            std::memcpy(&stored, &bits, sizeof stored);
            // Written as a negated comparison so that NaN is refused as well. Exactly 0.01 is
            // refused and exactly 1000 is accepted.
            if (!(stored > 0.01f) || stored > 1000.0f) {
                Artist("Tried to read an invalid shadow map spot light in a lit map file. You need to re-light and save "
                       "this map with the current lighting solution to fix this problem.\n");
                // The four bytes belong to whatever comes next, so they are returned to the
                // stream. The light stays shadow mapped and uses the default near plane, size and
                // texture.
                in.Back(4);
            } else {
                nearPlane = stored;
                // Size and texture are stored only behind a valid near plane, so they must be read
                // in this branch and in this order, or the next light would start at the wrong
                // byte.
                const std::uint32_t w = in.U32();
                const std::uint32_t h = in.U32();
                texture = in.String();
                if (!in.Ok()) return false;
                // A shadow map is at most the size of the largest render target.
                if (w == 0 || h == 0 || w > 4096 || h > 4096) {
                    in.Fail("shadow map size", w > h ? w : h);
                    return false;
                }
                width = static_cast<std::int32_t>(w);
                height = static_cast<std::int32_t>(h);
            }
        } else {
            // Only spot lights keep a shadow map here. Clearing the flag sends another type down
            // the plain path at the test below, and no shadow block is read for it.
            light->SetShadowMapped(false);
        }
    }
    // From here on, placed is the light to use: the plain one, or the shadow version built from
    // it. It does not own anything; the two unique_ptrs do, so an early return frees both lights.
    KQLight* placed = light.get();
    std::unique_ptr<KQLight> shadowLight;
    if (light->IsShadowMapped()) {
        KQComPtr<IKQSurface> surface;
        // Without a renderer the surface pointer stays empty and the shadow light is still made.
        if (KQRenderer* renderer = KQRenderer::Get()) surface = renderer->GetSurface(texture.c_str(), kSpotTextureBlock);
        shadowLight = std::make_unique<KQLightShadowMapXbox>(*light, nearPlane, width, height, surface);
        placed = shadowLight.get();
    }
    // The room is named between the first two underscores of the light's name.
    const std::string& name = header.name;
    const std::size_t first = name.find('_');
    if (first == std::string::npos) {
        Artist("LightData named " + name + " is labeled improperly: could not find an underscore\n");
        return false;
    }
    const std::size_t second = name.find('_', first + 1);
    if (second == std::string::npos) {
        Artist("LightData named " + name + " is labeled improperly: could not find second underscore\n");
        return false;
    }
    // For "light_1_lamp" the underscores are at 5 and 7, so the name is substr(6, 1), which is
    // "1". The rest of the light's name plays no part.
    const std::string roomName = name.substr(first + 1, second - first - 1);
    Room* room = nullptr;
    // The comparison is exact, and the search stops at the first room that matches.
    for (std::uint32_t r = 0; r < scene.GetRoomCount() && !room; ++r) {
        Room* candidate = scene.GetRoom(r);
        if (candidate && roomName == candidate->GetName().CStr()) room = candidate;
    }
    if (!room) {
        Artist("LightData named " + name + " is supposed to be in room " + roomName + " but I could not find that room\n");
        return false;
    }
    const std::int32_t type = placed->GetType();
    // A room has one ambient and one sun light, so the loaded values are assigned to that object.
    // A second light of the same type for the room overwrites the first, and the loaded object
    // itself is freed on return.
    if (type == kLightAmbient || type == kLightDirectional) {
        KQLight* target = type == kLightAmbient ? room->GetAmbientLight() : room->GetSunLight();
        if (!target) {
            auto* made = new KQLight();
            if (type == kLightAmbient) room->SetAmbientLight(made);
            else room->SetSunLight(made);
            // The room is asked again because it decides what it keeps. If it does not hold the
            // object just made, that object still belongs to this method and is deleted.
            target = type == kLightAmbient ? room->GetAmbientLight() : room->GetSunLight();
            if (target != made) delete made;
        }
        if (target) *target = *placed;
        return true;
    }
    // Picks the unique_ptr that owns the light being placed. When it is the shadow version, the
    // plain light it was made from is freed on return.
    std::unique_ptr<KQLight>& owner = shadowLight ? shadowLight : light;
    KQLight* kept = owner.release();
    // Ownership has been released by now, and the scene and the room are given the same pointer.
    // Nothing in this method may delete the light after this call.
    scene.AddLight(kept);
    // The flag of the light actually kept picks the list: the shadow version goes to the shadow
    // lights, a light whose flag was cleared to the map lights.
    if (kept->IsShadowMapped()) room->AddShadowLight(kept, true);
    else room->AddMapLight(kept, true);
    return true;
}

bool MAPLoader::LoadVolumetricFog(KQTokenReader& in) {
    // Below version 4 not a byte is read, so the stream stays where the next section expects it.
    if (mMapVersion < 4.0f) return true;
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.type != kMapChunk_FogList) {
        Artist("MAPLoader: Could not read chunk header for Volumetric Fog list, type = " + std::to_string(header.type) +
               "\n");
        return false;
    }
    // An entry is a header, a string with at least its 4 length bytes, and 40 bytes that are
    // skipped: 60 bytes at the least. The entries are read one by one because the string's length
    // varies.
    const std::uint32_t count = in.CountLong(kHeaderBytes + 4 + 16 + 24, 0xFFFFFFFFu, "fog count");
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!in.ChunkHeader(header) || header.type != kMapChunk_Fog) {
            Artist("MAPLoader: Could not load chunk header for volumetric fog, type = " + std::to_string(header.type) +
                   "\n");
            Artist("MAPLoader: Could not load volumetric fog entry " + std::to_string(i) + "\n");
            return false;
        }
        in.String();
        in.Skip(16 + 24);
        if (!in.Ok()) return false;
    }
    return in.Ok();
}

// --- objects ------------------------------------------------------------------------------

bool MAPLoader::LoadObjects(KQTokenReader& in, Scene& scene, std::uint32_t memoryBlock) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_ObjectList) {
        Artist("MAPLoader: Could not load object list chunk header, type = " + std::to_string(header.type) + "\n");
        return false;
    }
    // The one byte added to the header is the flag LoadObject reads first, which tells an external
    // object file from a node stored here.
    const std::uint32_t count = in.CountLong(kHeaderBytes + 1, 0xFFFFFFFFu, "object count");
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!LoadObject(in, scene, memoryBlock)) {
            Artist("MAPLoader: Could not load object " + std::to_string(i) + "\n");
            return false;
        }
    }
    if (!in.Ok()) return false;
    if (mVerbose) {
        Artist("KQQOBLoader: Objects have been loaded.\n");
        Artist("KQQOBLoader: Loaded " + std::to_string(count) + " objects.\n");
    }
    return true;
}

// Builds a node tree, from an external object file or from this stream, reads the settings and
// lighting that follow it, then turns it into an actor or a foliage node. The tree belongs to root
// until an actor takes it, so the failing returns free it.
bool MAPLoader::LoadObject(KQTokenReader& in, Scene& scene, std::uint32_t memoryBlock) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 ||
        (header.type != kChunk_ObjectNode && header.type != kChunk_ObjectNodeAlt && header.type != kChunk_GroupNode)) {
        Artist("MAPLoader: Could not load object chunk header, type = " + std::to_string(header.type) + "\n");
        return false;
    }
    const bool external = in.Bool();
    if (!in.Ok()) return false;
    std::unique_ptr<KQNode> root;
    KQTokenGuid pobGuid{};
    if (external) {
        // Path and matrix are both taken from the stream before the object file is opened, since
        // loading that file also changes the shared token state.
        const std::string file = in.String();
        const KQTokenMatrix matrix = in.Matrix();
        if (!in.Ok()) return false;
        root.reset(mPOBLoader->Load(file.c_str(), memoryBlock, false));
        // The object file's header left its own version: the rest of this file has ours.
        gTokenFileState.version = mMapVersion;
        if (!root) {
            KQChannelLine(0, "Could not load POB node '", file, "'");
            return false;
        }
        // The id is copied out of the shared state straight after the load. ApplyObjectLighting
        // compares it with the id stored beside the lighting.
        pobGuid = gPOBFileState.guid;
        RecordFileIdentity(file, pobGuid);
        KQTransform placement;
        if (!InstanceTransform(matrix, placement)) {
            in.Fail("object transform of", 0);
            return false;
        }
        // Only an external object is placed by a matrix from this file; a node stored inline keeps
        // the transform it was read with.
        root->SetLocalTransform(placement);
    } else {
        root.reset(mPOBLoader->LoadNode(in, memoryBlock, nullptr));
        // Runs before the null test, so the loader's models are released whether or not a node
        // came back.
        mPOBLoader->ReleaseModels();
        if (!root) {
            Artist("POBLoader: Could not load POB Node\n");
            return false;
        }
    }
    // Bounds and transforms are refreshed once the placement is set and before PlaceFoliage uses a
    // child's world transform.
    root->UpdateBoundingSphere();
    root->Update();
    const std::int32_t rootType = in.Long();
    in.U32();  // root id
    const bool lightOverride = in.Bool();
    // The value is in the stream only when the override flag is set. Reading it regardless would
    // shift the flags after it.
    const std::int32_t lightValue = lightOverride ? in.Long() : 0;
    const bool collisionOverride = in.Bool();
    in.Bool();  // material override
    const bool lightingInfoStored = in.Bool();
    if (!in.Ok()) return false;
    // The lighting lies directly behind the flags, so it has to be read before the object is
    // placed. It may also exchange a node's model, and PlaceFoliage must see the final one.
    if (!ApplyObjectLighting(in, *root, external, pobGuid, lightOverride, lightValue, lightingInfoStored, memoryBlock)) {
        return false;
    }
    // Root types 0 to 3 become actors and the number is passed on as the actor's type; 4 is
    // foliage and any other value fails the load.
    if (rootType >= 0 && rootType <= 3) {
        Room* room = scene.GetRoomCount() > 0 ? scene.GetRoom(0) : nullptr;
        KQASSERT(room && "room");
        if (!room) return false;
        Actor* actor = scene.CreateActor(rootType);
        actor->SetName(root->GetName());
        // The actor takes over the whole tree here. The name is copied from root one line earlier
        // because root is empty afterwards.
        actor->SetNode(root.release());
        actor->SetRoom(room);
        return true;
    }
    // root keeps ownership and frees the tree when this method returns, so PlaceFoliage has to
    // take its own reference to the model.
    if (rootType == 4) return PlaceFoliage(root.get(), scene, collisionOverride);
    Artist("MAPLoader: Root type not valid.\n");
    return false;
}

// Turns the model of the root's first child into a foliage node in room 0. Other children are not
// looked at, and a first child without an editable model fails the load.
bool MAPLoader::PlaceFoliage(KQNode* root, Scene& scene, bool collisionOverride) {
    KQNode* child = root->GetNumberOfChildren() > 0 ? dynamic_cast<KQNode*>(root->GetChildAt(0)) : nullptr;
    auto* modelNode = child && child->IsModelNode() ? static_cast<KQModelNode*>(child) : nullptr;
    KQModel* found = modelNode ? modelNode->GetKQModel() : nullptr;
    if (!found) {
        KQChannelLine(0, mMapPath, " - foliage object ", root->GetName().CStr(), " has no model under its root");
        return false;
    }
    auto* model = dynamic_cast<KQModelEdit*>(found);
    if (!model) {
        KQChannelLine(0, "MAPLoader loaded a converted model file when it only expected non-converted models.");
        return false;
    }
    Room* room = scene.GetRoomCount() > 0 ? scene.GetRoom(0) : nullptr;
    KQASSERT(room && "room");
    if (!room) return false;
    auto* foliage = new KQStaticFoliageNode();
    // The node tree still has its own hold on the model and is about to be freed. The extra
    // reference is the one the foliage node lives on.
    model->IncRefCount();
    foliage->SetModel(model);
    room->AddFoliageNode(foliage);
    const KQTransform& world = child->GetWorldTransform();
    // The box is gathered from world positions, the two heights from the model's own z values, so
    // the object's placement moves the box but not the heights.
    KQBoundbox box;
    float lowest = std::numeric_limits<float>::max();
    float highest = std::numeric_limits<float>::lowest();
    bool any = false;
    for (std::uint16_t m = 0; m < model->GetNumberOfMeshes(); ++m) {
        const KQTriListMesh* mesh = model->GetMesh(m);
        const KQMeshGeometry* geometry = mesh ? mesh->GetGeometry() : nullptr;
        if (!geometry) continue;
        for (std::uint32_t v = 0; v < geometry->GetNumberOfVertices(); ++v) {
            const KQVector3 position = geometry->GetPosition(v);
            const KQVector3 placed = world.TransformPoint(position);
            // The first vertex starts the box, so that no default corner, such as one at the
            // origin, can stretch it.
            if (!any) box = KQBoundbox(placed, placed);
            else box.AddPoint(placed);
            any = true;
            lowest = std::fmin(lowest, position.z);
            highest = std::fmax(highest, position.z);
        }
    }
    foliage->SetTransformAndBounds(world, box);
    if (KQPhysicsChunk* physics = model->GetPhysicsChunk()) physics->GetCollisionChunk().SetFlag(true);
    foliage->SetCollisionOverride(collisionOverride ? 1 : 0);
    // With the override set no collision is added for this object. The transform passed on was
    // given to the foliage node just above, so this call has to stay after SetTransformAndBounds.
    if (!collisionOverride) AddModelCollision(*model, foliage->GetTransform(), scene);
    foliage->SetBranchFactor(1.0f);
    foliage->SetWindIndex(gEffectsRandom.IntRange(0, 99));
    // Without a vertex the two heights are still the extreme float values they started with, so
    // they must not reach the node.
    if (any) {
        foliage->SetBaseHeight(lowest);
        foliage->SetTopHeight(highest);
        // For a model from z 2 to 32 the sway starts at 2 + 0.25 * 30 = 9.5 and the scale is 30 /
        // 15 = 2.
        foliage->SetSwayStartHeight(lowest + 0.25f * (highest - lowest));
        foliage->SetSwayScale((highest - lowest) / 15.0f);
    }
    // The caller frees the node tree: the foliage node keeps the model.
    return true;
}

// Gives the models under one object their lighting. Without stored lighting, or with lighting made
// for another state of an external file, they are lit with nothing stored; otherwise the stored
// data are matched to nodes and parts purely by position, so any count that differs stops the
// load.
bool MAPLoader::ApplyObjectLighting(KQTokenReader& in, KQNode& node, bool external, const KQTokenGuid& pobGuid,
                                    bool lightOverride, std::int32_t lightValue, bool lightingInfoStored,
                                    std::uint32_t memoryBlock) {
    KQArray<IKQModel*> models(4);
    KQArray<KQNode*> nodes(4);
    node.CollectModels(models, nodes);
    // The cast is unchecked and relies on CollectModels listing model nodes only.
    auto modelNodeAt = [&](std::uint32_t i) { return static_cast<KQModelNode*>(nodes[i]); };
    // Answers null for a missing model and for one that is not editable, so one test covers both.
    auto editOf = [](KQModel* model) { return dynamic_cast<KQModelEdit*>(model); };
    // Lighting for one model node's model (and then its destruct nodes' models) without
    // anything stored.
    auto dynamicAll = [&](bool destructs) {
        for (std::uint32_t i = 0; i < nodes.Size(); ++i) {
            KQModelNode* modelNode = modelNodeAt(i);
            if (KQModelEdit* model = editOf(modelNode->GetKQModel())) {
                // The false says that nothing is stored, and a null answer is tolerated here: the
                // node simply keeps its model. In the loops that read stored lighting a null
                // answer ends the load.
                SetNodeModel(*modelNode, ApplyModelLighting(in, model, lightOverride, lightValue, false, memoryBlock));
            }
            if (!destructs) continue;
            for (std::uint16_t s = 0; s < modelNode->GetNumberOfPartGroups(); ++s) {
                for (std::uint16_t p = 0; p < modelNode->GetPartGroupSize(s); ++p) {
                    auto* part = static_cast<KQDestructNode*>(modelNode->GetPart(s, p)->GetDestructNode());
                    if (KQModelEdit* model = part ? editOf(part->GetModel()) : nullptr) {
                        // The part keeps its model: the answer's reference is given back.
                        Release(ApplyModelLighting(in, model, lightOverride, lightValue, false, memoryBlock));
                    }
                }
            }
        }
    };
    if (!lightingInfoStored) {
        dynamicAll(true);
        return in.Ok();
    }
    if (mMapVersion < 8.25f && mObjectWarnings < kMaxOldLightingWarnings) {
        Artist("MAPLoader: Warning! Old Lighting Version! Your map needs to be re-exported and re-lit!\n");
        Artist("MAPLoader: Trying to load .. although a crash may result.\n");
        ++mObjectWarnings;
    }
    // For this version nothing is read or applied and the nodes keep their models. The version
    // numbers tested here are exact binary fractions, so comparing floats with == is reliable.
    if (mMapVersion == 8.0f) return true;
    // The room instances' warning count must not move for objects.
    const std::uint32_t roomWarnings = mRoomWarnings;
    mRoomWarnings = kMaxOldLightingWarnings;
    // Puts the count back when the method returns, whichever of the returns below is taken. If it
    // was 3, it is 20 while the objects are lit and 3 again afterwards.
    struct Restore {
        std::uint32_t& counter;
        std::uint32_t value;
        ~Restore() { counter = value; }
    } restore{mRoomWarnings, roomWarnings};
    // This version stores the lighting of the model nodes one after another, with no object id, no
    // model count and no data for destruct parts.
    if (mMapVersion == 8.125f) {
        for (std::uint32_t i = 0; i < nodes.Size() && in.Ok(); ++i) {
            KQModelNode* modelNode = modelNodeAt(i);
            KQModelEdit* model = editOf(modelNode->GetKQModel());
            if (!model) return SkipStoredLighting(in);
            KQModelEdit* used = ApplyModelLighting(in, model, lightOverride, lightValue, true, memoryBlock);
            if (!used) return false;
            SetNodeModel(*modelNode, used);
        }
        return in.Ok();
    }
    const KQTokenGuid objectId = in.Guid();
    if (!in.Ok()) return false;
    // The ids are compared only for external objects, whose file can change on its own. On a
    // mismatch the stored lighting is walked and discarded, and the models are lit as if none had
    // been stored.
    if (external && objectId != pobGuid) {
        if (node.HasStaticLighting()) {
            Artist("MAPLoader: Warning! External .pob lighting info is out of date for resource: " +
                   std::string(node.GetName().CStr()) + "\n");
            Artist("MAPLoader: Your map needs to be re-lit!\n");
        }
        const std::uint32_t stored = in.CountU32(16 + 8, 0xFFFFu, "object lighting model count");
        // The walk follows the counts in the file and not those of the node tree, because the two
        // may disagree here. It has to end exactly behind the data, where the next object begins.
        for (std::uint32_t i = 0; i < stored && in.Ok(); ++i) {
            in.Guid();
            SkipStoredLighting(in);
            const std::uint16_t sets = in.U16();
            for (std::uint16_t s = 0; s < sets && in.Ok(); ++s) {
                const std::uint16_t parts = in.U16();
                for (std::uint16_t p = 0; p < parts && in.Ok(); ++p) {
                    in.Guid();
                    SkipStoredLighting(in);
                }
            }
        }
        if (!in.Ok()) return false;
        // Runs only once the stored data have been passed in full.
        dynamicAll(true);
        return in.Ok();
    }
    const std::uint32_t stored = in.U32();
    if (!in.Ok()) return false;
    // The data are paired with the nodes by index, so even one model more or less would give the
    // later ones the wrong lighting.
    if (stored != nodes.Size()) {
        KQASSERT(!"numberOfModels == modelArray.Size()");
        in.Fail("object lighting model count", stored);
        return false;
    }
    for (std::uint32_t i = 0; i < nodes.Size(); ++i) {
        KQModelNode* modelNode = modelNodeAt(i);
        KQModelEdit* model = editOf(modelNode->GetKQModel());
        if (!model) {
            in.Fail("object lighting for a node without an editable model; node", i);
            return false;
        }
        KQModelEdit* used = ApplyModelLighting(in, model, lightOverride, lightValue, true, memoryBlock);
        if (!used) return false;
        SetNodeModel(*modelNode, used);
        const std::uint16_t sets = in.U16();
        if (!in.Ok()) return false;
        // The set count, and below it the part count of a set, must equal the node's. The loops
        // then use them to index the node's parts.
        if (sets != modelNode->GetNumberOfPartGroups()) {
            KQASSERT(!"numberOfDestructSets == modelNode->GetNumberOfDestructSets()");
            in.Fail("object lighting destruct set count", sets);
            return false;
        }
        for (std::uint16_t s = 0; s < sets; ++s) {
            const std::uint16_t parts = in.U16();
            if (!in.Ok()) return false;
            if (parts != modelNode->GetPartGroupSize(s)) {
                KQASSERT(!"numberOfDestructNodes == modelNode->GetNumberOfDestructNodes( j )");
                in.Fail("object lighting destruct node count", parts);
                return false;
            }
            for (std::uint16_t p = 0; p < parts; ++p) {
                auto* part = static_cast<KQDestructNode*>(modelNode->GetPart(s, p)->GetDestructNode());
                KQModelEdit* partModel = part ? editOf(part->GetModel()) : nullptr;
                if (!partModel) {
                    in.Fail("object lighting for a part without an editable model; set", s);
                    return false;
                }
                KQModelEdit* partUsed = ApplyModelLighting(in, partModel, lightOverride, lightValue, true, memoryBlock);
                if (!partUsed) return false;
                // A part keeps the model it was made with; its lighting was read into it.
                Release(partUsed);
            }
        }
    }
    return in.Ok();
}

// --- collision and planning -----------------------------------------------------------------

bool MAPLoader::LoadCollision(KQTokenReader& in) {
    // Reads the section's room and forest chunks one after another. They are parsed to move the
    // stream past them: each goes into a local that is gone at the end of its pass, and none is
    // added to the loader's collision parts.
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kMapChunk_Collision) {
        Artist("MAPLoader: Could not load collision chunk header, type = " + std::to_string(header.type) + "\n");
        return false;
    }
    const std::uint32_t rooms = in.CountU32(8, 0xFFFFu, "collision room chunk count");
    const std::uint32_t forests = in.CountU32(8, 0xFFFFu, "collision forest chunk count");
    if (!in.Ok()) return false;
    KQASSERT(rooms == 0 && "numberOfRoomChunks == 0");
    KQASSERT(forests == 0 && "numberOfForestChunks == 0");
    // Room chunks come first: with 2 rooms and 1 forest, indices 0 and 1 are rooms and 2 is the
    // forest. Both counts are capped at 65535, so the sum cannot overflow.
    for (std::uint32_t i = 0; i < rooms + forests; ++i) {
        KQCollisionChunk chunk;
        if (!ReadCollisionChunk(in, chunk)) return false;
        if (i >= rooms) chunk.SetFlag(true);
    }
    return in.Ok();
}

namespace {

// Reads the header form used by the planning data: size, type and a string that is dropped. The
// callers start both outputs at zero and print the type when the header is refused.
bool ShortHeader(KQTokenReader& in, std::uint32_t& size, std::uint32_t& type) {
    size = in.U32();
    type = in.U32();
    in.String();
    return in.Ok();
}

}  // namespace

// Passes over the room list, then takes the nav mesh either from this stream or from a separate
// file named here. Both ways end in LoadNavMesh, which sees the same layout.
bool MAPLoader::LoadPlanning(KQTokenReader& in, Scene& scene) {
    std::uint32_t size = 0, type = 0;
    if (!ShortHeader(in, size, type) || size == 0 || type != kMapChunk_RoomList) {
        Artist("MAPLoader: Could not load room list chunk header, type = " + std::to_string(type) + "\n");
        return false;
    }
    // An entry is two longs and a string of at least 4 length bytes, hence 12. The values are
    // dropped.
    const std::uint32_t rooms = in.CountU32(12, 0xFFFFFFFFu, "planning room count");
    for (std::uint32_t r = 0; r < rooms && in.Ok(); ++r) {
        in.Long();
        in.Long();
        in.String();
    }
    if (!in.Ok()) return false;
    if (!ShortHeader(in, size, type) || size == 0 || type != kMapChunk_NavMeshList) {
        Artist("MAPLoader: Could not load nav mesh list chunk header, type = " + std::to_string(type) + "\n");
        return false;
    }
    const bool external = in.Bool();
    if (!in.Ok()) return false;
    if (!external) return LoadNavMesh(in, scene);
    const std::string name = in.String();
    if (!in.Ok()) return false;
    // Only the file-name part is looked up, and only through the mod file system.
    const std::size_t slash = name.find_last_of("/\\");
    // "maps/yard\\a.nav" gives "a.nav". A name that ends in a separator gives an empty string,
    // which is refused below together with "." and "..".
    const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    std::istream* file = nullptr;
    if (mods && !fileName.empty() && fileName != "." && fileName != ".." && mods->FindFile(KQString(fileName.c_str()), &fullPath)) {
        file = mods->OpenForReadBinary(fullPath);
    }
    if (!file) {
        KQChannelText(0, "MAPLoader::LoadPlanning: Could not find file ", name, "\n");
        return false;
    }
    // Closes the file on every return below. It is declared before the reader, so the stream
    // outlives the reader that uses it.
    KQModStreamCloser closer(file);
    KQTokenReader nav(*file, fileName.c_str());
    const std::string marker = nav.String();
    // The marker only has to occur somewhere in the first string, which may hold other text around
    // it.
    if (!nav.Ok() || marker.find("BeginNavMesh") == std::string::npos) {
        Artist("KQQOBLoader: File is not of type .NAV\n");
        return false;
    }
    // A float, an id and a 32-bit value stand between the marker and the list header. They are
    // read past and not stored.
    nav.Float();
    nav.Guid();
    nav.U32();
    if (!ShortHeader(nav, size, type) || size == 0 || type != kMapChunk_NavMeshList) {
        Artist("MAPLoader: Could not load nav mesh list chunk header, type = " + std::to_string(type) + "\n");
        return false;
    }
    return LoadNavMesh(nav, scene);
}

// Reads and checks the whole mesh into local vectors and fills the scene's planning chunk only at
// the end, so bad data never leave a partly filled mesh or cylinder list behind.
bool MAPLoader::LoadNavMesh(KQTokenReader& in, Scene& scene) {
    constexpr std::uint32_t most = KQPlanningChunk::kMaxCount;
    const std::uint32_t vertexCount = in.CountU32(12, most, "nav mesh vertex count");
    std::vector<KQVector3> vertices(vertexCount);
    in.FiniteVectors(vertices.data(), vertexCount, "nav mesh vertex");
    const std::uint32_t indexCount = in.CountU32(2, most, "nav mesh index count");
    // The errors here are raised only while the reader is still good, so a failed read is not
    // reported a second time as bad data.
    if (in.Ok() && indexCount % 3 != 0) in.Fail("nav mesh index count (not three a triangle)", indexCount);
    // After a failure the vector is empty and the loop below does nothing. The same holds for the
    // tags.
    std::vector<std::uint16_t> indices(in.Ok() ? indexCount : 0);
    for (std::uint16_t& i : indices) {
        i = in.U16();
        // Valid indices run from 0 to vertexCount - 1; with 4 vertices an index of 4 is refused.
        if (in.Ok() && i >= vertexCount) in.Fail("nav mesh index past the vertices", i);
    }
    const std::uint32_t tagCount = in.CountU32(4, most, "nav mesh tag count");
    // There is one tag for a triangle: 12 indices make 4 triangles and need 4 tags.
    if (in.Ok() && tagCount != indexCount / 3) in.Fail("nav mesh tag count (one a triangle)", tagCount);
    std::vector<std::uint32_t> tags(in.Ok() ? tagCount : 0);
    for (std::uint32_t& t : tags) t = in.U32();
    if (!in.Ok()) return false;
    KQPlanningChunk* planning = Planning(scene);
    std::uint32_t counts[KQPlanningChunk::kCylinderLists] = {};
    std::vector<KQBoundingSphere> cylinders[KQPlanningChunk::kCylinderLists];
    for (std::uint32_t list = 0; list < KQPlanningChunk::kCylinderLists; ++list) {
        // The limit is the space left in the planning chunk's list, because the new cylinders are
        // added to those already there. 16 bytes are the centre's three floats and the radius.
        counts[list] = in.CountU32(16, most - planning->GetCylinders(list).Size(), "nav mesh cylinder count");
        KQASSERT(counts[list] == 0 && "numberOfCylinders == 0");
        cylinders[list].resize(counts[list]);
        for (KQBoundingSphere& c : cylinders[list]) {
            const KQVector3 centre = in.Vector();
            const float radius = in.Float();
            // Finiteness is tested separately because a NaN radius would pass the test for a
            // negative one.
            if (in.Ok() && (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z) ||
                            !std::isfinite(radius) || radius < 0.0f)) {
                in.Fail("nav mesh cylinder out of range; list", list);
            }
            c = KQBoundingSphere(centre, radius);
        }
    }
    if (!in.Ok()) return false;
    // The lists must be equally long, and this is checked before the chunk is touched.
    if (counts[0] != counts[1] || counts[1] != counts[2]) {
        in.Fail("nav mesh cylinder lists of unequal length; list 0 has", counts[0]);
        return false;
    }
    // The three vectors are moved from here and must not be used afterwards. The cylinders are
    // copied in one at a time behind the existing ones.
    planning->SetNavMesh(std::move(vertices), std::move(indices), std::move(tags));
    for (std::uint32_t list = 0; list < KQPlanningChunk::kCylinderLists; ++list) {
        for (const KQBoundingSphere& c : cylinders[list]) planning->GetCylinders(list).Add(c);
    }
    return true;
}
