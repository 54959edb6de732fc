// The pool of StringValue records of one width. It counts the records in use
// (taken minus returned); records in the pool are always in the empty state.
#pragma once

#include <cstdint>
#include <vector>

#include "core/text/KQStringStorage.h"

// ---- TEMPORARY SEAM: a plain block pool until KQMemoryPool is available. ----
template <typename Char>
class StringValuePool {
public:
    StringValuePool(std::int32_t blockSize, std::int32_t initialBlocks, std::int32_t growBlockCount, const char* name)
        : mBlockSize(blockSize), mGrowBlockCount(growBlockCount), mName(name) {
        ExtendPool(initialBlocks);
    }
    ~StringValuePool() {
        for (Item* block : mBlocks) delete[] block;
    }
    StringValuePool(const StringValuePool&) = delete;
    StringValuePool& operator=(const StringValuePool&) = delete;

    StringValue<Char>* Allocate() {
        if (!mFreeList) ExtendPool(mGrowBlockCount);
        Item* item = mFreeList;
        mFreeList = item->mNext;
        item->mNext = nullptr;
        ++mNumInUse;
        return &item->mValue;
    }
    void Free(StringValue<Char>* value) {
        Item* item = reinterpret_cast<Item*>(value);
        item->mNext = mFreeList;
        mFreeList = item;
        --mNumInUse;
    }
    std::int32_t GetNumberAllocatedBlocks() const { return static_cast<std::int32_t>(mBlocks.size()); }
    std::int32_t GetNumInUse() const { return mNumInUse; }
    const char* GetName() const { return mName; }

private:
    struct Item {
        StringValue<Char> mValue;
        Item* mNext = nullptr;
    };
    void ExtendPool(std::int32_t n) {
        for (std::int32_t b = 0; b < n; ++b) {
            Item* block = new Item[static_cast<std::size_t>(mBlockSize)];
            mBlocks.push_back(block);
            for (std::int32_t i = 0; i < mBlockSize; ++i) {
                block[i].mNext = mFreeList;
                mFreeList = &block[i];
            }
        }
    }
    std::int32_t mBlockSize;
    std::int32_t mGrowBlockCount;
    const char* mName;
    std::vector<Item*> mBlocks;
    Item* mFreeList = nullptr;
    std::int32_t mNumInUse = 0;
};
// ---- END TEMPORARY SEAM ----
