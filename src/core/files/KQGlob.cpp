/*
 * Reads a glob file from front to back, handing out one entry at a time as a memory stream. Open
 * checks the header and sets the limits that Next holds each entry to; Next reads the name and
 * sizes, makes room, then reads the data directly or through the byte-pair decoder. When the
 * stream's length is known, a running count of the bytes left is checked before each read. Damage
 * that loses the place in the file ends the reading for good, while an entry that is merely
 * unusable is passed over.
 */
#include "core/files/KQGlob.h"

#include <cstring>
#include <new>

#include "core/debug/KQDebugger.h"
#include "core/files/KQBytePair.h"
#include "core/memory/KQXMemTracker.h"
#include "core/streams/KQStreamIO.h"

namespace {

// No entry can be larger than the largest block the memory tracker grants: a request
// above it would end the program in the fatal new handler.
std::uint32_t gEntrySizeLimit = static_cast<std::uint32_t>(KQXMemTracker::kMaxAllocationSize);

// Entry data are read in pieces of this size.
constexpr std::uint32_t kReadChunk = 1024;

std::uint8_t* NewBuffer(std::uint32_t size) {
    // A buffer of 0 bytes still counts as present, so it is not asked for again.
    return new (std::nothrow) std::uint8_t[size > 0 ? size : 1];
}

}  // namespace

// The limit is shared by all globs but is compared only in Open, so a change leaves globs already
// open as they are.
void KQGlobInfo::SetEntrySizeLimit(std::uint32_t bytes) { gEntrySizeLimit = bytes; }

std::uint32_t KQGlobInfo::GetEntrySizeLimit() { return gEntrySizeLimit; }

KQGlobInfo::~KQGlobInfo() {
    FreeBuffers();
    delete mMemoryStream;
    delete mStream;
    delete[] mName;
}

// Takes ownership of the stream, even when opening fails: it is deleted by the next Open or by the
// destructor.
KQGlobInfo::OpenResult KQGlobInfo::Open(std::istream* stream, const char* path) {
    delete mStream;
    mStream = stream;
    std::strncpy(mPath, path ? path : "", sizeof mPath - 1);
    mBroken = true;  // until the header has been read and checked
    if (!mStream || !mStream->good()) return OpenResult::BadHeader;
    // If the length cannot be found out, the checks against the bytes left are skipped and short
    // files show only as failed reads.
    mBytesLeftKnown = KQStreamBytesLeft(*mStream, mBytesLeft);

    if (!ReadBytes(&mVersion, 4)) return OpenResult::BadHeader;
    if (mVersion != kGlobVersion) return OpenResult::BadVersion;
    if (!ReadBytes(&mNumEntries, 4) || !ReadBytes(&mMaxUncompressedSize, 4) || !ReadBytes(&mMaxCompressedSize, 4)) {
        return OpenResult::BadHeader;
    }
    mNumRequested = 0;
    if (mNumEntries < 0 || mMaxUncompressedSize < 0 || mMaxCompressedSize < 0 ||
        static_cast<std::uint32_t>(mMaxUncompressedSize) > gEntrySizeLimit ||
        static_cast<std::uint32_t>(mMaxCompressedSize) > gEntrySizeLimit) {
        return OpenResult::BadHeader;
    }
    // Every entry takes at least its fixed fields, so the count must fit the file.
    if (mBytesLeftKnown && static_cast<std::uint64_t>(mNumEntries) * kGlobEntryHeaderSize > mBytesLeft) {
        // The product is formed in 64 bits, so a huge count cannot wrap round to a small one and
        // pass.
        return OpenResult::BadHeader;
    }
    // Taken after the header, this is the number of bytes all entries share, and it bounds the
    // fixed buffers.
    mFileBytes = mBytesLeft;
    mBroken = false;
    return OpenResult::Opened;
}

// A size of 2500 is read as 1024, 1024 and 452 bytes, and the stream is tested after each piece.
// The count of bytes left falls only once all have arrived.
bool KQGlobInfo::ReadBytes(void* target, std::uint32_t size) {
    if (mBytesLeftKnown && size > mBytesLeft) return false;
    std::uint8_t* bytes = static_cast<std::uint8_t*>(target);
    for (std::uint32_t done = 0; done < size;) {
        const std::uint32_t step = size - done < kReadChunk ? size - done : kReadChunk;
        KQReadData(*mStream, bytes + done, step);
        if (!mStream->good()) return false;
        done += step;
    }
    if (mBytesLeftKnown) mBytesLeft -= size;
    return true;
}

