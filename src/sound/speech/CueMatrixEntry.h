// CueMatrixEntry: one cell of the speech cue matrices: a run of consecutive sound ids with the
// priority and the channel its line is spoken on; unset cells hold -1.
#pragma once

#include <cstdint>

class KQRandom;

class CueMatrixEntry {
public:
    CueMatrixEntry() = default;
    virtual ~CueMatrixEntry() = default;
    CueMatrixEntry(const CueMatrixEntry&) = default;
    CueMatrixEntry& operator=(const CueMatrixEntry&) = default;

    // A last of -1 is the first; the cell's old values must keep last >= first.
    void Set(std::int32_t first, std::int32_t last, std::int32_t priority, std::int32_t channel);
    // -1 for an unset cell, else one id of the run, both ends included.
    std::int32_t PickBankID(KQRandom& random) const;
    std::int32_t GetFirstBankID() const { return mFirstBankID; }
    std::int32_t GetLastBankID() const { return mLastBankID; }
    std::int32_t GetPriority() const { return mPriority; }
    std::int32_t GetChannel() const { return mChannel; }

private:
    std::int32_t mFirstBankID = -1;
    std::int32_t mLastBankID = -1;
    std::int32_t mPriority = -1;
    std::int32_t mChannel = 2;
};
