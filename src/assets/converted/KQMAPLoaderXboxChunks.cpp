// The chunk readers the converted files share: headers, textures, the memory block with its
// templates, materials, physics and model instances, collision meshes and node trees.
#include <array>
#include <cstring>
#include <string>

#include "assets/converted/KQMAPLoaderXbox.h"
#include "assets/converted/KQMemoryBlockManagerXbox.h"
#include "core/debug/KQAssert.h"
#include "core/streams/KQByteLoads.h"
#include "render/KQRenderer.h"
#include "render/resources/KQPhysicsChunk.h"
#include "scene/node/KQDestructNode.h"
#include "scene/node/KQModelNode.h"
#include "scene/node/KQNode.h"

namespace {

// The checks test with >=, so 99999 is the largest count accepted.
constexpr std::uint32_t kMostListed = 100000;   // textures, frames, occluders, points, lights
constexpr std::uint64_t kMost16 = 65536;         // counts kept in 16 bits
// Stands for "no physics chunk" in the template and instance records, so it is tested before the
// range check.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// Depths 0 to 63 are read. The limit bounds the recursion of ReadNodeChunk, whose depth comes from
// the file.
constexpr std::uint32_t kMaxNodeDepth = 64;
// Covers the fixed fields only, the last of them a word at offset 52. The frame indices follow the
// record, 4 bytes each.
constexpr std::size_t kTextureRecordBytes = 56;
constexpr std::size_t kMaterialRecordBytes = 132;
// The least bytes one element of each list takes in a file.
constexpr std::size_t kLeastTemplateBytes = 16 + 4 + 4 + 16 + 24 + 4 + 4 + 4 + 4 + 4;
// Adds up to 36: the box count, the sphere count, three cylinder flags, an empty collision chunk
// (flag, vertex count, group count) and the flag for the low collision.
constexpr std::size_t kLeastPhysicsBytes = 4 + 4 + 3 * 4 + 12 + 4;
// Template index, physics index and the two lighting counts, 4 bytes each.
constexpr std::size_t kLeastModelBytes = 16;
// Adds up to 84: the chunk header, 4 bytes for each of the two strings, the 52-byte transform, the
// model flag and the child count.
constexpr std::size_t kLeastNodeBytes = 16 + 4 + 4 + 52 + 4 + 4;
constexpr std::size_t kChunkBytes = 16;

// Takes exactly four characters and needs no terminator, since a tag is not a C string.
std::string Braced(const char (&tag)[4]) { return "{" + std::string(tag, 4) + "}"; }

// Reads four consecutive floats, so Colour(record, 16) uses the bytes from 16 up to 31. The caller
// must have taken a record that reaches that far.
KQColor Colour(const std::uint8_t* bytes, std::size_t offset) {
    return KQColor(KQLoadFloat(bytes, offset), KQLoadFloat(bytes, offset + 4), KQLoadFloat(bytes, offset + 8), KQLoadFloat(bytes, offset + 12));
}

// The model instance of the block for a node, its count raised; null past the models.
KQConvertedModel* TakeModel(KQMemoryBlockBase& block, std::uint32_t index) {
    // A counted block does its own counting: UseModel has to accept the index before the model is
    // fetched, and a refusal gives null.
    if (auto* counted = dynamic_cast<KQCountedModelBlock*>(&block)) {
        return counted->UseModel(index) ? counted->GetCountedModel(index) : nullptr;
    }
    // The range test comes first, so GetModel is never asked for an index past the end.
    KQConvertedModel* model = index < block.GetModelCount() ? block.GetModel(index) : nullptr;
    if (model) model->IncRefCount();
    return model;
}

// Slots may still be null when a load stops halfway through a group. Deleting null does nothing,
// so partly filled groups can be passed in as long as their slots were set to null first.
void DeleteGroups(KQModelNode::PartGroups& groups) {
    for (std::uint16_t g = 0; g < groups.Size(); ++g) {
        for (std::uint16_t p = 0; p < groups[g].Size(); ++p) delete groups[g][p];
    }
    groups.SetSize(0);
}

}  // namespace

