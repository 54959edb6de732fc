/*
 * Turns cycle-counter readings into calls, cycles and milliseconds for each slot. Init must run
 * first: it supplies the rate that Stop divides by, the reading cost that Stop takes off, and the
 * slots that the indexes refer to. Start and Stop then work on one slot, and the print functions
 * read its figures without changing them.
 */
#include "frame/perf/KQPerfMeter.h"

#include <ostream>

#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelTime.h"

namespace {
// Performance-counter ticks the frequency measurement waits for.
constexpr std::uint64_t kFrequencyWaitTicks = 250000;

// Writes one report on channel 0 under its lock, when the channel exists.
template <typename Write>
void WriteReport(Write write) {
    KQChannelWrite(0, write);
}
}  // namespace

float KQPerfMeter::MeasureFrequency() {
    const std::uint64_t performanceFrequency = plat::PerformanceFrequency();
    const std::uint64_t begin = plat::PerformanceCounter();
    const std::uint64_t firstStamp = plat::ReadTimeStampCounter();
    while (plat::PerformanceCounter() - begin < kFrequencyWaitTicks) {
    }
    const std::uint64_t lastStamp = plat::ReadTimeStampCounter();
    // Scaled from the wait to a second: at 10000000 ticks a second the wait lasts 25 ms, and
    // 75000000 cycles in it times 40 give a rate of 3000000000.
    const std::uint32_t cycles = static_cast<std::uint32_t>(lastStamp - firstStamp);
    return static_cast<float>(static_cast<double>(cycles) *
                              (static_cast<double>(performanceFrequency) / static_cast<double>(kFrequencyWaitTicks)));
}

void KQPerfMeter::Init(std::uint32_t numSamples) {
    mFrequency = MeasureFrequency();
    // Two reads with nothing between them differ by the cost of reading, which Stop takes off its
    // timings.
    const std::uint64_t first = plat::ReadTimeStampCounter();
    const std::uint64_t second = plat::ReadTimeStampCounter();
    mOverhead = static_cast<std::int64_t>(second - first);
    mIsInitialized = true;
    mSamples.SetSize(numSamples);
    for (std::uint32_t i = 0; i < numSamples; ++i) ResetSample(i);
}

// mStart and mStop keep their values, so a Stop after a reset without a new Start measures from
// the old one.
void KQPerfMeter::ResetSample(std::uint32_t index) {
    KQPerfSample& sample = mSamples[index];
    sample.mCalls = 0;
    sample.mLastCycles = 0;
    sample.mLastMilliseconds = 0.0f;
    sample.mTotalMilliseconds = 0.0f;
    sample.mTotalCycles = 0;
}

void KQPerfMeter::Start(std::uint32_t index) {
    if (!KQVERIFY(mIsInitialized)) return;
    mSamples[index].mStart = plat::ReadTimeStampCounter();
}

void KQPerfMeter::Stop(std::uint32_t index) {
    // Read before the check, so that the check's own time stays out of the timing.
    const std::uint64_t stop = plat::ReadTimeStampCounter();
    // Without Init there is no rate to turn cycles into milliseconds.
    if (!KQVERIFY(mIsInitialized)) return;
    KQPerfSample& sample = mSamples[index];
    sample.mStop = stop;
    // Signed, because a stretch shorter than the overhead gives a negative count: 20 cycles less
    // an overhead of 30 is -10.
    sample.mLastCycles = static_cast<std::int64_t>(sample.mStop - sample.mStart) - mOverhead;
    sample.mTotalCycles += sample.mLastCycles;
    sample.mLastMilliseconds = static_cast<float>(static_cast<double>(sample.mLastCycles) * 1000.0 / static_cast<double>(mFrequency));
    sample.mTotalMilliseconds += sample.mLastMilliseconds;
    ++sample.mCalls;
}

void KQPerfMeter::PrintSummary(const char* label, std::uint32_t index) {
    const KQPerfSample& sample = mSamples[index];
    WriteReport([&](KQDebugger& out) {
        // The early return also keeps the divisions below from dividing by zero.
        if (sample.mCalls == 0) {
            out << label << " : no calls" << std::endl;
            return;
        }
        const std::uint32_t totalCycles = static_cast<std::uint32_t>(sample.mTotalCycles);
        out << label << " : " << sample.mCalls << " calls using " << totalCycles << " cycles @" << mFrequency
            << " frequency." << std::endl;
        out << label << " : Time per call = " << totalCycles / sample.mCalls << " cycles = "
            << sample.mTotalMilliseconds / static_cast<float>(sample.mCalls) << " milliseconds." << std::endl;
    });
}

void KQPerfMeter::PrintAverage(const char* label, std::uint32_t index) {
    const KQPerfSample& sample = mSamples[index];
    WriteReport([&](KQDebugger& out) {
        if (sample.mCalls == 0) {
            out << label << " : no calls" << std::endl;
            return;
        }
        out << label << " : " << sample.mTotalMilliseconds / static_cast<float>(sample.mCalls) << " milliseconds."
            << std::endl;
    });
}

void KQPerfMeter::PrintLast(const char* label, std::uint32_t index) {
    // A slot without calls prints 0 milliseconds here, as its last timing is still zero.
    const KQPerfSample& sample = mSamples[index];
    WriteReport([&](KQDebugger& out) {
        out << label << " : " << sample.mLastMilliseconds << " milliseconds." << std::endl;
    });
}
