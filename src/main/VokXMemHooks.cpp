/*
 * Wraps the platform's default heap calls so that each block handed out or given back is also
 * booked in the performance counters and the memory tracker. The attribute word picks both the
 * alignment and the counters, so a block must be freed with the word it was allocated with. The
 * heap call comes first on both paths, and a failed allocation is not booked.
 */
#include "main/VokXMemHooks.h"

#include "core/debug/KQAssert.h"
#include "core/debug/KQFatalError.h"
#include "core/memory/KQXMemTracker.h"
#include "frame/perf/TavPerfCounters.h"
#include "platform/kernel/KernelDebug.h"
#include "platform/kernel/KernelXMem.h"

namespace {

constexpr std::size_t kMaxXMemAllocation = 0x4000000;  // the console's whole memory
constexpr std::uint32_t XALLOC_MEMTYPE_PHYSICAL = plat::kXAllocMemTypePhysical;

// The attribute word's fields under the names the assertions print.
struct Attributes {
    std::uint32_t dwHeapTracksAttributes;
    std::uint32_t dwMemoryType;
};

// Never returns 0, because the callers divide by the result; an unknown code counts as an
// alignment of 1, which adds no padding.
std::size_t AlignmentOf(std::uint32_t attributes) {
    const std::size_t alignment = plat::XAllocAlignment(attributes);
    if (alignment != 0) return alignment;
    KQASSERT(false);  // an alignment code the heap does not know
    return 1;
}

// Moves the counters up for an allocation and down for a free; without a counter object it does
// nothing. Sizes are rounded up to the alignment first: 100 bytes at 16 become 112, of which 12
// are waste.
void Book(std::uint32_t attributes, std::size_t size, bool allocate) {
    TavPerfCounters* counters = TavPerfCounters::Get();
    if (!counters) return;
    const std::size_t alignment = AlignmentOf(attributes);
    const std::size_t aligned = (size + alignment - 1) / alignment * alignment;
    const auto waste = static_cast<std::int32_t>(aligned - size);
    const auto bytes = static_cast<std::int32_t>(aligned);
    const plat::XAllocAttributes a = plat::DecodeXAllocAttributes(attributes);
    auto change = [&](std::int32_t counter, std::int32_t amount) {
        if (allocate) {
            counters->Add(counter, amount);
        } else {
            counters->Subtract(counter, amount);
        }
    };
    // The same bytes go into several counters, each a different view of the block, so adding the
    // views together would count it more than once. The total already includes the waste.
    change(kPerfCounter_AlignmentBytes, waste);
    change(kPerfCounter_TotalBytes, bytes);
    change(kPerfCounter_AllocationCount, 1);
    change(a.memoryType == plat::kXAllocMemTypePhysical ? kPerfCounter_PhysicalBytes : kPerfCounter_HeapBytes, bytes);
    change(XMemAllocatorCounter(a.allocatorId), bytes);
    change(counters->GetAllocationCategory(), bytes);
}

}  // namespace

std::int32_t XMemAllocatorCounter(std::uint32_t allocatorId) {
    if (allocatorId == 0) return 6;
    if (allocatorId == 127) return 7;
    // Maps 128 to 142 onto counters 8 to 22, between the fixed ones on either side. An id in a
    // gap, such as 143, falls through to the error counter.
    if (allocatorId >= 128 && allocatorId <= 142) return static_cast<std::int32_t>(allocatorId) - 120;
    if (allocatorId == 191) return 23;
    if (allocatorId == 192) return 24;
    if (allocatorId == 255) return 25;
    return kPerfCounter_Error;
}

void* XMemAlloc(std::size_t size, std::uint32_t dwAllocAttributes) {
    // A request of exactly the limit still goes to the heap. Whatever passes fits the 32-bit casts
    // further down.
    if (size > kMaxXMemAllocation) {
        // The message prints a signed int, so larger sizes are capped: 3000000000 shows as
        // 2147483647.
        KQError(kFatalError_OutOfMemory, "Allocation request for %d bytes exceeds total physical memory on Xbox",
                static_cast<int>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size));
        return nullptr;
    }
    const plat::XAllocAttributes decoded = plat::DecodeXAllocAttributes(dwAllocAttributes);
    const Attributes attributes{decoded.heapTracksAttributes, decoded.memoryType};
    const Attributes* pAttributes = &attributes;
    KQASSERT(dwAllocAttributes);
    // Physical memory must not be marked as having its attributes tracked by the heap.
    KQASSERT(!( ( pAttributes->dwHeapTracksAttributes ) && ( pAttributes->dwMemoryType == XALLOC_MEMTYPE_PHYSICAL ) ));

    void* address = plat::XMemAllocDefault(size, dwAllocAttributes);
    if (!address) {
        KQError(kFatalError_OutOfMemory, "XMemAlloc: Could not allocate memory request for %d bytes.", static_cast<int>(size));
        return nullptr;
    }
    Book(dwAllocAttributes, size, true);
    const std::size_t alignment = AlignmentOf(dwAllocAttributes);
    // The tracker gets the rounded size, the same figure Book adds to the byte counters.
    const std::size_t aligned = (size + alignment - 1) / alignment * alignment;
    KQXMemTracker::Instance()->RecordXMemAlloc(address, static_cast<std::uint32_t>(aligned));
    return address;
}

void XMemFree(void* pBaseAddress, std::uint32_t dwAllocAttributes) {
    if (!pBaseAddress) plat::RuntimeAssert("NULL != pBaseAddress", __FILE__, __LINE__);
    if (!dwAllocAttributes) plat::RuntimeAssert("dwAllocAttributes", __FILE__, __LINE__);
    // A null address is reported above and then dropped, with neither heap nor counters touched.
    if (!pBaseAddress) return;
    // Must be asked before the free, while the heap still knows the block; Book needs the size
    // afterwards.
    const std::size_t size = XMemSize(pBaseAddress, dwAllocAttributes);
    plat::XMemFreeDefault(pBaseAddress, dwAllocAttributes);
    Book(dwAllocAttributes, size, false);
    KQXMemTracker::Instance()->RecordXMemFree(pBaseAddress);
}

std::size_t XMemSize(void* address, std::uint32_t attributes) { return plat::XMemSizeDefault(address, attributes); }
