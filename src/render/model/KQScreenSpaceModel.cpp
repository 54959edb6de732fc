/*
 * Keeps screen-space triangles in normalised coordinates and turns them into pixel-space device
 * vertices at draw time. Owners size the vertex and face arrays first, since the setters ignore
 * indices past the vertex count, then fill quads and faces. Draw applies the model's state records
 * and calls DrawFaces, which expands the indexed faces into a plain triangle list in a reused
 * buffer. Colours exist twice, as floats and packed; only the packed form reaches the device.
 */
#include "render/model/KQScreenSpaceModel.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/debug/KQAssertText.h"
#include "core/memory/KQMemoryLog.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/gfx/GfxDevice.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"

namespace {

// One vertex as the device's immediate draws take it: screen position with reciprocal w,
// packed diffuse colour, one texture coordinate pair.
struct DeviceVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u, v;
};
// Tells the device how to read DeviceVertex, so the flags and the struct's fields must change
// together: position with rhw, then diffuse, then one coordinate pair.
constexpr std::uint32_t kDeviceFormat = plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfTex1;

// Replaces the top byte and keeps the colour bits. Alpha 0.5 scales to 127.5, which rounds to 128
// in the default rounding mode, so 0xFFFFFFFF becomes 0x80FFFFFF; alpha 2.0 gives 510 and is held
// to 255.
std::uint32_t WithAlpha(std::uint32_t packed, float alpha) {
    long a = std::lrint(static_cast<double>(alpha) * 255.0);
    a = a < 0 ? 0 : (a > 255 ? 255 : a);
    return (packed & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a) << 24);
}

}  // namespace

KQScreenSpaceModel::KQScreenSpaceModel() {
    mBlendState = KQBlendState{kBlend_Off, kBlendFactor_SrcAlpha, kBlendFactor_InvSrcAlpha};
    mAlphaTestState = KQAlphaTestState{kAlphaTest_Off, kCompare_GreaterEqual, 0};
    mDepthState = KQDepthState{kDepth_On, kCompare_LessEqual, kDepthWrite_On, 0, 0};
    mTextureStage.SetAddressMode(kAddress_Clamp);
    mTextureStage.SetFilterMode(kFilter_Point);
}

// This number is only stored: faces refer to vertices by array position, so changing it does not
// alter what is drawn.
std::int32_t KQScreenSpaceModel::GetVertexIndex(std::uint32_t i) const { return Valid(i) ? mVertices[i].index : 0; }
void KQScreenSpaceModel::SetVertexIndex(std::uint32_t i, std::int32_t value) {
    if (Valid(i)) mVertices[i].index = value;
}
KQColor KQScreenSpaceModel::GetVertexColor(std::uint32_t i) const { return Valid(i) ? mVertices[i].color : KQColor(); }

void KQScreenSpaceModel::SetColor(const KQColor& color) {
    const std::uint32_t packed = color.ToARGB();
    for (std::uint32_t i = 0; i < mNumberOfVertices; ++i) {
        mVertices[i].color = color;
        mVertices[i].packedColor = packed;
    }
}

void KQScreenSpaceModel::SetVertexColor(std::uint32_t i, const KQColor& color) {
    if (!Valid(i)) return;
    mVertices[i].color = color;
    mVertices[i].packedColor = color.ToARGB();
}

std::uint32_t KQScreenSpaceModel::GetVertexPackedColor(std::uint32_t i) const {
    return Valid(i) ? mVertices[i].packedColor : 0;
}
// Leaves the float colours alone, so GetVertexColor still returns the earlier value while the
// model draws with this one.
void KQScreenSpaceModel::SetPackedColor(std::uint32_t value) {
    for (std::uint32_t i = 0; i < mNumberOfVertices; ++i) mVertices[i].packedColor = value;
}
void KQScreenSpaceModel::SetVertexPackedColor(std::uint32_t i, std::uint32_t value) {
    if (Valid(i)) mVertices[i].packedColor = value;
}

void KQScreenSpaceModel::SetVertexTexCoord(std::uint32_t i, float u, float v, std::uint32_t set) {
    SetVertexTexCoord(i, KQVector2(u, v), set);
}
void KQScreenSpaceModel::SetVertexTexCoord(std::uint32_t i, const KQVector2& uv, std::uint32_t set) {
    KQASSERT_TEXT(set <= 1, "set <= 1");
    // Checked again after the assertion, so that a bad set is not written even if execution
    // continues past it.
    if (set > 1 || !Valid(i)) return;
    mVertices[i].texCoord[set] = uv;
}

