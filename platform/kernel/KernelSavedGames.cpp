/*
 * Keeps saved games as directories in a drive's root, each named with twelve hexadecimal digits
 * and holding a small file with the display name. Lookups by name read that file in each
 * directory, so the directory's own name serves only to be unique. Creating, deleting and listing
 * all start by checking the root path and mapping it to a host directory, and report failures
 * through the last error. The second half computes HMAC signatures with a key file in the same
 * root, in the order begin, any number of updates, end.
 */
#include "platform/kernel/KernelSavedGames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/core_names.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "platform/kernel/KernelCrypto.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelErrors.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSignals.h"

namespace plat {

namespace {

constexpr std::size_t kMaxHostPath = 4096;
constexpr std::size_t kDirectoryNameLength = 12;  // hexadecimal digits of a saved game's directory
// How many directory names CreateSavedGame tries, counting up from the name's hash, before it
// gives up with kErrorDiskFull.
constexpr int kMaxProbes = 256;

// Inside each saved game's directory: the display name, as "SVNM", a 32-bit count and
// that many 16-bit code units, all little-endian.
constexpr const char* kNameFile = "SaveName.dat";
constexpr const char* kNameTempFile = "SaveName.tmp";
constexpr char kNameMagic[4] = {'S', 'V', 'N', 'M'};

// In the drive's root: the signing key, made once per user-data directory.
constexpr const char* kKeyTempFile = "SaveKey.tmp";
constexpr std::size_t kKeySize = 32;

// Lets a failing function set the error and answer false in one statement. Any clean-up that might
// change the last error has to run before it.
bool Fail(std::uint32_t error) {
    SetLastError(error);
    return false;
}

// Checks a root path ("U:\", "u:" ...) and answers its upper-case drive letter, or 0
// with the last error set.
char RootLetter(const char* rootPath) {
    // Tested from left to right, so an empty string stops at its terminator and rootPath[1] is
    // read only after a letter. What follows the colon is not looked at, which lets
    // DeleteSavedGameDirectory pass a whole path.
    if (!rootPath || !std::isalpha(static_cast<unsigned char>(rootPath[0])) || rootPath[1] != ':') {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rootPath[0])));
    char probe[4] = {letter, ':', '\\', '\0'};
    // Letters F to M are refused outright; the others are refused only when their drive is
    // reported removed.
    if ((letter >= 'F' && letter <= 'M') || IsDriveRemoved(probe)) {
        SetLastError(kErrorDeviceNotConnected);
        return 0;
    }
    return letter;
}

bool HostRoot(char letter, char* out, std::size_t outSize) {
    char root[4] = {letter, ':', '\\', '\0'};
    if (!MapPath(root, PathUse::Write, out, outSize)) return Fail(kErrorPathNotFound);
    return true;
}

bool JoinHost(char* out, std::size_t outSize, const char* directory, const char* name) {
    int n = std::snprintf(out, outSize, "%s/%s", directory, name);
    // snprintf answers the length the full text needs, so a value of outSize or more means the
    // path was cut. Callers must not use out then.
    return n > 0 && static_cast<std::size_t>(n) < outSize;
}

// Counts at most kMaxSavedGameName units. Names that agree up to that limit are therefore one and
// the same saved game.
std::size_t NameLength(const char16_t* name) {
    std::size_t n = 0;
    while (n < kMaxSavedGameName && name[n]) ++n;
    return n;
}

