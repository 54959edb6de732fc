// XBAudioHeapMgr: the one 5 MB sound heap: the sixteen wave banks (bank 0 resident, the
// others loaded on demand from their copies on the cache drive, or streamed), the block
// list (first fit, then the cached sound released longest ago), references and caching of
// loaded sounds, anonymous blocks for other users and the background copy of the banks.
#pragma once

#include <cstdint>
#include <memory>

#include "core/containers/KQMemoryPool.h"
#include "core/text/KQString.h"
#include "sound/heap/KQAudioHeapManager.h"

class XBAsyncFileCopier;
class XBAsyncWaveBankReader;

class XBAudioHeapMgr : public KQAudioHeapManager {
public:
    static constexpr std::uint32_t kHeapSize = 0x500000;
    static constexpr std::uint32_t kBanks = 16;
    static constexpr std::int32_t kSoundIds = 2977;  // ids 0 to 2976 have an entry
    static constexpr std::uint32_t kMaxLoads = 24;
    static constexpr std::uint32_t kSplitAbove = 8192;
    static constexpr std::uint32_t kUnit = 512;
    static constexpr std::int32_t kFirstHandle = 10000;
    static constexpr std::uint64_t kCompactInterval = 20000000;  // 2 s in 100-ns units
    static constexpr std::uint64_t kCacheAge = 30000000;         // 3 s
    static constexpr std::int32_t kCachingFinished = 16;

    struct Bank {
        const char* mFile;
        std::int32_t mFirst;
        std::int32_t mLast;  // inclusive
    };
    static const Bank kBankTable[kBanks];

    struct HeapBlock {
        std::uint8_t mFree = 1;
        std::uint32_t mOffset = 0;
        std::uint32_t mSize = 0;
        std::int32_t mOwner = -1;
        HeapBlock* mPrevious = nullptr;
        HeapBlock* mNext = nullptr;
    };

    struct SoundCacheEntry {
        std::int32_t mRefCount = 0;
        std::uint32_t mOffset = 0;
        std::uint64_t mReleaseTime = 0;
        bool IsReferenced() const { return mRefCount > 0; }
        bool IsCached() const { return mReleaseTime != 0; }
        bool IsResident() const { return IsReferenced() || IsCached(); }
    };

    // The time in 100-ns units (the sound clock); tests give their own.
    using TimeSource = std::uint64_t (*)();

    XBAudioHeapMgr();
    ~XBAudioHeapMgr() override;
    XBAudioHeapMgr(const XBAudioHeapMgr&) = delete;
    XBAudioHeapMgr& operator=(const XBAudioHeapMgr&) = delete;

    bool Initialize() override;
    // The cached banks' reads that ended since the last update; in a fixed-step run the
    // update waits for every read in flight, so that a sound starts in the same frame of
    // every run.
    bool Update() override;
    void SetWaitForLoads(bool wait) { mWaitForLoads = wait; }
    std::int32_t AllocateBlock(std::uint32_t size, void** address) override;
    void FreeBlock(std::int32_t handle) override;
    void GetHeap(void** base, std::uint32_t* size) override;
    bool GetWaveEntry(std::int32_t soundId, WAVEBANKENTRY& playData) override;
    std::int32_t GetBankIndex(std::int32_t soundId) override;
    const char* GetBankFileName(std::int32_t soundId) override;
    bool IsSoundAvailable(std::int32_t soundId) override;
    bool AddSoundReference(std::int32_t soundId) override;
    bool LoadSound(WaveReadRequest* request) override;
    void ReleaseSound(std::int32_t soundId) override;
    bool StartBankCaching() override;
    void FinishBankCaching() override;
    bool UnloadSpeechBanks() override;
    void EnableSpeechBank(std::int32_t bank) override;

    bool Allocate(std::int32_t owner, std::uint32_t size, void** address);
    void MarkBlock(std::int32_t owner, bool free);
    std::int32_t Compact(bool force, bool purgeAll);
    void DumpMemory();
    void SetBankFileNames();
    void StepBankCaching();
    void UnloadSpeechBank(std::int32_t bank);
    static std::uint32_t RoundUp(std::uint32_t value, std::uint32_t multiple);

    void SetTimeSource(TimeSource source) { mTime = source; }
    // The handle counter (tests set it near the end of its range).
    void SetHandleCounter(std::int32_t value) { mHandleCounter = value; }
    const HeapBlock* GetBlocks() const { return mBlocks; }
    const SoundCacheEntry* GetEntry(std::int32_t soundId) const {
        return soundId >= 0 && soundId < kSoundIds ? &mEntries[soundId] : nullptr;
    }
    XBAsyncWaveBankReader* GetBankReader(std::uint32_t bank) const { return bank < kBanks ? mBankReaders[bank] : nullptr; }
    std::uint32_t GetFreeSize() const { return mFreeSize; }
    std::int32_t GetCachingState() const { return mCachingState; }
    const KQString& GetSourcePath(std::uint32_t bank) const { return mSourcePaths[bank]; }
    const KQString& GetCachePath(std::uint32_t bank) const { return mCachePaths[bank]; }
    std::uint8_t* GetHeapBase() const { return mHeapPointer; }

private:
    std::uint64_t Now() const { return mTime(); }
    XBAsyncWaveBankReader* OpenBank(std::uint32_t bank, const KQString& path);
    void EvictEntry(std::int32_t soundId);
    // Frees and unowns the block and merges it with free, unowned neighbours; answers the block left.
    HeapBlock* ReleaseBlock(HeapBlock* block);
    void FailLoad(std::uint32_t slot);
    bool AnyLoadPending() const;
    bool IsHandleLive(std::int32_t handle) const;
    void NameBanks();

    std::uint8_t* mHeapPointer = nullptr;
    HeapBlock* mBlocks = nullptr;
    KQMemoryPool<HeapBlock> mBlockPool;
    std::uint32_t mFreeSize = 0;
    std::int32_t mCachingState = -1;
    XBAsyncFileCopier* mFileCopier = nullptr;
    KQString mSourcePaths[kBanks];
    KQString mCachePaths[kBanks];
    std::uint8_t mBankEnabled[kBanks] = {1, 1, 1};
    // The mission's banks were opened (FinishBankCaching).
    bool mBanksOpened = false;
    XBAsyncWaveBankReader* mBankReaders[kBanks] = {};
    SoundCacheEntry mEntries[kSoundIds];
    WaveReadRequest* mLoadsInFlight[kMaxLoads] = {};
    std::int32_t mHandleCounter = kFirstHandle;
    std::uint64_t mLastCompact = 0;
    TimeSource mTime;
    bool mBanksNamed = false;
    bool mWaitForLoads = false;
};