KQVector3 KQScreenSpaceModel::GetVertexVector(std::uint32_t i) const {
    return Valid(i) ? mVertices[i].vector : KQVector3(0.0f, 0.0f, 0.0f);
}
void KQScreenSpaceModel::SetVertexVector(std::uint32_t i, const KQVector3& vector) {
    if (Valid(i)) mVertices[i].vector = vector;
}

// A smaller count leaves mVertices longer than mNumberOfVertices, which is why Valid tests the
// count and not the array size. Kept vertices retain their positions and texture coordinates; only
// index and colour are reset. An equal count takes the rebuilding path, so repeating a call wipes
// the vertices.
void KQScreenSpaceModel::SetVertexCount(std::uint32_t count) {
    if (count >= mNumberOfVertices) {
        if (!mVertices.empty()) {
            // Emptying and shrinking first lets the old block go before the new one is allocated,
            // instead of needing both at once.
            mVertices.clear();
            mVertices.shrink_to_fit();
            KQWriteMemoryLogLine("KQScreenSpaceModel mNumberOfVertices increasing - Danger");
        }
        mVertices.assign(count, KQScreenVertex());
    }
    // Must be set before SetColor, which loops up to this count.
    mNumberOfVertices = count;
    for (std::uint32_t i = 0; i < count; ++i) mVertices[i].index = static_cast<std::int32_t>(i);
    SetColor(KQColor(1.0f, 1.0f, 1.0f, 1.0f));
    mActiveVertexCount = count;
}

// Here the array size itself is the count. Shrinking keeps the first faces, while an equal or
// larger count resets them all to vertex 0, which yields triangles without area until indices are
// set.
void KQScreenSpaceModel::SetFaceCount(std::uint32_t count) {
    if (count < mFaces.size()) {
        mFaces.resize(count);
    } else {
        if (!mFaces.empty()) {
            mFaces.clear();
            mFaces.shrink_to_fit();
            KQWriteMemoryLogLine("KQScreenSpaceModel mScreenFaceArray.Size() increasing - Damger");
        }
        mFaces.assign(count, KQScreenFace());
    }
    mActiveFaceCount = static_cast<std::uint32_t>(mFaces.size());
}

void KQScreenSpaceModel::BuildQuadFaces() {
    const std::uint32_t groups = mNumberOfVertices / 4;
    // Both triangles of a quad must fit, so with eight vertices and three faces only the first
    // quad is built. Group 1 fills faces 2 and 3 with (6, 7, 4) and (7, 5, 4), matching the corner
    // order of SetQuadPositions.
    for (std::uint32_t i = 0; i < groups && i * 2 + 1 < mFaces.size(); ++i) {
        mFaces[i * 2] = KQScreenFace{{4 * i + 2, 4 * i + 3, 4 * i}};
        mFaces[i * 2 + 1] = KQScreenFace{{4 * i + 3, 4 * i + 1, 4 * i}};
    }
}

void KQScreenSpaceModel::SetQuadPositions(std::uint32_t first, const KQScreenRectF& r, float z) {
    // first is a vertex index, so the second quad starts at 4. Subtracting instead of testing
    // first + 4 avoids wrap-around for a huge first. With eight vertices, 4 passes and 5 does
    // nothing.
    if (first > mNumberOfVertices || mNumberOfVertices - first < 4) return;
    mVertices[first].position = KQVector3(r.left, r.top, z);
    mVertices[first + 1].position = KQVector3(r.right, r.top, z);
    mVertices[first + 2].position = KQVector3(r.left, r.bottom, z);
    mVertices[first + 3].position = KQVector3(r.right, r.bottom, z);
}

// Uses the same corner order as SetQuadPositions, so the picture's top left lands on the
// rectangle's top left. Only set 0 is written, the one DrawFaces sends.
void KQScreenSpaceModel::SetQuadTexCoords(std::uint32_t first, const KQScreenRectF& uv) {
    if (first > mNumberOfVertices || mNumberOfVertices - first < 4) return;
    mVertices[first].texCoord[0] = KQVector2(uv.left, uv.top);
    mVertices[first + 1].texCoord[0] = KQVector2(uv.right, uv.top);
    mVertices[first + 2].texCoord[0] = KQVector2(uv.left, uv.bottom);
    mVertices[first + 3].texCoord[0] = KQVector2(uv.right, uv.bottom);
}

void KQScreenSpaceModel::SetQuadColor(std::uint32_t first, const KQColor& color) {
    if (first > mNumberOfVertices || mNumberOfVertices - first < 4) return;
    for (std::uint32_t i = first; i < first + 4; ++i) SetVertexColor(i, color);
}

void KQScreenSpaceModel::SetQuadAlpha(std::uint32_t first, float alpha) {
    if (first > mNumberOfVertices || mNumberOfVertices - first < 4) return;
    for (std::uint32_t i = first; i < first + 4; ++i) {
        // The float keeps alpha as given, while the packed byte is held to 0-255. The packed
        // colour bits survive, even those set through SetPackedColor.
        mVertices[i].color.a = alpha;
        mVertices[i].packedColor = WithAlpha(mVertices[i].packedColor, alpha);
    }
}

