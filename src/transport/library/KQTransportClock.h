// The transport's two clocks: the calendar seconds of its time-outs and the wrapping
// millisecond clock. Every transport class reads them here; tests set a clock of their own.
#pragma once

#include <cstdint>

// Calendar seconds (the C library's time).
std::int32_t KQTransportSeconds();
// The program's millisecond clock (KQGetTimeMs), wrapping after 2^32 ms.
std::uint32_t KQTransportMs();

// Replaces the clocks (null restores the real one); the transport holds no other clock.
using KQTransportSecondsSource = std::int32_t (*)();
using KQTransportMsSource = std::uint32_t (*)();
void KQSetTransportClock(KQTransportSecondsSource seconds, KQTransportMsSource milliseconds);
