/*
 * Keeps sounds and other users' anonymous blocks in one heap, tracked by a block list in address
 * order that covers everything after bank 0's data. The list and the sound entries are tied
 * together by the block's owner: a sound's id, a larger handle, or -1 for nobody. LoadSound takes
 * a block through Allocate and passes the request to the bank's reader, and Update later collects
 * the reads that ended. A sound whose last reference goes stays cached, its block free but still
 * owned, until Compact or a needy Allocate evicts it. Initialize has to run before the rest, since
 * it creates the heap, the paths and the list.
 */
#include "sound/heap/XBAudioHeapMgr.h"

#include <chrono>
#include <new>
#include <thread>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/files/KQModSystem.h"
#include "frame/clock/KQClockMgr.h"
#include "platform/kernel/KernelFileSystem.h"
#include "sound/banks/WaveReadRequest.h"
#include "sound/banks/XBAsyncWaveBankReader.h"
#include "sound/device/WaveBankEntry.h"
#include "sound/files/XBAsyncFileCopier.h"
#include "sound/files/XBMediaPacket.h"

// The row number is the bank number used in all the arrays and range checks below, so rows cannot
// be reordered freely. The id ranges do not overlap. Ids 56 to 65 belong to no bank, and the music
// id 2977 lies just past the entry table, so it has a bank but no cache entry.
const XBAudioHeapMgr::Bank XBAudioHeapMgr::kBankTable[kBanks] = {
    {"base_fx.xwb", 0, 55},         {"cached_fx.xwb", 66, 665},     {"vsupporting.xwb", 2419, 2976},
    {"vspeech01.xwb", 750, 904},    {"vspeech02.xwb", 905, 1050},   {"vspeech03.xwb", 1051, 1235},
    {"vspeech04.xwb", 1236, 1352},  {"vspeech05.xwb", 1353, 1504},  {"vspeech06.xwb", 1505, 1621},
    {"vspeech07.xwb", 1622, 1773},  {"vspeech08.xwb", 1774, 1959},  {"vspeech09.xwb", 1960, 2120},
    {"vspeech10.xwb", 2121, 2300},  {"vspeech11.xwb", 2301, 2418},  {"music.xwb", 2977, 2977},
    {"streamed_fx.xwb", 666, 749},
};

namespace {

constexpr const char* kCacheDirectory = "z:\\sound\\";
// Together with the sleep below this bounds Update's wait: 10000 tries of at least 100
// microseconds make at least one second.
constexpr std::uint32_t kLoadWaitTries = 10000;
constexpr std::uint32_t kLoadWaitMicroseconds = 100;

// The sound clock without a renderer: the real clock's milliseconds in 100-ns units.
std::uint64_t RealClockTime() {
    const KQClockMgr* clock = KQClockMgr::Get();
    const std::uint64_t ms = clock ? clock->GetRealTicks() : KQGetTimeMs();
    // One millisecond is 10000 units of 100 ns, so a clock at 0 gives 10000 and a clock at 5 gives
    // 60000.
    return (ms + 1) * 10000;  // never 0: 0 means "not cached"
}

// Answers the row whose inclusive range holds the id, or -1 for ids in no range, such as -5, 60 or
// 2978. Callers must test for -1 before they index with the result.
std::int32_t LookupBank(std::int32_t soundId) {
    for (std::uint32_t bank = 0; bank < XBAudioHeapMgr::kBanks; ++bank) {
        const XBAudioHeapMgr::Bank& row = XBAudioHeapMgr::kBankTable[bank];
        if (soundId >= row.mFirst && soundId <= row.mLast) return static_cast<std::int32_t>(bank);
    }
    return -1;
}

// Guards each index into the entry table. Handles of anonymous blocks start above this range,
// which is how the code tells them from sounds in a block's owner.
bool IsSoundId(std::int32_t owner) { return owner >= 0 && owner < XBAudioHeapMgr::kSoundIds; }

}  // namespace

// The real clock is the default, so times work before SetTimeSource gives another source. A
// replacement must never answer 0 at a release, because 0 in an entry means that the sound is not
// cached.
XBAudioHeapMgr::XBAudioHeapMgr() : mBlockPool(6, 8, 2, "AudioHeapPool"), mTime(&RealClockTime) {}

