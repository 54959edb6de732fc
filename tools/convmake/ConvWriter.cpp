/*
 * Turns an editable model, a node tree or a whole scene into one tagged file held in a string. A
 * BlockWriter gathers what the walk meets: models, materials, physics chunks and textures go into
 * lists without repeats, and records refer to them by index. The order of calls matters: walk the
 * nodes first, then build the memory chunk, which may still add textures, and only then the
 * texture chunk, although that one stands first in the file. A refused input gives an empty
 * string, with the reason in the caller's error text if one was passed.
 */
#include "ConvWriter.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "TokenOut.h"
#include "assets/model/KQModelEdit.h"
#include "render/resources/KQGeometry.h"
#include "render/resources/KQPhysicsChunk.h"
#include "scene/geometry/KQMeshGeometry.h"
#include "scene/light/KQLight.h"
#include "scene/material/KQMaterial.h"
#include "scene/model/KQTriListMesh.h"
#include "scene/node/KQDestructNode.h"
#include "scene/node/KQModelNode.h"
#include "scene/node/KQNode.h"
#include "scene/node/KQStaticNode.h"
#include "scene/occluder/KQOccluder.h"
#include "scene/portal/Actor.h"
#include "scene/portal/KQLightShadowMapXbox.h"
#include "scene/portal/KQStaticFoliageNode.h"
#include "scene/portal/Room.h"
#include "scene/portal/Scene.h"

namespace conv {
namespace {

using tools::TokenOut;

// Fills an index field that refers to nothing. InstanceOf also returns it for a refused model, so
// callers compare with it before they write the index.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// WriteXMAP refuses a list that reaches this count: 99999 lights pass, 100000 do not.
constexpr std::uint32_t kMostListed = 100000;

// Appends a 16-byte header: size, four tag characters, major and minor version. Exactly four
// characters are copied, so the tag must have at least that many.
void Tag(TokenOut& out, const char* tag, std::uint32_t major, std::uint32_t size = 0, std::uint32_t minor = 0) {
    out.U32(size);
    out.bytes.append(tag, 4);
    out.U32(major);
    out.U32(minor);
}

// A chunk of that tag around the payload (its size word is the payload's size).
void Chunk(TokenOut& out, const char* tag, std::uint32_t major, const std::string& payload) {
    // The size goes in front of the payload, so the payload must be complete before the call. The
    // header itself is not counted: a payload of 20 bytes gives a size word of 20 and 36 bytes in
    // all.
    Tag(out, tag, major, static_cast<std::uint32_t>(payload.size()));
    out.bytes += payload;
}

void Vector(TokenOut& out, const KQVector3& v) {
    out.Float(v.x);
    out.Float(v.y);
    out.Float(v.z);
}

void Colour(TokenOut& out, const KQColor& c) {
    out.Float(c.r);
    out.Float(c.g);
    out.Float(c.b);
    out.Float(c.a);
}

void Sphere(TokenOut& out, const KQBoundingSphere& s) {
    Vector(out, s.GetCenter());
    out.Float(s.GetRadius());
}

void Box(TokenOut& out, const KQBoundbox& b) {
    Vector(out, b.GetMin());
    Vector(out, b.GetMax());
}

void Transform(TokenOut& out, const KQTransform& t) {
    for (float value : t.GetRotation().m) out.Float(value);
    Vector(out, t.GetPosition());
    out.Float(t.GetScale());
}

void Id(TokenOut& out, const std::array<std::uint8_t, 16>& id) { out.bytes.append(reinterpret_cast<const char*>(id.data()), 16); }

// One memory block being gathered: what the meshes, materials and stages need goes into
// lists as they are met, then the texture and memory-block chunks are written from them.
class BlockWriter {
public:
    // The two switches change values and not the layout: without level each lighting list is a
    // count of 0, and without withPhysics the physics fields hold kNone.
    explicit BlockWriter(bool level, bool withPhysics) : mLevel(level), mWithPhysics(withPhysics) {}

    // Set by InstanceOf when it refuses a model. The Write functions pass it on to their caller
    // when a walk stops.
    std::string error;

    // Gives the index of the model's instance record and writes the record at the first meeting.
    // Models are told apart by address, so the models A, B, A give 0, 1, 0 and A's data is written
    // once. Two equal models at different addresses get two records.
    std::uint32_t Instance(const KQModelEdit& model) {
        for (std::size_t i = 0; i < mInstanceModels.size(); ++i) {
            if (mInstanceModels[i] == &model) return static_cast<std::uint32_t>(i);
        }
        const std::uint32_t templateIndex = Template(model);
        // Only this method calls Template, and both lists use the same key, so the template index
        // here equals the index the new instance is about to get.
        mInstances.U32(templateIndex);
        // Template has already asked for the same chunk, so this finds the index given there and
        // adds nothing.
        mInstances.U32(mWithPhysics ? Physics(model.GetPhysicsChunk()) : kNone);
        // Ordinary meshes first, then the low-detail ones, the order in which Template writes its
        // two mesh lists.
        for (bool lod : {false, true}) Lighting(model, lod);
        mInstanceModels.push_back(&model);
        return static_cast<std::uint32_t>(mInstanceModels.size() - 1);
    }

