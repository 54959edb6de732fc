// KQCommBuffer: the typed byte buffer every network message is encoded into: items one
// after another, each a one-byte type tag and its value, in blocks of the comm buffer pool.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>

#include "core/streams/KQDataPool.h"

template <typename Char>
class KQStringTemplate;
using KQString = KQStringTemplate<char>;

// The tag written before every item.
enum KQCommBufferDataType : std::uint8_t {
    kTypeBool = 0,
    kTypeInt8 = 1,
    kTypeUInt8 = 2,
    kTypeInt16 = 3,
    kTypeUInt16 = 4,
    kTypeInt32 = 5,
    kTypeUInt32 = 6,
    kTypeCommBuffer = 7,
    kTypeString = 8,
    kTypeBlock = 9,
    kTypeCompactFloat = 10,
    kTypeRangedFloat = 11,
};

// Copies share the pool record and its bytes; a write into a shared record first takes a
// private copy. Nothing throws: every operation answers whether it worked, a failed encode
// leaves the buffer as it was, and a failed decode keeps the buffer failed (every later
// decode false) until ResetDecode, Clear or Set. Game thread only; the pool takes no lock.
class KQCommBuffer {
    static_assert(std::endian::native == std::endian::little, "items are copied as the wire's little-endian bytes");

public:
    // The most bytes one buffer holds, tags included.
    static constexpr std::uint32_t kMaxBufferBytes = 0xFFFF;
    // The longest string item (its length and characters within the buffer's limit).
    static constexpr std::uint32_t kMaxStringLength = kMaxBufferBytes - 2;

