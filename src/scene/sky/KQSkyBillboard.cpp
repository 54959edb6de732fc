/*
 * Builds a flat quad around the origin once, then on each draw moves its corners into the world on
 * the CPU and hands them to the device as two unindexed triangles. The constructor fixes shape,
 * bounds, texture and render states; afterwards SetColor changes the colour, which Draw reads
 * afresh. The node's destructor deletes its model, so a billboard must come from new and belong to
 * one node only.
 */
#include "scene/sky/KQSkyBillboard.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "platform/gfx/GfxDevice.h"
#include "render/KQDeviceCheck.h"
#include "render/KQRenderDevice.h"
#include "render/KQRenderer.h"
#include "render/shader/KQCoreShader.h"
#include "render/shader/KQShaderConstants.h"
#include "scene/camera/KQCamera.h"
#include "scene/model/KQShaderJoin.h"
#include "scene/sky/KQSky.h"

namespace {

// The device reads Draw's raw vertex array by this format, so KQSkyVertex has to match it:
// position, then colour, then one pair of texture coordinates.
constexpr std::uint32_t kBillboardFormat = plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex1;

}  // namespace

KQSkyBillboard::KQSkyBillboard(float halfWidth, float halfHeight, std::int32_t axis, const char* textureName,
                               const KQColor& color)
    : KQModel(kMemoryBlock), mColor(color) {
    const float w = halfWidth;
    const float h = halfHeight;
    if (!KQVERIFY(axis >= 0 && axis <= 2)) axis = 0;
    switch (axis) {
        case 1:
            mCorners[0] = KQVector3(-w, 0.0f, -h);
            mCorners[1] = KQVector3(w, 0.0f, -h);
            mCorners[2] = KQVector3(w, 0.0f, h);
            mCorners[3] = KQVector3(-w, 0.0f, h);
            mNormal = KQVector3(0.0f, 1.0f, 0.0f);
            break;
        case 2:
            mCorners[0] = KQVector3(-w, -h, 0.0f);
            mCorners[1] = KQVector3(w, -h, 0.0f);
            mCorners[2] = KQVector3(w, h, 0.0f);
            mCorners[3] = KQVector3(-w, h, 0.0f);
            mNormal = KQVector3(0.0f, 0.0f, 1.0f);
            break;
        default:
            mCorners[0] = KQVector3(0.0f, -w, -h);
            mCorners[1] = KQVector3(0.0f, w, -h);
            mCorners[2] = KQVector3(0.0f, w, h);
            mCorners[3] = KQVector3(0.0f, -w, h);
            mNormal = KQVector3(1.0f, 0.0f, 0.0f);
            break;
    }
    // The two corners at -h take v = 1 and the two at +h take v = 0, so the first row of the image
    // lies along the +h edge.
    mTexCoords[0] = KQVector2(0.0f, 1.0f);
    mTexCoords[1] = KQVector2(1.0f, 1.0f);
    mTexCoords[2] = KQVector2(1.0f, 0.0f);
    mTexCoords[3] = KQVector2(0.0f, 0.0f);
    for (const KQVector3& corner : mCorners) mBox.AddPoint(corner);
    // The radius reaches the corners, not just the edges: half sizes of 4 and 4 give about 5.66.
    mSphere = KQBoundingSphere(KQVector3(0.0f, 0.0f, 0.0f), std::sqrt(w * w + h * h));

    if (KQRenderer::Get() && textureName) mSurface = KQRenderer::Get()->GetSurface(textureName, kMemoryBlock);
    if (mSurface.Get()) {
        // Additive: the flash adds its colour to what lies behind it.
        mTextured = true;
        mStage.Set(mSurface, kAddress_Wrap, 1.0f, 1.0f, 0.0f, 0.0f, kFilter_Trilinear);
        // The result is source * source + destination: a source channel of 0.5 adds 0.25 and a
        // black one adds nothing. Without a surface the blend stays off, as the member's default
        // has it.
        mBlend = KQBlendState{kBlend_On, kBlendFactor_SrcColor, kBlendFactor_One};
    }
    mDepth = KQDepthState{kDepth_Off, kCompare_LessEqual, kDepthWrite_Off, 0, 0};
}

KQSkyBillboardNode::~KQSkyBillboardNode() {
    KQSkyBillboard* billboard = GetBillboard();
    SetModel(nullptr);  // the node's reference back first
    // DecRefCount only counts down and never deletes, so the model has to be freed here.
    delete billboard;
}

bool KQSkyBillboard::FindHelperPoint(const KQString&, std::uint16_t& index) const {
    index = 0;
    return false;
}

bool KQSkyBillboard::FindHelperPointInName(const char*, std::uint16_t& index) const {
    index = 0;
    return false;
}

void KQSkyBillboard::Draw(KQCamera*, KQCamera* drawCamera, const KQTransform& worldTransform, const KQMatrix&,
                          std::uint32_t, const KQMatrix*) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device || !drawCamera) return;
    ApplyBlendState(mBlend);
    ApplyAlphaTestState(mAlphaTest);
    ApplyDepthState(mDepth);
    // The vertices below are already in world space, so the object transform is the identity;
    // passing worldTransform here as well would apply it twice.
    KQSetObjectTransform(KQMatrix(), KQTransform(), KQMakeShaderCamera(*drawCamera));
    KQSetTextureStage(KQShaderRegister::kStage0Coordinates, 0, mStage);
    SetSkyVertexProgram();
    SelectUnlitPixelShader(mSurface.Get());
    const std::uint32_t color = mColor.ToARGB();
    KQSkyVertex out[6];
    const int corners[6] = {2, 1, 0, 3, 2, 0};
    for (int i = 0; i < 6; ++i) {
        out[i].position = worldTransform.TransformPoint(mCorners[corners[i]]);
        out[i].color = color;
        out[i].texCoord = mTexCoords[corners[i]];
    }
    KQ_FAIL_ASSERT(device->SetVertexShader(kBillboardFormat));
    // The count is in triangles, not vertices: 2 triangles use the 6 entries of out.
    KQ_FAIL_ASSERT(device->DrawPrimitiveUP(plat::kPrimTriangleList, 2, out, sizeof(KQSkyVertex)));
    device->SetTexture(0, nullptr);
}
