// Clocks of the machine: a monotonic millisecond tick count and a high-resolution
// performance counter with its frequency.
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds since the machine booted; wraps after 49.7 days like any 32-bit tick.
std::uint32_t TickCountMs();

// Counter ticks since the process started, and ticks per second.
std::uint64_t PerformanceCounter();
std::uint64_t PerformanceFrequency();

// The processor's raw cycle counter (the time-stamp counter on x86). Its rate is
// not reported here: callers that need it measure it against PerformanceCounter.
std::uint64_t ReadTimeStampCounter();

// The CPU seconds the whole process (every thread, user and system) has used so far.
double ProcessCpuSeconds();

// Suspends the calling thread.
void SleepMs(std::uint32_t milliseconds);

}  // namespace plat