// The copier and the readers go before the heap memory, because the readers' requests point into
// it. The blocks return to their pool one by one, with the next pointer taken before each is
// freed.
XBAudioHeapMgr::~XBAudioHeapMgr() {
    delete mFileCopier;
    mFileCopier = nullptr;
    for (XBAsyncWaveBankReader*& reader : mBankReaders) {
        delete reader;
        reader = nullptr;
    }
    for (HeapBlock* block = mBlocks; block;) {
        HeapBlock* next = block->mNext;
        mBlockPool.Free(block);
        block = next;
    }
    mBlocks = nullptr;
    delete[] mHeapPointer;
    mHeapPointer = nullptr;
}

// Rounds up to a whole multiple: with 512, a value of 1000 becomes 1023 + 488 = 1511, then 2
// units, so 1024, while 1024 stays 1024 and 0 stays 0. A multiple of 0 leaves the value as it is
// and avoids a division by zero.
std::uint32_t XBAudioHeapMgr::RoundUp(std::uint32_t value, std::uint32_t multiple) {
    if (multiple == 0) return value;
    return (value + multiple - 1) / multiple * multiple;
}

void XBAudioHeapMgr::SetBankFileNames() {
    KQModSystem* mods = KQModSystem::Get();
    for (std::uint32_t bank = 0; bank < kBanks; ++bank) {
        KQString found;
        const KQString name(kBankTable[bank].mFile);
        if (mods && mods->FindFile(name, &found)) {
            mSourcePaths[bank] = found;
        } else {
            // Without a mod that has it, the bank is looked for where the data keeps it.
            mSourcePaths[bank] = KQString("d:\\sound\\") + name;
        }
        mCachePaths[bank] = KQString(kCacheDirectory) + name;
    }
    // The streamed effects are played from their source file, so their cache path is pointed back
    // at it and OpenBank needs no copy.
    mCachePaths[15] = mSourcePaths[15];
}

// Opens a bank for its entries only, with no heap memory for its data. The caller owns the reader;
// null means that the bank could not be opened, and the other methods treat such a bank as having
// no sounds.
XBAsyncWaveBankReader* XBAudioHeapMgr::OpenBank(std::uint32_t bank, const KQString& path) {
    auto* reader = new (std::nothrow) XBAsyncWaveBankReader;
    if (!reader) return nullptr;
    if (!reader->Initialize(path.CStr(), kBankTable[bank].mFirst, true, nullptr, nullptr)) {
        delete reader;
        return nullptr;
    }
    // A bank whose table holds fewer entries than its ids keeps them; the rest answer none.
    return reader;
}

// Logs each bank once per object. Banks not open yet are opened through a local probe that lives
// for one turn of the loop, so the reader table is left unchanged.
void XBAudioHeapMgr::NameBanks() {
    if (mBanksNamed) return;
    mBanksNamed = true;
    // Each bank once: its file and its entries (a bank not open yet is read for its count).
    for (std::uint32_t bank = 0; bank < kBanks; ++bank) {
        const XBAsyncWaveBankReader* open = mBankReaders[bank];
        XBAsyncWaveBankReader probe;
        if (!open && probe.Initialize(mSourcePaths[bank].CStr(), kBankTable[bank].mFirst, false, nullptr, nullptr)) {
            open = &probe;
        }
        if (open) {
            KQChannelLine(0, "AUDIO HEAP: bank ", bank, " \"", kBankTable[bank].mFile, "\": ", open->GetEntryCount(),
                          " entries");
        } else {
            KQChannelLine(0, "AUDIO HEAP: bank ", bank, " \"", kBankTable[bank].mFile, "\": not readable, no entries");
        }
    }
}

