/*
 * Reads a map stream section by section into a Scene, each step using what earlier ones left:
 * ReadHeader sets the version, LoadModels gets the models into the renderer's model manager, and
 * LoadRooms finds them there, applies stored lighting and collects collision. The first section
 * that fails ends the load; ReadMap then destroys the scene and answers null. mModelList holds the
 * models this loader obtained itself, given back when ReadMap ends. File names, ids and collision
 * parts stay readable until the next load.
 */
#include "assets/map/MAPLoader.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "assets/map/KQPlanningChunk.h"
#include "assets/model/KQModelEdit.h"
#include "assets/model/POBLoader.h"
#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "render/KQRenderer.h"
#include "scene/model/KQTriListMesh.h"
#include "scene/node/KQStaticNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"

// The POB loader of the map: the external model files its objects name go into the map's
// identity lists.
class MAPLoader::ObjectLoader final : public POBLoader {
public:
    explicit ObjectLoader(MAPLoader& map) : mMap(map) {}
    void RecordFileIdentity(const std::string& fileName, const KQTokenGuid& id) override {
        mMap.RecordFileIdentity(fileName, id);
    }

private:
    // A plain reference: this loader must not outlive the MAPLoader, which keeps it in mPOBLoader.
    MAPLoader& mMap;
};

namespace {

// "shadowMapSize": the map loader's, which nothing reads. It is registered before the
// shadow-map light's variable of the same name, so the console's "shadowMapSize" is this one.
std::int32_t gShadowMapSize = 400;
KQConsoleVariable gShadowMapSizeVariable("shadowMapSize", &gShadowMapSize, "int", 0);

constexpr std::uint32_t kHeaderBytes = 16;
// The getters below answer by reference, so an index out of range needs objects that outlive the
// call.
const KQTransform kIdentityTransform;
const KQString kNoName;
const KQMapGuid kNoGuid;

// Null while there is no renderer; callers must check, because models cannot be found or made
// without one.
KQModelManager* Models() {
    KQRenderer* renderer = KQRenderer::Get();
    return renderer ? &renderer->GetModelManager() : nullptr;
}

// Accepts null, so failure paths can pass whatever they hold. Without a renderer it does nothing.
void Release(IKQModel* model) {
    if (!model) return;
    if (KQModelManager* models = Models()) models->ReleaseModel(model);
}

// The file name without directories and extension.
std::string MapName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Searched in the bare name, so a dot in a directory does not count. "maps/v1.2/Forest.b.map"
    // becomes "Forest.b": only the last extension goes.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

bool IsModelChunk(std::uint32_t type) { return type == kChunk_Model || type == kChunk_ModelAlt; }

}  // namespace

MAPLoader::MAPLoader() { SetVerbose(true); }

MAPLoader::~MAPLoader() { ReleaseLoadedModels(); }

IKQTextMapLoader* MAPLoader::Make() { return new MAPLoader(); }

bool MAPLoader::Load(const KQString& path, std::int32_t loadArgument) {
    // The load argument is the memory block number that the models are created in.
    return LoadMap(path.CStr(), static_cast<std::uint32_t>(loadArgument)) != nullptr;
}

bool MAPLoader::LoadFromStream(std::istream& in, const KQString& path, std::int32_t loadArgument) {
    return LoadMap(path.CStr(), in, static_cast<std::uint32_t>(loadArgument)) != nullptr;
}

Scene* MAPLoader::LoadMap(const char* path, std::uint32_t memoryBlock) {
    mMapPath = path ? path : "";
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    std::istream* file = nullptr;
    if (mods && mods->FindFile(KQString(mMapPath.c_str()), &fullPath)) file = mods->OpenForReadBinary(fullPath);
    if (!file) {
        KQChannelText(2, "ARTIST_OUT: ", "Could not find map file ", mMapPath, "\n");
        return nullptr;
    }
    // The whole file into memory first: the sections then read from there.
    std::string bytes;
    {
        KQModStreamCloser closer(file);
        std::ostringstream copy;
        // An empty file leaves an empty string here; ReadHeader then finds no marker and the load
        // fails in the usual way.
        copy << file->rdbuf();
        bytes = std::move(copy).str();
    }
    std::istringstream memory(std::move(bytes));
    return ReadMap(memory, memoryBlock);
}

