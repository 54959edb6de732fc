#include "sound/emitters/Manual3DPanner.h"

#include <cmath>

#include "core/debug/KQAssert.h"
#include "sound/device/KQAudioPlayParams.h"

void Manual3DPanner::Reset() {
    mPosition = KQVector3(0.0f, 0.0f, 0.0f);
    mForward = KQVector3(1.0f, 0.0f, 0.0f);
}

void Manual3DPanner::SetListener(const KQVector3& position, const KQVector3& forward) {
    mPosition = position;
    mForward = forward;
}

void Manual3DPanner::Pan(KQAudioPlayParams& params) const {
    float focus = params.mPanSpread;
    if (focus < 0.01f || focus > 1.0f) {
        KQASSERT(false);
        focus = kDefaultFocus;
    }
    // The source's bearing from the listener's forward in the ground plane, left positive.
    const float dx = params.mPosition.x - mPosition.x;
    const float dy = params.mPosition.y - mPosition.y;
    const float facing = std::atan2(mForward.y, mForward.x);
    const float bearing = (dx == 0.0f && dy == 0.0f) ? 0.0f : std::atan2(dy, dx) - facing;
    constexpr float kQuarter = 0.78539816f;
    const float speakers[4] = {kQuarter, -kQuarter, 3.0f * kQuarter, -3.0f * kQuarter};
    const std::uint32_t bins[4] = {6, 7, 8, 9};
    // Each speaker's share: its closeness to the bearing, sharper for a small focus.
    const float exponent = 0.5f / focus;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const float closeness = 0.5f * (1.0f + std::cos(bearing - speakers[i]));
        const float gain = std::pow(closeness, exponent);
        std::int32_t level = gain <= 0.0001f ? -6400 : static_cast<std::int32_t>(2000.0f * std::log10(gain));
        if (level < -6400) level = -6400;
        if (level > 0) level = 0;
        params.SetMixBin(i, bins[i], level);
    }
}
