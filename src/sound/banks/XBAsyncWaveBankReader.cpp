/*
 * Opens a wave bank, checks its header, bank record and entry table against the file, and then
 * serves entry lookups and asynchronous reads. Initialize either copies the wave data to the
 * caller's buffer or, for a streaming bank, opens the media object that RequestRead needs. Each
 * accepted request occupies one of a fixed number of slots until Update, which also lets the
 * source do its work, sees that its status is no longer pending. Shutdown releases the source
 * first and the entry table after it.
 */
#include "sound/banks/XBAsyncWaveBankReader.h"

#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelFileIO.h"
#include "sound/files/XBAsyncFileMediaObject.h"

namespace {

// Puts the value together lowest byte first, so neither the buffer's alignment nor the machine's
// byte order matters: the hex bytes 18 00 00 00 give 24.
std::uint32_t Word(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// Reads exactly `bytes` at `offset`.
bool ReadAt(plat::FileHandle& file, std::uint32_t offset, void* out, std::uint32_t bytes) {
    std::uint32_t read = 0;
    return plat::FileSeek(file, offset) && plat::FileRead(file, out, bytes, &read) && read == bytes;
}

// Sums in 64 bits: in 32 bits, offset 0xFFFFFFF0 with length 0x20 would wrap to 0x10 and pass for
// a place inside the file.
bool Inside(const XBAsyncWaveBankReader::Segment& segment, std::uint64_t fileSize) {
    return static_cast<std::uint64_t>(segment.mOffset) + segment.mLength <= fileSize;
}

}  // namespace

// Drops a half-built entry table and answers false, so that Initialize can return the result
// directly.
bool XBAsyncWaveBankReader::Refuse(const char* why) {
    KQChannelLine(2, "Wave bank ", mPath, " is refused: ", why, "; its sounds are not played");
    KQChannelLine(0, "XBAsyncWaveBankReader::Initialize() refused ", mPath, ": ", why);
    delete[] mEntries;
    mEntries = nullptr;
    mEntryCount = 0;
    return false;
}

bool XBAsyncWaveBankReader::Initialize(const char* path, std::int32_t baseIndex, bool streaming, void* destination,
                                       std::uint32_t* size) {
    if (!KQVERIFY(!IsInitialized())) return false;
    if (destination && !size) {
        KQASSERT(size);
        return false;
    }
    if (!path) return false;
    std::strncpy(mPath, path, kPathSize - 1);
    // strncpy writes no terminator when the path fills its space; a longer path is cut. The copy
    // is used again for the messages and the media object.
    mPath[kPathSize - 1] = '\0';
    std::uint64_t fileSize = 0;
    plat::FileHandle file = plat::FileOpen(mPath, plat::FileAccess::Read, plat::FileDisposition::OpenExisting, true,
                                           &fileSize);
    if (!file.IsValid()) {
        // A bank the data does not have is not an error of the program: its sounds stay silent.
        KQChannelLine(0, "XBAsyncWaveBankReader::Initialize() Could not load file ", mPath);
        return false;
    }
    // The bank's bytes are outside input: every segment and entry is checked against the
    // file before it is used.
    bool ok = true;
    const char* why = nullptr;
    std::uint8_t header[kHeaderBytes];
    if (!ReadAt(file, 0, header, kHeaderBytes)) {
        ok = false;
        why = "its header is short";
    }
    if (ok) {
        mHeader.mSignature = Word(header);
        mHeader.mVersion = Word(header + 4);
        for (std::uint32_t i = 0; i < 4; ++i) {
            mHeader.mSegments[i].mOffset = Word(header + 8 + 8 * i);
            mHeader.mSegments[i].mLength = Word(header + 12 + 8 * i);
        }
        // Segment 0 holds the bank record, 1 the entry table and 3 the wave data; nothing is read
        // from segment 2 here, so it is not tested.
        if (!Inside(mHeader.mSegments[0], fileSize) || !Inside(mHeader.mSegments[1], fileSize) ||
            !Inside(mHeader.mSegments[3], fileSize)) {
            ok = false;
            why = "a segment lies outside the file";
        }
    }
    if (ok) {
        // The bank record is read as far as it goes, at most its 36 bytes.
        std::uint8_t record[kBankRecordBytes] = {};
        const Segment& bank = mHeader.mSegments[0];
        const std::uint32_t bytes = bank.mLength < kBankRecordBytes ? bank.mLength : kBankRecordBytes;
        // Eight bytes are the least that give the flags and the entry count; whatever else a short
        // record lacks stays zero from the initializer.
        if (!ReadAt(file, bank.mOffset, record, bytes) || bytes < 8) {
            ok = false;
            why = "its bank record is short";
        } else {
            mBankData.mFlags = Word(record);
            mBankData.mEntryCount = Word(record + 4);
            std::memcpy(mBankData.mName, record + 8, sizeof mBankData.mName);
            for (std::uint32_t i = 0; i < 3; ++i) mBankData.mWords[i] = Word(record + 24 + 4 * i);
        }
    }
    // Ten entries need exactly 240 bytes. The match ties the count to a segment already found to
    // fit the file, so a huge count alone cannot drive the allocation or the loop below.
    if (ok && static_cast<std::uint64_t>(mBankData.mEntryCount) * sizeof(WAVEBANKENTRY) !=
                  mHeader.mSegments[1].mLength) {
        ok = false;
        why = "its entry table is not 24 bytes an entry";
    }
    if (ok && mBankData.mEntryCount > 0) {
        mEntryCount = mBankData.mEntryCount;
        mEntries = new (std::nothrow) WAVEBANKENTRY[mEntryCount];
        std::uint8_t* table = new (std::nothrow) std::uint8_t[mHeader.mSegments[1].mLength];
        if (!mEntries || !table || !ReadAt(file, mHeader.mSegments[1].mOffset, table, mHeader.mSegments[1].mLength)) {
            ok = false;
            why = "its entry table cannot be read";
        }
        for (std::uint32_t i = 0; ok && i < mEntryCount; ++i) {
            const std::uint8_t* at = table + static_cast<std::size_t>(i) * sizeof(WAVEBANKENTRY);
            WAVEBANKENTRY& entry = mEntries[i];
            entry.mFlagsAndDuration = Word(at);
            entry.mFormat = Word(at + 4);
            entry.mPlayOffset = Word(at + 8);
            entry.mPlayLength = Word(at + 12);
            entry.mLoopStart = Word(at + 16);
            entry.mLoopLength = Word(at + 20);
            // Play offsets count from the start of the wave data, so the bound is that segment's
            // length, not the file's.
            if (static_cast<std::uint64_t>(entry.mPlayOffset) + entry.mPlayLength > mHeader.mSegments[3].mLength) {
                ok = false;
                why = "an entry lies outside its wave data";
            }
        }
        delete[] table;
    }
    if (ok && destination) {
        // On entry *size is the room at the destination in bytes; it becomes 0 when the data is
        // larger.
        if (*size < GetWaveDataLength()) {
            *size = 0;
            ok = false;
            why = "its wave data does not fit its place in the heap";
        } else if (!ReadAt(file, GetWaveDataOffset(), destination, GetWaveDataLength())) {
            ok = false;
            why = "its wave data cannot be read";
        }
    }
    // Failures above only set ok and why, so this one close serves every path since the file was
    // opened.
    plat::FileClose(file);
    if (!ok) return Refuse(why);
    // Only a streaming bank that was not copied to a destination gets a source for later reads;
    // without one RequestRead answers false.
    if (!destination && streaming) {
        if (XBAsyncFileMediaObject::Create(mPath, kMaxReads, &mSourceFilter) < 0) {
            KQASSERT(!"a wave bank's media object could not be opened");
            if (mSourceFilter) mSourceFilter->Release();
            mSourceFilter = nullptr;
            return Refuse("it cannot be opened for reading while the game runs");
        }
    }
    mBaseIndex = baseIndex;
    return true;
}

// With base 100 and 20 entries, 105 gives entry 5, while 99 wraps to 0xFFFFFFFF and gives null.
const WAVEBANKENTRY* XBAsyncWaveBankReader::GetEntry(std::uint32_t globalIndex) const {
    // Unsigned: an index below the base is outside the bank too.
    const std::uint32_t at = globalIndex - static_cast<std::uint32_t>(mBaseIndex);
    if (!IsInitialized() || at >= mEntryCount) {
        KQASSERT(IsInitialized() && at < mEntryCount);
        return nullptr;
    }
    return &mEntries[at];
}

std::int32_t XBAsyncWaveBankReader::GetEntryLength(std::uint32_t globalIndex) const {
    const WAVEBANKENTRY* entry = GetEntry(globalIndex);
    return entry ? static_cast<std::int32_t>(entry->mPlayLength) : -1;
}

bool XBAsyncWaveBankReader::RequestRead(WaveReadRequest* request) {
    if (!IsInitialized() || !mSourceFilter) return false;
    if (!request || mReadsInFlight >= kMaxReads) {
        KQASSERT(request && mReadsInFlight < kMaxReads);
        return false;
    }
    std::uint32_t slot = 0;
    while (slot < kMaxReads && mRequests[slot]) ++slot;
    if (slot >= kMaxReads) {
        KQASSERT(slot < kMaxReads);
        return false;
    }
    const WAVEBANKENTRY* entry = GetEntry(request->mSoundID);
    if (!entry) return false;
    request->mState = WaveReadRequest::kStateLoading;
    // Set before the read starts, so that a read ending at once does not have its result
    // overwritten.
    request->mStatus = static_cast<std::uint32_t>(kE_PENDING);
    request->mCompleted = 0;
    XMEDIAPACKET& packet = mPackets[slot];
    // The packet points into the request, so the request and its destination must stay alive until
    // the status is no longer pending.
    packet.mBuffer = request->mDestination;
    packet.mMaxSize = request->mSize;
    packet.mCompletedSize = &request->mCompleted;
    packet.mStatus = &request->mStatus;
    const std::uint64_t at = static_cast<std::uint64_t>(GetWaveDataOffset()) + entry->mPlayOffset;
    // Seek takes a signed 32-bit position, so anything past 0x7FFFFFFF is turned away before the
    // cast.
    if (at > 0x7FFFFFFF || mSourceFilter->Seek(static_cast<std::int32_t>(at), 0) != kS_OK) {
        KQASSERT(!"an entry read could not seek");
        request->mStatus = static_cast<std::uint32_t>(kE_FAIL);
        return false;
    }
    const HRESULT result = mSourceFilter->Process(nullptr, &packet);
    // E_PENDING is a negative code too, but it means the read is under way, so it counts as
    // started.
    if (result < 0 && result != kE_PENDING) {
        KQASSERT(!"an entry read did not start");
        request->mStatus = static_cast<std::uint32_t>(kE_FAIL);
        return false;
    }
    ++mReadsInFlight;
    mRequests[slot] = request;
    return true;
}

void XBAsyncWaveBankReader::Update() {
    if (!IsInitialized() || !mSourceFilter) return;
    mSourceFilter->DoWork();
    for (std::uint32_t slot = 0; slot < kMaxReads && mReadsInFlight > 0; ++slot) {
        WaveReadRequest* request = mRequests[slot];
        // Any status but pending frees the slot, success and failure alike; which of them it was
        // stays in the request.
        if (!request || request->mStatus == static_cast<std::uint32_t>(kE_PENDING)) continue;
        mRequests[slot] = nullptr;
        --mReadsInFlight;
    }
}

void XBAsyncWaveBankReader::Shutdown() {
    if (mSourceFilter) {
        // The reads in flight end aborted before their packets go.
        mSourceFilter->Release();
        mSourceFilter = nullptr;
    }
    // The requests belong to their callers, so they are only forgotten here, not deleted.
    for (WaveReadRequest*& request : mRequests) request = nullptr;
    mReadsInFlight = 0;
    delete[] mEntries;
    mEntries = nullptr;
    mEntryCount = 0;
    mBaseIndex = -1;
}
