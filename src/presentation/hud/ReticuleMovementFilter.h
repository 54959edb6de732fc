// ReticuleMovementFilter: the smoothing of the floating reticule's centre: the mean of the
// samples of the last window of time.
#pragma once

#include <vector>

class ReticuleMovementFilter {
public:
    explicit ReticuleMovementFilter(float window = 0.2f) : mWindow(window), mZeroWindow(window) { mSamples.reserve(8); }

    // The window for a newest value other than zero, and for zero.
    void SetWindows(float window, float zeroWindow) {
        mWindow = window;
        mZeroWindow = zeroWindow;
    }
    void SetValue(float value) { mValue = value; }
    // The value set, at that time: a time not after the newest sample's adds nothing; the
    // samples older than the window before the newest go.
    void AddSample(float time);
    // The mean of the samples held (the value set while none is).
    float GetMean() const;
    std::size_t GetSampleCount() const { return mSamples.size(); }

private:
    struct Sample {
        float value, time;
    };
    std::vector<Sample> mSamples;
    float mWindow;
    float mZeroWindow;
    float mValue = 0.0f;
};