    // The model of a node or part as an instance; kNone (and the error set) for another kind.
    std::uint32_t InstanceOf(const KQModel* model) {
        // The cast of a null model is null too, so a missing model ends here with the same error
        // as one of another class.
        const auto* edit = dynamic_cast<const KQModelEdit*>(model);
        if (!edit) {
            error = "a model that is not an editable model";
            return kNone;
        }
        return Instance(*edit);
    }

    // Call this after MemoryChunk: a texture that joined the list later would be missing here,
    // though a material record refers to its index. The record count comes from mTextures, which
    // grows in step with mTextureRecords.
    std::string TextureChunk() const {
        TokenOut payload;
        payload.U32(static_cast<std::uint32_t>(mSurfaceNames.size()));
        for (const std::string& name : mSurfaceNames) payload.String(name);
        payload.U32(static_cast<std::uint32_t>(mTextures.size()));
        payload.bytes += mTextureRecords.bytes;
        TokenOut out;
        Chunk(out, "TXTR", 1, payload.bytes);
        return out.bytes;
    }

    // Assembles the block from the lists as they stand, so the last Instance call must come before
    // it. The materials and physics chunks met so far are read here, not when they were
    // registered, and must still exist.
    std::string MemoryChunk() {
        // Materials last among the gathered lists: their textures join the list first.
        TokenOut materials;
        for (const KQMaterial* material : mMaterials) WriteMaterial(materials, *material);
        TokenOut physics;
        for (const KQPhysicsChunk* chunk : mPhysics) WritePhysics(physics, *chunk);
        TokenOut payload;
        payload.Guid(std::array<std::uint8_t, 16>{});
        // The counts come ahead of the data they measure, each in its own unit: the video data in
        // bytes, the indices in 16-bit entries. Thirty indices are written as 30 and take 60 bytes
        // below.
        payload.U32(static_cast<std::uint32_t>(mVideo.size()));
        payload.U32(static_cast<std::uint32_t>(mIndices.size()));
        payload.U32(static_cast<std::uint32_t>(mStageTextures.size()));
        payload.U32(static_cast<std::uint32_t>(mTemplateModels.size()));
        payload.U32(static_cast<std::uint32_t>(mMaterials.size()));
        payload.U32(static_cast<std::uint32_t>(mPhysics.size()));
        payload.U32(static_cast<std::uint32_t>(mInstanceModels.size()));
        // These totals leave out the padding that Video adds, so their sum can be smaller than the
        // video size above.
        payload.U32(mVertexBytes);
        payload.U32(mTangentBytes);
        payload.U32(0);
        payload.U32(mLightingBytes);
        payload.bytes += mVideo;
        payload.bytes.append(reinterpret_cast<const char*>(mIndices.data()), mIndices.size() * 2);
        for (std::uint32_t texture : mStageTextures) payload.U32(texture);
        // The four record lists are chunks nested in this payload. They carry no counts of their
        // own; those stand above, in the same order: templates, materials, physics, instances.
        Chunk(payload, "MDLT", 2, mTemplates.bytes);
        Chunk(payload, "MTRL", 2, materials.bytes);
        Chunk(payload, "PHYS", 1, physics.bytes);
        Chunk(payload, "MODL", 2, mInstances.bytes);
        TokenOut out;
        Chunk(out, "MEMB", 2, payload.bytes);
        return out.bytes;
    }

private:
    // The texture list index of a stage with a surface; -1 without one.
    std::int32_t Texture(const KQTextureStage& stage) {
        const IKQSurface* surface = stage.GetSurface().Get();
        if (!surface) return -1;
        // The list holds whole stages and not just surfaces, because a record also stores the
        // address mode, the filter and the UV scale and offset. IsSameBinding decides whether an
        // earlier record will do.
        for (std::size_t i = 0; i < mTextures.size(); ++i) {
            if (mTextures[i].IsSameBinding(stage)) return static_cast<std::int32_t>(i);
        }
        std::string name = surface->GetTextureName();
        // A record refers to its name by index, so a surface without a name needs an entry too.
        // All such surfaces share this one.
        if (name.empty()) name = "none";
        // Names are kept once: two records for the same surface with different UV scales point at
        // one name.
        auto found = mSurfaceIndex.find(name);
        if (found == mSurfaceIndex.end()) {
            // The size before the push is the index the name will have, so the map and the list
            // must grow together.
            found = mSurfaceIndex.emplace(name, static_cast<std::uint32_t>(mSurfaceNames.size())).first;
            mSurfaceNames.push_back(name);
        }
        // Animated stages are written as still ones: the effect keeps no record of its own.
        mTextureRecords.U32(found->second);
        mTextureRecords.U32(stage.GetAddressMode());
        mTextureRecords.U32(stage.GetFilterMode());
        mTextureRecords.Float(stage.GetUVScale().x);
        mTextureRecords.Float(stage.GetUVScale().y);
        mTextureRecords.Float(stage.GetUVOffset().x);
        mTextureRecords.Float(stage.GetUVOffset().y);
        // These words complete a record of 56 bytes: three integers, four floats and seven zeros.
        for (int word = 0; word < 7; ++word) mTextureRecords.U32(0);
        // One stage is kept for each record written, so a position in this list is also the
        // record's number.
        mTextures.push_back(stage);
        return static_cast<std::int32_t>(mTextures.size() - 1);
    }

