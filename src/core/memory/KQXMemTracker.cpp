#include "core/memory/KQXMemTracker.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "platform/kernel/KernelDebug.h"
#include "platform/kernel/KernelMemory.h"

// The library's definition, which a program's own replaces.
[[gnu::weak]] std::uint32_t KQXMemTrackerTableSlots() { return KQXMemTracker::kAllocationTableSlots; }

std::atomic<KQXMemTracker*> KQXMemTracker::mInstance{nullptr};
std::uintptr_t KQXMemTracker::mProgramLow = 0;
std::uintptr_t KQXMemTracker::mProgramSpan = ~std::uintptr_t(0);

namespace {

constexpr const char* kTypeNames[kNumMemoryTypes] = {
    "Error",           "TotalMemory",          "OverheadMemory",    "TotalAlignmentMemory",
    "GenericMemory",   "MemoryTracking",       "GlobalMemory",      "RenderInitMemory",
    "DisplayMgrInitMemory", "StringMemory",    "SoundMemory",       "AIStructsMemory",
    "CharacterMotionMemory", "FontMemory",     "UIMemory",          "MapMemory",
    "CharacterMemory", "VehicleMemory",        "EffectMemory",      "MoviePlayerMemory",
    "ReferenceMap",    "UIXMemory",            "MissionMemory",     "Reserved1",
    "Reserved2",       "Reserved3",            "Reserved4"};

// This thread holds the tracker's lock and is changing its table (kInTracker), or is
// making the singleton (kCreating). Nothing done then allocates; should something ever
// do, its block comes straight from the heap rather than re-entering the half-done
// update. One word for both, so that every new and delete tests them in one read.
constexpr std::uint8_t kInTracker = 1u << 0;
constexpr std::uint8_t kCreating = 1u << 1;
thread_local std::uint8_t tInside = 0;
// This thread is reporting one of the tracker's assertions; the report allocates, and
// those allocations must not report again.
thread_local bool tReporting = false;

// The singleton is made on the first allocation, before any static constructor of ours
// may have run, so this lock must need no construction.
constinit std::mutex gCreateLock;

bool IsValidType(std::int32_t type) { return type >= 0 && type < kNumMemoryTypes; }

// Reports one assertion of the tracker at its own site, with the once-only policy.
void ReportAt(std::atomic<bool>& fired, std::int32_t line, const char* condition) {
    if (fired.load(std::memory_order_relaxed) && gAssertOnlyOnce) return;
    fired.store(true, std::memory_order_relaxed);
    KQAssertFailed(__FILE__, line, condition);
}

// The one way the tracker holds its lock, to change its table and counters or to read
// them: it marks the thread as inside the tracker for as long.
class TrackerUpdate {
public:
    explicit TrackerUpdate(KQSpinLock& lock) : mLock(lock) {
        mLock.Enter();
        tInside |= kInTracker;
    }
    ~TrackerUpdate() {
        tInside &= static_cast<std::uint8_t>(~kInTracker);
        mLock.Leave();
    }
    TrackerUpdate(const TrackerUpdate&) = delete;
    TrackerUpdate& operator=(const TrackerUpdate&) = delete;

private:
    KQSpinLock& mLock;
};

}  // namespace

// Assertions found while the lock is held are reported after it is released (a report
// writes to a channel, and that allocates): the update answers them as these bits, so
// that the common case carries one zero word out of the lock and makes no call.
namespace {
constexpr std::uint32_t kReportOverhead = 1u << 0;
constexpr std::uint32_t kReportTotal = 1u << 1;
constexpr std::uint32_t kReportType = 1u << 2;
constexpr std::uint32_t kReportTableFull = 1u << 3;
}  // namespace

KQXMemTracker* KQXMemTracker::Instance() {
    KQXMemTracker* tracker = mInstance.load(std::memory_order_acquire);
    return tracker ? tracker : Create();
}

