/*
 * Keeps at most two rain loops, the one of the listener's zone and the one fading out behind it,
 * and crossfades between them. Zones are added first and sorted by Start; UpdatePosition then
 * compares the zone's kind with the current one and starts, swaps or fades loops, while Update
 * hands back those that have stopped. Each emitter pointer is paired with a kind, -1 when there is
 * none.
 */
#include "sound/ambience/RainManger.h"

#include <utility>

#include "core/debug/KQAssert.h"
#include "sound/VokSoundMgr.h"
#include "sound/emitters/Emitter.h"

std::int32_t RainManger::RainSound(std::int32_t kind, std::int32_t level) {
    (void)level;  // every level of a zone has the same loop
    switch (kind) {
        case 33: return 698;
        case 34: return 697;
        case 35: return 700;
        case 36: return 697;
        case 37: return 696;
        default: KQASSERT(!"a rain zone of an unknown kind"); return -1;
    }
}

void RainManger::ReleaseEmitter(Emitter*& emitter) {
    if (!emitter) return;
    // The sound manager may already be gone, as Reset also runs from the destructor; the pointer
    // is cleared either way.
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReleaseEmitter(emitter);
    emitter = nullptr;
}

void RainManger::Reset() {
    ReleaseEmitter(mCurrent);
    ReleaseEmitter(mPrevious);
    mCurrentKind = mPreviousKind = -1;
    mZones.Clear();
    mLevel = -1;
    mStarted = mPaused = 0;
}

bool RainManger::Start() {
    mZones.Process();
    if (mZones.GetZoneCount() == 0) return false;
    mStarted = 1;
    return true;
}

void RainManger::UpdatePosition(const KQVector3& listener) {
    if (mZones.GetZoneCount() == 0 || mPaused) return;
    std::int32_t kind = mZones.KindAt(listener);
    if (kind == -1) kind = kOpenAir;
    if (kind == mCurrentKind) return;
    if (mPrevious) {
        if (kind == mPreviousKind) {
            // Back into the zone just left: its loop's fade turns round.
            if (mPrevious->IsActive()) {
                mPrevious->FadeIn(kFadeIn);
            } else {
                mPrevious->FadeInFromSilence(kFadeIn);
                mPrevious->Play(true, 0.0f);
            }
            if (mCurrent) mCurrent->FadeOut(kFadeOut);
            std::swap(mCurrent, mPrevious);
            std::swap(mCurrentKind, mPreviousKind);
            return;
        }
        // A third kind: only two loops are held, so the older one goes back even if its fade is
        // still running. Going quickly through 34, 35 and 37 drops 34, fades 35 out and starts 37.
        ReleaseEmitter(mPrevious);
        mPreviousKind = -1;
    }
    if (mCurrent) {
        mCurrent->FadeOut(kFadeOut);
        mPrevious = mCurrent;
        mPreviousKind = mCurrentKind;
        mCurrent = nullptr;
        mCurrentKind = -1;
    }
    const std::int32_t soundID = RainSound(kind, mLevel);
    if (soundID == -1) return;
    VokSoundMgr* sound = VokSoundMgr::Get();
    Emitter* emitter = sound ? sound->GetPersistentEmitter(soundID) : nullptr;
    // Without an emitter the rain stays silent.
    if (!emitter) return;
    emitter->Setup(EmitterParams(soundID, true));
    emitter->FadeInFromSilence(kFadeIn);
    emitter->Play(true, 0.0f);
    mCurrent = emitter;
    mCurrentKind = kind;
}

void RainManger::Update(float dt) {
    (void)dt;
    if (!mStarted || mPaused) return;
    if (mCurrent && !mCurrent->IsActive()) {
        ReleaseEmitter(mCurrent);
        // With the kind back at -1, the next UpdatePosition sees a change and starts a loop again.
        mCurrentKind = -1;
    }
    if (mPrevious && !mPrevious->IsActive()) {
        ReleaseEmitter(mPrevious);
        mPreviousKind = -1;
    }
}
