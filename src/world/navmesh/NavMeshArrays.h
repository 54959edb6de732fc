// Growing the mesh's 16-bit arrays one element at a time without copying them on every
// append: the storage doubles (up to the 16-bit limit) when it is full.
#pragma once

#include <cstdint>

#include "core/containers/KQArray16.h"

// False when the array already holds 65535 elements or its storage could not grow.
template <typename T>
bool NavAppend(KQArray16<T>& array, T value) {
    const std::uint16_t size = array.Size();
    if (size == 0xFFFF) return false;
    if (size == array.Capacity()) {
        std::uint32_t grown = array.Capacity() < 4 ? 4u : array.Capacity() * 2u;
        if (grown > 0xFFFF) grown = 0xFFFF;
        if (!array.SetCapacity(static_cast<std::uint16_t>(grown))) return false;
    }
    if (!array.SetSize(static_cast<std::uint16_t>(size + 1))) return false;
    array[size] = static_cast<T&&>(value);
    return true;
}

// Removes element index, moving the later ones down.
template <typename T>
void NavErase(KQArray16<T>& array, std::uint16_t index) {
    const std::uint16_t size = array.Size();
    if (index >= size) return;
    for (std::uint16_t i = index; i + 1 < size; ++i) array[i] = static_cast<T&&>(array[static_cast<std::uint16_t>(i + 1)]);
    array.SetSize(static_cast<std::uint16_t>(size - 1));
}

template <typename T>
bool NavContains(const KQArray16<T>& array, const T& value) {
    for (const T& held : array) {
        if (held == value) return true;
    }
    return false;
}