bool KQGlobInfo::Skip(std::uint32_t size) {
    if (mBytesLeftKnown && size > mBytesLeft) return false;
    mStream->ignore(static_cast<std::streamsize>(size));
    // ignore stops quietly at the end of the file, so the number of bytes it really passed over
    // has to be compared.
    if (static_cast<std::uint32_t>(mStream->gcount()) != size || mStream->bad()) return false;
    if (mBytesLeftKnown) mBytesLeft -= size;
    return true;
}

std::iostream* KQGlobInfo::Stop(const char* reason) {
    KQChannelLine(0, "KQModSystem::GetNextGlobFile. Stopped reading glob ", mPath, reason);
    // Makes every later Next return null until an Open succeeds, because the position of the next
    // entry is no longer known.
    mBroken = true;
    return nullptr;
}

void KQGlobInfo::FreeBuffers() {
    delete[] mUncompressed;
    delete[] mCompressed;
    mUncompressed = nullptr;
    mCompressed = nullptr;
    mUncompressedCapacity = 0;
    mCompressedCapacity = 0;
}

// The fixed buffers never exceed what the file can hold: a header's maxima are only
// claims, and a short file that declares huge ones must not cost huge buffers. A stored
// entry and a coded entry's packed bytes are parts of the file; only a coded entry's
// output may pass the file's size, and the buffer then grows to that entry alone.
std::uint32_t KQGlobInfo::FixedUncompressedSize() const {
    // With 3,000 bytes after the header and a claimed maximum of 1,000,000, the answer is 3,000.
    const std::uint32_t claimed = static_cast<std::uint32_t>(mMaxUncompressedSize);
    return mBytesLeftKnown && mFileBytes < claimed ? static_cast<std::uint32_t>(mFileBytes) : claimed;
}

std::uint32_t KQGlobInfo::FixedCompressedSize() const {
    const std::uint32_t claimed = static_cast<std::uint32_t>(mMaxCompressedSize);
    return mBytesLeftKnown && mFileBytes < claimed ? static_cast<std::uint32_t>(mFileBytes) : claimed;
}

// Old contents are lost when the buffer grows, as it is freed before the new one is requested. A
// failure leaves null and capacity 0, so a later call starts cleanly with a new request.
bool KQGlobInfo::Reserve(std::uint8_t*& buffer, std::uint32_t& capacity, std::uint32_t size) {
    if (buffer && capacity >= size) return true;
    delete[] buffer;
    buffer = NewBuffer(size);
    capacity = buffer ? size : 0;
    return buffer != nullptr;
}

// Allocates ahead for fixed mode. A failure is not reported here, since EnsureBuffers asks again
// for whatever is absent when an entry needs it.
void KQGlobInfo::ResetBuffers() {
    FreeBuffers();
    Reserve(mUncompressed, mUncompressedCapacity, FixedUncompressedSize());
    if (mMaxCompressedSize > 0) Reserve(mCompressed, mCompressedCapacity, FixedCompressedSize());
}

// From now on buffers are sized by the entries themselves; they grow when a larger one comes and
// do not shrink in between.
void KQGlobInfo::SetGrowable() {
    FreeBuffers();
    mGrowable = true;
}

bool KQGlobInfo::EnsureBuffers(std::uint32_t storedSize, std::uint32_t uncompressedSize, bool compressed) {
    // A stored entry is read unchanged into the data buffer, so its stored size is the one that
    // must fit.
    const std::uint32_t dataSize = compressed ? uncompressedSize : storedSize;
    if (!mGrowable) {
        // Fixed mode: both buffers once, at the bounded maxima; only an entry that needs
        // more (a coded one whose output passes the file's size) makes one grow.
        const std::uint32_t fixedData = FixedUncompressedSize();
        if (!Reserve(mUncompressed, mUncompressedCapacity, dataSize > fixedData ? dataSize : fixedData)) return false;
        if (compressed || mMaxCompressedSize > 0) {
            const std::uint32_t fixedStored = FixedCompressedSize();
            if (!Reserve(mCompressed, mCompressedCapacity, storedSize > fixedStored ? storedSize : fixedStored)) {
                return false;
            }
        }
        return true;
    }
    if (!Reserve(mUncompressed, mUncompressedCapacity, dataSize)) return false;
    return !compressed || Reserve(mCompressed, mCompressedCapacity, storedSize);
}

