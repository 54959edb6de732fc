// KQRepeatLimiter: keeps a line that outside input can cause again and again from filling the
// log: the first one is written, later ones are counted and summed up once a second.
#pragma once

#include <cstdint>

// One kind of line from one source (a peer, a file). Note answers what to write now.
class KQRepeatLimiter {
public:
    enum class Write : std::uint8_t {
        kNothing,  // counted for the next summary
        kLine,     // the first of its kind: the line itself
        kSummary,  // a second has passed since the last one written: Summarised() more
    };

    Write Note(std::uint32_t nowMs) {
        if (!mWritten) {
            mWritten = true;
            mSinceMs = nowMs;
            return Write::kLine;
        }
        ++mQuiet;
        if (nowMs - mSinceMs < kSummaryMs) return Write::kNothing;
        mSummarised = mQuiet;
        mQuiet = 0;
        mSinceMs = nowMs;
        return Write::kSummary;
    }
    // The count the last kSummary stands for: the lines not written since the one before.
    std::uint32_t Summarised() const { return mSummarised; }
    void Reset() { *this = KQRepeatLimiter(); }

private:
    static constexpr std::uint32_t kSummaryMs = 1000;
    std::uint32_t mSinceMs = 0;
    std::uint32_t mQuiet = 0;
    std::uint32_t mSummarised = 0;
    bool mWritten = false;
};