Scene* MAPLoader::LoadMap(const char* path, std::istream& in, std::uint32_t memoryBlock) {
    mMapPath = path ? path : "";
    return ReadMap(in, memoryBlock);
}

// Both LoadMap forms end here. Everything the getters answer from is cleared first, so after a
// failed load they describe the failed map as far as it was read, not the one before.
Scene* MAPLoader::ReadMap(std::istream& stream, std::uint32_t memoryBlock) {
    // RecordFileIdentity ignores calls while this is false, so models loaded through mPOBLoader
    // outside a map load do not enter the lists.
    mRecording = true;
    mFileNames.clear();
    mFileGuids.clear();
    mCollisionParts.clear();
    mCollisionTransforms.clear();
    mFailedModel.clear();
    KQTokenReader in(stream, mMapPath.c_str());
    Scene* result = nullptr;
    if (ReadHeader(in)) {
        Scene* scene = Scene::Create();
        // Made at the first load and kept for later ones.
        if (!mPOBLoader) mPOBLoader = std::make_unique<ObjectLoader>(*this);
        // The chunk has to be there before LoadRooms, which adds the cylinders of the models it
        // places.
        if (!scene->GetPlanningChunk()) scene->SetPlanningChunk(new KQPlanningChunk());
        // The calls stand in the order of the sections in the file, and each starts where the one
        // before stopped reading. && stops at the first failure, since the position in the stream
        // means nothing after it.
        const bool ok = LoadMaterials(in, memoryBlock) && LoadGeometry(in, memoryBlock) && LoadModels(in, memoryBlock) &&
                        LoadRooms(in, *scene, memoryBlock) && LoadPortals(in) && LoadOccluders(in, *scene) &&
                        LoadLights(in, *scene) && LoadVolumetricFog(in) && LoadObjects(in, *scene, memoryBlock) &&
                        LoadCollision(in) && LoadPlanning(in, *scene) && in.Ok();
        if (ok) {
            if (mVerbose) Artist("KQQOBLoader: Planning has been loaded.\n");
            result = scene;
        }
    }
    // LoadModels sets mFailedModel when an external model file cannot be had, which separates that
    // case from a damaged map.
    if (!result && !mFailedModel.empty()) {
        // A model file of its own (loose, or the glob's) is what broke, not the map: the
        // line before in the log says where that file breaks.
        KQChannelWarning(0, "MAPLoader: the map ", mMapPath, " did not load: its model file ", mFailedModel,
                         " is damaged or missing");
        Scene::Destroy();
    } else if (!result) {
        // Named on the terminal: the line before in the log says where the file breaks.
        KQChannelWarning(0, "MAPLoader: Map is not a valid map file: ", mMapPath, " is damaged or not a level file");
        Scene::Destroy();
    }
    // Gives back only the loader's own hold on the models. The room instances took references of
    // their own in ApplyModelLighting.
    ReleaseLoadedModels();
    mRecording = false;
    return result;
}

// Leaves the version, id and export time in gTokenFileState as well as reading them, so it has to
// come before any other section.
bool MAPLoader::ReadHeader(KQTokenReader& in) {
    const std::string marker = in.String();
    // The marker only has to contain "BeginMap"; other text around it is accepted.
    if (!in.Ok() || marker.find("BeginMap") == std::string::npos) return false;
    mMapVersion = in.Float();
    gTokenFileState.version = mMapVersion;
    // NaN has to be refused here, because the comparison below is false for it and would let it
    // through.
    if (!in.Ok() || !std::isfinite(mMapVersion)) return false;
    // 8.0 itself is still read; 7.9 is refused.
    if (mMapVersion < 8.0f) {
        KQChannelLine(0, "MAPLoader: Map versions less then 8.0 are no longer supported");
        return false;
    }
    mMapGuid = in.Guid();
    gTokenFileState.guid = mMapGuid;
    // The lists were cleared just before, so the map itself becomes entry 0 and its model files
    // follow.
    RecordFileIdentity(MapName(mMapPath), mMapGuid);
    gTokenFileState.exportTime = in.U32();
    return in.Ok();
}

