/*
 * Reads a .QOB token stream into an editable model in one fixed order: start string, version and
 * export data, material list, geometry list, model chunk, end string. Materials and geometries go
 * into the renderer's managers first, because from version 8 the meshes name their materials by
 * id, and they name their geometries by id in every version. The version kept in gTokenFileState
 * steers which fields the later steps expect, so it must be set before them. Fields are read in
 * runs and in.Ok() is tested afterwards, before the values are relied on.
 */
#include "assets/model/KQQOBLoader.h"

#include <chrono>
#include <cmath>

#include "assets/model/KQModelEdit.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "core/files/KQPath.h"
#include "core/math/KQQuat.h"
#include "render/KQRenderer.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQTriListMesh.h"

namespace {

// Smallest sizes of the records a count announces, so that a count is held to the bytes left.
constexpr std::uint32_t kHeaderBytes = 16;      // size, type, version, empty name
constexpr std::uint32_t kMeshBytes = 4;         // the mesh type alone
// An empty name is 4 bytes here as in the header above, which leaves 48 for the matrix.
constexpr std::uint32_t kHelperBytes = 52;      // empty name, matrix
// 16 bytes of id, 4 of empty name and 4 of mesh count.
constexpr std::uint32_t kGeometryModelBytes = 24;
// Mesh id 2, five 32-bit words 20, tangent flag 1, centre 12 and radius 4 make 39, with no
// vertices or faces.
constexpr std::uint32_t kGeometryMeshBytes = 39;
// Wall properties, surface id and index count, 4 bytes each.
constexpr std::uint32_t kGroupBytes = 12;
// The cap for counts that are later narrowed to 16 bits, so that those casts lose nothing.
constexpr std::uint32_t kMost16 = 0xFFFFu;
constexpr std::uint32_t kMost32 = 0xFFFFFFFFu;

// The eleven map references of a material record (thirteen with the opacity pair), in
// file order, and the material stage each becomes (none for dark, light and environment).
enum MapRef { kDark, kLight, kBase1, kDetail1, kBase2, kDetail2, kMix, kBump, kEnvironment, kShine1, kShine2,
              kOpacity1, kOpacity2, kMapRefs };
constexpr std::int32_t kNoStage = -1;
// Indexed by MapRef, so an entry added to or moved in one must be matched in the other. References
// with kNoStage are still read from the file, then dropped.
constexpr std::int32_t kStageOf[kMapRefs] = {
    kNoStage, kNoStage, KQMaterialBase::kBaseMap1, KQMaterialBase::kDetailMap1, KQMaterialBase::kBaseMap2,
    KQMaterialBase::kDetailMap2, KQMaterialBase::kMixMap, KQMaterialBase::kBumpMap, kNoStage,
    KQMaterialBase::kShininessMap1, KQMaterialBase::kShininessMap2, KQMaterialBase::kOpacityMap1,
    KQMaterialBase::kOpacityMap2};

// False for a null material as well as for a stage without a surface, so a texture that could not
// be loaded counts the same as none at all.
bool HasSurface(const KQMaterial* material, std::uint32_t stage) {
    return material && material->GetStage(stage).GetSurface().Get() != nullptr;
}

// Used for both material layouts. A flag that is false leaves that state of the material as it was
// created.
void ApplyRenderStates(KQMaterial& material, bool sky, bool blended, bool tested, float reference) {
    if (sky) material.SetDepthState(KQDepthState{0, 3, 0, 0, 0});
    if (blended) material.SetBlendState(KQBlendState{0, 2, 3});
    if (tested) {
        const float scaled = reference * 255.0f;
        // A reference of 0.5 scales to 127.5 and is cut to 127; 1.0 gives 255. Anything outside
        // the byte range becomes 0, and NaN does too because both comparisons fail, so the float
        // is never converted out of range.
        const auto r = static_cast<std::uint8_t>(scaled >= 0.0f && scaled < 256.0f ? scaled : 0.0f);
        material.SetAlphaTestState(KQAlphaTestState{0, 6, r});
    }
}

}  // namespace

KQQOBLoader::~KQQOBLoader() { Clear(); }

void KQQOBLoader::Artist(const std::string& text) { KQChannelText(2, "ARTIST_OUT: ", text); }

// Drops the loader's own references. ReadQOB calls it on every way out once it has a model, so
// nothing of one file stays in the tables for the next; the vertex and index scratch buffers are
// left alone to be reused.
void KQQOBLoader::Clear() {
    mTextures.clear();
    mMaterials.clear();
    mGeometries.clear();
}

