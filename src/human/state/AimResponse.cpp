#include "human/state/AimResponse.h"

#include <algorithm>
#include <cmath>

namespace {

float Sign(float value) { return value > 0.0f ? 1.0f : -1.0f; }

// Mode 1: last frame's result as a rate may grow only by maxChange per second towards the
// input; slowing down, or a small change, follows the input at once. A paused frame (no
// time) answers 0.
float RateLimited(float input, float dt, float previous, float zoom) {
    if (!(dt > 0.0f)) return 0.0f;
    const float rate = previous / dt;
    const float maxChange = AimResponse::kMaxRateChange / zoom;
    const float change = input - rate;
    if (std::fabs(input) > std::fabs(rate) && std::fabs(change / dt) > maxChange)
        return (rate + maxChange * dt * Sign(change)) * dt;
    return input * dt;
}

// Mode 0: the cubic curve of the input at full scale, boosted while held at full scale,
// damped by the zoom.
float Shaped(float input, float dt, float zoom, float scale, float holdRate, float holdMax, float base, float gain,
             float damping, float& holdTime) {
    const float x = input * zoom / scale;
    const float x2 = x * x;
    const float shaped = Sign(x) * (x2 * (1.0f - x2) + std::fabs(x) * x2) * scale;
    if (std::fabs(shaped) >= scale) {
        holdTime += dt * holdRate;
    } else {
        holdTime = 0.0f;
    }
    const float boost = std::min(holdTime * holdTime, holdMax);
    return (base + boost) * shaped * gain * dt / ((zoom - 1.0f) * damping + 1.0f);
}

}  // namespace

void AimResponse::Init() {
    mMode = kModeRateLimited;
    mTurnScale = 4.4f;
    mTurnHoldRate = 2.0f;
    mTurnHoldMax = 2.0f;
    mTurnBase = 0.6f;
    mTurnGain = 0.3f;
    mTurnZoomDamping = 0.5f;
    mLookScale = 2.0f;
    mLookHoldRate = 2.0f;
    mLookHoldMax = 2.0f;
    mLookBase = 0.7f;
    mLookGain = 0.3f;
    mLookZoomDamping = 0.25f;
    mZoomFactor = 1.0f;
    mTurnHoldTime = 0.0f;
    mTurnOutput = 0.0f;
    mTurnPrevious = 0.0f;
    mLookHoldTime = 0.0f;
    mLookOutput = 0.0f;
    mTurnOutputScale = 1.0f;
    mTurnOutputOffset = 0.0f;
}

void AimResponse::UpdateTurn(float input, float dt) {
    if (mMode == kModeRateLimited) {
        if (!(dt > 0.0f)) {
            mTurnOutput = mTurnPrevious = 0.0f;
            return;
        }
        mTurnOutput = RateLimited(input, dt, mTurnOutput, mZoomFactor);
    } else {
        mTurnOutput = Shaped(input, dt, mZoomFactor, mTurnScale, mTurnHoldRate, mTurnHoldMax, mTurnBase, mTurnGain,
                             mTurnZoomDamping, mTurnHoldTime);
    }
    mTurnPrevious = mTurnOutput;
    mTurnOutput = mTurnOutput * mTurnOutputScale + mTurnOutputOffset;
}

void AimResponse::UpdateLook(float input, float dt) {
    if (mMode == kModeRateLimited) {
        mLookOutput = RateLimited(input, dt, mLookOutput, mZoomFactor);
    } else {
        mLookOutput = Shaped(input, dt, mZoomFactor, mLookScale, mLookHoldRate, mLookHoldMax, mLookBase, mLookGain,
                             mLookZoomDamping, mLookHoldTime);
    }
}
