/*
 * Copies a file by turning three chunks through idle, reading, writing and back to idle. Begin
 * opens both files and makes the first Pump; each later Pump collects finished reads and writes,
 * then starts the next step of every chunk that is not waiting. Reads report straight into a
 * chunk's count and status through its packet. One offset hands out the source in order, while the
 * total of bytes written decides when the copy is done.
 */
#include "sound/files/XBAsyncFileCopier.h"

#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelErrors.h"
#include "sound/files/XBAsyncFileMediaObject.h"

XBAsyncFileCopier::XBAsyncFileCopier() {
    // On failure the pointer stays null and Begin refuses to start.
    mMemory = new (std::nothrow) std::uint8_t[kChunks * kChunkBytes];
    KQASSERT(mMemory);
    ResetChunks();
}

XBAsyncFileCopier::~XBAsyncFileCopier() {
    // The files must be closed before the memory goes, because transfers in flight still use it.
    Reset();
    delete[] mMemory;
}

void XBAsyncFileCopier::ResetChunks() {
    for (std::uint32_t i = 0; i < kChunks; ++i) {
        Chunk& chunk = mChunks[i];
        chunk.mWriteInFlight = 1;
        chunk.mCompleted = 0;
        chunk.mStatus = 0;
        chunk.mStage = kStageIdle;
        chunk.mFileOffset = 0;
        chunk.mBuffer = mMemory ? mMemory + static_cast<std::size_t>(i) * kChunkBytes : nullptr;
        chunk.mPacket.mBuffer = chunk.mBuffer;
        chunk.mPacket.mMaxSize = kChunkBytes;
        // The packet points back into its own chunk, so a chunk must stay at its address while a
        // read is pending.
        chunk.mPacket.mCompletedSize = &chunk.mCompleted;
        chunk.mPacket.mStatus = &chunk.mStatus;
        mWrites[i].offset = 0;
    }
}

bool XBAsyncFileCopier::Begin(const char* source, const char* destination) {
    KQChannelLine(0, "**COPYING ", source ? source : "", "TO ", destination ? destination : "");
    Reset();
    if (!mMemory) return false;
    // Three slots, one read for each chunk. Create can hand back an object even when opening
    // fails, hence the Release below.
    if (XBAsyncFileMediaObject::Create(source, 3, &mSource) < 0) {
        KQASSERT(!"the copy's source cannot be opened");
        if (mSource) mSource->Release();
        mSource = nullptr;
        return false;
    }
    bool ok = mSource->GetLength(&mSourceSize) == kS_OK;
    if (ok) {
        mDestination = plat::OpenOverlappedForWrite(destination);
        // The full length is set up front; each chunk is then written at its own offset, in
        // whatever order the reads finish.
        ok = mDestination >= 0 && plat::SetOverlappedFileLength(mDestination, mSourceSize);
    }
    if (!ok) {
        KQASSERT(!"the copy's destination cannot be written");
        mSource->Release();
        mSource = nullptr;
        if (mDestination >= 0) plat::CloseOverlapped(mDestination);
        mDestination = -1;
        ResetChunks();
        return false;
    }
    ResetChunks();
    for (Chunk& chunk : mChunks) chunk.mWriteInFlight = 0;
    // An empty source has nothing to read or write: the empty destination is the copy.
    if (mSourceSize == 0) {
        mDone = 1;
        plat::CloseOverlapped(mDestination);
        mDestination = -1;
        return true;
    }
    return Pump();
}