bool KQMAPLoaderXbox::ReadFileHeader(KQConvertedReader& in, const char* kind, const KQString& name) {
    const KQConvertedChunkHeader header = in.ChunkHeader();
    if (!in.Ok() || !KQTagsMatch(header.tag, kind)) {
        return KQ_CONVERTED_REFUSE(kind, " file '", name.CStr(), "' does not have the proper header: ",
                                   Braced(header.tag));
    }
    // Version 4.2 is the oldest accepted: 4.1 and 3.9 are refused, while 4.2, 4.7 and 5.0 pass.
    if (header.major < 4 || (header.major == 4 && header.minor < 2)) {
        return KQ_CONVERTED_REFUSE("Cannot load ", kind, " '", name.CStr(), "' with version ", header.major, ".",
                                   header.minor);
    }
    return true;
}

// Each chunk reader below starts here. The major version must match exactly, while the minor
// version only appears in the message. The caller's texts end where the tag or version is
// appended, as in "Texture header invalid: {ABCD}".
bool KQMAPLoaderXbox::ReadChunk(KQConvertedReader& in, const char* tag, std::uint32_t major, const char* tagText,
                                const char* versionText, KQConvertedChunkHeader* out) {
    const KQConvertedChunkHeader header = in.ChunkHeader();
    // Tested before the tag, so that a file that ends early is reported as such and not as a wrong
    // tag.
    if (!in.Ok()) return KQ_CONVERTED_REFUSE(tagText, "{end of file}");
    if (!KQTagsMatch(header.tag, tag)) return KQ_CONVERTED_REFUSE(tagText, Braced(header.tag));
    if (header.major != major) return KQ_CONVERTED_REFUSE(versionText, header.major, ".", header.minor);
    // Written only once tag and version have passed, so a refused header never reaches the caller.
    if (out) *out = header;
    return true;
}

// The chunk holds a table of surface names, then the texture records, which refer to that table by
// index. Each index is checked against surfaceCount before use. The caller's vector is cleared
// only after the texture count has been accepted.
bool KQMAPLoaderXbox::ReadTextureChunk(KQConvertedReader& in, std::vector<KQTextureStage>& textures) {
    if (!ReadChunk(in, "TXTR", 1, "Texture header invalid: ", "Unable to load texture data version ")) return false;
    std::uint32_t surfaceCount = 0;
    if (!in.Count(surfaceCount, 4)) return KQ_CONVERTED_REFUSE("Invalid number of surfaces read: ", surfaceCount);
    std::vector<KQComPtr<IKQSurface>> surfaces(surfaceCount);
    std::vector<std::string> names(surfaceCount);
    // Without a renderer the names are still read and checked, and the surfaces stay null. The
    // name "none" leaves its surface null too.
    KQRenderer* renderer = KQRenderer::Get();
    for (std::uint32_t i = 0; i < surfaceCount; ++i) {
        names[i] = in.String().CStr();
        if (!in.Ok()) return KQ_CONVERTED_REFUSE("Texture surface name ", i, " could not be read");
        if (renderer && names[i] != "none") surfaces[i] = renderer->GetSurface(names[i].c_str(), 0);
    }
    const std::uint32_t count = in.U32();
    if (!in.Ok()) return KQ_CONVERTED_REFUSE("Texture count could not be read");
    if (count >= kMostListed) return KQ_CONVERTED_REFUSE("Invalid number of textures read: ", count);
    // The product is formed in 64 bits and compared with the bytes left before the vector is
    // sized, so a false count cannot cause a huge allocation.
    if (std::uint64_t{count} * kTextureRecordBytes > in.Left()) {
        return KQ_CONVERTED_REFUSE("Texture records run past the end of the file: ", count);
    }
    textures.clear();
    textures.resize(count);
    // Points into the strings of names, which is not changed after this point, so the pointers
    // stay valid for the whole loop.
    std::vector<const char*> frameNames;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = in.Take(kTextureRecordBytes);
        if (!record) return KQ_CONVERTED_REFUSE("Texture record ", i, " could not be read");
        const std::uint32_t frames = KQLoadWord(record, 48);
        if (frames >= kMostListed) return KQ_CONVERTED_REFUSE("Invalid number of animation frames in texture data: ", frames);
        // Makes sure all frame indices are present, which is why the reads in the loop below are
        // not checked one by one.
        if (std::uint64_t{frames} * 4 > in.Left()) return KQ_CONVERTED_REFUSE("Texture frames run past the end: ", frames);
        frameNames.clear();
        for (std::uint32_t f = 0; f < frames; ++f) {
            const std::uint32_t surface = in.U32();
            if (surface >= surfaceCount) return KQ_CONVERTED_REFUSE("Texture frame surface index out of range: ", surface);
            frameNames.push_back(names[surface].c_str());
        }
        // The record was taken before its frame indices, so its fields can still be read here
        // although the reader has moved on.
        const std::uint32_t surface = KQLoadWord(record, 0);
        if (surface >= surfaceCount) return KQ_CONVERTED_REFUSE("Texture surface index out of range: ", surface);
        KQAnimatedTextureParams params;
        params.frameCount = frames;
        // The array is refilled for the next texture and is gone when this call ends, so the
        // pointer is good only for the Set call below. A texture without frames passes null.
        params.frameNames = frameNames.empty() ? nullptr : frameNames.data();
        params.scrollU = KQLoadFloat(record, 32);
        params.scrollV = KQLoadFloat(record, 36);
        params.extraRate = KQLoadFloat(record, 40);
        params.framePeriod = KQLoadFloat(record, 44);
        params.createMode = static_cast<std::int32_t>(KQLoadWord(record, 52));
        textures[i].Set(surfaces[surface], KQLoadWord(record, 4), KQLoadFloat(record, 12), KQLoadFloat(record, 16), KQLoadFloat(record, 20),
                        KQLoadFloat(record, 24), KQLoadWord(record, 8), KQLoadWord(record, 28), params);
    }
    return in.Ok();
}

