// KQMemoryCheck: measures the runtime heap's bytes in use between labelled points of the
// program (one process-wide instance). Labels may be null; they are cut at 255 characters.
#pragma once

#include <cstdint>

class KQMemoryCheck {
public:
    static constexpr int kLabelLength = 256;  // 255 characters and the terminator

    // A reading: the heap's normal-block bytes in use, and the label it was taken with.
    struct Reading {
        std::uint64_t mNormalBlockBytes;
        char mLabel[kLabelLength];
    };

    // Takes the start reading ("<Start>" when label is null) and makes it the current one.
    static void Start(const char* label);
    // Moves the current reading to the previous one and takes a new current reading
    // ("<Unlabeled>" when label is null).
    static void Checkpoint(const char* label);

    // Each takes a checkpoint first: bytes since the previous reading, since the start
    // reading, and the bytes now.
    static std::int64_t GetDeltaSinceLast(const char* label);
    static std::int64_t GetDeltaSinceStart(const char* label);
    static std::uint64_t GetCurrent(const char* label);

    // Each takes a checkpoint, then writes three lines on channel 0 (when it exists):
    // previous (or start) and current reading and their difference.
    static void Report(const char* label);
    static void ReportTotal(const char* label);

    static const Reading& GetStartReading();
    static const Reading& GetCurrentReading();
    static const Reading& GetPreviousReading();

private:
    static void Take(Reading& reading, const char* label, const char* defaultLabel);
    static void WriteReport(const Reading& from, const char* fromText, const char* toText, const char* deltaText);

    Reading mStart;
    Reading mCurrent;
    Reading mPrevious;

    static KQMemoryCheck sMemoryCheck;
};
