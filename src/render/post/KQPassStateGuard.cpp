/*
 * Reads a fixed list of render states and texture stage states when constructed and writes them
 * back when destroyed, so one local object brackets a whole pass. Both halves walk the same two
 * tables, and a table index is also the index into the saved arrays. Textures, render target,
 * viewport and shaders are not in the tables, so the pass itself has to deal with those.
 */
#include "render/post/KQPassStateGuard.h"

#include "render/KQRenderDevice.h"

namespace {

constexpr std::uint32_t kGuardedRenderStates[] = {
    plat::kRS_FogEnable,        plat::kRS_ZEnable,         plat::kRS_ZFunc,
    plat::kRS_ZWriteEnable,     plat::kRS_AlphaTestEnable, plat::kRS_AlphaFunc,
    plat::kRS_AlphaRef,         plat::kRS_AlphaBlendEnable, plat::kRS_SrcBlend,
    plat::kRS_DestBlend,        plat::kRS_CullMode,        plat::kRS_ColorWriteEnable,
    plat::kRS_SolidOffsetEnable, plat::kRS_PolygonOffsetZOffset, plat::kRS_PolygonOffsetZSlopeScale,
    plat::kRS_ShadowFunc};
constexpr std::uint32_t kGuardedStageStates[] = {plat::kTSS_AddressU,  plat::kTSS_AddressV,  plat::kTSS_AddressW,
                                                 plat::kTSS_MinFilter, plat::kTSS_MagFilter, plat::kTSS_MipFilter,
                                                 plat::kTSS_BorderColor, plat::kTSS_MipMapLodBias,
                                                 plat::kTSS_MaxAnisotropy};

}  // namespace

KQPassStateGuard::KQPassStateGuard() : mDevice(KQGetRenderDevice()) {
    // The loops below are bounded by the header's counts, so a table that grows or shrinks without
    // them stops the build.
    static_assert(sizeof kGuardedRenderStates / sizeof kGuardedRenderStates[0] == kRenderStateCount);
    static_assert(sizeof kGuardedStageStates / sizeof kGuardedStageStates[0] == kStageStateCount);
    if (!mDevice) return;
    for (std::uint32_t i = 0; i < kRenderStateCount; ++i) mRenderStates[i] = mDevice->GetRenderState(kGuardedRenderStates[i]);
    for (std::uint32_t stage = 0; stage < plat::kGfxStageCount; ++stage) {
        for (std::uint32_t i = 0; i < kStageStateCount; ++i)
            mStageStates[stage][i] = mDevice->GetTextureStageState(stage, kGuardedStageStates[i]);
    }
}

KQPassStateGuard::~KQPassStateGuard() {
    // The device may have gone while the pass ran (it never does in a frame); only the one
    // it started with is restored.
    if (!mDevice || mDevice != KQGetRenderDevice()) return;
    // The test comes before the decrement, so the unsigned index runs 3, 2, 1, 0 and stops.
    for (std::uint32_t stage = plat::kGfxStageCount; stage-- > 0;) {
        for (std::uint32_t i = kStageStateCount; i-- > 0;) {
            // Only a value the pass left different is written, which spares needless state
            // changes.
            if (mDevice->GetTextureStageState(stage, kGuardedStageStates[i]) != mStageStates[stage][i])
                mDevice->SetTextureStageState(stage, kGuardedStageStates[i], mStageStates[stage][i]);
        }
    }
    for (std::uint32_t i = kRenderStateCount; i-- > 0;) {
        if (mDevice->GetRenderState(kGuardedRenderStates[i]) != mRenderStates[i])
            mDevice->SetRenderState(kGuardedRenderStates[i], mRenderStates[i]);
    }
}
