#include "core/text/KQStringStorage.h"

#include <climits>
#include <cstddef>
#include <new>
#include <cstring>
#include <ostream>
#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/memory/KQXMemTracker.h"
#include "core/text/StringValuePool.h"

namespace {

// What differs between the widths: where the sizes come from and the report title.
template <typename Char>
struct StorageWidth;

template <>
struct StorageWidth<char> {
    static std::int32_t ValuesPerBlock() { return GetStringValuesPerBlock(); }
    static std::int32_t ValueInitialBlocks() { return GetStringValueInitialBlocks(); }
    static std::int32_t BufferSize(std::int32_t index) { return GetStringBufferSize(index); }
    static std::int32_t BufferCount(std::int32_t index) { return GetStringBufferCount(index); }
    static constexpr const char* kStatisticsTitle = "KQString statistics:";
};

template <>
struct StorageWidth<char16_t> {
    static std::int32_t ValuesPerBlock() { return GetUnicodeStringValuesPerBlock(); }
    static std::int32_t ValueInitialBlocks() { return GetUnicodeStringValueInitialBlocks(); }
    static std::int32_t BufferSize(std::int32_t index) { return GetUnicodeStringBufferSize(index); }
    static std::int32_t BufferCount(std::int32_t index) { return GetUnicodeStringBufferCount(index); }
    static constexpr const char* kStatisticsTitle = "KQUnicodeString statistics:";
};

// The pool name as the memory log shows it.
constexpr const char* kStringValuePoolName = "KQ_STRING_CLASS_NAME StringValue Pool";

// Buffers that no block pool serves (a pool is exhausted, or the text is longer than
// the largest class) and that take at most kOverflowLargest bytes come from pages of
// equal slots, one page list per 16-byte size class, instead of one heap block each:
// a large document holds many thousands of them at once. A page goes back to the heap
// when its last slot is freed (the last page of a class is kept), and every page at
// shut-down. Longer buffers are heap blocks of their own.
constexpr std::size_t kOverflowPageSize = 16 * 1024;
constexpr std::size_t kOverflowGranule = 16;
constexpr std::size_t kOverflowLargest = 512;
constexpr std::size_t kOverflowClasses = kOverflowLargest / kOverflowGranule;
constexpr std::uint32_t kOverflowMagic = 0x4B51534Fu;

struct OverflowPage {
    OverflowPage* mPrev;  // neighbours in the class's list of pages with a free slot
    OverflowPage* mNext;
    void* mFree;          // freed slots, chained through their first word
    std::uint32_t mMagic;
    std::uint32_t mSlotSize;
    std::uint32_t mBump;  // offset of the first slot never handed out
    std::uint32_t mLive;  // slots in use
};
constexpr std::size_t kOverflowHeader = 64;
static_assert(sizeof(OverflowPage) <= kOverflowHeader);

struct OverflowPages {
    OverflowPage* mPartial[kOverflowClasses];  // pages with a free slot, per class
    OverflowPage* mFull;                       // pages without one, for shut-down
};

bool IsOverflowSize(std::size_t bytes) { return bytes <= kOverflowLargest; }

std::size_t OverflowClass(std::size_t bytes) { return (bytes + kOverflowGranule - 1) / kOverflowGranule - 1; }

bool PageIsFull(const OverflowPage* page) {
    return !page->mFree && page->mBump + page->mSlotSize > kOverflowPageSize;
}

void Unlink(OverflowPage*& head, OverflowPage* page) {
    if (page->mPrev) page->mPrev->mNext = page->mNext;
    else head = page->mNext;
    if (page->mNext) page->mNext->mPrev = page->mPrev;
    page->mPrev = page->mNext = nullptr;
}

void Push(OverflowPage*& head, OverflowPage* page) {
    page->mPrev = nullptr;
    page->mNext = head;
    if (head) head->mPrev = page;
    head = page;
}

void* OverflowAllocate(OverflowPages& pages, std::size_t bytes) {
    const std::size_t sizeClass = OverflowClass(bytes);
    OverflowPage*& head = pages.mPartial[sizeClass];
    OverflowPage* page = head;
    if (!page) {
        MemoryTagScope tag(kStringMemory);
        void* memory = ::operator new(kOverflowPageSize, std::align_val_t{kOverflowPageSize}, std::nothrow);
        if (!memory) return nullptr;
        page = static_cast<OverflowPage*>(memory);
        page->mPrev = page->mNext = nullptr;
        page->mFree = nullptr;
        page->mMagic = kOverflowMagic;
        page->mSlotSize = static_cast<std::uint32_t>((sizeClass + 1) * kOverflowGranule);
        page->mBump = kOverflowHeader;
        page->mLive = 0;
        Push(head, page);
    }
    void* slot;
    if (page->mFree) {
        slot = page->mFree;
        std::memcpy(&page->mFree, slot, sizeof(void*));
    } else {
        slot = reinterpret_cast<char*>(page) + page->mBump;
        page->mBump += page->mSlotSize;
    }
    ++page->mLive;
    if (PageIsFull(page)) {
        Unlink(head, page);
        Push(pages.mFull, page);
    }
    return slot;
}

// Takes back a slot of OverflowAllocate; false for memory that is not one.
bool OverflowFree(OverflowPages& pages, void* slot, std::size_t bytes) {
    auto* page = reinterpret_cast<OverflowPage*>(reinterpret_cast<std::uintptr_t>(slot) & ~(kOverflowPageSize - 1));
    const std::size_t sizeClass = OverflowClass(bytes);
    if (page->mMagic != kOverflowMagic || page->mSlotSize != (sizeClass + 1) * kOverflowGranule || page->mLive == 0)
        return false;
    OverflowPage*& head = pages.mPartial[sizeClass];
    if (PageIsFull(page)) {
        Unlink(pages.mFull, page);
        Push(head, page);
    }
    std::memcpy(slot, &page->mFree, sizeof(void*));
    page->mFree = slot;
    if (--page->mLive == 0 && (page->mPrev || page->mNext)) {
        Unlink(head, page);
        page->mMagic = 0;
        ::operator delete(page, std::align_val_t{kOverflowPageSize});
    }
    return true;
}

void OverflowRelease(OverflowPages& pages) {
    auto releaseList = [](OverflowPage*& head) {
        while (OverflowPage* page = head) {
            head = page->mNext;
            page->mMagic = 0;
            ::operator delete(page, std::align_val_t{kOverflowPageSize});
        }
    };
    for (OverflowPage*& head : pages.mPartial) releaseList(head);
    releaseList(pages.mFull);
}

template <typename Char>
struct StorageState {
    StringValuePool<Char>* mValuePool;
    KQCharBlockPool<Char>* mBufferPools[kNumStringBuffers];
    std::int32_t mBufferSizes[kNumStringBuffers];  // the pools' block sizes, ascending
    std::uint16_t mMaxPooledSize;
    OverflowPages mOverflow;
    bool mShutDown;
    bool mStatisticsZeroed;
    std::int32_t mGuardCount;
    std::uint32_t mAllocations[KQStringStorage<Char>::kNumStatSizes];
    std::uint32_t mCurrent[KQStringStorage<Char>::kNumStatSizes];
    std::uint32_t mPeak[KQStringStorage<Char>::kNumStatSizes];
};

// Zero-initialised before any dynamic initialisation, so strings made by static
// constructors find a consistent (empty) state.
template <typename Char>
StorageState<Char> gState;

template <typename Char>
Char gEmptyBuffer[1] = {0};

std::int32_t StatIndex(std::uint16_t allocatedLength) {
    return allocatedLength > 1024 ? 1025 : allocatedLength;
}

template <typename Char>
std::size_t TextLength(const Char* text) {
    return std::char_traits<Char>::length(text);
}

}  // namespace

