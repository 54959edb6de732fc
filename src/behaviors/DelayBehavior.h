// DelayBehavior: a plan's Wait step and the behaviours' pause. A vehicle's is held for its
// seconds of game time, counted from its first frame, and then completes (a saved one waits
// its whole time again once loaded); a soldier's or fire team's holds until it is removed.
#pragma once

#include "behaviors/PooledBehavior.h"

class DelayBehavior final : public PooledBehavior<DelayBehavior, kDelayBehaviorType, 87, 1> {
public:
    static constexpr const char* kName = "DelayBehavior";
    void SetDelay(float seconds) { mDelay = seconds; }
    float GetDelay() const { return mDelay; }
    void Reset() override {
        mDelay = 0.0f;
        mEndTime = kNotStarted;
        Behavior::Reset();
    }
    void ExecuteVehicle(AI* ai, bool& completed, Behavior*& addElement) override;

private:
    static constexpr float kNotStarted = -1.0f;
    // Completed once the game clock reaches the end time its first frame set.
    bool Wait();

    float mDelay = 0.0f;
    float mEndTime = kNotStarted;
};
