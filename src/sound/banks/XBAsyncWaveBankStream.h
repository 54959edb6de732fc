// XBAsyncWaveBankStream: plays one bank entry from its file on a stream of the sound
// layer, read in three rotating packets that live in the sound heap. Its pump (Update)
// runs on the stream worker's thread; the rest on the main thread.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/AudioTypes.h"
#include "sound/banks/KQStreamingVoice.h"
#include "sound/device/WaveBankEntry.h"
#include "sound/files/XBMediaPacket.h"

namespace plat {
class AudioStream;
}
class KQAudioHeapManager;
class XBAsyncFileMediaObject;

class XBAsyncWaveBankStream : public KQStreamingVoice {
public:
    static constexpr std::uint32_t kPackets = 3;
    static constexpr std::uint32_t kStageFree = 0xADEADCAB;
    static constexpr std::uint32_t kStageReading = 0xDEADBEEF;

    struct Packet {
        std::uint32_t mStage = kStageFree;
        std::uint32_t mShortLength = 0;
        std::uint8_t mLast = 0;
        std::uint32_t mCompleted = 0;
        std::uint32_t mStatus = 0;
        XMEDIAPACKET mPacket;
    };

    // The stream takes its entries, packets and bank paths from the heap manager (the sound
    // manager's when null).
    explicit XBAsyncWaveBankStream(KQAudioHeapManager* heap = nullptr);
    ~XBAsyncWaveBankStream() override;

    bool Prepare() override;
    bool Play(std::int32_t entryIndex, const KQAudioPlayParams& params) override;
    void Resume() override;
    void SetPaused(bool paused, bool looping) override;
    void Stop() override;
    void AssignMixBins(const KQAudioPlayParams& params) override;
    void UpdateMixBins(const KQAudioPlayParams& params) override;
    void SetVolume(std::int32_t volume) override;
    void SetFrequency(std::uint32_t hz) override;
    bool IsPlaying() override { return !mIsPaused && !mFinished; }
    float GetMaxPlayTime() override { return mLooping ? 120.0f : 10.0f; }
    void Reset() override;
    bool Update() override;
    bool IsQueueFull() override {
        return !mSourceFilter || mIsPaused || mFinished || mQueuedCount == kPackets || (mEndOfFile && mLastSubmitted);
    }

    // The packet size an entry's format gets.
    static std::uint32_t PacketSize(const WAVEBANKENTRY& entry);
    std::uint32_t GetPacketSize() const { return mPacketSize; }
    const Packet& GetPacket(std::uint32_t i) const { return mPackets[i % kPackets]; }
    bool IsFinished() const { return mFinished != 0; }
    std::uint32_t GetSubmittedBytes() const { return mSubmittedBytes; }
    // How often a looping entry's reading went back to its start.
    std::uint32_t GetLoops() const { return mLoops; }

private:
    bool ReadPacket(Packet& packet);
    bool SubmitPacket(Packet& packet, std::uint32_t index);
    KQAudioHeapManager* Heap() const;
    void SetMixBins(const plat::AudioMixBin* bins, std::uint32_t count);

    KQAudioHeapManager* mHeap;
    XBAsyncFileMediaObject* mSourceFilter = nullptr;
    std::unique_ptr<plat::AudioStream> mStream;
    std::uint32_t mReadPosition = 0;
    std::uint32_t mEntryFileOffset = 0;
    std::uint32_t mEntryLength = 0;
    std::uint32_t mChannelCount = 1;
    std::int32_t mHeapBlock = 0;
    std::uint8_t* mBlockAddress = nullptr;
    std::uint32_t mPacketSize = 0;
    std::uint8_t mEndOfFile = 0;
    std::uint8_t mLastSubmitted = 0;
    std::uint8_t mFinished = 0;
    Packet mPackets[kPackets];
    // The packets with the stream, oldest first: each comes back when the stream has played it.
    std::uint32_t mQueued[kPackets] = {};
    std::uint32_t mQueuedCount = 0;
    std::uint32_t mSubmittedBytes = 0;
    std::uint32_t mLoops = 0;
};
