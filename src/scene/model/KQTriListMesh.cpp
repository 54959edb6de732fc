/*
 * Holds a mesh's material, geometry and optional lighting data, and turns them into one indexed
 * triangle-list draw. A deferred entry comes in through DrawAccumulated, which sets the transform
 * and skin palette before handing the mesh to the shader draw; Draw then binds the vertex streams
 * and issues the device call. Copies share material and geometry but allocate lighting buffers
 * again, so editing one mesh's lighting leaves the other alone. Lighting access depends on a
 * buffer, a base and a count that the Create functions set, so one of them must succeed before
 * elements can be read or written.
 */
#include "scene/model/KQTriListMesh.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "frame/perf/TavPerfCounters.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/resources/KQGeometryManager.h"
#include "render/shader/KQShaderConstants.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQMeshShaderDraw.h"
#include "scene/model/KQShaderJoin.h"

KQBaseMeshEdit::KQBaseMeshEdit() = default;

KQBaseMeshEdit::~KQBaseMeshEdit() = default;

KQBaseMeshEdit& KQBaseMeshEdit::operator=(const KQBaseMeshEdit& other) {
    if (this == &other) return *this;
    KQBaseObject::operator=(other);
    mShaderType = other.mShaderType;
    mMaterial = other.mMaterial;
    mGeometry = other.mGeometry;
    mMeshId = other.mMeshId;
    mName = other.mName;
    mLightFormat = other.mLightFormat;
    // Both buffers are let go before the Create calls below, because those test the pointer and
    // not the allocation itself: with no renderer, a leftover buffer would pass for a new one.
    mLightUVData = KQComPtr<plat::GfxBuffer>();
    mLightVCData = KQComPtr<plat::GfxBuffer>();
    mLightDataCount = 0;
    const std::uint32_t count = mGeometry.Get() ? mGeometry->GetNumberOfVertices() : 0;
    if (other.HasLightUVData() && CreateLightUVData(count)) {
        // Copied element by element through the accessors, since the two meshes may sit at
        // different bases in their buffers and each accessor adds its own mesh's base.
        for (std::uint32_t i = 0; i < count; ++i) SetLightUV(i, other.GetLightUV(i));
    }
    if (other.HasLightVCData() && CreateLightVCData(count)) {
        for (std::uint32_t i = 0; i < count; ++i) SetLightVC(i, other.GetLightVC(i));
    }
    return *this;
}

void KQBaseMeshEdit::SetBlendState(const KQBlendState& state) {
    if (mMaterial.Get()) mMaterial->SetBlendState(state);
}
void KQBaseMeshEdit::SetAlphaTestState(const KQAlphaTestState& state) {
    if (mMaterial.Get()) mMaterial->SetAlphaTestState(state);
}
void KQBaseMeshEdit::SetDepthState(const KQDepthState& state) {
    if (mMaterial.Get()) mMaterial->SetDepthState(state);
}
// The result is null without a material, so a caller must test it before changing the stage
// through it.
KQTextureStage* KQBaseMeshEdit::SetStage0(const KQTextureStage& stage) {
    return mMaterial.Get() ? &mMaterial->SetStage0(stage) : nullptr;
}
void KQBaseMeshEdit::SetStage1(const KQTextureStage& stage) {
    if (mMaterial.Get()) mMaterial->SetStage1(stage);
}
void KQBaseMeshEdit::SetStage2(const KQTextureStage& stage) {
    if (mMaterial.Get()) mMaterial->SetStage2(stage);
}
void KQBaseMeshEdit::SetStage3(const KQTextureStage& stage) {
    if (mMaterial.Get()) mMaterial->SetStage3(stage);
}

// Asserts here because a concrete mesh is expected to answer with its own size, as KQTriListMesh
// does.
std::uint32_t KQBaseMeshEdit::GetMemorySize() const {
    KQASSERT(false);
    return 0;
}

const KQBoundingSphere& KQBaseMeshEdit::GetBoundingSphere() const {
    // Static, so that the returned reference stays valid when there is no geometry; all meshes
    // without geometry share this one sphere.
    static const KQBoundingSphere kNone;
    return mGeometry.Get() ? mGeometry->GetBoundingSphere() : kNone;
}

bool KQBaseMeshEdit::CreateLightUVData(std::uint32_t vertexCount) {
    // Zeroed before allocating, so that after a failure LightElement refuses every index. The
    // count is shared by both kinds of lighting data.
    mLightDataCount = 0;
    if (KQRenderer::Get()) {
        mLightUVData = KQRenderer::Get()->GetGeometryManager().AllocateLightUVBuffer(
            vertexCount, mLightDataBase, static_cast<std::uint32_t>(KQBaseObject::GetMemoryBlock()));
    }
    if (!KQVERIFY(mLightUVData.Get() != nullptr)) return false;
    mLightDataCount = vertexCount;
    return true;
}

