/*
 * Turns a list of world-space points into camera-facing squares and draws them in one call. Draw
 * applies the model's own blend, alpha-test, depth and texture records, picks shaders and fog from
 * the blend factors, then lets DrawPoints expand each point into six vertices and submit them.
 * Size, rotation and frame are read from the points at that moment, so they must be set before
 * Draw, or before the accumulator calls DrawAccumulated for a deferred model.
 */
#include "scene/model/KQPointModel.h"

#include <cmath>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/math/KQSinCos.h"
#include "core/memory/KQMemoryLog.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/gfx/GfxTypes.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/KQSavedRenderState.h"
#include "render/KQSceneShaderSettings.h"
#include "render/shader/KQCoreShader.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQShaderJoin.h"

namespace {

// The mode must be 0 as well: a state with the right factors but another mode does not match.
bool IsState(const KQBlendState& state, std::uint32_t source, std::uint32_t destination) {
    return state.mode == 0 && state.source == source && state.destination == destination;
}

// Blend factor codes.
constexpr std::uint32_t kZero = 0, kOne = 1, kDestinationColor = 6;

}  // namespace

KQPointModel::KQPointModel() : KQVertexModel(kMemoryBlock_None, kObjectType_PointModel) {}

KQPointModel::~KQPointModel() = default;

void KQPointModel::SetNumberOfVertices(std::uint32_t count) { mVertices.Resize(count, "KQPointModel mNumberOfVertices increasing - Danger"); }

// Reaches every vertex held, including those past mNumberOfPoints that are not drawn.
void KQPointModel::SetAllSizes(float size) {
    for (std::uint32_t i = 0; i < mVertices.Count(); ++i) mVertices[i].size = size;
}

void KQPointModel::SetGridTexture(bool grid, std::int32_t frames) {
    mGridFrames = grid && frames > 0 ? frames : 0;
    // Finds the smallest square that holds the frames: for 10 frames, 3 * 3 = 9 is too few, so the
    // side becomes 4. With no frames it stays 0, which marks the grid as off.
    mGridSide = 0;
    while (mGridFrames > 0 && mGridSide * mGridSide < static_cast<std::uint32_t>(mGridFrames)) ++mGridSide;
}

KQVector2 KQPointModel::GridTexCoord(const KQPointVertex& point, float u, float v) const {
    if (mGridSide == 0) return KQVector2(u, v);
    // A NaN or negative frame shows the first, one past the grid the last.
    const float last = static_cast<float>(mGridFrames - 1);
    const float f = point.frame > 0.0f ? (point.frame < last ? point.frame : last) : 0.0f;
    // The fraction is dropped. With 10 frames (side 4), frame 6.7 becomes 6, which is column 2,
    // row 1, so corner (0, 0) maps to (0.5, 0.25).
    const std::uint32_t frame = static_cast<std::uint32_t>(f);
    const float cell = 1.0f / static_cast<float>(mGridSide);
    return KQVector2((static_cast<float>(frame % mGridSide) + u) * cell, (static_cast<float>(frame / mGridSide) + v) * cell);
}

// The sine and cosine are worked out once here because RotateCorner reads only them. Writing the
// rotation field directly would not turn the sprite.
void KQPointModel::SetRotation(std::uint32_t i, float angle) {
    if (!CheckIndex(i)) return;
    mVertices[i].rotation = angle;
    KQSinCos(angle, mVertices[i].rotationSin, mVertices[i].rotationCos);
}

void KQPointModel::SetSurface(const KQComPtr<IKQSurface>& surface, std::uint32_t stageMode) {
    mTextureStage.SetSurface(surface);
    mTextureStage.SetAddressMode(stageMode);
}

void KQPointModel::SetDepthState(KQDepthTest enable, KQCompare comparison, KQDepthWrite write,
                                 std::uint32_t reserved0, std::uint32_t reserved1) {
    mDepthState = KQDepthState{enable, comparison, write, reserved0, reserved1};
}

// Turns from x towards y: at a quarter turn (cosine 0, sine 1) the corner (1, 0) becomes (0, 1).
KQVector2 KQPointModel::RotateCorner(const KQPointVertex& point, float x, float y) {
    return KQVector2(x * point.rotationCos - y * point.rotationSin, x * point.rotationSin + y * point.rotationCos);
}

void KQPointModel::DrawAccumulated(KQCamera* camera, const KQAccumulatedObject&) { Draw(camera); }

