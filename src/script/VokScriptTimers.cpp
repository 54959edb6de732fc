// The script clock's timers: a binary min-heap on expiry whose element 0 is a placeholder.
#include "core/debug/KQAssert.h"
#include "script/VokScriptMgr.h"

namespace {

// The shortest duration a timer runs.
constexpr float kMinimumTimerSeconds = 1.0f;

}  // namespace

bool VokScriptMgr::AddTimer(Timer& timer, bool explicitID) {
    if (!mCreateTimers && !explicitID) return false;
    if (!explicitID) timer.id = mNextTimerID--;
    if (timer.duration < kMinimumTimerSeconds) timer.duration = kMinimumTimerSeconds;
    timer.expiry = mScriptTime + timer.duration;
    PushTimer(timer);
    return true;
}

void VokScriptMgr::PushTimer(const Timer& timer) {
    std::uint32_t index = mTimers.Add(timer);
    if (index == kKQInvalidIndex) return;
    while (index > 1 && mTimers[index / 2].expiry > mTimers[index].expiry) {
        const Timer parent = mTimers[index / 2];
        mTimers[index / 2] = mTimers[index];
        mTimers[index] = parent;
        index /= 2;
    }
}

bool VokScriptMgr::RemoveTimerAt(std::uint32_t index) {
    const std::uint32_t last = mTimers.Size() - 1;
    KQASSERT(index <= last && "timerIndex<=N");
    if (index == 0 || index > last) return false;
    mTimers[index] = mTimers[last];
    mTimers.Resize(last);
    if (index >= last) return true;
    // Down while a child expires earlier (the right one only when the left expires strictly later) ...
    std::uint32_t at = index;
    for (;;) {
        std::uint32_t child = 2 * at;
        if (child >= last) break;
        if (child + 1 < last && mTimers[child].expiry > mTimers[child + 1].expiry) ++child;
        if (!(mTimers[at].expiry > mTimers[child].expiry)) break;
        const Timer held = mTimers[at];
        mTimers[at] = mTimers[child];
        mTimers[child] = held;
        at = child;
    }
    // ... and up while the parent expires later.
    while (at > 1 && mTimers[at / 2].expiry > mTimers[at].expiry) {
        const Timer parent = mTimers[at / 2];
        mTimers[at / 2] = mTimers[at];
        mTimers[at] = parent;
        at /= 2;
    }
    return true;
}

void VokScriptMgr::RemoveTimers(std::int32_t id) {
    bool removed = true;
    while (removed) {
        removed = false;
        for (std::uint32_t i = 1; i < mTimers.Size(); ++i) {
            if (mTimers[i].id != id) continue;
            RemoveTimerAt(i);
            removed = true;
        }
    }
}
