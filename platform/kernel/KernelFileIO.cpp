/*
 * Carries out file and disk-space calls on game paths by mapping them to host paths and using
 * POSIX calls. Game files and host streams pass through OpenRegularHostFile, which checks the
 * opened descriptor. FileOpen records the drive letter in the handle, so later reads and writes
 * can still look up that drive's removed flag and space limit. Those settings are atomics shared
 * by all threads, while failure reasons go through Fail or FailErrno to the calling thread's last
 * error. Use of a limited drive is not cached but summed by walking its directory.
 */
#include "platform/kernel/KernelFileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelSignals.h"

namespace plat {

namespace {

constexpr std::size_t kMaxHostPath = 4096;
constexpr std::uint32_t kLimitedClusterSize = 16384;  // the console disk's cluster
constexpr std::uint32_t kSectorSize = 512;

// Per-drive test state, indexed by DriveSlot.
std::atomic<std::uint64_t> gSpaceLimit[4];
// Both arrays start zeroed, which means no limit and no drive removed. Relaxed access is enough
// because each value stands alone and guards no other data.
std::atomic<bool> gRemoved[4];

char DriveOf(const char* gamePath) {
    if (gamePath && std::isalpha(static_cast<unsigned char>(gamePath[0])) && gamePath[1] == ':')
        return static_cast<char>(std::tolower(static_cast<unsigned char>(gamePath[0])));
    return 'd';
}

// An unknown letter gives -1, which callers must test before indexing. Such a drive counts as
// neither limited nor removed; MapPath is what refuses it.
int DriveSlot(char drive) {
    switch (std::tolower(static_cast<unsigned char>(drive))) {
        case 'd': return 0;
        case 't': return 1;
        case 'u': return 2;
        case 'z': return 3;
        default: return -1;
    }
}

bool Removed(char drive) {
    int slot = DriveSlot(drive);
    return slot >= 0 && gRemoved[slot].load(std::memory_order_relaxed);
}

std::uint64_t SpaceLimit(char drive) {
    int slot = DriveSlot(drive);
    return slot >= 0 ? gSpaceLimit[slot].load(std::memory_order_relaxed) : 0;
}

bool Fail(std::uint32_t error) {
    SetLastError(error);
    return false;
}

// Call this directly after the failed system call, since another call in between may change errno.
bool FailErrno() { return Fail(ErrorFromErrno(errno)); }

// The host directory of a drive, created when missing.
bool DriveRoot(char drive, char* out, std::size_t outSize) {
    // The bare root has no components, so MapPath answers the drive's directory itself. Mapping
    // for writing creates it, and makes d: mean the run directory, so space on d: is measured
    // there.
    char root[4] = {drive, ':', '\\', '\0'};
    if (!MapPath(root, PathUse::Write, out, outSize)) return Fail(kErrorPathNotFound);
    return true;
}

// With a unit of 16384, 0 stays 0, 1 becomes 16384 and 16385 becomes 32768. The unit must not be
// 0.
std::uint64_t RoundUp(std::uint64_t bytes, std::uint64_t unit) { return (bytes + unit - 1) / unit * unit; }

// Bytes the files of a limited drive take, each rounded up to whole clusters.
std::uint64_t UsedBytes(char drive) {
    char root[kMaxHostPath];
    if (!DriveRoot(drive, root, sizeof root)) return 0;
    std::uint64_t used = 0;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        // The error_code forms keep the walk from throwing; a file whose type or size cannot be
        // read is left out of the sum.
        if (!it->is_regular_file(sizeError)) continue;
        std::uintmax_t size = it->file_size(sizeError);
        if (!sizeError) used += RoundUp(size, kLimitedClusterSize);
    }
    return used;
}

}  // namespace

int OpenRegularHostFile(const char* hostPath, int flags, unsigned mode, std::uint64_t* size) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer; with it nothing waits, and
    // whatever is not a regular file is closed again before it is read.
    int fd = -1;
    do {
        fd = ::open(hostPath, flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR && !IsQuitRequested());
    if (fd < 0) {
        // EINTR gets this far only when quitting was requested. It is handled by hand because
        // ErrorFromErrno would turn it into kErrorGenFailure.
        if (errno == EINTR) Fail(kErrorOperationAborted);
        else FailErrno();
        return -1;
    }
    // A regular file's reads and writes never wait, with O_NONBLOCK or without it, so the
    // flag stays: clearing it would cost one more system call per open.
    struct stat st;
    // Opening a directory for reading succeeds, so the type must be checked afterwards. Asking the
    // descriptor and not the path ensures that the checked file is the one handed out.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(kErrorAccessDenied);
        return -1;
    }
    // When the flags held O_TRUNC, the file is already empty and the size is 0.
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    SetLastError(kErrorSuccess);
    return fd;
}

