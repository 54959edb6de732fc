// KQStackArray: a stack kept in a KQArray whose last element is the top.
// Pop and Top on an empty stack assert; Pop then leaves its argument untouched.
#pragma once

#include <cstdint>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"

template <typename T>
class KQStackArray {
public:
    void Push(const T& value) { mStackArray.Add(value); }

    // Copies the top into value and removes it; false when the stack was empty.
    bool Pop(T& value) {
        std::int64_t newSize = static_cast<std::int64_t>(mStackArray.Size()) - 1;
        if (!KQVERIFY(newSize >= 0)) return false;
        value = mStackArray[static_cast<std::uint32_t>(newSize)];
        mStackArray.Resize(static_cast<std::uint32_t>(newSize));
        return true;
    }

    // The top element (a scratch element, after the assertion, when empty).
    T& Top() {
        KQASSERT(mStackArray.Size() > 0);
        return mStackArray[mStackArray.Size() - 1];
    }

    std::uint32_t Size() const { return mStackArray.Size(); }

private:
    KQArray<T> mStackArray;
};
