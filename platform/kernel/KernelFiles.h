// File search on game paths: whether a file or directory exists and when it was last
// written. Paths are mapped for reading through the drive map (KernelDrives.h).
#pragma once

#include <cstdint>

namespace plat {

// Looks the game path up. Answers false when it is refused by the drive map or not
// found; otherwise true, with writeTime (when not null) set to its last-write time in
// 100-nanosecond units since 1601-01-01, the console's 64-bit file time.
bool FindFile(const char* gamePath, std::uint64_t* writeTime);

}  // namespace plat