    // Registers the material by address and its textures with it. The material's own record waits
    // until MemoryChunk, where WriteMaterial asks Texture again and gets the indices given here.
    std::uint32_t Material(const KQMaterial* material) {
        for (std::size_t i = 0; i < mMaterials.size(); ++i) {
            if (mMaterials[i] == material) return static_cast<std::uint32_t>(i);
        }
        // A stage without a surface returns -1 and adds nothing, so the results can be dropped
        // here.
        for (std::uint32_t s = 0; s < KQMaterialBase::kStageCount; ++s) Texture(material->GetStage(s));
        mMaterials.push_back(material);
        return static_cast<std::uint32_t>(mMaterials.size() - 1);
    }

    // Only notes the chunk and gives its index; WritePhysics turns it into bytes later. A model
    // without physics gets kNone.
    std::uint32_t Physics(const KQPhysicsChunk* chunk) {
        if (!chunk) return kNone;
        for (std::size_t i = 0; i < mPhysics.size(); ++i) {
            if (mPhysics[i] == chunk) return static_cast<std::uint32_t>(i);
        }
        mPhysics.push_back(chunk);
        return static_cast<std::uint32_t>(mPhysics.size() - 1);
    }

    // Bytes appended to the video data, at a four-byte boundary; their offset.
    std::uint32_t Video(const void* data, std::size_t size) {
        while (mVideo.size() % 4 != 0) mVideo.push_back('\0');
        // Read after the padding, so it is a multiple of four: with 10 bytes already stored, two
        // zeros are added and the new data starts at 12.
        const auto offset = static_cast<std::uint32_t>(mVideo.size());
        mVideo.append(static_cast<const char*>(data), size);
        return offset;
    }

    // Template and Lighting both skip meshes by this test. They must agree, because a lighting
    // record holds no mesh number and can be matched to its mesh only by its place in the list.
    static bool Drawable(const KQTriListMesh* mesh) { return mesh && mesh->GetGeometry() && mesh->GetMaterial(); }

    static std::uint16_t MeshCount(const KQModelEdit& model, bool lod) {
        return lod ? model.GetNumberOfLodMeshes() : model.GetNumberOfMeshes();
    }
    static const KQTriListMesh* MeshAt(const KQModelEdit& model, bool lod, std::uint16_t i) {
        return lod ? model.GetLodMesh(i) : model.GetMesh(i);
    }

    // Writes the model's record into mTemplates, and through Mesh its vertex and index data into
    // the shared buffers. The model joins mTemplateModels once its record is complete, so its
    // index is the number of records before it.
    std::uint32_t Template(const KQModelEdit& model) {
        for (std::size_t i = 0; i < mTemplateModels.size(); ++i) {
            if (mTemplateModels[i] == &model) return static_cast<std::uint32_t>(i);
        }
        Id(mTemplates, model.GetModelID());
        mTemplates.String(model.GetName());
        mTemplates.U32(mWithPhysics ? Physics(model.GetPhysicsChunk()) : kNone);
        Sphere(mTemplates, model.GetBoundingSphere());
        KQBoundbox box;
        model.GetBoundingBox(box);
        Box(mTemplates, box);
        // The low-detail list is drawn at or below the model's pixel size.
        mTemplates.Float(model.GetModelPixelSize());
        mTemplates.Float(model.GetLodPixelSize());
        mTemplates.U32(model.GetNumberOfHelperPoints());
        for (std::uint16_t h = 0; h < model.GetNumberOfHelperPoints(); ++h) {
            const KQHelperPoint* point = model.GetHelperPoint(h);
            mTemplates.String(point->name.CStr());
            Vector(mTemplates, point->position);
            mTemplates.Float(point->orientation.x);
            mTemplates.Float(point->orientation.y);
            mTemplates.Float(point->orientation.z);
            mTemplates.Float(point->orientation.w);
        }
        for (bool lod : {false, true}) {
            // The count must stand before the records, so the list is run through twice. Of five
            // meshes with one lacking a material, 4 is written and four records follow.
            std::uint32_t drawable = 0;
            for (std::uint16_t m = 0; m < MeshCount(model, lod); ++m) drawable += Drawable(MeshAt(model, lod, m)) ? 1 : 0;
            mTemplates.U32(drawable);
            for (std::uint16_t m = 0; m < MeshCount(model, lod); ++m) {
                if (Drawable(MeshAt(model, lod, m))) Mesh(*MeshAt(model, lod, m));
            }
        }
        mTemplateModels.push_back(&model);
        return static_cast<std::uint32_t>(mTemplateModels.size() - 1);
    }

