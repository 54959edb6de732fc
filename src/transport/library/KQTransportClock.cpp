/*
 * Reads both clocks through replaceable function pointers, so a substitute set once serves every
 * later call.
 */
#include "transport/library/KQTransportClock.h"

#include <atomic>
#include <ctime>

#include "core/debug/KQDebugger.h"

namespace {

std::int32_t CalendarSeconds() { return static_cast<std::int32_t>(std::time(nullptr)); }

// Atomic, so a replacement may run alongside reads; relaxed order suffices because each pointer
// stands alone and guards no other data.
std::atomic<KQTransportSecondsSource> gSeconds{&CalendarSeconds};
std::atomic<KQTransportMsSource> gMilliseconds{&KQGetTimeMs};

}  // namespace

std::int32_t KQTransportSeconds() { return gSeconds.load(std::memory_order_relaxed)(); }

std::uint32_t KQTransportMs() { return gMilliseconds.load(std::memory_order_relaxed)(); }

void KQSetTransportClock(KQTransportSecondsSource seconds, KQTransportMsSource milliseconds) {
    gSeconds.store(seconds ? seconds : &CalendarSeconds, std::memory_order_relaxed);
    gMilliseconds.store(milliseconds ? milliseconds : &KQGetTimeMs, std::memory_order_relaxed);
}
