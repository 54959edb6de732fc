// Files on game paths through handles (open, read, write, seek, size, flush, close,
// replace, delete) and the space of a drive. Failures answer false or an invalid handle
// and leave the console's error number in GetLastError (KernelErrors.h).
#pragma once

#include <cstdint>
#include <fstream>

namespace plat {

// An open file. Plain value: copying it does not duplicate the file; close it once.
struct FileHandle {
    int descriptor = -1;
    char drive = 0;  // lower-case letter of the drive the game path named
    bool IsValid() const { return descriptor >= 0; }
};

enum class FileAccess { Read, ReadWrite };
enum class FileDisposition {
    OpenExisting,  // fails with kErrorFileNotFound when the file is missing
    CreateAlways,  // creates the file or empties the one there
};

// Host files the program reads are opened only when they are regular files: a FIFO, a
// device or a directory is refused with kErrorAccessDenied, and the open never waits.
// A read or open that a quit signal interrupts fails with kErrorOperationAborted.
// Opens the host path with the open flags (O_CLOEXEC and O_NONBLOCK are added; the
// latter changes nothing for a regular file); the descriptor, or -1 with the last error set. `size`, when given, receives the file's size.
int OpenRegularHostFile(const char* hostPath, int flags, unsigned mode, std::uint64_t* size = nullptr);
// Opens an input stream (std::ios::in is added to the mode) on a regular host file.
bool OpenRegularFileStream(const char* hostPath, std::ifstream& in, std::ios::openmode mode = std::ios::in);

// Opens a game path, unshared; only a regular file (above). `sequential` hints that the file is read once from start
// to end. Directories of a path being created must exist already. `size`, when given, receives the file's size at
// the open (saving a FileGetSize call to a reader that takes the whole file).
FileHandle FileOpen(const char* gamePath, FileAccess access, FileDisposition disposition, bool sequential = false,
                    std::uint64_t* size = nullptr);

// Reads up to `bytes`; fewer only at the end of the file (still true). *bytesRead may be null.
bool FileRead(FileHandle& file, void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead);
// Writes all `bytes` or fails; a write that would pass a drive's space limit writes nothing.
bool FileWrite(FileHandle& file, const void* buffer, std::uint32_t bytes, std::uint32_t* bytesWritten);
bool FileSeek(FileHandle& file, std::uint64_t offset);  // from the start of the file
bool FileGetSize(const FileHandle& file, std::uint64_t* size);
// Pushes the file's data to the disk, so that a replace after it survives a power cut.
bool FileFlush(FileHandle& file);
// Closes and invalidates the handle; an invalid handle is refused with kErrorInvalidHandle.
bool FileClose(FileHandle& file);

// Puts the file `from` in the place of `to` in one step: whoever opens `to` finds the
// old file or the new one, never a mixture. Both paths must be on the same drive.
bool FileReplace(const char* fromGamePath, const char* toGamePath);
bool FileDelete(const char* gamePath);

// The space of the drive that holds a game path (usually its root, "u:\").
struct DiskSpace {
    std::uint64_t freeBytesAvailable = 0;  // what this program may still write
    std::uint64_t totalBytes = 0;
    std::uint64_t totalFreeBytes = 0;
};
bool GetDiskSpace(const char* gamePath, DiskSpace& space);
// The drive's allocation unit and sector size in bytes; 0 (last error set) on failure.
std::uint32_t GetDiskClusterSize(const char* gamePath);
std::uint32_t GetDiskSectorSize(const char* gamePath);

// Test hooks for drives d, t, u and z.
// Makes a drive look `totalBytes` large, with the console disk's 16 KiB clusters: its
// files (each rounded up to whole clusters) use that space, and a write that would pass
// it fails with kErrorDiskFull. 0 gives the drive back its real size.
void SetDriveSpaceLimit(char drive, std::uint64_t totalBytes);
// While set, every file and space call on the drive fails with kErrorDeviceNotConnected,
// as on a console whose memory unit was pulled out.
void SetDriveRemoved(char drive, bool removed);
// True while SetDriveRemoved holds for the drive of the game path.
bool IsDriveRemoved(const char* gamePath);

}  // namespace plat