bool XBAudioHeapMgr::Initialize() {
    // A second call changes nothing and answers true, so the existing blocks and addresses stay
    // valid.
    if (!KQVERIFY(!mHeapPointer)) return true;
    mHeapPointer = new (std::nothrow) std::uint8_t[kHeapSize];
    if (!mHeapPointer) {
        KQASSERT(mHeapPointer);
        return false;
    }
    SetBankFileNames();

    auto* base = new (std::nothrow) XBAsyncWaveBankReader;
    std::uint32_t read = kHeapSize;
    // Bank 0 is read straight to the start of the heap, so its sounds need neither a load nor a
    // reference count.
    bool baseOk = base && base->Initialize(mSourcePaths[0].CStr(), kBankTable[0].mFirst, false, mHeapPointer, &read);
    if (!baseOk) {
        KQChannelLine(0, "AUDIO HEAP: the base bank ", mSourcePaths[0].CStr(), " cannot be read; its sounds stay silent");
        delete base;
        base = nullptr;
    }
    // Rounding bank 0's length up starts the first block on a 512-byte boundary. LoadSound and
    // AllocateBlock round their sizes as well, which keeps later blocks on such boundaries.
    // Without a base bank the whole heap goes to the list.
    const std::uint32_t used = base ? RoundUp(base->GetWaveDataLength(), kUnit) : 0;
    mFreeSize = kHeapSize - used;
    mBankReaders[0] = base;

    // The block list: one free, unowned block after bank 0's data.
    mBlocks = mBlockPool.Allocate();
    if (!KQVERIFY(mBlocks)) return false;
    *mBlocks = HeapBlock{};
    mBlocks->mOffset = used;
    mBlocks->mSize = kHeapSize - used;
    mLastCompact = Now();
    for (WaveReadRequest*& load : mLoadsInFlight) load = nullptr;
    // The block list already exists at this point, so anonymous blocks can still be allocated
    // after this false answer. The cache directory, the music bank and the streamed bank are not
    // set up.
    if (!baseOk) {
        NameBanks();
        return false;
    }

    plat::CreateDirectory(kCacheDirectory);
    plat::CopyFile(mSourcePaths[14].CStr(), mCachePaths[14].CStr(), false);
    mCachingState = -1;
    mBankReaders[14] = OpenBank(14, mCachePaths[14]);
    mBankReaders[15] = OpenBank(15, mCachePaths[15]);
    NameBanks();
    return true;
}

bool XBAudioHeapMgr::Update() {
    // The copy is stepped first, so a bank whose copy has just ended is open before the readers
    // are updated below.
    StepBankCaching();
    // Only banks 1 to 13 load sounds through requests; bank 0 is resident, and LoadSound refuses
    // 14 and 15.
    for (std::uint32_t bank = 1; bank <= 13; ++bank) {
        if (mBankReaders[bank]) mBankReaders[bank]->Update();
    }
    // A local file's read ends within milliseconds; a read that has not after a second is
    // left to later frames.
    for (std::uint32_t tries = 0; mWaitForLoads && tries < kLoadWaitTries && AnyLoadPending(); ++tries) {
        std::this_thread::sleep_for(std::chrono::microseconds(kLoadWaitMicroseconds));
        for (std::uint32_t bank = 1; bank <= 13; ++bank) {
            if (mBankReaders[bank]) mBankReaders[bank]->Update();
        }
    }
    // A slot is held until its read leaves the pending status. Status 0 makes the sound available,
    // and another value undoes the load through FailLoad.
    for (std::uint32_t slot = 0; slot < kMaxLoads; ++slot) {
        WaveReadRequest* load = mLoadsInFlight[slot];
        if (!load || load->mStatus == static_cast<std::uint32_t>(kE_PENDING)) continue;
        if (load->mStatus == 0) {
            load->mState = WaveReadRequest::kStateLoaded;
            mLoadsInFlight[slot] = nullptr;
        } else {
            FailLoad(slot);
        }
    }
    Compact(false, false);
    return true;
}

bool XBAudioHeapMgr::AnyLoadPending() const {
    for (const WaveReadRequest* load : mLoadsInFlight)
        if (load && load->mStatus == static_cast<std::uint32_t>(kE_PENDING)) return true;
    return false;
}

void XBAudioHeapMgr::FailLoad(std::uint32_t slot) {
    // A failed load gives back what it took: the entry is evicted, its block freed and its
    // reference dropped, so that no one plays data that was never read.
    WaveReadRequest* load = mLoadsInFlight[slot];
    mLoadsInFlight[slot] = nullptr;
    load->mState = WaveReadRequest::kStateFailed;
    const auto id = static_cast<std::int32_t>(load->mSoundID);
    if (!IsSoundId(id)) return;
    SoundCacheEntry& entry = mEntries[id];
    // The count is cleared outright, so references of callers that joined this load are dropped
    // too.
    entry.mRefCount = 0;
    entry.mReleaseTime = 0;
    entry.mOffset = 0;
    for (HeapBlock* block = mBlocks; block; block = block->mNext) {
        if (block->mOwner == id) {
            ReleaseBlock(block);
            break;
        }
    }
}