// Reads the counts, checks them against the file, has the manager create a block of the right kind
// and then fills it in file order. The templates, materials, physics and instances that follow are
// chunks with headers of their own.
bool KQMAPLoaderXbox::ReadMemoryBlockChunk(KQConvertedReader& in, const char* name, std::uint32_t memoryBlock,
                                           const std::vector<KQTextureStage>& textures, std::uint32_t kind,
                                           KQComPtr<KQMemoryBlockBase>& block) {
    if (!ReadChunk(in, "MEMB", 2, "Memory block header invalid: ", "Unable to load memory block version ")) {
        return false;
    }
    // The id is read only to step past it; nothing here keeps it.
    std::uint8_t guid[16];
    in.Guid(guid);
    // The order of these eleven words is the file's order, and the assignments below rely on it by
    // position.
    std::uint32_t words[11];
    for (std::uint32_t& word : words) word = in.U32();
    if (!in.Ok()) return KQ_CONVERTED_REFUSE("Memory block counts could not be read");
    KQMemoryBlockSizes sizes;
    sizes.videoSize = words[0];
    sizes.indexCount = words[1];
    sizes.stageCount = words[2];
    sizes.templateCount = words[3];
    sizes.materialCount = words[4];
    sizes.physicsCount = words[5];
    sizes.modelCount = words[6];
    sizes.vertexSize = words[7];
    sizes.tangentSize = words[8];
    sizes.pushBufferSize = words[9];
    sizes.staticLightingSize = words[10];
    // Physics and lighting counts that do not fit a model are only asserted. The template and
    // instance counts are refused as well, because the block could not hold more.
    if (kind == kConverted_Model) {
        if (sizes.physicsCount != 0) KQASSERT(!"QOB should never have physics chunks");
        if (sizes.templateCount != 1) KQASSERT(!"QOB must have only one model template");
        if (sizes.modelCount != 1) KQASSERT(!"QOB must have only one model instance");
        if (sizes.staticLightingSize != 0) KQASSERT(!"QOB should not have any static lighting");
        // The block has room for one template and one model only.
        if (sizes.templateCount != 1 || sizes.modelCount != 1) {
            return KQ_CONVERTED_REFUSE("A converted model must have one template and one instance, not ",
                                       sizes.templateCount, " and ", sizes.modelCount);
        }
    } else if (kind == kConverted_Object || kind == kConverted_SkyObject) {
        if (sizes.staticLightingSize != 0) KQASSERT(!"POB should not have any static lighting");
    }
    // Everything the counts promise must be in the file before anything is sized to them.
    const std::uint64_t promised = std::uint64_t{sizes.videoSize} + std::uint64_t{sizes.indexCount} * 2 +
                                   std::uint64_t{sizes.stageCount} * 4 +
                                   std::uint64_t{sizes.templateCount} * kLeastTemplateBytes +
                                   std::uint64_t{sizes.materialCount} * kMaterialRecordBytes +
                                   std::uint64_t{sizes.physicsCount} * kLeastPhysicsBytes +
                                   std::uint64_t{sizes.modelCount} * kLeastModelBytes + 4 * kChunkBytes;
    // The sum is widened to 64 bits term by term. In 32 bits an index count of 0x80000000 times 2
    // would wrap to 0 and pass. The last term stands for the headers of the four chunks that
    // follow: MDLT, MTRL, PHYS and MODL.
    if (promised > in.Left()) return KQ_CONVERTED_REFUSE("Memory block counts run past the end of the file");
    // Stages are therefore filled for levels only; for the other kinds the stage loop below does
    // not run.
    if (kind != kConverted_Level && sizes.stageCount != 0) {
        return KQ_CONVERTED_REFUSE("A converted model has no texture stages, not ", sizes.stageCount);
    }
    KQMemoryBlockManagerXbox* manager = KQMemoryBlockManagerXbox::Get();
    if (!manager) return KQ_CONVERTED_REFUSE("No memory block manager for ", name);
    if (kind == kConverted_Model) {
        block = manager->CreateQOBBlock(name, memoryBlock, sizes);
    } else if (kind == kConverted_Object || kind == kConverted_SkyObject) {
        block = manager->CreatePOBBlock(name, memoryBlock, sizes);
    } else {
        // A level block is created without the memoryBlock argument, which only the model and
        // object blocks take.
        block = manager->CreateMAPBlock(name, sizes);
    }
    if (!block.Get()) return false;
    KQMemoryBlockBase& target = *block;
    // An empty section is skipped altogether, so the block is not asked for memory it may not
    // have.
    if (sizes.videoSize != 0 && !in.Bytes(target.GetVideoMemory(), sizes.videoSize)) return false;
    if (sizes.indexCount != 0 && !in.Bytes(target.GetIndices(), std::size_t{sizes.indexCount} * 2)) return false;
    // Each stage is a copy of an entry of the texture list, chosen by index, so ReadTextureChunk
    // must have run before.
    for (std::uint32_t i = 0; i < sizes.stageCount; ++i) {
        const std::uint32_t texture = in.U32();
        if (!in.Ok() || texture >= textures.size()) return KQ_CONVERTED_REFUSE("Texture stage index out of range: ", texture);
        target.GetStages()[i] = textures[texture];
    }
    // The order is that of the file and && keeps it, stopping at the first failure. It also
    // matters for the data: materials need the textures, and ReadModels checks its lighting
    // against the mesh lists that ReadTemplates has filled.
    return ReadTemplates(in, target) && ReadMaterials(in, target, textures, kind) && ReadPhysics(in, target) &&
           ReadModels(in, target);
}

