/*
 * Reads a file through overlapped requests, several at once, one to a slot. Seek sets the
 * position, Process starts a read there and stores the packet in a free slot, and DoWork polls the
 * slots and reports through the packet's count and status pointers. Flush cancels whatever is left
 * and waits for it. The buffer, count and status belong to the caller and must outlive the read.
 * Nothing completes on its own: without DoWork or Flush a status stays pending.
 */
#include "sound/files/XBAsyncFileMediaObject.h"

#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelErrors.h"

// The object is handed out even when Open fails, so the caller must release it whenever the
// pointer is not null. If the allocation fails the pointer is null.
HRESULT XBAsyncFileMediaObject::Create(const char* path, std::int32_t slotCount, XBAsyncFileMediaObject** object) {
    if (!object) return kE_FAIL;
    auto* made = new (std::nothrow) XBAsyncFileMediaObject;
    *object = made;
    if (!made) {
        KQASSERT(made);
        return kE_FAIL;
    }
    return made->Open(path, slotCount);
}

XBAsyncFileMediaObject::~XBAsyncFileMediaObject() { Close(); }

HRESULT XBAsyncFileMediaObject::Open(const char* path, std::int32_t slotCount) {
    // A slot count of 0 is accepted, but then Process never finds a free slot and fails.
    if (!path || slotCount < 0 || slotCount > kMaxSlots) {
        KQASSERT(path && slotCount >= 0 && slotCount <= kMaxSlots);
        return kE_FAIL;
    }
    // Stays closed until everything below has succeeded, so that Seek, Process and GetLength
    // refuse a half-opened object.
    mState = kStateClosed;
    mSlotCount = slotCount;
    std::uint64_t size = 0;
    mFile = plat::OpenOverlappedForRead(path, &size);
    if (mFile < 0) {
        KQASSERT(mFile >= 0);
        return kE_FAIL;
    }
    // Sizes and positions are kept in 32 bits, so a larger file is refused rather than cut short.
    if (size >= 0xFFFFFFFFull) {
        KQASSERT(size < 0xFFFFFFFFull);
        plat::CloseOverlapped(mFile);
        mFile = -1;
        return kE_FAIL;
    }
    mFileSize = static_cast<std::uint32_t>(size);
    mPosition = 0;
    mEndOrError = 0;
    mState = kStateOpen;
    return kS_OK;
}

std::int32_t XBAsyncFileMediaObject::Release() {
    if (mRefCount <= 0) {
        KQASSERT(mRefCount > 0);
        return 0;
    }
    const std::int32_t left = --mRefCount;
    // The object must come from new, as in Create, and the caller's pointer is dead once this
    // returns 0.
    if (left == 0) delete this;
    return left;
}

void XBAsyncFileMediaObject::Close() {
    // Before the handle closes, so that no read is left writing into a caller's buffer.
    Flush();
    if (mFile >= 0) plat::CloseOverlapped(mFile);
    mFile = -1;
    mState = kStateClosed;
}

HRESULT XBAsyncFileMediaObject::Seek(std::int32_t offset, std::int32_t origin) {
    if (mState != kStateOpen) {
        KQASSERT(mState == kStateOpen);
        return kE_FAIL;
    }
    // Seek is the way out of the end or error state, in which Process refuses to read.
    mEndOrError = 0;
    // Held in 64 bits so that adding a large position to the offset cannot wrap.
    std::int64_t target = offset;
    switch (origin) {
        case 0:
            if (target < 0) {
                KQASSERT(offset >= 0);
                target = 0;
            }
            break;
        case 1:
        case 2:
            // Origin 1 counts from the position and 2 from the end: in a file of 1000 bytes, -200
            // from the end gives 800. A result outside the file falls back to the start.
            target += origin == 1 ? mPosition : mFileSize;
            if (target > mFileSize || target < 0) {
                KQASSERT(target <= mFileSize);
                target = 0;
            }
            break;
        default:
            KQASSERT(origin >= 0 && origin <= 2);
            return kE_FAIL;
    }
    // The end itself is refused too, so an empty file has no valid position. The old position is
    // kept.
    if (target >= mFileSize) {
        KQASSERT(target < mFileSize);
        return kE_FAIL;
    }
    mPosition = static_cast<std::uint32_t>(target);
    return kS_OK;
}

