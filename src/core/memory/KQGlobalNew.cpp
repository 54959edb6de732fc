// The program's global operator new and delete, every form: each block goes through the
// memory tracker and is counted under the current memory type. Each new hands on its own
// return address, by which the tracker tells the program's requests from a library's. This file is linked into
// every program as an object of its own (see cmake/TavrinTargets.cmake), never picked
// from the archive, so no program can end up with the runtime's operators instead.
#include <cstddef>
#include <new>

#include "core/memory/KQXMemTracker.h"

namespace {

constexpr std::size_t kDefaultAlignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

// The throwing forms: a refused request has had its one call of the new handler and
// must not hand a null block to a constructor; the tracker throws, so that each operator
// reaches it by a tail call.
void* NewOrThrow(std::size_t size, std::size_t alignment, const void* caller) {
    return KQXMemTracker::NewBlockOrThrow(size, alignment, caller);
}

// The nothrow forms: a new handler may itself throw std::bad_alloc, which must not
// leave a noexcept function.
void* NewOrNull(std::size_t size, std::size_t alignment, const void* caller) noexcept {
    try {
        return KQXMemTracker::NewBlock(size, alignment, caller);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return NewOrThrow(size, kDefaultAlignment, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return NewOrThrow(size, kDefaultAlignment, __builtin_return_address(0)); }
void* operator new(std::size_t size, std::align_val_t alignment) {
    return NewOrThrow(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return NewOrThrow(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NewOrNull(size, kDefaultAlignment, __builtin_return_address(0));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return NewOrNull(size, kDefaultAlignment, __builtin_return_address(0));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewOrNull(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewOrNull(size, static_cast<std::size_t>(alignment), __builtin_return_address(0));
}

void operator delete(void* block) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete[](void* block) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete(void* block, std::size_t) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete[](void* block, std::size_t) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete(void* block, std::align_val_t) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete[](void* block, std::align_val_t) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { KQXMemTracker::DeleteBlock(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    KQXMemTracker::DeleteBlock(block);
}