// Fills the templates that the block already has room for. Their number comes from the memory
// block header, as this chunk carries no count of its own.
bool KQMAPLoaderXbox::ReadTemplates(KQConvertedReader& in, KQMemoryBlockBase& block) {
    if (!ReadChunk(in, "MDLT", 2, "Model template block invalid: ", "Unable to load non-instanced model block version ")) {
        return false;
    }
    // Fetched after the video memory and indices have been read. The mesh records are read against
    // it.
    const KQConvertedData data = block.GetConvertedData();
    for (std::uint32_t t = 0; t < block.GetTemplateCount(); ++t) {
        KQModelTemplate& model = block.GetTemplates()[t];
        std::uint8_t guid[16];
        in.Guid(guid);
        model.SetName(in.String());
        const std::uint32_t physics = in.U32();
        model.SetBoundingSphere(in.Sphere());
        model.SetBoundingBox(in.Box());
        model.SetLODPixelSize(in.Float());
        model.SetSecondValue(in.Float());
        if (!in.Ok()) return KQ_CONVERTED_REFUSE("Model template ", t, " could not be read");
        // The all-ones value means no physics and must not be taken for an index out of range.
        if (physics != kNone && physics >= block.GetPhysicsCount()) {
            return KQ_CONVERTED_REFUSE("Model template physics index out of range: ", physics);
        }
        // Only the address is stored here. The chunk it points to is filled later by ReadPhysics,
        // so its contents must not be used while templates are being read.
        model.SetPhysicsChunk(physics == kNone ? nullptr : block.GetPhysicsChunk(physics));
        std::uint32_t helpers = 0;
        // A helper point takes at least 32 bytes: 4 for its name, 12 for the position and 16 for
        // the orientation.
        if (!in.Count(helpers, 4 + 12 + 16, kMost16)) return KQ_CONVERTED_REFUSE("Invalid number of helper points: ", helpers);
        if (!model.GetHelperPoints().SetSize(helpers)) return false;
        for (std::uint32_t h = 0; h < helpers; ++h) {
            KQHelperPoint& point = model.GetHelperPoints()[h];
            point.name = in.String();
            point.position = in.Vector();
            point.orientation = in.Quat();
        }
        // Both lists have the same layout, a count and then that many fixed-size records, and the
        // file stores the normal meshes before the LOD ones.
        for (KQArray<KQMeshRecord>* list : {&model.GetMeshes(), &model.GetLODMeshes()}) {
            std::uint32_t meshes = 0;
            if (!in.Count(meshes, kMeshRecordFileSize, kMost16)) return KQ_CONVERTED_REFUSE("Invalid number of meshes: ", meshes);
            const std::uint8_t* records = in.Take(meshes * kMeshRecordFileSize);
            if (!records || !list->SetSize(meshes)) return false;
            for (std::uint32_t m = 0; m < meshes; ++m) {
                // A single bad mesh refuses the whole block. The message names the mesh and its
                // template but not which of the two lists it was in.
                if (!KQReadMeshRecord(records + m * kMeshRecordFileSize, kMeshRecordFileSize, data, (*list)[m])) {
                    return KQ_CONVERTED_REFUSE("Mesh ", m, " of model template ", t, " refused");
                }
            }
        }
    }
    return in.Ok();
}

