/*
 * Keeps a short history of timed values in ascending order, from which GetMean takes a plain
 * average; SetValue must come before the AddSample that stores it.
 */
#include "presentation/hud/ReticuleMovementFilter.h"

void ReticuleMovementFilter::AddSample(float time) {
    if (!mSamples.empty() && time <= mSamples.back().time) return;
    // The history grows two at a time, as it always has.
    if (mSamples.size() == mSamples.capacity()) mSamples.reserve(mSamples.capacity() + 2);
    mSamples.push_back(Sample{mValue, time});
    const float window = mValue != 0.0f ? mWindow : mZeroWindow;
    // The loop stops short of the newest sample, so one always remains even with a window of zero.
    std::size_t drop = 0;
    while (drop + 1 < mSamples.size() && mSamples.back().time - mSamples[drop].time > window) ++drop;
    if (drop > 0) mSamples.erase(mSamples.begin(), mSamples.begin() + static_cast<std::ptrdiff_t>(drop));
}

float ReticuleMovementFilter::GetMean() const {
    if (mSamples.empty()) return mValue;
    float sum = 0.0f;
    for (const Sample& s : mSamples) sum += s.value;
    return sum / static_cast<float>(mSamples.size());
}