bool OpenRegularFileStream(const char* hostPath, std::ifstream& in, std::ios::openmode mode) {
    if (in.is_open()) in.close();
    in.clear();
    int fd = OpenRegularHostFile(hostPath, O_RDONLY, 0);
    if (fd < 0) return false;
    // The stream opens the very file that was checked, through its descriptor's link,
    // so it cannot be swapped for a FIFO in between; without /proc, the path itself.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // The descriptor must stay open until the stream has opened, because its link disappears with
    // it.
    in.open(link, mode | std::ios::in);
    if (!in.is_open()) {
        in.clear();
        in.open(hostPath, mode | std::ios::in);
    }
    ::close(fd);
    if (!in.is_open()) return Fail(kErrorAccessDenied);
    return true;
}

FileHandle FileOpen(const char* gamePath, FileAccess access, FileDisposition disposition, bool sequential,
                    std::uint64_t* openedSize) {
    FileHandle file;
    if (openedSize) *openedSize = 0;
    char drive = DriveOf(gamePath);
    if (Removed(drive)) {
        SetLastError(kErrorDeviceNotConnected);
        return file;
    }
    char hostPath[kMaxHostPath];
    // Everything but a plain read of an existing file maps for writing. With the default roots,
    // d:\a.txt is data/a.txt for such a read and run/a.txt otherwise.
    PathUse use = access == FileAccess::Read && disposition == FileDisposition::OpenExisting ? PathUse::Read
                                                                                             : PathUse::Write;
    if (!MapPath(gamePath, use, hostPath, sizeof hostPath)) {
        SetLastError(kErrorPathNotFound);
        return file;
    }
    int flags = access == FileAccess::Read ? O_RDONLY : O_RDWR;
    if (disposition == FileDisposition::CreateAlways) flags |= O_CREAT | O_TRUNC;
    std::uint64_t size = 0;
    int fd = OpenRegularHostFile(hostPath, flags, 0644, &size);
    // The last error is already set here, and the handle returned is still the invalid default.
    if (fd < 0) return file;
    // The read-ahead hint pays only for files of more than a few pages; for the small
    // ones it is one more system call per open.
    if (sequential && size > 65536) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    file.descriptor = fd;
    file.drive = drive;
    if (openedSize) *openedSize = size;
    SetLastError(kErrorSuccess);
    return file;
}

// Loops because one read may deliver less than was asked. Reading 16 bytes from a 10-byte file
// answers true with 10, and the next call true with 0, so callers recognise the end by the count.
bool FileRead(FileHandle& file, void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    if (!file.IsValid()) return Fail(kErrorInvalidHandle);
    if (Removed(file.drive)) return Fail(kErrorDeviceNotConnected);
    if (bytes > 0 && !buffer) return Fail(kErrorInvalidUserBuffer);
    std::uint32_t done = 0;
    while (done < bytes) {
        ssize_t n = ::read(file.descriptor, static_cast<char*>(buffer) + done, bytes - done);
        if (n < 0) {
            if (errno == EINTR && !IsQuitRequested()) continue;
            // Bytes read before the failure are still reported, and the file position has moved
            // past them.
            if (bytesRead) *bytesRead = done;
            return errno == EINTR ? Fail(kErrorOperationAborted) : FailErrno();
        }
        if (n == 0) break;  // end of file
        done += static_cast<std::uint32_t>(n);
    }
    if (bytesRead) *bytesRead = done;
    return true;
}