// A null name is treated as an empty one. The mod system resolves the name to a full path first,
// and the lack of that system ends in the same "could not find" message as a missing file.
bool KQQOBLoader::Load(const char* fileName, KQModelEdit* model, std::uint32_t memoryBlock) {
    const std::string name = fileName ? fileName : "";
    KQModSystem* mods = KQModSystem::Get();
    KQString fullPath;
    std::istream* in = nullptr;
    if (mods && mods->FindFile(KQString(name.c_str()), &fullPath)) in = mods->OpenForReadBinary(fullPath);
    if (!in) {
        KQChannelText(0, "KQQOBLoader::Load: Could not find file ", name, "\n");
        return false;
    }
    // Declared before the read so that the stream is given up on whichever path ReadQOB returns.
    KQModStreamCloser closer(in);
    return ReadQOB(*in, model, memoryBlock, name.c_str());
}

// Returns false at the first section that cannot be read, after an artist message and a Clear. The
// model is not rolled back then: it keeps its new block number and whatever id or meshes were set
// before the failure.
bool KQQOBLoader::ReadQOB(std::istream& stream, KQModelEdit* model, std::uint32_t memoryBlock, const char* fileName) {
    KQASSERT(model && "model");
    if (!model) return false;
    model->SetMemoryBlockNumber(memoryBlock);
    KQTokenReader in(stream, fileName);
    auto fail = [&](const char* text) {
        Artist(text);
        Clear();
        return false;
    };
    // The marker is searched for within the string, so extra characters around it are accepted.
    if (in.String().find("BeginQOB") == std::string::npos || !in.Ok()) {
        return fail("KQQOBLoader: File is not of type .QOB\n");
    }
    // Global, because the section readers below test it: 8 brings file ids, a material list and
    // dark-map coordinates, and above 8.25 materials carry their own opacity maps.
    gTokenFileState.version = in.Float("file version");
    if (gTokenFileState.version >= 8.0f) gTokenFileState.guid = in.Guid();
    gTokenFileState.exportTime = in.U32();
    if (!in.Ok()) return fail("KQQOBLoader: File is not of type .QOB\n");
    if (!LoadMaterials(in, memoryBlock)) return fail("KQQOBLoader: Problem loading materials.\n");
    if (!LoadGeometry(in, memoryBlock)) return fail("KQQOBLoader: Problem loading geometry.\n");
    if (!LoadModel(in, model, memoryBlock)) return fail("KQQOBLoader: Problem loading model.\n");
    // A string needs at least its 4 length bytes, so a file that stops after the model is not read
    // past its end. The missing end string is only reported; the model is already complete and the
    // load succeeds.
    const std::string end = in.Left() >= 4 ? in.String() : std::string();
    if (end.find("EndQOB") == std::string::npos) Artist("KQQOBLoader: Missing .QOB termination string.\n");
    Clear();
    return true;
}

// Fills mTextures in file order, then the materials, which refer to textures by their position in
// that table. The textures must therefore all be read before the first material.
bool KQQOBLoader::LoadMaterials(KQTokenReader& in, std::uint32_t memoryBlock) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_MaterialList) {
        KQChannelText(0, "KQQOBLoader: Invalid material list header.\n");
        return false;
    }
    // The count is limited by the bytes left at 16 per record: with 1600 bytes left no more than
    // 100 textures can be announced, so a corrupt count cannot force a huge table.
    const std::uint32_t textures = in.CountU32(kHeaderBytes, kMost16, "texture count");
    if (!in.Ok()) return false;
    mTextures.assign(textures, TextureRecord());
    for (std::uint32_t i = 0; i < textures; ++i) {
        if (!in.ChunkHeader(header) || header.type != kChunk_Texture) {
            KQChannelText(0, "KQQOBLoader: Error reading texture header.\n");
            return false;
        }
        if (!ReadTexture(in, mTextures[i], memoryBlock)) return false;
    }
    std::uint32_t materials = 0;
    // Older files have no material list; there each mesh carries its material inline and
    // ReadMeshMaterial reads it, still using the texture table filled above.
    if (gTokenFileState.version >= 8.0f) {
        materials = in.CountU32(kHeaderBytes, kMost16, "material count");
        if (!in.Ok()) return false;
        mMaterials.assign(materials, KQComPtr<KQMaterial>());
        for (std::uint32_t i = 0; i < materials; ++i) {
            if (!in.ChunkHeader(header) || header.type != kChunk_Material) {
                KQChannelText(0, "KQQOBLoader: Error reading material header.\n");
                return false;
            }
            if (!ReadMaterial(in, i, memoryBlock)) return false;
        }
    }
    if (mVerbose) {
        Artist("KQQOBLoader: Textures have been loaded.\n");
        Artist("KQQOBLoader: Loaded " + std::to_string(textures) + " textures.\n");
        Artist("KQQOBLoader: Materials have been loaded.\n");
        Artist("KQQOBLoader: Loaded " + std::to_string(materials) + " materials.\n");
    }
    return in.Ok();
}

