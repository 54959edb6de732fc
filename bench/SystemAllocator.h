// SystemAllocator: the C library's heap for the standard-library counterparts, so that they
// allocate as in a program without our memory tracker (the benchmark programs replace the
// global operator new with the tracker's, which every std::allocator would pay for).
#pragma once

#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace bench {

template <typename T>
struct SystemAllocator {
    using value_type = T;

    SystemAllocator() = default;
    template <typename U>
    SystemAllocator(const SystemAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (void* block = std::malloc(count * sizeof(T))) return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }

    template <typename U>
    bool operator==(const SystemAllocator<U>&) const noexcept {
        return true;
    }
};

template <typename T>
using SystemVector = std::vector<T, SystemAllocator<T>>;
template <typename Key, typename Value>
using SystemMap = std::map<Key, Value, std::less<Key>, SystemAllocator<std::pair<const Key, Value>>>;
using SystemString = std::basic_string<char, std::char_traits<char>, SystemAllocator<char>>;

// One object on the C library's heap, made and destroyed as new and delete would.
template <typename T>
T* SystemNew() {
    return new (SystemAllocator<T>().allocate(1)) T();
}
template <typename T>
void SystemDelete(T* object) {
    object->~T();
    SystemAllocator<T>().deallocate(object, 1);
}

}  // namespace bench