bool FileWrite(FileHandle& file, const void* buffer, std::uint32_t bytes, std::uint32_t* bytesWritten) {
    if (bytesWritten) *bytesWritten = 0;
    if (!file.IsValid()) return Fail(kErrorInvalidHandle);
    if (Removed(file.drive)) return Fail(kErrorDeviceNotConnected);
    if (bytes > 0 && !buffer) return Fail(kErrorInvalidUserBuffer);
    // The limit is checked before the first byte goes out, so a refused write leaves the file
    // unchanged. A limit of 0 skips the check.
    if (std::uint64_t limit = SpaceLimit(file.drive)) {
        struct stat st;
        off_t position = ::lseek(file.descriptor, 0, SEEK_CUR);
        if (::fstat(file.descriptor, &st) != 0 || position < 0) return FailErrno();
        std::uint64_t oldEnd = static_cast<std::uint64_t>(st.st_size);
        std::uint64_t newEnd = static_cast<std::uint64_t>(position) + bytes;
        // Overwriting inside the file does not shrink it, so the end stays where it was.
        if (newEnd < oldEnd) newEnd = oldEnd;
        // Only new clusters count. Appending 5000 bytes to 10000 ends at 15000, still one cluster,
        // so growth is 0; appending 7000 ends at 17000 and takes 16384 more.
        std::uint64_t growth = RoundUp(newEnd, kLimitedClusterSize) - RoundUp(oldEnd, kLimitedClusterSize);
        // UsedBytes already includes this file's present clusters, so only the growth is added.
        // Testing growth first spares the directory walk for writes that stay within a cluster.
        if (growth > 0 && UsedBytes(file.drive) + growth > limit) return Fail(kErrorDiskFull);
    }
    std::uint32_t done = 0;
    while (done < bytes) {
        ssize_t n = ::write(file.descriptor, static_cast<const char*>(buffer) + done, bytes - done);
        if (n < 0) {
            // Unlike FileRead, this retries even when quitting was requested, so a signal does not
            // leave a write half done.
            if (errno == EINTR) continue;
            if (bytesWritten) *bytesWritten = done;
            return FailErrno();
        }
        done += static_cast<std::uint32_t>(n);
    }
    if (bytesWritten) *bytesWritten = done;
    return true;
}

