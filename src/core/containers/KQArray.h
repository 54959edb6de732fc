// KQArray: the engine's growable array. Add doubles a full array, in steps of at least 16 bytes'
// worth of elements; elements move by assignment. Bad indexes assert and touch a scratch element.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <new>
#include <ostream>
#include <type_traits>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"

// What the adding operations return when they could not add (out of memory, bad index).
inline constexpr std::uint32_t kKQInvalidIndex = 0xFFFFFFFFu;

template <typename T>
class KQArray {
public:
    // The smallest growth step of this element type: 16 bytes' worth of elements
    // (0 for elements above 16 bytes, where the caller's step stands alone).
    static constexpr std::uint32_t kMinimumStep = static_cast<std::uint32_t>(16 / sizeof(T));

    explicit KQArray(std::uint32_t addSizeValue = 1) {
        if (!KQVERIFY(addSizeValue>0)) {
            KQChannelLine(0, "add size is zero!");
            addSizeValue = 1;
        }
        mAddSize = addSizeValue > kMinimumStep ? addSizeValue : kMinimumStep;
    }

    // An empty array with the default step, made at compile time: for the arrays of objects
    // that exist before any constructor runs.
    struct Blank {};
    constexpr explicit KQArray(Blank) : mAddSize(kMinimumStep > 1 ? kMinimumStep : 1) {}

    KQArray(const KQArray& other) : mAddSize(other.mAddSize) {
        if (other.mCapacity == 0) return;
        mArray = NewStorage(other.mCapacity);
        if (!KQVERIFY(mArray != NULL)) return;
        mCapacity = other.mCapacity;
        mSize = other.mSize;
        for (std::uint32_t i = 0; i < mSize; ++i) mArray[i] = other.mArray[i];
    }

    // Storage at least as large as the other's is kept, and with it its capacity, so an
    // array assigned again and again (a reused record set to a default) adds into the
    // room it has instead of making its storage anew.
    KQArray& operator=(const KQArray& other) {
        if (this == &other) return *this;
        if (mCapacity < other.mCapacity) {
            T* newArray = NewStorage(other.mCapacity);
            // Without new storage the array keeps its old contents rather than
            // copying past the end of the smaller storage.
            if (!KQVERIFY(newArray != NULL)) return *this;
            delete[] mArray;
            mArray = newArray;
            mCapacity = other.mCapacity;
        }
        mSize = other.mSize;
        mAddSize = other.mAddSize;
        for (std::uint32_t i = 0; i < mSize; ++i) mArray[i] = other.mArray[i];
        return *this;
    }

    ~KQArray() { Clear(); }

    void Clear() {
        delete[] mArray;
        mArray = nullptr;
        mCapacity = 0;
        mSize = 0;
    }

    std::uint32_t Size() const { return mSize; }
    std::uint32_t Capacity() const { return mCapacity; }
    std::uint32_t GetAddSize() const { return mAddSize; }

    // The in-range test comes first and inline: element access is the hot path.
    T& operator[](std::uint32_t index) {
        if (index < mSize) return mArray[index];
        KQASSERT(index < mSize);
        return Scratch();
    }
    const T& operator[](std::uint32_t index) const { return Get(index); }
    const T& Get(std::uint32_t index) const {
        if (index < mSize) return mArray[index];
        KQASSERT(index < mSize);
        return Empty();
    }

    // The elements in use, for loops and bulk copies; null when there is no storage.
    T* Ptr() { return mArray; }
    const T* Ptr() const { return mArray; }
    T* begin() { return mArray; }
    T* end() { return mArray + mSize; }
    const T* begin() const { return mArray; }
    const T* end() const { return mArray + mSize; }

