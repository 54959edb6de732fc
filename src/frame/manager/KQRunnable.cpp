/*
 * Implements the run-state changes as bit operations on one word, each stored through SetState.
 */
#include "frame/manager/KQRunnable.h"

void KQRunnable::Start() {
    if (IsShutdown()) return;
    // Replaces the state but keeps the flags: stopped and paused, 0x32, becomes 0x22.
    SetState(static_cast<std::uint16_t>((mState & kRunFlag_Mask) | kRunState_Running));
}

// No shutdown guard: stopping a shut-down runnable makes it stopped.
void KQRunnable::Stop() { SetState(static_cast<std::uint16_t>((mState & kRunFlag_Mask) | kRunState_Stopped)); }

void KQRunnable::Pause() {
    if (IsShutdown()) return;
    SetState(static_cast<std::uint16_t>(mState | kRunFlag_Paused));
}

void KQRunnable::Resume() { SetState(static_cast<std::uint16_t>(mState & ~kRunFlag_Paused)); }

void KQRunnable::Suspend() {
    if (IsShutdown()) return;
    SetState(static_cast<std::uint16_t>(mState | kRunFlag_Suspended));
}

void KQRunnable::Unsuspend() { SetState(static_cast<std::uint16_t>(mState & ~kRunFlag_Suspended)); }

// Stores 0x40 without flags because IsShutdown compares the whole word; 0x42 would not count.
void KQRunnable::Shutdown() { SetState(kRunState_Shutdown); }
