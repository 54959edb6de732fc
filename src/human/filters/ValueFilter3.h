// ValueFilter3: three moving averages over timed samples (x, y, z) that smooth a point: each
// keeps the samples of a time window and its value is their mean; a window of 0 keeps only
// the newest sample. A fixed ring holds the samples, so a frame allocates nothing.
#pragma once

#include <cstdint>

#include "core/math/KQVector.h"

class ValueFilter3 {
public:
    static constexpr std::uint32_t kMaxSamples = 64;

    void SetWindow(float seconds) { mWindow = seconds > 0.0f ? seconds : 0.0f; }
    float GetWindow() const { return mWindow; }
    // Adds the target as a sample at now, unless the newest sample is not older than now;
    // then drops the oldest samples while the kept span exceeds the window.
    void Update(const KQVector3& target, float now);
    KQVector3 GetValue() const;
    std::uint32_t GetCount() const { return mCount; }
    void Reset() { mCount = 0; }

private:
    struct Sample {
        float time;
        KQVector3 value;
    };
    const Sample& At(std::uint32_t i) const { return mSamples[(mFirst + i) % kMaxSamples]; }

    Sample mSamples[kMaxSamples] = {};
    std::uint32_t mFirst = 0;
    std::uint32_t mCount = 0;
    float mWindow = 0.0f;
};
