// AudioEmitterList: a fixed number of emitter slots the sound manager plays through: added
// emitters are updated each frame, refreshed when the listener moves, paused together and
// handed back to the manager for recycling when they finish or are removed. The manual-pan
// list holds emitters it does not own and only pans them.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"

class Emitter;
class SetupFileZoneEntry;

class AudioEmitterList {
public:
    static constexpr std::uint32_t kGrowth = 10;

    explicit AudioEmitterList(std::uint32_t capacity);
    virtual ~AudioEmitterList();
    AudioEmitterList(const AudioEmitterList&) = delete;
    AudioEmitterList& operator=(const AudioEmitterList&) = delete;

    std::uint32_t GetCapacity() const { return mEntries.Size(); }
    std::uint32_t GetCount() const { return mCount; }
    Emitter* GetAt(std::uint32_t index) const { return index < mEntries.Size() ? mEntries[index] : nullptr; }
    bool Contains(const Emitter* emitter) const;
    // A full list is reported and grows by ten; false for null.
    bool Add(Emitter* emitter);
    // The emitter leaves the list and goes to the manager's recycling; false when absent.
    virtual bool Remove(Emitter* emitter);
    virtual void ReleaseAll();
    // Every emitter that is done goes back.
    virtual void ReleaseFinished();
    virtual void UpdateAll(float dt);
    virtual void RefreshPropagation(bool forced);
    virtual void SetPaused(bool pause);
    // release: every emitter goes back; else each is reset in place and kept.
    virtual void ResetOrRelease(bool release);
    // Every emitter whose source lies inside the zone goes back; nothing for null.
    void ReleaseInZone(const SetupFileZoneEntry* zone);
    virtual bool ReleaseAt(std::int32_t index);
    // A heading, a line per emitter and an end line on channel 0.
    void Dump() const;

protected:
    void ClearAt(std::uint32_t index);
    // The whole-list operations' release, past an override of ReleaseAt.
    void ReleaseEntry(std::uint32_t index);

    KQArray<Emitter*> mEntries;
    std::uint32_t mCount = 0;
};

class Manual3DPanEmitterList : public AudioEmitterList {
public:
    explicit Manual3DPanEmitterList(std::uint32_t capacity) : AudioEmitterList(capacity) {}

    bool Remove(Emitter* emitter) override;
    void ReleaseAll() override;
    bool ReleaseAt(std::int32_t index) override;
    void ReleaseFinished() override;
    void UpdateAll(float dt) override;
    void RefreshPropagation(bool forced) override;
    void SetPaused(bool pause) override;
    void ResetOrRelease(bool release) override;
    // Every entry's pan from the listener.
    void UpdatePans();
};
