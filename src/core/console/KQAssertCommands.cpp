// Console commands of the assertion policy: "AssertOnlyOnce" makes every assertion site
// report only its first failure (the default), "AssertEveryTime" makes it report each.
// Linked into every program (nothing refers to these records by name).
#include <cstdint>

#include "core/console/KQConsole.h"
#include "core/debug/KQAssert.h"

namespace {

void CommandAssertOnlyOnce(KQConsoleVariable*, std::int32_t, char**) { gAssertOnlyOnce = true; }

void CommandAssertEveryTime(KQConsoleVariable*, std::int32_t, char**) { gAssertOnlyOnce = false; }

KQConsoleFunction gAssertOnlyOnceCommand("AssertOnlyOnce", &CommandAssertOnlyOnce, 0, false);
KQConsoleFunction gAssertEveryTimeCommand("AssertEveryTime", &CommandAssertEveryTime, 0, false);

}  // namespace