// Accepts exactly twelve hexadecimal digits with letters in upper case: 1A2B3C4D5E6F passes,
// 1a2b3c4d5e6f does not. This also keeps the dot entries and the key files in the root out of
// every scan. It has to agree with the format CreateSavedGame prints.
bool IsDirectoryName(const char* name) {
    if (std::strlen(name) != kDirectoryNameLength) return false;
    for (std::size_t i = 0; i < kDirectoryNameLength; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::islower(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// Reads the display name kept in a saved game's host directory.
bool ReadName(const char* hostDirectory, char16_t (&name)[kMaxSavedGameName + 1]) {
    char path[kMaxHostPath];
    if (!JoinHost(path, sizeof path, hostDirectory, kNameFile)) return false;
    int fd = OpenRegularHostFile(path, O_RDONLY, 0);
    if (fd < 0) return false;
    // One byte larger than the longest valid file, so a file that is too long shows up as a wrong
    // size instead of being cut to a valid one.
    unsigned char buffer[8 + 2 * kMaxSavedGameName + 1];
    std::size_t got = 0;
    while (got < sizeof buffer) {
        ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
        if (n > 0) got += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR || IsQuitRequested()) break;
    }
    ::close(fd);
    if (got < 8 || std::memcmp(buffer, kNameMagic, 4) != 0) return false;
    std::uint32_t count = buffer[4] | buffer[5] << 8 | buffer[6] << 16 | static_cast<std::uint32_t>(buffer[7]) << 24;
    // The count is bounded before it is doubled, so the sum cannot overflow, and the size must
    // match exactly: a count of 3 needs 14 bytes.
    if (count == 0 || count > kMaxSavedGameName || got != 8 + 2 * count) return false;
    for (std::uint32_t i = 0; i < count; ++i)
        name[i] = static_cast<char16_t>(buffer[8 + 2 * i] | buffer[9 + 2 * i] << 8);
    name[count] = u'\0';
    // A zero inside the counted units would end the name early for readers of the string, so such
    // a file counts as damaged. The array has been filled by then; callers must ignore it on
    // false.
    for (std::uint32_t i = 0; i < count; ++i)
        if (name[i] == u'\0') return false;
    return true;
}

// The game path of a saved game's directory: "U:\1A2B3C4D5E6F\".
bool DirectoryPath(char letter, const char* directoryName, char* out, std::size_t outSize) {
    if (!out) return Fail(kErrorInvalidParameter);
    int n = std::snprintf(out, outSize, "%c:\\%s\\", letter, directoryName);
    if (n <= 0 || static_cast<std::size_t>(n) >= outSize) {
        if (outSize) out[0] = '\0';
        return Fail(kErrorInsufficientBuffer);
    }
    return true;
}

// Finds the directory of the saved game called `name` (already cut to its length).
// Answers false without setting an error when there is none; `listed` tells whether
// the drive could be read.
bool FindDirectory(const char* hostRoot, const char16_t* name, std::size_t length, char (&found)[kDirectoryNameLength + 1],
                   bool& listed) {
    listed = false;
    DIR* dir = ::opendir(hostRoot);
    if (!dir) return false;
    // Set only once opendir has worked. While it is false, errno still holds the reason, and the
    // callers turn it into the last error.
    listed = true;
    bool hit = false;
    while (dirent* entry = ::readdir(dir)) {
        if (!IsDirectoryName(entry->d_name)) continue;
        char path[kMaxHostPath];
        char16_t stored[kMaxSavedGameName + 1];
        // Directories whose name file cannot be read are passed over, so a damaged save is not
        // found by name; DeleteSavedGameDirectory can still remove it.
        if (!JoinHost(path, sizeof path, hostRoot, entry->d_name) || !ReadName(path, stored)) continue;
        // Lengths are compared first, so a stored name that merely begins with the wanted one is
        // no match. The comparison is by code unit and distinguishes case.
        if (std::char_traits<char16_t>::length(stored) == length &&
            std::char_traits<char16_t>::compare(stored, name, length) == 0) {
            std::memcpy(found, entry->d_name, kDirectoryNameLength + 1);
            hit = true;
            break;
        }
    }
    ::closedir(dir);
    return hit;
}

// FNV-1a in 64 bits, taking a whole 16-bit unit per step instead of a byte; the product wraps
// modulo 2 to the 64th. It only picks names for new directories, and saves already made are found
// by their stored names.
std::uint64_t NameHash(const char16_t* name, std::size_t length) {
    std::uint64_t hash = 14695981039346656037ull;
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= static_cast<std::uint16_t>(name[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Writes the name file into a new saved game's directory, through the file layer so
// that the drive's space counts it.
bool WriteNameFile(char letter, const char* directoryName, const char16_t* name, std::size_t length) {
    unsigned char buffer[8 + 2 * kMaxSavedGameName];
    std::memcpy(buffer, kNameMagic, 4);
    // The count goes out low byte first, as ReadName expects: a length of 5 becomes 05 00 00 00.
    for (int i = 0; i < 4; ++i) buffer[4 + i] = static_cast<unsigned char>(length >> (8 * i));
    for (std::size_t i = 0; i < length; ++i) {
        buffer[8 + 2 * i] = static_cast<unsigned char>(name[i] & 0xFF);
        buffer[9 + 2 * i] = static_cast<unsigned char>(name[i] >> 8);
    }
    char temp[kMaxSavedGamePath + 16];
    char target[kMaxSavedGamePath + 16];
    std::snprintf(temp, sizeof temp, "%c:\\%s\\%s", letter, directoryName, kNameTempFile);
    std::snprintf(target, sizeof target, "%c:\\%s\\%s", letter, directoryName, kNameFile);
    // Written under a temporary name and flushed before it replaces the real one, so ReadName does
    // not meet a half-written name file.
    FileHandle file = FileOpen(temp, FileAccess::ReadWrite, FileDisposition::CreateAlways);
    if (!file.IsValid()) return false;
    bool ok = FileWrite(file, buffer, static_cast<std::uint32_t>(8 + 2 * length), nullptr) && FileFlush(file);
    // Read before FileClose and FileDelete, which could change it.
    std::uint32_t error = GetLastError();
    FileClose(file);
    if (ok && FileReplace(temp, target)) return true;
    if (ok) error = GetLastError();
    FileDelete(temp);
    return Fail(error);
}

std::uint64_t FileTimeOf(const struct stat& st) {
    constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    // Seconds are moved from the 1970 epoch to the 1601 one, then counted in steps of 100 ns: 1 s
    // and 500 ns after 1970 give 116444736010000005.
    std::uint64_t seconds = static_cast<std::uint64_t>(st.st_mtim.tv_sec) + kSecondsFrom1601To1970;
    return seconds * 10000000ull + static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
}

// Maps a saved game's directory game path (with or without the final backslash).
bool HostDirectory(const char* directory, char* out, std::size_t outSize) {
    if (!directory || !directory[0]) return Fail(kErrorInvalidParameter);
    if (IsDriveRemoved(directory)) return Fail(kErrorDeviceNotConnected);
    if (!MapPath(directory, PathUse::Read, out, outSize)) return Fail(kErrorPathNotFound);
    return true;
}

}  // namespace

bool CreateSavedGame(const char* rootPath, const char16_t* name, std::uint32_t disposition, char* directory,
                     std::size_t directorySize) {
    // Cleared before the checks, so the caller has an empty string on the early failures.
    if (directory && directorySize) directory[0] = '\0';
    char letter = RootLetter(rootPath);
    if (!letter) return false;
    if (!name || !name[0] || !directory) return Fail(kErrorInvalidParameter);
    if (disposition != kSavedGameCreateNew && disposition != kSavedGameOpenExisting && disposition != kSavedGameOpenAlways)
        return Fail(kErrorInvalidParameter);
    std::size_t length = NameLength(name);
    char hostRoot[kMaxHostPath];
    if (!HostRoot(letter, hostRoot, sizeof hostRoot)) return false;

    char found[kDirectoryNameLength + 1];
    bool listed = false;
    if (FindDirectory(hostRoot, name, length, found, listed)) {
        if (disposition == kSavedGameCreateNew) return Fail(kErrorAlreadyExists);
        if (!DirectoryPath(letter, found, directory, directorySize)) return false;
        SetLastError(kErrorSuccess);
        return true;
    }
    // Told apart from a name that does not exist: without this test an unreadable root would lead
    // to a new directory being tried.
    if (!listed) return Fail(ErrorFromErrno(errno));
    if (disposition == kSavedGameOpenExisting) return Fail(kErrorFileNotFound);

    // A new directory: named from a hash of the name, the next free number on a clash.
    std::uint64_t hash = NameHash(name, length);
    for (int probe = 0; probe < kMaxProbes; ++probe) {
        char directoryName[kDirectoryNameLength + 1];
        // The low 48 bits fill the twelve digits, padded with zeros and in upper case. Adding the
        // probe before the mask makes the highest value wrap to 000000000000.
        std::snprintf(directoryName, sizeof directoryName, "%012llX",
                      static_cast<unsigned long long>((hash + static_cast<std::uint64_t>(probe)) & 0xFFFFFFFFFFFFull));
        char hostPath[kMaxHostPath];
        if (!JoinHost(hostPath, sizeof hostPath, hostRoot, directoryName)) return Fail(kErrorInsufficientBuffer);
        // mkdir itself is the test for a free name: it either makes the directory or reports
        // EEXIST, so two programs cannot both take the same one.
        if (::mkdir(hostPath, 0755) != 0) {
            if (errno == EEXIST) continue;
            return Fail(ErrorFromErrno(errno));
        }
        if (!WriteNameFile(letter, directoryName, name, length)) {
            // WriteNameFile has removed its temporary file by now, so the directory should be
            // empty, as rmdir requires. The error is kept first.
            std::uint32_t error = GetLastError();
            ::rmdir(hostPath);
            return Fail(error);
        }
        if (!DirectoryPath(letter, directoryName, directory, directorySize)) return false;
        SetLastError(kErrorSuccess);
        return true;
    }
    return Fail(kErrorDiskFull);
}

bool DeleteSavedGame(const char* rootPath, const char16_t* name) {
    char letter = RootLetter(rootPath);
    if (!letter) return false;
    if (!name || !name[0]) return Fail(kErrorInvalidParameter);
    char hostRoot[kMaxHostPath];
    if (!HostRoot(letter, hostRoot, sizeof hostRoot)) return false;
    char found[kDirectoryNameLength + 1];
    bool listed = false;
    if (!FindDirectory(hostRoot, name, NameLength(name), found, listed))
        return Fail(listed ? kErrorFileNotFound : ErrorFromErrno(errno));
    char hostPath[kMaxHostPath];
    if (!JoinHost(hostPath, sizeof hostPath, hostRoot, found)) return Fail(kErrorInsufficientBuffer);
    std::error_code ec;
    std::filesystem::remove_all(hostPath, ec);
    if (ec) return Fail(ErrorFromErrno(ec.value()));
    SetLastError(kErrorSuccess);
    return true;
}

// Deletes by directory instead of display name and does not read the name file, so it also works
// for entries that EnumerateSavedGames lists as damaged.
bool DeleteSavedGameDirectory(const char* directory) {
    char letter = RootLetter(directory);
    if (!letter) return false;
    // Only "X:\<directory name>\" (the final backslash optional) names a saved game.
    char directoryName[kDirectoryNameLength + 1] = "";
    // RootLetter has checked the letter and the colon, so this points at worst to the terminator.
    const char* name = directory + 2;
    if (*name == '\\') ++name;
    std::size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '\\') --length;
    // Any other length leaves directoryName empty, and the check below refuses it. As only
    // hexadecimal digits pass, the name cannot contain a separator and lead out of the root.
    if (length == kDirectoryNameLength) std::memcpy(directoryName, name, kDirectoryNameLength);
    if (!IsDirectoryName(directoryName)) return Fail(kErrorInvalidParameter);
    char hostRoot[kMaxHostPath];
    char hostPath[kMaxHostPath];
    if (!HostRoot(letter, hostRoot, sizeof hostRoot)) return false;
    if (!JoinHost(hostPath, sizeof hostPath, hostRoot, directoryName)) return Fail(kErrorInsufficientBuffer);
    struct stat st;
    // lstat does not follow links, so a symbolic link with a fitting name is refused.
    if (::lstat(hostPath, &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(kErrorFileNotFound);
    std::error_code ec;
    std::filesystem::remove_all(hostPath, ec);
    if (ec) return Fail(ErrorFromErrno(ec.value()));
    SetLastError(kErrorSuccess);
    return true;
}

// Gathers all entries and closes the directory before the first call of visit, so a visitor that
// deletes saves does not disturb the scan. It sees the newest first; entries with equal times come
// in no fixed order.
bool EnumerateSavedGames(const char* rootPath, SavedGameVisitor visit, void* context) {
    char letter = RootLetter(rootPath);
    if (!letter) return false;
    if (!visit) return Fail(kErrorInvalidParameter);
    char hostRoot[kMaxHostPath];
    if (!HostRoot(letter, hostRoot, sizeof hostRoot)) return false;
    DIR* dir = ::opendir(hostRoot);
    if (!dir) return Fail(ErrorFromErrno(errno));
    std::vector<SavedGameData> found;
    while (dirent* entry = ::readdir(dir)) {
        if (!IsDirectoryName(entry->d_name)) continue;
        char path[kMaxHostPath];
        if (!JoinHost(path, sizeof path, hostRoot, entry->d_name)) continue;
        struct stat st;
        if (::stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        SavedGameData data;
        data.damaged = !ReadName(path, data.name);
        if (data.damaged) {
            // A damaged save is still listed, under its directory's name. The loop runs to
            // kDirectoryNameLength inclusive to copy the terminator as well.
            for (std::size_t i = 0; i <= kDirectoryNameLength; ++i) data.name[i] = static_cast<char16_t>(entry->d_name[i]);
        }
        if (!DirectoryPath(letter, entry->d_name, data.directory, sizeof data.directory)) continue;
        data.lastWriteTime = FileTimeOf(st);
        found.push_back(data);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const SavedGameData& a, const SavedGameData& b) { return a.lastWriteTime > b.lastWriteTime; });
    // A visitor that answers false ends the calls, but the listing still counts as a success.
    for (const SavedGameData& data : found)
        if (!visit(data, context)) break;
    SetLastError(kErrorSuccess);
    return true;
}

bool GetSavedGameBlocks(const char* directory, std::uint32_t* blocks) {
    if (blocks) *blocks = 0;
    char hostPath[kMaxHostPath];
    if (!HostDirectory(directory, hostPath, sizeof hostPath)) return false;
    DIR* dir = ::opendir(hostPath);
    if (!dir) return Fail(ErrorFromErrno(errno));
    std::uint64_t count = 1;  // the directory itself
    while (dirent* entry = ::readdir(dir)) {
        char path[kMaxHostPath];
        struct stat st;
        if (!JoinHost(path, sizeof path, hostPath, entry->d_name) || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Rounds up to whole blocks: an empty file adds 0, one byte adds 1, and one byte more than
        // a block adds 2. The name file is counted too, while subdirectories and their contents
        // are not.
        count += (static_cast<std::uint64_t>(st.st_size) + kSavedGameBlockSize - 1) / kSavedGameBlockSize;
    }
    ::closedir(dir);
    if (blocks) *blocks = count > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(count);
    return true;
}

// Succeeds when the root of Z: can be mapped for writing; the mapped path itself is dropped.
bool MountUtilityDrive() {
    char hostRoot[kMaxHostPath];
    return HostRoot('Z', hostRoot, sizeof hostRoot);
}

// ---- Signatures -------------------------------------------------------------------

struct SignatureContext {
    // Owned by the context; SignatureEnd frees both together.
    EVP_MAC_CTX* mac = nullptr;
};

namespace {

// Reads the drive's key. A missing key is made (and kept) only for a signature that
// signs a save; a check answers kErrorFileNotFound. A key file of the wrong size is
// never replaced: kErrorInvalidData, so that the saves it signed stay loadable once it
// is put right.
bool LoadKey(const char* hostRoot, SignatureUse use, unsigned char (&key)[kKeySize]) {
    char path[kMaxHostPath];
    char temp[kMaxHostPath];
    if (!JoinHost(path, sizeof path, hostRoot, kSaveKeyFileName) || !JoinHost(temp, sizeof temp, hostRoot, kKeyTempFile))
        return Fail(kErrorInsufficientBuffer);
    // The second round is for a key that another program put in place between the read and the
    // link: it is then read like any other.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = OpenRegularHostFile(path, O_RDONLY, 0);
        if (fd >= 0) {
            // Room for one byte more than a key, so a file of 33 bytes or longer is told from a
            // proper one of 32.
            unsigned char buffer[kKeySize + 1];
            std::size_t got = 0;
            int readError = 0;
            while (got < sizeof buffer) {
                ssize_t n = ::read(fd, buffer + got, sizeof buffer - got);
                if (n > 0) {
                    got += static_cast<std::size_t>(n);
                } else if (n == 0) {
                    break;
                } else if (errno != EINTR || IsQuitRequested()) {
                    readError = errno;
                    break;
                }
            }
            ::close(fd);
            if (readError) return Fail(readError == EINTR ? kErrorOperationAborted : ErrorFromErrno(readError));
            if (got != kKeySize) return Fail(kErrorInvalidData);
            std::memcpy(key, buffer, kKeySize);
            return true;
        }
        // Only a missing file goes on to the making of a key; any other failure to open keeps the
        // error already set.
        if (GetLastError() != kErrorFileNotFound) return false;
        if (use != SignatureUse::Sign) return Fail(kErrorFileNotFound);

        const CryptoFunctions* crypto = Crypto();
        if (!crypto || crypto->RAND_bytes(key, static_cast<int>(kKeySize)) != 1) return Fail(kErrorGenFailure);
        fd = ::open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return Fail(ErrorFromErrno(errno));
        // The key is complete and flushed in the temporary file before it gets its real name, so a
        // reader should not find a partial key there.
        bool ok = ::write(fd, key, kKeySize) == static_cast<ssize_t>(kKeySize) && ::fsync(fd) == 0;
        // Kept before close can change errno.
        int writeError = errno;
        ::close(fd);
        // link, not rename: a key that appeared meanwhile is kept and read instead. A
        // file system without hard links gets the rename.
        bool linked = ok && ::link(temp, path) == 0;
        if (ok && !linked) {
            writeError = errno;
            if (writeError == EPERM || writeError == ENOTSUP || writeError == EOPNOTSUPP || writeError == EMLINK)
                linked = ::rename(temp, path) == 0;
            if (!linked && writeError != EEXIST) writeError = errno;
        }
        ::unlink(temp);
        // key already holds the bytes just written, so they need not be read back.
        if (linked) return true;
        // EEXIST alone starts the second round, since it means a key file is there now.
        if (!ok || writeError != EEXIST) return Fail(ErrorFromErrno(writeError));
    }
    return Fail(kErrorGenFailure);
}

EVP_MAC* HmacAlgorithm() {
    // Fetched on the first call and shared by all signatures afterwards; a null result is kept as
    // well.
    static EVP_MAC* mac = Crypto() ? Crypto()->MAC_fetch(nullptr, "HMAC", nullptr) : nullptr;
    return mac;
}

}  // namespace

// Answers a context that must be given to SignatureEnd, or null with the last error set. The key
// is loaded before the algorithm is looked up, so a missing key file is reported first.
SignatureContext* SignatureBegin(const char* rootPath, SignatureUse use) {
    char letter = RootLetter(rootPath);
    if (!letter) return nullptr;
    char hostRoot[kMaxHostPath];
    if (!HostRoot(letter, hostRoot, sizeof hostRoot)) return nullptr;

    // The key is read for every signature: the file on the drive is what counts.
    unsigned char key[kKeySize];
    if (!LoadKey(hostRoot, use, key)) return nullptr;

    EVP_MAC* algorithm = HmacAlgorithm();
    if (!algorithm) {
        SetLastError(kErrorGenFailure);
        return nullptr;
    }
    SignatureContext* context = new (std::nothrow) SignatureContext;
    if (!context) {
        SetLastError(kErrorNotEnoughMemory);
        return nullptr;
    }
    // The algorithm was fetched, so the library is loaded.
    const CryptoFunctions* crypto = Crypto();
    // An array and not a literal, because the parameter constructor takes a pointer to non-const
    // text. The length 0 passed with it makes the library measure the string itself.
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {crypto->PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           crypto->PARAM_construct_end()};
    context->mac = crypto->MAC_CTX_new(algorithm);
    bool started = context->mac && crypto->MAC_init(context->mac, key, kKeySize, params) == 1;
    std::memset(key, 0, sizeof key);
    if (!started) {
        crypto->MAC_CTX_free(context->mac);
        delete context;
        SetLastError(kErrorGenFailure);
        return nullptr;
    }
    return context;
}

// May be called repeatedly. The order of the data matters but not how it is split: "ab" then "c"
// signs the same as "abc". Zero bytes are accepted even with a null pointer.
bool SignatureUpdate(SignatureContext* context, const void* data, std::size_t bytes) {
    if (!context || (bytes > 0 && !data)) return Fail(kErrorInvalidParameter);
    if (bytes == 0) return true;
    if (Crypto()->MAC_update(context->mac, static_cast<const unsigned char*>(data), bytes) != 1)
        return Fail(kErrorGenFailure);
    return true;
}

// Frees the context whether or not it succeeds, so it must not be used again. A null signature
// abandons the calculation and answers true.
bool SignatureEnd(SignatureContext* context, std::uint8_t* signature) {
    if (!context) return Fail(kErrorInvalidParameter);
    bool ok = true;
    if (signature) {
        unsigned char out[EVP_MAX_MD_SIZE];
        std::size_t length = 0;
        // Finished into a local buffer, so the caller's bytes stay untouched on failure. An HMAC
        // with SHA-1 is 20 bytes long, and the test on kSignatureSize keeps the copy within that.
        ok = Crypto()->MAC_final(context->mac, out, &length, sizeof out) == 1 && length == kSignatureSize;
        if (ok) std::memcpy(signature, out, kSignatureSize);
        else SetLastError(kErrorGenFailure);
    }
    Crypto()->MAC_CTX_free(context->mac);
    delete context;
    return ok;
}

}  // namespace plat
