/*
 * Works out how much address space the process may still map: the soft limit from getrlimit, or
 * 2^47 bytes when there is none, minus the VmSize figure the kernel prints in kilobytes. The
 * zeroed result is filled in after both figures are known, so a failure leaves no partial answer.
 */
#include "platform/kernel/KernelAddressSpace.h"

#include <sys/resource.h>

#include <cstdio>

namespace plat {

bool GetAddressSpaceStatus(AddressSpaceStatus& status) {
    status = AddressSpaceStatus();
    std::uint64_t total = std::uint64_t(1) << 47;  // the user half of a 48-bit address space
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) total = limit.rlim_cur;

    std::FILE* file = std::fopen("/proc/self/status", "r");
    if (!file) return false;
    char line[256];
    unsigned long long mappedKB = 0;
    bool found = false;
    while (std::fgets(line, sizeof line, file)) {
        if (std::sscanf(line, "VmSize: %llu kB", &mappedKB) == 1) {
            found = true;
            break;
        }
    }
    std::fclose(file);
    if (!found) return false;
    const std::uint64_t mapped = static_cast<std::uint64_t>(mappedKB) * 1024;
    status.total = total;
    // A limit lowered after the memory was mapped can lie below the mapped size; unsigned
    // subtraction would then wrap to a huge figure.
    status.available = mapped < total ? total - mapped : 0;
    return true;
}

}  // namespace plat
