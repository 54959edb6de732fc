/*
 * Plays music through up to two emitters on the main thread, the current one and the one fading
 * out, while a worker thread tops up their packets. PlayStream creates an emitter, starts it and
 * queues it in mPending; the worker moves it into a slot of mStreams and pumps it on its tick. The
 * way back runs through ReleaseStream, which takes the emitter out of the queue or slot before
 * returning it to the sound manager. Queue, slots and signals are shared under mLock.
 */
#include "sound/streams/XBStreamManager.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelTime.h"
#include "sound/VokSoundMgr.h"
#include "sound/effects/SoundCatalogue.h"
#include "sound/emitters/EmitterParams.h"
#include "sound/emitters/StreamingEmitter.h"

namespace {

// Fades below this many seconds are not made: a new stream starts without a fade-in and the old
// one is cut. A fade-out of 0.4 stops the old stream at once, 0.5 fades it.
constexpr float kShortestFade = 0.5f;
// How long the main thread waits for the worker to let go of a stream, and for a stream's
// reads to fill its queue in a fixed-step run.
constexpr std::uint32_t kHandBackWaitMs = 2000;
constexpr std::uint32_t kFillWaitMs = 2000;

// The music is heard as it is: no distances, no propagation.
const SoundDistances kStreamDistances{};

}  // namespace

XBStreamManager::XBStreamManager(bool fillBeforeRender) : mFillBeforeRender(fillBeforeRender) {}

XBStreamManager::~XBStreamManager() {
    if (mThread != 0) {
        {
            plat::CriticalSectionScope scope(mLock);
            mSignalQuit = true;
            mWake.Signal();
        }
        // Joined outside the lock, because the worker has to take it again to leave its wait and
        // see mSignalQuit. With mThread zero afterwards, RemoveStream clears the slots itself
        // instead of waiting for an answer.
        plat::JoinThread(mThread);
        mThread = 0;
    }
    ReleaseStream(mCurrentStream);
    ReleaseStream(mFadingStream);
    // Streams handed over and never taken go back as well.
    while (mPendingCount > 0) {
        // A copy, not mPending[0] itself: ReleaseStream nulls the variable it is given before
        // RemoveStream searches the queue, so the entry would not be found, the count would not
        // drop and the loop would not end.
        StreamingEmitter* left = mPending[0];
        ReleaseStream(left);
    }
}

bool XBStreamManager::Start() {
    if (mThread != 0) return true;
    {
        plat::CriticalSectionScope scope(mLock);
        // The pending queue is left alone, so a stream handed over before the start is picked up
        // on the worker's first pass.
        mStreamCount = 0;
        for (StreamingEmitter*& slot : mStreams) slot = nullptr;
        mSignalQuit = mSignalAdd = mSignalRemove = false;
    }
    mThread = plat::StartThread("SoundStreams", &XBStreamManager::StreamThreadProc, this);
    if (mThread == 0) {
        KQASSERT(!"the stream worker could not start");
        return false;
    }
    return true;
}

void XBStreamManager::StreamThreadProc(void* self) { static_cast<XBStreamManager*>(self)->RunWorker(); }

void XBStreamManager::RunWorker() {
    KQChannelLine(0, "sound: the stream worker runs (a refill every ", kTickMs, " ms)");
    {
        plat::CriticalSectionScope scope(mLock);
        std::uint32_t lastTick = plat::TickCountMs();
        for (;;) {
            // The signals are tested before the wait, since one raised while the worker was busy
            // would otherwise sit until the tick. The wait gives up the lock, which lets the main
            // thread in.
            if (!mSignalQuit && !mSignalAdd && !mSignalRemove) mWake.WaitFor(mLock, kTickMs);
            if (mSignalQuit) break;
            // Removals first, so that a freed slot takes a waiting stream on the same wake;
            // a stream that found no slot is tried again on every wake.
            if (mSignalRemove) {
                mSignalRemove = false;
                RemoveFinishedStreams();
            }
            mSignalAdd = false;
            if (mPendingCount > 0) AddPendingStream();
            const std::uint32_t now = plat::TickCountMs();
            // Wakes for adds and removals do not bring a refill forward. The unsigned difference
            // survives the counter's wrap: from 0xFFFFFFF0 to 0x22 it is 50, so a tick is due.
            if (now - lastTick >= kTickMs) {
                lastTick = now;
                if (mStreamCount != 0) ServiceStreams();
            }
        }
    }
    KQChannelLine(0, "sound: the stream worker ended (exit code 0)");
}

