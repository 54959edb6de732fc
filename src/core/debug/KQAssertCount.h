// The count of failed assertions, for work that is skipped when done before: a skip may
// stand in only for work that raised none, so that a failure is reported as often as ever.
#pragma once

#include <atomic>
#include <cstdint>

// Every KQAssertFailed adds one.
extern std::atomic<std::uint32_t> gAssertFailures;

// How many assertions have failed so far (every KQAssertFailed). Inline: batch draws ask
// before and after their set-up.
inline std::uint32_t KQGetAssertFailureCount() { return gAssertFailures.load(std::memory_order_relaxed); }