// Keeps mFileNames and mFileGuids in step: entry i of one belongs to entry i of the other. A name
// or an id that is known already leaves both lists as they are, so a second name for a recorded id
// is not added.
void MAPLoader::RecordFileIdentity(const std::string& name, const KQTokenGuid& guid) {
    if (!mRecording) return;
    KQMapGuid id;
    std::memcpy(id.bytes, guid.data(), sizeof(id.bytes));
    for (const KQString& known : mFileNames) {
        if (name == known.CStr()) return;
    }
    for (const KQMapGuid& known : mFileGuids) {
        if (known == id) return;
    }
    mFileNames.emplace_back(name.c_str());
    mFileGuids.push_back(id);
}

const KQString& MAPLoader::GetFileName(std::uint32_t index) const {
    return index < mFileNames.size() ? mFileNames[index] : kNoName;
}

const KQMapGuid& MAPLoader::GetFileGuid(std::uint32_t index) const {
    return index < mFileGuids.size() ? mFileGuids[index] : kNoGuid;
}

// Takes the same index as GetCollisionInstanceTransform. The handle points into a physics chunk
// held by mCollisionParts, which the next load clears; an index out of range gives null.
KQCollisionHandle MAPLoader::GetCollisionInstance(std::uint32_t index) const {
    if (index >= mCollisionParts.size() || !mCollisionParts[index].Get()) return nullptr;
    return &mCollisionParts[index]->GetCollisionChunk();
}

const KQTransform& MAPLoader::GetCollisionInstanceTransform(std::uint32_t index) const {
    return index < mCollisionTransforms.size() ? mCollisionTransforms[index] : kIdentityTransform;
}

void MAPLoader::ReleaseLoadedModels() {
    Clear();
    for (KQModel* model : mModelList) Release(model);
    // Emptied so that a second call, such as the destructor's after a finished load, does not
    // release the same models twice.
    mModelList.clear();
}