// A texture that cannot be found does not fail the load: its record stays in the table with a null
// surface, so the positions that materials refer to do not shift. Only a reader error returns
// false.
bool KQQOBLoader::ReadTexture(KQTokenReader& in, TextureRecord& record, std::uint32_t memoryBlock) {
    record.name = in.String();
    KQTokenLower(record.name);
    if (!in.Ok()) return false;
    if (record.name != "none") {
        KQRenderer* renderer = KQRenderer::Get();
        if (renderer) record.surface = renderer->GetSurface(record.name.c_str(), memoryBlock);
        if (!record.surface.Get()) KQChannelText(0, "Couldn't load texture: ", record.name, "\n");
    } else {
        // A texture named "none" leaves its stages without a surface.
        KQChannelText(0, "Yours Screwed!", record.name, "\n");
    }
    const std::uint32_t mode = in.U32();
    // Modes 0 to 2 pass unchanged and every larger value becomes 3, so a file value of 7 is stored
    // as 3.
    record.mode = mode <= 2 ? mode : 3;
    record.scale = in.Pair("texture scale");
    record.offset = in.Pair("texture offset");
    record.stageWord = 5;
    record.animationKind = in.U32();
    if (record.animationKind == 1) {
        record.scrollSpeed = in.Pair("texture scroll speed");
        record.thirdSpeed = in.Float("texture third speed");
        record.frameTime = in.Float("texture frame time");
        // An empty frame name still takes 4 bytes, which bounds the count by what is left in the
        // file.
        const std::uint32_t frames = in.CountU32(4, kMost16, "texture frame count");
        record.frameNames.clear();
        for (std::uint32_t f = 0; f < frames && in.Ok(); ++f) {
            record.frameNames.push_back(in.String());
            KQTokenLower(record.frameNames.back());
        }
        record.animationWord = in.U32();
    } else if (record.animationKind != 0) {
        // An animation kind this reader does not know: the record ends with it.
        KQChannelLine(0, in.GetFileName(), " - texture ", record.name, " has animation kind ", record.animationKind,
                      ", not animated");
        // With the kind back at 0, ApplyStage passes default animation parameters and the stage
        // shows a still texture.
        record.animationKind = 0;
    }
    return in.Ok();
}

// Sets one stage of the material from a texture table entry. An index of -1 means no texture and
// succeeds without touching the stage; any other index outside the table marks the reader as
// failed.
bool KQQOBLoader::ApplyStage(KQTokenReader& in, KQMaterial& material, std::uint32_t stage, std::int32_t texture) {
    if (texture == -1) return true;
    if (texture < 0 || static_cast<std::uint32_t>(texture) >= mTextures.size()) {
        in.Fail("material texture index", static_cast<std::uint32_t>(texture));
        return false;
    }
    const TextureRecord& record = mTextures[static_cast<std::uint32_t>(texture)];
    KQAnimatedTextureParams params;
    std::vector<const char*> names;
    if (record.animationKind == 1) {
        // These pointers refer to the strings in the texture record, and frameNames refers to the
        // local vector; both stay in place until Set has returned.
        for (const std::string& name : record.frameNames) names.push_back(name.c_str());
        params.frameCount = static_cast<std::uint32_t>(names.size());
        params.frameNames = names.empty() ? nullptr : names.data();
        params.scrollU = record.scrollSpeed.x;
        params.scrollV = record.scrollSpeed.y;
        params.extraRate = record.thirdSpeed;
        params.framePeriod = record.frameTime;
        params.createMode = static_cast<std::int32_t>(record.animationWord);
    }
    material.GetStage(stage).Set(record.surface, record.mode, record.scale.x, record.scale.y, record.offset.x,
                                 record.offset.y, record.stageWord, record.animationKind, params);
    return true;
}

