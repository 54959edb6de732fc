// XBAsyncFileCopier: copies one file to another drive in three rotating 128 KiB chunks,
// each read through a media object and written with an overlapped write, so that reads
// and writes of different chunks overlap. Driven by Pump until IsDone.
#pragma once

#include <cstdint>

#include "platform/kernel/KernelOverlappedIO.h"
#include "sound/files/XBMediaPacket.h"

class XBAsyncFileMediaObject;

class XBAsyncFileCopier {
public:
    static constexpr std::uint32_t kChunks = 3;
    static constexpr std::uint32_t kChunkBytes = 0x20000;
    static constexpr std::uint32_t kStageIdle = 0xADEADDAD;
    static constexpr std::uint32_t kStageReading = 0xDEADBEEF;
    static constexpr std::uint32_t kStageWriting = 0xADEADCAB;

    XBAsyncFileCopier();
    ~XBAsyncFileCopier();
    XBAsyncFileCopier(const XBAsyncFileCopier&) = delete;
    XBAsyncFileCopier& operator=(const XBAsyncFileCopier&) = delete;

    // Starts copying the source game path to the destination; false when either cannot be
    // opened. A source of 0 bytes is copied (an empty destination) and done at once.
    bool Begin(const char* source, const char* destination);
    // True while the copy runs or is done; false when a chunk failed.
    bool Pump();
    bool IsDone() const { return mDone != 0; }
    bool Reset();

    std::uint32_t GetSourceSize() const { return mSourceSize; }
    std::uint32_t GetBytesWritten() const { return mBytesWritten; }

    struct Chunk {
        std::uint8_t mWriteInFlight = 1;
        std::uint32_t mStage = kStageIdle;
        std::uint32_t mFileOffset = 0;
        std::uint8_t* mBuffer = nullptr;
        std::uint32_t mCompleted = 0;
        std::uint32_t mStatus = 0;
        XMEDIAPACKET mPacket;
    };
    const Chunk& GetChunk(std::uint32_t i) const { return mChunks[i % kChunks]; }

private:
    HRESULT ReadChunk(Chunk& chunk);
    HRESULT WriteChunk(Chunk& chunk, std::uint32_t index);
    void ResetChunks();

    std::uint8_t mDone = 0;
    std::uint32_t mSourceSize = 0;
    std::uint32_t mNextReadOffset = 0;
    std::uint32_t mBytesWritten = 0;
    int mDestination = -1;
    plat::OverlappedRequest mWrites[kChunks];
    XBAsyncFileMediaObject* mSource = nullptr;
    Chunk mChunks[kChunks];
    std::uint8_t* mMemory = nullptr;
};
