/*
 * Each operation maps a game path to a host path in a stack buffer, makes POSIX calls on it and
 * reports failure through helpers that set the last error and return false. Paths to be changed
 * are mapped with PathUse::Write, including the source of a move; paths only looked at use
 * PathUse::Read. A directory search collects and sorts the names in Open, but reads an entry's
 * attributes only when Next reaches it.
 */
#include "platform/kernel/KernelFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSignals.h"

namespace plat {

namespace {

// Seconds from 1601-01-01 to the Unix epoch.
constexpr std::uint64_t kEpochDifferenceSeconds = 11644473600ull;

// Must run straight after the failing call, because a close or another library call in between may
// overwrite errno.
bool FailErrno() {
    SetLastError(ErrorFromErrno(errno));
    return false;
}

bool Fail(std::uint32_t error) {
    SetLastError(error);
    return false;
}

// Taking the array by reference keeps sizeof at PATH_MAX; a plain pointer parameter would make it
// the size of a pointer.
bool Map(const char* gamePath, PathUse use, char (&host)[PATH_MAX]) {
    if (!gamePath || !MapPath(gamePath, use, host, sizeof host)) return Fail(kErrorBadPathName);
    return true;
}

void FillAttributes(const struct stat& st, FileAttributes* attributes) {
    const bool directory = S_ISDIR(st.st_mode);
    attributes->attributes = directory ? kFileAttribute_Directory : kFileAttribute_Normal;
    // The bit follows the owner's write permission and is added to the kind: a read-only file
    // gives 0x80 | 0x01 = 0x81, a read-only directory 0x11.
    if (!(st.st_mode & S_IWUSR)) attributes->attributes |= kFileAttribute_ReadOnly;
    attributes->size = directory ? 0 : static_cast<std::uint64_t>(st.st_size);
    const std::int64_t seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    // Times before 1970 become the epoch itself, since a negative count would wrap to a huge
    // unsigned one.
    const std::uint64_t sinceEpoch = seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
    // A second holds 10,000,000 units: 1 s and 500 ns after the epoch gives 11644473601 * 10000000
    // + 5.
    attributes->writeTime = (sinceEpoch + kEpochDifferenceSeconds) * 10000000ull +
                            static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100u;
}

// True when the game path names a drive's root itself ("t:\", "t:", "t:\.\").
bool NamesDriveRoot(const char* gamePath) {
    const char* rest = gamePath;
    if (rest[0] && rest[1] == ':') rest += 2;
    for (; *rest; ++rest) {
        // Any run of dots passes, so "t:\.." counts as the root too, while "t:\a" stops at the a.
        if (*rest != '\\' && *rest != '/' && *rest != '.') return false;
    }
    return true;
}

// The depth-first walk reports a directory as FTW_DP after its contents, when rmdir can find it
// empty. A non-zero answer stops the walk.
int RemoveEntry(const char* path, const struct stat*, int type, struct FTW*) {
    return (type == FTW_DP ? rmdir(path) : unlink(path)) == 0 ? 0 : -1;
}

}  // namespace

bool GetFileAttributes(const char* gamePath, FileAttributes* attributes) {
    char host[PATH_MAX];
    if (!Map(gamePath, PathUse::Read, host)) return false;
    struct stat st;
    // stat follows symbolic links, so a link reports its target and a dangling one fails.
    if (stat(host, &st) != 0) return FailErrno();
    if (attributes) FillAttributes(st, attributes);
    return true;
}

bool DirectorySearch::Open(const char* gameDirectory) {
    // Frees an earlier listing, and leaves an empty one if anything below fails, so Next then
    // finds no entries.
    Close();
    char host[PATH_MAX];
    if (!Map(gameDirectory, PathUse::Read, host)) return false;
    const std::size_t hostLength = std::strlen(host);
    // The member buffer is smaller than PATH_MAX; checking before opendir means there is no handle
    // to close here.
    if (hostLength >= sizeof mHostDirectory) return Fail(kErrorBadPathName);
    DIR* dir = opendir(host);
    if (!dir) return FailErrno();
    std::memcpy(mHostDirectory, host, hostLength + 1);

    // Two passes over the directory would race with changes to it; gather the names
    // into a growing block instead.
    std::uint32_t capacityBytes = 4096, usedBytes = 0, capacityNames = 64;
    mNames = new char[capacityBytes];
    mOffsets = new std::uint32_t[capacityNames];
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        const std::size_t length = std::strlen(name);
        if (length >= sizeof(FindData::name)) continue;
        // With 4090 bytes used, a 10-character name needs 11 more: 4101 exceeds 4096, so the block
        // grows to 8192.
        if (usedBytes + length + 1 > capacityBytes) {
            std::uint32_t grown = capacityBytes * 2;
            while (usedBytes + length + 1 > grown) grown *= 2;
            char* names = new char[grown];
            std::memcpy(names, mNames, usedBytes);
            delete[] mNames;
            mNames = names;
            capacityBytes = grown;
        }
        if (mCount == capacityNames) {
            std::uint32_t* offsets = new std::uint32_t[capacityNames * 2];
            std::memcpy(offsets, mOffsets, capacityNames * sizeof *offsets);
            delete[] mOffsets;
            mOffsets = offsets;
            capacityNames *= 2;
        }
        std::memcpy(mNames + usedBytes, name, length + 1);
        // Offsets stay valid when mNames moves to a larger block, where pointers would not. The
        // names "ab" and "c" get offsets 0 and 3.
        mOffsets[mCount++] = usedBytes;
        usedBytes += static_cast<std::uint32_t>(length + 1);
    }
    closedir(dir);
    const char* names = mNames;
    // Only the offsets are reordered; the text stays where it was gathered.
    std::sort(mOffsets, mOffsets + mCount,
              [names](std::uint32_t a, std::uint32_t b) { return std::strcmp(names + a, names + b) < 0; });
    mNext = 0;
    return true;
}

