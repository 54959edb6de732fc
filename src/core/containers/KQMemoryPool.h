// KQMemoryPool: a named pool of items handed out from blocks through a free list. Items are
// built with their block and destroyed with the pool, never by Allocate or Free; main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"
#include "core/memory/KQMemoryLog.h"
#include "core/memory/KQReservedBlock.h"

template <typename T>
class KQMemoryPool {
public:
    // One pooled object and its free-list link; the object comes first, so a pointer
    // to the item is a pointer to the object.
    class Item {
    public:
        T& GetObject() { return mObject; }
        Item* GetNext() const { return mNext; }
        void SetNext(Item* next) { mNext = next; }

    private:
        friend class KQMemoryPool;
        T mObject{};
        Item* mNext = nullptr;
    };

    static constexpr std::size_t kNameSize = 64;

    KQMemoryPool() : mBlocks(1) { mName[0] = '\0'; }

    KQMemoryPool(std::int32_t blockSize, std::int32_t initialBlocks, std::int32_t growBlockCount, const char* name = nullptr)
        : mBlockSize(blockSize), mGrowBlockCount(growBlockCount), mBlocks(1) {
        SetName(name);
        AddInitialBlocks(initialBlocks);
    }

    // For a pool of items whose construction nobody watches (plain records): the items
    // of the initial blocks are built when first handed out, so that their memory is
    // not touched before it is used (the initial blocks are one reserved run, see
    // KQReservedBlock.h). Everything else is as above.
    struct BuildOnFirstUse {};
    KQMemoryPool(BuildOnFirstUse, std::int32_t blockSize, std::int32_t initialBlocks, std::int32_t growBlockCount,
                 const char* name = nullptr)
        : mBlockSize(blockSize), mGrowBlockCount(growBlockCount), mBlocks(1), mBuildOnFirstUse(true) {
        SetName(name);
        AddInitialBlocks(initialBlocks);
    }

    // A pool made at compile time, for one that exists before any constructor runs: as the
    // default-constructed pool, Init makes it usable.
    struct Unset {};
    constexpr explicit KQMemoryPool(Unset) : mBlocks(typename KQArray<Item*>::Blank{}), mName{} {}

    ~KQMemoryPool() {
        for (std::uint32_t i = 0; i < mBlocks.Size(); ++i) {
            Item* block = mBlocks[i];
            // Of the initial blocks only the items handed out so far were built.
            const std::uint64_t first = static_cast<std::uint64_t>(i) * static_cast<std::uint64_t>(mBlockSize);
            std::uint64_t built = static_cast<std::uint64_t>(mBlockSize);
            if (i < mLazyBlocks) built = mLazyBuilt > first ? (mLazyBuilt - first < built ? mLazyBuilt - first : built) : 0;
            for (std::uint64_t j = 0; j < built; ++j) block[j].~Item();
            if (!mInitialRun || i >= mLazyBlocks) FreeBlock(block);
        }
        KQFreeReserved(mInitialRun, mInitialRunBytes);
        mBlocks.Clear();
    }

    KQMemoryPool(const KQMemoryPool&) = delete;
    KQMemoryPool& operator=(const KQMemoryPool&) = delete;

    // Second step of a default-constructed pool. A pool is initialised once: a second
    // call asserts and changes nothing, so items already handed out stay handed out.
    void Init(std::int32_t blockSize, std::int32_t initialBlocks, std::int32_t growBlockCount, const char* name = nullptr) {
        if (!KQVERIFY(mBlockSize == 0)) return;
        SetName(name);
        mBlockSize = blockSize;
        mGrowBlockCount = growBlockCount;
        mFreeList = nullptr;
        AddInitialBlocks(initialBlocks);
    }

    // An item from the free list, growing the pool when it is empty. Null, after an
    // assertion, when no item can be had (pool never initialised, grow count 0 with
    // every item in use, or no memory for a new block).
    // The free list's head is taken inline; the rest is out of line.
    T* Allocate() {
        if (mFreeList) [[likely]]
            return TakeFreeItem();
        return AllocateWhenDry();
    }

