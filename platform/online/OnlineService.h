// OnlineService: the client of our own Live service program: start-up and clean-up of the
// connection, the task handles every online request returns (pumped until they end, then
// closed), and the system time as a file time.
#pragma once

#include <cstdint>

namespace plat {

// A point in time: 100-nanosecond ticks since 1 January 1601 (UTC), in two 32-bit words.
struct FileTime {
    std::uint32_t dwLowDateTime;
    std::uint32_t dwHighDateTime;
};

// The kernel's wall clock as a file time.
void OnlineGetSystemTimeAsFileTime(FileTime* time);

}  // namespace plat
