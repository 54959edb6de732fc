/*
 * Keeps emitters in slots where null means free, with mCount holding the number of slots in use.
 * Releasing empties a slot without moving the others, so the walks can release as they go and
 * indexes stay valid. AudioEmitterList hands a released emitter to the sound manager for
 * recycling, whereas Manual3DPanEmitterList only forgets it and offers just the pan update.
 */
#include "sound/emitters/AudioEmitterList.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "sound/VokSoundMgr.h"
#include "sound/emitters/Emitter.h"

AudioEmitterList::AudioEmitterList(std::uint32_t capacity) : mEntries(capacity) {
    // Every slot exists from the start and is set to null, since Add looks for a null slot and not
    // for the end of the array.
    mEntries.SetSize(capacity);
    for (Emitter*& entry : mEntries) entry = nullptr;
}

// Emitters still listed are not released here; that takes a ReleaseAll beforehand.
AudioEmitterList::~AudioEmitterList() = default;

// Takes the first free slot, so order in the list is not order of adding. Duplicates are not
// looked for: an emitter added twice fills two slots and counts twice.
bool AudioEmitterList::Add(Emitter* emitter) {
    if (!emitter) return false;
    for (Emitter*& entry : mEntries) {
        if (!entry) {
            entry = emitter;
            ++mCount;
            return true;
        }
    }
    // Full: reported, and the list grows by ten rather than losing the sound.
    KQASSERT(!"an emitter list is full");
    const std::uint32_t first = mEntries.Size();
    mEntries.SetSize(first + kGrowth);
    for (std::uint32_t i = first; i < mEntries.Size(); ++i) mEntries[i] = nullptr;
    mEntries[first] = emitter;
    ++mCount;
    return true;
}

bool AudioEmitterList::Contains(const Emitter* emitter) const {
    for (const Emitter* entry : mEntries) {
        if (entry && entry == emitter) return true;
    }
    return false;
}

void AudioEmitterList::ClearAt(std::uint32_t index) {
    // An empty slot is left alone, so clearing it twice cannot lower mCount twice. The index
    // itself must be within the array.
    if (!mEntries[index]) return;
    mEntries[index] = nullptr;
    --mCount;
}

// The slot must hold an emitter, which the callers check. It is emptied first, so the list no
// longer refers to the emitter once the manager has it.
void AudioEmitterList::ReleaseEntry(std::uint32_t index) {
    Emitter* emitter = mEntries[index];
    ClearAt(index);
    if (VokSoundMgr* sound = VokSoundMgr::Get()) {
        sound->RecycleEmitter(emitter);
    } else {
        emitter->Release();
    }
}

bool AudioEmitterList::ReleaseAt(std::int32_t index) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= mEntries.Size() || !mEntries[index]) return false;
    ReleaseEntry(static_cast<std::uint32_t>(index));
    return true;
}

bool AudioEmitterList::Remove(Emitter* emitter) {
    if (!emitter) return false;
    for (std::uint32_t i = 0; i < mEntries.Size(); ++i) {
        if (mEntries[i] == emitter) return ReleaseAt(static_cast<std::int32_t>(i));
    }
    return false;
}

void AudioEmitterList::ReleaseAll() {
    for (std::uint32_t i = 0; i < mEntries.Size() && mCount > 0; ++i) {
        if (mEntries[i]) ReleaseEntry(i);
    }
}

void AudioEmitterList::ReleaseFinished() {
    // The walk ends after the live entries: a list is mostly empty at its end.
    std::uint32_t left = mCount;
    for (std::uint32_t i = 0; i < mEntries.Size() && left > 0; ++i) {
        if (!mEntries[i]) continue;
        --left;
        if (mEntries[i]->IsDone()) ReleaseEntry(i);
    }
}

void AudioEmitterList::UpdateAll(float dt) {
    std::uint32_t left = mCount;
    // The array's start and size are read once, so this walk depends on no Update call making the
    // list grow.
    Emitter* const* entries = mEntries.begin();
    const std::uint32_t size = mEntries.Size();
    for (std::uint32_t i = 0; i < size && left > 0; ++i) {
        if (Emitter* emitter = entries[i]) {
            --left;
            emitter->Update(dt);
        }
    }
}

void AudioEmitterList::ReleaseInZone(const SetupFileZoneEntry* zone) {
    if (!zone) return;
    std::uint32_t left = mCount;
    for (std::uint32_t i = 0; i < mEntries.Size() && left > 0; ++i) {
        if (!mEntries[i]) continue;
        --left;
        if (zone->Contains(mEntries[i]->GetPosition())) ReleaseEntry(i);
    }
}

void AudioEmitterList::RefreshPropagation(bool forced) {
    if (mCount == 0) return;
    for (Emitter* emitter : mEntries) {
        // Unless forced, emitters that are not propagated are passed over.
        if (emitter && (forced || emitter->IsPropagated())) emitter->UpdatePropagation();
    }
}

void AudioEmitterList::SetPaused(bool pause) {
    for (Emitter* emitter : mEntries) {
        if (emitter) emitter->SetPaused(pause);
    }
}

void AudioEmitterList::ResetOrRelease(bool release) {
    if (release) {
        ReleaseAll();
        return;
    }
    // Here the emitters are released but keep their slots and mCount stays as it is, unlike
    // ReleaseAll, which recycles them and empties the list.
    for (Emitter* emitter : mEntries) {
        if (emitter) emitter->Release();
    }
}

void AudioEmitterList::Dump() const {
    KQChannelLine(0, "^^^^DUMPING AUDIO EMITTER LIST");
    for (std::uint32_t i = 0; i < mEntries.Size(); ++i) {
        const Emitter* emitter = mEntries[i];
        if (!emitter) continue;
        KQChannelLine(0, "^^^INDEX: ", i, "  WB ID: ", emitter->GetSoundID());
    }
    KQChannelLine(0, "^^^^END OF AUDIO EMITTER LIST");
}

// The search is that of AudioEmitterList::Remove, but ReleaseAt here means this class's version,
// which empties the slot without recycling the emitter.
bool Manual3DPanEmitterList::Remove(Emitter* emitter) {
    if (!emitter) return false;
    for (std::uint32_t i = 0; i < mEntries.Size(); ++i) {
        if (mEntries[i] == emitter) return ReleaseAt(static_cast<std::int32_t>(i));
    }
    return false;
}

void Manual3DPanEmitterList::ReleaseAll() {
    for (std::uint32_t i = 0; i < mEntries.Size(); ++i) ClearAt(i);
}

bool Manual3DPanEmitterList::ReleaseAt(std::int32_t index) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= mEntries.Size() || !mEntries[index]) return false;
    ClearAt(static_cast<std::uint32_t>(index));
    return true;
}

// This call and the four after it only report that they were used on this list; the entries are
// left untouched.
void Manual3DPanEmitterList::ReleaseFinished() { KQASSERT(false); }
void Manual3DPanEmitterList::UpdateAll(float) { KQASSERT(false); }
void Manual3DPanEmitterList::RefreshPropagation(bool) { KQASSERT(false); }
void Manual3DPanEmitterList::SetPaused(bool) { KQASSERT(false); }
void Manual3DPanEmitterList::ResetOrRelease(bool) { KQASSERT(false); }

void Manual3DPanEmitterList::UpdatePans() {
    for (Emitter* emitter : mEntries) {
        if (emitter) emitter->UpdateManualPan();
    }
}