    // The free list's head, or null when the list is empty; nothing else is tried (a
    // caller with its own way of making the pool usable goes on to Allocate).
    T* TakeFree() { return mFreeList ? TakeFreeItem() : nullptr; }

    // Puts an item back at the front of the free list (last in, first out). Null is ignored.
    void Free(T* object) {
        if (!object) return;
        Item* item = reinterpret_cast<Item*>(object);
        item->mNext = mFreeList;
        mFreeList = item;
    }

    // Adds n blocks; their items go on the front of the free list, so the last item
    // of the last new block is handed out first. Writes a memory-log line.
    void ExtendPool(std::int32_t n) {
        if (n <= 0) return;
        if (!KQVERIFY(mBlockSize > 0)) return;
        const std::uint32_t oldCount = mBlocks.Size();
        if (!mBlocks.SetSize(oldCount + static_cast<std::uint32_t>(n))) return;
        for (std::uint32_t i = oldCount; i < mBlocks.Size(); ++i) {
            Item* newArray = NewBlock();
            if (!KQVERIFY(newArray != NULL)) {
                mBlocks.Resize(i);
                break;
            }
            mBlocks[i] = newArray;
            for (std::int32_t j = 0; j < mBlockSize; ++j) {
                new (&newArray[j]) Item;
                newArray[j].mNext = mFreeList;
                mFreeList = &newArray[j];
            }
        }
        WriteExtendLine();
    }

    // Makes every item free again, in address order from the first block.
    void LinkFreeList() {
        // Every item is built and on the list from here on.
        while (mLazyBuilt < mLazyItems) new (InitialItemAt(mLazyBuilt++)) Item;
        mLazyCursor = mLazyItems;
        Item* next = nullptr;
        for (std::uint32_t b = mBlocks.Size(); b-- > 0;) {
            Item* block = mBlocks[b];
            for (std::int32_t j = mBlockSize; j-- > 0;) {
                block[j].mNext = next;
                next = &block[j];
            }
        }
        mFreeList = next;
    }

    std::uint32_t GetNumberAllocatedBlocks() const { return mBlocks.Size(); }

    // Bytes of pooled objects (the links not counted); saturates at 32 bits.
    std::uint32_t GetTotalBytes() const {
        std::uint64_t total = static_cast<std::uint64_t>(mBlocks.Size()) * static_cast<std::uint64_t>(mBlockSize > 0 ? mBlockSize : 0) * sizeof(T);
        return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
    }

    // The first item of the first block (null, after the assertion, without blocks).
    Item* GetFirstItem() {
        if (!KQVERIFY(GetNumberAllocatedBlocks() > 0)) return nullptr;
        return mBlocks[0];
    }

    const char* GetName() const { return mName; }
    std::int32_t GetBlockSize() const { return mBlockSize; }
    std::int32_t GetGrowBlockCount() const { return mGrowBlockCount; }

private:
    static constexpr bool kOverAligned = alignof(Item) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;

    // Blocks are raw memory for mBlockSize items; the items are built in place.
    Item* NewBlock() const {
        const std::size_t bytes = sizeof(Item) * static_cast<std::size_t>(mBlockSize);
        if constexpr (kOverAligned) {
            return static_cast<Item*>(::operator new[](bytes, std::align_val_t{alignof(Item)}, std::nothrow));
        } else {
            return static_cast<Item*>(::operator new[](bytes, std::nothrow));
        }
    }
    static void FreeBlock(Item* block) {
        if constexpr (kOverAligned) {
            ::operator delete[](block, std::align_val_t{alignof(Item)});
        } else {
            ::operator delete[](block);
        }
    }