// The returned stream and name belong to this object and are reused by the next call, so the
// caller must not delete them and must finish with them first. Null means either the end or a
// stop.
std::iostream* KQGlobInfo::Next(const char** name, std::uint32_t* nameLength) {
    for (;;) {
        if (mBroken || !mStream || mNumRequested >= mNumEntries) return nullptr;
        // Counted before anything is read, so skipped entries use up their place too and the loop
        // ends after the declared number.
        ++mNumRequested;

        std::uint32_t length = 0;
        if (!ReadBytes(&length, 4)) return Stop(" because an entry was cut short");
        if (length > kGlobMaxNameLength || (mBytesLeftKnown && length > mBytesLeft)) {
            return Stop(" because an entry name was too long");
        }
        // A 100-character name needs 101 bytes, so 64 doubles to 128. The old buffer is given up
        // only once the new one exists.
        if (mNameCapacity < length + 1) {
            std::uint32_t capacity = mNameCapacity > 0 ? mNameCapacity : 64;
            while (capacity < length + 1) capacity *= 2;
            char* grown = new (std::nothrow) char[capacity];
            if (!grown) return Stop(" because there was no memory for an entry name");
            delete[] mName;
            mName = grown;
            mNameCapacity = capacity;
        }
        if (!ReadBytes(mName, length)) return Stop(" because an entry was cut short");
        mName[length] = '\0';

        std::int32_t storedSize = 0, type = 0, uncompressedSize = 0;
        if (!ReadBytes(&storedSize, 4) || !ReadBytes(&type, 4) || !ReadBytes(&uncompressedSize, 4)) {
            return Stop(" because an entry was cut short");
        }
        if (storedSize < 0 || uncompressedSize < 0 ||
            (mBytesLeftKnown && static_cast<std::uint64_t>(storedSize) > mBytesLeft)) {
            return Stop(" because an entry's size does not fit the file");
        }
        const std::uint32_t stored = static_cast<std::uint32_t>(storedSize);
        const std::uint32_t uncompressed = static_cast<std::uint32_t>(uncompressedSize);

        if (type != kGlobStored && type != kGlobBytePair) {
            KQChannelLine(0, "KQModSystem::GetNextGlobFile. Skipped entry of unknown compression type: ", mName);
            // The stored size is valid whatever the type, so the next entry can still be found.
            if (!Skip(stored)) return Stop(" because an entry was cut short");
            continue;
        }
        // These limits come from the header checked in Open, so no entry can ask for more memory
        // than was accepted there.
        if (uncompressedSize > mMaxUncompressedSize ||
            (type == kGlobStored && storedSize > mMaxUncompressedSize) ||
            (type == kGlobBytePair && storedSize > mMaxCompressedSize)) {
            return Stop(" because an entry is larger than its header allows");
        }
        if (!EnsureBuffers(stored, uncompressed, type == kGlobBytePair)) {
            return Stop(" because there was no memory for an entry");
        }

        if (type == kGlobStored) {
            if (!ReadBytes(mUncompressed, stored)) return Stop(" because an entry was cut short");
            mDataLength = storedSize;
        } else {
            if (!ReadBytes(mCompressed, stored)) return Stop(" because an entry was cut short");
            std::uint32_t decoded = 0;
            // Output shorter than declared counts as bad as well. The packed bytes have already
            // been read, so the stream stands at the next entry and reading can go on.
            if (!KQBytePairDecode(mCompressed, stored, mUncompressed, uncompressed, &decoded) ||
                decoded != uncompressed) {
                KQChannelLine(0, "KQModSystem::GetNextGlobFile. Skipped entry with bad byte-pair data: ", mName);
                continue;
            }
            mDataLength = uncompressedSize;
        }

        // One stream object is made for the first entry and then pointed at each later one.
        if (!mMemoryStream) {
            mMemoryStream = new (std::nothrow) KQMemoryStream;
            if (!mMemoryStream) return Stop(" because there was no memory for a stream");
        }
        mMemoryStream->Reset(mUncompressed, static_cast<std::uint32_t>(mDataLength));
        if (name) *name = mName;
        if (nameLength) *nameLength = length;
        return mMemoryStream;
    }
}