    // Puts the mesh's vertices, tangents and indices into the block's shared buffers, and into
    // mTemplates a record of where they lie. The data goes first because the record needs the
    // offsets.
    void Mesh(const KQTriListMesh& mesh) {
        const KQMeshGeometry& geometry = *mesh.GetGeometry();
        const std::uint32_t format = geometry.GetVertexFormat();
        const std::uint32_t vertices = geometry.GetNumberOfVertices();
        const std::uint32_t indexCount = geometry.GetNumberOfTriangles() * 3;
        const std::uint32_t stride = KQGeometry::VertexSize(format);
        const std::uint8_t* vertexData = vertices ? geometry.GetVertexData(0) : nullptr;
        // A mesh without vertex data asks for no bytes; it still gets an offset, and the video
        // data grows by three padding bytes at most. With data, 24 vertices of 32 bytes take 768.
        const std::uint32_t vertexOffset = Video(vertexData, vertexData ? std::size_t{vertices} * stride : 0);
        mVertexBytes += vertexData ? vertices * stride : 0;
        std::uint32_t tangentOffset = 0;
        const std::uint32_t* tangents = geometry.HasTangents() && vertices ? geometry.GetTangentData(0) : nullptr;
        if (tangents) {
            // Two 32-bit words a vertex, so 24 vertices take 192 bytes.
            tangentOffset = Video(tangents, std::size_t{vertices} * 8);
            mTangentBytes += vertices * 8;
        }
        // Counted in index entries, not bytes. The index values are copied unchanged, so they
        // still count from the mesh's own first vertex, which vertexOffset locates.
        const auto first = static_cast<std::uint32_t>(mIndices.size());
        if (const std::uint16_t* indices = geometry.GetIndexData()) mIndices.insert(mIndices.end(), indices, indices + indexCount);
        // Material may add textures on the way, but it writes to other buffers, so this record
        // stays in one piece.
        mTemplates.U32(Material(mesh.GetMaterial()));
        mTemplates.U32(first);
        mTemplates.U32(indexCount);
        mTemplates.U32(1);
        mTemplates.U32(vertexOffset);
        mTemplates.U32(0);
        // The flag tells whether the offset in the next word means anything; without tangents that
        // offset is 0.
        mTemplates.U32(tangents ? 1u : 0u);
        mTemplates.U32(tangentOffset);
        mTemplates.U32(0);
        mTemplates.U32(format);
        mTemplates.U32(vertices);
        Sphere(mTemplates, geometry.GetBoundingSphere());
        mTemplates.U32(0);
        mTemplates.U32(0);
        mTemplates.Long(static_cast<std::int32_t>(mesh.GetShaderType()));
    }

