/*
 * Turns the byte records of a converted model into runtime records and draws a mesh from them. The
 * mesh record is read first, because KQReadLightingRecord sizes the lighting data by its vertex
 * count. Each reader fills a local record and copies it to out only at the end, so a refused
 * record leaves the caller's untouched. The results point into the block's arrays, which must
 * outlive them and each KQConvertedMesh made over them.
 */
#include "scene/model/KQConvertedMesh.h"

#include "core/debug/KQDebugger.h"
#include "core/streams/KQByteLoads.h"
#include "frame/perf/TavPerfCounters.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/resources/KQGeometry.h"
#include "render/shader/KQShaderConstants.h"
#include "scene/material/KQMaterial.h"

namespace {

// Returns false in every case, so that a reader can log the reason and fail in one statement.
bool Refuse(const char* what) {
    KQChannelLine(0, "KQModelTemplate: bad record: ", what);
    return false;
}

// The block's bytes a resource header names: elements x elementSize from its data offset.
bool ReadResource(const std::uint8_t* header, std::uint64_t elements, std::uint64_t elementSize,
                  const KQConvertedData& block, KQResourceData& out) {
    const std::uint64_t offset = KQLoadWord(header, 4);
    const std::uint64_t bytes = elements * elementSize;
    // The offset is tested first so that the subtraction cannot wrap. With 100 bytes of data,
    // offset 40 and 8 elements of 8 bytes, 64 exceeds the 60 left and the header is refused.
    if (!block.vertexData || offset > block.vertexDataSize || bytes > block.vertexDataSize - offset) return false;
    out.data = block.vertexData + offset;
    // The cast loses nothing: bytes is at most vertexDataSize, itself a 32-bit value.
    out.size = static_cast<std::uint32_t>(bytes);
    return true;
}

bool IsStoredFormat(std::uint32_t format) { return format == 0 || format == 2 || format == 6 || format == 10; }

}  // namespace

bool KQReadMeshRecord(const std::uint8_t* bytes, std::size_t size, const KQConvertedData& block, KQMeshRecord& out) {
    if (!bytes || size < kMeshRecordFileSize) return Refuse("short");
    KQMeshRecord record;
    const std::uint32_t material = KQLoadWord(bytes, 0);
    if (material >= block.materialCount || !block.materials) return Refuse("material");
    record.material = block.materials[material];
    const std::uint64_t first = KQLoadWord(bytes, 4);
    record.indexCount = KQLoadWord(bytes, 8);
    // Both numbers count 16-bit indices, not bytes: in a block of 600, a record starting at 300
    // may have 300 indices but not 301.
    if (!block.indexData || first > block.indexCount || record.indexCount > block.indexCount - first) {
        return Refuse("indices");
    }
    record.indices = block.indexData + first;
    record.vertexFormat = KQLoadWord(bytes, 36);
    record.vertexCount = KQLoadWord(bytes, 40);
    // The format is settled before its stride is used to size the vertex data.
    if (!IsStoredFormat(record.vertexFormat)) return Refuse("vertex format");
    if (!ReadResource(bytes + 12, record.vertexCount, KQGeometry::VertexSize(record.vertexFormat), block,
                      record.vertices)) {
        return Refuse("vertex data");
    }
    // A zero first word leaves the tangents empty, and HasTangents then answers false.
    if (KQLoadWord(bytes, 24) != 0 && !ReadResource(bytes + 24, record.vertexCount, 8, block, record.tangents)) {
        return Refuse("tangent data");
    }
    // Draw passes the indices to the device without looking at them again, so each is checked
    // here: with 4 vertices, 3 passes and 4 is refused.
    for (std::uint32_t k = 0; k < record.indexCount; ++k) {
        if (record.indices[k] >= record.vertexCount) return Refuse("index past the vertices");
    }
    record.sphere = KQBoundingSphere(KQVector3(KQLoadFloat(bytes, 44), KQLoadFloat(bytes, 48), KQLoadFloat(bytes, 52)), KQLoadFloat(bytes, 56));
    record.unread[0] = KQLoadWord(bytes, 60);
    record.unread[1] = KQLoadWord(bytes, 64);
    record.shaderType = static_cast<std::int32_t>(KQLoadWord(bytes, 68));
    out = record;
    return true;
}