KQXMemTracker* KQXMemTracker::Create() {
    std::lock_guard<std::mutex> guard(gCreateLock);
    KQXMemTracker* tracker = mInstance.load(std::memory_order_acquire);
    if (tracker) return tracker;

    // The first back-trace loads the unwinder; load it now, outside every lock.
    plat::PrepareStackBackTrace();

    tInside |= kCreating;
    FindProgramImage();
    void* memory = plat::HeapAlloc(sizeof(KQXMemTracker));
    if (memory) tracker = new (memory) KQXMemTracker(KQXMemTrackerTableSlots());
    tInside &= static_cast<std::uint8_t>(~kCreating);
    mInstance.store(tracker, std::memory_order_release);
    return tracker;
}

void KQXMemTracker::FindProgramImage() {
    // The module walk visits the main program first; it allocates nothing. A span that
    // ends at address 0 is taken as none found.
    plat::WalkModules(
        [](const plat::ModuleInfo& module, void*) {
            if (module.base + module.size != 0) {
                mProgramLow = module.base;
                mProgramSpan = module.size;
            }
            return false;
        },
        nullptr);
}

// One unsigned comparison: an address below the image wraps round far above its span.
inline bool KQXMemTracker::IsProgramAddress(const void* address) {
    return reinterpret_cast<std::uintptr_t>(address) - mProgramLow < mProgramSpan;
}

void KQXMemTracker::SetInstance(KQXMemTracker* tracker) { mInstance.store(tracker, std::memory_order_release); }

void KQXMemTracker::Destroy() {
    KQXMemTracker* tracker = mInstance.exchange(nullptr, std::memory_order_acq_rel);
    if (!tracker) return;
    tracker->~KQXMemTracker();
    plat::HeapFree(tracker);
}

const char* KQXMemTracker::GetTypeName(std::int32_t type) { return IsValidType(type) ? kTypeNames[type] : ""; }

KQXMemTracker::KQXMemTracker(std::uint32_t tableSlots) {
    using Table = KQNumericHash<AllocationData>;
    if (void* memory = plat::HeapAlloc(sizeof(Table)))
        mAllocationTable = new (memory) Table(kEmptyKey, AllocationData{}, tableSlots, kFirstTableSlots);

    // The tracker's own cost shows under "MemoryTracking" from the start: the table
    // object, its keys and its records (all the slots it may grow to), all entered
    // under the table's address.
    if (mAllocationTable) {
        const std::uint32_t slots = mAllocationTable->GetSize();
        mCurrentType.store(kMemoryTracking, std::memory_order_relaxed);
        RecordXMemAlloc(mAllocationTable, static_cast<std::uint32_t>(sizeof(Table)));
        RecordXMemAlloc(mAllocationTable, static_cast<std::uint32_t>(slots * sizeof(Table::Key)));
        RecordXMemAlloc(mAllocationTable, static_cast<std::uint32_t>(slots * (Table::kBytesPerSlot - sizeof(Table::Key))));
    }
    mCurrentType.store(kGlobalMemory, std::memory_order_relaxed);
}

KQXMemTracker::~KQXMemTracker() {
    plat::HeapFree(mStacks);
    if (mAllocationTable) {
        mAllocationTable->~KQNumericHash<AllocationData>();
        plat::HeapFree(mAllocationTable);
    }
}

