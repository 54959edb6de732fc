#include "frame/clock/KQClock.h"

#include "core/streams/KQStreamIO.h"

void KQClock::Reset(std::uint32_t now) {
    mLastTicks = now;
    mCurrentTicks = now;
    mFrameTicks = 0;
    mTotalTicks = 0;
    mRunningTicks = 0;
    mPauseTicks = 0;
    mFrameTime = 0.0f;
    mCurrentTime = 0.0f;
    mRunningTime = 0.0f;
    mTimeScale = 1.0f;
    mPaused = false;
    mClamped = false;
}

void KQClock::Update(std::uint32_t now) {
    mCurrentTicks = now;
    const std::uint32_t elapsed = now - mLastTicks;  // modulo 2^32: a wrap gives the small difference
    if (mPaused) {
        mFrameTicks = 0;
        mFrameTime = 0.0f;
    } else {
        // Rounded to the nearest tick. The scale is never negative here; a product
        // beyond 32 bits (an absurd scale) is held at the largest tick count.
        const float scaled = static_cast<float>(elapsed) * mTimeScale + 0.5f;
        mFrameTicks = scaled < 4294967296.0f ? static_cast<std::uint32_t>(scaled) : 0xFFFFFFFFu;
        mRunningTicks += elapsed;
        mRunningTime = static_cast<float>(mRunningTicks) * 0.001f;

        // At normal or slow speed one frame never advances the clock more than 0.1 s.
        if (mClamped && mFrameTicks > kClockClampTicks && mTimeScale < kClockClampScaleLimit) mFrameTicks = kClockClampTicks;

        mTotalTicks += mFrameTicks;
        const float t = static_cast<float>(mTotalTicks) * 0.001f;
        mFrameTime = t - mCurrentTime;
        mCurrentTime = t;
    }
    mLastTicks = now;
}

void KQClock::Pause() {
    if (mPaused) return;
    mPauseTicks = mCurrentTicks;
    mPaused = true;
}

void KQClock::Resume() { mPaused = false; }

void KQClock::Write(std::ostream& out) const {
    KQWriteUInt32(out, &mFrameTicks);
    KQWriteUInt32(out, &mTotalTicks);
    KQWriteUInt32(out, &mRunningTicks);
    KQWriteUInt32(out, &mCurrentTicks);
    KQWriteUInt32(out, &mPauseTicks);
    KQWriteFloat(out, &mFrameTime);
    KQWriteFloat(out, &mCurrentTime);
    KQWriteFloat(out, &mRunningTime);
    KQWriteFloat(out, &mTimeScale);
    KQWriteBool(out, &mPaused);
    KQWriteBool(out, &mClamped);
}

bool KQClock::Read(std::istream& in, std::uint32_t now) {
    // Read into a copy: a stream cut short leaves this clock as it was.
    KQClock read = *this;
    std::uint32_t storedCurrentTicks = 0;
    KQReadUInt32(in, &read.mFrameTicks);
    KQReadUInt32(in, &read.mTotalTicks);
    KQReadUInt32(in, &read.mRunningTicks);
    KQReadUInt32(in, &storedCurrentTicks);
    KQReadUInt32(in, &read.mPauseTicks);
    KQReadFloat(in, &read.mFrameTime);
    KQReadFloat(in, &read.mCurrentTime);
    KQReadFloat(in, &read.mRunningTime);
    KQReadFloat(in, &read.mTimeScale);
    // The flags are taken as bytes: any byte but 0 is true.
    std::uint8_t paused = 0;
    std::uint8_t clamped = 0;
    KQReadByte(in, &paused);
    KQReadByte(in, &clamped);
    if (!in) return false;  // the stream helpers have raised the file error
    read.mPaused = paused != 0;
    read.mClamped = clamped != 0;
    read.mTimeScale = SaneScale(read.mTimeScale);

    // The tick counter of this run has nothing to do with the stored one: count from
    // now, and keep the time already spent paused.
    read.mLastTicks = now;
    read.mCurrentTicks = now;
    if (read.mPaused) read.mPauseTicks += now - storedCurrentTicks;
    *this = read;
    return true;
}
