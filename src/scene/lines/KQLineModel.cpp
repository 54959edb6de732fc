#include "scene/lines/KQLineModel.h"

#include <new>

#include "core/debug/KQAssert.h"
#include "core/memory/KQMemoryLog.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/gfx/GfxTypes.h"
#include "render/KQDeviceCheck.h"
#include "render/KQSavedRenderState.h"
#include "render/shader/KQCoreShader.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQShaderJoin.h"

KQLineModel::KQLineModel() : KQBaseObject(kMemoryBlock_None, kObjectType_LineModel) { mTextureStage.SetAddressMode(3); }

KQLineModel::~KQLineModel() { delete[] mVertices; }

bool KQLineModel::CheckIndex(std::uint32_t i) const { return KQVERIFY(i < mNumberOfVertices); }

KQColor KQLineModel::GetColor(std::uint32_t i) const { return CheckIndex(i) ? mVertices[i].color : KQColor(); }

void KQLineModel::SetAllColors(const KQColor& color) {
    const std::uint32_t packed = KQPackColor(color);
    for (std::uint32_t i = 0; i < mNumberOfVertices; ++i) {
        mVertices[i].color = color;
        mVertices[i].packedColor = packed;
    }
}

void KQLineModel::SetColor(std::uint32_t i, const KQColor& color) {
    if (!CheckIndex(i)) return;
    mVertices[i].color = color;
    mVertices[i].packedColor = KQPackColor(color);
}

std::uint32_t KQLineModel::GetPackedColor(std::uint32_t i) const { return CheckIndex(i) ? mVertices[i].packedColor : 0u; }

void KQLineModel::SetAllPackedColors(std::uint32_t packed) {
    for (std::uint32_t i = 0; i < mNumberOfVertices; ++i) mVertices[i].packedColor = packed;
}

void KQLineModel::SetPackedColor(std::uint32_t i, std::uint32_t packed) {
    if (CheckIndex(i)) mVertices[i].packedColor = packed;
}

void KQLineModel::SetTexCoord(std::uint32_t i, float u, float v, std::uint32_t set) {
    if (!KQVERIFY(set <= 1) || !CheckIndex(i)) return;
    mVertices[i].uv[set] = KQVector2(u, v);
}

void KQLineModel::SetTexCoord(std::uint32_t i, const KQVector2& uv, std::uint32_t set) { SetTexCoord(i, uv.x, uv.y, set); }

KQVector3 KQLineModel::GetNormal(std::uint32_t i) const {
    return CheckIndex(i) ? mVertices[i].normal : KQVector3(0.0f, 0.0f, 0.0f);
}

void KQLineModel::SetNormal(std::uint32_t i, const KQVector3& normal) {
    if (CheckIndex(i)) mVertices[i].normal = normal;
}

void KQLineModel::SetVertexPosition(std::uint32_t i, const KQVector3& position) {
    if (CheckIndex(i)) mVertices[i].position = position;
}

void KQLineModel::SetLine(std::uint32_t k, std::uint32_t a, std::uint32_t b) {
    if (!KQVERIFY(k < mLines.Size()) || !CheckIndex(a) || !CheckIndex(b)) return;
    mLines[k] = KQLineRecord{a, b};
}

void KQLineModel::ComputeBoundingSphere() {
    if (!mVertices || mNumberOfVertices == 0) {
        mBoundingSphere = KQBoundingSphere();
        return;
    }
    mBoundingSphere.FromPoints(static_cast<int>(mNumberOfVertices), &mVertices[0].position,
                               static_cast<int>(sizeof(KQVertex)));
}

void KQLineModel::SetNumberOfVertices(std::uint32_t count) {
    if (count >= mNumberOfVertices) {
        const bool hadVertices = mVertices != nullptr;
        delete[] mVertices;
        mVertices = nullptr;
        mNumberOfVertices = 0;
        if (hadVertices && KQIsMemoryLogOn()) KQWriteMemoryLogLine("KQLineModel mNumberOfVertices increasing - Danger");
        if (count != 0) {
            mVertices = new (std::nothrow) KQVertex[count];
            if (!KQVERIFY(mVertices != nullptr)) return;
        }
    }
    mNumberOfVertices = count;
    for (std::uint32_t i = 0; i < count; ++i) mVertices[i].index = i;
    SetAllColors(KQColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void KQLineModel::SetNumberOfLines(std::uint32_t count) {
    if (count >= mNumberOfLines) {
        if (mLines.Size() != 0) {
            mLines.Clear();
            if (KQIsMemoryLogOn()) KQWriteMemoryLogLine("KQLineModel mNumberOfLines increasing - Damger");
        }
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
    const std::uint32_t lines = mNumberOfVertices / 2;
    // Grows only: a frame's draw allocates nothing once the largest count was drawn.
    if (!mScratch.Resize(mNumberOfVertices)) return;
    for (std::uint32_t i = 0; i < mNumberOfVertices; ++i) {
        const KQVertex& v = mVertices[i];
        mScratch[i] = LineVertex{v.position.x, v.position.y, v.position.z, v.packedColor, v.uv[0].x, v.uv[0].y};
    }
    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        KQ_FAIL_ASSERT(device->SetVertexShader(plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1));
        if (lines != 0) {
            KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimLineList, lines, mScratch.Ptr(), sizeof(LineVertex)));
        }
    }
    TavPerfCounters* counters = TavPerfCounters::Get();
    const std::int32_t vertices = static_cast<std::int32_t>(mNumberOfVertices);
    counters->AddFrameDrawCount(kDraw_Primitives, 1);
    counters->AddFrameDrawCount(kDraw_Vertices, vertices);
    counters->AddCategoryDrawCount(GetMemoryBlock(), 1, kDraw_Primitives);
    counters->AddCategoryDrawCount(GetMemoryBlock(), vertices, kDraw_Vertices);
}