bool XBAudioHeapMgr::IsSoundAvailable(std::int32_t soundId) {
    const std::int32_t bank = LookupBank(soundId);
    if (bank == 0) return true;
    if (!IsSoundId(soundId)) return false;
    if (!mEntries[soundId].IsResident()) return false;
    // The entry counts as resident from the moment Allocate gives it a block, before its data has
    // arrived. A load still in its slot therefore has to answer false here.
    for (const WaveReadRequest* load : mLoadsInFlight) {
        if (load && static_cast<std::int32_t>(load->mSoundID) == soundId) return false;
    }
    return true;
}

// Takes a reference on a sound that is referenced, loading or cached. For a cached one, clearing
// the release time and marking the block used protects it from Compact and from eviction in
// Allocate. A sound that is not resident must go through LoadSound.
bool XBAudioHeapMgr::AddSoundReference(std::int32_t soundId) {
    if (LookupBank(soundId) == 0) return true;
    if (!IsSoundId(soundId)) {
        KQASSERT(IsSoundId(soundId));
        return false;
    }
    SoundCacheEntry& entry = mEntries[soundId];
    if (!entry.IsResident()) {
        KQASSERT(entry.IsResident());
        return false;
    }
    ++entry.mRefCount;
    entry.mReleaseTime = 0;
    MarkBlock(soundId, false);
    return true;
}

void XBAudioHeapMgr::ReleaseSound(std::int32_t soundId) {
    if (LookupBank(soundId) == 0) return;
    if (!IsSoundId(soundId) || !mEntries[soundId].IsReferenced()) {
        KQASSERT(IsSoundId(soundId) && mEntries[soundId].IsReferenced());
        return;
    }
    SoundCacheEntry& entry = mEntries[soundId];
    // The last release keeps the block's owner and records the time, so the data can be used again
    // without a read. With a count of 2, the first release only lowers it to 1 and the block stays
    // in use.
    if (--entry.mRefCount == 0) {
        entry.mReleaseTime = Now();
        MarkBlock(soundId, true);
    }
}

// Starts a read of the sound into a new block and takes the caller's first reference. The request
// is kept by pointer until Update or FailLoad clears its slot, so it must stay alive that long. A
// sound that is already available is refused; AddSoundReference is the way to share it.
bool XBAudioHeapMgr::LoadSound(WaveReadRequest* request) {
    if (!request) return false;
    const auto id = static_cast<std::int32_t>(request->mSoundID);
    if (IsSoundAvailable(id)) {
        KQASSERT(!IsSoundAvailable(id));
        return false;
    }
    // The whole table is searched before a slot is taken, because a load of the same sound may sit
    // behind an empty slot.
    std::int32_t empty = -1;
    for (std::uint32_t slot = 0; slot < kMaxLoads; ++slot) {
        WaveReadRequest* load = mLoadsInFlight[slot];
        if (load && static_cast<std::int32_t>(load->mSoundID) == id) {
            // Already loading: the caller joins that load.
            ++mEntries[id].mRefCount;
            mEntries[id].mReleaseTime = 0;
            // The joining request is not stored and its fields are not written; only the first
            // request follows the read.
            return true;
        }
        if (!load && empty < 0) empty = static_cast<std::int32_t>(slot);
    }
    if (empty < 0) {
        KQASSERT(empty >= 0);
        return false;
    }
    // Bank 0 was turned away above as available, so what passes this test is a bank from 1 to 13
    // with an entry in the table.
    const std::int32_t bank = LookupBank(id);
    if (bank < 0 || bank == 14 || bank == 15 || !IsSoundId(id)) {
        KQASSERT(bank >= 0 && bank != 14 && bank != 15);
        return false;
    }
    // A bank the data lacks or that is broken was named at the start: its sounds stay silent.
    XBAsyncWaveBankReader* reader = mBankReaders[bank];
    if (!reader) return false;
    const std::int32_t length = reader->GetEntryLength(static_cast<std::uint32_t>(id));
    if (length <= 0) {
        KQASSERT(length > 0);
        return false;
    }
    const std::uint32_t size = RoundUp(static_cast<std::uint32_t>(length), kUnit);
    void* address = nullptr;
    if (!Allocate(id, size, &address)) return false;
    // The request is filled in before the reader sees it. The pending status matters most, because
    // Update takes a status other than pending as the end of the read.
    request->mState = WaveReadRequest::kStateLoading;
    request->mDestination = address;
    request->mSize = size;
    request->mCompleted = 0;
    request->mStatus = static_cast<std::uint32_t>(kE_PENDING);
    if (!reader->RequestRead(request)) {
        KQASSERT(!"a sound's read was refused");
        // The refused request is put in the slot only so that FailLoad can free the block and the
        // reference that Allocate just took.
        mLoadsInFlight[empty] = request;
        FailLoad(static_cast<std::uint32_t>(empty));
        return false;
    }
    mLoadsInFlight[empty] = request;
    return true;
}

