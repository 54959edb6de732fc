// The transport's two clocks: the calendar seconds of its time-outs and the wrapping
// millisecond clock. Every transport class reads them here; tests set a clock of their own.
#pragma once

#include <cstdint>

// Calendar seconds (the C library's time).
std::int32_t KQTransportSeconds();
// The program's millisecond clock (KQGetTimeMs), wrapping after 2^32 ms.
std::uint32_t KQTransportMs();

// Whether interval milliseconds have passed since start, at now, across the clock's wrap:
// the deadline is start + interval in 32 bits; when neither or both of now and the deadline
// have wrapped past start, it has passed when now >= deadline; when only the deadline has
// wrapped it has not; when only now has wrapped it has.
inline bool KQTransportMsElapsed(std::uint32_t start, std::uint32_t interval, std::uint32_t now) {
    const std::uint32_t deadline = start + interval;
    const bool nowWrapped = now < start;
    const bool deadlineWrapped = deadline < start;
    if (nowWrapped == deadlineWrapped) return now >= deadline;
    return nowWrapped;
}

// Replaces the clocks (null restores the real one); the transport holds no other clock.
using KQTransportSecondsSource = std::int32_t (*)();
using KQTransportMsSource = std::uint32_t (*)();
void KQSetTransportClock(KQTransportSecondsSource seconds, KQTransportMsSource milliseconds);
