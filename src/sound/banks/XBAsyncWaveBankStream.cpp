/*
 * Streams one bank entry from its bank file through three packets that keep going round: filled by
 * a read, queued on the stream, played, then free again. Play calls Prepare, which opens the file
 * and carves the packets out of one heap block; after that Update moves the packets along. A
 * packet's mStatus covers both halves of the trip: it is pending while a read fills the buffer and
 * again while the stream holds it, and Update passes over it in both cases. Prepare and Reset
 * expect a paused stream, so a playing one needs Stop first.
 */
#include "sound/banks/XBAsyncWaveBankStream.h"

#include "core/debug/KQAssert.h"
#include "platform/audio/AudioStream.h"
#include "sound/VokSoundMgr.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/files/XBAsyncFileMediaObject.h"
#include "sound/heap/KQAudioHeapManager.h"

XBAsyncWaveBankStream::XBAsyncWaveBankStream(KQAudioHeapManager* heap) : mHeap(heap) {
    mStream = std::make_unique<plat::AudioStream>();
    if (!mStream->IsValid()) mStream.reset();
    if (mStream) {
        mStream->SetFormat(plat::AudioFormat{});
        mStream->Pause(true);
    }
    // Reads report their size and status through these pointers into the packet itself, so the
    // packets must keep their addresses for as long as the object lives.
    for (Packet& packet : mPackets) {
        packet.mPacket.mCompletedSize = &packet.mCompleted;
        packet.mPacket.mStatus = &packet.mStatus;
    }
}

XBAsyncWaveBankStream::~XBAsyncWaveBankStream() {
    KQASSERT(!mSourceFilter);
    if (mSourceFilter) {
        // Reset asserts a paused stream, hence the flag first. The stream object goes after it,
        // because Reset still flushes it.
        mIsPaused = 1;
        Reset();
    }
    mStream.reset();
}

KQAudioHeapManager* XBAsyncWaveBankStream::Heap() const {
    if (mHeap) return mHeap;
    VokSoundMgr* sound = VokSoundMgr::Get();
    return sound ? sound->GetHeapManager() : nullptr;
}

// ADPCM gets 512 whole blocks. PCM gets a fifth of a second rounded down to 2048 bytes, and at
// least 2048: 176400 bytes a second give 35280, cut to 34816, while 8000 give 1600, which rounds
// to 0 and is raised to 2048. The size must be a multiple of the block align, or a packet would
// end inside a sample frame.
std::uint32_t XBAsyncWaveBankStream::PacketSize(const WAVEBANKENTRY& entry) {
    const std::uint32_t align = entry.GetBlockAlign();
    if (entry.IsAdpcm()) return align * 512;
    std::uint32_t size = entry.GetBytesPerSecond() * 200 / 1000;
    size -= size % 2048;
    if (size < 2048) size = 2048;
    KQASSERT(align != 0 && (size % align) == 0);
    return size;
}

bool XBAsyncWaveBankStream::Prepare() {
    if (!mStream) return false;
    // Drops whatever the previous entry held. Failures further down clean up as well, so a failed
    // Prepare leaves mSourceFilter null and Update answers false.
    Reset();
    KQAudioHeapManager* heap = Heap();
    if (!heap) return false;
    mBank = heap->GetBankIndex(mEntryIndex);
    const char* path = heap->GetBankFileName(mEntryIndex);
    WAVEBANKENTRY entry;
    // Data without the stream's bank (named once when the heap opened the banks) plays
    // nothing of it.
    if (!path || !heap->GetWaveEntry(mEntryIndex, entry)) {
        mBank = -1;
        return false;
    }
    // The 3 matches kPackets, since each packet can have a read pending at the same time.
    if (XBAsyncFileMediaObject::Create(path, 3, &mSourceFilter) < 0) {
        KQASSERT(!"a stream's bank could not be opened");
        if (mSourceFilter) mSourceFilter->Release();
        mSourceFilter = nullptr;
        return false;
    }
    mReadPosition = 0;
    mChannelCount = entry.GetChannels();
    mEntryFileOffset = entry.mPlayOffset;
    mEntryLength = entry.mPlayLength;
    // An empty entry has to stop here: ReadPacket would work out a short length of 0, which
    // SubmitPacket takes for a full packet, and bytes outside the entry would be played.
    if (mEntryLength == 0) {
        Reset();
        return false;
    }
    plat::AudioFormat format;
    format.tag = entry.IsAdpcm() ? plat::AudioFormatTag::XboxAdpcm : plat::AudioFormatTag::Pcm;
    format.channels = mChannelCount;
    format.rate = entry.GetRate();
    format.bits = entry.Is16Bit() ? 16 : 8;
    mQueuedCount = 0;
    if (!mStream->SetFormat(format)) {
        Reset();
        return false;
    }
    mStream->Pause(true);
    mPacketSize = PacketSize(entry);
    void* address = nullptr;
    // One block serves all the packets: at 34816 bytes each it takes 104448, with buffers at 0,
    // 34816 and 69632. A handle of 0 means that the allocation failed.
    mHeapBlock = heap->AllocateBlock(mPacketSize * kPackets, &address);
    if (mHeapBlock == 0) {
        Reset();
        return false;
    }
    mBlockAddress = static_cast<std::uint8_t*>(address);
    for (std::uint32_t i = 0; i < kPackets; ++i) mPackets[i].mPacket.mBuffer = mBlockAddress + i * mPacketSize;
    return true;
}

