// VectorTimeFilter: three TimeFilters, one per axis, that smooth a direction or a point
// (the soldier's camera look direction).
#pragma once

#include "core/math/KQVector.h"
#include "hud/filters/TimeFilter.h"

class VectorTimeFilter {
public:
    VectorTimeFilter() = default;

    // Both times of all three filters: the positive ones on x, y, z, then the negative.
    void SetTimes(float seconds);
    void SetPositiveTime(float seconds);
    void SetNegativeTime(float seconds);
    KQVector3 Update(const KQVector3& input, float dt);

    const TimeFilter& GetX() const { return mX; }
    const TimeFilter& GetY() const { return mY; }
    const TimeFilter& GetZ() const { return mZ; }
    // The three values at once (a saved soldier's look, read back).
    void SetValue(const KQVector3& value) {
        mX.SetValue(value.x);
        mY.SetValue(value.y);
        mZ.SetValue(value.z);
    }

private:
    TimeFilter mX;
    TimeFilter mY;
    TimeFilter mZ;
};