template <typename Char>
StringValue<Char>::StringValue() : mAllocatedLength(1), mRefCount(1), mLength(0), mData(gEmptyBuffer<Char>) {}

template <typename Char>
StringValue<Char>::~StringValue() {
    if (mAllocatedLength >= 2) KQStringStorage<Char>::FreeChars(mData, mAllocatedLength);
}

template <typename Char>
StringValuePool<Char>* KQStringStorage<Char>::GetStringValuePool() {
    StorageState<Char>& state = gState<Char>;
    if (!state.mValuePool) {
        MemoryTagScope tag(kStringMemory);  // counted as "StringMemory"
        state.mValuePool = new StringValuePool<Char>(StorageWidth<Char>::ValuesPerBlock(),
                                                     StorageWidth<Char>::ValueInitialBlocks(), 1, kStringValuePoolName);
    }
    return state.mValuePool;
}

template <typename Char>
KQCharBlockPool<Char>* KQStringStorage<Char>::GetBufferPool(std::int32_t bufferIndex) {
    StorageState<Char>& state = gState<Char>;
    if (!state.mBufferPools[0]) {
        MemoryTagScope tag(kStringMemory);
        std::int32_t previousSize = 0;
        for (std::int32_t i = 0; i < kNumStringBuffers; ++i) {
            std::int32_t size = StorageWidth<Char>::BufferSize(i);
            // The buffer classes must be ascending and fit a 16-bit allocated length.
            KQASSERT(size > previousSize && size < kUInt16Max);
            previousSize = size;
            state.mBufferPools[i] = new KQCharBlockPool<Char>(StorageWidth<Char>::BufferCount(i), size);
            state.mBufferSizes[i] = state.mBufferPools[i]->GetBlockSize();
        }
        state.mMaxPooledSize = MaxPooledSize();
    }
    if (!KQVERIFY(bufferIndex >= 0 && bufferIndex < kNumStringBuffers)) return nullptr;
    return state.mBufferPools[bufferIndex];
}