// Reads the whole record before looking up the id, so the stream stands at the next record even
// when a known material is reused. A reused material keeps its own colours, states and stages, and
// the values just read are dropped.
bool KQQOBLoader::ReadMaterial(KQTokenReader& in, std::uint32_t index, std::uint32_t memoryBlock) {
    const KQTokenGuid id = in.Guid();
    in.U32();  // shader type
    const KQColor ambient = in.Colour("material ambient colour");
    const KQColor diffuse = in.Colour("material diffuse colour");
    const KQColor specular = in.Colour("material specular colour");
    const KQColor emissive = in.Colour("material emissive colour");
    const float exponent = in.Float("material specular exponent");
    const bool blended = in.Bool();
    const bool tested = in.Bool();
    const float reference = in.Float("material alpha reference");
    const std::uint32_t environmentType = in.U32();
    const float environmentLevel = in.Float("material environment level");
    std::int32_t maps[kMapRefs];
    // Each reference is a pair of texture index and channel; the channel is read only to step over
    // it. This loop covers the eleven references every version has, and the branches below fill
    // the other two, so no entry of maps stays unset.
    for (std::int32_t r = kDark; r <= kShine2; ++r) {
        maps[r] = in.Long();
        in.Long();  // channel
    }
    // Version 8.25 itself still takes the else branch: with blending or alpha testing on, the base
    // maps double as opacity maps. A blended material with base map 3 and no second base map gets
    // opacity references 3 and -1.
    if (gTokenFileState.version > 8.25f) {
        for (std::int32_t r = kOpacity1; r <= kOpacity2; ++r) {
            maps[r] = in.Long();
            in.Long();
        }
    } else {
        maps[kOpacity1] = blended || tested ? maps[kBase1] : -1;
        maps[kOpacity2] = blended || tested ? maps[kBase2] : -1;
    }
    if (!in.Ok()) return false;

    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return false;
    KQComPtr<KQMaterialBase> found = renderer->GetMaterialManager().FindMaterial(id);
    if (found.Get()) {
        // A null result means that the id belongs to a material of another class, which a mesh of
        // this loader could not use, so the load fails.
        auto* shared = dynamic_cast<KQMaterial*>(found.Get());
        if (!shared) {
            in.Fail("material id of a material of another kind; index", index);
            return false;
        }
        mMaterials[index] = KQComPtr<KQMaterial>(shared);
        return true;
    }
    KQComPtr<KQMaterial> material = renderer->GetMaterialManager().CreateMaterial<KQMaterial>(memoryBlock);
    if (!material.Get()) return false;
    material->SetId(id);
    material->SetAmbientColor(ambient);
    material->SetDiffuseColor(diffuse);
    material->SetSpecularColor(specular);
    material->SetEmissiveColor(emissive);
    material->SetSpecularExponent(exponent);
    ApplyRenderStates(*material, mSkyModel, blended, tested, reference);
    material->SetEnvironmentMapType(static_cast<std::int32_t>(environmentType));
    material->SetEnvironmentMapLevel(environmentLevel);
    for (std::int32_t r = 0; r < kMapRefs; ++r) {
        if (kStageOf[r] == kNoStage) continue;
        if (!ApplyStage(in, *material, static_cast<std::uint32_t>(kStageOf[r]), maps[r])) return false;
    }
    mMaterials[index] = material;
    return true;
}

// Reads the inline material of a file older than version 8 and gives it to the mesh. It gets no id
// here and is a new material for each mesh. On false the caller deletes the mesh.
bool KQQOBLoader::ReadMeshMaterial(KQTokenReader& in, KQTriListMesh& mesh, std::uint32_t memoryBlock) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return false;
    KQComPtr<KQMaterial> material = renderer->GetMaterialManager().CreateMaterial<KQMaterial>(memoryBlock);
    if (!material.Get()) return false;
    mesh.SetMaterial(material);
    // Ambient and diffuse are read for their place in the record and not used. The calls from here
    // on follow the file's field order and must not be rearranged.
    in.Colour("mesh ambient colour");
    in.Colour("mesh diffuse colour");
    material->SetSpecularColor(in.Colour("mesh specular colour"));
    material->SetEmissiveColor(in.Colour("mesh emissive colour"));
    const bool blended = in.Bool();
    const bool tested = in.Bool();
    const float reference = in.Float("mesh alpha reference");
    ApplyRenderStates(*material, mSkyModel, blended, tested, reference);
    material->SetEnvironmentMapType(static_cast<std::int32_t>(in.U32()));
    material->SetEnvironmentMapLevel(in.Float("mesh environment level"));
    material->SetSpecularExponent(in.Float("mesh specular exponent"));
    // All thirteen pairs are read, even those that set no stage, because the next mesh field
    // begins after the last one. The skip must stay below the two reads.
    for (std::int32_t r = 0; r < kMapRefs; ++r) {
        const std::int32_t texture = in.Long();
        in.Long();  // channel
        if (!in.Ok()) return false;
        if (r == kOpacity1 || r == kOpacity2 || kStageOf[r] == kNoStage) continue;
        if (!ApplyStage(in, *material, static_cast<std::uint32_t>(kStageOf[r]), texture)) return false;
    }
    return in.Ok();
}