bool DirectorySearch::Next(FindData* data) {
    while (mNext < mCount) {
        // The position advances before the checks, so a skipped entry is not tried again.
        const char* name = mNames + mOffsets[mNext++];
        char host[PATH_MAX];
        const int written = std::snprintf(host, sizeof host, "%s/%s", mHostDirectory, name);
        // snprintf returns the length it needed; a cut path could name a different file, so the
        // entry is skipped.
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof host) continue;
        struct stat st;
        if (stat(host, &st) != 0) continue;  // removed meanwhile, or a dangling link
        std::memcpy(data->name, name, std::strlen(name) + 1);
        FillAttributes(st, &data->attributes);
        return true;
    }
    return Fail(kErrorNoMoreFiles);
}

// Returns the object to its initial state, so repeated calls are harmless and the object can be
// opened again.
void DirectorySearch::Close() {
    delete[] mNames;
    delete[] mOffsets;
    mNames = nullptr;
    mOffsets = nullptr;
    mCount = 0;
    mNext = 0;
    mHostDirectory[0] = '\0';
}

bool CreateDirectory(const char* gamePath) {
    char host[PATH_MAX];
    if (!Map(gamePath, PathUse::Write, host)) return false;
    if (mkdir(host, 0755) != 0) return FailErrno();
    return true;
}

bool DeleteFile(const char* gamePath) {
    char host[PATH_MAX];
    if (!Map(gamePath, PathUse::Write, host)) return false;
    // unlink removes a symbolic link itself, not its target, and refuses directories.
    if (unlink(host) != 0) return FailErrno();
    return true;
}

bool RemoveDirectoryTree(const char* gamePath) {
    char host[PATH_MAX];
    if (!Map(gamePath, PathUse::Write, host)) return false;
    // Without this check, a path such as "t:\" would empty the whole drive.
    if (NamesDriveRoot(gamePath)) return Fail(kErrorAccessDenied);
    struct stat st;
    // lstat does not follow a link, so a link to a directory is refused below instead of being
    // walked.
    if (lstat(host, &st) != 0) return FailErrno();
    if (!S_ISDIR(st.st_mode)) return Fail(kErrorPathNotFound);
    // 16 limits the directories held open at once, not the depth. After a failure, entries already
    // removed stay removed.
    if (nftw(host, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) != 0) return FailErrno();
    return true;
}

bool CopyFile(const char* sourceGamePath, const char* targetGamePath, bool failIfExists) {
    char source[PATH_MAX], target[PATH_MAX];
    if (!Map(sourceGamePath, PathUse::Read, source) || !Map(targetGamePath, PathUse::Write, target)) return false;
    const int in = OpenRegularHostFile(source, O_RDONLY, 0);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        close(in);
        return Fail(ErrorFromErrno(error));
    }
    if (S_ISDIR(st.st_mode)) {
        close(in);
        return Fail(kErrorAccessDenied);
    }
    // O_EXCL makes the existence test and the creation one step; otherwise O_TRUNC drops the old
    // contents on opening.
    const int out = open(target, O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0644);
    if (out < 0) {
        const int error = errno;
        close(in);
        return Fail(error == EEXIST ? kErrorFileExists : ErrorFromErrno(error));
    }
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            // An interrupted read is retried unless the program is quitting, when the copy gives
            // up.
            if (errno == EINTR && !IsQuitRequested()) continue;
            ok = errno == EINTR ? Fail(kErrorOperationAborted) : FailErrno();
            break;
        }
        // write may take less than asked: if 10000 of 16384 bytes go out, the next round starts at
        // 10000 with 6384 left.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                ok = FailErrno();
                break;
            }
            done += put;
        }
        // The break above leaves only the write loop; this one ends the copy.
        if (!ok) break;
    }
    close(in);
    // Closing can report a delayed write error, which counts only if no earlier failure has set
    // the last error.
    if (close(out) != 0 && ok) ok = FailErrno();
    return ok;
}

bool MoveFile(const char* sourceGamePath, const char* targetGamePath, bool replaceExisting) {
    char source[PATH_MAX], target[PATH_MAX];
    if (!Map(sourceGamePath, PathUse::Write, source) || !Map(targetGamePath, PathUse::Write, target)) return false;
    if (replaceExisting) {
        if (rename(source, target) != 0) return FailErrno();
        return true;
    }
    // The kernel tests for the target and renames in one step.
    if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return true;
    // EINVAL and ENOSYS mean the flag is unsupported and lead to the fallback; other errors are
    // final.
    if (errno != EINVAL && errno != ENOSYS) return errno == EEXIST ? Fail(kErrorAlreadyExists) : FailErrno();
    // The host's file system cannot refuse atomically: look first.
    struct stat st;
    if (lstat(target, &st) == 0) return Fail(kErrorAlreadyExists);
    if (rename(source, target) != 0) return FailErrno();
    return true;
}

}  // namespace plat
