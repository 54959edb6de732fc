/*
 * Fills one cue cell and draws a random id from its run; a first id of -1 means unset and returns
 * before the random stream is touched.
 */
#include "sound/speech/CueMatrixEntry.h"

#include "core/debug/KQAssert.h"
#include "core/math/KQRandom.h"

void CueMatrixEntry::Set(std::int32_t first, std::int32_t last, std::int32_t priority, std::int32_t channel) {
    KQASSERT(mLastBankID >= mFirstBankID);
    mFirstBankID = first;
    mLastBankID = last == -1 ? first : last;
    mPriority = priority;
    mChannel = channel;
}

std::int32_t CueMatrixEntry::PickBankID(KQRandom& random) const {
    if (mFirstBankID == -1) return -1;
    return random.IntRange(mFirstBankID, mLastBankID);
}