    // Exact storage of n elements (never fewer than the minimum step); 0 frees it.
    // False when the storage could not be made; the array is then unchanged.
    bool SetCapacity(std::uint32_t n) {
        if (n == 0) {
            Clear();
            return true;
        }
        if (n < kMinimumStep) n = kMinimumStep;
        if (n == mCapacity) return true;
        T* newArray = NewStorage(n);
        if (!KQVERIFY(newArray != NULL)) return false;
        std::uint32_t keep = mSize < n ? mSize : n;
        for (std::uint32_t i = 0; i < keep; ++i) newArray[i] = mArray[i];
        delete[] mArray;
        mArray = newArray;
        mCapacity = n;
        mSize = keep;
        return true;
    }

    bool SetSize(std::uint32_t n) {
        if (!SetCapacity(n)) return false;
        mSize = n;
        return true;
    }

    // Sets the size, growing the storage to a whole number of steps when it is too
    // small; never shrinks it. False (array unchanged) when the storage could not grow.
    bool Resize(std::uint32_t n) {
        // A 32-bit division; the product may pass 32 bits.
        std::uint64_t needed = n == 0 ? mAddSize : static_cast<std::uint64_t>((n - 1) / mAddSize + 1) * mAddSize;
        if (needed > 0xFFFFFFFFu) needed = n;  // the last step would not fit a 32-bit capacity
        if (mCapacity < needed && !MoveTo(static_cast<std::uint32_t>(needed))) return false;
        mSize = n;
        return true;
    }

    // Appends; returns the new element's index, or kKQInvalidIndex when it could not grow.
    // A full array doubles (in whole steps), so a run of appends copies each element a
    // bounded number of times on average, however long the run.
    std::uint32_t Add(const T& value) {
        const std::uint32_t index = mSize;
        if (index == mCapacity && !Grow()) [[unlikely]]
            return kKQInvalidIndex;
        mArray[index] = value;
        mSize = index + 1;
        return index;
    }

    // Inserts before index (index == Size() appends). A full array grows by exactly one.
    // Returns the index, or kKQInvalidIndex when the index is past the end or the
    // storage could not grow.
    std::uint32_t InsertAt(std::uint32_t index, const T& value) {
        static std::atomic<bool> fired{false};
        if (!KQVerifyAt(index <= mSize, fired, __FILE__, __LINE__, "index>=0 && index<=mSize")) return kKQInvalidIndex;
        if (mSize == kKQInvalidIndex) return kKQInvalidIndex;
        if (mSize == mCapacity) {
            T* newArray = NewStorage(mCapacity + 1);
            if (!KQVERIFY(newArray != NULL)) return kKQInvalidIndex;
            for (std::uint32_t i = 0; i < index; ++i) newArray[i] = mArray[i];
            for (std::uint32_t i = index; i < mSize; ++i) newArray[i + 1] = mArray[i];
            delete[] mArray;
            mArray = newArray;
            mCapacity = mCapacity + 1;
        } else {
            for (std::uint32_t i = mSize; i > index; --i) mArray[i] = mArray[i - 1];
        }
        mArray[index] = value;
        ++mSize;
        return index;
    }

    std::uint32_t AddFirst(const T& value) { return InsertAt(0, value); }

    // Moves the later elements down by one; an index at or past the end changes nothing.
    void RemoveAt(std::uint32_t index) {
        if (index >= mSize) return;
        for (std::uint32_t i = index + 1; i < mSize; ++i) mArray[i - 1] = mArray[i];
        --mSize;
    }
    // Size 0; the storage stays for the next elements.
    void RemoveAll() { mSize = 0; }
    // The first index holding the value, or -1.
    std::int32_t Find(const T& value) const {
        for (std::uint32_t i = 0; i < mSize; ++i)
            if (mArray[i] == value) return static_cast<std::int32_t>(i);
        return -1;
    }

    // Binary form of arrays of plain records: a 32-bit element count, then the
    // elements' raw bytes. Reading refuses a count the stream cannot hold.
    friend std::ostream& WriteBinary(std::ostream& out, const KQArray& array) {
        static_assert(std::is_trivially_copyable_v<T>, "the binary form holds raw element bytes");
        KQWriteUInt32(out, &array.mSize);
        if (array.mSize != 0) KQWriteData(out, array.mArray, static_cast<std::size_t>(array.mSize) * sizeof(T));
        return out;
    }