bool KQMAPLoaderXbox::ReadMaterials(KQConvertedReader& in, KQMemoryBlockBase& block,
                                    const std::vector<KQTextureStage>& textures, std::uint32_t kind) {
    if (!ReadChunk(in, "MTRL", 2, "Material block invalid: ", "Unable to load material block version ")) return false;
    // The record's texture fields in the order they are applied, with their stages.
    static constexpr struct {
        // Byte position in the material record of a signed 32-bit index into the texture list.
        std::size_t offset;
        // The slot of the material that receives the texture. The table is not sorted by offset:
        // the bump map at 116 comes last.
        std::uint32_t stage;
    } kMaps[] = {{92, KQMaterialBase::kBaseMap1},      {96, KQMaterialBase::kDetailMap1},
                 {100, KQMaterialBase::kBaseMap2},     {104, KQMaterialBase::kDetailMap2},
                 {108, KQMaterialBase::kMixMap},       {112, KQMaterialBase::kShininessMap1},
                 {120, KQMaterialBase::kShininessMap2}, {124, KQMaterialBase::kOpacityMap1},
                 {128, KQMaterialBase::kOpacityMap2},  {116, KQMaterialBase::kBumpMap}};
    for (std::uint32_t i = 0; i < block.GetMaterialCount(); ++i) {
        const std::uint8_t* record = in.Take(kMaterialRecordBytes);
        if (!record) return KQ_CONVERTED_REFUSE("Material ", i, " could not be read");
        KQMaterial& material = *block.GetMaterial(i);
        KQResourceId id;
        std::memcpy(id.data(), record, id.size());
        material.SetId(id);
        // The record has one colour for both, so ambient and diffuse are loaded from the same
        // offset.
        material.SetAmbientColor(Colour(record, 16));
        material.SetDiffuseColor(Colour(record, 16));
        material.SetSpecularColor(Colour(record, 32));
        material.SetEmissiveColor(Colour(record, 48));
        material.SetSpecularExponent(KQLoadFloat(record, 64));
        // The sense of the word is turned round: 0 in the file gives 1 in the first field, any
        // other value gives 0. The other two fields are the same for every material.
        material.SetBlendState(KQBlendState{KQLoadWord(record, 68) == 0 ? 1u : 0u, 2, 3});
        // Turned round in the same way as the blend word. The last field is a single byte at
        // offset 76, not a word.
        material.SetAlphaTestState(KQAlphaTestState{KQLoadWord(record, 72) == 0 ? 1u : 0u, 6, record[76]});
        // One flag drives two fields of the depth state. A word of 1 gives {1, 3, 1, 0, 0} in a
        // level, but {0, 3, 0, 0, 0} in a sky object, for which the flag is 0 whatever the file
        // says.
        const std::uint32_t depth = KQLoadWord(record, 80) != 0 && kind != kConverted_SkyObject ? 1u : 0u;
        material.SetDepthState(KQDepthState{depth, 3, depth, 0, 0});
        material.SetEnvironmentMapType(static_cast<std::int32_t>(KQLoadWord(record, 84)));
        material.SetEnvironmentMapLevel(KQLoadFloat(record, 88));
        for (const auto& map : kMaps) {
            const auto texture = static_cast<std::int32_t>(KQLoadWord(record, map.offset));
            // A negative index means no texture for this slot, so 0xFFFFFFFF reads as -1 and the
            // stage is left as it was.
            if (texture < 0) continue;
            if (static_cast<std::uint32_t>(texture) >= textures.size()) {
                return KQ_CONVERTED_REFUSE("Material texture index out of range: ", texture);
            }
            // Copies the stage, so the material does not depend on the caller's texture list
            // afterwards.
            material.GetStage(map.stage) = textures[static_cast<std::uint32_t>(texture)];
        }
    }
    return true;
}