bool KQBaseMeshEdit::CreateLightVCData(std::uint32_t vertexCount) {
    mLightDataCount = 0;
    if (KQRenderer::Get()) {
        mLightVCData = KQRenderer::Get()->GetGeometryManager().AllocateLightColorBuffer(
            vertexCount, mLightDataBase, static_cast<std::uint32_t>(KQBaseObject::GetMemoryBlock()));
    }
    if (!KQVERIFY(mLightVCData.Get() != nullptr)) return false;
    mLightDataCount = vertexCount;
    return true;
}

// The one place where lighting elements are located and bounds-checked; the four accessors rely on
// its null answer to skip their copy. A missing buffer or an index past the count also asserts,
// while an element past the buffer's end only gives null.
std::uint8_t* KQBaseMeshEdit::LightElement(const KQComPtr<plat::GfxBuffer>& buffer, std::uint32_t i,
                                           std::uint32_t size) const {
    if (!KQVERIFY(buffer.Get() != nullptr) || !KQVERIFY(i < mLightDataCount)) return nullptr;
    // Widened to 64 bits before multiplying, so a large base can't wrap round and pass the size
    // test. With base 100, i = 3 and size 8 the offset is 824, and the buffer must hold at least
    // 832 bytes.
    const std::uint64_t offset = (static_cast<std::uint64_t>(mLightDataBase) + i) * size;
    if (offset + size > buffer->GetSize()) return nullptr;
    return buffer->GetData() + offset;
}

KQVector2 KQBaseMeshEdit::GetLightUV(std::uint32_t i) const {
    KQVector2 uv(0.0f, 0.0f);
    if (const std::uint8_t* p = LightElement(mLightUVData, i, 8)) std::memcpy(&uv, p, 8);
    return uv;
}

void KQBaseMeshEdit::SetLightUV(std::uint32_t i, const KQVector2& uv) {
    if (std::uint8_t* p = LightElement(mLightUVData, i, 8)) std::memcpy(p, &uv, 8);
}

std::uint32_t KQBaseMeshEdit::GetLightVC(std::uint32_t i) const {
    std::uint32_t colour = 0;
    if (const std::uint8_t* p = LightElement(mLightVCData, i, 4)) std::memcpy(&colour, p, 4);
    return colour;
}

void KQBaseMeshEdit::SetLightVC(std::uint32_t i, std::uint32_t colour) {
    if (std::uint8_t* p = LightElement(mLightVCData, i, 4)) std::memcpy(p, &colour, 4);
}

bool KQBaseMeshEdit::HasWhiteLightingColours() const {
    const KQMeshGeometry* geometry = mGeometry.Get();
    if (!geometry || mLightFormat == kLightVertexColor) return false;
    const std::uint32_t format = geometry->GetVertexFormat();
    if (format != 2 && format != 6) return false;
    plat::GfxBuffer* buffer = geometry->GetVertexBuffer();
    const std::uint64_t stride = KQGeometry::VertexSize(format);
    const std::uint64_t first = static_cast<std::uint64_t>(geometry->GetVertexStart()) * stride;
    const std::uint64_t bytes = static_cast<std::uint64_t>(geometry->GetNumberOfVertices()) * stride;
    // Also answers false for a mesh without vertices, so the loop below starts with at least one
    // whole vertex inside the buffer.
    if (!buffer || bytes == 0 || first + bytes > buffer->GetSize()) return false;
    // Each vertex: position (12 bytes), packed normal (4), colour (4: blue, green, red, alpha).
    const std::uint8_t* vertex = buffer->GetData() + first;
    for (const std::uint8_t* end = vertex + bytes; vertex != end; vertex += stride) {
        std::uint32_t normal;
        std::memcpy(&normal, vertex + 12, sizeof normal);
        // One vertex with a zero packed normal or a colour byte below 0xFF settles the answer as
        // false. Alpha, at byte 19, is not looked at.
        if (normal == 0 || vertex[16] != 0xFF || vertex[17] != 0xFF || vertex[18] != 0xFF) return false;
    }
    return true;
}

void KQBaseMeshEdit::DrawWithShader(KQCamera*, const KQBoundingSphere& worldSphere, float pixelSize) {
    KQDrawMeshWithShaders(*this, worldSphere, pixelSize);
}

KQTriListMesh::KQTriListMesh() { SetType(kObjectType_TriListMesh); }

KQTriListMesh& KQTriListMesh::operator=(const KQTriListMesh& other) {
    if (this == &other) return *this;
    KQBaseMeshEdit::operator=(other);
    mHasLightMap = other.mHasLightMap;
    mLightMapName = other.mLightMapName;
    mLightMapWidth = other.mLightMapWidth;
    mLightMapHeight = other.mLightMapHeight;
    // The coordinates are copied only if the array could be resized; the remaining fields are
    // copied either way. The surface further down is shared, not duplicated.
    if (mLightMapCoordinates.Resize(other.mLightMapCoordinates.Size())) {
        for (std::uint32_t i = 0; i < other.mLightMapCoordinates.Size(); ++i) {
            mLightMapCoordinates[i] = other.mLightMapCoordinates[i];
        }
    }
    mLightFlagA = other.mLightFlagA;
    mLightFlagB = other.mLightFlagB;
    mLightMapSurface = other.mLightMapSurface;
    return *this;
}