    // The stored lighting of a level's model: a record per drawn mesh when one of them has
    // light-map coordinates or colours; none (all lit as they draw) otherwise.
    void Lighting(const KQModelEdit& model, bool lod) {
        // The first pass counts the drawable meshes and looks for stored light data. The format
        // alone does not count: a mesh marked kLightMap that has no coordinates leaves this false.
        bool stored = false;
        std::uint32_t drawable = 0;
        for (std::uint16_t m = 0; m < MeshCount(model, lod); ++m) {
            const KQTriListMesh* mesh = MeshAt(model, lod, m);
            if (!Drawable(mesh)) continue;
            ++drawable;
            const std::uint32_t format = mesh->GetLightFormat();
            stored = stored || (format == KQBaseMesh::kLightMap && mesh->HasLightUVData()) ||
                     (format == KQBaseMesh::kLightVertexColor && mesh->HasLightVCData());
        }
        if (!mLevel || !stored) {
            // This zero is the whole entry for the list. It must be written even so, because each
            // instance record holds two such lists.
            mInstances.U32(0);
            return;
        }
        mInstances.U32(drawable);
        for (std::uint16_t m = 0; m < MeshCount(model, lod); ++m) {
            const KQTriListMesh* mesh = MeshAt(model, lod, m);
            if (!Drawable(mesh)) continue;
            const std::uint32_t vertices = mesh->GetGeometry()->GetNumberOfVertices();
            const std::uint32_t format = mesh->GetLightFormat();
            std::uint32_t offset = 0;
            // Changes only when data has been stored, so a mesh that names a format but has no
            // data is recorded as dynamic, with offset 0.
            std::uint32_t written = KQBaseMesh::kLightDynamic;
            if (format == KQBaseMesh::kLightMap && mesh->HasLightUVData()) {
                std::vector<float> uv;
                for (std::uint32_t v = 0; v < vertices; ++v) {
                    uv.push_back(mesh->GetLightUV(v).x);
                    uv.push_back(mesh->GetLightUV(v).y);
                }
                // Two floats a vertex: 100 vertices add 800 bytes to the video data and to the
                // lighting total.
                offset = Video(uv.data(), uv.size() * 4);
                mLightingBytes += vertices * 8;
                written = format;
            } else if (format == KQBaseMesh::kLightVertexColor && mesh->HasLightVCData()) {
                std::vector<std::uint32_t> colours;
                for (std::uint32_t v = 0; v < vertices; ++v) colours.push_back(mesh->GetLightVC(v));
                // One 32-bit colour a vertex: 100 vertices add 400 bytes.
                offset = Video(colours.data(), colours.size() * 4);
                mLightingBytes += vertices * 4;
                written = format;
            }
            mInstances.U32(written);
            mInstances.U32(1);
            mInstances.U32(offset);
            mInstances.U32(0);
            const KQTextureStage* stage = mesh->GetLightingStage();
            // The surface test matters because Texture would return -1 without one, and the cast
            // would make that a huge index.
            if (written == KQBaseMesh::kLightMap && stage && stage->GetSurface().Get()) {
                mStageTextures.push_back(static_cast<std::uint32_t>(Texture(*stage)));
                // The record holds a place in mStageTextures, and the entry there holds the
                // texture's index. Each light-mapped mesh pushes its own entry, so two meshes with
                // one light map have two entries with the same value.
                mInstances.U32(static_cast<std::uint32_t>(mStageTextures.size() - 1));
            } else {
                mInstances.U32(kNone);
            }
        }
    }

    void WriteMaterial(TokenOut& out, const KQMaterial& material) {
        Id(out, material.GetId());
        Colour(out, material.GetDiffuseColor());
        Colour(out, *material.GetSpecularColor());
        Colour(out, *material.GetEmissiveColor());
        out.Float(material.GetSpecularExponent());
        // The states are reduced to 0 or 1, and a mode other than the On value becomes 0. The
        // alpha reference is written even when the test is off.
        out.U32(material.GetBlendState().mode == kBlend_On ? 1 : 0);
        out.U32(material.GetAlphaTestState().mode == kAlphaTest_On ? 1 : 0);
        out.U32(material.GetAlphaTestState().reference);
        out.U32(material.GetDepthState().enable != 0 ? 1 : 0);
        out.U32(static_cast<std::uint32_t>(material.GetEnvironmentMapType()));
        out.Float(material.GetEnvironmentMapLevel());
        // The record's order of the ten maps.
        static constexpr std::uint32_t kStages[] = {
            KQMaterialBase::kBaseMap1,      KQMaterialBase::kDetailMap1,    KQMaterialBase::kBaseMap2,
            KQMaterialBase::kDetailMap2,    KQMaterialBase::kMixMap,        KQMaterialBase::kShininessMap1,
            KQMaterialBase::kBumpMap,       KQMaterialBase::kShininessMap2, KQMaterialBase::kOpacityMap1,
            KQMaterialBase::kOpacityMap2};
        // An empty stage is written as -1, hence the signed Long. The order of kStages fixes which
        // place in the record belongs to which map.
        for (std::uint32_t stage : kStages) out.Long(Texture(material.GetStage(stage)));
    }

    static void WriteCollision(TokenOut& out, const KQCollisionChunk& chunk) {
        out.U32(chunk.GetFlag() ? 1 : 0);
        out.U32(chunk.GetNumVertices());
        for (std::uint32_t v = 0; v < chunk.GetNumVertices(); ++v) Vector(out, chunk.GetVertices()[v]);
        out.U32(chunk.GetNumGroups());
        for (std::uint32_t g = 0; g < chunk.GetNumGroups(); ++g) {
            const KQCollisionGroup& group = chunk.GetGroup(g);
            out.U32(group.wallProperties);
            out.U32(static_cast<std::uint32_t>(group.surfacePropertyId));
            out.U32(group.sixteenBitIndices ? 1 : 0);
            out.U32(group.GetNumIndices());
            // The length comes from the stored 16-bit words and not from GetNumIndices, so one
            // line serves either index width. The flag written before the count tells which width
            // it is.
            out.bytes.append(reinterpret_cast<const char*>(group.indexWords.data()), group.indexWords.size() * 2);
        }
    }

