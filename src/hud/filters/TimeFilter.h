// TimeFilter: one smoothed value that follows its input with a rise time while the input is
// above it and a fall time while below; a time of 0 follows at once.
#pragma once

class TimeFilter {
public:
    TimeFilter() = default;
    TimeFilter(float positiveTime, float negativeTime) : mPositiveTime(positiveTime), mNegativeTime(negativeTime) {}

    void SetPositiveTime(float seconds) { mPositiveTime = seconds; }
    void SetNegativeTime(float seconds) { mNegativeTime = seconds; }
    float GetPositiveTime() const { return mPositiveTime; }
    float GetNegativeTime() const { return mNegativeTime; }

    // Moves the value towards input by dt / time of the way (all of it once dt reaches the
    // time); answers the new value. A frame time that is not above 0 changes nothing.
    float Update(float input, float dt);
    float GetValue() const { return mValue; }
    void SetValue(float value) { mValue = value; }

private:
    float mPositiveTime = 0.0f;
    float mNegativeTime = 0.0f;
    float mValue = 0.0f;
};
