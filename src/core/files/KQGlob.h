// A glob: one archive file of packed data files, read strictly in order, each entry
// stored plainly or byte-pair coded. KQGlobInfo is the record of one open glob; the
// mod system (KQModSystem) opens and walks globs through it by handle.
#pragma once

#include <cstdint>
#include <istream>

#include "core/streams/KQMemoryStream.h"

// Glob format: a header of four 32-bit little-endian values (version 2, entry count,
// largest uncompressed size, largest stored size of a compressed entry), then per
// entry the name (32-bit length, characters), stored size, type and uncompressed size,
// then the stored bytes.
inline constexpr std::int32_t kGlobVersion = 2;
inline constexpr std::int32_t kGlobStored = 0;
inline constexpr std::int32_t kGlobBytePair = 1;
inline constexpr std::uint32_t kGlobHeaderSize = 16;
inline constexpr std::uint32_t kGlobEntryHeaderSize = 16;  // the four fields around the name
inline constexpr std::uint32_t kGlobMaxNameLength = 65534;

class KQGlobInfo {
public:
    enum class OpenResult { Opened, BadVersion, BadHeader };

    KQGlobInfo() = default;
    ~KQGlobInfo();
    KQGlobInfo(const KQGlobInfo&) = delete;
    KQGlobInfo& operator=(const KQGlobInfo&) = delete;

    // Takes ownership of the stream and reads the header; path names the glob in log
    // lines. A header whose counts or maxima cannot be right for the file is refused.
    OpenResult Open(std::istream* stream, const char* path);

    // The next entry's bytes as a stream over the glob's buffer, valid until the next
    // call; null after the last entry and after a fault that leaves the position in the
    // file unknown. An entry of unknown type or with bad byte-pair data is logged and
    // skipped. name and nameLength (either may be null) receive the stored name.
    std::iostream* Next(const char** name, std::uint32_t* nameLength);

    std::int32_t GetNumEntries() const { return mNumEntries; }
    // True once reading has stopped at a fault (or the header was refused): the entries
    // already answered are then only part of the glob.
    bool Failed() const { return mBroken; }

    // Frees both buffers and allocates them again at the header's maxima, bounded by
    // what the file can hold.
    void ResetBuffers();
    // Frees both buffers; from now on they grow to the entries that need them.
    void SetGrowable();

    // The largest entry (either size) any glob may declare, the largest block the memory
    // tracker grants unless changed; a header above it is refused. For tools and fuzzing.
    static void SetEntrySizeLimit(std::uint32_t bytes);
    static std::uint32_t GetEntrySizeLimit();

private:
    void FreeBuffers();
    bool EnsureBuffers(std::uint32_t storedSize, std::uint32_t uncompressedSize, bool compressed);
    bool Reserve(std::uint8_t*& buffer, std::uint32_t& capacity, std::uint32_t size);
    std::uint32_t FixedUncompressedSize() const;
    std::uint32_t FixedCompressedSize() const;
    bool ReadBytes(void* target, std::uint32_t size);
    bool Skip(std::uint32_t size);
    std::iostream* Stop(const char* reason);

    std::int32_t mVersion = 0;
    std::int32_t mNumEntries = 0;
    std::int32_t mMaxUncompressedSize = 0;
    std::int32_t mMaxCompressedSize = 0;
    std::int32_t mNumRequested = 0;
    std::istream* mStream = nullptr;
    std::int32_t mDataLength = 0;
    std::uint8_t* mUncompressed = nullptr;
    std::uint8_t* mCompressed = nullptr;
    KQMemoryStream* mMemoryStream = nullptr;
    bool mGrowable = false;
    std::uint32_t mCompressedCapacity = 0;
    std::uint32_t mUncompressedCapacity = 0;

    char* mName = nullptr;  // the current entry's name, terminated
    std::uint32_t mNameCapacity = 0;
    std::uint64_t mBytesLeft = 0;  // of the file after the current position
    std::uint64_t mFileBytes = 0;  // after the header, when known
    bool mBytesLeftKnown = false;
    bool mBroken = false;
    char mPath[260] = {};
};