// Finds room in two passes: the first unowned free block that is large enough, then a cached
// sound's block. The size is used as given, so callers round it first. For a sound owner this also
// sets the entry's offset and adds a reference.
bool XBAudioHeapMgr::Allocate(std::int32_t owner, std::uint32_t size, void** address) {
    HeapBlock* chosen = nullptr;
    for (HeapBlock* block = mBlocks; block; block = block->mNext) {
        // The owner test keeps cached sounds out of the first pass, so none is evicted while an
        // unowned block fits.
        if (block->mFree && block->mOwner == -1 && block->mSize >= size) {
            chosen = block;
            break;
        }
    }
    if (!chosen) {
        // The free block holding the cached sound released longest ago.
        const std::uint64_t now = Now();
        std::uint64_t oldest = 0;
        for (HeapBlock* block = mBlocks; block; block = block->mNext) {
            if (!block->mFree || block->mSize < size || !IsSoundId(block->mOwner)) continue;
            const SoundCacheEntry& entry = mEntries[block->mOwner];
            if (!entry.IsCached() || entry.IsReferenced()) continue;
            const std::uint64_t age = now > entry.mReleaseTime ? now - entry.mReleaseTime : 0;
            // With the time at 500 and releases at 100 and 300, the ages are 400 and 200, so the
            // first is chosen. Equal ages keep the earlier block, and a sound released at this
            // very reading has age 0 and is not taken.
            if (age > oldest) {
                oldest = age;
                chosen = block;
            }
        }
        // The entry is cleared before the block gets its new owner; otherwise the old sound would
        // still look resident while its data is overwritten. A single cached block has to fit by
        // itself, as neighbours are not joined here.
        if (chosen) EvictEntry(chosen->mOwner);
    }
    if (!chosen) {
        KQChannelLine(0, "^^SOUND ALLOC FAILED: ", size);
        return false;
    }
    // Splits only when more than 8192 bytes would be left, to avoid small fragments. For a size of
    // 10240, a block of 20480 exceeds 18432 and leaves a rest of 10240, while a block of 16384 is
    // given whole. If the pool has no block for the rest, the whole block is given as well.
    if (chosen->mSize > size + kSplitAbove) {
        HeapBlock* rest = mBlockPool.Allocate();
        if (rest) {
            *rest = HeapBlock{};
            rest->mOffset = chosen->mOffset + size;
            rest->mSize = chosen->mSize - size;
            rest->mPrevious = chosen;
            rest->mNext = chosen->mNext;
            if (chosen->mNext) chosen->mNext->mPrevious = rest;
            chosen->mNext = rest;
            chosen->mSize = size;
        }
    }
    chosen->mFree = 0;
    chosen->mOwner = owner;
    if (IsSoundId(owner)) {
        mEntries[owner].mOffset = chosen->mOffset;
        ++mEntries[owner].mRefCount;
        mEntries[owner].mReleaseTime = 0;
    }
    if (address) *address = mHeapPointer + chosen->mOffset;
    return true;
}

void XBAudioHeapMgr::EvictEntry(std::int32_t soundId) {
    if (!IsSoundId(soundId)) return;
    SoundCacheEntry& entry = mEntries[soundId];
    // Evicting a referenced sound would let its block be reused under a playing voice.
    KQASSERT(!entry.mRefCount);
    entry.mOffset = 0;
    entry.mReleaseTime = 0;
}

// Changes only the free flag and keeps the owner. The search can stop at the first match because
// an owner holds one block at a time.
void XBAudioHeapMgr::MarkBlock(std::int32_t owner, bool free) {
    for (HeapBlock* block = mBlocks; block; block = block->mNext) {
        if (block->mOwner == owner) {
            block->mFree = free ? 1 : 0;
            return;
        }
    }
    KQASSERT(!"no heap block has this owner");
}

