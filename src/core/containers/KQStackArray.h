// KQStackArray: a stack kept in a KQArray whose last element is the top.
// Pop and Top on an empty stack assert; Pop then leaves its argument untouched.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/containers/KQArray.h"
#include "core/debug/KQAssert.h"

template <typename T>
class KQStackArray {
public:
    void Push(const T& value) {
        if (mStackArray.count < mStackArray.slots.Size()) {
            mStackArray.slots.Ptr()[mStackArray.count++] = value;
            return;
        }
        if (mStackArray.slots.Add(value) != kKQInvalidIndex) ++mStackArray.count;
    }

    // Copies the top into value and removes it; false when the stack was empty.
    bool Pop(T& value) {
        const std::int64_t newSize = static_cast<std::int64_t>(mStackArray.Size()) - 1;
        if (!KQVERIFY(newSize >= 0)) return false;
        T& top = mStackArray.slots.Ptr()[--mStackArray.count];
        value = top;
        if constexpr (!std::is_trivially_destructible_v<T>) top = T{};
        return true;
    }

    // The top element (a scratch element, after the assertion, when empty).
    T& Top() {
        KQASSERT(mStackArray.Size() > 0);
        const std::uint32_t size = mStackArray.Size();
        return size > 0 ? mStackArray.slots.Ptr()[size - 1] : mStackArray.slots[mStackArray.slots.Size()];
    }

    std::uint32_t Size() const { return mStackArray.Size(); }

private:
    // The array keeps the slots of popped elements, so that pushing again reuses them without
    // resizing it: only the count of elements in the stack moves.
    struct Storage {
        KQArray<T> slots;
        std::uint32_t count = 0;
        std::uint32_t Size() const { return count; }
    };
    Storage mStackArray;
};
