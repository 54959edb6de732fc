// KQPerfMeter: times pieces of code with the processor's cycle counter, in numbered
// slots (Start/Stop). Init measures the counter's rate first; slots count until reset.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

// One slot: the counter at the last Start and Stop, and what the timings add up to.
struct KQPerfSample {
    std::uint64_t mStart = 0;
    std::uint64_t mStop = 0;
    std::uint32_t mCalls = 0;
    std::int64_t mTotalCycles = 0;
    float mTotalMilliseconds = 0.0f;
    float mLastMilliseconds = 0.0f;
    std::int64_t mLastCycles = 0;
};

class KQPerfMeter {
public:
    KQPerfMeter() = default;
    ~KQPerfMeter() { mSamples.Clear(); }
    KQPerfMeter(const KQPerfMeter&) = delete;
    KQPerfMeter& operator=(const KQPerfMeter&) = delete;

    // Measures the counter's rate (a busy wait of 250000 performance-counter ticks) and
    // the cost of two back-to-back reads, then makes exactly numSamples reset slots.
    // May be called again; the slots are then reset.
    void Init(std::uint32_t numSamples);
    void ResetSample(std::uint32_t index);

    // Both assert when the meter is not initialised. Every Stop counts one call,
    // measured from the slot's last Start.
    void Start(std::uint32_t index);
    void Stop(std::uint32_t index);

    // One report on channel 0 (when it exists). A slot without calls prints
    // "<label> : no calls" for the summary and the average.
    void PrintSummary(const char* label, std::uint32_t index);
    void PrintAverage(const char* label, std::uint32_t index);
    void PrintLast(const char* label, std::uint32_t index);

    bool IsInitialized() const { return mIsInitialized; }
    float GetFrequency() const { return mFrequency; }
    std::int64_t GetOverhead() const { return mOverhead; }
    std::uint32_t GetNumSamples() const { return mSamples.Size(); }
    const KQPerfSample& GetSample(std::uint32_t index) const { return mSamples[index]; }

    // Cycles per second of the counter, measured against the performance counter.
    static float MeasureFrequency();

private:
    bool mIsInitialized = false;
    std::int64_t mOverhead = 0;
    float mFrequency = 0.0f;
    KQArray<KQPerfSample> mSamples{1};
};