// Merges backwards first, then forwards. The block passed in may go back to the pool, so callers
// must go on with the returned one. Free but still owned neighbours are cached sounds and are not
// merged. For example, unowned free blocks of 512 and 2048 around a released 1024 become one block
// of 3584.
XBAudioHeapMgr::HeapBlock* XBAudioHeapMgr::ReleaseBlock(HeapBlock* block) {
    block->mOwner = -1;
    block->mFree = 1;
    HeapBlock* previous = block->mPrevious;
    if (previous && previous->mFree && previous->mOwner == -1) {
        previous->mSize += block->mSize;
        previous->mNext = block->mNext;
        if (block->mNext) block->mNext->mPrevious = previous;
        mBlockPool.Free(block);
        block = previous;
    }
    HeapBlock* next = block->mNext;
    if (next && next->mFree && next->mOwner == -1) {
        block->mSize += next->mSize;
        block->mNext = next->mNext;
        if (next->mNext) next->mNext->mPrevious = block;
        mBlockPool.Free(next);
    }
    return block;
}

// Evicts cached sounds that are old enough and joins free space; it never moves data, so addresses
// in use stay valid. Without force it does nothing until two seconds after the last pass. With
// purgeAll it evicts sounds of any age and answers the number of free blocks left, otherwise 0.
std::int32_t XBAudioHeapMgr::Compact(bool force, bool purgeAll) {
    const std::uint64_t now = Now();
    if (!force && now - mLastCompact < kCompactInterval) return 0;
    mLastCompact = now;
    for (HeapBlock* block = mBlocks; block; block = block->mNext) {
        if (!block->mFree) continue;
        // A free block owned by an anonymous handle has no entry to cache, so it is released at
        // once. Blocks that are already unowned pass through too, which merges the neighbours that
        // Allocate's splits left apart.
        bool released = block->mOwner == -1 || !IsSoundId(block->mOwner);
        if (!released) {
            SoundCacheEntry& entry = mEntries[block->mOwner];
            if (purgeAll && !entry.IsReferenced()) {
                EvictEntry(block->mOwner);
                released = true;
            } else if (entry.IsCached()) {
                KQASSERT(!entry.IsReferenced());
                // A sound stays for at least three seconds: released at 100000000, it is kept at
                // 129999999 and evicted at 130000000. As passes are spaced out, it may stay
                // somewhat longer.
                if (now - entry.mReleaseTime >= kCacheAge) {
                    EvictEntry(block->mOwner);
                    released = true;
                }
            }
        }
        // A released block merges with its free neighbours; the walk goes on from the
        // block that is left.
        if (released) block = ReleaseBlock(block);
    }
    std::int32_t freeBlocks = 0;
    if (purgeAll) {
        for (HeapBlock* block = mBlocks; block; block = block->mNext) {
            if (block->mFree && block->mOwner == -1) ++freeBlocks;
        }
    }
    return freeBlocks;
}

void XBAudioHeapMgr::DumpMemory() {
    std::uint32_t counts[4] = {};
    std::uint32_t sizes[4] = {};
    for (HeapBlock* block = mBlocks; block; block = block->mNext) {
        // Sorts each block into one of four kinds, in the order of the labels: 0 free and unowned,
        // 1 in use, 2 free with a cached sound, 3 free but still owned by an anonymous handle.
        const std::uint32_t kind = !block->mFree ? 1 : block->mOwner == -1 ? 0 : IsSoundId(block->mOwner) ? 2 : 3;
        ++counts[kind];
        sizes[kind] += block->mSize;
    }
    const char* labels[4] = {"&&&FREE: ", "&&&USED: ", "&&&ALLOC ", "&&&MEMBL "};
    KQChannelLine(0, "&&&&&&&&&&&&MEMORY DUMP&&&&&&&&&&&&&");
    for (std::uint32_t i = 0; i < 4; ++i) KQChannelLine(0, labels[i], counts[i], " BYTES: ", sizes[i] / 1024, " K");
    KQChannelLine(0, "&&&&&&&&&&&&MEMORY DUMP&&&&&&&&&&&&&");
}