// The table's home slot is the key modulo its size, so the key must spread addresses
// evenly: blocks of one size are made at a fixed stride, and raw addresses would pile
// up in long probe runs. Multiplying by an odd constant and swapping the halves mixes
// every address bit into the low bits, and is one-to-one, so a key still names exactly
// one address. The one address that turns into the empty key is odd and outside the
// 48-bit address space, so no block can have it.
namespace {
constexpr std::uint64_t kKeyMultiplier = 0x9E3779B97F4A7C15ull;

constexpr std::uint64_t InverseOf(std::uint64_t odd) {
    std::uint64_t inverse = odd;  // Newton's iteration doubles the correct low bits each step
    for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
    return inverse;
}
constexpr std::uint64_t kAddressOfEmptyKey = ~std::uint64_t(0) * InverseOf(kKeyMultiplier);
static_assert(kKeyMultiplier * InverseOf(kKeyMultiplier) == 1);
static_assert((kAddressOfEmptyKey & 1) != 0, "a block address must never turn into the empty key");
static_assert((kAddressOfEmptyKey >> 47) != 0 && (kAddressOfEmptyKey >> 47) != 0x1FFFF,
              "a block address must never turn into the empty key");
}  // namespace

inline KQXMemTracker::Key KQXMemTracker::KeyOf(const void* address) {
    const std::uint64_t mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)) * kKeyMultiplier;
    return (mixed >> 32) | (mixed << 32);
}

// Every counter rises and falls here: by one block of `bytes`. CountOut answers whether
// the counter held the bytes it gives up (the caller reports when not).
__attribute__((always_inline)) inline void KQXMemTracker::CountIn(MemoryTrack& track, std::uint32_t bytes) {
    track.mExclusiveMemory += bytes;
    track.mNumAllocations += 1;
}

__attribute__((always_inline)) inline bool KQXMemTracker::CountOut(MemoryTrack& track, std::uint32_t bytes) {
    const bool held = track.mExclusiveMemory >= bytes;
    track.mExclusiveMemory -= bytes;
    track.mNumAllocations -= 1;
    return held;
}

// Under the lock: enters the block and counts it under "TotalMemory" and the current
// type; answers the reports it raises. A block the full table cannot take is counted
// as untracked only, so that its free later balances.
__attribute__((always_inline)) inline std::uint32_t KQXMemTracker::AddBlock(Key key, std::uint32_t size, std::uint32_t stack, bool trackLeak) {
    AllocationData data;
    data.mSize = size;
    data.mKQXMemTrackType = mCurrentType.load(std::memory_order_relaxed);
    data.mStack = stack;
    data.mTrackLeak = trackLeak;
    const std::uint32_t i = mAllocationTable ? mAllocationTable->Insert(key, data)
                                             : KQNumericHash<AllocationData>::kInvalidArrayIndex;
    if (i == KQNumericHash<AllocationData>::kInvalidArrayIndex) [[unlikely]] {
        ReleaseStack(stack);
        ++mNumUntracked;
        return kReportTableFull;
    }
    CountIn(mMemoryTrackList[kTotalMemory], data.mSize);
    CountIn(mMemoryTrackList[data.mKQXMemTrackType], data.mSize);
    return 0;
}

// Under the lock: takes the block out of the table and its counters; answers the
// reports it raises. An address the table does not hold is first taken as one of the
// untracked blocks; otherwise it is an unmatched free and lowers the block counts of
// "TotalMemory" and "Error".
__attribute__((always_inline)) inline std::uint32_t KQXMemTracker::RemoveBlock(Key key) {
    AllocationData data;
    const bool found = mAllocationTable && mAllocationTable->Remove(key, data);
    if (!found) [[unlikely]] {
        if (mNumUntracked > 0) {
            --mNumUntracked;
            return 0;
        }
    } else if (data.mStack != AllocationData::kNoStack) [[unlikely]] {
        ReleaseStack(data.mStack);
    }
    std::uint32_t reports = 0;
    if (!CountOut(mMemoryTrackList[kTotalMemory], data.mSize)) [[unlikely]] reports |= kReportTotal;
    if (!CountOut(mMemoryTrackList[data.mKQXMemTrackType], data.mSize)) [[unlikely]] reports |= kReportType;
    return reports;
}

