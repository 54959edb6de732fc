// KQUIArrays: appending to the interface's 16-bit counted arrays. The storage grows by
// doubling (up to the 16-bit limit), so a table built one entry at a time stays linear.
#pragma once

#include <cstdint>
#include <utility>

#include "core/containers/KQArray16.h"

// Appends value and answers its index; -1 (nothing appended) when the array is full or its
// storage could not grow.
template <typename T, typename V>
std::int32_t KQAppend(KQArray16<T>& array, V&& value) {
    if (array.Size() == 0xFFFF) return -1;
    if (array.Size() == array.Capacity()) {
        const std::uint32_t grown = array.Capacity() < 8 ? 8u : array.Capacity() * 2u;
        if (!array.SetCapacity(static_cast<std::uint16_t>(grown > 0xFFFFu ? 0xFFFFu : grown))) return -1;
    }
    const std::uint16_t index = array.Size();
    if (!array.SetSize(static_cast<std::uint16_t>(index + 1))) return -1;
    array[index] = std::forward<V>(value);
    return index;
}
