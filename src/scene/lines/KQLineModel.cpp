/*
 * Holds world-space vertices and a separate table of index pairs, and draws the vertices as a line
 * list. Draw sets the transform, render states and shaders, then DrawLines copies the vertices
 * into a scratch array, submits them and updates the counters. Drawing takes the vertices in array
 * order and doesn't read the table, so SetLine leaves the picture unchanged.
 */
#include "scene/lines/KQLineModel.h"

#include <new>

#include "core/debug/KQAssert.h"
#include "core/memory/KQMemoryLog.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/gfx/GfxTypes.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/shader/KQCoreShader.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQShaderJoin.h"

KQLineModel::KQLineModel() : KQVertexModel(kMemoryBlock_None, kObjectType_LineModel) {}

KQLineModel::~KQLineModel() = default;

void KQLineModel::SetVertexPosition(std::uint32_t i, const KQVector3& position) { mVertices.SetPosition(i, position); }

void KQLineModel::SetLine(std::uint32_t k, std::uint32_t a, std::uint32_t b) {
    if (!KQVERIFY(k < mLines.Size()) || !CheckIndex(a) || !CheckIndex(b)) return;
    mLines[k] = KQLineRecord{a, b};
}

void KQLineModel::SetNumberOfVertices(std::uint32_t count) { mVertices.Resize(count, "KQLineModel mNumberOfVertices increasing - Danger"); }

void KQLineModel::SetNumberOfLines(std::uint32_t count) {
    // Compares with the last count set, so going 10, 4, 6 clears the ten records and leaves six
    // zeroed ones.
    if (count >= mNumberOfLines) {
        if (mLines.Size() != 0) {
            mLines.Clear();
            if (KQIsMemoryLogOn()) KQWriteMemoryLogLine("KQLineModel mNumberOfLines increasing - Damger");
        }
        // If the table can't be sized, the count becomes 0 rather than promising records that
        // don't exist.
        if (!mLines.SetSize(count)) count = 0;
        for (KQLineRecord& line : mLines) line = KQLineRecord{};
    }
    mNumberOfLines = count;
}

void KQLineModel::Draw(KQCamera* camera) {
    if (!camera) return;
    // The vertices are in world space already.
    KQSetSceneObjectTransform(KQMatrix(), KQTransform(), *camera);
    ApplyBlendState(mBlendState);
    ApplyAlphaTestState(mAlphaTestState);
    ApplyDepthState(mDepthState);
    ApplyTextureStage(0, mTextureStage);
    KQ_FAIL_ASSERT(SelectUnlitPixelShader(mTextureStage.GetSurface().Get()));
    SetPointVertexProgram();
    DrawLines();
}

void KQLineModel::DrawLines() {
    // Rounds down: 7 vertices give 3 lines, though the seventh is still copied and counted below.
    const std::uint32_t lines = mVertices.Count() / 2;
    // Grows only: a frame's draw allocates nothing once the largest count was drawn.
    if (!mScratch.Resize(mVertices.Count())) return;
    for (std::uint32_t i = 0; i < mVertices.Count(); ++i) {
        const KQVertex& v = mVertices[i];
        // Field order must match the position, diffuse, texture-coordinate layout selected below.
        mScratch[i] = LineVertex{v.position.x, v.position.y, v.position.z, v.packedColor, v.uv[0].x, v.uv[0].y};
    }
    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1));
        if (lines != 0) {
            KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimLineList, lines, mScratch.Ptr(), sizeof(LineVertex)));
        }
    }
    TavPerfCounters* counters = TavPerfCounters::Get();
    const std::int32_t vertices = static_cast<std::int32_t>(mVertices.Count());
    // Counted even without a device or a complete line.
    counters->AddFrameDrawCount(kDraw_Primitives, 1);
    counters->AddFrameDrawCount(kDraw_Vertices, vertices);
    counters->AddCategoryDrawCount(GetMemoryBlock(), 1, kDraw_Primitives);
    counters->AddCategoryDrawCount(GetMemoryBlock(), vertices, kDraw_Vertices);
}