// Creates the geometries in the renderer's manager under the pair of model id and mesh id, the key
// by which ReadMesh looks them up later.
bool KQQOBLoader::LoadGeometry(KQTokenReader& in, std::uint32_t memoryBlock) {
    const auto start = std::chrono::steady_clock::now();
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_GeometryList) {
        KQChannelText(0, "MAPLoader: Error loading geometry chunk header\n");
        return false;
    }
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return false;
    std::uint32_t created = 0;
    const std::uint32_t models = in.CountU32(kGeometryModelBytes, kMost32, "geometry model count");
    for (std::uint32_t m = 0; m < models && in.Ok(); ++m) {
        const KQTokenGuid modelId = in.Guid();
        const std::string modelName = in.String();
        const std::uint32_t meshes = in.CountU32(kGeometryMeshBytes, kMost32, "geometry mesh count");
        for (std::uint32_t i = 0; i < meshes && in.Ok(); ++i) {
            const std::uint16_t meshId = in.U16();
            const std::uint32_t kind = in.U32();
            const std::uint32_t format = in.U32();
            const std::uint32_t uvSets = in.U32();
            const std::uint32_t vertexBytes = KQGeometry::VertexSize(format);
            // A size of 0 marks a format without a known layout. It has to be refused here, since
            // the vertex count below is measured against the bytes left by this size.
            if (in.Ok() && vertexBytes == 0) {
                in.Fail("geometry vertex format", format);
                return false;
            }
            const std::uint32_t vertices = in.CountU32(vertexBytes, kMost16, "geometry vertex count");
            // A face is three 16-bit indices, 6 bytes.
            const std::uint32_t faces = in.CountU32(6, kMost32, "geometry face count");
            if (!in.Ok()) return false;
            // The scratch buffers hold one mesh at a time: 1000 vertices of 32 bytes need 32000
            // bytes, and 200 faces need 600 indices.
            mVertexScratch.resize(std::size_t{vertices} * vertexBytes);
            mIndexScratch.resize(std::size_t{faces} * 3);
            // Every vertex format starts with the position.
            in.FiniteRecords(mVertexScratch.data(), vertices, vertexBytes, 3, "geometry vertex");
            in.Bytes(mIndexScratch.data(), mIndexScratch.size() * sizeof(std::uint16_t));
            if (in.Bool()) {
                // Stored tangent data is not part of the format this reader knows: none is read.
                KQChannelLine(0, in.GetFileName(), " - geometry of ", modelName, " says it has tangents; none read");
            }
            const KQVector3 centre = in.Vector("geometry bounding centre");
            const float radius = in.Float("geometry bounding radius");
            if (!in.Ok()) return false;
            // A geometry already registered under this key is used as it is. The test comes after
            // the record has been read in full, so going on to the next mesh leaves the stream in
            // the right place.
            if (renderer->GetGeometryManager().FindGeometry(modelId, meshId)) continue;
            KQComPtr<KQMeshGeometry> geometry(renderer->GetGeometryManager().CreateGeometry<KQMeshGeometry>(memoryBlock));
            if (!geometry.Get()) return false;
            geometry->SetId(modelId);
            geometry->KQGeometry::SetIndex(meshId);
            geometry->SetName(modelName);
            if (!geometry->Initialize(kind, format, uvSets, vertices, faces, mVertexScratch.data(), mIndexScratch.data(),
                                      KQBoundingSphere(centre, radius))) {
                in.Fail("geometry refused by its vertex format or indices; mesh", meshId);
                return false;
            }
            // This reference is held until Clear, which ReadQOB calls only after the meshes have
            // looked up their geometries and taken references of their own.
            mGeometries.push_back(geometry);
            ++created;
        }
    }
    if (!in.Ok()) return false;
    if (mVerbose) {
        Artist("KQQOBLoader: Geometries have been loaded.\n");
        Artist("KQQOBLoader: Loaded " + std::to_string(created) + " geometries.\n");
    }
    // Adds up over all files loaded; a section that fails adds nothing.
    gQOBLoadTime += std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
    return true;
}

// The model section opens with a header of the geometry list type, then one of the model type and
// a count; LoadModelChunk then reads one more header of its own. A count other than 1 is only
// logged, and one model is read regardless.
bool KQQOBLoader::LoadModel(KQTokenReader& in, KQModelEdit* model, std::uint32_t memoryBlock) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || header.type != kChunk_GeometryList) {
        KQChannelText(0, "MAPLoader: Error loading geometry chunk header\n");
        return false;
    }
    if (!in.ChunkHeader(header) || header.type != kChunk_Model) {
        Artist("QOBLoader: Model is not a model chunk, but is type " + std::to_string(header.type) + "\n");
        return false;
    }
    const std::uint32_t count = in.U32();
    if (in.Ok() && count != 1) KQChannelLine(0, in.GetFileName(), " - model section names ", count, " models; one read");
    if (!LoadModelChunk(in, model, memoryBlock)) return false;
    // Replaces the file id read at the start, so after a load the global holds the id of the
    // model.
    gTokenFileState.guid = model->GetModelID();
    return true;
}