// The one way a block is entered: under the lock, its overhead counted and the block
// entered (with a leak stack when stack is given); then what the entry raised is reported.
__attribute__((always_inline)) inline void* KQXMemTracker::Enter(void* block, std::size_t size, std::uint32_t overhead, const LeakStack* stack) {
    const std::uint32_t bytes = static_cast<std::uint32_t>(size) + overhead;
    const Key key = KeyOf(block);
    std::uint32_t reports;
    {
        TrackerUpdate update(mLock);
        CountIn(mMemoryTrackList[kOverheadMemory], overhead);
        reports = AddBlock(key, bytes, stack ? TakeStack(*stack) : AllocationData::kNoStack, stack != nullptr);
    }
    if (reports != 0) [[unlikely]] Report(reports);
    return block;
}

// Records a block fresh from the heap with its overhead; a block of code outside the
// program and one made while leak tracking is on are recorded out of line.
__attribute__((always_inline)) inline void* KQXMemTracker::Record(void* block, std::size_t size, bool untracked) {
    if (untracked) [[unlikely]] return RecordUntracked(block);
    constexpr auto overhead = static_cast<std::uint32_t>(plat::kHeapBlockOverhead);
    if (mTrackLeaks.load(std::memory_order_relaxed)) [[unlikely]] return RecordTrackingLeak(block, size, overhead);
    return Enter(block, size, overhead, nullptr);
}

// Record for a block made while leak tracking is on: it also keeps the ten return
// addresses above the allocation.
__attribute__((noinline)) void* KQXMemTracker::RecordTrackingLeak(void* block, std::size_t size,
                                                                  std::uint32_t overhead) {
    LeakStack stack;
    CaptureStack(stack, 3);  // this function and Allocate
    return Enter(block, size, overhead, &stack);
}

// A block that code outside the program asked for counts only its overhead and the
// untracked number, as a block a full table refused.
__attribute__((noinline)) void* KQXMemTracker::RecordUntracked(void* block) {
    const std::uint32_t overhead = static_cast<std::uint32_t>(plat::HeapOverhead(block));
    TrackerUpdate update(mLock);
    CountIn(mMemoryTrackList[kOverheadMemory], overhead);
    ++mNumUntracked;
    return block;
}

// The one path of every new: Allocate's and NewBlock's.
__attribute__((always_inline)) inline void* KQXMemTracker::AllocateBlock(std::size_t size, std::size_t alignment, bool untracked) {
    void* block = nullptr;
    if (size > kMaxAllocationSize) [[unlikely]] {
        KQASSERT(false && "Allocation request exceeds total physical memory on Xbox");
    } else if (alignment != 0) [[unlikely]] {
        block = plat::HeapAllocAligned(size, alignment);
    } else {
        block = plat::HeapAlloc(size);
    }
    if (!block) [[unlikely]] return Refuse();
    return Record(block, size, untracked);
}

void* KQXMemTracker::Allocate(std::size_t size) { return AllocateBlock(size, 0, false); }

void* KQXMemTracker::AllocateAligned(std::size_t size, std::size_t alignment) {
    return AllocateBlock(size, alignment, false);
}

// A request that got no block: the runtime's out-of-memory handler has one call, and
// the answer is null.
__attribute__((noinline, cold)) void* KQXMemTracker::Refuse() {
    if (std::new_handler handler = std::get_new_handler()) handler();
    return nullptr;
}

void KQXMemTracker::Free(void* block) { FreeBlock(block); }

// The one path of every delete: Free's and DeleteBlock's.
__attribute__((always_inline)) inline void KQXMemTracker::FreeBlock(void* block) noexcept {
    if (!block) return;
    constexpr auto overhead = static_cast<std::uint32_t>(plat::kHeapBlockOverhead);
    const Key key = KeyOf(block);
    std::uint32_t reports;
    {
        TrackerUpdate update(mLock);
        reports = CountOut(mMemoryTrackList[kOverheadMemory], overhead) ? 0 : kReportOverhead;
        reports |= RemoveBlock(key);
    }
    if (reports != 0) [[unlikely]] Report(reports);
    plat::HeapFree(block);
}

