// The program's allocation hooks for the system libraries' own blocks: every block is
// counted by the performance counters (by allocator and by resource category) and by
// the memory tracker. Safe to call from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// A request above 64 MiB, or one the heap cannot serve, is a fatal out-of-memory error.
void* XMemAlloc(std::size_t size, std::uint32_t attributes);
void XMemFree(void* address, std::uint32_t attributes);
// The block's size as the default allocator reports it.
std::size_t XMemSize(void* address, std::uint32_t attributes);

// The memory counter of an allocator id (bits 16-23 of the attribute word).
std::int32_t XMemAllocatorCounter(std::uint32_t allocatorId);
