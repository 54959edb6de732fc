// XBAsyncWaveBankReader: one wave bank's header and entry table, its whole wave data read
// into a caller's buffer on request, and asynchronous reads of single entries (18 at most)
// through a media object. Global indices: entry i of the bank is base + i.
#pragma once

#include <cstdint>

#include "sound/banks/WaveReadRequest.h"
#include "sound/device/WaveBankEntry.h"
#include "sound/files/XBMediaPacket.h"

class XBAsyncFileMediaObject;

class XBAsyncWaveBankReader {
public:
    static constexpr std::uint32_t kMaxReads = 18;
    static constexpr std::uint32_t kHeaderBytes = 40;
    static constexpr std::uint32_t kBankRecordBytes = 36;
    static constexpr std::uint32_t kPathSize = 260;

    struct Segment {
        std::uint32_t mOffset = 0;
        std::uint32_t mLength = 0;
    };
    struct Header {
        std::uint32_t mSignature = 0;
        std::uint32_t mVersion = 0;
        Segment mSegments[4];
    };
    struct BankData {
        std::uint32_t mFlags = 0;
        std::uint32_t mEntryCount = 0;
        char mName[16] = {};
        std::uint32_t mWords[3] = {};
    };

    XBAsyncWaveBankReader() = default;
    ~XBAsyncWaveBankReader() { Shutdown(); }
    XBAsyncWaveBankReader(const XBAsyncWaveBankReader&) = delete;
    XBAsyncWaveBankReader& operator=(const XBAsyncWaveBankReader&) = delete;

    // Reads the bank at the game path. A bank whose segments lie outside the file, whose
    // entry table is not 24 bytes an entry or whose entries lie outside its wave data is
    // refused (named in the artists' log). With a destination, the whole wave data is read
    // into it (*size is its room; too little: *size 0 and false); for streaming, a media
    // object with 18 reads is opened for RequestRead.
    bool Initialize(const char* path, std::int32_t baseIndex, bool streaming, void* destination, std::uint32_t* size);
    bool IsInitialized() const { return mBaseIndex != -1; }
    std::int32_t GetBaseIndex() const { return mBaseIndex; }
    std::uint32_t GetEntryCount() const { return mEntryCount; }
    const WAVEBANKENTRY* GetEntry(std::uint32_t globalIndex) const;
    // Whether the bank holds the index (no assertion when it does not).
    bool HasEntry(std::uint32_t globalIndex) const {
        return IsInitialized() && globalIndex - static_cast<std::uint32_t>(mBaseIndex) < mEntryCount;
    }
    std::int32_t GetEntryLength(std::uint32_t globalIndex) const;
    const char* GetPath() const { return mPath; }
    std::uint32_t GetWaveDataOffset() const { return mHeader.mSegments[3].mOffset; }
    std::uint32_t GetWaveDataLength() const { return mHeader.mSegments[3].mLength; }
    const BankData& GetBankData() const { return mBankData; }

    // Reads the request's size from the start of its entry's data into its destination.
    bool RequestRead(WaveReadRequest* request);
    std::uint32_t GetReadsInFlight() const { return mReadsInFlight; }
    void Update();
    void Shutdown();

private:
    bool Refuse(const char* why);

    XBAsyncFileMediaObject* mSourceFilter = nullptr;
    std::int32_t mBaseIndex = -1;
    char mPath[kPathSize] = {};
    Header mHeader;
    BankData mBankData;
    WAVEBANKENTRY* mEntries = nullptr;
    std::uint32_t mEntryCount = 0;
    std::uint32_t mReadsInFlight = 0;
    XMEDIAPACKET mPackets[kMaxReads];
    WaveReadRequest* mRequests[kMaxReads] = {};
};
