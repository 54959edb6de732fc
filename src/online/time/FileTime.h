// FileTime: durations in 100-nanosecond ticks, a file time moved by a duration, the order of two
// file times and their 64-bit form, for the competition schedules and searches; with a self-test.
#pragma once

#include <cstdint>

#include "platform/online/OnlineService.h"

namespace TavrinUtility {

// Durations in ticks (modulo 2^64); a month is always 30 days.
constexpr std::uint64_t Second(std::uint64_t n) { return n * 10000000ull; }
constexpr std::uint64_t Minute(std::uint64_t n) { return n * Second(60); }
constexpr std::uint64_t Hour(std::uint64_t n) { return n * Minute(60); }
constexpr std::uint64_t Day(std::uint64_t n) { return n * Hour(24); }
constexpr std::uint64_t Month(std::uint64_t n) { return n * Day(30); }

constexpr std::uint64_t FileTimeToULL(const plat::FileTime& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
constexpr plat::FileTime ULLToFileTime(std::uint64_t value) {
    return plat::FileTime{static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
}

// 0 when equal, 1 when ft1 is later, -1 when it is earlier.
int Compare(const plat::FileTime& ft1, const plat::FileTime& ft2);

// Runs every check of the helpers above against the current time, each as an assertion.
void FileTimeSelfTest();

}  // namespace TavrinUtility

// A file time moved forward or back by a duration, the carry between the words included.
constexpr plat::FileTime operator+(const plat::FileTime& ft, std::uint64_t ticks) {
    return TavrinUtility::ULLToFileTime(TavrinUtility::FileTimeToULL(ft) + ticks);
}
constexpr plat::FileTime operator-(const plat::FileTime& ft, std::uint64_t ticks) {
    return TavrinUtility::ULLToFileTime(TavrinUtility::FileTimeToULL(ft) - ticks);
}
