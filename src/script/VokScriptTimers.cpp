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

// The element moves up from the hole at index while its parent expires strictly later; the
// parents step down into the hole, and the element is written once where it stops.
namespace {

void SiftUp(VokScriptMgr::Timer* heap, std::uint32_t index, const VokScriptMgr::Timer& timer) {
    while (index > 1 && heap[index / 2].expiry > timer.expiry) {
        heap[index] = heap[index / 2];
        index /= 2;
    }
    heap[index] = timer;
}

// Down from the hole at index while a child expires earlier (the right one only when the left
// expires strictly later); answers where the element stopped.
std::uint32_t SiftDown(VokScriptMgr::Timer* heap, std::uint32_t size, std::uint32_t index, const VokScriptMgr::Timer& timer) {
    for (;;) {
        std::uint32_t child = 2 * index;
        if (child >= size) break;
        if (child + 1 < size && heap[child].expiry > heap[child + 1].expiry) ++child;
        if (!(timer.expiry > heap[child].expiry)) break;
        heap[index] = heap[child];
        index = child;
    }
    heap[index] = timer;
    return index;
}

}  // namespace

void VokScriptMgr::PushTimer(const Timer& timer) {
    const std::uint32_t index = mTimers.Add(timer);
    if (index == kKQInvalidIndex) return;
    SiftUp(mTimers.Ptr(), index, timer);
}

bool VokScriptMgr::RemoveTimerAt(std::uint32_t index) {
    const std::uint32_t last = mTimers.Size() - 1;
    KQASSERT(index <= last && "timerIndex<=N");
    if (index == 0 || index > last) return false;
    Timer* heap = mTimers.Ptr();
    const Timer moved = heap[last];
    mTimers.Resize(last);
    if (index == last) return true;
    // Down from the index, or, when it does not move down, up.
    if (SiftDown(heap, last, index, moved) == index) SiftUp(heap, index, moved);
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