// Reads one mesh record and returns a new mesh that the caller takes over, or null on failure. Its
// material and geometry must already exist, except that files older than version 8 bring the
// material inline.
KQTriListMesh* KQQOBLoader::ReadMesh(KQTokenReader& in, std::uint32_t memoryBlock) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return nullptr;
    const std::uint32_t type = in.U32();
    if (in.Ok() && type > 3) {
        in.Fail("mesh type", type);
        return nullptr;
    }
    auto* mesh = new KQTriListMesh();
    // Every failure after the allocation goes through here, so that the mesh is deleted and the
    // reader marked as failed.
    auto refuse = [&](const char* what, std::uint64_t value) -> KQTriListMesh* {
        in.Fail(what, value);
        delete mesh;
        return nullptr;
    };
    mesh->SetMemoryBlock(static_cast<std::int32_t>(memoryBlock));
    mesh->SetMeshId(in.U32());
    mesh->SetName(KQString(in.String().c_str()));
    std::uint32_t lightFormat = in.U32();
    const bool castShadows = in.Bool();
    std::uint8_t resolution = 0;
    in.Bytes(&resolution, 1);
    // Only whether the resolution byte is zero matters; its size is not kept.
    mesh->SetLightFlags(resolution != 0, castShadows);
    if (in.Bool()) {
        mesh->SetHasLightMap(true);
        mesh->SetLightMapName(KQString(in.String().c_str()));
        const std::int32_t width = in.Long();
        const std::int32_t height = in.Long();
        mesh->SetLightMapSize(width, height);
        if (gTokenFileState.version >= 8.0f) {
            // Two floats per coordinate, 8 bytes. The count is tested together with the mesh's own
            // allocation before any coordinate is stored.
            const std::uint32_t uvs = in.CountU32(8, kMost32, "dark-map coordinate count");
            if (!in.Ok() || !mesh->SetLightMapCoordinateCount(uvs)) return refuse("dark-map coordinate count", uvs);
            for (std::uint32_t i = 0; i < uvs; ++i) {
                const KQVector2 uv = in.Pair("dark-map coordinate");
                mesh->SetLightMapCoordinate(i, uv.x, uv.y);
            }
        }
    }
    if (!in.Ok()) return refuse("mesh record", 0);
    if (gTokenFileState.version >= 8.0f) {
        const KQTokenGuid id = in.Guid();
        if (!in.Ok()) return refuse("mesh record", 0);
        KQComPtr<KQMaterialBase> found = renderer->GetMaterialManager().FindMaterial(id);
        // The lookup is by id in the manager, not by position in the file, so a material
        // registered earlier by another file also serves. An unknown id and a material of another
        // class both give null and are refused alike.
        auto* material = dynamic_cast<KQMaterial*>(found.Get());
        if (!material) return refuse("mesh names a material the file lacks; mesh", mesh->GetMeshId());
        mesh->SetMaterial(KQComPtr<KQMaterial>(material));
    } else if (!ReadMeshMaterial(in, *mesh, memoryBlock)) {
        return refuse("mesh material", 0);
    }
    const KQMaterial* material = mesh->GetMaterial();
    // Types 1 to 3 become shader types 3 to 5 and force dynamic light, whatever light format the
    // file gave. Type 0 gets 2 when both base maps and the mix map have surfaces, otherwise 1 with
    // a light format and 0 without. A mix texture that failed to load therefore turns a 2 into a 1
    // or 0.
    if (type != 0) {
        mesh->SetShaderType(static_cast<std::int32_t>(type + 2));
        lightFormat = KQBaseMesh::kLightDynamic;
    } else if (HasSurface(material, KQMaterialBase::kBaseMap1) && HasSurface(material, KQMaterialBase::kBaseMap2) &&
               HasSurface(material, KQMaterialBase::kMixMap)) {
        mesh->SetShaderType(2);
    } else {
        mesh->SetShaderType(lightFormat != 0 ? 1 : 0);
    }
    mesh->SetLightFormat(lightFormat);
    const KQTokenGuid modelId = in.Guid();
    const std::uint16_t meshId = in.U16();
    if (!in.Ok()) return refuse("mesh record", 0);
    auto* geometry = dynamic_cast<KQMeshGeometry*>(renderer->GetGeometryManager().FindGeometry(modelId, meshId));
    if (!geometry) return refuse("mesh names a geometry the file lacks; mesh", meshId);
    mesh->SetGeometry(KQComPtr<KQMeshGeometry>(geometry));
    // The tangents are built on the geometry itself, which other meshes may share, so this has to
    // come after the lookup above and needs the material to be set.
    if (HasSurface(material, KQMaterialBase::kBumpMap) || gTangentEnable) geometry->BuildTangents();
    return mesh;
}

