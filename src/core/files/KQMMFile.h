// KQMMFile: reads one whole file into a single block of pages with one read and offers
// an input stream over the block in place. The stream must not outlive the object.
#pragma once

#include <cstdint>
#include <istream>

#include "core/streams/KQMemoryStreamBuf.h"
#include "platform/kernel/KernelFileIO.h"

class KQMMFile {
public:
    // Reads the file at once; a missing or unreadable file leaves the stream null.
    explicit KQMMFile(const char* fullPath);
    ~KQMMFile();
    KQMMFile(const KQMMFile&) = delete;
    KQMMFile& operator=(const KQMMFile&) = delete;

    // Reads the whole file (a game path) into a new block and answers it, or null. A
    // missing file is silent; allocation and read failures are logged on channel 0.
    const void* Open(const char* fullPath);

    // The stream over the block, or null when the file could not be read.
    std::istream* GetStreamPtr() { return mStream; }
    std::uint32_t GetSize() const { return mSize; }
    const void* GetBaseAddress() const { return mBaseAddress; }

private:
    void Release();

    std::istream* mStream;  // null, or mStreamObject once a block was read
    std::uint32_t mSize;
    void* mBaseAddress;
    KQMemoryStreamBuf mBuffer;
    std::istream mStreamObject{nullptr};
};

// The same whole-file read over a plain record, without the stream and without the
// logging: for code that wants only the bytes.
struct KQWholeFile {
    plat::FileHandle mFile;      // open only during KQWholeFileOpen
    std::uint32_t mSize;
    void* mBaseAddress;          // the block, or null
    bool mLoaded;                // true while the record holds a block
};

// Reads the file into a new block and answers it (null on any failure). A block the
// record held before is released; a new record must be cleared first.
const void* KQWholeFileOpen(KQWholeFile& file, const char* fullPath);
// Frees the record's block, if any, and clears it.
void KQWholeFileRelease(KQWholeFile& file);
// Sets the record to "nothing loaded" without freeing anything.
void KQWholeFileClear(KQWholeFile& file);
