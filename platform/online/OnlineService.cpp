#include "platform/online/OnlineService.h"

#include <ctime>

namespace plat {

namespace {

// Ticks between 1 January 1601 and the Unix epoch.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

}  // namespace

void OnlineGetSystemTimeAsFileTime(FileTime* time) {
    if (!time) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::uint64_t ticks = kUnixEpochTicks + static_cast<std::uint64_t>(now.tv_sec) * 10000000ull +
                                static_cast<std::uint64_t>(now.tv_nsec) / 100u;
    time->dwLowDateTime = static_cast<std::uint32_t>(ticks);
    time->dwHighDateTime = static_cast<std::uint32_t>(ticks >> 32);
}

}  // namespace plat
