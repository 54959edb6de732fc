/*
 * Answers whether a mapped game path exists and converts its modification time from Unix time to
 * 100-nanosecond file time.
 */
#include "platform/kernel/KernelFiles.h"

#include <sys/stat.h>

#include <climits>

#include "platform/kernel/KernelDrives.h"

namespace plat {

namespace {

// Seconds from 1601-01-01 to the Unix epoch.
constexpr std::uint64_t kEpochDifferenceSeconds = 11644473600ull;

}  // namespace

bool FindFile(const char* gamePath, std::uint64_t* writeTime) {
    char hostPath[PATH_MAX];
    if (!MapPath(gamePath, PathUse::Read, hostPath, sizeof hostPath)) {
        return false;
    }
    struct stat st;
    // Any stat error reads as not found, and writeTime is left untouched.
    if (stat(hostPath, &st) != 0) {
        return false;
    }
    if (writeTime) {
        const std::int64_t seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        // Times before 1970 count as the epoch, as a negative value would wrap.
        const std::uint64_t sinceEpoch = seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
        *writeTime = (sinceEpoch + kEpochDifferenceSeconds) * 10000000ull +
                     static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100u;
    }
    return true;
}

}  // namespace plat
