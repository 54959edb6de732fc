/*
 * Update appends to a ring whose oldest sample sits at mFirst and drops from that end; GetValue
 * averages what remains, or gives zero when nothing does.
 */
#include "human/filters/ValueFilter3.h"

void ValueFilter3::Update(const KQVector3& target, float now) {
    if (mCount > 0 && !(At(mCount - 1).time < now)) return;
    if (mCount == kMaxSamples) {
        mFirst = (mFirst + 1) % kMaxSamples;
        --mCount;
    }
    mSamples[(mFirst + mCount) % kMaxSamples] = {now, target};
    ++mCount;
    // The newest sample always stays. With a window of 0.5 and samples at 1.0, 1.2 and 1.6, the
    // first goes because the span is 0.6, and the remaining 0.4 fits.
    while (mCount > 1 && At(mCount - 1).time - At(0).time > mWindow) {
        mFirst = (mFirst + 1) % kMaxSamples;
        --mCount;
    }
}

KQVector3 ValueFilter3::GetValue() const {
    if (mCount == 0) return KQVector3(0.0f, 0.0f, 0.0f);
    KQVector3 sum(0.0f, 0.0f, 0.0f);
    for (std::uint32_t i = 0; i < mCount; ++i) sum += At(i).value;
    return sum * (1.0f / static_cast<float>(mCount));
}