// Splits a stored matrix into translation, one scale and a pure rotation; false when that cannot
// be done. Rows (2,0,0), (0,2,0), (0,0,2) give lengths of 2 and unit rows; then c0 = (1,0,0), c2 =
// c0 x (0,1,0) = (0,0,1) and c1 = c2 x c0 = (0,1,0), so the result is scale 2 without rotation.
bool MAPLoader::InstanceTransform(const KQTokenMatrix& matrix, KQTransform& out) {
    for (float value : matrix.m) {
        if (!std::isfinite(value)) return false;
    }
    float rows[3][3];
    float scale[3];
    for (int r = 0; r < 3; ++r) {
        const KQVector3 axis = matrix.GetAxis(r);
        scale[r] = std::sqrt(axis.LengthSquared());
        // A zero row would be divided by below. Finite components can still overflow when squared,
        // so the length is checked again.
        if (!(scale[r] > 0.0f) || !std::isfinite(scale[r])) return false;
        rows[r][0] = axis.x / scale[r];
        rows[r][1] = axis.y / scale[r];
        rows[r][2] = axis.z / scale[r];
    }
    // Columns: the first normalised, the third the first across the second, the second
    // the third across the first.
    auto column = [&](int c) { return KQVector3(rows[0][c], rows[1][c], rows[2][c]); };
    auto normalised = [](const KQVector3& v) {
        const float length = std::sqrt(v.LengthSquared());
        // A zero vector is returned unchanged to avoid dividing by zero.
        return length > 0.0f ? v * (1.0f / length) : v;
    };
    auto cross = [](const KQVector3& a, const KQVector3& b) {
        return KQVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    const KQVector3 c0 = normalised(column(0));
    // The matrix's own third column is not read. Building it from the first two keeps the axes at
    // right angles when the stored ones are slightly skewed, and turns a mirrored matrix into an
    // ordinary rotation.
    const KQVector3 c2 = normalised(cross(c0, column(1)));
    const KQVector3 c1 = normalised(cross(c2, c0));
    // The arguments run row by row, so c0, c1 and c2 become the columns.
    const KQMatrix33 rotation(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
    out = KQTransform();
    out.SetTranslation(matrix.GetTranslation());
    // The transform takes a single scale, and the length of the first row supplies it.
    out.SetScale(scale[0]);
    out.SetRotation(rotation);
    return true;
}

// --- stored lighting -----------------------------------------------------------------

bool MAPLoader::OldLightingWarning(std::uint32_t& counter) {
    if (mMapVersion >= 8.25f || counter >= kMaxOldLightingWarnings) return false;
    Artist("MAPLoader: Warning! Old Lighting Version! Your map needs to be re-exported and re-lit!\n");
    Artist("MAPLoader: Trying to load .. although a crash may result.\n");
    ++counter;
    return true;
}

// Passes over the lighting of one instance without needing its model, by the sizes the stream
// gives. It must consume exactly what ReadStoredMeshes would read, or the next field is read from
// the wrong place.
bool MAPLoader::SkipStoredLighting(KQTokenReader& in) {
    // Two lists follow each other: the meshes, then the LOD meshes.
    for (int list = 0; list < 2 && in.Ok(); ++list) {
        const std::uint32_t meshes = in.CountU32(8, 0xFFFFu, "stored lighting mesh count");
        for (std::uint32_t m = 0; m < meshes && in.Ok(); ++m) {
            const std::uint32_t format = in.U32();
            const std::uint32_t vertices = in.U32();
            if (!in.Ok()) break;
            // Format 1 stores a 4-byte dark-map index and 8 bytes per vertex, format 3 stores 4
            // bytes per vertex, and other formats store nothing: 100 vertices take 804, 400 or 0
            // bytes. The sum is done in 64 bits because 0x20000000 vertices times 8 would wrap to
            // 0 in 32 and pass the check below.
            const std::uint64_t bytes = format == 1 ? 4 + std::uint64_t{vertices} * 8 : format == 3 ? std::uint64_t{vertices} * 4 : 0;
            if (bytes > in.Left()) {
                in.Fail("stored lighting vertex count", vertices);
                break;
            }
            in.Skip(bytes);
        }
    }
    return in.Ok();
}

// Tells whether the instance needs per-vertex lighting of its own. An override decides alone: 1
// and 3 are the formats for which ReadMeshLighting reads data. Without one, the model's own meshes
// decide.
bool MAPLoader::NeedsStoredLighting(const KQModelEdit& model, bool lightOverride, std::int32_t lightValue) const {
    if (!lightOverride) return model.HasStaticLighting();
    return lightValue == 1 || lightValue == 3;
}

namespace {

// Visits the full meshes and then the LOD meshes, leaving out empty slots.
template <typename Visit>
void ForEachMesh(KQModelEdit& model, Visit visit) {
    for (std::uint16_t i = 0; i < model.GetNumberOfMeshes(); ++i) {
        if (KQTriListMesh* mesh = model.GetMesh(i)) visit(*mesh);
    }
    for (std::uint16_t i = 0; i < model.GetNumberOfLodMeshes(); ++i) {
        if (KQTriListMesh* mesh = model.GetLodMesh(i)) visit(*mesh);
    }
}

// The way out when no stored lighting is used. The format is set on the given model itself, not on
// a copy, and the added reference belongs to the caller, as on the other paths of
// ApplyModelLighting.
KQModelEdit* MakeDynamic(KQModelEdit* model) {
    ForEachMesh(*model, [](KQTriListMesh& mesh) { mesh.SetLightFormat(KQBaseMesh::kLightDynamic); });
    model->IncRefCount();
    return model;
}

std::uint32_t VertexCount(const KQTriListMesh& mesh) {
    // A mesh without geometry counts as 0, so a stored count above 0 is then refused as a
    // mismatch.
    return mesh.GetGeometry() ? mesh.GetGeometry()->GetNumberOfVertices() : 0;
}

}  // namespace

bool MAPLoader::ApplyDarkMap(KQTokenReader& in, KQTriListMesh& mesh, std::int32_t index) {
    // -1 means that the mesh has no dark map and is not an error; other negative values are.
    if (index == -1) return true;
    if (index < 0 || static_cast<std::uint32_t>(index) >= mTextures.size()) {
        in.Fail("dark-map index", static_cast<std::uint32_t>(index));
        return false;
    }
    const TextureRecord& record = mTextures[static_cast<std::uint32_t>(index)];
    mesh.GetLightingStageRecord().Set(record.surface, 3, record.scale.x, record.scale.y, record.offset.x, record.offset.y,
                                      record.stageWord);
    return true;
}

// Reads the data of one mesh; the caller has already dealt with the format and vertex count.
// Formats other than 1 and 3 have no data, so nothing is read for them.
bool MAPLoader::ReadMeshLighting(KQTokenReader& in, KQTriListMesh& mesh, std::uint32_t format, std::uint32_t vertices) {
    if (format == 1) {
        // The index comes before the coordinates and is not part of the size checked next.
        if (!ApplyDarkMap(in, mesh, in.Long())) return false;
        // Checked before the arrays are made, so a damaged count cannot ask for a huge allocation.
        if (std::uint64_t{vertices} * 8 > in.Left()) {
            in.Fail("dark-map coordinate count", vertices);
            return false;
        }
        if (!mesh.CreateLightUVData(vertices)) {
            // Without room for the coordinates the mesh goes without them, but their bytes must
            // still be passed over so that the next mesh starts in the right place.
            in.Skip(std::uint64_t{vertices} * 8);
            return in.Ok();
        }
        for (std::uint32_t v = 0; v < vertices; ++v) mesh.SetLightUV(v, in.Pair());
    } else if (format == 3) {
        if (std::uint64_t{vertices} * 4 > in.Left()) {
            in.Fail("vertex colour count", vertices);
            return false;
        }
        if (!mesh.CreateLightVCData(vertices)) {
            in.Skip(std::uint64_t{vertices} * 4);
            return in.Ok();
        }
        for (std::uint32_t v = 0; v < vertices; ++v) mesh.SetLightVC(v, in.U32());
    }
    return in.Ok();
}

// Reads one of the two lists, the meshes or the LOD meshes. Count, formats and vertex counts must
// all match the model, because the data is laid out by them and a mismatch would put values on the
// wrong vertices.
bool MAPLoader::ReadStoredMeshes(KQTokenReader& in, KQModelEdit& model, bool lod) {
    const std::uint32_t count = in.U32();
    const std::uint16_t expected = lod ? model.GetNumberOfLodMeshes() : model.GetNumberOfMeshes();
    if (!in.Ok()) return false;
    if (count != expected) {
        // A string literal is a non-null pointer, so ! makes the condition false: the assertion
        // fires here and carries the text.
        KQASSERT(!(lod ? "numLodMeshes == editModel->GetNumberOfLodMeshes()" : "numMeshes == editModel->GetNumberOfMeshes()"));
        in.Fail("stored lighting mesh count", count);
        return false;
    }
    for (std::uint16_t i = 0; i < expected && in.Ok(); ++i) {
        KQTriListMesh* mesh = lod ? model.GetLodMesh(i) : model.GetMesh(i);
        const std::uint32_t format = in.U32();
        const std::uint32_t vertices = in.U32();
        if (!in.Ok() || !mesh) return false;
        // Compared with the format the mesh has now, so an override must already have been set on
        // the model.
        if (format != mesh->GetLightFormat()) {
            KQASSERT(!"lightFormat == (UInt32)mesh->GetLightFormat()");
            in.Fail("stored light format", format);
            return false;
        }
        if (vertices != VertexCount(*mesh)) {
            KQASSERT(!"numVerts == mesh->GetGeometry()->GetNumberOfVertices()");
            in.Fail("stored lighting vertex count", vertices);
            return false;
        }
        if (!ReadMeshLighting(in, *mesh, format, vertices)) return false;
    }
    return in.Ok();
}

// Answers the model to place, with one reference for the caller to pass on or release, or null
// when the stream cannot be followed further. That is either the given model or, where the
// instance needs lighting of its own, a clone. The given model is only borrowed, and its count is
// not lowered here.
KQModelEdit* MAPLoader::ApplyModelLighting(KQTokenReader& in, KQModelEdit* model, bool lightOverride,
                                           std::int32_t lightValue, bool lightingInfoStored, std::uint32_t memoryBlock) {
    if (!model) return nullptr;
    if (!lightingInfoStored) return MakeDynamic(model);
    OldLightingWarning(mRoomWarnings);
    // Exact comparison works because 8.0 and 8.125 have exact float values. Each version has its
    // own layout: 8.0 stores bare data, 8.125 adds counts but no id, and later ones put a model id
    // first.
    if (mMapVersion == 8.0f) {
        // No counts are stored: the model's own meshes say what follows.
        for (std::uint16_t i = 0; i < model->GetNumberOfMeshes() && in.Ok(); ++i) {
            KQTriListMesh* mesh = model->GetMesh(i);
            if (mesh && !ReadMeshLighting(in, *mesh, mesh->GetLightFormat(), VertexCount(*mesh))) return nullptr;
        }
        if (!in.Ok()) return nullptr;
        model->IncRefCount();
        return model;
    }
    if (mMapVersion == 8.125f) {
        // The data of this version is passed over, not used: without an id it cannot be matched to
        // the model.
        if (!SkipStoredLighting(in)) return nullptr;
        return MakeDynamic(model);
    }
    const KQTokenGuid lightingId = in.Guid();
    if (!in.Ok()) return nullptr;
    const bool needs = NeedsStoredLighting(*model, lightOverride, lightValue);
    // The lighting was made for a model with another id, so its vertices may not correspond. It is
    // passed over and the instance is lit dynamically; the warning appears only where static
    // lighting is lost by that.
    if (lightingId != model->GetModelID()) {
        if (needs) {
            Artist(std::string("MAPLoader: Warning! External .qob lighting info is out of date for resource: ") +
                   model->GetName() + "\n");
            Artist("MAPLoader: Your map needs to be re-lit!\n");
        }
        if (!SkipStoredLighting(in)) return nullptr;
        return MakeDynamic(model);
    }
    KQModelEdit* used = model;
    if (needs) {
        // Vertex lighting differs from instance to instance, so writing it to the shared model
        // would change the others placed from it.
        used = model->CloneForInstance(memoryBlock);
        if (!used) return nullptr;
    } else {
        model->IncRefCount();
    }
    if (lightOverride) {
        // Must come before ReadStoredMeshes, which compares each stored format with that of the
        // mesh. With an override of 3, a stored 3 matches only after this.
        ForEachMesh(*used, [&](KQTriListMesh& mesh) { mesh.SetLightFormat(static_cast<std::uint32_t>(lightValue)); });
    }
    if (!ReadStoredMeshes(in, *used, false) || !ReadStoredMeshes(in, *used, true)) {
        // Gives back the reference taken above, whether it came from the clone or from
        // IncRefCount.
        Release(used);
        return nullptr;
    }
    return used;
}

// --- models and rooms ------------------------------------------------------------------

bool MAPLoader::LoadModels(KQTokenReader& in, std::uint32_t memoryBlock) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_GeometryList) {
        Artist("MAPLoader: Error loading geometry list chunk header\n");
        return false;
    }
    KQModelManager* models = Models();
    if (!models) return false;
    const std::uint32_t count = in.CountLong(kHeaderBytes + 1, 0xFFFFu, "model count");
    for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
        if (!in.ChunkHeader(header) || !IsModelChunk(header.type)) {
            Artist("MAPLoader: LoadModels " + std::to_string(i) + " is not a model chunk, but is type " +
                   std::to_string(header.type) + "\n");
            return false;
        }
        // Changes the name that CreateModelEdit receives further down, so stored models are
        // created under lower-case names.
        KQTokenLower(header.name);
        if (in.Bool()) {
            const std::string file = in.String();
            if (!in.Ok()) return false;
            // A model loaded before (by an earlier map or scene) is still one of this map's
            // files: the collision cache checks the map against that list.
            if (IKQModel* known = models->FindModelByName(file.c_str())) {
                RecordFileIdentity(file, known->GetModelID());
                continue;
            }
            IKQModel* loaded = models->GetModel(file.c_str(), memoryBlock);
            // The model file's header left its own version: the rest of this file has ours.
            const KQTokenGuid modelGuid = gTokenFileState.guid;
            gTokenFileState.version = mMapVersion;
            auto* model = dynamic_cast<KQModel*>(loaded);
            if (!model) {
                // Reached with null when nothing was loaded, or with a model of another class,
                // which still has to be given back.
                Release(loaded);
                KQChannelLine(0, "Could not load model '", file, "'");
                mFailedModel = file;
                return false;
            }
            mModelList.push_back(model);
            RecordFileIdentity(file, loaded->GetModelID() != KQTokenGuid{} ? loaded->GetModelID() : modelGuid);
            continue;
        }
        const KQTokenGuid id = in.Guid();
        if (!in.Ok()) return false;
        // The model exists, but its data still stands in the stream and has to be passed over for
        // the next entry to be found.
        if (models->FindModelByID(id)) {
            if (!in.ChunkHeader(header) || header.size == 0 || !IsModelChunk(header.type)) {
                Artist("MAPLoader: LoadRooms " + std::to_string(i) + " is not a room chunk, but is type " +
                       std::to_string(header.type) + "\n");
                return false;
            }
            // Checked before skipping, so a damaged size is reported here and not at some later
            // read.
            if (header.size > in.Left()) {
                in.Fail("model chunk size", header.size);
                return false;
            }
            in.Skip(header.size);
            continue;
        }
        IKQModel* made = models->CreateModelEdit(header.name.c_str(), memoryBlock);
        auto* model = dynamic_cast<KQModelEdit*>(made);
        if (!model) {
            Release(made);
            return false;
        }
        // Listed before its data is read, so a failure in LoadModelChunk leaves it to
        // ReleaseLoadedModels.
        mModelList.push_back(model);
        if (!LoadModelChunk(in, model, memoryBlock)) {
            Artist("MAPLoader: Could not load geometry chunk for room, model = " + header.name + "\n");
            return false;
        }
    }
    if (!in.Ok()) return false;
    if (mVerbose) {
        Artist("KQQOBLoader: Models have been loaded.\n");
        Artist("KQQOBLoader: Loaded " + std::to_string(count) + " models.\n");
    }
    return true;
}

