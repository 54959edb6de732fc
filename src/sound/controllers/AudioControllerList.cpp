/*
 * Keeps the controllers of one kind in a slot array where null means empty, so removing one never
 * moves the others. Attach gets a controller from the manager, binds it to its object and enters
 * it; every removal goes through ReleaseAt, which shuts it down and hands it back. Lookups scan
 * the slots in order, and the whole-list operations share one walk, ForEach. The destructor
 * releases nothing, so the list must be emptied before it goes.
 */
#include "sound/controllers/AudioControllerList.h"

#include "core/debug/KQAssert.h"
#include "sound/controllers/KQAudioController.h"
#include "sound/controllers/KQAudioControllerMgr.h"

AudioControllerList::AudioControllerList(KQAudioControllerMgr* mgr, std::int32_t kind, std::uint32_t capacity)
    : mMgr(mgr), mKind(kind) {
    KQASSERT(mgr && mSlots.Size() == 0);
    // New slots are cleared explicitly, because every scan reads null as empty. A capacity of 0
    // gives 4 slots.
    if (mSlots.Resize(capacity < kMinCapacity ? kMinCapacity : capacity))
        for (KQAudioController*& slot : mSlots) slot = nullptr;
}

AudioControllerList::~AudioControllerList() { KQASSERT(!mEntryCount); }

// With slots A, empty, B, empty the count starts at 2 and the walk ends after B. The visit may
// release its own slot, since the entry is counted off beforehand and the slot is not read
// afterwards. An Add during the walk that lands in a later slot would use up one of the counted
// visits.
template <typename Visit>
void AudioControllerList::ForEach(Visit&& visit) {
    std::uint32_t left = mEntryCount;
    for (std::uint32_t i = 0; i < mSlots.Size() && left > 0; ++i) {
        if (!mSlots[i]) continue;
        --left;
        visit(i);
    }
}

KQAudioController* AudioControllerList::Attach(IVokSimController* object) {
    if (KQAudioController* existing = FindByObject(object)) {
        KQASSERT(false);
        return existing;
    }
    KQAudioController* controller = mMgr ? mMgr->CreateController(mKind) : nullptr;
    if (!controller) {
        KQASSERT(false);
        return nullptr;
    }
    // Bound before it is entered, so that the list holds no entry that FindByObject cannot match
    // to its object.
    controller->AttachTo(object);
    Add(controller);
    return controller;
}

bool AudioControllerList::Detach(const IVokSimController* object) {
    // After RemoveAll the controllers are already gone, so objects that detach late get true
    // instead of an assertion, until the next Add reopens the list.
    if (!object || mClosed) return true;
    const std::int32_t index = FindIndex(object);
    if (index == kNoIndex) {
        KQASSERT(false);
        return false;
    }
    ReleaseAt(index);
    return true;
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
    // Running out of slots asserts but still grows: a full list of 4 becomes 14 and the controller
    // takes slot 4. If the resize fails, nothing is entered and the count stays.
    KQASSERT(false);
    const std::uint32_t first = mSlots.Size();
    if (!mSlots.Resize(first + kGrowBy)) return;
    for (std::uint32_t i = first; i < mSlots.Size(); ++i) mSlots[i] = nullptr;
    mSlots[first] = controller;
    ++mEntryCount;
}

bool AudioControllerList::ReleaseAt(std::int32_t index) {
    // Also catches kNoIndex, which lets ReleaseController pass on the result of FindIndexOf
    // unchecked.
    if (index < 0 || static_cast<std::uint32_t>(index) >= mSlots.Size()) return false;
    KQAudioController* controller = mSlots[static_cast<std::uint32_t>(index)];
    if (!controller) return false;
    controller->Shutdown();
    // The slot and the count are settled before the manager gets the controller, so the list no
    // longer refers to it by then.
    mSlots[static_cast<std::uint32_t>(index)] = nullptr;
    --mEntryCount;
    if (mMgr) mMgr->ReleaseController(controller, mKind);
    return true;
}

void AudioControllerList::UpdateAll(float dt) {
    ForEach([&](std::uint32_t i) { mSlots[i]->Update(dt); });
}

void AudioControllerList::RemoveDone() {
    ForEach([&](std::uint32_t i) {
        if (mSlots[i]->IsDone()) ReleaseAt(static_cast<std::int32_t>(i));
    });
}

void AudioControllerList::RemoveAll() {
    ForEach([&](std::uint32_t i) { ReleaseAt(static_cast<std::int32_t>(i)); });
    mClosed = true;
}

void AudioControllerList::ReleaseOrSuspendAll(bool release) {
    ForEach([&](std::uint32_t i) {
        // Unlike RemoveAll this does not close the list, so a later Detach of a released object
        // asserts.
        if (release) ReleaseAt(static_cast<std::int32_t>(i));
        else mSlots[i]->StopAll();
    });
}

void AudioControllerList::RefreshAll() {
    ForEach([&](std::uint32_t i) { mSlots[i]->RefreshSpatial(); });
}

void AudioControllerList::SetPausedAll(bool pause) {
    ForEach([&](std::uint32_t i) { mSlots[i]->SetPaused(pause); });
}

bool AudioControllerList::Forward(const IVokSimController* object, std::int32_t request) {
    KQAudioController* controller = FindByObject(object);
    if (!controller) {
        KQASSERT(false);
        return false;
    }
    const bool answered = controller->HandleRequest(request);
    KQASSERT(answered);
    return answered;
}

std::int32_t AudioControllerList::FindIndex(const IVokSimController* object) const {
    // Without this test a null object would match a controller that has no object attached.
    if (!object) return kNoIndex;
    for (std::uint32_t i = 0; i < mSlots.Size(); ++i)
        if (mSlots[i] && mSlots[i]->GetAttachedObject() == object) return static_cast<std::int32_t>(i);
    return kNoIndex;
}

std::int32_t AudioControllerList::FindIndexOf(const KQAudioController* controller) const {
    // Null would otherwise match the first empty slot.
    if (!controller) return kNoIndex;
    for (std::uint32_t i = 0; i < mSlots.Size(); ++i)
        if (mSlots[i] == controller) return static_cast<std::int32_t>(i);
    return kNoIndex;
}

std::int32_t AudioControllerList::FindIndexByID(std::int32_t gameObjectID) const {
    for (std::uint32_t i = 0; i < mSlots.Size(); ++i)
        if (mSlots[i] && mSlots[i]->GetGameObjectID() == gameObjectID) return static_cast<std::int32_t>(i);
    return kNoIndex;
}

KQAudioController* AudioControllerList::FindByObject(const IVokSimController* object) const {
    const std::int32_t index = FindIndex(object);
    return index == kNoIndex ? nullptr : mSlots[static_cast<std::uint32_t>(index)];
}

KQAudioController* AudioControllerList::FindByID(std::int32_t gameObjectID) const {
    const std::int32_t index = FindIndexByID(gameObjectID);
    return index == kNoIndex ? nullptr : mSlots[static_cast<std::uint32_t>(index)];
}