    static void WritePhysics(TokenOut& out, const KQPhysicsChunk& chunk) {
        out.U32(chunk.GetNumBoxes());
        for (std::uint16_t b = 0; b < chunk.GetNumBoxes(); ++b) Box(out, chunk.GetBox(b));
        out.U32(chunk.GetNumSpheres());
        for (std::uint16_t s = 0; s < chunk.GetNumSpheres(); ++s) Sphere(out, chunk.GetSphere(s));
        // One cylinder a list: the first of each.
        for (std::uint32_t list = 0; list < KQPhysicsChunk::kCylinderLists; ++list) {
            const bool present = chunk.GetNumCylinders(list) != 0;
            // The flag is written for each list, so an empty one takes a single word and the lists
            // after it keep their place.
            out.U32(present ? 1 : 0);
            if (present) Sphere(out, chunk.GetCylinder(list, 0));
        }
        WriteCollision(out, chunk.GetCollisionChunk());
        const KQCollisionChunk& low = chunk.GetLowDetailCollisionChunk();
        // The low-detail chunk comes as a reference and so exists even when it is empty. Vertices
        // or groups, either one, make it count as present.
        const bool hasLow = low.GetNumVertices() != 0 || low.GetNumGroups() != 0;
        out.U32(hasLow ? 1 : 0);
        if (hasLow) WriteCollision(out, low);
    }