bool FileSeek(FileHandle& file, std::uint64_t offset) {
    if (!file.IsValid()) return Fail(kErrorInvalidHandle);
    if (Removed(file.drive)) return Fail(kErrorDeviceNotConnected);
    // off_t is signed, so a larger offset would turn negative in the cast. Seeking past the end is
    // allowed and does not change the size by itself.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return Fail(kErrorInvalidParameter);
    if (::lseek(file.descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) return FailErrno();
    return true;
}

bool FileGetSize(const FileHandle& file, std::uint64_t* size) {
    if (size) *size = 0;
    if (!file.IsValid()) return Fail(kErrorInvalidHandle);
    if (Removed(file.drive)) return Fail(kErrorDeviceNotConnected);
    struct stat st;
    if (::fstat(file.descriptor, &st) != 0) return FailErrno();
    if (size) *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool FileFlush(FileHandle& file) {
    if (!file.IsValid()) return Fail(kErrorInvalidHandle);
    if (Removed(file.drive)) return Fail(kErrorDeviceNotConnected);
    if (::fsync(file.descriptor) != 0) return FailErrno();
    return true;
}

// Does not look at the removed flag, so handles can still be released after their drive is gone.
bool FileClose(FileHandle& file) {
    if (!file.IsValid()) return Fail(kErrorInvalidHandle);
    int fd = file.descriptor;
    // The handle is invalidated before closing, so it cannot be closed twice even if close reports
    // an error. By then the descriptor number may belong to another file.
    file.descriptor = -1;
    file.drive = 0;
    if (::close(fd) != 0 && errno != EINTR) return FailErrno();
    return true;
}

bool FileReplace(const char* fromGamePath, const char* toGamePath) {
    char drive = DriveOf(toGamePath);
    // A rename is a single step only within one file system, so two different drives are refused
    // at once.
    if (DriveOf(fromGamePath) != drive) return Fail(kErrorInvalidParameter);
    if (Removed(drive)) return Fail(kErrorDeviceNotConnected);
    char from[kMaxHostPath];
    char to[kMaxHostPath];
    if (!MapPath(fromGamePath, PathUse::Write, from, sizeof from) || !MapPath(toGamePath, PathUse::Write, to, sizeof to))
        return Fail(kErrorPathNotFound);
    // The rename replaces an existing target. Call FileFlush on the new file beforehand, because
    // only the directory is synced here, not the file's contents.
    if (::rename(from, to) != 0) return FailErrno();
    // Make the new directory entry itself durable.
    if (char* slash = std::strrchr(to, '/')) {
        *slash = '\0';
        // Cutting at the last slash leaves an empty string for a file directly under "/". A
        // failure to open or sync the directory is not reported, as the replacement has already
        // taken place.
        int dir = ::open(to[0] ? to : "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

bool FileDelete(const char* gamePath) {
    if (Removed(DriveOf(gamePath))) return Fail(kErrorDeviceNotConnected);
    char hostPath[kMaxHostPath];
    if (!MapPath(gamePath, PathUse::Read, hostPath, sizeof hostPath)) return Fail(kErrorPathNotFound);
    if (::unlink(hostPath) != 0) return FailErrno();
    return true;
}

bool GetDiskSpace(const char* gamePath, DiskSpace& space) {
    space = DiskSpace{};
    char drive = DriveOf(gamePath);
    if (Removed(drive)) return Fail(kErrorDeviceNotConnected);
    if (std::uint64_t limit = SpaceLimit(drive)) {
        std::uint64_t used = UsedBytes(drive);
        // A limit can be set below what the files already take; without this cap the unsigned
        // subtraction would wrap to a huge free space.
        if (used > limit) used = limit;
        space.totalBytes = limit;
        // With a limit of 65536 and files of 10 and 20000 bytes, 16384 + 32768 = 49152 is used and
        // 16384 is free.
        space.totalFreeBytes = space.freeBytesAvailable = limit - used;
        return true;
    }
    char root[kMaxHostPath];
    if (!DriveRoot(drive, root, sizeof root)) return false;
    struct statvfs st;
    if (::statvfs(root, &st) != 0) return FailErrno();
    // Block counts are in units of f_frsize; f_bsize stands in when that is 0.
    std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    space.totalBytes = static_cast<std::uint64_t>(st.f_blocks) * unit;
    space.totalFreeBytes = static_cast<std::uint64_t>(st.f_bfree) * unit;
    // f_bavail leaves out blocks reserved for privileged users, so this can be less than the total
    // free space.
    space.freeBytesAvailable = static_cast<std::uint64_t>(st.f_bavail) * unit;
    return true;
}

std::uint32_t GetDiskClusterSize(const char* gamePath) {
    char drive = DriveOf(gamePath);
    if (Removed(drive)) {
        SetLastError(kErrorDeviceNotConnected);
        return 0;
    }
    // The same cluster size that UsedBytes and FileWrite round to, so callers that round sizes by
    // it agree with the limit check.
    if (SpaceLimit(drive)) return kLimitedClusterSize;
    char root[kMaxHostPath];
    if (!DriveRoot(drive, root, sizeof root)) return 0;
    struct statvfs st;
    if (::statvfs(root, &st) != 0) {
        FailErrno();
        return 0;
    }
    unsigned long unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return unit ? static_cast<std::uint32_t>(unit) : kSectorSize;
}

// The path is not mapped, so only a removed drive makes this fail; an unknown drive letter also
// gets 512.
std::uint32_t GetDiskSectorSize(const char* gamePath) {
    if (Removed(DriveOf(gamePath))) {
        SetLastError(kErrorDeviceNotConnected);
        return 0;
    }
    // The logical sector of every disk the host is likely to have; the figure only
    // matters to callers that align their own writes.
    return kSectorSize;
}

// Applies to handles already open too, since each write looks the limit up again. Unknown letters
// are ignored.
void SetDriveSpaceLimit(char drive, std::uint64_t totalBytes) {
    int slot = DriveSlot(drive);
    if (slot >= 0) gSpaceLimit[slot].store(totalBytes, std::memory_order_relaxed);
}

// Open descriptors are not closed, so once the flag is cleared, existing handles work again from
// their old position.
void SetDriveRemoved(char drive, bool removed) {
    int slot = DriveSlot(drive);
    if (slot >= 0) gRemoved[slot].store(removed, std::memory_order_relaxed);
}

bool IsDriveRemoved(const char* gamePath) { return Removed(DriveOf(gamePath)); }

}  // namespace plat
