// KQDeviceShadow: what a run of shader draws last sent to the device, so that a send of the
// value the device already holds from the same run is skipped. Only the senders here keep
// it: render states of the blend, alpha-test and depth records, empty texture stages,
// vertex constant registers and shared attribute formats. A run (KQDeviceShadowRun) is
// opened only around draws that reach the device through those senders alone; anything
// else that may write the device inside a run is drawn under a KQDeviceShadowPause, which
// forgets what the run knew before and after it. Outside a run every send goes out.
// Render thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/gfx/GfxDevice.h"

struct KQDeviceShadowState {
    // Nonzero while a run is open and not paused.
    std::uint32_t live = 0;
    // A value is known while its stamp equals the run's stamp; forgetting moves the stamp.
    std::uint64_t stamp = 1;
    std::uint64_t stateStamps[plat::kGfxRenderStateCount] = {};
    std::uint32_t states[plat::kGfxRenderStateCount] = {};
    std::uint64_t registerStamps[plat::kGfxVertexConstantCount] = {};
    float registers[plat::kGfxVertexConstantCount][4] = {};
    std::uint64_t emptyStageStamps[plat::kGfxStageCount] = {};
    std::uint64_t formatStamp = 0;
    const plat::GfxVertexAttributeFormat* format = nullptr;
};
extern KQDeviceShadowState gDeviceShadow;

// Every value the shadow holds becomes unknown.
inline void KQForgetDeviceShadow() { ++gDeviceShadow.stamp; }

class KQDeviceShadowRun {
public:
    KQDeviceShadowRun() : mWasLive(gDeviceShadow.live) {
        KQForgetDeviceShadow();
        gDeviceShadow.live = 1;
    }
    ~KQDeviceShadowRun() {
        KQForgetDeviceShadow();
        gDeviceShadow.live = mWasLive;
    }
    KQDeviceShadowRun(const KQDeviceShadowRun&) = delete;
    KQDeviceShadowRun& operator=(const KQDeviceShadowRun&) = delete;

private:
    std::uint32_t mWasLive;
};

class KQDeviceShadowPause {
public:
    KQDeviceShadowPause() : mWasLive(gDeviceShadow.live) {
        KQForgetDeviceShadow();
        gDeviceShadow.live = 0;
    }
    ~KQDeviceShadowPause() {
        KQForgetDeviceShadow();
        gDeviceShadow.live = mWasLive;
    }
    KQDeviceShadowPause(const KQDeviceShadowPause&) = delete;
    KQDeviceShadowPause& operator=(const KQDeviceShadowPause&) = delete;

private:
    std::uint32_t mWasLive;
};

// The senders: a value is remembered only when the device took it.
inline plat::GfxResult KQSendRenderState(plat::GfxDevice& device, std::uint32_t state, std::uint32_t value) {
    KQDeviceShadowState& s = gDeviceShadow;
    if (!s.live || state >= plat::kGfxRenderStateCount) return device.SetRenderState(state, value);
    if (s.stateStamps[state] == s.stamp && s.states[state] == value) return plat::kGfxOk;
    const plat::GfxResult result = device.SetRenderState(state, value);
    if (!plat::GfxFailed(result)) {
        s.states[state] = value;
        s.stateStamps[state] = s.stamp;
    }
    return result;
}

plat::GfxResult KQSendVertexRegistersSlow(plat::GfxDevice& device, std::int32_t first, const float* data,
                                          std::uint32_t count);
inline plat::GfxResult KQSendVertexRegisters(plat::GfxDevice& device, std::int32_t first, const float* data,
                                             std::uint32_t count) {
    KQDeviceShadowState& s = gDeviceShadow;
    if (!s.live) return device.SetVertexShaderConstant(first, data, count);
    // One register the run already holds with these bits (most sends of a run) is answered
    // here, without a call.
    const std::int64_t at = static_cast<std::int64_t>(first) - plat::kGfxFirstVertexConstant;
    if (count == 1 && data && at >= 0 && at < plat::kGfxVertexConstantCount &&
        s.registerStamps[at] == s.stamp && std::memcmp(s.registers[at], data, 16) == 0) {
        return plat::kGfxOk;
    }
    return KQSendVertexRegistersSlow(device, first, data, count);
}

// An empty stage; a stage given a texture by anything but this is forgotten with
// KQForgetShadowStage.
inline plat::GfxResult KQSendNoTexture(plat::GfxDevice& device, std::uint32_t stage) {
    KQDeviceShadowState& s = gDeviceShadow;
    if (!s.live || stage >= plat::kGfxStageCount) return device.SetTexture(stage, nullptr);
    if (s.emptyStageStamps[stage] == s.stamp) return plat::kGfxOk;
    const plat::GfxResult result = device.SetTexture(stage, nullptr);
    if (!plat::GfxFailed(result)) s.emptyStageStamps[stage] = s.stamp;
    return result;
}
inline void KQForgetShadowStage(std::uint32_t stage) {
    if (stage < plat::kGfxStageCount) gDeviceShadow.emptyStageStamps[stage] = 0;
}

// A format whose storage never changes while a run is open (a shared vertex layout).
inline plat::GfxResult KQSendSharedFormat(plat::GfxDevice& device, const plat::GfxVertexAttributeFormat& format) {
    KQDeviceShadowState& s = gDeviceShadow;
    if (!s.live) return device.SelectVertexAttributeFormat(format);
    if (s.formatStamp == s.stamp && s.format == &format) return plat::kGfxOk;
    const plat::GfxResult result = device.SelectVertexAttributeFormat(format);
    if (!plat::GfxFailed(result)) {
        s.format = &format;
        s.formatStamp = s.stamp;
    } else {
        s.formatStamp = 0;
    }
    return result;
}
