// Files and directories on game paths: directory listings, attributes and times,
// copy, rename, create and remove. Paths go through the drive map (KernelDrives.h);
// every call that fails sets the last error (GetLastError, KernelErrors.h) and answers false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel/KernelErrors.h"

namespace plat {

// Attribute bits, as the console reports them.
enum : std::uint32_t {
    kFileAttribute_ReadOnly = 0x01,
    kFileAttribute_Directory = 0x10,
    kFileAttribute_Normal = 0x80,
};

struct FileAttributes {
    std::uint32_t attributes = 0;  // kFileAttribute_ bits
    std::uint64_t size = 0;        // bytes, 0 for directories
    std::uint64_t writeTime = 0;   // 100-nanosecond units since 1601-01-01
};

// Attributes of a file or directory; false when the path is refused or absent.
bool GetFileAttributes(const char* gamePath, FileAttributes* attributes);

// One entry of a directory listing. Names longer than the console's 255 characters
// are not listed.
struct FindData {
    char name[256];
    FileAttributes attributes;
};

// Lists one directory (not its subdirectories). The entries come in byte order of
// their names, so a listing is the same on every host; "." and ".." are not listed.
// Open takes the whole listing at once; Next hands it out entry by entry.
class DirectorySearch {
public:
    DirectorySearch() = default;
    ~DirectorySearch() { Close(); }
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // False (with the last error set) when the directory cannot be read.
    bool Open(const char* gameDirectory);
    // False when no entry is left (last error kErrorNoMoreFiles).
    bool Next(FindData* data);
    void Close();

private:
    char* mNames = nullptr;          // the names, each terminated
    std::uint32_t* mOffsets = nullptr;
    std::uint32_t mCount = 0;
    std::uint32_t mNext = 0;
    char mHostDirectory[1024] = {};
};

// Creates one directory (its parent must exist); false when it exists already.
bool CreateDirectory(const char* gamePath);
// Removes one file.
bool DeleteFile(const char* gamePath);
// Removes a directory with everything below it. Symbolic links are removed, never
// followed.
bool RemoveDirectoryTree(const char* gamePath);
// Copies a file; with failIfExists an existing target is left alone and the copy fails.
bool CopyFile(const char* sourceGamePath, const char* targetGamePath, bool failIfExists);
// Renames (moves) a file within its drive; an existing target is replaced when
// replaceExisting is true, otherwise the move fails.
bool MoveFile(const char* sourceGamePath, const char* targetGamePath, bool replaceExisting);

}  // namespace plat
