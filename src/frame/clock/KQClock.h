// KQClock: one clock counting the platform's millisecond tick, scaled, optionally clamped
// to 100 ms a frame, pausable; stored as 38 bytes. The caller passes the tick it read.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

// Bytes of a clock's binary form.
inline constexpr std::uint32_t kClockStreamSize = 38;
// Most ticks a clamped clock adds in one frame, below kClockClampScaleLimit.
inline constexpr std::uint32_t kClockClampTicks = 100;
inline constexpr float kClockClampScaleLimit = 1.01f;

class KQClock {
public:
    KQClock() = default;

    // Every tick count and time back to 0 at tick now, scale 1, not paused, not clamped.
    void Reset(std::uint32_t now);
    // Advances to tick now; a wrap of the tick counter between updates is handled.
    void Update(std::uint32_t now);

    // Pausing keeps the tick moving, so the time spent paused is skipped on resume.
    void Pause();
    void Resume();
    bool IsPaused() const { return mPaused; }

    void SetClamped(bool clamped) { mClamped = clamped; }
    bool IsClamped() const { return mClamped; }

    // A negative scale would run the clock backwards through an unsigned tick count;
    // it is held at 0 (a stopped clock), as is a scale that is not a number.
    void SetTimeScale(float scale) { mTimeScale = SaneScale(scale); }
    float GetTimeScale() const { return mTimeScale; }

    float GetCurrentTime() const { return mCurrentTime; }
    float GetFrameTime() const { return mFrameTime; }
    float GetRunningTime() const { return mRunningTime; }
    std::uint32_t GetCurrentTicks() const { return mCurrentTicks; }
    std::uint32_t GetTotalTicks() const { return mTotalTicks; }
    std::uint32_t GetFrameTicks() const { return mFrameTicks; }
    std::uint32_t GetRunningTicks() const { return mRunningTicks; }
    std::uint32_t GetPauseTicks() const { return mPauseTicks; }

    // Binary form, 38 bytes: frame, total, running, current and pause ticks (4 each),
    // frame, current and running time and the scale (floats), paused and clamped (1
    // each). Read restarts the tick counting at now and moves the pause tick along;
    // a stream that fails leaves the clock unchanged and answers false.
    void Write(std::ostream& out) const;
    bool Read(std::istream& in, std::uint32_t now);

private:
    static float SaneScale(float scale) { return scale >= 0.0f ? scale : 0.0f; }

    std::uint32_t mLastTicks = 0;
    std::uint32_t mFrameTicks = 0;
    std::uint32_t mTotalTicks = 0;
    std::uint32_t mRunningTicks = 0;
    std::uint32_t mCurrentTicks = 0;
    std::uint32_t mPauseTicks = 0;
    float mFrameTime = 0.0f;
    float mCurrentTime = 0.0f;
    float mRunningTime = 0.0f;
    float mTimeScale = 1.0f;
    bool mPaused = false;
    bool mClamped = false;
};
