/*
 * Reads the system clocks: ticks and the performance counter share one monotonic source, so
 * changes of the wall clock do not move them.
 */
#include "platform/kernel/KernelTime.h"

#include <time.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace plat {

namespace {
std::uint64_t MonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(ts.tv_nsec);
}
const std::uint64_t gStartNs = MonotonicNs();
}  // namespace

// Like the console's tick count this counts from boot, so it is never near zero.
std::uint32_t TickCountMs() { return static_cast<std::uint32_t>(MonotonicNs() / 1000000ull); }

std::uint64_t PerformanceCounter() { return MonotonicNs() - gStartNs; }

std::uint64_t PerformanceFrequency() { return 1000000000ull; }

std::uint64_t ReadTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#elif defined(__aarch64__)
    std::uint64_t ticks;
    // The virtual counter of ARM runs at a fixed rate of its own, not at the processor's clock.
    asm volatile("mrs %0, cntvct_el0" : "=r"(ticks));
    return ticks;
#else
    return MonotonicNs();
#endif
}

double ProcessCpuSeconds() {
    timespec ts;
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0.0;
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

void SleepMs(std::uint32_t milliseconds) {
    timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the remaining time in ts, so the loop sleeps just
    // the rest: 2500 ms cut after 1 s goes on for 1.5 s.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace plat