    KQCommBuffer() = default;
    KQCommBuffer(const KQCommBuffer& other) { CopyFrom(other); }
    KQCommBuffer& operator=(const KQCommBuffer& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    virtual ~KQCommBuffer() { Clear(); }

    // Gives the bytes back to the pool; the buffer is empty and typed again.
    void Clear() {
        if (mBuffer) KQDataPool::Release(mBuffer);
        mBuffer = nullptr;
        mDecodePosition = 0;
        mDecodeFailed = false;
        mHasTypeInformation = true;
    }
    // The buffer becomes a copy of usedSize bytes, typed or not as told; it stays empty
    // when the pool has no record or no room.
    void Set(const std::uint8_t* data, std::uint16_t usedSize, bool hasTypeInformation);
    void ResetDecode() {
        mDecodePosition = 0;
        mDecodeFailed = false;
    }

    const std::uint8_t* Data() const { return mBuffer ? mBuffer->Buffer() : nullptr; }
    std::uint16_t DataSize() const { return mBuffer ? mBuffer->UsedSize() : 0; }
    // The capacity of the record (whole blocks), 0 when empty.
    std::uint16_t BufferSize() const { return mBuffer ? mBuffer->BufferSize() : 0; }
    const KQDataPoolBuffer* Record() const { return mBuffer; }
    std::uint16_t DecodePosition() const { return mDecodePosition; }
    bool DecodeFailed() const { return mDecodeFailed; }
    bool IsInitialized() const { return true; }
    bool HasTypeInformation() const { return mHasTypeInformation; }
    // True at the end of the bytes, after a failed decode, and for an empty buffer.
    bool DecodeComplete() const { return mDecodeFailed || !mBuffer || mDecodePosition >= mBuffer->UsedSize(); }
    // At least dataSize + 1 bytes free.
    bool HasRoom(std::uint16_t dataSize) const {
        return mBuffer && static_cast<std::uint32_t>(mBuffer->BufferSize()) - mBuffer->UsedSize() >=
                              static_cast<std::uint32_t>(dataSize) + 1;
    }

    // Each appends one tagged item; false, appending nothing, when the item does not fit
    // (the pool has no room, or the buffer would pass kMaxBufferBytes) or is refused.
    bool Encode(bool datum) { return AppendFixed(kTypeBool, static_cast<std::uint8_t>(datum ? 1 : 0)); }
    bool Encode(std::int8_t datum) { return AppendFixed(kTypeInt8, datum); }
    bool Encode(std::uint8_t datum) { return AppendFixed(kTypeUInt8, datum); }
    bool Encode(std::int16_t datum) { return AppendFixed(kTypeInt16, datum); }
    bool Encode(std::uint16_t datum) { return AppendFixed(kTypeUInt16, datum); }
    bool Encode(std::int32_t datum) { return AppendFixed(kTypeInt32, datum); }
    bool Encode(std::uint32_t datum) { return AppendFixed(kTypeUInt32, datum); }
    // A null pointer is the empty string; more than kMaxStringLength characters are refused.
    bool Encode(const char* datum);
    bool Encode(const KQString& datum);
    // A block of length bytes; a null datum with a length is refused.
    bool Encode(const void* datum, std::uint16_t length);
    // A nested buffer: its used bytes (whatever its decode position) and its type flag.
    bool Encode(const KQCommBuffer& source);
    // A ranged float: datum in [rangeMinimum, rangeMaximum] in 65,535 / (max - min) steps
    // per unit, two bytes; the decoder must be given the same bounds.
    bool Encode(float datum, std::int32_t rangeMinimum, std::int32_t rangeMaximum);
    // A compact float: a 16-bit mantissa and an exponent byte, or three bytes for zero
    // (every magnitude below 2^-126); magnitudes of 2^127 and above are refused.
    bool Encode(float datum);

    // Each reads the next item when it is of the asked type and whole, and writes the
    // result only then; otherwise false, and the buffer is failed.
    bool Decode(bool* datum);
    bool Decode(std::int8_t* datum) { return ReadFixed(kTypeInt8, datum); }
    bool Decode(std::uint8_t* datum) { return ReadFixed(kTypeUInt8, datum); }
    bool Decode(std::int16_t* datum) { return ReadFixed(kTypeInt16, datum); }
    bool Decode(std::uint16_t* datum) { return ReadFixed(kTypeUInt16, datum); }
    bool Decode(std::int32_t* datum) { return ReadFixed(kTypeInt32, datum); }
    bool Decode(std::uint32_t* datum) { return ReadFixed(kTypeUInt32, datum); }
    // A new array of length + 1 characters with a terminator, which the caller frees
    // with delete[].
    bool Decode(char** datum);
    bool Decode(KQString* datum);
    // Copies a block of at most maxDatumBufferSize bytes and reports its length.
    bool Decode(void* datum, std::uint16_t maxDatumBufferSize, std::uint16_t* datumBufferSize);
    // A nested buffer becomes the target's content (an empty one clears it).
    bool Decode(KQCommBuffer* datum);
    bool Decode(float* datum, std::int32_t rangeMinimum, std::int32_t rangeMaximum);
    bool Decode(float* datum);
    // Passes over one item of the type.
    bool Skip(KQCommBufferDataType type);

private:
    // Shares other's record (a private copy when it already has 254 sharers).
    void CopyFrom(const KQCommBuffer& other);
    // Makes this buffer's record writable: a record shared with other buffers is first
    // copied into a private one.
    bool LockForWrite();
    // Room for one item of dataSize value bytes and its tag.
    bool MakeRoom(std::uint32_t dataSize);
    // Checks the next item's tag and that its value bytes are all there; on success the
    // position stands at the value and size holds the item's value bytes.
    bool CheckNext(KQCommBufferDataType type, std::uint16_t& size);
    // Appends the tag and the value bytes, taken from up to two pieces: in place while the
    // record is this buffer's alone and has room, through AppendGrowing otherwise.
    bool Append(KQCommBufferDataType type, const void* first, std::uint32_t firstSize, const void* second,
                std::uint32_t secondSize) {
        const std::uint32_t size = firstSize + secondSize;
        KQDataPoolBuffer* record = mBuffer;
        if (record && mHasTypeInformation && record->mReferenceCount == 1) {
            const std::uint32_t used = record->mUsedSize;
            if (static_cast<std::uint32_t>(record->mBufferSize) - used >= size + 2) {
                std::uint8_t* bytes = record->mBytes + used;
                bytes[0] = type;
                if (firstSize > 0) std::memcpy(bytes + 1, first, firstSize);
                if (secondSize > 0) std::memcpy(bytes + 1 + firstSize, second, secondSize);
                record->mUsedSize = static_cast<std::uint16_t>(used + 1 + size);
                return true;
            }
        }
        return AppendGrowing(type, first, firstSize, second, secondSize);
    }
    bool AppendGrowing(KQCommBufferDataType type, const void* first, std::uint32_t firstSize, const void* second,
                       std::uint32_t secondSize);

    // The common items: written in place while the record is this buffer's alone and has
    // room, through Append otherwise.
    template <typename T>
    [[gnu::always_inline]] bool AppendFixed(KQCommBufferDataType type, T datum) {
        constexpr std::uint32_t kSize = sizeof(T);
        KQDataPoolBuffer* record = mBuffer;
        if (record && mHasTypeInformation && record->mReferenceCount == 1) {
            const std::uint32_t used = record->mUsedSize;
            if (static_cast<std::uint32_t>(record->mBufferSize) - used >= kSize + 2) {
                // The tag, then the value in one store of its own size (the host is
                // little-endian, as the wire), which a read of the value takes back whole.
                std::uint8_t* bytes = record->mBytes + used;
                bytes[0] = type;
                std::memcpy(bytes + 1, &datum, kSize);
                record->mUsedSize = static_cast<std::uint16_t>(used + 1 + kSize);
                return true;
            }
        }
        return AppendGrowing(type, &datum, kSize, nullptr, 0);
    }
    template <typename T>
    [[gnu::always_inline]] bool ReadFixed(KQCommBufferDataType type, T* datum) {
        // The common case read in place: a typed item of this type, whole.
        const KQDataPoolBuffer* record = mBuffer;
        if (datum && record && mHasTypeInformation && !mDecodeFailed) {
            const std::uint32_t position = mDecodePosition;
            if (position + 1 + sizeof(T) <= record->mUsedSize) {
                const std::uint8_t* bytes = record->mBytes + position;
                if (bytes[0] == type) {
                    T value;
                    std::memcpy(&value, bytes + 1, sizeof(T));
                    *datum = value;
                    mDecodePosition = static_cast<std::uint16_t>(position + 1 + sizeof(T));
                    return true;
                }
            }
        }
        return ReadFixedChecked(type, datum);
    }
    template <typename T>
    [[gnu::noinline]] bool ReadFixedChecked(KQCommBufferDataType type, T* datum) {
        if (!CheckPointer(datum != nullptr)) return false;
        std::uint16_t size = 0;
        if (!CheckNext(type, size)) return false;
        std::memcpy(datum, mBuffer->Buffer() + mDecodePosition, sizeof(T));
        mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
        return true;
    }
    // The next item's bytes, its tag first, when the buffer is typed and not failed, the
    // tag is type and at least bytes of the item are there; null otherwise (CheckNext
    // then decides and reports).
    const std::uint8_t* NextTyped(KQCommBufferDataType type, std::uint32_t bytes) const {
        if (!mBuffer || !mHasTypeInformation || mDecodeFailed ||
            static_cast<std::uint32_t>(mDecodePosition) + bytes > mBuffer->UsedSize()) {
            return nullptr;
        }
        const std::uint8_t* item = mBuffer->mBytes + mDecodePosition;
        return item[0] == type ? item : nullptr;
    }
    // Reports a null result pointer; answers whether it was given.
    static bool CheckPointer(bool given);

    friend std::ostream& operator<<(std::ostream& out, const KQCommBuffer& buffer);

    KQDataPoolBuffer* mBuffer = nullptr;
    std::uint16_t mDecodePosition = 0;
    bool mDecodeFailed = false;
    bool mHasTypeInformation = true;
};

// "KQCommBuffer@<address> (With Type Data) n of c used. Buffer Data Block Address <record>
// Decode Position p [DECODE FAILED]", or "KQCommBuffer@<address> (EMPTY)".
std::ostream& operator<<(std::ostream& out, const KQCommBuffer& buffer);