bool XBAudioHeapMgr::IsHandleLive(std::int32_t handle) const {
    for (const HeapBlock* block = mBlocks; block; block = block->mNext) {
        if (block->mOwner == handle) return true;
    }
    return false;
}

std::int32_t XBAudioHeapMgr::AllocateBlock(std::uint32_t size, void** address) {
    // The next handle; after the end of the positive range the counter starts again at
    // 10000, and a handle still held is skipped.
    std::int32_t handle = 0;
    for (std::uint32_t tries = 0; tries < 1000000; ++tries) {
        // The counter moves before it is used, so the first handle of a new object is 10001, and
        // 10000 appears only after the wrap.
        mHandleCounter = mHandleCounter == 0x7FFFFFFF ? kFirstHandle : mHandleCounter + 1;
        if (!IsHandleLive(mHandleCounter)) {
            handle = mHandleCounter;
            break;
        }
    }
    // Handle 0 doubles as the failure answer, which is possible because real handles start at
    // 10000.
    if (handle != 0 && Allocate(handle, RoundUp(size, kUnit), address)) return handle;
    KQChannelLine(0, "^^^SOUND BLOCK ALLOC FAILED");
    if (address) *address = nullptr;
    return 0;
}

void XBAudioHeapMgr::FreeBlock(std::int32_t handle) {
    // Rejects sound ids, whose blocks are given back through ReleaseSound, as well as the 0 of a
    // failed allocation.
    if (handle < kSoundIds) {
        KQASSERT(handle >= kSoundIds);
        return;
    }
    MarkBlock(handle, true);
    // The forced pass releases the block now instead of at the next timed pass. It also evicts
    // cached sounds whose three seconds are over.
    Compact(true, false);
}

void XBAudioHeapMgr::GetHeap(void** base, std::uint32_t* size) {
    KQASSERT(mHeapPointer);
    if (base) *base = mHeapPointer;
    if (size) *size = kHeapSize;
}

bool XBAudioHeapMgr::GetWaveEntry(std::int32_t soundId, WAVEBANKENTRY& playData) {
    const std::int32_t bank = LookupBank(soundId);
    if (bank < 0) {
        KQASSERT(bank >= 0);
        return false;
    }
    const XBAsyncWaveBankReader* reader = mBankReaders[bank];
    // A closed or refused bank, or one with fewer entries than ids, answers no entry.
    if (!reader || !reader->HasEntry(static_cast<std::uint32_t>(soundId))) return false;
    const WAVEBANKENTRY* entry = reader->GetEntry(static_cast<std::uint32_t>(soundId));
    playData = *entry;
    // What the play offset means depends on the bank. Streamed banks need a position in their
    // file, so the start of the wave data is added. Banks 1 to 13 use the place of the sound's
    // block in the heap, which is meaningful only while the sound is resident. Bank 0 needs no
    // change, because its data begins at heap offset 0.
    if (bank == 14 || bank == 15) {
        playData.mPlayOffset += reader->GetWaveDataOffset();
    } else if (bank != 0) {
        playData.mPlayOffset = mEntries[soundId].mOffset;
    }
    return true;
}

std::int32_t XBAudioHeapMgr::GetBankIndex(std::int32_t soundId) {
    const std::int32_t bank = LookupBank(soundId);
    KQASSERT(bank >= 0);
    return bank;
}

const char* XBAudioHeapMgr::GetBankFileName(std::int32_t soundId) {
    const std::int32_t bank = LookupBank(soundId);
    if (bank < 0 || !mBankReaders[bank]) return nullptr;
    return mBankReaders[bank]->GetPath();
}

bool XBAudioHeapMgr::StartBankCaching() {
    // Only the idle state -1 starts a copy. A copy under way or finished is left alone, so
    // repeated calls do no harm.
    if (mCachingState != -1) return true;
    mFileCopier = new (std::nothrow) XBAsyncFileCopier;
    if (!mFileCopier) return true;
    mCachingState = 0;
    StepBankCaching();
    return true;
}