void KQPointModel::Draw(KQCamera* camera) {
    if (!camera) return;
    // The points are in world space already.
    KQSetSceneObjectTransform(KQMatrix(), KQTransform(), *camera);
    ApplyBlendState(mBlendState);
    ApplyAlphaTestState(mAlphaTestState);
    ApplyDepthState(mDepthState);
    ApplyTextureStage(0, mTextureStage);
    IKQSurface* texture = mTextureStage.GetSurface().Get();

    // Copied before a branch below replaces the fog colour, so that it can be put back after the
    // draw.
    const KQColor fogColour = gFogColor;
    // One/one adds the sprite to the picture, so black changes nothing; destination colour/zero
    // multiplies the picture by the sprite, so white changes nothing.
    const bool additive = IsState(mBlendState, kOne, kOne);
    const bool multiplicative = IsState(mBlendState, kDestinationColor, kZero);
    // Declared outside the else branch so that both objects still exist while DrawPoints runs.
    KQSavedRenderState fog, specular;
    if (additive || multiplicative) {
        // Fog fades the sprite towards what leaves the picture beneath unchanged.
        SetFogColor(additive ? KQColor(0.0f, 0.0f, 0.0f, 1.0f) : KQColor(1.0f, 1.0f, 1.0f, 1.0f));
        KQ_FAIL_ASSERT(additive ? SelectPointPixelShaderA(texture) : SelectPointPixelShaderB(texture));
        SetPointVertexProgram();
    } else {
        fog.Set(plat::kRS_FogEnable, 0);
        specular.Set(plat::kRS_SpecularEnable, 1);
        KQ_FAIL_ASSERT(SelectPointPixelShaderC(texture));
        SetDefaultVertexProgram();
    }
    DrawPoints(camera);
    if (additive || multiplicative) SetFogColor(fogColour);
}

void KQPointModel::DrawPoints(KQCamera* camera) {
    const KQVector3& right = camera->GetRight();
    const KQVector3& up = camera->GetUp();
    // A model asked to draw more points than it holds draws the ones it holds.
    const std::uint32_t count = mNumberOfPoints < mVertices.Count() ? mNumberOfPoints : mVertices.Count();
    // Six vertices a sprite, as the triangles are not indexed. Shrinking a vector keeps its
    // storage, so only a new highest count can allocate.
    mSprites.resize(static_cast<std::size_t>(count) * 6);
    // Each row is x, y, u, v. The top edge (y = 1) takes v = 0, as texture rows run downwards. The
    // two triangles share the corners (-1, -1) and (1, 1).
    static const float kCorners[6][4] = {
        {-1, -1, 0, 1}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0},
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        const KQPointVertex& point = mVertices[i];
        const float h = point.size;
        for (int c = 0; c < 6; ++c) {
            const KQVector2 corner = RotateCorner(point, kCorners[c][0] * h, kCorners[c][1] * h);
            // Offsets along the camera's right and up vectors keep the square parallel to the view
            // plane wherever the point lies.
            const KQVector3 p = point.position + right * corner.x + up * corner.y;
            const KQVector2 uv = mGridSide != 0 ? GridTexCoord(point, kCorners[c][2], kCorners[c][3])
                                                : KQVector2(kCorners[c][2], kCorners[c][3]);
            mSprites[static_cast<std::size_t>(i) * 6 + static_cast<std::size_t>(c)] =
                SpriteVertex{p.x, p.y, p.z, point.packedColor, uv.x, uv.y};
        }
    }
    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        // The format must match the layout of SpriteVertex: position, packed colour, one texture
        // coordinate pair.
        KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1));
        if (count != 0) {
            // The call takes triangles, not vertices: 10 points give 20 triangles read from 60
            // vertices.
            KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimTriangleList, count * 2, mSprites.data(),
                                                   sizeof(SpriteVertex)));
        }
    }
    TavPerfCounters* counters = TavPerfCounters::Get();
    const std::int32_t vertices = static_cast<std::int32_t>(mVertices.Count());
    counters->AddFrameDrawCount(kDraw_Primitives, 1);
    counters->AddFrameDrawCount(kDraw_Vertices, vertices);
    counters->AddCategoryDrawCount(GetMemoryBlock(), 1, kDraw_Primitives);
    counters->AddCategoryDrawCount(GetMemoryBlock(), vertices, kDraw_Vertices);
}