bool XBAsyncFileCopier::Pump() {
    if (!mSource) return false;
    // The source is held until Reset, so a finished copy keeps answering true here.
    if (mDone) return true;
    // Must come first: it is what moves a chunk's read status from pending to its result, which
    // the second loop acts on.
    mSource->DoWork();
    for (std::uint32_t i = 0; i < kChunks; ++i) {
        Chunk& chunk = mChunks[i];
        if (chunk.mStage != kStageWriting) continue;
        if (chunk.mWriteInFlight) {
            std::uint32_t bytes = 0;
            std::uint32_t error = 0;
            const plat::OverlappedResult result = plat::GetOverlappedResult(mWrites[i], false, &bytes, &error);
            if (result == plat::OverlappedResult::Pending) continue;
            if (result == plat::OverlappedResult::Complete || error == plat::kErrorHandleEof) {
                // WriteChunk zeroed the count, so this leaves just the bytes written.
                chunk.mCompleted += bytes;
                chunk.mStatus = 0;
                chunk.mWriteInFlight = 0;
            } else {
                chunk.mCompleted = 0;
                chunk.mStatus = static_cast<std::uint32_t>(kE_FAIL);
                chunk.mStage = kStageIdle;
                return false;
            }
        }
        if (chunk.mStatus != 0) return false;
        chunk.mStage = kStageIdle;
        mBytesWritten += chunk.mCompleted;
        // A total is used because chunks may finish out of order. A source of 300000 bytes ends at
        // 131072 + 131072 + 37856.
        if (mBytesWritten >= mSourceSize) {
            mDone = 1;
            plat::CloseOverlapped(mDestination);
            mDestination = -1;
            break;
        }
    }
    if (mDone) return true;
    for (std::uint32_t i = 0; i < kChunks; ++i) {
        Chunk& chunk = mChunks[i];
        // Pending means a read or write is still under way and the chunk's buffer is in use. A
        // chunk whose write was collected above is idle and can start its next read in this same
        // call.
        if (chunk.mStatus == static_cast<std::uint32_t>(kE_PENDING)) continue;
        const HRESULT result = chunk.mStage == kStageReading ? WriteChunk(chunk, i)
                               : chunk.mStage == kStageIdle  ? ReadChunk(chunk)
                                                             : kS_OK;
        // WriteChunk answers kE_PENDING when its write has started, which is no failure.
        if (result < 0 && result != kE_PENDING) return false;
    }
    return true;
}

HRESULT XBAsyncFileCopier::ReadChunk(Chunk& chunk) {
    // The whole source has been handed out; the chunk stays idle while the others finish.
    if (mNextReadOffset >= mSourceSize) return kS_OK;
    chunk.mStage = kStageReading;
    chunk.mFileOffset = mNextReadOffset;
    chunk.mStatus = static_cast<std::uint32_t>(kE_PENDING);
    chunk.mCompleted = 0;
    chunk.mPacket.mMaxSize = kChunkBytes;
    // Needed for each chunk, since Process reads at the current position without advancing it.
    HRESULT result = mSource->Seek(static_cast<std::int32_t>(mNextReadOffset), 0);
    if (result >= 0) result = mSource->Process(nullptr, &chunk.mPacket);
    if (result >= 0 || result == kE_PENDING) {
        // Moved only once the read has started, so a refused read does not skip a part of the
        // source.
        mNextReadOffset += kChunkBytes;
        return kS_OK;
    }
    KQASSERT(!"a chunk's read did not start");
    return result;
}

HRESULT XBAsyncFileCopier::WriteChunk(Chunk& chunk, std::uint32_t index) {
    if (mBytesWritten >= mSourceSize) return kS_OK;
    if (chunk.mStatus != 0 || chunk.mCompleted == 0) {
        // A read that failed, or read nothing before the end, cannot finish the copy: the
        // copy fails rather than reading the same chunk again for ever.
        chunk.mStage = kStageIdle;
        return kE_FAIL;
    }
    chunk.mStage = kStageWriting;
    chunk.mWriteInFlight = 1;
    // Saved first, because the same field is about to count the bytes written.
    const std::uint32_t bytes = chunk.mCompleted;
    chunk.mCompleted = 0;
    chunk.mStatus = static_cast<std::uint32_t>(kE_PENDING);
    // Each chunk has its own request, which must remain untouched until its write ends.
    mWrites[index].offset = chunk.mFileOffset;
    if (!plat::WriteOverlapped(mDestination, chunk.mBuffer, bytes, mWrites[index])) {
        chunk.mCompleted = 0;
        chunk.mStatus = static_cast<std::uint32_t>(kE_FAIL);
        chunk.mWriteInFlight = 0;
        return kE_FAIL;
    }
    return kE_PENDING;
}

bool XBAsyncFileCopier::Reset() {
    if (mSource) mSource->Release();
    mSource = nullptr;
    if (mDestination >= 0) plat::CloseOverlapped(mDestination);  // waits for a write in flight
    mDestination = -1;
    mDone = 0;
    mSourceSize = 0;
    mNextReadOffset = 0;
    mBytesWritten = 0;
    // Last, because releasing the source can cancel reads, and those cancelled reads still report
    // into the chunks' fields.
    ResetChunks();
    return true;
}