bool XBAsyncWaveBankStream::Play(std::int32_t entryIndex, const KQAudioPlayParams& params) {
    if (!mStream) {
        KQASSERT(mStream);
        return false;
    }
    SetEntryIndex(entryIndex);
    // Comes before the mix bins, because AssignMixBins reads the channel count set here.
    // UpdateMixBins runs after AssignMixBins, so its list, if it has one, is the last one set.
    Prepare();
    SetVolume(params.mVolume);
    AssignMixBins(params);
    UpdateMixBins(params);
    const bool noHeadroom = (params.mRoutingFlags & kAudioRoute_ManualPanning) || params.mNoHeadroom;
    mStream->GetSource().SetHeadroom(noHeadroom ? 0 : 600);
    // The stream stays paused with its packets set up; SetPaused(false, looping) can start it
    // later and brings the loop flag with it.
    if (params.mSuppressPlayback) return true;
    mLooping = params.mLooping;
    Resume();
    return true;
}

void XBAsyncWaveBankStream::Resume() {
    mIsPaused = 0;
    if (mStream) mStream->Pause(false);
}

void XBAsyncWaveBankStream::SetPaused(bool paused, bool looping) {
    if (paused == (mIsPaused != 0)) return;
    mIsPaused = paused ? 1 : 0;
    mLooping = looping ? 1 : 0;
    if (mStream) mStream->Pause(paused);
    if (!paused) Update();
}

// Silences the stream but keeps the file and the heap block; those go back in Reset, whose
// assertion the pause flag set here satisfies.
void XBAsyncWaveBankStream::Stop() {
    mIsPaused = 1;
    if (mStream) mStream->Flush();
    mQueuedCount = 0;
}

void XBAsyncWaveBankStream::SetMixBins(const plat::AudioMixBin* bins, std::uint32_t count) {
    if (mStream) mStream->GetSource().SetMixBins(bins, count);
}

void XBAsyncWaveBankStream::AssignMixBins(const KQAudioPlayParams& params) {
    plat::AudioMixBin list[8];
    const std::uint32_t count = KQRoutingMixBins(params, mChannelCount, list, 8);
    if (count > 0) SetMixBins(list, count);
}

void XBAsyncWaveBankStream::UpdateMixBins(const KQAudioPlayParams& params) {
    plat::AudioMixBin list[8];
    std::uint32_t count = 0;
    if (KQUpdatedMixBins(params, list, 8, count) && count > 0) SetMixBins(list, count);
}

void XBAsyncWaveBankStream::SetVolume(std::int32_t volume) {
    if (mStream) mStream->GetSource().SetVolume(volume);
}

void XBAsyncWaveBankStream::SetFrequency(std::uint32_t hz) {
    if (mStream) mStream->GetSource().SetFrequency(hz);
}

void XBAsyncWaveBankStream::Reset() {
    KQASSERT(mIsPaused);
    mIsPaused = 1;
    mEndOfFile = mLastSubmitted = mFinished = 0;
    // The order matters: reads write into the heap block and the stream plays out of it, so both
    // must let go before the block is freed.
    if (mSourceFilter) mSourceFilter->Release();  // reads in flight end aborted
    mSourceFilter = nullptr;
    if (mStream) mStream->Flush();
    mQueuedCount = 0;
    if (mHeapBlock != 0) {
        if (KQAudioHeapManager* heap = Heap()) heap->FreeBlock(mHeapBlock);
    }
    mHeapBlock = 0;
    mBlockAddress = nullptr;
    for (Packet& packet : mPackets) {
        packet.mStage = kStageFree;
        packet.mShortLength = 0;
        packet.mLast = 0;
        packet.mStatus = 0;
        packet.mCompleted = 0;
    }
    mSubmittedBytes = 0;
    mLoops = 0;
    mBank = -1;
}

