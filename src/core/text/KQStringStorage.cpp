#include "core/text/KQStringStorage.h"

#include <climits>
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

template <typename Char>
struct StorageState {
    StringValuePool<Char>* mValuePool;
    KQCharBlockPool<Char>* mBufferPools[kNumStringBuffers];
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
StringValue<Char>::StringValue() : mAllocatedLength(1), mRefCount(1), mData(gEmptyBuffer<Char>) {}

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
        }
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
    value->mData = gEmptyBuffer<Char>;
    GetStringValuePool()->Free(value);
}

template <typename Char>
Char* KQStringStorage<Char>::AllocateChars(std::uint16_t size, Value* value) {
    StorageState<Char>& state = gState<Char>;
    GetBufferPool(0);  // makes all four on first use

    Char* buffer = nullptr;
    std::uint16_t allocatedLength = 0;
    // The first class whose slots are larger than the request serves it; when that
    // pool is exhausted the buffer comes from the heap, not from a larger class.
    for (std::int32_t i = 0; i < kNumStringBuffers; ++i) {
        KQCharBlockPool<Char>* pool = state.mBufferPools[i];
        if (pool->GetBlockSize() > size) {
            buffer = pool->Allocate();
            if (buffer) allocatedLength = static_cast<std::uint16_t>(pool->GetBlockSize());
            break;
        }
    }
    if (!buffer) {
        // Heap buffers are always longer than any pooled class, so that FreeChars
        // can tell them apart by their allocated length alone.
        std::uint16_t maxPooled = MaxPooledSize();
        if (size <= maxPooled) size = static_cast<std::uint16_t>(maxPooled + 1);
        buffer = new Char[size];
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
        if (pool && pool->GetBlockSize() >= allocatedLength) {
            // A buffer that is not one of this pool's slots is kept rather than
            // chained into the pool, where it would corrupt later allocations.
            if (KQVERIFY(pool->Owns(buffer))) pool->Free(buffer);
            return;
        }
    }
    delete[] buffer;
}

template <typename Char>
std::uint16_t KQStringStorage<Char>::MaxPooledSize() {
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
    state.mShutDown = true;
}

template <typename Char>
bool KQStringStorage<Char>::IsShutDown() {
    return gState<Char>.mShutDown;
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
