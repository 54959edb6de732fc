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
        ExtendPool(initialBlocks);
        LinkFreeList();
    }

    ~KQMemoryPool() {
        for (std::uint32_t i = 0; i < mBlocks.Size(); ++i) delete[] mBlocks[i];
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
        ExtendPool(initialBlocks);
        LinkFreeList();
    }

    // An item from the free list, growing the pool when it is empty. Null, after an
    // assertion, when no item can be had (pool never initialised, grow count 0 with
    // every item in use, or no memory for a new block).
    T* Allocate() {
        if (!mFreeList) ExtendPool(mGrowBlockCount);
        if (!KQVERIFY(mFreeList != NULL)) return nullptr;
        Item* item = mFreeList;
        mFreeList = item->mNext;
        item->mNext = nullptr;
        // Freed items lie anywhere: fetch the next one's link while the caller works.
        __builtin_prefetch(mFreeList, 1);
        return &item->mObject;
    }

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
            Item* newArray = new (std::nothrow) Item[static_cast<std::size_t>(mBlockSize)];
            if (!KQVERIFY(newArray != NULL)) {
                mBlocks.Resize(i);
                break;
            }
            mBlocks[i] = newArray;
            for (std::int32_t j = 0; j < mBlockSize; ++j) {
                newArray[j].mNext = mFreeList;
                mFreeList = &newArray[j];
            }
        }
        if (KQIsMemoryLogOn()) {
            char label[kNameSize + 96];
            std::snprintf(label, sizeof label, "KQMemoryPool::ExtendPool %s to %u at %u total bytes", mName,
                          GetNumberAllocatedBlocks(), GetTotalBytes());
            KQWriteMemoryLogLine(label);
        }
    }

    // Makes every item free again, in address order from the first block.
    void LinkFreeList() {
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
};