// Advances the copy of banks 1 and 2 by one step per call. In these two states the state number is
// also the number of the bank being copied, and the copier exists only while there is work left.
void XBAudioHeapMgr::StepBankCaching() {
    if (mCachingState == -1 || !mFileCopier) return;
    if (mCachingState == 1 || mCachingState == 2) {
        mFileCopier->Pump();
        if (!mFileCopier->IsDone()) return;
        const auto bank = static_cast<std::uint32_t>(mCachingState);
        if (!mBankReaders[bank]) {
            // A broken bank was named at the start; its sounds stay silent.
            mBankReaders[bank] = OpenBank(bank, mCachePaths[bank]);
        }
    }
    // The states run from 0 to 1 to 2 to 16. When bank 1's copy is done, the same call opens that
    // bank and begins bank 2's copy.
    mCachingState = mCachingState == 0 ? 1 : mCachingState == 1 ? 2 : kCachingFinished;
    if (mCachingState == 1 || mCachingState == 2) {
        const auto bank = static_cast<std::uint32_t>(mCachingState);
        if (!mFileCopier->Begin(mSourcePaths[bank].CStr(), mCachePaths[bank].CStr())) {
            KQASSERT(!"a bank's copy could not start");
            mCachingState = -1;
        }
    }
    // Deleting the copier also ends the loop in FinishBankCaching, which runs for as long as one
    // exists.
    if (mCachingState == kCachingFinished || mCachingState == -1) {
        delete mFileCopier;
        mFileCopier = nullptr;
    }
}

// Blocks until the background copy has ended, then copies the enabled speech banks and opens each
// enabled bank that is still closed. Banks 1 and 2 were handled by the background copy, so the
// direct copies begin at 3.
void XBAudioHeapMgr::FinishBankCaching() {
    StartBankCaching();
    while (mFileCopier) {
        // A chunk that fails ends the background copy; the banks then open from their
        // cache paths below, or not at all.
        if ((mCachingState == 1 || mCachingState == 2) && !mFileCopier->Pump()) {
            KQChannelLine(0, "AUDIO HEAP: the copy of bank ", mCachingState, " to the cache drive failed");
            delete mFileCopier;
            mFileCopier = nullptr;
            mCachingState = -1;
            break;
        }
        StepBankCaching();
    }
    for (std::uint32_t bank = 3; bank <= 13; ++bank) {
        if (mBankEnabled[bank]) plat::CopyFile(mSourcePaths[bank].CStr(), mCachePaths[bank].CStr(), false);
    }
    for (std::uint32_t bank = 1; bank <= 13; ++bank) {
        if (!mBankEnabled[bank] || mBankReaders[bank]) continue;
        // A broken bank was named at the start; its sounds stay silent.
        mBankReaders[bank] = OpenBank(bank, mCachePaths[bank]);
    }
    mBanksOpened = true;
}

void XBAudioHeapMgr::UnloadSpeechBank(std::int32_t bank) {
    if (bank < 3 || bank > 13) return;
    // Deleting a null reader is harmless, so a bank that was enabled but never opened can be
    // unloaded too. Clearing the flag keeps FinishBankCaching from opening it again until it is
    // enabled.
    delete mBankReaders[bank];
    mBankReaders[bank] = nullptr;
    mBankEnabled[bank] = 0;
}

bool XBAudioHeapMgr::UnloadSpeechBanks() {
    // The purge runs before the readers are deleted and leaves only sounds with references and
    // anonymous blocks in the heap. The count measures how broken up the free space is: 0, 1 or 2
    // free blocks answer true, 3 or more answer false.
    const std::int32_t freeBlocks = Compact(true, true);
    for (std::int32_t bank = 3; bank <= 13; ++bank) {
        if (mBankEnabled[bank]) UnloadSpeechBank(bank);
    }
    return freeBlocks < 3;
}

void XBAudioHeapMgr::EnableSpeechBank(std::int32_t bank) {
    // Before the banks have been opened, enabling only sets the flag, and FinishBankCaching does
    // the copy and the opening later. Numbers outside 3 to 13 change nothing and are logged.
    if (bank >= 3 && bank <= 13) {
        mBankEnabled[bank] = 1;
        // Once the mission's banks are open, a squad voice needed later opens at once.
        if (mBanksOpened && !mBankReaders[bank]) {
            plat::CopyFile(mSourcePaths[bank].CStr(), mCachePaths[bank].CStr(), false);
            mBankReaders[bank] = OpenBank(static_cast<std::uint32_t>(bank), mCachePaths[bank]);
        }
        return;
    }
    KQChannelLine(0, "AUDIO HEAP: VOICE IS NOT A KORRIN:  ", bank);
}