    friend std::istream& ReadBinary(std::istream& in, KQArray& array) {
        static_assert(std::is_trivially_copyable_v<T>, "the binary form holds raw element bytes");
        std::uint32_t count = 0;
        KQReadUInt32(in, &count);
        array.mSize = 0;  // the storage stays for the next read
        if (count == 0 || !in) return in;

        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(T);
        std::uint64_t bytesLeft = 0;
        if (KQStreamBytesLeft(in, bytesLeft)) {
            if (bytes > bytesLeft) {
                // A count the stream cannot hold is broken input: refuse it before
                // allocating anything for it.
                RefuseCount(in, count, bytesLeft);
                return in;
            }
            if (!array.Resize(count)) {
                in.setstate(std::ios::failbit);
                return in;
            }
            KQReadData(in, array.mArray, static_cast<std::size_t>(bytes));
            if (!in) array.mSize = 0;
            return in;
        }

        // The stream cannot tell its length: read a bounded chunk at a time, so that a
        // false count runs out of bytes long before it runs out of memory.
        constexpr std::uint32_t kChunk = sizeof(T) >= 4096 ? 1 : static_cast<std::uint32_t>(4096 / sizeof(T));
        std::uint32_t have = 0;
        while (have < count) {
            std::uint32_t chunk = count - have < kChunk ? count - have : kChunk;
            if (array.mCapacity < have + chunk) {
                std::uint64_t want = static_cast<std::uint64_t>(array.mCapacity) * 2;
                if (want < have + chunk) want = have + chunk;
                if (want > count) want = count;
                if (!array.SetCapacity(static_cast<std::uint32_t>(want))) {
                    array.mSize = 0;
                    in.setstate(std::ios::failbit);
                    return in;
                }
            }
            KQReadData(in, array.mArray + have, static_cast<std::size_t>(chunk) * sizeof(T));
            if (!in) {
                array.mSize = 0;
                return in;
            }
            have += chunk;
            array.mSize = have;
        }
        return in;
    }

private:
    static T* NewStorage(std::uint32_t count) { return count == 0 ? nullptr : new (std::nothrow) T[count]; }

    // New storage of capacity elements (more than now) takes the elements; false, the
    // array unchanged, when it could not be made.
    bool MoveTo(std::uint32_t capacity) {
        T* newArray = NewStorage(capacity);
        if (!KQVERIFY(newArray != NULL)) return false;
        for (std::uint32_t i = 0; i < mSize; ++i) newArray[i] = mArray[i];
        delete[] mArray;
        mArray = newArray;
        mCapacity = capacity;
        return true;
    }

    // Add's growth of a full array: by its size rounded up to whole steps (one step from
    // empty), up to the largest count a 32-bit size holds.
    __attribute__((noinline)) bool Grow() {
        if (mSize == kKQInvalidIndex) return false;
        std::uint64_t growth = (static_cast<std::uint64_t>(mSize) + mAddSize - 1) / mAddSize * mAddSize;
        if (growth == 0) growth = mAddSize;
        const std::uint64_t capacity = mSize + growth;
        return MoveTo(capacity > kKQInvalidIndex ? kKQInvalidIndex : static_cast<std::uint32_t>(capacity));
    }

    // Out-of-range writes land here instead of outside the storage.
    static T& Scratch() {
        static T scratch{};
        return scratch;
    }
    static const T& Empty() {
        static const T empty{};
        return empty;
    }

    static void RefuseCount(std::istream& in, std::uint32_t count, std::uint64_t bytesLeft) {
        KQChannelLine(0, "KQArray::ReadBinary: ", count, " elements of ", sizeof(T), " bytes do not fit the ",
                      bytesLeft, " bytes left");
        in.setstate(std::ios::failbit);
        KQFatalError(kFatalError_File);
    }

    T* mArray = nullptr;
    std::uint32_t mCapacity = 0;
    std::uint32_t mSize = 0;
    std::uint32_t mAddSize = 1;
};
