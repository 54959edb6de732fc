// KQRunnable: the base of everything stepped once per frame, with a 16-bit run-state word
// (state in bits 4-7, suspended and paused flags in bits 0-3). Flags survive Start and Stop.
#pragma once

#include <cstdint>

// Run states (bits 4-7 of the state word).
inline constexpr std::uint16_t kRunState_Created = 0x00;
inline constexpr std::uint16_t kRunState_Running = 0x20;
inline constexpr std::uint16_t kRunState_Stopped = 0x30;
inline constexpr std::uint16_t kRunState_Shutdown = 0x40;

// Flags on top of the state (bits 0-3).
inline constexpr std::uint16_t kRunFlag_Suspended = 0x1;
inline constexpr std::uint16_t kRunFlag_Paused = 0x2;
inline constexpr std::uint16_t kRunFlag_Mask = 0xF;

class KQRunnable {
public:
    KQRunnable() = default;
    virtual ~KQRunnable() = default;

    // The runnable's work for one frame.
    virtual void Update() = 0;

    // Each transition copies the state word to the previous state before changing it.
    // Start, Pause and Suspend do nothing once the runnable is shut down.
    virtual void Start();
    virtual void Stop();
    // Running whatever its flags: a paused or suspended runnable still runs.
    virtual bool IsRunning() const { return mState >= kRunState_Running && mState < kRunState_Stopped; }
    virtual void Pause();
    virtual void Resume();
    virtual bool IsPaused() const { return (mState & kRunFlag_Paused) != 0; }
    virtual void Suspend();
    virtual void Unsuspend();
    virtual bool IsSuspended() const { return (mState & kRunFlag_Suspended) != 0; }
    virtual void Reset() {}
    // Shut down clears the flags.
    virtual void Shutdown();
    virtual bool IsShutdown() const { return mState == kRunState_Shutdown; }
    virtual std::uint16_t GetState() const { return mState; }
    virtual const char* GetName() const { return "KQRunnable"; }

    std::uint16_t GetPreviousState() const { return mPrevState; }

    // Milliseconds the last Update took, measured and stored by the game manager's frame.
    float GetLastUpdateTime() const { return mLastUpdateTime; }
    void SetLastUpdateTime(float milliseconds) { mLastUpdateTime = milliseconds; }

private:
    void SetState(std::uint16_t state) {
        mPrevState = mState;
        mState = state;
    }

    float mLastUpdateTime = 0.0f;
    std::uint16_t mState = kRunState_Created;
    std::uint16_t mPrevState = kRunState_Created;
};
