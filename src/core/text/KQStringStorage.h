// The storage behind KQString and KQUnicodeString: per character width a pool of
// shared StringValue records and four block pools of short character buffers, with
// heap buffers beyond them, usage statistics and an orderly shut-down at exit.
#pragma once

#include <cstdint>

#include "core/text/KQCharBlockPool.h"
#include "core/text/KQStringConfig.h"

inline constexpr std::uint16_t kUInt16Max = 0xFFFF;
// The longest text a string holds; its buffer with the terminator is kUInt16Max.
inline constexpr std::uint16_t kMaxStringLength = kUInt16Max - 1;

// The shared body of a string. A record in the empty state has an allocated length
// of 1 and a length of 0 and points at the width's static empty buffer, which is never
// freed. Whoever writes the buffer keeps mLength at the index of its first zero.
template <typename Char>
struct StringValue {
    std::uint16_t mAllocatedLength;  // characters the buffer holds, terminator included
    std::uint16_t mRefCount;         // strings sharing this record
    std::uint16_t mLength;           // characters before the terminator
    Char* mData;                     // zero-terminated text

    StringValue();
    ~StringValue();  // returns a buffer the record still holds
    StringValue(const StringValue&) = delete;
    StringValue& operator=(const StringValue&) = delete;
};

template <typename Char>
class StringValuePool;

// Static operations on the storage of one width (char or char16_t). Everything is
// created on first use, so strings may be made during static initialisation.
template <typename Char>
class KQStringStorage {
public:
    using Value = StringValue<Char>;

    // Statistics tables are indexed by allocated length 1..1024; 1025 counts the rest.
    static constexpr std::int32_t kNumStatSizes = 1026;

    static StringValuePool<Char>* GetStringValuePool();
    static KQCharBlockPool<Char>* GetBufferPool(std::int32_t bufferIndex);

    // Records: empty, holding a copy of a text, or with an empty buffer of `size`
    // characters. A text longer than kMaxStringLength is refused (reported, empty record).
    static Value* NewEmptyValue();
    static Value* NewValue(const Char* text);
    static Value* NewValue(std::uint16_t size);
    // A copy of the first `length` characters of text, which hold no zero character
    // (at most kMaxStringLength, checked by the caller); no counting.
    static Value* NewValue(const Char* text, std::uint16_t length);
    // Returns the record and its buffer to their pools. Nothing after shut-down.
    static void DeleteValue(Value* value);

    // A buffer of at least `size` characters (terminator included); sets the record's
    // mAllocatedLength. Its first and last characters are zero.
    static Char* AllocateChars(std::uint16_t size, Value* value);
    static void FreeChars(Char* buffer, std::uint16_t allocatedLength);
    static std::uint16_t MaxPooledSize();

    static Char* EmptyBuffer();

    static void ShutdownPools();
    // Inline: every string's destructor asks.
    static bool IsShutDown() { return sShutDown; }
    static void DumpStatistics();

    // Usage statistics by allocated length (index 1..1025).
    static std::uint32_t GetStatAllocations(std::int32_t index);
    static std::uint32_t GetStatCurrent(std::int32_t index);
    static std::uint32_t GetStatPeak(std::int32_t index);

    // The lifetime guards' count; the last guard to go shuts the storage down.
    static void AddLifetimeGuard();
    static void RemoveLifetimeGuard();

private:
    // Constant-initialised, so it is false before any string is made.
    static inline bool sShutDown = false;
};

// One static object per width in every source file that uses strings (KQString.h
// declares them), so that the storage outlives every static string.
template <typename Char>
class KQStringLifetimeGuard {
public:
    KQStringLifetimeGuard() { KQStringStorage<Char>::AddLifetimeGuard(); }
    ~KQStringLifetimeGuard() { KQStringStorage<Char>::RemoveLifetimeGuard(); }
    KQStringLifetimeGuard(const KQStringLifetimeGuard&) = delete;
    KQStringLifetimeGuard& operator=(const KQStringLifetimeGuard&) = delete;
};

extern template struct StringValue<char>;
extern template struct StringValue<char16_t>;
extern template class KQStringStorage<char>;
extern template class KQStringStorage<char16_t>;
