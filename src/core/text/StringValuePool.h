// The pool of StringValue records of one width: a KQMemoryPool that also counts the
// records in use (taken minus returned). Records in the pool are in the empty state;
// those of the initial blocks are built when first taken.
#pragma once

#include <cstdint>

#include "core/containers/KQMemoryPool.h"
#include "core/text/KQStringStorage.h"

template <typename Char>
class StringValuePool : public KQMemoryPool<StringValue<Char>> {
public:
    using Base = KQMemoryPool<StringValue<Char>>;

    StringValuePool(std::int32_t blockSize, std::int32_t initialBlocks, std::int32_t growBlockCount, const char* name)
        : Base(typename Base::BuildOnFirstUse{}, blockSize, initialBlocks, growBlockCount, name) {}

    StringValue<Char>* Allocate() {
        StringValue<Char>* value = Base::Allocate();
        if (value) ++mNumInUse;
        return value;
    }
    void Free(StringValue<Char>* value) {
        if (!value) return;
        --mNumInUse;
        Base::Free(value);
    }

    std::int32_t GetNumInUse() const { return mNumInUse; }

private:
    std::int32_t mNumInUse = 0;
};