// Places the instances of all groups in a single room named "1". The fields of an instance are
// read in full even when its model is missing, because the next instance starts right after them.
bool MAPLoader::LoadRooms(KQTokenReader& in, Scene& scene, std::uint32_t memoryBlock) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_GeometryList) {
        Artist("MAPLoader: Error loading geometry list chunk header for rooms, type = " + std::to_string(header.type) + "\n");
        return false;
    }
    KQModelManager* models = Models();
    if (!models) return false;
    Room* room = new Room();
    // Added to the scene at once, so the early returns below need not delete it.
    scene.AddRoom(room);
    room->SetName(KQString("1"));
    const std::uint32_t groups = in.CountLong(4, 0xFFFFFFFFu, "room model count");
    // Counts across the groups, so the number in a message is the instance's place in the whole
    // section, not in its group.
    std::uint32_t instances = 0;
    for (std::uint32_t g = 0; g < groups && in.Ok(); ++g) {
        const std::uint32_t count = in.CountLong(12, 0xFFFFFFFFu, "room instance count");
        for (std::uint32_t n = 0; n < count && in.Ok(); ++n, ++instances) {
            IKQModel* found = nullptr;
            std::string file;
            if (in.Bool()) {
                file = in.String();
                if (in.Ok()) found = models->FindModelByName(file.c_str());
            } else {
                const KQTokenGuid id = in.Guid();
                if (in.Ok()) found = models->FindModelByID(id);
            }
            const std::int32_t type = in.Long();
            in.U32();  // root id
            const bool lightOverride = in.Bool();
            // The value is stored only when the override flag is set; reading it regardless would
            // shift the fields that follow.
            const std::int32_t lightValue = lightOverride ? in.Long() : 0;
            const bool collisionOverride = in.Bool();
            in.Bool();  // material override
            const bool lightingInfoStored = in.Bool();
            if (!in.Ok()) return false;
            auto* model = dynamic_cast<KQModelEdit*>(found);
            KQModelEdit* used = nullptr;
            if (!model) {
                // The instance is skipped; its stored lighting is passed over where its
                // size is known without the model.
                if (found) {
                    KQChannelLine(0, "MAPLoader loaded a converted model file when it only expected non-converted models.");
                } else {
                    KQASSERT(!"editModel");
                    KQChannelLine(0, mMapPath, " - room instance ", instances, " names a model that is not loaded; skipped");
                }
                if (lightingInfoStored) {
                    // Version 8.0 stores no counts, so without the model the length of the data is
                    // unknown and the load cannot go on.
                    if (mMapVersion == 8.0f) return false;
                    // Versions after 8.125 put the model id before the counts that
                    // SkipStoredLighting expects.
                    if (mMapVersion != 8.125f) in.Guid();
                    if (!SkipStoredLighting(in)) return false;
                }
            } else {
                used = ApplyModelLighting(in, model, lightOverride, lightValue, lightingInfoStored, memoryBlock);
                if (!used) return false;
            }
            // A matrix is read only for types 0 and 1. For others the loop goes on with the next
            // instance, after giving back the reference from ApplyModelLighting.
            if (type != 0 && type != 1) {
                KQASSERT(!"0");
                Release(used);
                continue;
            }
            const KQTokenMatrix matrix = in.Matrix();
            KQTransform placement;
            if (!in.Ok() || !InstanceTransform(matrix, placement)) {
                Release(used);
                // A failed read has been noted by the reader already; this reports a matrix that
                // was read but cannot be used, such as one with a zero row.
                if (in.Ok()) in.Fail("room instance transform; instance", instances);
                return false;
            }
            // Only now, after the matrix has been read, can an instance without a model be left
            // out.
            if (!used) continue;
            auto* node = new KQStaticNode();
            room->AddStaticNode(node);
            // From here on used is not released in this function; its reference goes with the
            // node.
            node->SetModel(used);
            node->SetTransform(placement);
            node->UpdateMatrix();
            node->SetCollisionOverride(collisionOverride ? 1 : 0);
            // An override keeps the instance out of both the collision parts and the planning
            // cylinders.
            if (!collisionOverride) AddModelCollision(*used, node->GetTransform(), scene);
        }
    }
    if (!in.Ok()) return false;
    if (mVerbose) {
        Artist("KQQOBLoader: Rooms have been loaded.\n");
        Artist("KQQOBLoader: Loaded " + std::to_string(instances) + " room instances.\n");
    }
    return true;
}

