/*
 * Moves a stored value towards each input by dt / time of the gap, with time picked by direction.
 */
#include "hud/filters/TimeFilter.h"

#include <cmath>

float TimeFilter::Update(float input, float dt) {
    if (!(dt > 0.0f) || !std::isfinite(input)) return mValue;
    const float time = input > mValue ? mPositiveTime : mNegativeTime;
    // With a time of 0.5 and a dt of 0.1, an input 10 above the value moves it by 2.
    if (!(time > dt)) {
        mValue = input;
    } else {
        mValue += (input - mValue) * (dt / time);
    }
    return mValue;
}