// What the global operators call. A thread inside the tracker's own bookkeeping, or one
// that comes before the singleton is made, is served by the heap directly.
template <bool kThrows>
__attribute__((always_inline)) inline void* KQXMemTracker::NewFrom(std::size_t size, std::size_t alignment, const void* caller) {
    const bool aligned = alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    KQXMemTracker* tracker = tInside != 0 ? nullptr : Instance();
    void* block = nullptr;
    if (!tracker) [[unlikely]] {
        block = aligned ? plat::HeapAllocAligned(size, alignment) : plat::HeapAlloc(size);
    } else {
        block = tracker->AllocateBlock(size, aligned ? alignment : 0, !IsProgramAddress(caller));
    }
    // A refused request of a throwing new has had its one call of the new handler and
    // must not hand a null block to a constructor.
    if constexpr (kThrows) {
        if (!block) [[unlikely]] throw std::bad_alloc();
    }
    return block;
}

void* KQXMemTracker::NewBlock(std::size_t size, std::size_t alignment, const void* caller) {
    return NewFrom<false>(size, alignment, caller);
}

void* KQXMemTracker::NewBlockOrThrow(std::size_t size, std::size_t alignment, const void* caller) {
    return NewFrom<true>(size, alignment, caller);
}

void KQXMemTracker::DeleteBlock(void* block) noexcept {
    if (!block) return;
    KQXMemTracker* tracker = tInside != 0 ? nullptr : mInstance.load(std::memory_order_acquire);
    if (tracker) [[likely]] return tracker->FreeBlock(block);
    plat::HeapFree(block);
}

void KQXMemTracker::RecordXMemAlloc(const void* address, std::uint32_t size) {
    if (tInside & kInTracker) return;
    const bool trackLeak = mTrackLeaks.load(std::memory_order_relaxed);
    LeakStack stack;
    if (trackLeak) CaptureStack(stack, 2);
    const Key key = KeyOf(address);
    std::uint32_t reports;
    {
        TrackerUpdate update(mLock);
        reports = AddBlock(key, size, trackLeak ? TakeStack(stack) : AllocationData::kNoStack, trackLeak);
    }
    if (reports != 0) [[unlikely]] Report(reports);
}

void KQXMemTracker::RecordXMemFree(const void* address) {
    if (tInside & kInTracker) return;
    const Key key = KeyOf(address);
    std::uint32_t reports;
    {
        TrackerUpdate update(mLock);
        reports = RemoveBlock(key);
    }
    if (reports != 0) [[unlikely]] Report(reports);
}

// Up to ten return addresses, innermost first, from the caller of the tracker's entry
// point up. skip counts the frames of the tracker itself, this function included.
// Only blocks marked for leak tracking are given a stack: the leak report is its one
// reader, and a back-trace costs some two hundred times the heap call it describes.
__attribute__((noinline)) void KQXMemTracker::CaptureStack(LeakStack& stack, int skip) {
    constexpr int kMaxSkip = 3;
    if (skip < 0 || skip > kMaxSkip) skip = kMaxSkip;
    for (std::uintptr_t& frame : stack.mFrames) frame = 0;
    void* frames[AllocationData::kStackDepth + kMaxSkip] = {};
    const int captured = plat::CaptureStackBackTrace(frames, AllocationData::kStackDepth + skip);
    for (int i = skip, n = 0; i < captured && n < AllocationData::kStackDepth && frames[i]; ++i, ++n)
        stack.mFrames[n] = reinterpret_cast<std::uintptr_t>(frames[i]);
}

