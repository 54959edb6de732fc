/*
 * Claims a run directory by holding an exclusive flock on a file inside it and writing this
 * process's id there. The lock lives as long as the descriptor kept in a global stays open, so it
 * is the lock and not the file's presence that marks a directory as taken. Another process that
 * fails to get the lock reads the id to report the holder.
 */
#include "platform/kernel/KernelRunLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace plat {

namespace {
int gLockFile = -1;
std::string gLockedDirectory;

// The process id the lock file holds, 0 when it holds none.
long ReadHolder(int file) {
    char text[32] = {};
    // One byte is kept back for the terminator. An empty file, or text that does not start with a
    // positive number, gives 0.
    const ssize_t n = pread(file, text, sizeof text - 1, 0);
    if (n <= 0) return 0;
    text[n] = '\0';
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    return pid > 0 ? pid : 0;
}
}  // namespace

RunLockResult LockRunDirectory(const char* hostDirectory) {
    RunLockResult result;
    if (!hostDirectory || !*hostDirectory) {
        result.state = RunLock::kNotWritable;
        result.systemError = ENOENT;
        return result;
    }
    // Needed because flock treats a second open of the same file as a rival, even within one
    // process: without this return the program would find its own directory in use.
    if (gLockFile >= 0 && gLockedDirectory == hostDirectory) return result;

    // An existing lock file may be writable inside a directory that is not: both count.
    if (access(hostDirectory, W_OK | X_OK) != 0) {
        result.state = RunLock::kNotWritable;
        result.systemError = errno;
        return result;
    }
    const std::string path = std::string(hostDirectory) + "/" + kRunLockFileName;
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) {
        result.state = RunLock::kNotWritable;
        result.systemError = errno;
        return result;
    }
    if (flock(file, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since the calls below may change errno.
        const int error = errno;
        if (error == EWOULDBLOCK) {
            result.state = RunLock::kInUse;
            result.holder = ReadHolder(file);
        } else {
            result.state = RunLock::kNotWritable;
            result.systemError = error;
        }
        close(file);
        return result;
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(getpid()));
    // Emptied first, so that a shorter id does not leave digits of a longer one behind it.
    if (ftruncate(file, 0) != 0 || pwrite(file, text, static_cast<std::size_t>(length), 0) != length) {
        result.state = RunLock::kNotWritable;
        result.systemError = errno ? errno : EIO;
        close(file);
        return result;
    }
    // The old lock goes only after the new one is fully taken; each failure above leaves the
    // previous directory held.
    if (gLockFile >= 0) close(gLockFile);
    gLockFile = file;
    gLockedDirectory = hostDirectory;
    return result;
}

}  // namespace plat