void KQScreenSpaceModel::SetVertexPosition(std::uint32_t i, const KQVector3& position) {
    if (Valid(i)) mVertices[i].position = position;
}
KQVector3 KQScreenSpaceModel::GetVertexPosition(std::uint32_t i) const {
    return Valid(i) ? mVertices[i].position : KQVector3(0.0f, 0.0f, 0.0f);
}

// Exact for active vertices within 0..1. At x 1.2 to 1.5, minX stays 1.0, so FlipHorizontal moves
// the model to 1.0 to 1.3. With no active vertices the minimum stays above the maximum.
void KQScreenSpaceModel::Bounds(float& minX, float& maxX, float& minY, float& maxY) const {
    minX = minY = 1.0f;
    maxX = maxY = 0.0f;
    for (std::uint32_t i = 0; i < mActiveVertexCount; ++i) {
        const KQVector3& p = mVertices[i].position;
        if (p.x < minX) minX = p.x;
        if (p.x > maxX) maxX = p.x;
        if (p.y < minY) minY = p.y;
        if (p.y > maxY) maxY = p.y;
    }
}

void KQScreenSpaceModel::FlipHorizontal() {
    float minX, maxX, minY, maxY;
    Bounds(minX, maxX, minY, maxY);
    // Mirrors about the centre: with bounds 0.2 and 0.6, 0.2 becomes 0.6 and the reverse. Texture
    // coordinates travel with their vertices, so the picture is mirrored too. A later
    // SetQuadPositions overwrites the flip.
    for (std::uint32_t i = 0; i < mActiveVertexCount; ++i) mVertices[i].position.x = (minX + maxX) - mVertices[i].position.x;
}

void KQScreenSpaceModel::FlipVertical() {
    float minX, maxX, minY, maxY;
    Bounds(minX, maxX, minY, maxY);
    for (std::uint32_t i = 0; i < mActiveVertexCount; ++i) mVertices[i].position.y = (minY + maxY) - mVertices[i].position.y;
}

void KQScreenSpaceModel::ScaleX(float factor, float pivot) {
    for (std::uint32_t i = 0; i < mActiveVertexCount; ++i) {
        float& x = mVertices[i].position.x;
        // Factor 1 changes nothing and 0 collapses the model onto the pivot. With factor 2 and
        // pivot 0.5, 0.6 moves to 0.7.
        x = x + (pivot - x) * (1.0f - factor);
    }
}

void KQScreenSpaceModel::ScaleY(float factor, float pivot) {
    for (std::uint32_t i = 0; i < mActiveVertexCount; ++i) {
        float& y = mVertices[i].position.y;
        y = y + (pivot - y) * (1.0f - factor);
    }
}

float KQScreenSpaceModel::ScreenAspect() {
    const KQRenderer* renderer = KQRenderer::Get();
    // The height test also guards the division below.
    if (!renderer || renderer->GetScreenHeight() == 0) return 640.0f / 480.0f;
    return static_cast<float>(renderer->GetScreenWidth()) / static_cast<float>(renderer->GetScreenHeight());
}

void KQScreenSpaceModel::Rotate(bool clockwise) {
    float minX, maxX, minY, maxY;
    Bounds(minX, maxX, minY, maxY);
    const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
    const float aspect = ScreenAspect();
    for (std::uint32_t i = 0; i < mActiveVertexCount; ++i) {
        KQVector3& p = mVertices[i].position;
        // One unit of x spans the screen's width and one of y its height, so an offset must be
        // rescaled when it changes axis. On 640 x 480, dx 0.3 is 192 pixels and becomes 0.4 of the
        // height, again 192. Both offsets are taken before p is written.
        const float dx = (p.x - cx) * aspect;
        const float dy = (p.y - cy) / aspect;
        // With y pointing down, a point right of the centre must move below it to turn clockwise,
        // hence cy + dx.
        p.x = clockwise ? cx - dy : cx + dy;
        p.y = clockwise ? cy + dx : cy - dx;
    }
}

void KQScreenSpaceModel::RotateClockwise() { Rotate(true); }
void KQScreenSpaceModel::RotateCounterClockwise() { Rotate(false); }