std::uint32_t KQXMemTracker::TakeStack(const LeakStack& stack) {
    std::uint32_t index = AllocationData::kNoStack;
    if (mFreeStack != AllocationData::kNoStack) {
        index = mFreeStack;
        mFreeStack = static_cast<std::uint32_t>(mStacks[index - 1].mFrames[0]);
    } else if (mStacksTaken < mNumStacks) {
        index = ++mStacksTaken;
    } else {
        return AllocationData::kNoStack;
    }
    mStacks[index - 1] = stack;
    return index;
}

void KQXMemTracker::ReleaseStack(std::uint32_t index) {
    if (index == AllocationData::kNoStack || index > mStacksTaken) return;
    mStacks[index - 1].mFrames[0] = mFreeStack;
    mFreeStack = index;
}

__attribute__((noinline, cold)) void KQXMemTracker::Report(std::uint32_t reports) {
    // The flags first: the thread's reporting mark is read only when there is a report.
    if (reports == 0 || tReporting) return;
    tReporting = true;
    static std::atomic<bool> overheadFired{false}, totalFired{false}, typeFired{false};
    if ((reports & kReportOverhead))
        ReportAt(overheadFired, __LINE__, "mMemoryTrackList[ kOverheadMemory ].mExclusiveMemory >= heapEntry.cbOverhead");
    if ((reports & kReportTotal))
        ReportAt(totalFired, __LINE__, "mMemoryTrackList[ kTotalMemory ].mExclusiveMemory >= allocationData.mSize");
    if ((reports & kReportType))
        ReportAt(typeFired, __LINE__,
                 "mMemoryTrackList[ allocationData.mKQXMemTrackType ].mExclusiveMemory >= allocationData.mSize");
    // A full table is reported once, whatever the assertion policy: from then on every
    // allocation would find it full.
    if ((reports & kReportTableFull) && !mTableFullReported.exchange(true))
        KQAssertFailed(__FILE__, __LINE__, "i != kInvalidArrayIndex");
    tReporting = false;
}

void KQXMemTracker::SetCurrentType(std::int32_t type) {
    if (!KQVERIFY(IsValidType(type))) return;
    mCurrentType.store(type, std::memory_order_relaxed);
}

std::uint32_t KQXMemTracker::GetExclusiveMemory(std::int32_t type) const {
    if (!IsValidType(type)) return 0;
    TrackerUpdate update(mLock);
    return mMemoryTrackList[type].mExclusiveMemory;
}

std::uint32_t KQXMemTracker::GetNumAllocations(std::int32_t type) const {
    if (!IsValidType(type)) return 0;
    TrackerUpdate update(mLock);
    return mMemoryTrackList[type].mNumAllocations;
}

std::uint32_t KQXMemTracker::GetNumUntracked() const {
    TrackerUpdate update(mLock);
    return mNumUntracked;
}

void KQXMemTracker::SetTrackLeaks(bool trackLeaks) {
    if (trackLeaks) {
        TrackerUpdate update(mLock);
        const std::uint32_t slots = mAllocationTable ? mAllocationTable->GetSize() : 0;
        if (!mStacks && slots > 0) {
            // Pages of the heap block are only touched as stacks are taken.
            // Stack numbers are 23 bits wide in a table record.
            const std::uint32_t count = slots < (1u << 23) - 1 ? slots : (1u << 23) - 1;
            mStacks = static_cast<LeakStack*>(plat::HeapAlloc(sizeof(LeakStack) * count));
            mNumStacks = mStacks ? count : 0;
        }
    }
    mTrackLeaks.store(trackLeaks, std::memory_order_relaxed);
}

bool KQXMemTracker::GetTrackLeaks() const { return mTrackLeaks.load(std::memory_order_relaxed); }

