// XBAsyncFileMediaObject: a media object over one file that issues overlapped reads into
// caller packets (at most 24 in flight) and reports their end through the packets' size
// and status words. After the end of the file or an error it refuses reads until a Seek.
#pragma once

#include <cstdint>

#include "platform/kernel/KernelOverlappedIO.h"
#include "sound/files/XBMediaPacket.h"

class XBAsyncFileMediaObject {
public:
    static constexpr std::int32_t kMaxSlots = 24;
    static constexpr std::int32_t kStateClosed = 0;
    static constexpr std::int32_t kStateOpen = 2;

    // A new object in *object (also when Open fails; the caller releases it) and the
    // result of its Open.
    static HRESULT Create(const char* path, std::int32_t slotCount, XBAsyncFileMediaObject** object);

    HRESULT Open(const char* path, std::int32_t slotCount);
    // The references left; the last one flushes, closes and deletes the object.
    std::int32_t Release();
    void AddRef() { ++mRefCount; }
    // Origins 0 from the start, 1 from the position, 2 from the end.
    HRESULT Seek(std::int32_t offset, std::int32_t origin);
    // Starts a read into the output packet at the position (input must be null).
    HRESULT Process(const XMEDIAPACKET* input, const XMEDIAPACKET* output);
    void DoWork();
    void Flush();
    HRESULT GetLength(std::uint32_t* length) const;
    HRESULT GetState(std::int32_t* state) const;
    HRESULT GetInfo(XMEDIAINFO* info) const;

    std::uint32_t GetPosition() const { return mPosition; }
    bool IsAtEndOrError() const { return mEndOrError != 0; }
    std::int32_t GetReadsInFlight() const;

private:
    XBAsyncFileMediaObject() = default;
    ~XBAsyncFileMediaObject();

    void Close();

    std::int32_t mRefCount = 1;
    std::int32_t mState = kStateClosed;
    std::uint32_t mFileSize = 0;
    std::int32_t mSlotCount = 0;
    std::uint32_t mPosition = 0;
    std::uint8_t mEndOrError = 0;
    int mFile = -1;
    plat::OverlappedRequest mOverlapped[kMaxSlots];
    XMEDIAPACKET mPending[kMaxSlots];
    bool mSlotBusy[kMaxSlots] = {};
};
