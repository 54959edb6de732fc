// AimResponse: shapes a player's analog turn and look stick values into the angle the
// soldier turns or looks by this frame, slowed while zoomed and limited in how fast it grows.
#pragma once

#include <cstdint>

struct AimResponse {
    // 0: the shaped curve with a hold boost; 1: the rate-limited response (the default).
    static constexpr std::uint32_t kModeShaped = 0;
    static constexpr std::uint32_t kModeRateLimited = 1;
    // Mode 1: the most the turn or look rate may grow per second, divided by the zoom.
    static constexpr float kMaxRateChange = 5.0f;

    AimResponse() { Init(); }
    // Every member back to its starting value.
    void Init();
    // The angle to turn this frame goes to mTurnOutput (then post-scaled and offset).
    void UpdateTurn(float input, float dt);
    // The angle to look up or down this frame goes to mLookOutput.
    void UpdateLook(float input, float dt);

    std::uint32_t mMode;
    float mTurnScale;
    float mTurnHoldRate;
    float mTurnHoldMax;
    float mTurnBase;
    float mTurnGain;
    float mTurnZoomDamping;
    float mLookScale;
    float mLookHoldRate;
    float mLookHoldMax;
    float mLookBase;
    float mLookGain;
    float mLookZoomDamping;
    // 1 when not zoomed; the caller sets it every frame.
    float mZoomFactor;
    float mTurnHoldTime;
    float mTurnOutput;
    float mTurnPrevious;
    float mLookHoldTime;
    float mLookOutput;
    float mTurnOutputScale;
    float mTurnOutputOffset;
};
