/*
 * Each call is passed on to three independent per-axis filters, so the axes do not influence each
 * other and a filtered direction is not brought back to unit length here.
 */
#include "human/filters/VectorTimeFilter.h"

void VectorTimeFilter::SetTimes(float seconds) {
    SetPositiveTime(seconds);
    SetNegativeTime(seconds);
}

void VectorTimeFilter::SetPositiveTime(float seconds) {
    mX.SetPositiveTime(seconds);
    mY.SetPositiveTime(seconds);
    mZ.SetPositiveTime(seconds);
}

void VectorTimeFilter::SetNegativeTime(float seconds) {
    mX.SetNegativeTime(seconds);
    mY.SetNegativeTime(seconds);
    mZ.SetNegativeTime(seconds);
}

KQVector3 VectorTimeFilter::Update(const KQVector3& input, float dt) {
    return KQVector3(mX.Update(input.x, dt), mY.Update(input.y, dt), mZ.Update(input.z, dt));
}
