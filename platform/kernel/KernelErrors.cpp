/*
 * Holds one error number per thread and translates host errno values into the console's numbers,
 * so a failure on one thread does not overwrite the reason another is about to read.
 */
#include "platform/kernel/KernelErrors.h"

#include <cerrno>

namespace plat {

namespace {
thread_local std::uint32_t tLastError = kErrorSuccess;
}  // namespace

std::uint32_t GetLastError() { return tLastError; }

void SetLastError(std::uint32_t error) { tLastError = error; }

// Several errno values share a number, so the host's value cannot be recovered: EPERM and EROFS
// both give kErrorAccessDenied. Unlisted values become kErrorGenFailure.
std::uint32_t ErrorFromErrno(int hostError) {
    switch (hostError) {
        case 0: return kErrorSuccess;
        case ENOENT: return kErrorFileNotFound;
        case ENOTDIR: return kErrorPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS: return kErrorAccessDenied;
        case EBADF: return kErrorInvalidHandle;
        case ENOMEM: return kErrorNotEnoughMemory;
        case EINVAL:
        case ENAMETOOLONG: return kErrorInvalidParameter;
        case ENOSPC:
        case EDQUOT: return kErrorDiskFull;
        case EEXIST: return kErrorAlreadyExists;
        case EFAULT: return kErrorInvalidUserBuffer;
        case ENODEV:
        case ENXIO:
        case ENOMEDIUM: return kErrorDeviceNotConnected;
        default: return kErrorGenFailure;
    }
}

}  // namespace plat