    // The blocks made with the pool, their items free in address order. Built on first
    // use, their items are handed out in address order after the free list runs dry,
    // each built then.
    void AddInitialBlocks(std::int32_t n) {
        if (!mBuildOnFirstUse) {
            ExtendPool(n);
            LinkFreeList();
            return;
        }
        if (n <= 0 || !KQVERIFY(mBlockSize > 0)) return;
        if (!mBlocks.SetSize(static_cast<std::uint32_t>(n))) return;
        // The blocks side by side in one reserved run (for items of new's alignment),
        // else each block from the heap.
        const std::size_t blockBytes = sizeof(Item) * static_cast<std::size_t>(mBlockSize);
        if (!kOverAligned) {
            mInitialRunBytes = blockBytes * static_cast<std::size_t>(n);
            mInitialRun = static_cast<std::byte*>(KQAllocateReserved(mInitialRunBytes));
            if (!mInitialRun) mInitialRunBytes = 0;
        }
        for (std::uint32_t i = 0; i < mBlocks.Size(); ++i) {
            Item* block = mInitialRun ? reinterpret_cast<Item*>(mInitialRun + i * blockBytes) : NewBlock();
            if (!KQVERIFY(block != NULL)) {
                mBlocks.Resize(i);
                break;
            }
            mBlocks[i] = block;
        }
        mLazyBlocks = mBlocks.Size();
        mLazyItems = static_cast<std::uint64_t>(mLazyBlocks) * static_cast<std::uint64_t>(mBlockSize);
        WriteExtendLine();
    }

    T* TakeFreeItem() {
        Item* item = mFreeList;
        Item* next = item->mNext;
        mFreeList = next;
        item->mNext = nullptr;
        return &item->mObject;
    }

    // The free list is empty. The initial blocks' items never handed out follow it, in
    // address order; each is built when it is first handed out, so its memory is first
    // touched then. After them the pool grows.
    [[gnu::noinline]] T* AllocateWhenDry() {
        if (mLazyCursor < mLazyItems) return TakeInitialItem();
        ExtendPool(mGrowBlockCount);
        if (!KQVERIFY(mFreeList != NULL)) return nullptr;
        return TakeFreeItem();
    }

    Item* InitialItemAt(std::uint64_t index) const {
        const std::uint64_t blockSize = static_cast<std::uint64_t>(mBlockSize);
        return mBlocks.Get(static_cast<std::uint32_t>(index / blockSize)) + index % blockSize;
    }

    T* TakeInitialItem() {
        Item* item = InitialItemAt(mLazyCursor);
        if (mLazyCursor >= mLazyBuilt) {
            new (item) Item;
            mLazyBuilt = mLazyCursor + 1;
        }
        ++mLazyCursor;
        item->mNext = nullptr;
        return &item->mObject;
    }

    void WriteExtendLine() const {
        if (KQIsMemoryLogOn()) {
            char label[kNameSize + 96];
            std::snprintf(label, sizeof label, "KQMemoryPool::ExtendPool %s to %u at %u total bytes", mName,
                          GetNumberAllocatedBlocks(), GetTotalBytes());
            KQWriteMemoryLogLine(label);
        }
    }

    void SetName(const char* name) {
        std::size_t i = 0;
        for (; name && name[i] != '\0' && i < kNameSize - 1; ++i) mName[i] = name[i];
        mName[i] = '\0';
    }

    std::int32_t mBlockSize = 0;
    std::int32_t mGrowBlockCount = 0;
    Item* mFreeList = nullptr;
    // One entry per block, in the order the blocks were made; each block is one
    // heap array of mBlockSize items.
    KQArray<Item*> mBlocks;
    char mName[kNameSize];
    // The initial blocks (the first mLazyBlocks) and their mLazyItems items: those before
    // mLazyCursor have been handed out at least once, those before mLazyBuilt are built.
    bool mBuildOnFirstUse = false;
    std::uint32_t mLazyBlocks = 0;
    std::uint64_t mLazyItems = 0;
    std::uint64_t mLazyCursor = 0;
    std::uint64_t mLazyBuilt = 0;
    // The initial blocks' run (null when each is a heap block of its own) and its bytes.
    std::byte* mInitialRun = nullptr;
    std::size_t mInitialRunBytes = 0;
};