// Reads each chunk into local objects and hands them to the block in one Set call, so a chunk that
// breaks off halfway never gets there.
bool KQMAPLoaderXbox::ReadPhysics(KQConvertedReader& in, KQMemoryBlockBase& block) {
    if (!ReadChunk(in, "PHYS", 1, "Physics block invalid: ", "Unable to load physics block version ")) return false;
    for (std::uint32_t i = 0; i < block.GetPhysicsCount(); ++i) {
        std::uint32_t count = 0;
        if (!in.Count(count, 24, kMost16)) return KQ_CONVERTED_REFUSE("Invalid number of physics boxes: ", count);
        KQArray16<KQBoundbox> boxes;
        if (!boxes.SetSize(static_cast<std::uint16_t>(count))) return false;
        for (std::uint32_t b = 0; b < count; ++b) boxes[static_cast<std::uint16_t>(b)] = in.Box();
        // The variable count is used again for the spheres; the box count is no longer needed by
        // now.
        if (!in.Count(count, 16, kMost16)) return KQ_CONVERTED_REFUSE("Invalid number of physics spheres: ", count);
        KQArray16<KQBoundingSphere> spheres;
        if (!spheres.SetSize(static_cast<std::uint16_t>(count))) return false;
        for (std::uint32_t s = 0; s < count; ++s) spheres[static_cast<std::uint16_t>(s)] = in.Sphere();
        KQBoundingSphere cylinders[3];
        // Each of the three cylinders has its own flag and its data follows only when the flag is
        // set. A file with flags 1, 0, 1 stores two spheres, and the middle pointer passed to Set
        // is null.
        bool present[3] = {false, false, false};
        for (std::uint32_t c = 0; c < 3; ++c) {
            present[c] = in.U32() != 0;
            if (present[c]) cylinders[c] = in.Sphere();
        }
        KQCollisionChunk high;
        KQCollisionChunk low;
        if (!ReadCollisionChunk(in, high)) return KQ_CONVERTED_REFUSE("Collision of physics chunk ", i, " refused");
        // The first collision chunk must be there. The second is optional and is passed as null
        // when its flag is 0.
        const bool hasLow = in.U32() != 0;
        if (hasLow && !ReadCollisionChunk(in, low)) return KQ_CONVERTED_REFUSE("Low collision of physics chunk ", i, " refused");
        if (!in.Ok()) return KQ_CONVERTED_REFUSE("Physics chunk ", i, " could not be read");
        // All pointers passed here lead to objects that end with this turn of the loop, so they
        // are good only during the call.
        block.GetPhysicsChunk(i)->Set(boxes, spheres, present[0] ? &cylinders[0] : nullptr,
                                      present[1] ? &cylinders[1] : nullptr, present[2] ? &cylinders[2] : nullptr, &high,
                                      hasLow ? &low : nullptr);
    }
    return true;
}

// The layout is a flag, the vertices, then groups of indices into those vertices. The vertices
// have to be read first because each index is checked against their number.
bool KQMAPLoaderXbox::ReadCollisionChunk(KQConvertedReader& in, KQCollisionChunk& chunk) {
    chunk.SetFlag(in.U32() != 0);
    std::uint32_t vertices = 0;
    if (!in.Count(vertices, 12)) return false;
    std::vector<KQVector3>& points = chunk.GetVertexArray();
    points.resize(vertices);
    for (KQVector3& point : points) point = in.Vector();
    std::uint32_t groups = 0;
    // A group takes at least 16 bytes: three words of properties and its index count.
    if (!in.Count(groups, 16)) return false;
    std::vector<KQCollisionGroup>& list = chunk.GetGroupArray();
    list.resize(groups);
    for (KQCollisionGroup& group : list) {
        group.wallProperties = in.U32();
        group.surfacePropertyId = static_cast<std::int32_t>(in.U32());
        group.sixteenBitIndices = in.U32() != 0;
        std::uint32_t indices = 0;
        if (!in.Count(indices, group.sixteenBitIndices ? 2 : 4)) return false;
        // Indices are stored as 16-bit words in either format, a 32-bit index taking two. Five
        // indices thus need 5 words (10 bytes) or 10 words (20 bytes), and the byte count below
        // follows from the word count.
        group.indexWords.resize(std::size_t{indices} * (group.sixteenBitIndices ? 1 : 2));
        if (!in.Bytes(group.indexWords.data(), group.indexWords.size() * 2)) return false;
        // Checked through GetIndex so that one loop serves both widths. After it, every index in
        // the group leads to an existing vertex; with no vertices at all, the first index is
        // refused.
        for (std::uint32_t k = 0; k < indices; ++k) {
            if (group.GetIndex(k) >= vertices) return KQ_CONVERTED_REFUSE("Collision index past the vertices: ", group.GetIndex(k));
        }
    }
    return in.Ok();
}