template <typename Char>
StringValue<Char>* KQStringStorage<Char>::NewEmptyValue() {
    Value* value = GetStringValuePool()->Allocate();
    value->mRefCount = 1;
    return value;
}

template <typename Char>
StringValue<Char>* KQStringStorage<Char>::NewValue(const Char* text) {
    Value* value = NewEmptyValue();
    if (!text || !text[0]) return value;
    std::size_t numChars = TextLength(text) + 1;
    // A longer text would not fit a 16-bit allocated length: refuse it.
    if (!KQVERIFY(numChars<=USHRT_MAX)) return value;
    Char* data = AllocateChars(static_cast<std::uint16_t>(numChars), value);
    std::char_traits<Char>::copy(data, text, numChars);
    value->mData = data;
    value->mLength = static_cast<std::uint16_t>(numChars - 1);
    return value;
}

template <typename Char>
StringValue<Char>* KQStringStorage<Char>::NewValue(const Char* text, std::uint16_t length) {
    Value* value = NewEmptyValue();
    if (length == 0) return value;
    Char* data = AllocateChars(static_cast<std::uint16_t>(length + 1), value);
    std::char_traits<Char>::copy(data, text, length);
    data[length] = 0;
    value->mData = data;
    value->mLength = length;
    return value;
}

template <typename Char>
StringValue<Char>* KQStringStorage<Char>::NewValue(std::uint16_t size) {
    Value* value = NewEmptyValue();
    if (size < 2) return value;
    value->mData = AllocateChars(size, value);
    return value;
}

template <typename Char>
void KQStringStorage<Char>::DeleteValue(Value* value) {
    StorageState<Char>& state = gState<Char>;
    if (state.mShutDown || !value) return;
    FreeChars(value->mData, value->mAllocatedLength);
    value->mAllocatedLength = 1;
    value->mRefCount = 1;
    value->mLength = 0;
    value->mData = gEmptyBuffer<Char>;
    GetStringValuePool()->Free(value);
}

template <typename Char>
Char* KQStringStorage<Char>::AllocateChars(std::uint16_t size, Value* value) {
    StorageState<Char>& state = gState<Char>;
    if (!state.mBufferPools[0]) GetBufferPool(0);  // makes all four on first use

    Char* buffer = nullptr;
    std::uint16_t allocatedLength = 0;
    // The first class whose slots are larger than the request serves it; when that
    // pool is exhausted the buffer comes from the heap, not from a larger class.
    for (std::int32_t i = 0; i < kNumStringBuffers; ++i) {
        if (state.mBufferSizes[i] > size) {
            buffer = state.mBufferPools[i]->Allocate();
            if (buffer) allocatedLength = static_cast<std::uint16_t>(state.mBufferSizes[i]);
            break;
        }
    }
    if (!buffer) {
        // Heap buffers are always longer than any pooled class, so that FreeChars
        // can tell them apart by their allocated length alone.
        std::uint16_t maxPooled = state.mMaxPooledSize;
        if (size <= maxPooled) size = static_cast<std::uint16_t>(maxPooled + 1);
        const std::size_t bytes = sizeof(Char) * size;
        if (IsOverflowSize(bytes)) {
            buffer = static_cast<Char*>(OverflowAllocate(state.mOverflow, bytes));
            if (!buffer) throw std::bad_alloc();  // as the heap's new would
        } else {
            buffer = new Char[size];
        }
        allocatedLength = size;
    }
    value->mAllocatedLength = allocatedLength;

    if (!state.mStatisticsZeroed) {
        std::memset(state.mAllocations, 0, sizeof state.mAllocations);
        std::memset(state.mCurrent, 0, sizeof state.mCurrent);
        std::memset(state.mPeak, 0, sizeof state.mPeak);
        state.mStatisticsZeroed = true;
    }
    std::int32_t index = StatIndex(allocatedLength);
    ++state.mAllocations[index];
    ++state.mCurrent[index];
    if (state.mCurrent[index] > state.mPeak[index]) state.mPeak[index] = state.mCurrent[index];

    // The last character stays zero for the buffer's whole life, so counting the
    // length never runs past the buffer whatever is written before it.
    buffer[0] = 0;
    buffer[allocatedLength - 1] = 0;
    return buffer;
}