// Fills the model in file order: id, meshes, pixel size, LOD levels, helper points, physics. On
// false the mesh entries not yet reached are null, and the bounds have not been updated.
bool KQQOBLoader::LoadModelChunk(KQTokenReader& in, KQModelEdit* model, std::uint32_t memoryBlock) {
    KQChunkHeader header;
    if (!in.ChunkHeader(header) || header.size == 0 || (header.type != kChunk_Model && header.type != kChunk_ModelAlt)) {
        KQChannelText(0, "MAPLoader: Error loading model chunk header\n");
        return false;
    }
    model->SetModelID(in.Guid());
    const std::uint32_t meshes = in.CountLong(kMeshBytes, kMost16, "mesh count");
    if (!in.Ok() || !model->SetNumberOfMeshes(static_cast<std::uint16_t>(meshes))) return false;
    for (std::uint16_t i = 0; i < meshes; ++i) {
        KQTriListMesh* mesh = ReadMesh(in, memoryBlock);
        if (!mesh) return false;
        // The model owns the mesh from here on, so a later failure must not delete it.
        model->SetMesh(i, mesh);
    }
    model->SetModelPixelSize(in.Float("model pixel size"));
    // The smallest level is an empty mesh count and a pixel size, 4 bytes each.
    const std::uint32_t lods = in.CountU32(8, kMost32, "level-of-detail count");
    for (std::uint32_t l = 0; l < lods && in.Ok(); ++l) {
        // Each level replaces the one before: the model keeps one LOD list.
        const std::uint32_t count = in.CountLong(kMeshBytes, kMost16, "LOD mesh count");
        if (!in.Ok() || !model->SetNumberOfLodMeshes(static_cast<std::uint16_t>(count))) return false;
        for (std::uint16_t i = 0; i < count; ++i) {
            KQTriListMesh* mesh = ReadMesh(in, memoryBlock);
            if (!mesh) return false;
            model->SetLodMesh(i, mesh);
        }
        // Overwritten by each level like the mesh list, so with two levels in the file the second
        // one's meshes and size remain.
        model->SetLodPixelSize(in.Float("LOD pixel size"));
    }
    const std::uint32_t helpers = in.CountLong(kHelperBytes, kMost16, "helper point count");
    if (!in.Ok() || !model->SetNumberOfHelperPoints(static_cast<std::uint16_t>(helpers))) return false;
    for (std::uint16_t i = 0; i < helpers; ++i) {
        KQHelperPoint& point = model->GetHelperPointRef(i);
        point.name = KQString(in.String().c_str());
        const KQTokenMatrix matrix = in.Matrix("helper point matrix");
        point.position = matrix.GetTranslation();
        // A quaternion holds rotation only, so any scale is taken out of the matrix first and is
        // not kept in the helper point.
        point.orientation.FromMatrix(matrix.GetUnscaledRotation());
    }
    if (!in.Ok() || !LoadPhysics(in, model, memoryBlock)) return false;
    // Comes last, when all the meshes have their geometry to measure.
    model->UpdateBounds();
    return true;
}

// Fills a new physics chunk and gives it to the model only once everything has been read, so a
// failure leaves the model's previous chunk in place.
bool KQQOBLoader::LoadPhysics(KQTokenReader& in, KQModelEdit* model, std::uint32_t memoryBlock) {
    KQRenderer* renderer = KQRenderer::Get();
    if (!renderer) return false;
    KQComPtr<KQPhysicsChunk> chunk = renderer->GetPhysicsChunkManager().CreatePhysicsChunk(memoryBlock);
    if (!chunk.Get()) return false;
    // A box is two corners of three floats, 24 bytes; the spheres and cylinders below take 16, a
    // centre and a radius.
    const std::uint32_t boxes = in.CountLong(24, kMost16, "box count");
    if (!in.Ok() || !chunk->SetNumBoxes(static_cast<std::uint16_t>(boxes))) return false;
    for (std::uint16_t i = 0; i < boxes; ++i) {
        const KQVector3 low = in.Vector("physics box corner");
        const KQVector3 high = in.Vector("physics box corner");
        chunk->SetBox(i, KQBoundbox(low, high));
    }
    const std::uint32_t spheres = in.CountLong(16, kMost16, "sphere count");
    if (!in.Ok() || !chunk->SetNumSpheres(static_cast<std::uint16_t>(spheres))) return false;
    for (std::uint16_t i = 0; i < spheres; ++i) {
        // The centre is read in a statement of its own because C++ does not fix the order in which
        // call arguments are evaluated; both reads inside one call could swap centre and radius.
        const KQVector3 centre = in.Vector("physics sphere centre");
        chunk->SetSphere(i, KQBoundingSphere(centre, in.Float("physics sphere radius")));
    }
    // Each list has its own count in the file, even when it is empty. A cylinder is stored as
    // centre and radius in a bounding sphere.
    for (std::uint32_t list = 0; list < KQPhysicsChunk::kCylinderLists; ++list) {
        const std::uint32_t cylinders = in.CountLong(16, kMost16, "cylinder count");
        if (!in.Ok() || !chunk->SetNumCylinders(list, static_cast<std::uint16_t>(cylinders))) return false;
        for (std::uint16_t i = 0; i < cylinders; ++i) {
            const KQVector3 centre = in.Vector("physics cylinder centre");
            chunk->SetCylinder(list, i, KQBoundingSphere(centre, in.Float("physics cylinder radius")));
        }
    }
    if (!in.Ok() || !ReadCollisionChunk(in, chunk->GetCollisionChunk())) return false;
    // The order of the tests matters: the flag byte exists only from version 8 and must not be
    // consumed before that, and the second chunk follows only when the flag is true.
    if (gTokenFileState.version >= 8.0f && in.Bool() && !ReadCollisionChunk(in, chunk->GetLowDetailCollisionChunk())) {
        return false;
    }
    if (!in.Ok()) return false;
    model->SetPhysicsChunk(chunk);
    return true;
}