// Ties each instance to its template and physics chunk inside the same block, then reads its
// lighting. The number of instances comes from the memory block header.
bool KQMAPLoaderXbox::ReadModels(KQConvertedReader& in, KQMemoryBlockBase& block) {
    if (!ReadChunk(in, "MODL", 2, "Model instance block invalid: ", "Unable to load model instance block version ")) {
        return false;
    }
    const KQConvertedData data = block.GetConvertedData();
    for (std::uint32_t i = 0; i < block.GetModelCount(); ++i) {
        KQConvertedModel& model = *block.GetModel(i);
        const std::uint32_t templateIndex = in.U32();
        const std::uint32_t physics = in.U32();
        if (!in.Ok()) return KQ_CONVERTED_REFUSE("Model instance ", i, " could not be read");
        // Unlike the physics index, the template index has no value for "none": each instance must
        // have a template.
        if (templateIndex >= block.GetTemplateCount()) return KQ_CONVERTED_REFUSE("Model template index out of range: ", templateIndex);
        if (physics != kNone && physics >= block.GetPhysicsCount()) {
            return KQ_CONVERTED_REFUSE("Model physics index out of range: ", physics);
        }
        KQModelTemplate& owner = block.GetTemplates()[templateIndex];
        model.SetTemplate(&owner);
        model.SetPhysicsChunkPointer(physics == kNone ? nullptr : block.GetPhysicsChunk(physics));
        // Entry l of this array belongs with entry l of lightLists, normal meshes first and LOD
        // meshes second, in file order.
        const KQArray<KQMeshRecord>* meshLists[2] = {&owner.GetMeshes(), &owner.GetLODMeshes()};
        KQArray<KQStaticLighting>* lightLists[2] = {&model.GetStaticLighting(), &model.GetLODStaticLighting()};
        for (int l = 0; l < 2; ++l) {
            std::uint32_t count = 0;
            if (!in.Count(count, kLightingRecordFileSize)) return KQ_CONVERTED_REFUSE("Invalid number of lighting records: ", count);
            // Record k is read together with mesh k, so there may be fewer records than meshes but
            // not more. With 3 meshes, 2 records light the first two and 4 records are refused.
            if (count > meshLists[l]->Size()) return KQ_CONVERTED_REFUSE("More lighting records than meshes: ", count);
            const std::uint8_t* records = in.Take(count * kLightingRecordFileSize);
            if (!records || !lightLists[l]->SetSize(count)) return false;
            for (std::uint32_t k = 0; k < count; ++k) {
                if (!KQReadLightingRecord(records + k * kLightingRecordFileSize, kLightingRecordFileSize,
                                          (*meshLists[l])[k], data, (*lightLists[l])[k])) {
                    return KQ_CONVERTED_REFUSE("Lighting record ", k, " of model instance ", i, " refused");
                }
            }
        }
    }
    return true;
}

