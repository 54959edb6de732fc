// AudioControllerList: the controllers of one kind that are in use: slots that may be empty, a
// count of entries and a closed flag (set by RemoveAll, cleared by the next entry). The
// controller manager owns one per kind and makes and takes back its controllers.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

class IVokSimController;
class KQAudioController;
class KQAudioControllerMgr;

class AudioControllerList {
public:
    static constexpr std::uint32_t kGrowBy = 10;
    static constexpr std::uint32_t kMinCapacity = 4;
    static constexpr std::int32_t kNoIndex = -1;

    // All slots empty, never fewer than kMinCapacity.
    AudioControllerList(KQAudioControllerMgr* mgr, std::int32_t kind, std::uint32_t capacity);
    // Asserts when entries remain.
    ~AudioControllerList();
    AudioControllerList(const AudioControllerList&) = delete;
    AudioControllerList& operator=(const AudioControllerList&) = delete;

    // A new controller of the list's kind bound to the object and entered; the existing one for
    // an object entered before (an assertion). Null when none can be made.
    KQAudioController* Attach(IVokSimController* object);
    // The object's controller shut down and given back. True at once for a null object or a
    // closed list; false (an assertion) when the object has no controller here.
    bool Detach(const IVokSimController* object);
    // Into the first empty slot (an assertion and 10 more slots when none is empty); opens the list.
    void Add(KQAudioController* controller);
    // The entry shut down and given back; false for kNoIndex, an index past the slots or an
    // empty slot.
    bool ReleaseAt(std::int32_t index);
    void ReleaseController(const KQAudioController* controller) { ReleaseAt(FindIndexOf(controller)); }
    // The whole-list operations visit the entries in slot order and stop after the last one.
    void UpdateAll(float dt);
    // Every entry that reports done is shut down and given back.
    void RemoveDone();
    // Every entry shut down and given back; the list closes.
    void RemoveAll();
    // With true every entry is given back (the list stays open); with false each is asked to
    // suspend, which no kind supports.
    void ReleaseOrSuspendAll(bool release);
    void RefreshAll();
    void SetPausedAll(bool pause);
    // The object's controller answers the request; no controller or a refusal is an assertion.
    bool Forward(const IVokSimController* object, std::int32_t request);
    KQAudioController* FindByObject(const IVokSimController* object) const;
    KQAudioController* FindByID(std::int32_t gameObjectID) const;
    // The slot of the object's controller, of a controller, of an id; kNoIndex when none.
    std::int32_t FindIndex(const IVokSimController* object) const;
    std::int32_t FindIndexOf(const KQAudioController* controller) const;
    std::int32_t FindIndexByID(std::int32_t gameObjectID) const;
    KQAudioController* GetAt(std::uint32_t index) const { return index < mSlots.Size() ? mSlots[index] : nullptr; }

    std::uint32_t GetCount() const { return mEntryCount; }
    std::uint32_t GetCapacity() const { return mSlots.Size(); }
    bool IsClosed() const { return mClosed; }

private:
    // Calls `visit` (slot) on each live entry in slot order, stopping after the count it had
    // when the walk began; entries cleared during the walk are not revisited.
    template <typename Visit>
    void ForEach(Visit&& visit);

    KQArray<KQAudioController*> mSlots;
    std::uint32_t mEntryCount = 0;
    KQAudioControllerMgr* mMgr;
    std::int32_t mKind;
    bool mClosed = false;
};
