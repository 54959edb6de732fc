/*
 * Keeps the host directory behind each drive letter in one process-wide table and builds host
 * paths from it. The root setters, the getter and MapPath find a drive's slot through RootFor, so
 * a new root applies from the next mapping on. Nothing locks the table, so roots are to be set
 * before other threads map paths. Getters return pointers into the table, whose text changes with
 * a later set.
 */
#include "platform/kernel/KernelDrives.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace plat {

namespace {

constexpr std::size_t kMaxRoot = 1024;

struct DriveTable {
    char data[kMaxRoot] = "data";
    char packages[kMaxRoot] = "run/packages";
    char saves[kMaxRoot] = "run/userdata";
    char scratch[kMaxRoot] = "run/scratch";
    char run[kMaxRoot] = "run";
};

DriveTable& Drives() {
    static DriveTable table;
    return table;
}

char* RootFor(char drive) {
    switch (std::tolower(static_cast<unsigned char>(drive))) {
        case 'd': return Drives().data;
        case 't': return Drives().packages;
        case 'u': return Drives().saves;
        case 'z': return Drives().scratch;
        default: return nullptr;
    }
}

// Trailing slashes go because MapPath puts its own '/' before each component: "run/" is stored as
// "run". A null, empty or too long directory leaves the slot as it was.
bool CopyRoot(char* slot, const char* hostDirectory) {
    if (!hostDirectory || !hostDirectory[0]) return false;
    std::size_t n = std::strlen(hostDirectory);
    while (n > 1 && hostDirectory[n - 1] == '/') --n;  // keep "/" itself
    if (n >= kMaxRoot) return false;
    std::memcpy(slot, hostDirectory, n);
    slot[n] = '\0';
    return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool SetDriveRoot(char drive, const char* hostDirectory) {
    char* slot = RootFor(drive);
    return slot && CopyRoot(slot, hostDirectory);
}

const char* GetDriveRoot(char drive) { return RootFor(drive); }

bool SetRunDirectory(const char* hostDirectory) { return CopyRoot(Drives().run, hostDirectory); }

const char* GetRunDirectory() { return Drives().run; }

bool MakeHostDirectories(const char* hostDirectory) {
    if (!hostDirectory || !hostDirectory[0]) return false;
    char path[kMaxRoot * 2];
    std::size_t n = std::strlen(hostDirectory);
    if (n >= sizeof path) return false;
    std::memcpy(path, hostDirectory, n + 1);
    // Starting at 1 keeps the leading '/' of an absolute path from being cut to an empty name.
    // Running up to n makes the terminator count as a last separator: "a/b" creates "a", then
    // "a/b".
    for (std::size_t i = 1; i <= n; ++i) {
        if (path[i] == '/' || path[i] == '\0') {
            char saved = path[i];
            path[i] = '\0';
            if (mkdir(path, 0755) != 0 && errno != EEXIST) return false;
            path[i] = saved;
        }
    }
    // mkdir also reports EEXIST for a plain file, so this check decides whether the result is a
    // directory.
    struct stat st;
    return stat(hostDirectory, &st) == 0 && S_ISDIR(st.st_mode);
}

bool MapPath(const char* gamePath, PathUse use, char* out, std::size_t outSize) {
    if (!out || outSize == 0) return false;
    out[0] = '\0';
    if (!gamePath) return false;

    const char* rest = gamePath;
    char drive = 'd';
    if (std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
        drive = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
        rest += 2;
    }
    const char* root = RootFor(drive);
    if (!root) return false;
    // This has to come before the directory is created below, so that the run directory is made
    // and not the data one.
    if (drive == 'd' && use == PathUse::Write) root = Drives().run;
    if (use == PathUse::Write && !MakeHostDirectories(root)) return false;

    std::size_t len = std::strlen(root);
    if (len + 1 >= outSize) return false;
    std::memcpy(out, root, len);

    // Copy component by component: empty and "." parts vanish, ".." is refused.
    while (*rest) {
        while (IsSeparator(*rest)) ++rest;
        if (!*rest) break;
        const char* end = rest;
        while (*end && !IsSeparator(*end)) ++end;
        std::size_t part = static_cast<std::size_t>(end - rest);
        if (part == 1 && rest[0] == '.') {
            rest = end;
            continue;
        }
        if (part == 2 && rest[0] == '.' && rest[1] == '.') {
            out[0] = '\0';
            return false;
        }
        // Counts the separator, the part and the terminator: root "data" with "a.txt" needs 4 + 1
        // + 5 + 1 = 11 bytes.
        if (len + 1 + part + 1 > outSize) {
            out[0] = '\0';
            return false;
        }
        out[len++] = '/';
        std::memcpy(out + len, rest, part);
        len += part;
        rest = end;
    }
    out[len] = '\0';
    return true;
}

}  // namespace plat