// Builds one node and, by recursion, the tree below it. The order in the file is name, properties,
// transform, optional model with its destruct sets, then the children. The caller owns the node on
// success; on failure node is null and what was built has been passed to the cleanup.
bool KQMAPLoaderXbox::ReadNodeChunk(KQConvertedReader& in, KQNode*& node, KQMemoryBlockBase& block,
                                    std::uint32_t depth) {
    node = nullptr;
    if (!ReadChunk(in, "NODE", 1, "Node header invalid: ", "Unable to node data version ")) return false;
    // Tested before the strings and children are read, so a tree that is too deep stops at the
    // header of the offending node.
    if (depth >= kMaxNodeDepth) return KQ_CONVERTED_REFUSE("Node tree nested deeper than ", kMaxNodeDepth);
    const KQString name = in.String();
    const KQString properties = in.String();
    const KQTransform transform = in.Transform();
    const bool hasModel = in.U32() != 0;
    if (!in.Ok()) return KQ_CONVERTED_REFUSE("Node could not be read");
    KQConvertedModel* model = nullptr;
    KQModelNode::PartGroups groups;
    KQArray<KQInstanceObject*> children(4);
    // Every failure from here on must go through this, since the groups, the children and the
    // counted model belong to nobody else yet. It returns false so that callers can return its
    // result directly.
    auto fail = [&]() {
        DeleteGroups(groups);
        for (KQInstanceObject* child : children) delete child;
        children.RemoveAll();
        IKQModelSource::Release(model);
        return false;
    };
    if (hasModel) {
        const std::uint32_t index = in.U32();
        // The index is used only if it was really read, so no model is counted for a value from
        // past the end.
        model = in.Ok() ? TakeModel(block, index) : nullptr;
        // The comma runs the refusal for its message and then returns the result of fail, so both
        // the report and the cleanup happen.
        if (!model) return KQ_CONVERTED_REFUSE("Node model index out of range: ", index), fail();
        std::uint32_t sets = 0;
        if (!in.Count(sets, 4, kMost16)) return KQ_CONVERTED_REFUSE("Invalid number of destruct sets: ", sets), fail();
        if (!groups.SetSize(static_cast<std::uint16_t>(sets))) return fail();
        // Empties all groups before any is filled, so that the cleanup finds no stale parts in the
        // later ones.
        for (std::uint16_t s = 0; s < groups.Size(); ++s) groups[s].SetSize(0);
        for (std::uint32_t s = 0; s < sets; ++s) {
            std::uint32_t parts = 0;
            if (!in.Count(parts, 4 + 52, kMost16)) return KQ_CONVERTED_REFUSE("Invalid number of destruct parts: ", parts), fail();
            KQModelNode::PartGroup& group = groups[static_cast<std::uint16_t>(s)];
            const auto partCount = static_cast<std::uint16_t>(parts);
            if (!group.SetSize(partCount)) return fail();
            // Must happen before the first part is read: if part 2 of 5 fails, DeleteGroups walks
            // all five slots and the unfilled ones have to be null.
            for (std::uint16_t p = 0; p < partCount; ++p) group[p] = nullptr;
            for (std::uint16_t p = 0; p < partCount; ++p) {
                const std::uint32_t partIndex = in.U32();
                const KQTransform partTransform = in.Transform();
                // Checked before TakeModel, which would otherwise raise a model's count for a part
                // that is never made.
                if (!in.Ok()) return fail();
                KQConvertedModel* partModel = TakeModel(block, partIndex);
                if (!partModel) return KQ_CONVERTED_REFUSE("Destruct part model index out of range: ", partIndex), fail();
                group[p] = new KQDestructNode(partModel, partTransform);
            }
        }
    }
    std::uint32_t childCount = 0;
    // The least size of a node, 84 bytes, bounds the count: 840 bytes left have room for 10
    // children at most.
    if (!in.Count(childCount, kLeastNodeBytes)) return KQ_CONVERTED_REFUSE("Invalid number of child nodes: ", childCount), fail();
    for (std::uint32_t c = 0; c < childCount; ++c) {
        KQNode* child = nullptr;
        // A failed child has done its own cleanup and left null behind. Each level adds its own
        // message, so the log shows the path from the bad node up to the root.
        if (!ReadNodeChunk(in, child, block, depth + 1)) {
            KQ_CONVERTED_REFUSE("Failed to load child #", c, " for node named ", name.CStr());
            return fail();
        }
        children.Add(child);
    }
    // The new node takes over the children and, with a model, the model and groups. The cleanup
    // must not run after this point.
    if (hasModel) {
        node = new KQModelNode(name, properties, transform, children, model, groups);
    } else {
        node = new KQNode(name, properties, transform, children);
    }
    return true;
}

// The last read usually falls short and sets the fail state, yet its bytes still count, hence the
// test of gcount. A stream of 70000 bytes gives 65536, then 4464, then nothing, which ends the
// loop. An empty stream gives an empty string.
std::string KQReadWholeStream(std::istream& in) {
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    return bytes;
}
