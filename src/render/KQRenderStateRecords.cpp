/*
 * Turns the records' small codes into device values and sends them through KQSendRenderState. Each
 * applier fetches the device, does nothing without one, and then checks and sends its fields one
 * at a time. Depth records pass through one more step: while gForcedDepth is set, its record
 * stands in for the one given. KQForcedDepthState sets and restores that pointer, which makes a
 * chain of nested guards through mOuter.
 */
#include "render/KQRenderStateRecords.h"

#include "core/debug/KQAssert.h"
#include "platform/gfx/GfxTypes.h"
#include "render/KQDeviceShadow.h"
#include "render/KQRenderDevice.h"

namespace {

// Marks a code that has no device value; the appliers compare with it before they send anything.
constexpr std::uint32_t kNoValue = 0xFFFFFFFFu;

// The record of the innermost KQForcedDepthState (null: none lives).
const KQDepthState* gForcedDepth = nullptr;

// The comparison's device value; kNoValue outside 0-7.
std::uint32_t ComparisonValue(std::uint32_t code) { return code <= kCompare_Always ? plat::kCmpNever + code : kNoValue; }

}  // namespace

std::uint32_t KQBlendFactorValue(std::uint32_t code) {
    static const std::uint32_t kValues[] = {plat::kBlendZero,         plat::kBlendOne,         plat::kBlendSrcAlpha,
                                            plat::kBlendInvSrcAlpha,  plat::kBlendSrcColor,    plat::kBlendInvSrcColor,
                                            plat::kBlendDestColor,    plat::kBlendInvDestColor, plat::kBlendDestAlpha,
                                            plat::kBlendInvDestAlpha};
    // The code is the index, so the table must keep the order of KQBlendFactor: code 2 gives
    // plat::kBlendSrcAlpha, and code 10 is past the end and gives kNoValue.
    return code < sizeof kValues / sizeof kValues[0] ? kValues[code] : kNoValue;
}

void ApplyBlendState(const KQBlendState& state) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    if (state.mode <= 1) {
        // The record's sense is the reverse of the device's: mode 0 sends 1 and mode 1 sends 0.
        KQSendRenderState(*device, plat::kRS_AlphaBlendEnable, state.mode == 0 ? 1u : 0u);
    } else {
        KQASSERT(0);
    }
    const std::uint32_t source = KQBlendFactorValue(state.source);
    if (source != kNoValue) {
        KQSendRenderState(*device, plat::kRS_SrcBlend, source);
    } else {
        KQASSERT(0);
    }
    const std::uint32_t destination = KQBlendFactorValue(state.destination);
    if (destination != kNoValue) {
        KQSendRenderState(*device, plat::kRS_DestBlend, destination);
    } else {
        KQASSERT(0);
    }
}

void ApplyAlphaTestState(const KQAlphaTestState& state) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    if (state.mode <= 1) {
        KQSendRenderState(*device, plat::kRS_AlphaTestEnable, state.mode == 0 ? 1u : 0u);
    } else {
        KQASSERT(0);
    }
    const std::uint32_t comparison = ComparisonValue(state.comparison);
    if (comparison != kNoValue) {
        KQSendRenderState(*device, plat::kRS_AlphaFunc, comparison);
    } else {
        KQASSERT(0);
    }
    // The reference is a byte and has no table, so it is sent unchecked.
    KQSendRenderState(*device, plat::kRS_AlphaRef, state.reference);
}

void ApplyDepthState(const KQDepthState& given) {
    plat::GfxDevice* device = KQGetRenderDevice();
    if (!device) return;
    // The forced record replaces the given one whole, its comparison and write setting included.
    const KQDepthState& state = gForcedDepth ? *gForcedDepth : given;
    if (state.enable <= 1) {
        // Here the code already has the device's sense and goes out unchanged.
        KQSendRenderState(*device, plat::kRS_ZEnable, state.enable);
    } else {
        KQASSERT(false);
    }
    const std::uint32_t comparison = ComparisonValue(state.comparison);
    if (comparison != kNoValue) {
        KQSendRenderState(*device, plat::kRS_ZFunc, comparison);
    } else {
        KQASSERT(0);
    }
    if (state.write <= 1) {
        KQSendRenderState(*device, plat::kRS_ZWriteEnable, state.write);
    } else {
        KQASSERT(0);
    }
}

void ApplyBlendState(KQBlendMode mode, KQBlendFactor source, KQBlendFactor destination) {
    ApplyBlendState(KQBlendState{mode, source, destination});
}

void ApplyAlphaTestState(KQAlphaTestMode mode, KQCompare comparison, std::uint8_t reference) {
    ApplyAlphaTestState(KQAlphaTestState{mode, comparison, reference});
}

void ApplyDepthState(KQDepthTest enable, KQCompare comparison, KQDepthWrite write, std::uint32_t reserved0,
                     std::uint32_t reserved1) {
    ApplyDepthState(KQDepthState{enable, comparison, write, reserved0, reserved1});
}

namespace {
// The order matches the slots of mSaved; saving and restoring both index by it.
constexpr std::uint32_t kDepthStates[3] = {plat::kRS_ZEnable, plat::kRS_ZFunc, plat::kRS_ZWriteEnable};
}  // namespace

// The record is copied, so the caller's may go away. The device is read before anything is
// applied, or the guard would save its own states.
KQForcedDepthState::KQForcedDepthState(const KQDepthState& state) : mState(state), mOuter(gForcedDepth) {
    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        for (std::uint32_t i = 0; i < 3; ++i) mSaved[i] = device->GetRenderState(kDepthStates[i]);
    }
    gForcedDepth = &mState;
    // gForcedDepth already points at this record, so the call applies it even inside another
    // guard.
    ApplyDepthState(mState);
}

KQForcedDepthState::~KQForcedDepthState() {
    // Guards must end in the reverse order of their making, as scoped objects do, for mOuter to be
    // the right one to return to.
    gForcedDepth = mOuter;
    if (plat::GfxDevice* device = KQGetRenderDevice()) {
        // The saved values are device values and not record codes, so they skip ApplyDepthState.
        for (std::uint32_t i = 0; i < 3; ++i) KQSendRenderState(*device, kDepthStates[i], mSaved[i]);
    }
}
