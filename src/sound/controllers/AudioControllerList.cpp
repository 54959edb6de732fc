#include "sound/controllers/AudioControllerList.h"

#include "core/debug/KQAssert.h"
#include "sound/controllers/KQAudioController.h"
#include "sound/controllers/KQAudioControllerMgr.h"

AudioControllerList::AudioControllerList(KQAudioControllerMgr* mgr, std::int32_t kind, std::uint32_t capacity)
    : mMgr(mgr), mKind(kind) {
    if (mSlots.Resize(capacity))
        for (KQAudioController*& slot : mSlots) slot = nullptr;
}

AudioControllerList::~AudioControllerList() { KQASSERT(!mEntryCount); }

KQAudioController* AudioControllerList::Attach(IVokSimController* object) {
    if (KQAudioController* existing = FindByObject(object)) {
        KQASSERT(false);
        return existing;
    }
    KQAudioController* controller = mMgr ? mMgr->CreateController(mKind) : nullptr;
    if (!controller) return nullptr;
    controller->AttachTo(object);
    Add(controller);
    return controller;
}

bool AudioControllerList::Detach(const IVokSimController* object) {
    if (mClosed || !object) return false;
    for (std::uint32_t i = 0; i < mSlots.Size(); ++i) {
        if (mSlots[i] && mSlots[i]->GetAttachedObject() == object) {
            Release(i);
            return true;
        }
    }
    return false;
}

void AudioControllerList::Add(KQAudioController* controller) {
    if (!controller) return;
    mClosed = false;
    for (KQAudioController*& slot : mSlots) {
        if (slot) continue;
        slot = controller;
        ++mEntryCount;
        return;
    }
    KQASSERT(false);
    const std::uint32_t first = mSlots.Size();
    if (!mSlots.Resize(first + kGrowBy)) return;
    for (std::uint32_t i = first; i < mSlots.Size(); ++i) mSlots[i] = nullptr;
    mSlots[first] = controller;
    ++mEntryCount;
}

void AudioControllerList::UpdateAll(float dt) {
    for (KQAudioController* controller : mSlots)
        if (controller) controller->Update(dt);
}

void AudioControllerList::RemoveDone() {
    for (std::uint32_t i = 0; i < mSlots.Size(); ++i)
        if (mSlots[i] && mSlots[i]->IsDone()) Release(i);
}

void AudioControllerList::RemoveAll() {
    for (std::uint32_t i = 0; i < mSlots.Size(); ++i)
        if (mSlots[i]) Release(i);
    mClosed = true;
}

void AudioControllerList::RefreshAll() {
    for (KQAudioController* controller : mSlots)
        if (controller) controller->RefreshSpatial();
}

void AudioControllerList::PropagateAll(const ISoundPropagation& world) {
    for (KQAudioController* controller : mSlots)
        if (controller) controller->UpdatePropagation(world);
}

void AudioControllerList::SetPausedAll(bool pause) {
    for (KQAudioController* controller : mSlots)
        if (controller) controller->SetPaused(pause);
}

KQAudioController* AudioControllerList::FindByObject(const IVokSimController* object) const {
    if (!object) return nullptr;
    for (KQAudioController* controller : mSlots)
        if (controller && controller->GetAttachedObject() == object) return controller;
    return nullptr;
}

KQAudioController* AudioControllerList::FindByID(std::int32_t gameObjectID) const {
    for (KQAudioController* controller : mSlots)
        if (controller && controller->GetGameObjectID() == gameObjectID) return controller;
    return nullptr;
}

void AudioControllerList::Release(std::uint32_t slot) {
    KQAudioController* controller = mSlots[slot];
    mSlots[slot] = nullptr;
    --mEntryCount;
    controller->Shutdown();
    if (mMgr) mMgr->ReleaseController(controller, mKind);
}
