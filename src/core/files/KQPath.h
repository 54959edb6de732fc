// Path helpers: take console paths apart and put them together. A backslash is the
// only separator and a colon ends the drive (d:); case is never changed.
#pragma once

#include <cstddef>

#include "core/text/KQString.h"

// Getters answer new strings.
KQString KQStripPathToDrive(const KQString& path);   // "d:" of d:\a\b; empty without a colon
KQString KQGetDirectory(const KQString& path);       // "\a\" of d:\a\b, without the drive
KQString KQGetFileName(const KQString& path);        // after the last backslash
KQString KQGetFileBaseName(const KQString& path);    // the file name cut at its last dot
KQString KQGetFileBaseName(const char* path);        // the same, of a path's characters
// Where that base name lies in the path's characters, for a caller that may already hold
// a string of them.
struct KQPathPiece {
    const char* chars;
    std::size_t length;
};
KQPathPiece KQFindFileBaseName(const char* path);
// After the extension dot: the path's last dot unless another dot precedes it (so the
// dots of ".." never count). It may lie in a directory name when the file name has none.
KQString KQGetFileExtension(const KQString& path);

// In-place forms. Each leaves the path unchanged when the result would be longer than
// a string can hold.
void KQChangeFileExtension(KQString& path, const KQString& extension);
void KQSetFileName(KQString& path, const KQString& name);
void KQSetFileBaseName(KQString& path, const KQString& baseName);
void KQStripToFileBaseName(KQString& path);
void KQSetPathDirectory(KQString& path, const KQString& directory);
void KQChangeRoot(KQString& path, const KQString& root);

// Platform file search.
bool KQFileExists(const KQString& path);
// A name a data file may give for another file of the game data: not empty, no drive (no
// colon), not from the root (no leading slash or backslash) and no ".." part, so it can
// never reach the user, scratch or host drives.
bool KQIsGameDataName(const KQString& name);
// A file name alone, as another console or a user file may name a file of a known table:
// not empty, no drive, no directory (no colon, slash or backslash) and no "..".
bool KQIsBareFileName(const KQString& name);
// False when either file is missing; otherwise whether path was last written before otherPath.
bool KQIsFileOlder(const KQString& path, const KQString& otherPath);
// The path as the platform's file functions take it: an unchanged copy.
KQString KQToPlatformPath(const KQString& path);

// Character-buffer forms. out holds outSize characters including the terminator and
// may be the same buffer as path. A result that does not fit, or a null argument,
// answers false and leaves out empty (when it has room for the terminator).
bool KQGetFileNameFromPath(char* out, std::size_t outSize, const char* path);
bool KQGetDirectoryFromPath(char* out, std::size_t outSize, const char* path);
bool KQStripExtension(char* out, std::size_t outSize, const char* path);

template <std::size_t N>
bool KQGetFileNameFromPath(char (&out)[N], const char* path) { return KQGetFileNameFromPath(out, N, path); }
template <std::size_t N>
bool KQGetDirectoryFromPath(char (&out)[N], const char* path) { return KQGetDirectoryFromPath(out, N, path); }
template <std::size_t N>
bool KQStripExtension(char (&out)[N], const char* path) { return KQStripExtension(out, N, path); }
