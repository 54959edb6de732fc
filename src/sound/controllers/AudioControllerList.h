// AudioControllerList: the controllers of one kind that are in use: slots that may be empty, a
// count of entries and a closed flag (set by RemoveAll, cleared by the next entry). The
// controller manager owns one per kind and makes and takes back its controllers.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

class ISoundPropagation;
class IVokSimController;
class KQAudioController;
class KQAudioControllerMgr;

class AudioControllerList {
public:
    static constexpr std::uint32_t kGrowBy = 10;

    AudioControllerList(KQAudioControllerMgr* mgr, std::int32_t kind, std::uint32_t capacity);
    // Asserts when entries remain.
    ~AudioControllerList();
    AudioControllerList(const AudioControllerList&) = delete;
    AudioControllerList& operator=(const AudioControllerList&) = delete;

    // A new controller of the list's kind bound to the object and entered; the existing one for
    // an object entered before (an assertion). Null when none can be made.
    KQAudioController* Attach(IVokSimController* object);
    // The object's controller shut down and given back; nothing when the list is closed or the
    // object has none.
    bool Detach(const IVokSimController* object);
    // Into the first empty slot (an assertion and 10 more slots when none is empty); opens the list.
    void Add(KQAudioController* controller);
    void UpdateAll(float dt);
    // Every entry that reports done is shut down and given back.
    void RemoveDone();
    // Every entry shut down and given back; the list closes.
    void RemoveAll();
    void RefreshAll();
    // Each entry's positioned sounds learn how they reach the nearest local player.
    void PropagateAll(const ISoundPropagation& world);
    void SetPausedAll(bool pause);
    KQAudioController* FindByObject(const IVokSimController* object) const;
    KQAudioController* FindByID(std::int32_t gameObjectID) const;

    std::uint32_t GetCount() const { return mEntryCount; }
    std::uint32_t GetCapacity() const { return mSlots.Size(); }
    bool IsClosed() const { return mClosed; }

private:
    void Release(std::uint32_t slot);

    KQArray<KQAudioController*> mSlots;
    std::uint32_t mEntryCount = 0;
    KQAudioControllerMgr* mMgr;
    std::int32_t mKind;
    bool mClosed = false;
};
