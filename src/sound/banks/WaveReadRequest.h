// WaveReadRequest: one asynchronous read of a wave-bank entry's data (a load of one sound
// into the heap): the sound, its state, where the bytes go, how many, and the read's status.
#pragma once

#include <cstdint>

struct WaveReadRequest {
    // The state word: set to 1 while the load runs; the heap sets 2 (loaded) or 3 (failed).
    static constexpr std::uint32_t kStateLoading = 1;
    static constexpr std::uint32_t kStateLoaded = 2;
    static constexpr std::uint32_t kStateFailed = 3;

    std::uint32_t mSoundID = 0;
    std::uint32_t mState = 0;
    void* mDestination = nullptr;
    std::uint32_t mSize = 0;
    std::uint32_t mCompleted = 0;
    std::uint32_t mStatus = 0;  // E_PENDING while the read runs, 0 on success
    WaveReadRequest* mNextFree = nullptr;
};
