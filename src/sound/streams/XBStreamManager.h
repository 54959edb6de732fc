// XBStreamManager: the stream manager on the sound layer: on the main thread the current
// stream and the one fading out; on a worker thread of its own, woken by quit, add and
// remove signals and a 50 ms tick, the refills of up to two streams. A stream handed back
// is never pumped again: the worker pumps under the lock and the hand-back waits until
// the worker has let go of it. In a fixed-step run the main thread also fills every
// stream's queue before the frame renders, so that the mix does not depend on when the
// worker ran.
#pragma once

#include <cstdint>

#include "platform/kernel/KernelSync.h"
#include "platform/kernel/KernelThreads.h"
#include "sound/streams/KQStreamManager.h"

class StreamingEmitter;

class XBStreamManager : public KQStreamManager {
public:
    static constexpr std::uint32_t kSlots = 2;
    static constexpr std::uint32_t kPendingLimit = 4;
    static constexpr std::uint32_t kTickMs = 50;
    static constexpr std::int16_t kStreamVolume = -1200;

    explicit XBStreamManager(bool fillBeforeRender = false);
    ~XBStreamManager() override;
    XBStreamManager(const XBStreamManager&) = delete;
    XBStreamManager& operator=(const XBStreamManager&) = delete;

    bool Start() override;
    void Update(float dt) override;
    void SetPaused(bool paused) override;
    void StopAll() override;
    void PlayStream(std::int32_t soundID, bool looping, float fadeIn, float fadeOut) override;
    void FadeOutStream(float seconds) override;

    StreamingEmitter* GetCurrentStream() const { return mCurrentStream; }
    StreamingEmitter* GetFadingStream() const { return mFadingStream; }
    std::int32_t GetCurrentStreamID() const { return mCurrentStreamID; }
    bool IsPaused() const { return mPaused != 0; }
    bool IsRunning() const { return mThread != 0; }
    // Under the lock: what the worker holds and what waits for it.
    std::int32_t GetStreamCount();
    std::uint32_t GetPendingCount();
    bool IsServiced(const StreamingEmitter* emitter);
    // The worker's passes that pumped a stream.
    std::uint32_t GetServicePasses();

    // The main thread's hand-over and hand-back (also the test's way in). A fifth stream
    // waiting for the worker is refused.
    bool AddStream(StreamingEmitter* emitter);
    void RemoveStream(StreamingEmitter* emitter);

private:
    static void StreamThreadProc(void* self);
    void RunWorker();
    void AddPendingStream();
    void RemoveFinishedStreams();
    void ServiceStreams();
    StreamingEmitter* CreateStreamEmitter(std::int32_t soundID);
    void ReleaseStream(StreamingEmitter*& field);
    void FillQueues();

    plat::CriticalSection mLock;
    plat::ConditionVariable mWake;
    plat::ConditionVariable mAcknowledge;
    // The worker's own (read by the main thread under the lock).
    std::int32_t mStreamCount = 0;
    StreamingEmitter* mStreams[kSlots] = {};
    std::uint32_t mServicePasses = 0;
    // Under the lock: the hand-over queue and the signals.
    StreamingEmitter* mPending[kPendingLimit] = {};
    std::uint32_t mPendingCount = 0;
    bool mSignalQuit = false;
    bool mSignalAdd = false;
    bool mSignalRemove = false;
    // The main thread's.
    std::int32_t mCurrentStreamID = -1;
    StreamingEmitter* mCurrentStream = nullptr;
    StreamingEmitter* mFadingStream = nullptr;
    plat::ThreadHandle mThread = 0;
    std::uint8_t mPaused = 0;
    bool mFillBeforeRender;
};
