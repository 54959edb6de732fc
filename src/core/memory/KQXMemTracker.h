// KQXMemTracker: counts every live heap block (all operator new forms and the platform's
// allocation hooks) by memory type; MemoryTagScope sets the type. Thread-safe; never uses new.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/memory/KQNumericHash.h"
#include "core/memory/KQSpinLock.h"

// The memory types. The number is what MemoryTagScope takes; GetTypeName the report text.
enum KQXMemTrackType : std::int32_t {
    kErrorMemory = 0,           // "Error": frees of addresses the tracker does not know
    kTotalMemory = 1,           // every tracked block
    kOverheadMemory = 2,        // the heap's bookkeeping beside each block of new
    kTotalAlignmentMemory = 3,
    kGenericMemory = 4,
    kMemoryTracking = 5,        // the tracker's own table
    kGlobalMemory = 6,          // the type while no scope has changed it
    kRenderInitMemory = 7,
    kDisplayMgrInitMemory = 8,
    kStringMemory = 9,
    kSoundMemory = 10,
    kAIStructsMemory = 11,
    kCharacterMotionMemory = 12,
    kFontMemory = 13,
    kUIMemory = 14,
    kMapMemory = 15,
    kCharacterMemory = 16,
    kVehicleMemory = 17,
    kEffectMemory = 18,
    kMoviePlayerMemory = 19,
    kReferenceMap = 20,
    kUIXMemory = 21,
    kMissionMemory = 22,
    kReserved1 = 23,
    kReserved2 = 24,
    kReserved3 = 25,
    kReserved4 = 26,
    kNumMemoryTypes = 27
};

// One live block: the bytes counted for it, its type, whether leak tracking was on when
// it was made and, for such a block, which of the tracker's leak stacks holds the ten
// return addresses above the allocation (innermost first, unused entries 0).
// Eight bytes, so that the table's 131,072 slots take 2.5 MB rather than 3.5 MB: the
// type, the stack number (at most the table's size) and the flag share one word.
struct AllocationData {
    static constexpr int kStackDepth = 10;
    static constexpr std::uint32_t kNoStack = 0;  // stacks are numbered from 1
    std::uint32_t mSize = 0;
    std::int32_t mKQXMemTrackType : 8 = kErrorMemory;
    std::uint32_t mStack : 23 = kNoStack;
    bool mTrackLeak : 1 = false;
};
static_assert(sizeof(AllocationData) == 8);

// The slots the process's tracker table may grow to: KQXMemTracker::kAllocationTableSlots,
// sized for the game's own live blocks, unless the program defines this function itself
// (its definition takes the place of the library's). A test program that keeps more blocks
// live than the game ever does, such as the play tests holding whole traces, sizes its
// table so. It is called once, as the first allocation makes the tracker.
std::uint32_t KQXMemTrackerTableSlots();

class KQXMemTracker {
public:
    struct MemoryTrack {
        std::uint32_t mNumAllocations;   // live blocks
        std::uint32_t mExclusiveMemory;  // their bytes
    };

    static constexpr std::uint32_t kAllocationTableSlots = 131072;
    // The table starts with this many of its slots in use and doubles them as it fills:
    // the game keeps a few thousand blocks live, and slots it never uses are pages never
    // touched.
    static constexpr std::uint32_t kFirstTableSlots = 1024;
    static constexpr KQNumericHash<AllocationData>::Key kEmptyKey = ~KQNumericHash<AllocationData>::Key(0);
    // Requests above this are refused: more than the whole machine the game was made for.
    static constexpr std::size_t kMaxAllocationSize = 64000000;

    // The process's tracker, made from the process heap on the first call, with a table of
    // KQXMemTrackerTableSlots().
    static KQXMemTracker* Instance();
    // Replace the singleton pointer / destroy the singleton; nothing in the game calls them.
    static void SetInstance(KQXMemTracker* tracker);
    static void Destroy();

    // What the global operator new and delete call: the singleton's Allocate (or
    // AllocateAligned above the default alignment) and Free. A thread that is inside the
    // tracker's own bookkeeping is served from the heap directly, so the tracker never
    // recurses into itself. caller is the return address of the operator new: a block
    // asked for by code outside the program's own image (a shared library, such as the
    // GL driver's shader compiler, whose C++ also reaches our operator new) is handed
    // out and counted as untracked, without a report, so the driver cannot fill the
    // table that is sized for the game's own blocks.
    static void* NewBlock(std::size_t size, std::size_t alignment, const void* caller);
    // NewBlock that throws std::bad_alloc where NewBlock answers null: the throwing
    // operator new's whole work, so that it reaches it by a tail call.
    static void* NewBlockOrThrow(std::size_t size, std::size_t alignment, const void* caller);
    static void DeleteBlock(void* block) noexcept;

    // The printed name of a memory type ("" outside 0 to 26).
    static const char* GetTypeName(std::int32_t type);

    // A tracker whose table has up to tableSlots slots, set aside in whole pages; its own
    // table is recorded under "MemoryTracking" at once. Instance() makes the standard one.
    explicit KQXMemTracker(std::uint32_t tableSlots = kAllocationTableSlots);
    ~KQXMemTracker();
    KQXMemTracker(const KQXMemTracker&) = delete;
    KQXMemTracker& operator=(const KQXMemTracker&) = delete;

