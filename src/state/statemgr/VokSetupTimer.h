// VokSetupTimer: the lobby's auto-start countdown: a duration in seconds that runs on the
// real-time clock, can pause, and expires once the elapsed time reaches the duration.
#pragma once

#include <cstdint>

#include "core/debug/KQAssert.h"

class VokSetupTimer {
public:
    enum State : std::uint32_t { kIdleTimer = 0, kRunningTimer = 1, kPausedTimer = 2, kExpiredTimer = 3 };

    // From idle (elapsed back to 0) or paused only; otherwise asserts and does nothing.
    void Start(float now) {
        KQASSERT(mCurrentState == kIdleTimer || mCurrentState == kPausedTimer);
        if (mCurrentState != kIdleTimer && mCurrentState != kPausedTimer) return;
        if (mCurrentState == kIdleTimer) mElapsed = 0.0f;
        mLastUpdate = now;
        mCurrentState = kRunningTimer;
    }
    // The elapsed time is not brought up to date.
    void Pause() { mCurrentState = kPausedTimer; }
    void Stop() { mCurrentState = kIdleTimer; }
    void Reset() {
        mCurrentState = kIdleTimer;
        mElapsed = 0.0f;
        mLastUpdate = 0.0f;
    }
    // Only while running: adds the time since the last update and expires at the duration.
    void Update(float now) {
        if (mCurrentState != kRunningTimer) return;
        mElapsed += now - mLastUpdate;
        if (mDuration - mElapsed <= 0.0f) {
            mCurrentState = kExpiredTimer;
        } else {
            mLastUpdate = now;
        }
    }

    State GetState() const { return mCurrentState; }
    float GetDuration() const { return mDuration; }
    void SetDuration(float seconds) { mDuration = seconds; }
    float GetElapsed() const { return mElapsed; }
    float GetRemaining() const { return mDuration - mElapsed; }

private:
    State mCurrentState = kIdleTimer;
    float mDuration = 0.0f;
    float mElapsed = 0.0f;
    float mLastUpdate = 0.0f;
};
