#include "sound/emitters/AudioEmitterList.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "sound/VokSoundMgr.h"
#include "sound/emitters/Emitter.h"

AudioEmitterList::AudioEmitterList(std::uint32_t capacity) : mEntries(capacity) {
    mEntries.SetSize(capacity);
    for (Emitter*& entry : mEntries) entry = nullptr;
}

AudioEmitterList::~AudioEmitterList() = default;

bool AudioEmitterList::Add(Emitter* emitter) {
    if (!emitter) return false;
    for (Emitter*& entry : mEntries) {
        if (!entry) {
            entry = emitter;
            ++mCount;
            return true;
        }
    }
    KQASSERT(false);
    return false;
}

bool AudioEmitterList::Contains(const Emitter* emitter) const {
    for (const Emitter* entry : mEntries) {
        if (entry && entry == emitter) return true;
    }
    return false;
}

void AudioEmitterList::ClearAt(std::uint32_t index) {
    if (!mEntries[index]) return;
    mEntries[index] = nullptr;
    --mCount;
}

bool AudioEmitterList::ReleaseAt(std::int32_t index) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= mEntries.Size() || !mEntries[index]) return false;
    Emitter* emitter = mEntries[index];
    ClearAt(static_cast<std::uint32_t>(index));
    if (VokSoundMgr* sound = VokSoundMgr::Get()) {
        sound->RecycleEmitter(emitter);
    } else {
        emitter->Release();
    }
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
    for (std::uint32_t i = 0; i < mEntries.Size() && mCount > 0; ++i) ReleaseAt(static_cast<std::int32_t>(i));
}

void AudioEmitterList::ReleaseFinished() {
    if (mCount == 0) return;
    for (std::uint32_t i = 0; i < mEntries.Size(); ++i) {
        if (mEntries[i] && mEntries[i]->IsDone()) ReleaseAt(static_cast<std::int32_t>(i));
    }
}

void AudioEmitterList::UpdateAll(float dt) {
    if (mCount == 0) return;
    for (Emitter* emitter : mEntries) {
        if (emitter) emitter->Update(dt);
    }
}

void AudioEmitterList::RefreshPropagation(bool forced) {
    if (mCount == 0) return;
    for (Emitter* emitter : mEntries) {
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
    for (Emitter* emitter : mEntries) {
        if (emitter) emitter->Release();
    }
}

void AudioEmitterList::Dump() const {
    KQChannelLine(0, "^^^EMITTER LIST: ", mCount, " OF ", mEntries.Size());
    for (std::uint32_t i = 0; i < mEntries.Size(); ++i) {
        const Emitter* emitter = mEntries[i];
        if (!emitter) continue;
        KQChannelLine(0, "^^^  ", i, ": SOUND ", emitter->GetSoundID(), " PREVIOUS ", emitter->GetPreviousSoundID());
    }
}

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