    // A counted heap block. A request above kMaxAllocationSize asserts and is refused;
    // when no block can be had the runtime's new handler is called once and null is
    // answered. AllocateAligned takes a power-of-two alignment.
    void* Allocate(std::size_t size);
    void* AllocateAligned(std::size_t size, std::size_t alignment);
    // Takes back a block of Allocate; null does nothing.
    void Free(void* block);

    // Records a block somebody else allocated, under the current type, and forgets it.
    void RecordXMemAlloc(const void* address, std::uint32_t size);
    void RecordXMemFree(const void* address);

    // The current memory type is process-wide, not per thread.
    std::int32_t GetCurrentType() const { return mCurrentType.load(std::memory_order_relaxed); }
    // Asserts and keeps the current type when type is not one of the 27.
    void SetCurrentType(std::int32_t type);

    // The two counters of a type (0 outside 0 to 26).
    std::uint32_t GetExclusiveMemory(std::int32_t type) const;
    std::uint32_t GetNumAllocations(std::int32_t type) const;

    // Blocks that could not be entered in a full table, or that code outside the program
    // asked for, and are still live; they are in no type's counters.
    std::uint32_t GetNumUntracked() const;

    // Whether new blocks are marked for DumpLeakResults. Turning it on the first time
    // makes the room for their stacks (one per table slot, taken as blocks need them).
    void SetTrackLeaks(bool trackLeaks);
    bool GetTrackLeaks() const;

    // The allocation table, for walking all slots (GetSize, GetValueAt). Unlocked: read
    // it only while no other thread allocates.
    const KQNumericHash<AllocationData>* GetAllocationTable() const { return mAllocationTable; }

    // The counters of every type, and the blocks marked for leak tracking, on channel 0.
    void DumpResults() const;
    void DumpLeakResults() const;

private:
    using Key = KQNumericHash<AllocationData>::Key;
    struct LeakStack {
        std::uintptr_t mFrames[AllocationData::kStackDepth];
    };

    static Key KeyOf(const void* address);

    static KQXMemTracker* Create();
    // NewBlock's work, throwing for a refused request when kThrows.
    template <bool kThrows>
    static void* NewFrom(std::size_t size, std::size_t alignment, const void* caller);

    // The one path of a new (an alignment of 0 asks for the heap's own) and of a delete;
    // the rare cases (a block of code outside the program, leak tracking, a refusal, a
    // report) leave them for functions out of line.
    void* AllocateBlock(std::size_t size, std::size_t alignment, bool untracked);
    void FreeBlock(void* block) noexcept;
    static void* Refuse();
    void* Record(void* block, std::size_t size, bool untracked);
    void* RecordTrackingLeak(void* block, std::size_t size, std::uint32_t overhead);
    void* RecordUntracked(void* block);
    void* Enter(void* block, std::size_t size, std::uint32_t overhead, const LeakStack* stack);
    // Whether address lies in the program's own image (its main executable's segments).
    static bool IsProgramAddress(const void* address);
    static void FindProgramImage();
    // Under the lock: the table and counter updates of one block; each answers the
    // assertions it raised, as bits for Report.
    std::uint32_t AddBlock(Key key, std::uint32_t size, std::uint32_t stack, bool trackLeak);
    std::uint32_t RemoveBlock(Key key);
    static void CountIn(MemoryTrack& track, std::uint32_t bytes);
    static bool CountOut(MemoryTrack& track, std::uint32_t bytes);
    static void CaptureStack(LeakStack& stack, int skip);
    // Under the lock: a stack slot holding `stack` for a new block (kNoStack when there
    // is no room), and giving one back.
    std::uint32_t TakeStack(const LeakStack& stack);
    void ReleaseStack(std::uint32_t index);
    void Report(std::uint32_t reports);

    std::atomic<std::int32_t> mCurrentType{kGlobalMemory};
    MemoryTrack mMemoryTrackList[kNumMemoryTypes] = {};
    KQNumericHash<AllocationData>* mAllocationTable = nullptr;
    std::atomic<bool> mTrackLeaks{false};
    // The leak stacks: made from the process heap when leak tracking is first turned on;
    // free ones are chained through their first frame, the rest taken in order.
    LeakStack* mStacks = nullptr;
    std::uint32_t mNumStacks = 0;
    std::uint32_t mStacksTaken = 0;
    std::uint32_t mFreeStack = AllocationData::kNoStack;

    // Other threads allocate too: the counters and the table are changed only under
    // this lock, and nothing done under it allocates (nor takes it again).
    mutable KQSpinLock mLock;
    std::uint32_t mNumUntracked = 0;
    std::atomic<bool> mTableFullReported{false};

    static std::atomic<KQXMemTracker*> mInstance;
    // The main executable's loaded span, found when the singleton is made; until then
    // (or when it cannot be found) it spans every address, each the program's own.
    static std::uintptr_t mProgramLow;
    static std::uintptr_t mProgramSpan;
};

// Sets the tracker's current memory type for its lifetime and restores the previous
// one at its end. Scopes nest.
class MemoryTagScope {
public:
    explicit MemoryTagScope(std::int32_t type);
    ~MemoryTagScope();
    MemoryTagScope(const MemoryTagScope&) = delete;
    MemoryTagScope& operator=(const MemoryTagScope&) = delete;

private:
    std::int32_t mPreviousType;
};
