/*
 * Finds, describes, verifies and removes content packages, which are directories holding a text
 * description with a header and one signature line per file. A search walks a root directory,
 * parses each candidate's header and hands out matches through an opaque handle. The signature
 * side loads the file lines into a table sorted by normalised path and answers lookups by binary
 * search. WriteContentMeta produces the same format by hashing the package tree, so the writer and
 * the two parsers must change together. Failures reach the caller as a false, null or
 * invalid-handle result, with the reason in the last-error value.
 */
#include "platform/kernel/KernelContent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel/KernelCrypto.h"
#include "platform/kernel/KernelDrives.h"
#include "platform/kernel/KernelFileIO.h"
#include "platform/kernel/KernelSignals.h"
#include "platform/kernel/KernelFileSystem.h"

namespace plat {

namespace {

// A content description larger than this is refused unread.
constexpr std::size_t kMaxMetaBytes = 8u * 1024u * 1024u;
// First line of a description, written by WriteContentMeta and checked by both parsers; changing
// it makes existing packages unreadable.
constexpr const char* kMetaMagic = "TavrinContent 1";

bool Fail(std::uint32_t error) {
    SetLastError(error);
    return false;
}

// Reads a whole host file of at most maxBytes into a new[] block with a terminator.
char* ReadHostFile(const char* hostPath, std::size_t maxBytes, std::size_t* size) {
    // The caller owns the returned block and must release it with delete[]; null means nothing was
    // allocated or read.
    const int fd = OpenRegularHostFile(hostPath, O_RDONLY, 0);
    if (fd < 0) return nullptr;
    struct stat st;
    // The size is checked before allocation, and a negative st_size becomes a huge unsigned value
    // that fails the same test.
    if (fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    const std::size_t length = static_cast<std::size_t>(st.st_size);
    char* bytes = new char[length + 1];
    std::size_t done = 0;
    while (done < length) {
        const ssize_t got = read(fd, bytes + done, length - done);
        if (got < 0 && errno == EINTR && !IsQuitRequested()) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    // The loop can stop before length, for instance when the file shrinks after fstat, so the
    // terminator and the reported size follow the bytes actually read.
    bytes[done] = '\0';
    *size = done;
    return bytes;
}

// Adds a backslash unless the directory already ends in a separator: "t:\" and "t:" joined with
// "a" both give "t:\a". False means the result did not fit and out holds a truncated path that
// must not be used.
bool JoinGamePath(char* out, std::size_t outSize, const char* directory, const char* name) {
    const std::size_t length = std::strlen(directory);
    const bool separated = length > 0 && (directory[length - 1] == '\\' || directory[length - 1] == '/');
    const int written = std::snprintf(out, outSize, "%s%s%s", directory, separated ? "" : "\\", name);
    return written >= 0 && static_cast<std::size_t>(written) < outSize;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Stops at the first character that is not a hex digit, the terminator included, so a short string
// is never read past its end. The value is stored on success alone. Each digit shifts the result
// by four bits, so "1f" gives 1 * 16 + 15 = 31, and 16 digits fill it.
bool ParseHex(const char* text, std::size_t digits, std::uint64_t* value) {
    std::uint64_t result = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int v = HexValue(text[i]);
        if (v < 0) return false;
        result = (result << 4) | static_cast<std::uint64_t>(v);
    }
    *value = result;
    return true;
}

// UTF-8 to UTF-16, stopping at outCount - 1 units; malformed bytes become U+FFFD.
void Utf8ToUtf16(const char* text, std::size_t length, char16_t* out, std::size_t outCount) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < length && n + 1 < outCount;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = 0xFFFD;
        std::size_t extra = 0;
        if (c < 0x80) code = c;
        else if ((c & 0xE0) == 0xC0) { code = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { code = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { code = c & 0x07; extra = 3; }
        ++i;
        for (std::size_t k = 0; k < extra; ++k, ++i) {
            // A broken sequence leaves i on the offending byte, which is then decoded afresh: E2
            // 41 gives U+FFFD followed by "A", not a swallowed letter.
            if (i >= length || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                code = 0xFFFD;
                extra = 0;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        if (code >= 0x10000) {
            // A surrogate pair goes in whole or not at all; it needs two units plus room for the
            // terminator.
            if (n + 2 >= outCount) break;
            // U+1F600 becomes 0xF600 here; its upper bits 0x3D give D83D and its low ten bits
            // 0x200 give DE00.
            code -= 0x10000;
            out[n++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[n++] = static_cast<char16_t>(code);
        }
    }
    out[n] = 0;
}

void WriteUtf8(std::FILE* out, const char16_t* text) {
    // A null text writes nothing, which leaves an empty name in the description.
    for (std::size_t i = 0; text && text[i]; ++i) {
        std::uint32_t code = text[i];
        // Looking at text[i + 1] stays within the string, because text[i] is not the terminator.
        // D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and a surrogate without its
        // partner is written as U+FFFD.
        if (code >= 0xD800 && code <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            std::fputc(static_cast<int>(code), out);
        } else if (code < 0x800) {
            // U+00E9 gives C3 A9: the upper bits 3 go into the lead byte and the low six bits 0x29
            // into the next.
            std::fputc(static_cast<int>(0xC0 | (code >> 6)), out);
            std::fputc(static_cast<int>(0x80 | (code & 0x3F)), out);
        } else if (code < 0x10000) {
            std::fputc(static_cast<int>(0xE0 | (code >> 12)), out);
            std::fputc(static_cast<int>(0x80 | ((code >> 6) & 0x3F)), out);
            std::fputc(static_cast<int>(0x80 | (code & 0x3F)), out);
        } else {
            std::fputc(static_cast<int>(0xF0 | (code >> 18)), out);
            std::fputc(static_cast<int>(0x80 | ((code >> 12) & 0x3F)), out);
            std::fputc(static_cast<int>(0x80 | ((code >> 6) & 0x3F)), out);
            std::fputc(static_cast<int>(0x80 | (code & 0x3F)), out);
        }
    }
}

// Splits the text in place into lines; calls visit(line, length) for each until it
// answers false.
template <typename Visit>
void ForEachLine(char* text, std::size_t size, Visit visit) {
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        std::size_t length = end - start;
        if (length > 0 && text[start + length - 1] == '\r') --length;
        // When the last line has no newline this writes to text[size], so the buffer needs one
        // byte beyond size, as ReadHostFile allocates. The terminators also make the buffer unfit
        // for a second walk over the same lines.
        text[start + length] = '\0';
        if (!visit(text + start, length)) return;
        start = end + 1;
    }
}

bool StartsWithWord(const char* line, const char* word, const char** rest) {
    const std::size_t n = std::strlen(word);
    // The space must follow directly, so "file" matches "file x" but not "files x"; rest then
    // points just behind that space.
    if (std::strncmp(line, word, n) != 0 || line[n] != ' ') return false;
    *rest = line + n + 1;
    return true;
}

// Reads the header items of a content description; false when it is not one.
bool ParseHeader(char* text, std::size_t size, ContentData* data) {
    // An empty text visits no line, so magic stays false and the result is false.
    bool magic = false, offering = false, sawFirst = false, bad = false;
    ForEachLine(text, size, [&](const char* line, std::size_t length) {
        if (!sawFirst) {
            sawFirst = true;
            magic = std::strcmp(line, kMetaMagic) == 0;
            return magic;
        }
        const char* rest = nullptr;
        if (StartsWithWord(line, "offering", &rest)) {
            // The exact length is checked first because ParseHex looks at 16 digits and would
            // ignore anything after them.
            offering = std::strlen(rest) == 16 && ParseHex(rest, 16, &data->offeringId);
            bad = bad || !offering;
        } else if (StartsWithWord(line, "flags", &rest)) {
            std::uint64_t flags = 0;
            bad = bad || std::strlen(rest) != 8 || !ParseHex(rest, 8, &flags);
            data->flags = static_cast<std::uint32_t>(flags);
        } else if (StartsWithWord(line, "name", &rest)) {
            // The length counts the whole line, so the keyword is taken off: "name Castle" has 11
            // bytes, rest starts at 5, and 6 are converted.
            Utf8ToUtf16(rest, length - static_cast<std::size_t>(rest - line), data->displayName, kContentDisplayNameMax);
        } else if (StartsWithWord(line, "file", &rest)) {
            return false;  // the header ends where the file list begins
        }
        return !bad;
    });
    // The offering is required, while a missing flags or name line is accepted; lines with unknown
    // keywords are passed over.
    return magic && offering && !bad;
}

struct SignatureEntry {
    std::uint8_t signature[kContentSignatureSize];
    std::uint64_t size;
    const char* path;  // normalised: lower case, backslashes
};

// Works in place, one byte at a time, and keeps the length: "Maps/A.dat" becomes "maps\a.dat".
// Table paths and lookup keys both go through it, which is what lets a plain strcmp match them.
void NormalisePath(char* path) {
    for (; *path; ++path) {
        if (*path == '/') *path = '\\';
        *path = static_cast<char>(std::tolower(static_cast<unsigned char>(*path)));
    }
}

// The state behind a ContentFindHandle. It keeps its own copy of the root, because later calls
// build package paths from it; a filter of 0 accepts any offering.
struct FindState {
    DirectorySearch search;
    char root[kContentDirectoryMax];
    std::uint64_t filter;
};

// Advances the search to the next directory that holds a content description.
bool NextPackage(FindState* state, ContentData* data) {
    FindData entry;
    // Entries that are not directories, do not fit the path buffers or have no usable description
    // are skipped, so one damaged package does not end the search. The caller's data is written on
    // a match alone.
    while (state->search.Next(&entry)) {
        if (!(entry.attributes.attributes & kFileAttribute_Directory)) continue;
        ContentData found;
        if (!JoinGamePath(found.directory, sizeof found.directory, state->root, entry.name)) continue;
        char metaPath[kContentDirectoryMax + 32], host[PATH_MAX];
        if (!JoinGamePath(metaPath, sizeof metaPath, found.directory, kContentMetaFileName)) continue;
        if (!MapPath(metaPath, PathUse::Read, host, sizeof host)) continue;
        std::size_t size = 0;
        char* text = ReadHostFile(host, kMaxMetaBytes, &size);
        if (!text) continue;
        const bool ok = ParseHeader(text, size, &found);
        // ParseHeader has copied what it needs into found, so the text can go before the result is
        // judged.
        delete[] text;
        if (!ok || (state->filter != 0 && found.offeringId != state->filter)) continue;
        *data = found;
        return true;
    }
    return Fail(kErrorNoMoreFiles);
}

bool HashHostFile(const char* hostPath, std::uint8_t signature[kContentSignatureSize], std::uint64_t* size) {
    const int fd = OpenRegularHostFile(hostPath, O_RDONLY, 0);
    if (fd < 0) return false;
    ContentSignatureBuilder builder;
    char buffer[16384];
    // The size is counted from the bytes hashed instead of taken from fstat, so size and signature
    // describe the same data even if the file is changing.
    std::uint64_t total = 0;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR && !IsQuitRequested()) continue;
        if (got < 0) {
            close(fd);
            return Fail(kErrorGenFailure);
        }
        if (got == 0) break;
        builder.Update(buffer, static_cast<std::size_t>(got));
        total += static_cast<std::uint64_t>(got);
    }
    close(fd);
    *size = total;
    return builder.Finish(signature);
}

// Writes a "file" line for every file below gameDirectory; relative is its path from
// the package root ("" for the root itself).
bool WriteFileLines(std::FILE* out, const char* gameDirectory, const char* relative, int depth) {
    // Bounds the recursion, since each level keeps several PATH_MAX buffers on the stack.
    if (depth > 64) return Fail(kErrorBadPathName);
    DirectorySearch search;
    if (!search.Open(gameDirectory)) return false;
    FindData entry;
    while (search.Next(&entry)) {
        char childGame[PATH_MAX], childRelative[PATH_MAX];
        if (!JoinGamePath(childGame, sizeof childGame, gameDirectory, entry.name)) return Fail(kErrorBadPathName);
        const int written = std::snprintf(childRelative, sizeof childRelative, "%s%s%s", relative,
                                          relative[0] ? "\\" : "", entry.name);
        if (written < 0 || static_cast<std::size_t>(written) >= sizeof childRelative) return Fail(kErrorBadPathName);
        if (entry.attributes.attributes & kFileAttribute_Directory) {
            // The child path becomes the prefix one level down: "maps" and then "a.dat" give
            // "maps\a.dat". Directories get no line of their own, so an empty one leaves no trace.
            if (!WriteFileLines(out, childGame, childRelative, depth + 1)) return false;
            continue;
        }
        // The description and the new one being written are not part of the package.
        if (depth == 0 && std::strncmp(entry.name, kContentMetaFileName, std::strlen(kContentMetaFileName)) == 0 &&
            (entry.name[std::strlen(kContentMetaFileName)] == '\0' ||
             std::strcmp(entry.name + std::strlen(kContentMetaFileName), ".new") == 0)) {
            // This applies at depth 0 alone; a file with the same name in a subdirectory is listed
            // like any other.
            continue;
        }
        char host[PATH_MAX];
        if (!MapPath(childGame, PathUse::Read, host, sizeof host)) return Fail(kErrorBadPathName);
        std::uint8_t signature[kContentSignatureSize];
        std::uint64_t size = 0;
        if (!HashHostFile(host, signature, &size)) return false;
        std::fputs("file ", out);
        for (std::uint8_t byte : signature) std::fprintf(out, "%02x", byte);
        // OpenContentSignatures expects exactly this layout: hex digits, one space, a decimal
        // size, one space, path. The path comes last so that it may contain spaces.
        std::fprintf(out, " %llu %s\n", static_cast<unsigned long long>(size), childRelative);
    }
    return true;
}

}  // namespace

// Owns both blocks. The entry paths point into text, so text must live as long as the entries do.
struct ContentSignatures {
    char* text = nullptr;
    SignatureEntry* entries = nullptr;
    std::uint32_t count = 0;
};

ContentFindHandle FindFirstContent(const char* rootGamePath, std::uint64_t offeringFilter, ContentData* data) {
    if (!rootGamePath || !data || std::strlen(rootGamePath) >= kContentDirectoryMax - 1) {
        SetLastError(kErrorInvalidParameter);
        return kInvalidContentFind;
    }
    // The handle is this object's address, and FindContentClose deletes it. When the root cannot
    // be opened or nothing matches, it is deleted here and the caller has nothing to close.
    FindState* state = new FindState;
    std::memcpy(state->root, rootGamePath, std::strlen(rootGamePath) + 1);
    state->filter = offeringFilter;
    if (!state->search.Open(rootGamePath) || !NextPackage(state, data)) {
        delete state;
        return kInvalidContentFind;
    }
    return reinterpret_cast<ContentFindHandle>(state);
}

bool FindNextContent(ContentFindHandle handle, ContentData* data) {
    // Any other value is used as a pointer, so it must come from FindFirstContent and not have
    // been closed. Running out of packages does not close the handle.
    if (handle == kInvalidContentFind || handle == 0 || !data) return Fail(kErrorInvalidHandle);
    return NextPackage(reinterpret_cast<FindState*>(handle), data);
}

void FindContentClose(ContentFindHandle handle) {
    if (handle == kInvalidContentFind || handle == 0) return;
    delete reinterpret_cast<FindState*>(handle);
}

bool RemoveContent(const char* packageGamePath) {
    // Removal is limited to paths on drive T, in either case. The second character is read after
    // the first is known to be a letter, so an empty string is not overrun.
    if (!packageGamePath || std::tolower(static_cast<unsigned char>(packageGamePath[0])) != 't' ||
        packageGamePath[1] != ':') {
        return Fail(kErrorAccessDenied);
    }
    return RemoveDirectoryTree(packageGamePath);
}

ContentSignatures* OpenContentSignatures(const char* packageGamePath) {
    // The caller releases the returned table with CloseContentSignatures.
    char metaPath[PATH_MAX], host[PATH_MAX];
    if (!packageGamePath || !JoinGamePath(metaPath, sizeof metaPath, packageGamePath, kContentMetaFileName) ||
        !MapPath(metaPath, PathUse::Read, host, sizeof host)) {
        SetLastError(kErrorBadPathName);
        return nullptr;
    }
    std::size_t size = 0;
    char* text = ReadHostFile(host, kMaxMetaBytes, &size);
    if (!text) return nullptr;
    if (std::strncmp(text, kMetaMagic, std::strlen(kMetaMagic)) != 0) {
        delete[] text;
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    // Every entry takes a line of more than 40 characters, which bounds the table.
    const std::uint32_t capacity = static_cast<std::uint32_t>(size / 40 + 1);
    ContentSignatures* table = new ContentSignatures;
    table->text = text;
    table->entries = new SignatureEntry[capacity];
    bool bad = false;
    ForEachLine(text, size, [&](char* line, std::size_t) {
        const char* rest = nullptr;
        if (!StartsWithWord(line, "file", &rest)) return true;
        SignatureEntry entry;
        for (std::size_t i = 0; i < kContentSignatureSize; ++i) {
            std::uint64_t byte = 0;
            // A line that ends early fails on its terminator at this point, before rest is moved
            // past the digits.
            if (!ParseHex(rest + i * 2, 2, &byte)) {
                bad = true;
                return false;
            }
            entry.signature[i] = static_cast<std::uint8_t>(byte);
        }
        rest += kContentSignatureSize * 2;
        char* end = nullptr;
        // strtoull would also accept leading blanks or a sign, so a digit is demanded directly
        // after the space.
        if (*rest != ' ' || !std::isdigit(static_cast<unsigned char>(rest[1]))) {
            bad = true;
            return false;
        }
        entry.size = std::strtoull(rest + 1, &end, 10);
        if (!end || *end != ' ' || end[1] == '\0' || table->count >= capacity) {
            bad = true;
            return false;
        }
        char* path = end + 1;
        // Lowercasing happens inside the text block, and the entry keeps a pointer to it instead
        // of a copy.
        NormalisePath(path);
        entry.path = path;
        table->entries[table->count++] = entry;
        return true;
    });
    // One malformed file line rejects the whole table, so no lookup runs against a partly read
    // list.
    if (bad) {
        CloseContentSignatures(table);
        SetLastError(kErrorInvalidParameter);
        return nullptr;
    }
    // FindContentSignature searches by halves and relies on this strcmp order; both comparisons
    // must stay the same.
    std::sort(table->entries, table->entries + table->count,
              [](const SignatureEntry& a, const SignatureEntry& b) { return std::strcmp(a.path, b.path) < 0; });
    return table;
}

bool FindContentSignature(const ContentSignatures* table, const char* relativePath, std::uint64_t size,
                          std::uint8_t signature[kContentSignatureSize]) {
    if (!table || !relativePath) return Fail(kErrorInvalidHandle);
    char key[PATH_MAX];
    const std::size_t length = std::strlen(relativePath);
    if (length >= sizeof key) return Fail(kErrorBadPathName);
    // The caller's path is const, so it is normalised in a local copy.
    std::memcpy(key, relativePath, length + 1);
    NormalisePath(key);
    const SignatureEntry* begin = table->entries;
    const SignatureEntry* end = begin + table->count;
    const SignatureEntry* found = std::lower_bound(
        begin, end, key, [](const SignatureEntry& e, const char* k) { return std::strcmp(e.path, k) < 0; });
    // lower_bound gives the first path not below the key, which may be a different one, hence the
    // equality test. A size mismatch is reported just like an absent path.
    if (found == end || std::strcmp(found->path, key) != 0 || found->size != size) return Fail(kErrorFileNotFound);
    std::memcpy(signature, found->signature, kContentSignatureSize);
    return true;
}

void CloseContentSignatures(ContentSignatures* table) {
    if (!table) return;
    delete[] table->entries;
    delete[] table->text;
    delete table;
}

// A constructor has no result to return, so a failed set-up leaves mContext null; Update then does
// nothing and Finish reports the error.
ContentSignatureBuilder::ContentSignatureBuilder() : mContext(nullptr) {
    const CryptoFunctions* crypto = Crypto();
    if (!crypto) return;
    mContext = crypto->MD_CTX_new();
    if (mContext && crypto->DigestInit_ex(static_cast<EVP_MD_CTX*>(mContext), crypto->sha1(), nullptr) != 1) {
        crypto->MD_CTX_free(static_cast<EVP_MD_CTX*>(mContext));
        mContext = nullptr;
    }
}

// A context exists only once the library is loaded.
ContentSignatureBuilder::~ContentSignatureBuilder() {
    if (mContext) Crypto()->MD_CTX_free(static_cast<EVP_MD_CTX*>(mContext));
}

void ContentSignatureBuilder::Update(const void* data, std::size_t size) {
    if (mContext && size > 0) Crypto()->DigestUpdate(static_cast<EVP_MD_CTX*>(mContext), data, size);
}

bool ContentSignatureBuilder::Finish(std::uint8_t signature[kContentSignatureSize]) {
    // Cleared first, so each failing path leaves zeros instead of old bytes.
    std::memset(signature, 0, kContentSignatureSize);
    if (!mContext) return Fail(kErrorNotEnoughMemory);
    const CryptoFunctions* crypto = Crypto();
    EVP_MD_CTX* context = static_cast<EVP_MD_CTX*>(mContext);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = crypto->DigestFinal_ex(context, digest, &length) == 1 && length == kContentSignatureSize;
    if (ok) std::memcpy(signature, digest, kContentSignatureSize);
    // Restarts the digest after the result is taken, so the same builder can go on to hash another
    // block of data.
    crypto->DigestInit_ex(context, crypto->sha1(), nullptr);
    return ok ? true : Fail(kErrorGenFailure);
}

bool CalculateContentSignature(const void* data, std::size_t size, std::uint8_t signature[kContentSignatureSize]) {
    ContentSignatureBuilder builder;
    // With size 0 nothing is fed in, and the result is the SHA-1 of empty input.
    builder.Update(data, size);
    return builder.Finish(signature);
}

bool WriteContentMeta(const char* packageGamePath, std::uint64_t offeringId, std::uint32_t flags,
                      const char16_t* displayName) {
    // The 8 extra bytes leave room for ".new" and its terminator behind a host path of full
    // length.
    char metaPath[PATH_MAX], host[PATH_MAX], temporary[PATH_MAX + 8];
    if (!packageGamePath || !JoinGamePath(metaPath, sizeof metaPath, packageGamePath, kContentMetaFileName) ||
        !MapPath(metaPath, PathUse::Write, host, sizeof host)) {
        return Fail(kErrorBadPathName);
    }
    // Written beside the old one and renamed over it, so a package never shows a
    // half-written description.
    std::snprintf(temporary, sizeof temporary, "%s.new", host);
    std::FILE* out = std::fopen(temporary, "wb");
    if (!out) return Fail(kErrorAccessDenied);
    // The header must precede the file lines, because ParseHeader stops at the first of them.
    std::fprintf(out, "%s\noffering %016llx\nflags %08x\nname ", kMetaMagic,
                 static_cast<unsigned long long>(offeringId), flags);
    WriteUtf8(out, displayName);
    std::fputc('\n', out);
    bool ok = WriteFileLines(out, packageGamePath, "", 0);
    // Closing flushes what is still buffered, so a full disk may show up here first; the old
    // description must not be replaced then.
    if (std::fclose(out) != 0) ok = false;
    if (ok) ok = std::rename(temporary, host) == 0;
    if (!ok) {
        std::remove(temporary);
        // Keeps the reason recorded by a failed step and falls back to a general failure when none
        // is set.
        return Fail(GetLastError() == kErrorSuccess ? kErrorGenFailure : GetLastError());
    }
    return true;
}

}  // namespace plat
