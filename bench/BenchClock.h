// The benchmarks' game clock: a tick source of their own that a frame moves on by 16 ms, the
// clock (and, when asked, the message bus) made for one benchmark's run and unmade after it.
#pragma once

#include <cstdint>

#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessageMgr.h"

class BenchClock {
public:
    explicit BenchClock(bool withBus) : mPrevious(KQClockMgr::SetTickSource(&Ticks)), mClock(KQClockMgr::Create()) {
        mClock->Initialize();
        mClock->Unsuspend();
        mClock->Update();
        if (withBus) {
            mBus = KQGameMessageMgr::Create();
            mBus->Initialize();
        }
    }
    ~BenchClock() {
        delete mBus;
        delete mClock;
        KQClockMgr::SetTickSource(mPrevious);
    }
    BenchClock(const BenchClock&) = delete;
    BenchClock& operator=(const BenchClock&) = delete;

    // One frame: 16 ms on the clock.
    void Tick() {
        sTicks += 16;
        mClock->Update();
    }
    KQGameMessageMgr* Bus() const { return mBus; }

private:
    static std::uint32_t Ticks() { return sTicks; }

    static inline std::uint32_t sTicks = 1000;
    KQTickSource mPrevious;
    KQClockMgr* mClock;
    KQGameMessageMgr* mBus = nullptr;
};