void KQScreenSpaceModel::Draw() {
    ApplyBlendState(mBlendState);
    ApplyAlphaTestState(mAlphaTestState);
    ApplyDepthState(mDepthState);
    plat::GfxDevice* device = KQGetRenderDevice();
    if (device) {
        // Stage 0 gets the model's surface or none; textured faces show the texture times
        // the vertex colour, untextured ones the vertex colour.
        const bool textured = mTextureStage.GetSurface() != nullptr;
        if (textured) {
            ApplyTextureStage(0, mTextureStage);
        } else {
            device->SetTexture(0, nullptr);
        }
        // These are named objects so that they last until the return, past DrawFaces; as
        // temporaries they would be destroyed before anything was drawn.
        KQSavedTextureStageState colorOp(0, plat::kTSS_ColorOp, textured ? plat::kTopModulate : plat::kTopSelectArg2);
        KQSavedTextureStageState colorArg1(0, plat::kTSS_ColorArg1, plat::kTaTexture);
        KQSavedTextureStageState colorArg2(0, plat::kTSS_ColorArg2, plat::kTaDiffuse);
        KQSavedTextureStageState alphaOp(0, plat::kTSS_AlphaOp, textured ? plat::kTopModulate : plat::kTopSelectArg2);
        KQSavedTextureStageState alphaArg1(0, plat::kTSS_AlphaArg1, plat::kTaTexture);
        KQSavedTextureStageState alphaArg2(0, plat::kTSS_AlphaArg2, plat::kTaDiffuse);
        DrawFaces();
        // Unbinds the surface so that it does not stay on stage 0 for whatever draws next.
        if (textured) device->SetTexture(0, nullptr);
        return;
    }
    // Without a device nothing is submitted, but DrawFaces still adds to the performance counters.
    DrawFaces();
}

void KQScreenSpaceModel::DrawFaces() {
    plat::GfxDevice* device = KQGetRenderDevice();
    const KQRenderer* renderer = KQRenderer::Get();
    const std::uint32_t faces = mActiveFaceCount < mFaces.size() ? mActiveFaceCount : static_cast<std::uint32_t>(mFaces.size());
    if (device && renderer && faces > 0) {
        const float width = static_cast<float>(renderer->GetScreenWidth());
        const float height = static_cast<float>(renderer->GetScreenHeight());
        // Sized for the case that no face is skipped: two faces need 6 vertices of 28 bytes, 168
        // in all. The pointer is taken after the resize, which may move the buffer.
        mScratch.resize(static_cast<std::size_t>(faces) * 3 * sizeof(DeviceVertex));
        std::uint32_t drawn = 0;
        auto* out = reinterpret_cast<DeviceVertex*>(mScratch.data());
        for (std::uint32_t f = 0; f < faces; ++f) {
            const KQScreenFace& face = mFaces[f];
            // A face naming a vertex past the array (the vertices shrank) is left out.
            if (!Valid(face.vertex[0]) || !Valid(face.vertex[1]) || !Valid(face.vertex[2])) continue;
            // First, third, second: the faces' corners in the device's winding.
            for (std::uint32_t corner : {0u, 2u, 1u}) {
                // Positions scale to pixels here, so x 0.5 on a 640-wide screen becomes 320; z
                // passes through unchanged. A reciprocal w of 1 for every vertex keeps texture
                // mapping free of perspective.
                const KQScreenVertex& v = mVertices[face.vertex[corner]];
                *out++ = DeviceVertex{v.position.x * width, v.position.y * height, v.position.z, 1.0f, v.packedColor,
                                      v.texCoord[0].x, v.texCoord[0].y};
            }
            // out advances only for faces that are kept, so the vertices stay packed and drawn,
            // not faces, is the number to submit.
            ++drawn;
        }
        if (drawn > 0) {
            // The format must be set before the draw call, which reads the vertices from mScratch
            // with the stride of DeviceVertex.
            KQ_FAIL_ASSERT(device->SetVertexShader(kDeviceFormat));
            KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimTriangleList, drawn, mScratch.data(), sizeof(DeviceVertex)));
        }
    }
    TavPerfCounters* counters = TavPerfCounters::Get();
    // The counters receive the allocated totals, not the active or submitted ones, and are updated
    // even when nothing was drawn.
    const auto faceCount = static_cast<std::int32_t>(mFaces.size());
    const auto vertexCount = static_cast<std::int32_t>(mNumberOfVertices);
    counters->AddFrameDrawCount(kDraw_Models, 1);
    counters->AddFrameDrawCount(kDraw_Triangles, faceCount);
    counters->AddFrameDrawCount(kDraw_Vertices, vertexCount);
    // The same three figures are also booked under the model's memory block, which is 9 unless
    // SetMemoryBlock changed it.
    counters->AddCategoryDrawCount(mMemoryBlock, 1, kDraw_Models);
    counters->AddCategoryDrawCount(mMemoryBlock, faceCount, kDraw_Triangles);
    counters->AddCategoryDrawCount(mMemoryBlock, vertexCount, kDraw_Vertices);
}