bool XBAsyncWaveBankStream::Update() {
    if (!mSourceFilter || !mStream) return false;
    if (mIsPaused || mFinished) return true;
    mSourceFilter->DoWork();
    // Packets the stream has played come back, oldest first.
    for (std::uint32_t done = mStream->Reclaim(); done > 0 && mQueuedCount > 0; --done) {
        Packet& packet = mPackets[mQueued[0]];
        // The stage has been free since the packet was queued, so with status 0 the loop below
        // starts a new read into it.
        packet.mStatus = 0;
        for (std::uint32_t i = 1; i < mQueuedCount; ++i) mQueued[i - 1] = mQueued[i];
        --mQueuedCount;
    }
    for (std::uint32_t i = 0; i < kPackets; ++i) {
        Packet& packet = mPackets[i];
        if (packet.mStatus == static_cast<std::uint32_t>(kE_PENDING)) continue;
        if (!mSourceFilter) return true;
        // A packet that is not pending either holds a finished read, which goes to the stream, or
        // is free and gets the next read.
        const bool ok = packet.mStage == kStageReading ? SubmitPacket(packet, i) : ReadPacket(packet);
        if (!ok) return false;
    }
    // The entry is over once its last packet was submitted and every queued one came back. The
    // second test also ends it when the stream itself has stopped with nothing queued.
    if (mEndOfFile && mLastSubmitted && mQueuedCount == 0) mFinished = 1;
    if (mEndOfFile && mLastSubmitted && mStream->GetStatus() != plat::AudioStatus::Playing && mStream->GetQueued() == 0) {
        mFinished = 1;
    }
    return true;
}

// Claims the next stretch of the entry and starts its read. With 34816-byte packets and 100000
// bytes, the third read starts at 69632 and moves the position to 104448, so its short length is
// 34816 - 4448 = 30368. The read still asks for a full packet; only the short length is played. An
// entry that ends exactly on a packet boundary gets a full short length and no empty packet after
// it.
bool XBAsyncWaveBankStream::ReadPacket(Packet& packet) {
    if (mEndOfFile) return true;
    const std::uint32_t at = mEntryFileOffset + mReadPosition;
    mReadPosition += mPacketSize;
    packet.mShortLength = 0;
    if (mReadPosition >= mEntryLength) {
        packet.mShortLength = mPacketSize - (mReadPosition - mEntryLength);
        if (mLooping) {
            mReadPosition = 0;
            ++mLoops;
        } else {
            mReadPosition = mEntryLength;
            mEndOfFile = 1;
        }
    }
    packet.mStage = kStageReading;
    packet.mLast = mEndOfFile;
    packet.mStatus = static_cast<std::uint32_t>(kE_PENDING);
    packet.mCompleted = 0;
    packet.mPacket.mMaxSize = mPacketSize;
    if (mSourceFilter->Seek(static_cast<std::int32_t>(at), 0) != kS_OK) {
        KQASSERT(!"a stream's packet could not seek");
        packet.mStatus = static_cast<std::uint32_t>(kE_FAIL);
        return false;
    }
    const HRESULT result = mSourceFilter->Process(nullptr, &packet.mPacket);
    if (result < 0 && result != kE_PENDING) {
        KQASSERT(!"a stream's packet read did not start");
        return false;
    }
    return true;
}

bool XBAsyncWaveBankStream::SubmitPacket(Packet& packet, std::uint32_t index) {
    if (mLastSubmitted) return true;
    // Taken over before the status check, so that a last packet whose read failed still lets
    // Update finish the entry.
    mLastSubmitted = packet.mLast;
    packet.mStage = kStageFree;
    if (packet.mStatus != 0) {
        KQASSERT(packet.mStatus == 0);
        return true;  // read again on the next pass
    }
    const std::uint32_t size = packet.mShortLength ? packet.mShortLength : packet.mCompleted;
    packet.mCompleted = 0;
    // Pending now stands for playback: it keeps Update from reading over the buffer until Reclaim
    // reports it played.
    packet.mStatus = static_cast<std::uint32_t>(kE_PENDING);
    packet.mPacket.mMaxSize = size;
    if (!mStream->Queue(packet.mPacket.mBuffer, size)) {
        KQASSERT(!"a stream's packet was not taken");
        packet.mStatus = 0;
        return false;
    }
    mSubmittedBytes += size;
    mQueued[mQueuedCount++] = index;
    mStream->Play();
    return true;
}