bool KQReadLightingRecord(const std::uint8_t* bytes, std::size_t size, const KQMeshRecord& mesh,
                          const KQConvertedData& block, KQStaticLighting& out) {
    if (!bytes || size < kLightingRecordFileSize) return Refuse("short lighting");
    KQStaticLighting lighting;
    lighting.lightFormat = KQLoadWord(bytes, 0);
    // Format 2 passes with its data header unread, so data stays empty; formats such as 0 and 4
    // are refused.
    if (lighting.lightFormat == KQBaseMesh::kLightMap || lighting.lightFormat == KQBaseMesh::kLightVertexColor) {
        const std::uint64_t elementSize = lighting.lightFormat == KQBaseMesh::kLightMap ? 8 : 4;
        if (!ReadResource(bytes + 4, mesh.vertexCount, elementSize, block, lighting.data)) {
            return Refuse("lighting data");
        }
    } else if (lighting.lightFormat != KQBaseMesh::kLightDynamic) {
        return Refuse("light format");
    }
    const std::int32_t stage = static_cast<std::int32_t>(KQLoadWord(bytes, 16));
    if (stage != -1) {
        // Only -1 stands for no stage. Another negative such as -2 is refused before the cast
        // could make it a large index.
        if (stage < 0 || static_cast<std::uint32_t>(stage) >= block.stageCount || !block.stages) {
            return Refuse("lighting stage");
        }
        lighting.stage = block.stages + stage;
    }
    out = lighting;
    return true;
}

// The class is final, so GetMaterial can be called here without virtual dispatch.
const KQShaderMaterial& KQConvertedMesh::GetShaderMaterial() const {
    const KQMaterial* material = GetMaterial();
    return material ? material->GetShaderMaterial() : ShaderMaterialOf(nullptr);
}

const KQTextureStage* KQConvertedMesh::GetLightingStage() const {
    return mLighting ? mLighting->stage : &GetDefaultStage();
}

const KQBoundingSphere& KQConvertedMesh::GetBoundingSphere() const {
    // Static, so that the reference returned without a record stays valid after the call.
    static const KQBoundingSphere kNone;
    return mRecord ? mRecord->sphere : kNone;
}

void KQConvertedMesh::Draw(bool useTangents, bool useLighting) {
    if (!mRecord) return;
    const KQStaticLighting* lighting = useLighting ? mLighting : nullptr;
    const bool tangents = useTangents && HasTangents();
    // Dynamic lighting has no stream of its own, so one is added only for formats 1 and 3 with
    // data present.
    const bool extra = lighting && lighting->lightFormat != kLightDynamic && lighting->data.data;
    const bool lightMap = extra && lighting->lightFormat == kLightMap;
    const bool colours = extra && lighting->lightFormat == kLightVertexColor;

    plat::GfxStreamUP streams[3];
    std::uint32_t count = 0;
    streams[count++] = plat::GfxStreamUP{mRecord->vertices.data, KQGeometry::VertexSize(mRecord->vertexFormat),
                                         mRecord->vertices.size};
    // Streams are packed without gaps: tangents are stream 2 behind lighting data, but stream 1
    // without it. The declaration is looked up with the same flags.
    if (extra) streams[count++] = plat::GfxStreamUP{lighting->data.data, lightMap ? 8u : 4u, lighting->data.size};
    if (tangents) streams[count++] = plat::GfxStreamUP{mRecord->tangents.data, 8u, mRecord->tangents.size};

    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        if (const KQVertexAttributeFormat* format =
                FindVertexDeclaration(mRecord->vertexFormat, tangents, colours, lightMap)) {
            KQ_FAIL_ASSERT(KQSelectVertexAttributeFormat(format));
            // The division drops an incomplete last triangle: 7 indices draw 2.
            KQ_FAIL_ASSERT(device->DrawStreamsUP(plat::kPrimTriangleList, mRecord->indexCount / 3,
                                                 mRecord->vertexCount, streams, count, mRecord->indices));
        }
    }
    // Counted outside the device test, so these figures also rise when there is no device or no
    // matching declaration.
    TavPerfCounters* counters = TavPerfCounters::Get();
    const std::int32_t triangles = static_cast<std::int32_t>(mRecord->indexCount / 3);
    const std::int32_t vertices = static_cast<std::int32_t>(mRecord->vertexCount);
    counters->AddFrameDrawCount(kDraw_Primitives, 1);
    counters->AddFrameDrawCount(kDraw_Triangles, triangles);
    counters->AddFrameDrawCount(kDraw_Vertices, vertices);
    counters->AddCategoryDrawCount(0, 1, kDraw_Primitives);
    counters->AddCategoryDrawCount(0, triangles, kDraw_Triangles);
    counters->AddCategoryDrawCount(0, vertices, kDraw_Vertices);
}
