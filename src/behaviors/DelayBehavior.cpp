/*
 * Fixes the end time on the first call, then reports completion once the clock has reached it, for
 * vehicles only.
 */
#include "behaviors/DelayBehavior.h"

#include "frame/clock/KQClockMgr.h"

bool DelayBehavior::Wait() {
    const KQClockMgr* clock = KQClockMgr::Get();
    const float now = clock ? clock->GetCurrentTime() : 0.0f;
    if (mEndTime == kNotStarted) mEndTime = now + mDelay;
    return now >= mEndTime;
}

void DelayBehavior::ExecuteVehicle(AI*, bool& completed, Behavior*&) { completed = Wait(); }
