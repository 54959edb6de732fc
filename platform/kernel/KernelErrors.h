// The console's error numbers and the calling thread's last error: file, drive and
// saved-game calls answer false or null on failure and leave the reason here.
#pragma once

#include <cstdint>

namespace plat {

// The numbers the game's code compares against; other failures carry kErrorGenFailure.
enum : std::uint32_t {
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorInvalidData = 13,
    kErrorNotEnoughMemory = 8,
    kErrorNoMoreFiles = 18,
    kErrorFileExists = 80,
    kErrorGenFailure = 31,
    kErrorHandleEof = 38,
    kErrorInvalidParameter = 87,
    kErrorDiskFull = 112,
    kErrorInsufficientBuffer = 122,
    kErrorDirNotEmpty = 145,
    kErrorBadPathName = 161,
    kErrorAlreadyExists = 183,
    kErrorMoreData = 234,
    kErrorOperationAborted = 995,
    kErrorDeviceNotConnected = 1167,
    kErrorInvalidUserBuffer = 1784,
};

std::uint32_t GetLastError();
void SetLastError(std::uint32_t error);

// The console's number for a host errno value.
std::uint32_t ErrorFromErrno(int hostError);

}  // namespace plat
