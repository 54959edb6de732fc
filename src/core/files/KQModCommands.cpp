// Console entries of the mod file system: the variable "checkfordupefiles" (the scan of
// the base data reports files whose name an earlier directory already holds) and the
// command "NoCache", which turns off a file-cache flag that nothing reads any more.
// Linked into every program (nothing refers to these records by name).
#include <cstdint>

#include "core/console/KQConsole.h"
#include "core/files/KQMod.h"

namespace {

bool gModFileCache = true;

void CommandNoCache(KQConsoleVariable*, std::int32_t, char**) { gModFileCache = false; }

KQConsoleFunction gNoCacheCommand("NoCache", &CommandNoCache, 0, false);
KQConsoleVariable gCheckForDupeFilesVariable("checkfordupefiles", &KQMod::CheckForDupeFiles(), "bool", 0);

}  // namespace