// Answers the scene's planning chunk, putting a new one in its place when there is none or it is
// of another class, so callers need not check for null.
KQPlanningChunk* MAPLoader::Planning(Scene& scene) {
    auto* chunk = dynamic_cast<KQPlanningChunk*>(scene.GetPlanningChunk());
    if (!chunk) {
        chunk = new KQPlanningChunk();
        scene.SetPlanningChunk(chunk);
    }
    return chunk;
}

// Records one placed model for GetCollisionInstance and adds its cylinders, moved to world space,
// to the planning chunk. A model without a physics chunk adds nothing.
void MAPLoader::AddModelCollision(KQModel& model, const KQTransform& transform, Scene& scene) {
    KQPhysicsChunk* physics = model.GetPhysicsChunk();
    if (!physics) return;
    // The part and its transform are added together, because the two getters use one index for
    // both lists.
    mCollisionParts.emplace_back(physics);
    mCollisionTransforms.push_back(transform);
    KQPlanningChunk* planning = Planning(scene);
    for (std::uint32_t list = 0; list < KQPhysicsChunk::kCylinderLists; ++list) {
        for (std::uint16_t i = 0; i < physics->GetNumCylinders(list); ++i) {
            const KQBoundingSphere& cylinder = physics->GetCylinder(list, i);
            // The centre goes through the whole transform, the radius only through the scale:
            // radius 2 at scale 1.5 becomes 3.
            planning->GetCylinders(list).Add(
                KQBoundingSphere(transform.TransformPoint(cylinder.GetCenter()), cylinder.GetRadius() * transform.GetScale()));
        }
    }
    // Entry i of the three lists is one cylinder: a model whose lists differ is padded.
    planning->EvenCylinderLists();
}
