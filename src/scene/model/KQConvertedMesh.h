// Converted model meshes: the runtime records a converted model file's 72-byte mesh records
// and 20-byte static lighting records are read into, and KQConvertedMesh, the small view
// over one mesh record and its lighting record that the shaders draw. The file form is read,
// checked and turned into these structures (pointers into the memory block's data, never
// file words patched into pointers); a record that refers past its block's arrays or data
// fails the load.
//
// Mesh record in the file (72 bytes, little-endian):
//   0  u32  material: index into the block's material array
//   4  u32  indices: offset in 16-bit units into the block's index data
//   8  u32  index count (three per triangle)
//   12 12   vertex buffer header: word 0 kind, word 1 byte offset into the block's vertex
//           data, word 2 unused; the data is vertex count x the format's stride bytes
//   24 12   tangent header, the same form (8 bytes a vertex), or all zero for none
//   36 u32  vertex format (KQMeshGeometry's numbering)
//   40 u32  vertex count
//   44 16   bounding sphere: centre x, y, z and radius (floats), model space
//   60 8    not read
//   68 i32  shader type
// Static lighting record in the file (20 bytes):
//   0  u32  light format: 1 light-map coordinates (8 bytes a vertex), 2 none, 3 colours (4)
//   4  12   header of the lighting data, as above (its mesh's vertex count of elements)
//   16 i32  dark-map stage: index into the block's stage table, or -1 for none
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/math/KQBoundingSphere.h"
#include "render/KQTextureStage.h"
#include "scene/model/KQBaseMesh.h"

class KQMaterial;

// Bytes of a memory block's data that a record refers to.
struct KQResourceData {
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
};

// A mesh of a converted model, ready to draw.
struct KQMeshRecord {
    KQMaterial* material = nullptr;
    const std::uint16_t* indices = nullptr;
    std::uint32_t indexCount = 0;
    KQResourceData vertices;  // vertexCount x the format's stride
    KQResourceData tangents;  // vertexCount x 8; empty when the mesh has none
    std::uint32_t vertexFormat = 0;
    std::uint32_t vertexCount = 0;
    KQBoundingSphere sphere;
    std::uint32_t unread[2] = {0, 0};
    std::int32_t shaderType = 0;
};

// The lighting of one mesh of one placed model.
struct KQStaticLighting {
    std::uint32_t lightFormat = KQBaseMesh::kLightDynamic;
    KQResourceData data;                  // empty for light format 2
    const KQTextureStage* stage = nullptr;  // the dark map; null for none
};

// What the records of one memory block refer to.
struct KQConvertedData {
    const std::uint16_t* indexData = nullptr;
    std::uint32_t indexCount = 0;  // 16-bit indices
    const std::uint8_t* vertexData = nullptr;
    std::uint32_t vertexDataSize = 0;  // bytes
    KQMaterial* const* materials = nullptr;
    std::uint32_t materialCount = 0;
    const KQTextureStage* stages = nullptr;
    std::uint32_t stageCount = 0;
};

inline constexpr std::size_t kMeshRecordFileSize = 72;
inline constexpr std::size_t kLightingRecordFileSize = 20;

// Reads a file record (size bytes, at least 72). False, with a line on channel 0, when an
// index or offset lies outside the block's arrays or data, the format is not a stored one
// (0, 2, 6, 10), or an index exceeds the vertex count.
bool KQReadMeshRecord(const std::uint8_t* bytes, std::size_t size, const KQConvertedData& block, KQMeshRecord& out);
// The lighting record of a mesh; its data must hold the mesh's vertex count of elements.
bool KQReadLightingRecord(const std::uint8_t* bytes, std::size_t size, const KQMeshRecord& mesh,
                          const KQConvertedData& block, KQStaticLighting& out);

class KQConvertedMesh final : public KQBaseMesh {
public:
    KQConvertedMesh() = default;
    KQConvertedMesh(const KQMeshRecord* record, const KQStaticLighting* lighting)
        : mRecord(record), mLighting(lighting) {}

    const KQMeshRecord* GetRecord() const { return mRecord; }
    const KQStaticLighting* GetLighting() const { return mLighting; }

    KQMaterial* GetMaterial() const override { return mRecord ? mRecord->material : nullptr; }
    std::uint32_t GetShaderType() const override { return mRecord ? static_cast<std::uint32_t>(mRecord->shaderType) : 0u; }
    // Without a lighting record: 2.
    std::uint32_t GetLightFormat() const override { return mLighting ? mLighting->lightFormat : kLightDynamic; }
    bool HasTangents() const override { return mRecord && mRecord->tangents.data != nullptr; }
    // Without a lighting record the default stage; with one, its stage (null for none).
    const KQTextureStage* GetLightingStage() const override;
    using KQBaseMesh::GetBoundingSphere;
    const KQBoundingSphere& GetBoundingSphere() const override;
    std::uint32_t GetVertexFormat() const override { return mRecord ? mRecord->vertexFormat : 0; }
    void Draw(bool useTangents, bool useLighting) override;

    // The shaders' questions answered straight from the records (every mesh draw asks
    // them several times).
    const KQShaderMaterial& GetShaderMaterial() const override;
    // Without a lighting record the format is the dynamic one, whose lighting type does not
    // depend on the stage: the default stage is not asked for.
    std::uint32_t GetLightingType() const override {
        return mLighting ? LightingTypeOf(mLighting->lightFormat, mLighting->stage) : LightingTypeOf(kLightDynamic, nullptr);
    }
    // The lighting record's stage, else (none, or no record) the default stage.
    const KQTextureStage& GetDarkMapStage() const override {
        return mLighting && mLighting->stage ? *mLighting->stage : GetDefaultStage();
    }
    bool HasTangentSpace() const override { return HasTangents(); }
    void DrawGeometry(bool tangents, bool lightingStream) override { Draw(tangents, lightingStream); }

private:
    const KQMeshRecord* mRecord = nullptr;
    const KQStaticLighting* mLighting = nullptr;
};
