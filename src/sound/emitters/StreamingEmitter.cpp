/*
 * Plays a sound on a stream borrowed from the sound manager: StartVoice takes or resumes it,
 * PumpStream feeds it, and ReleaseStream hands it back. The manager lock pointer doubles as the
 * mode switch. When it is null, ManagerScope does nothing and Update pumps the stream itself; when
 * it is set, Update leaves the pumping to the lock's owner.
 */
#include "sound/emitters/StreamingEmitter.h"

#include "platform/kernel/KernelSync.h"
#include "platform/kernel/KernelTime.h"
#include "sound/VokSoundMgr.h"
#include "sound/banks/KQStreamingVoice.h"

namespace {

// Counts sleeps of 1 ms rather than measured time, so the real wait can be longer.
constexpr std::uint32_t kFillWaitMs = 1000;

// The manager's lock for the length of a scope, when the emitter has a manager.
class ManagerScope {
public:
    // Keeps its own copy of the pointer, so the lock entered is the one left even if the emitter's
    // pointer changes meanwhile.
    explicit ManagerScope(plat::CriticalSection* lock) : mLock(lock) {
        if (mLock) mLock->Enter();
    }
    ~ManagerScope() {
        if (mLock) mLock->Leave();
    }
    ManagerScope(const ManagerScope&) = delete;
    ManagerScope& operator=(const ManagerScope&) = delete;

private:
    plat::CriticalSection* mLock;
};

}  // namespace

StreamingEmitter::~StreamingEmitter() {
    // Cleared first, so the release below does not take the manager's lock. Reset does it the
    // other way round and releases under the lock.
    mManagerLock = nullptr;
    ReleaseStream();
}

void StreamingEmitter::Reset() {
    ReleaseStream();
    mManagerLock = nullptr;
    // ReleaseStream returns before marking anything when no stream is held, so the mark is set
    // here as well.
    SetRemoved(true);
    Emitter::Reset();
}

void StreamingEmitter::Update(float dt) {
    if (!IsManaged()) {
        PumpStream();
        // The reads complete on the file layer's thread; a file that never answers is left
        // after a second.
        for (std::uint32_t waited = 0; sFillBeforeRender && !IsQueueFull() && waited < kFillWaitMs; ++waited) {
            plat::SleepMs(1);
            PumpStream();
        }
    }
    Emitter::Update(dt);
}

void StreamingEmitter::StartVoice() {
    // Set even if no stream can be had below.
    mStarted = 1;
    ManagerScope scope(mManagerLock);
    if (mStream) {
        SetRemoved(false);
        mStream->Resume();
        return;
    }
    VokSoundMgr* sound = VokSoundMgr::Get();
    // May come back null; the emitter then stays without a voice, and a later StartVoice tries
    // again.
    mStream = sound ? sound->AcquireStream() : nullptr;
    if (!mStream) return;
    SetRemoved(false);
    mStream->Play(mSoundID, mPlayParams);
    RefreshEndTime();
}

void StreamingEmitter::ResumeVoice() {
    ManagerScope scope(mManagerLock);
    SetRemoved(false);
    if (mStream) mStream->Resume();
}

void StreamingEmitter::ApplyAllParams() {
    if (!mStream) return;
    mStream->SetVolume(mPlayParams.mVolume);
    mStream->UpdateMixBins(mPlayParams);
}

void StreamingEmitter::StopVoice() {
    ManagerScope scope(mManagerLock);
    if (mStream) mStream->Stop();
}

void StreamingEmitter::PauseVoice(bool pause) {
    ManagerScope scope(mManagerLock);
    if (mStream) mStream->SetPaused(pause, mPlayParams.mLooping != 0);
}

void StreamingEmitter::SetVoiceVolume(std::int16_t volume) {
    if (mStream) mStream->SetVolume(volume);
}

void StreamingEmitter::ApplyMixBins() {
    if (mStream) mStream->UpdateMixBins(mPlayParams);
}

float StreamingEmitter::GetDuration() { return mStream ? mStream->GetMaxPlayTime() : 0.0f; }

void StreamingEmitter::ApplyFrequency() {
    if (mStream) mStream->SetFrequency(mPlayParams.mFrequency);
}

bool StreamingEmitter::IsVoicePlaying() { return mStream && mStream->IsPlaying(); }

void StreamingEmitter::StopAndReleaseVoice() {
    if (!mStream) return;
    // The managed emitter keeps its stream pointer, so HasVoice stays true and the next StartVoice
    // resumes this stream instead of acquiring one.
    if (IsManaged()) {
        StopVoice();
        return;
    }
    ReleaseStream();
}

void StreamingEmitter::ReleaseStream() {
    ManagerScope scope(mManagerLock);
    if (!mStream) return;
    KQStreamingVoice* stream = mStream;
    // Detached and marked removed before the stream is stopped, so that PumpStream no longer
    // touches it. It goes back only after Stop and Reset.
    mStream = nullptr;
    SetRemoved(true);
    stream->Stop();
    stream->Reset();
    if (VokSoundMgr* sound = VokSoundMgr::Get()) sound->ReturnStream(stream);
}

void StreamingEmitter::PumpStream() {
    if (IsRemoved() || !mStream) return;
    mStream->Update();
}

// No stream, or a removed one, counts as full; otherwise the wait in Update would run its whole
// length for nothing.
bool StreamingEmitter::IsQueueFull() { return !mStream || IsRemoved() || mStream->IsQueueFull(); }