HRESULT XBAsyncFileMediaObject::Process(const XMEDIAPACKET* input, const XMEDIAPACKET* output) {
    // The object is a source only, so an input packet is an error.
    if (mState != kStateOpen || input || !output || !output->mCompletedSize || !output->mStatus) {
        KQASSERT(mState == kStateOpen && !input && output && output->mCompletedSize && output->mStatus);
        return kE_FAIL;
    }
    if (mEndOrError) {
        KQASSERT(!mEndOrError);
        return kE_FAIL;
    }
    *output->mCompletedSize = 0;
    *output->mStatus = static_cast<std::uint32_t>(kE_PENDING);
    std::int32_t slot = 0;
    while (slot < mSlotCount && mSlotBusy[slot]) ++slot;
    // The caller has more reads outstanding than slots; DoWork must free one first.
    if (slot >= mSlotCount) {
        KQASSERT(slot < mSlotCount);
        *output->mStatus = static_cast<std::uint32_t>(kE_FAIL);
        return kE_FAIL;
    }
    plat::OverlappedRequest& request = mOverlapped[slot];
    request.offset = mPosition;
    // A null buffer passes only with a size of 0.
    if (!output->mBuffer && output->mMaxSize > 0) {
        *output->mStatus = static_cast<std::uint32_t>(kE_FAIL);
        return kE_FAIL;
    }
    if (!plat::ReadOverlapped(mFile, output->mBuffer, output->mMaxSize, request)) {
        *output->mStatus = static_cast<std::uint32_t>(kE_FAIL);
        return static_cast<HRESULT>(plat::kErrorGenFailure);
    }
    // The packet is copied, so the caller may reuse its own, but not what it points to. The slot
    // turns busy only now, which leaves it free when the read fails to start.
    mPending[slot] = *output;
    mSlotBusy[slot] = true;
    // This is the answer for a read that started, not an error.
    return kE_PENDING;
}

void XBAsyncFileMediaObject::DoWork() {
    for (std::int32_t slot = 0; slot < mSlotCount; ++slot) {
        if (!mSlotBusy[slot]) continue;
        std::uint32_t bytes = 0;
        std::uint32_t error = 0;
        // False asks without waiting, so a read still running is left for the next call.
        const plat::OverlappedResult result = plat::GetOverlappedResult(mOverlapped[slot], false, &bytes, &error);
        if (result == plat::OverlappedResult::Pending) continue;
        XMEDIAPACKET& packet = mPending[slot];
        if (result == plat::OverlappedResult::Complete || error == plat::kErrorHandleEof) {
            // Reaching the end is a success for this packet, with the bytes it got, yet it bars
            // further reads until a Seek.
            if (error == plat::kErrorHandleEof) mEndOrError = 1;
            *packet.mCompletedSize += bytes;
            *packet.mStatus = 0;
        } else {
            mEndOrError = 1;
            *packet.mCompletedSize = 0;
            *packet.mStatus = static_cast<std::uint32_t>(error == plat::kErrorOperationAborted ? kE_ABORT : kE_FAIL);
            KQChannelLine(0, "*****PACKET ", slot, "HIT ANOTHER ERROR");
        }
        mSlotBusy[slot] = false;
    }
}

void XBAsyncFileMediaObject::Flush() {
    if (mFile < 0) return;
    plat::CancelOverlapped(mFile);
    for (std::int32_t slot = 0; slot < mSlotCount; ++slot) {
        if (!mSlotBusy[slot]) continue;
        std::uint32_t bytes = 0;
        std::uint32_t error = 0;
        // True waits. Cancelling is only a request, and the buffer may be written until the read
        // has really ended.
        const plat::OverlappedResult result = plat::GetOverlappedResult(mOverlapped[slot], true, &bytes, &error);
        XMEDIAPACKET& packet = mPending[slot];
        // Even a read that finished in time is marked aborted here, though its bytes are counted.
        if (result == plat::OverlappedResult::Complete || error == plat::kErrorHandleEof ||
            error == plat::kErrorOperationAborted) {
            *packet.mCompletedSize += bytes;
            *packet.mStatus = static_cast<std::uint32_t>(kE_ABORT);
        } else {
            *packet.mCompletedSize = 0;
            *packet.mStatus = static_cast<std::uint32_t>(kE_FAIL);
        }
        // Cancellation alone does not set the flag, so reading can go on after a Flush without a
        // Seek.
        if (error != plat::kErrorSuccess && error != plat::kErrorOperationAborted) mEndOrError = 1;
        mSlotBusy[slot] = false;
    }
}

HRESULT XBAsyncFileMediaObject::GetLength(std::uint32_t* length) const {
    if (mState != kStateOpen || !length) {
        KQASSERT(mState == kStateOpen && length);
        return kE_FAIL;
    }
    *length = mFileSize;
    return kS_OK;
}

HRESULT XBAsyncFileMediaObject::GetState(std::int32_t* state) const {
    if (!state) {
        KQASSERT(state);
        return kE_FAIL;
    }
    *state = mState;
    return kS_OK;
}

// The answers are constants, so this works without an open file.
HRESULT XBAsyncFileMediaObject::GetInfo(XMEDIAINFO* info) const {
    if (!info) {
        KQASSERT(info);
        return kE_FAIL;
    }
    info->mFlags = 9;
    info->mInputSize = 0;
    info->mOutputSize = 18432;
    info->mMaxLookahead = 0;
    return kS_OK;
}

// A read that has finished still counts until DoWork or Flush collects it.
std::int32_t XBAsyncFileMediaObject::GetReadsInFlight() const {
    std::int32_t count = 0;
    for (std::int32_t slot = 0; slot < mSlotCount; ++slot) count += mSlotBusy[slot] ? 1 : 0;
    return count;
}