template <typename Char>
void KQStringStorage<Char>::FreeChars(Char* buffer, std::uint16_t allocatedLength) {
    StorageState<Char>& state = gState<Char>;
    if (state.mShutDown || allocatedLength < 2 || !buffer) return;
    std::int32_t index = StatIndex(allocatedLength);
    if (state.mCurrent[index] > 0) --state.mCurrent[index];

    for (std::int32_t i = 0; i < kNumStringBuffers; ++i) {
        KQCharBlockPool<Char>* pool = state.mBufferPools[i];
        if (pool && state.mBufferSizes[i] >= allocatedLength) {
            // A buffer that is not one of this pool's slots is kept rather than
            // chained into the pool, where it would corrupt later allocations.
            if (KQVERIFY(pool->Owns(buffer))) pool->Free(buffer);
            return;
        }
    }
    const std::size_t bytes = sizeof(Char) * allocatedLength;
    if (IsOverflowSize(bytes)) {
        // Not a heap block of its own: one of the overflow pages' slots, or kept.
        KQVERIFY(OverflowFree(state.mOverflow, buffer, bytes));
        return;
    }
    delete[] buffer;
}

template <typename Char>
std::uint16_t KQStringStorage<Char>::MaxPooledSize() {
    // Kept once the pools are made: every append that outgrows its buffer asks.
    const std::uint16_t kept = gState<Char>.mMaxPooledSize;
    if (kept != 0) return kept;
    std::int32_t largest = 0;
    for (std::int32_t i = 0; i < kNumStringBuffers; ++i) {
        std::int32_t size = StorageWidth<Char>::BufferSize(i);
        if (size > largest) largest = size;
    }
    return static_cast<std::uint16_t>(largest);
}

template <typename Char>
Char* KQStringStorage<Char>::EmptyBuffer() {
    return gEmptyBuffer<Char>;
}

template <typename Char>
void KQStringStorage<Char>::ShutdownPools() {
    StorageState<Char>& state = gState<Char>;
    if (state.mShutDown) return;
    // Deleting the record pool runs the records' destructors, which hand their
    // buffers back to the block pools or the heap; then the block pools go.
    delete state.mValuePool;
    state.mValuePool = nullptr;
    for (std::int32_t i = 0; i < kNumStringBuffers; ++i) {
        delete state.mBufferPools[i];
        state.mBufferPools[i] = nullptr;
    }
    OverflowRelease(state.mOverflow);
    state.mShutDown = true;
    sShutDown = true;
}

template <typename Char>
void KQStringStorage<Char>::DumpStatistics() {
    if (!KQDebugger::Get(0)) return;
    StorageState<Char>& state = gState<Char>;
    auto writeLine = [](const auto&... parts) { KQChannelLine(0, parts...); };
    writeLine(StorageWidth<Char>::kStatisticsTitle);
    writeLine("StringValue pool allocated blocks: ", state.mValuePool ? state.mValuePool->GetNumberAllocatedBlocks() : 0);
    writeLine("Size\tPeak\tTotal");
    if (!state.mStatisticsZeroed) return;
    for (std::int32_t i = 1; i < kNumStatSizes; ++i) {
        if (state.mPeak[i] != 0) writeLine(i, "\t", state.mPeak[i], "\t", state.mAllocations[i]);
    }
}

template <typename Char>
std::uint32_t KQStringStorage<Char>::GetStatAllocations(std::int32_t index) {
    const StorageState<Char>& state = gState<Char>;
    return (index >= 0 && index < kNumStatSizes && state.mStatisticsZeroed) ? state.mAllocations[index] : 0;
}

template <typename Char>
std::uint32_t KQStringStorage<Char>::GetStatCurrent(std::int32_t index) {
    const StorageState<Char>& state = gState<Char>;
    return (index >= 0 && index < kNumStatSizes && state.mStatisticsZeroed) ? state.mCurrent[index] : 0;
}

template <typename Char>
std::uint32_t KQStringStorage<Char>::GetStatPeak(std::int32_t index) {
    const StorageState<Char>& state = gState<Char>;
    return (index >= 0 && index < kNumStatSizes && state.mStatisticsZeroed) ? state.mPeak[index] : 0;
}

template <typename Char>
void KQStringStorage<Char>::AddLifetimeGuard() {
    ++gState<Char>.mGuardCount;
}

template <typename Char>
void KQStringStorage<Char>::RemoveLifetimeGuard() {
    if (--gState<Char>.mGuardCount == 0) ShutdownPools();
}

template struct StringValue<char>;
template struct StringValue<char16_t>;
template class KQStringStorage<char>;
template class KQStringStorage<char16_t>;
