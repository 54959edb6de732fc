/*
 * Passes group operations from a manager to its children and runs the initialisation phases. In a
 * state change the manager's own KQRunnable step comes first, so a child that asks its manager
 * already sees the new state.
 */
#include "frame/manager/KQManager.h"

#include "core/debug/KQAssert.h"

// Run states are not tested here: a paused child is still called, and its own Update decides what
// that means.
void KQManager::Update() {
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Update();
}

void KQManager::Start() {
    KQRunnable::Start();
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Start();
}

void KQManager::Stop() {
    KQRunnable::Stop();
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Stop();
}

void KQManager::Pause() {
    KQRunnable::Pause();
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Pause();
}

void KQManager::Resume() {
    KQRunnable::Resume();
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Resume();
}

void KQManager::Suspend() {
    KQRunnable::Suspend();
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Suspend();
}

void KQManager::Unsuspend() {
    KQRunnable::Unsuspend();
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Unsuspend();
}

void KQManager::Reset() {
    KQRunnable::Reset();
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Reset();
}

void KQManager::Shutdown() {
    // Must come before the base call, which sets the very state tested; afterwards it would always
    // return and no child would be shut down.
    if (IsShutdown()) return;
    KQRunnable::Shutdown();
    for (std::int32_t i = 0; i < mChildCount; ++i) mChildren[i]->Shutdown();
}

// A failing phase leaves the work of earlier phases in place and mInitialized untouched.
std::int32_t KQManager::Initialize() {
    std::int32_t status = AddChildManagers();
    if (status != 0) return status;
    status = RegisterMessageClasses();
    if (status != 0) return status;
    status = RegisterClasses();
    if (status != 0) return status;
    status = RegisterMessageHandlers();
    if (status != 0) return status;
    status = RegisterLateMessageHandlers();
    if (status != 0) return status;
    mInitialized = true;
    return 0;
}

void KQManager::AddChild(KQRunnable* runnable) {
    if (!KQVERIFY(runnable != NULL)) return;  // every child is updated without a test
    if (mChildCount >= kMaxManagerChildren) return;
    // Duplicates are not filtered: a child added twice is updated twice per pass.
    mChildren[mChildCount++] = runnable;
}
