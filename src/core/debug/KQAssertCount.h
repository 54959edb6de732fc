// The count of failed assertions, for work that is skipped when done before: a skip may
// stand in only for work that raised none, so that a failure is reported as often as ever.
#pragma once

#include <cstdint>

// How many assertions have failed so far (every KQAssertFailed).
std::uint32_t KQGetAssertFailureCount();