// Replaces the chunk's contents with the vertices and index groups from the stream. On false the
// chunk is left empty, never half filled.
bool KQQOBLoader::ReadCollisionChunk(KQTokenReader& in, KQCollisionChunk& chunk) {
    chunk.Clear();
    const std::uint32_t vertexCount = in.CountU32(12, kMost32, "collision vertex count");
    if (!in.Ok()) return false;
    std::vector<KQVector3>& vertices = chunk.GetVertexArray();
    vertices.resize(vertexCount);
    in.FiniteVectors(vertices.data(), vertexCount, "collision vertex");
    const std::uint32_t groupCount = in.CountU32(kGroupBytes, kMost32, "collision group count");
    if (!in.Ok()) {
        chunk.Clear();
        return false;
    }
    std::vector<KQCollisionGroup>& groups = chunk.GetGroupArray();
    groups.resize(groupCount);
    // Decided once from the vertex count, so all groups of a chunk have the same index width.
    const bool sixteen = vertexCount <= KQCollisionChunk::kMaxSixteenBitVertices;
    std::vector<std::uint32_t> indices;
    for (KQCollisionGroup& group : groups) {
        group.wallProperties = in.U32();
        const std::int32_t surface = in.Long();
        // A surface id outside 0 to 255 is reported and replaced by 0 rather than failing the
        // load.
        if (in.Ok() && (surface < 0 || surface > 255)) {
            KQChannelText(2, "ARTIST_OUT: ", "Found a surface property id of ", surface, " which is invalid. Setting to 0.",
                          "\n");
            group.surfacePropertyId = 0;
        } else {
            group.surfacePropertyId = surface;
        }
        const std::uint32_t count = in.CountU32(4, kMost32, "collision index count");
        if (!in.Ok()) break;
        indices.resize(count);
        // The file stores 32-bit indices whatever width the chunk uses, so they are read whole and
        // packed below.
        in.Bytes(indices.data(), std::uint64_t{count} * 4);
        group.sixteenBitIndices = sixteen;
        // One 16-bit word per index, or two when the chunk uses 32-bit indices.
        group.indexWords.resize(sixteen ? count : std::size_t{count} * 2);
        bool warned = false;
        for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
            const std::uint32_t index = indices[i];
            if (sixteen && index > 0xFFFFu && !warned) {
                KQChannelText(2, "ARTIST_OUT: ", "A collision chunk using 16 bit indices has more than 64K indices!\n");
                warned = true;
            }
            // With 100 vertices the valid indices are 0 to 99. The break leaves only this loop;
            // the next group's test of the reader ends the outer one, and the chunk is cleared at
            // the end.
            if (index >= vertexCount) {
                in.Fail("collision index past the vertices", index);
                break;
            }
            if (sixteen) {
                group.indexWords[i] = static_cast<std::uint16_t>(index);
            } else {
                // Low word first: index 70000 is stored as 4464 followed by 1, since 65536 + 4464
                // = 70000.
                group.indexWords[2 * i] = static_cast<std::uint16_t>(index & 0xFFFFu);
                group.indexWords[2 * i + 1] = static_cast<std::uint16_t>(index >> 16);
            }
        }
    }
    if (!in.Ok()) {
        chunk.Clear();
        return false;
    }
    chunk.SetFlag(false);
    return true;
}