void KQXMemTracker::DumpResults() const {
    // Writing allocates and so moves the counters: report them as they were on entry.
    MemoryTrack list[kNumMemoryTypes];
    {
        TrackerUpdate update(mLock);
        for (int i = 0; i < kNumMemoryTypes; ++i) list[i] = mMemoryTrackList[i];
    }
    char line[256];
    KQWriteChannel0("\n");
    KQWriteChannel0("    ------- begin KQXMemTracker::DumpResults() begin -------- \n");
    KQWriteChannel0("\n");

    plat::MemoryStatus status;
    plat::GetMemoryStatus(status);
    const std::uint64_t used = status.usedPhysical;
    std::snprintf(line, sizeof line, "Main: Total Pysical Memory: %llu\n", static_cast<unsigned long long>(status.totalPhysical));
    KQWriteChannel0(line);
    std::snprintf(line, sizeof line, "Main: Used memory: %llu\n", static_cast<unsigned long long>(used));
    KQWriteChannel0(line);
    KQWriteChannel0("\n");

    for (int i = 0; i < kNumMemoryTypes; ++i) {
        std::snprintf(line, sizeof line, "  %u %s    %u allocations\n", list[i].mExclusiveMemory, kTypeNames[i],
                      list[i].mNumAllocations);
        KQWriteChannel0(line);
    }

    KQWriteChannel0("\n");
    std::snprintf(line, sizeof line, "Difference between used memory and allocated memory %lld\n",
                  static_cast<long long>(used) - static_cast<long long>(list[kTotalMemory].mExclusiveMemory));
    KQWriteChannel0(line);
    KQWriteChannel0("\n");
    KQWriteChannel0("    ------- end KQXMemTracker::DumpResults() end -------- \n");
    KQWriteChannel0("\n");
}

void KQXMemTracker::DumpLeakResults() const {
    KQWriteChannel0("\n");
    KQWriteChannel0("    ------- begin KQXMemTracker::DumpLeakResults() begin -------- \n");
    KQWriteChannel0("\n");
    KQDumpModules();
    KQWriteChannel0("\n");
    KQWriteChannel0("  -size(bytes)-   -type-  -stack- \n");
    KQWriteChannel0("\n");

    // One slot at a time under the lock: writing a line allocates, which needs the lock.
    std::uint64_t totalLeaked = 0;
    const std::uint32_t slots = mAllocationTable ? mAllocationTable->GetSize() : 0;
    char line[512];
    for (std::uint32_t i = 0; i < slots; ++i) {
        AllocationData data;
        LeakStack stack = {};
        {
            TrackerUpdate update(mLock);
            data = mAllocationTable->GetValueAt(i);
            if (data.mTrackLeak && data.mStack != AllocationData::kNoStack && data.mStack <= mStacksTaken)
                stack = mStacks[data.mStack - 1];
        }
        if (!data.mTrackLeak) continue;
        totalLeaked += data.mSize;
        int len = std::snprintf(line, sizeof line, "%u %s Stack [0x%08llx", data.mSize, GetTypeName(data.mKQXMemTrackType),
                                static_cast<unsigned long long>(stack.mFrames[0]));
        for (int s = 1; s < AllocationData::kStackDepth; ++s)
            len += std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len), ", 0x%08llx",
                                 static_cast<unsigned long long>(stack.mFrames[s]));
        std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len), "]\n");
        KQWriteChannel0(line);
    }

    std::snprintf(line, sizeof line, "%llu bytes of leaked memory\n", static_cast<unsigned long long>(totalLeaked));
    KQWriteChannel0(line);
    KQWriteChannel0("\n");
    KQWriteChannel0("\n");
    KQWriteChannel0("    ------- end KQXMemTracker::DumpLeakResults() end -------- \n");
    KQWriteChannel0("\n");
}

MemoryTagScope::MemoryTagScope(std::int32_t type) {
    KQXMemTracker* tracker = KQXMemTracker::Instance();
    mPreviousType = tracker ? tracker->GetCurrentType() : kGlobalMemory;
    if (tracker) tracker->SetCurrentType(type);
}

MemoryTagScope::~MemoryTagScope() {
    if (KQXMemTracker* tracker = KQXMemTracker::Instance()) tracker->SetCurrentType(mPreviousType);
}
