// KQOcclusionQuery: counts how many pixels of a draw passed the depth test without waiting
// for the answer: bracket the draw with Begin and End, ask GetResult in a later frame.
// Each object owns a block of four of the device's 256 visibility-test indices and keeps up
// to four tests in flight in a ring, read back in the order they were ended. At most 64
// objects live at once; one more asserts and never tests (every GetResult false).
#pragma once

#include <cstdint>

class KQOcclusionQuery {
public:
    static constexpr std::int32_t kBlockCount = 64;
    static constexpr std::int32_t kRingSize = 4;

    KQOcclusionQuery();
    ~KQOcclusionQuery();
    KQOcclusionQuery(const KQOcclusionQuery&) = delete;
    KQOcclusionQuery& operator=(const KQOcclusionQuery&) = delete;

    // Starts counting the pixels of the draws that follow.
    void Begin();
    // Stops and files the count in the ring's next slot; a fifth End before the oldest was
    // read asserts "!mIsRunning[mTail]" and overwrites that slot's test.
    void End();
    // The oldest unread count: true with the pixel count once the device has it; false
    // with 0 while it has not (asked again next time) or when no test is waiting.
    bool GetResult(std::uint32_t& pixels);

    std::int32_t GetBlock() const { return mBlock; }
    std::int32_t GetHead() const { return mHead; }
    std::int32_t GetTail() const { return mTail; }

private:
    bool mIsRunning[kRingSize] = {false, false, false, false};
    std::int32_t mBlock = -1;
    std::int32_t mBaseIndex = 0;
    std::int32_t mHead = 0;
    std::int32_t mTail = 0;
};