bool XBStreamManager::AddStream(StreamingEmitter* emitter) {
    if (!emitter) return false;
    plat::CriticalSectionScope scope(mLock);
    if (mPendingCount >= kPendingLimit) {
        KQASSERT(!"more streams wait for the worker than it takes");
        return false;
    }
    mPending[mPendingCount++] = emitter;
    mSignalAdd = true;
    mWake.Signal();
    return true;
}

// An emitter added once is in neither the queue nor a slot when this returns. IsServiced takes
// mLock a second time on this thread, so the lock has to be re-entrant.
void XBStreamManager::RemoveStream(StreamingEmitter* emitter) {
    if (!emitter) return;
    plat::CriticalSectionScope scope(mLock);
    emitter->SetRemoved(true);
    for (std::uint32_t i = 0; i < mPendingCount; ++i) {
        if (mPending[i] != emitter) continue;
        // Never seen by the worker: it is not woken for it.
        for (std::uint32_t j = i + 1; j < mPendingCount; ++j) mPending[j - 1] = mPending[j];
        mPending[--mPendingCount] = nullptr;
        return;
    }
    if (!IsServiced(emitter)) return;
    if (mThread == 0) {
        RemoveFinishedStreams();
        return;
    }
    // The emitter may be handed out again at once: the worker must have dropped it first.
    mSignalRemove = true;
    mWake.Signal();
    // On a time-out the slot is cleared here, still under the lock, so the worker finds nothing
    // left to pump. The wait is cut into ticks so that the limit is tested even when no
    // acknowledgement comes.
    const std::uint32_t start = plat::TickCountMs();
    while (IsServiced(emitter)) {
        if (plat::TickCountMs() - start > kHandBackWaitMs) {
            KQASSERT(!"the stream worker did not let go of a stream");
            RemoveFinishedStreams();
            break;
        }
        mAcknowledge.WaitFor(mLock, kTickMs);
    }
}

void XBStreamManager::AddPendingStream() {
    // Under the lock.
    while (mPendingCount > 0) {
        std::uint32_t slot = 0;
        while (slot < kSlots && mStreams[slot]) ++slot;
        if (slot == kSlots) return;  // both slots busy: it waits for a removal
        mStreams[slot] = mPending[0];
        ++mStreamCount;
        // Order of arrival is kept: with A, B and C waiting and one slot free, A takes it, B and C
        // move up and the count is 2.
        for (std::uint32_t j = 1; j < mPendingCount; ++j) mPending[j - 1] = mPending[j];
        mPending[--mPendingCount] = nullptr;
    }
}

void XBStreamManager::RemoveFinishedStreams() {
    // Under the lock.
    for (StreamingEmitter*& slot : mStreams) {
        if (slot && slot->IsRemoved()) {
            slot = nullptr;
            --mStreamCount;
        }
    }
    mAcknowledge.Broadcast();
}

void XBStreamManager::ServiceStreams() {
    // Under the lock: a stream is never pumped after its hand-back.
    bool serviced = false;
    for (StreamingEmitter*& slot : mStreams) {
        if (!slot) continue;
        if (slot->IsRemoved()) {
            slot = nullptr;
            --mStreamCount;
            mAcknowledge.Broadcast();
            continue;
        }
        slot->PumpStream();
        serviced = true;
    }
    if (serviced) ++mServicePasses;
}

std::int32_t XBStreamManager::GetStreamCount() {
    plat::CriticalSectionScope scope(mLock);
    return mStreamCount;
}

std::uint32_t XBStreamManager::GetPendingCount() {
    plat::CriticalSectionScope scope(mLock);
    return mPendingCount;
}

bool XBStreamManager::IsServiced(const StreamingEmitter* emitter) {
    plat::CriticalSectionScope scope(mLock);
    for (const StreamingEmitter* slot : mStreams) {
        if (slot && slot == emitter) return true;
    }
    return false;
}

std::uint32_t XBStreamManager::GetServicePasses() {
    plat::CriticalSectionScope scope(mLock);
    return mServicePasses;
}

StreamingEmitter* XBStreamManager::CreateStreamEmitter(std::int32_t soundID) {
    VokSoundMgr* sound = VokSoundMgr::Get();
    StreamingEmitter* emitter = sound ? sound->CreateStreamingEmitter() : nullptr;
    if (!emitter) return nullptr;
    emitter->SetManaged(&mLock);
    EmitterParams params(soundID, true);
    params.mFlags = 128;
    emitter->Setup(params, &kStreamDistances);
    return emitter;
}