    bool mLevel;
    bool mWithPhysics;
    std::vector<std::string> mSurfaceNames;
    // Finds a name's place in mSurfaceNames, which keeps the names in file order.
    std::map<std::string, std::uint32_t> mSurfaceIndex;
    std::vector<KQTextureStage> mTextures;
    TokenOut mTextureRecords;
    // Vertices, tangents and lighting data share this one string, and the offsets in the records
    // count from its start. Data may only be added at the end, or the offsets already written
    // would be wrong.
    std::string mVideo;
    std::vector<std::uint16_t> mIndices;
    std::uint32_t mVertexBytes = 0;
    std::uint32_t mTangentBytes = 0;
    std::uint32_t mLightingBytes = 0;
    // Borrowed pointers, as in the physics, template and instance lists. The objects belong to the
    // caller and must outlive the writer's use of them.
    std::vector<const KQMaterial*> mMaterials;
    std::vector<const KQPhysicsChunk*> mPhysics;
    std::vector<std::uint32_t> mStageTextures;
    std::vector<const KQModelEdit*> mTemplateModels;
    TokenOut mTemplates;
    std::vector<const KQModelEdit*> mInstanceModels;
    TokenOut mInstances;
};

// A node chunk and its children; false (the writer's error set) for a model of another kind.
bool Node(TokenOut& out, const KQNode& node, BlockWriter& block) {
    // Gathered apart and added to out only at the end, so a failure leaves no half-written chunk
    // there. Models registered on the way stay in the block.
    TokenOut payload;
    payload.String(node.GetName().CStr());
    payload.String(node.GetFileName().CStr());
    Transform(payload, node.GetLocalTransformConst());
    const auto* modelNode = dynamic_cast<const KQModelNode*>(&node);
    if (modelNode && modelNode->GetKQModel()) {
        payload.U32(1);
        const std::uint32_t model = block.InstanceOf(modelNode->GetKQModel());
        if (model == kNone) return false;
        payload.U32(model);
        payload.U32(modelNode->GetNumberOfPartGroups());
        for (std::uint16_t g = 0; g < modelNode->GetNumberOfPartGroups(); ++g) {
            payload.U32(modelNode->GetPartGroupSize(g));
            for (std::uint16_t p = 0; p < modelNode->GetPartGroupSize(g); ++p) {
                // The group's size is already written and promises a record for each part, so a
                // part that cannot be written stops the whole node instead of being skipped.
                const auto* part = dynamic_cast<const KQDestructNode*>(modelNode->GetPart(g, p));
                const std::uint32_t partModel = part ? block.InstanceOf(part->GetModel()) : kNone;
                if (partModel == kNone) return false;
                payload.U32(partModel);
                Transform(payload, part->GetLocalTransformConst());
            }
        }
    } else {
        payload.U32(0);
    }
    // Children of another class are left out. They are sorted out before the count is written, so
    // that it matches the chunks that follow.
    std::vector<const KQNode*> children;
    for (std::uint32_t c = 0; c < node.GetNumberOfChildren(); ++c) {
        if (const auto* child = dynamic_cast<const KQNode*>(node.GetChildAt(c))) children.push_back(child);
    }
    payload.U32(static_cast<std::uint32_t>(children.size()));
    for (const KQNode* child : children) {
        // A child's chunk goes into this node's payload, so a node's size covers its whole
        // subtree.
        if (!Node(payload, *child, block)) return false;
    }
    Chunk(out, "NODE", 1, payload.bytes);
    return true;
}

std::string File(const char* kind, const std::string& chunks) {
    TokenOut out;
    // The file header has the layout of a chunk header, with the kind as its tag. Its size word is
    // 0, so it does not tell the file's length.
    Tag(out, kind, kVersionMajor, 0, kVersionMinor);
    out.bytes += chunks;
    return out.bytes;
}

// Lets the Write functions refuse in one return statement. The error pointer may be null, and it
// is written only here, so success leaves the caller's text as it was.
std::string Failed(std::string* error, const std::string& why) {
    if (error) *error = why;
    return std::string();
}

}  // namespace

// Writes one model as one template and one instance, without physics or stored lighting. The
// parameter type already ensures an editable model, so nothing is refused and error is not
// touched.
std::string WriteXQOB(const KQModelEdit& model, std::string* error) {
    BlockWriter block(false, false);
    block.Instance(model);
    // Kept in a variable on purpose: in a single sum the language would not fix which chunk is
    // built first, and the texture list must be read after this call.
    const std::string memory = block.MemoryChunk();
    return File("XQOB", block.TextureChunk() + memory);
}

// Writes a node tree with its physics but no stored lighting. The nodes stand last in the file yet
// are walked first, because the walk fills the block.
std::string WriteXPOB(const KQNode& root, std::string* error) {
    BlockWriter block(false, true);
    TokenOut node;
    if (!Node(node, root, block)) return Failed(error, block.error);
    const std::string memory = block.MemoryChunk();
    return File("XPOB", block.TextureChunk() + memory + node.bytes);
}

// Walks the rooms and then the actors, and assembles the chunks only afterwards. Each kind of item
// has its own buffer and counter, since its number must stand in front of the records and is known
// only at the end.
std::string WriteXMAP(const Scene& scene, const KQArray<KQMapGuid>& guids, std::string* error) {
    BlockWriter block(true, true);
    TokenOut statics;
    TokenOut trees;
    TokenOut occluders;
    TokenOut lights;
    std::uint32_t staticCount = 0, treeCount = 0, occluderCount = 0, lightCount = 0;
    // The type is passed apart from the light because a room's ambient and sun lights get a fixed
    // one, while placed lights give their own.
    auto light = [&](const KQLight& source, std::int32_t type) {
        lights.String(source.GetName().CStr());
        lights.U32(static_cast<std::uint32_t>(type));
        Vector(lights, source.GetPosition());
        Vector(lights, source.GetDirection());
        // The converted light has no intensity of its own: it goes into the colour.
        const KQColor& colour = source.GetColor();
        const float intensity = source.GetIntensity();
        // A colour of 0.5, 0.4, 0.2 at intensity 2 is written as 1.0, 0.8, 0.4. The alpha is not
        // scaled.
        Colour(lights, KQColor(colour.r * intensity, colour.g * intensity, colour.b * intensity, colour.a));
        lights.Float(source.GetAttenuationStart());
        lights.Float(source.GetAttenuationEnd());
        lights.Float(source.GetConeAngle());
        lights.U32(0);
        // A light of another class gets zeros in the shadow fields, so its record has the same
        // fields as the others.
        const auto* shadow = dynamic_cast<const KQLightShadowMapXbox*>(&source);
        lights.U32(shadow ? 1 : 0);
        lights.Float(shadow ? shadow->GetNearDistance() : 0.0f);
        lights.U32(shadow ? static_cast<std::uint32_t>(shadow->GetMapWidth()) : 0);
        lights.U32(shadow ? static_cast<std::uint32_t>(shadow->GetMapHeight()) : 0);
        const IKQSurface* texture = shadow ? shadow->GetSpotTexture().Get() : nullptr;
        lights.String(texture ? texture->GetTextureName() : "");
        ++lightCount;
    };
    // The records hold no room number: the items of all rooms run together in the shared lists, in
    // room order.
    for (std::uint32_t r = 0; r < scene.GetRoomCount(); ++r) {
        Room* room = scene.GetRoom(r);
        if (!room) continue;
        for (std::uint32_t i = 0; i < room->GetStaticNodeCount(); ++i) {
            const KQStaticNode* node = room->GetStaticNode(i);
            // Skipped before anything is written or counted, so staticCount stays equal to the
            // number of records.
            if (!node || !node->GetModel()) continue;
            const std::uint32_t model = block.InstanceOf(node->GetModel());
            if (model == kNone) return Failed(error, block.error);
            statics.U32(model);
            Transform(statics, node->GetTransform());
            ++staticCount;
        }
        for (std::uint32_t i = 0; i < room->GetFoliageNodeCount(); ++i) {
            const KQStaticFoliageNode* node = room->GetFoliageNode(i);
            if (!node || !node->GetModel()) continue;
            const std::uint32_t model = block.InstanceOf(node->GetModel());
            if (model == kNone) return Failed(error, block.error);
            trees.U32(model);
            Transform(trees, node->GetTransform());
            Box(trees, node->GetBounds());
            trees.Float(node->GetBranchFactor());
            trees.U32(static_cast<std::uint32_t>(node->GetWindIndex()));
            trees.Float(node->GetBaseHeight());
            trees.Float(node->GetTopHeight());
            trees.Float(node->GetSwayStartHeight());
            trees.Float(node->GetSwayScale());
            ++treeCount;
        }
        for (std::uint32_t i = 0; i < room->GetOccluderCount(); ++i) {
            const KQOccluder* occluder = room->GetOccluder(i);
            const auto* convex = dynamic_cast<const KQConvexOccluder*>(occluder);
            const auto* cone = dynamic_cast<const KQConeOccluder*>(occluder);
            if (!convex && !cone) continue;
            const bool cylinder = dynamic_cast<const KQCylinderOccluder*>(occluder) != nullptr;
            // Convex is 0, a cylinder 1 and another cone 2. The cylinder needs a test of its own,
            // as it is written from the same cone fields.
            occluders.U32(convex ? 0u : cylinder ? 1u : 2u);
            // Only the low 16 bits are kept: 0x12345 becomes 0x2345.
            occluders.U32(static_cast<std::uint32_t>(occluder->GetIdentifier()) & 0xFFFFu);
            occluders.U32(0);
            occluders.U32(0);
            occluders.U32(convex ? convex->GetNumberCorners() : 0);
            occluders.U32(convex && convex->IsOneSided() ? 1 : 0);
            // A convex occluder fills the cone fields with fixed values, and a cone has a corner
            // count of 0. The fixed part is thus the same for each kind, and only the corner list
            // varies in length.
            Vector(occluders, cone ? cone->GetBasePoint() : KQVector3(0, 0, 0));
            Vector(occluders, cone ? cone->GetAxis() : KQVector3(0, 0, 1));
            occluders.Float(cone ? cone->GetBaseRadius() : 0.0f);
            occluders.Float(cone ? cone->GetHeight() : 0.0f);
            occluders.Float(cone ? cone->GetTopRadius() : 0.0f);
            // Testing convex in the loop condition keeps a cone from reaching the null pointer.
            for (std::uint32_t p = 0; convex && p < convex->GetNumberCorners(); ++p) Vector(occluders, convex->GetCorner(p));
            ++occluderCount;
        }
        if (room->GetAmbientLight()) light(*room->GetAmbientLight(), kLightAmbient);
        if (room->GetSunLight()) light(*room->GetSunLight(), kLightDirectional);
        for (const KQLight* placed : room->GetMapLights()) {
            if (placed) light(*placed, placed->GetType());
        }
        for (const KQLight* placed : room->GetShadowLights()) {
            if (placed) light(*placed, placed->GetType());
        }
    }
    TokenOut actors;
    actors.U32(scene.GetActorCount());
    for (std::uint32_t a = 0; a < scene.GetActorCount(); ++a) {
        const Actor* actor = scene.GetActor(a);
        actors.U32(static_cast<std::uint32_t>(actor->GetUserValue()));
        // The actor count is already written, so an actor without a node cannot be left out and
        // fails the whole map.
        if (!actor->GetNode()) return Failed(error, "an actor without a node");
        if (!Node(actors, *actor->GetNode(), block)) return Failed(error, block.error);
    }
    // The counts are final only after the walk, so the limit is tested here, before any chunk is
    // assembled.
    if (occluderCount >= kMostListed || lightCount >= kMostListed) return Failed(error, "too many occluders or lights");

    TokenOut room;
    TokenOut rmmd;
    rmmd.U32(staticCount);
    rmmd.bytes += statics.bytes;
    // Static nodes and trees become chunks inside the ROOM payload, while occluders and lights get
    // chunks of their own at file level.
    Chunk(room, "RMMD", 1, rmmd.bytes);
    TokenOut tree;
    tree.U32(treeCount);
    tree.bytes += trees.bytes;
    Chunk(room, "TREE", 1, tree.bytes);
    TokenOut out;
    // Must wait for the actors as well as the rooms, because their nodes register models in the
    // same block.
    const std::string memory = block.MemoryChunk();
    out.bytes = block.TextureChunk() + memory;
    Chunk(out, "ROOM", 1, room.bytes);
    Chunk(out, "ACTR", 2, actors.bytes);
    TokenOut occl;
    occl.U32(occluderCount);
    occl.bytes += occluders.bytes;
    Chunk(out, "OCCL", 1, occl.bytes);
    TokenOut lite;
    lite.U32(lightCount);
    lite.bytes += lights.bytes;
    Chunk(out, "LITE", 1, lite.bytes);
    TokenOut ids;
    ids.U32(guids.Size());
    for (const KQMapGuid& guid : guids) ids.bytes.append(reinterpret_cast<const char*>(guid.bytes), 16);
    Chunk(out, "GUID", 1, ids.bytes);
    return File("XMAP", out.bytes);
}

}  // namespace conv