void KQTriListMesh::DrawAccumulated(KQCamera* camera, const KQAccumulatedObject& entry) {
    // Transform and palette must be set before DrawWithShader, which does neither itself. The
    // camera is dereferenced here, so it must not be null.
    KQSetSceneObjectTransform(entry.worldMatrix, entry.transform, *camera);
    KQSetSkinPalette(entry.shaderMatrices, entry.shaderMatrixCount);
    DrawWithShader(camera, entry.sphere, camera->ComputePixelSize(entry.sphere));
}

void KQTriListMesh::Draw(bool useTangents, bool useLighting) {
    KQMeshGeometry* geometry = mGeometry.Get();
    if (!geometry || !geometry->GetVertexBuffer()) return;
    const bool tangents = useTangents && geometry->HasTangents();
    // True if either kind of data exists; the switch below then takes only the kind that matches
    // the light format. A kLightMap mesh that has just baked colours therefore binds no lighting
    // stream.
    const bool lighting = useLighting && (HasLightUVData() || HasLightVCData());
    const std::uint32_t vertexCount = geometry->GetNumberOfVertices();
    const std::uint32_t stride = KQGeometry::VertexSize(geometry->GetVertexFormat());

    // Three are enough: the vertices, at most one lighting stream, and the tangents.
    plat::GfxStreamUP streams[3];
    std::uint32_t count = 0;
    // Appends a stream only if all its vertices fit in the buffer, and reports whether it did.
    // With base 100, 50 vertices and 8-byte elements, the offset is 800, the length 400, and the
    // buffer needs 1200 bytes.
    auto stream = [&](plat::GfxBuffer* buffer, std::uint32_t base, std::uint32_t elementSize) {
        const std::uint64_t offset = static_cast<std::uint64_t>(base) * elementSize;
        const std::uint64_t bytes = static_cast<std::uint64_t>(vertexCount) * elementSize;
        if (!buffer || offset + bytes > buffer->GetSize()) return false;
        streams[count++] = plat::GfxStreamUP{buffer->GetData() + offset, elementSize, static_cast<std::size_t>(bytes)};
        return true;
    };
    if (!stream(geometry->GetVertexBuffer(), geometry->GetVertexStart(), stride)) return;
    bool lightMap = false, colours = false, drawable = true;
    switch (mLightFormat) {
        case kLightMap:
            if (lighting && HasLightUVData()) lightMap = stream(mLightUVData.Get(), mLightDataBase, 8);
            break;
        case kLightVertexColor:
            if (lighting && HasLightVCData()) colours = stream(mLightVCData.Get(), mLightDataBase, 4);
            break;
        // No lighting stream for these formats. Of the three, only kLightDynamic can still get
        // tangents.
        case kLightDynamic:
        case kLightNone:
        case kLightDefault:
            break;
        default:
            KQASSERT(0);
            drawable = false;
            break;
    }
    // Light formats 0 and 4 bind the vertex stream only.
    const bool withTangents = tangents && mLightFormat != kLightNone && mLightFormat != kLightDefault &&
                              stream(geometry->GetTangentBuffer(), geometry->GetTangentStart(), 8);
    // The tangent stream is tried last, after the format tests, because a successful call adds to
    // the array: tried earlier, it would be bound even for formats that must not have it.
    const std::uint16_t* indices = geometry->GetIndexData();
    if (drawable && indices) {
        if (plat::GfxDevice* device = KQGetRenderDevice()) {
            // The flags tell what was really bound, not what was asked for, so the declaration
            // matches the streams. If a light map did not fit its buffer, a declaration without
            // one is looked up.
            if (const KQVertexAttributeFormat* format =
                    FindVertexDeclaration(geometry->GetVertexFormat(), withTangents, colours, lightMap)) {
                // The format has to be selected before the draw, as it tells the device how to
                // read the streams.
                KQ_FAIL_ASSERT(KQSelectVertexAttributeFormat(format));
                KQ_FAIL_ASSERT(device->DrawStreamsUP(plat::kPrimTriangleList, geometry->GetNumberOfTriangles(),
                                                     vertexCount, streams, count, indices));
            }
        }
    }
    // The same three numbers go to the frame totals and to the category of the geometry's memory
    // block.
    TavPerfCounters* counters = TavPerfCounters::Get();
    const std::int32_t triangles = static_cast<std::int32_t>(geometry->GetNumberOfTriangles());
    const std::int32_t vertices = static_cast<std::int32_t>(vertexCount);
    const std::int32_t block = static_cast<std::int32_t>(geometry->GetMemoryBlock());
    counters->AddFrameDrawCount(kDraw_Primitives, 1);
    counters->AddFrameDrawCount(kDraw_Triangles, triangles);
    counters->AddFrameDrawCount(kDraw_Vertices, vertices);
    counters->AddCategoryDrawCount(block, 1, kDraw_Primitives);
    counters->AddCategoryDrawCount(block, triangles, kDraw_Triangles);
    counters->AddCategoryDrawCount(block, vertices, kDraw_Vertices);
}