// Takes the field by reference and nulls it first; an empty field is accepted. The worker must
// lose the emitter before it is recycled, or it could pump one that already plays another sound.
void XBStreamManager::ReleaseStream(StreamingEmitter*& field) {
    if (!field) return;
    StreamingEmitter* emitter = field;
    field = nullptr;
    RemoveStream(emitter);
    if (VokSoundMgr* sound = VokSoundMgr::Get()) {
        sound->RecycleEmitter(emitter);
    } else {
        emitter->Reset();
    }
}

void XBStreamManager::Update(float dt) {
    if (mPaused) return;
    for (StreamingEmitter** field : {&mCurrentStream, &mFadingStream}) {
        if (!*field) continue;
        if ((*field)->IsActive()) {
            (*field)->Update(dt);
        } else {
            ReleaseStream(*field);
        }
    }
    if (mFillBeforeRender) FillQueues();
}

void XBStreamManager::FillQueues() {
    // The packets played are taken back and read again; the reads complete on the file
    // layer's own thread: pump until each stream's packets are all queued, whatever the
    // worker did meanwhile.
    const std::uint32_t start = plat::TickCountMs();
    // The first pass pumps even a full queue, to take back played packets; later passes pump just
    // the streams still short. With no stream at all, full stays true and the first pass returns.
    for (bool first = true;; first = false) {
        bool full = true;
        {
            plat::CriticalSectionScope scope(mLock);
            for (StreamingEmitter* stream : {mCurrentStream, mFadingStream}) {
                if (!stream || (!first && stream->IsQueueFull())) continue;
                stream->PumpStream();
                full = full && stream->IsQueueFull();
            }
        }
        if (full) return;
        if (plat::TickCountMs() - start > kFillWaitMs) {
            KQChannelWarning(0, "sound: a stream's reads did not fill its queue in ", kFillWaitMs, " ms");
            return;
        }
        plat::SleepMs(1);
    }
}

void XBStreamManager::SetPaused(bool paused) {
    if ((paused ? 1 : 0) == mPaused) return;
    mPaused = paused ? 1 : 0;
    if (mCurrentStream) mCurrentStream->SetPaused(paused);
    if (mFadingStream) mFadingStream->SetPaused(paused);
}

void XBStreamManager::StopAll() {
    ReleaseStream(mCurrentStream);
    ReleaseStream(mFadingStream);
}

// An active current stream with a long enough fade moves into mFadingStream, and whatever was
// fading there is cut. In the other cases both streams stop at once.
void XBStreamManager::FadeOutStream(float seconds) {
    if (!mCurrentStream) {
        ReleaseStream(mFadingStream);
        return;
    }
    if (seconds >= kShortestFade && mCurrentStream->IsActive()) {
        mCurrentStream->FadeOut(seconds);
        ReleaseStream(mFadingStream);
        mFadingStream = mCurrentStream;
        mCurrentStream = nullptr;
        return;
    }
    ReleaseStream(mCurrentStream);
    ReleaseStream(mFadingStream);
}

void XBStreamManager::PlayStream(std::int32_t soundID, bool looping, float fadeIn, float fadeOut) {
    if (mCurrentStream) {
        if (soundID == mCurrentStreamID) {
            if (!mCurrentStream->IsActive()) mCurrentStream->Play(looping, 0.0f);
            ReleaseStream(mFadingStream);
            return;
        }
        ReleaseStream(mFadingStream);
        if (!mCurrentStream->IsActive()) ReleaseStream(mCurrentStream);
    }
    mCurrentStreamID = soundID;
    ReleaseStream(mFadingStream);
    StreamingEmitter* emitter = CreateStreamEmitter(soundID);
    if (!emitter) {
        KQASSERT(!"no streaming emitter is left for a stream");
        return;
    }
    emitter->SetVolume(kStreamVolume, true);
    if (fadeIn >= kShortestFade) emitter->FadeInFromSilence(fadeIn);
    emitter->Play(looping, 0.0f);
    // Has to come before the assignment below: FadeOutStream works on mCurrentStream, which is
    // still the old stream here. Afterwards it would fade out the one just started.
    FadeOutStream(fadeOut);
    mCurrentStream = emitter;
    AddStream(emitter);
}
