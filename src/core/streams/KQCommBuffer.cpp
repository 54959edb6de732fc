#include "core/streams/KQCommBuffer.h"

#include <climits>
#include <cstdint>
#include <new>
#include <ostream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"

namespace {

constexpr std::uint8_t kFreeByte = 0xCA;
constexpr std::uint32_t kLengthSize = 2;          // the UInt16 length of strings, blocks and nested buffers
constexpr std::uint32_t kNestedHeaderSize = 3;    // a nested buffer's length and type byte
constexpr double kCompactScale = 65534.0;

void FillFree(KQDataPoolBuffer* record, std::uint32_t from) {
    const std::uint32_t size = record->BufferSize();
    if (from < size) std::memset(record->Buffer() + from, kFreeByte, size - from);
}

std::uint16_t ReadUInt16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The ranged float's steps per unit: 0 for bounds it cannot carry.
std::uint16_t RangedPrecision(std::int32_t rangeMinimum, std::int32_t rangeMaximum) {
    const std::int64_t range = static_cast<std::int64_t>(rangeMaximum) - rangeMinimum;
    if (range <= 0 || range > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(0xFFFFu / static_cast<std::uint32_t>(range));
}

// The kinds of malformed bytes a decode refuses. Bytes from a peer are refused with a line,
// once a kind for the run (a peer that sends one damaged buffer usually sends many), and the
// decode fails as every later one of the buffer does.
enum class Malformed : std::uint8_t { kPastTheEnd, kWrongType, kShortItem, kBlockTooLarge, kCount };

void ReportMalformed(Malformed kind, unsigned int expected, unsigned int found) {
    static bool sReported[static_cast<int>(Malformed::kCount)] = {};
    bool& reported = sReported[static_cast<int>(kind)];
    if (reported) return;
    reported = true;
    switch (kind) {
        case Malformed::kPastTheEnd: KQChannelLine(0, "KQCommBuffer: decode past the end of the data, refused"); break;
        case Malformed::kWrongType:
            KQChannelLine(0, "KQCommBuffer: item of type ", found, " where type ", expected, " was expected, refused");
            break;
        case Malformed::kShortItem:
            KQChannelLine(0, "KQCommBuffer: item of type ", expected, " cut short (", found, " bytes left), refused");
            break;
        case Malformed::kBlockTooLarge:
            KQChannelLine(0, "KQCommBuffer: block of ", found, " bytes for room of ", expected, ", refused");
            break;
        case Malformed::kCount: break;
    }
}

}  // namespace

bool KQCommBuffer::CheckPointer(bool given) { return KQVERIFY_TEXT(given, "datum != NULL"); }

void KQCommBuffer::CopyFrom(const KQCommBuffer& other) {
    mDecodePosition = other.mDecodePosition;
    mDecodeFailed = other.mDecodeFailed;
    mHasTypeInformation = other.mHasTypeInformation;
    if (!other.mBuffer) return;
    // The pool's count stops below 255: past 254 sharers the copy takes bytes of its own.
    if (other.mBuffer->GetReferenceCount() < 254) {
        mBuffer = KQDataPool::AddRef(other.mBuffer);
        if (mBuffer) return;
    }
    KQDataPoolBuffer* record = KQDataPool::Allocate(&gCommBufferPool);
    const std::uint16_t used = other.mBuffer->UsedSize();
    if (record && KQDataPool::Resize(record, used)) {
        if (used > 0) std::memcpy(record->Buffer(), other.mBuffer->Buffer(), used);
        FillFree(record, used);
        record->SetUsedSize(used);
        KQDataPool::Unlock(record);
        mBuffer = record;
        return;
    }
    if (record) {
        KQDataPool::Unlock(record);
        KQDataPool::Release(record);
    }
    // No room for the copy: it is empty and failed, so that every decode of it says so.
    mDecodeFailed = true;
}

void KQCommBuffer::Set(const std::uint8_t* data, std::uint16_t usedSize, bool hasTypeInformation) {
    // Bytes of this buffer's own record stay alive until they are copied.
    const bool ownBytes = mBuffer && data >= Data() && data < Data() + BufferSize();
    KQCommBuffer keep;
    if (ownBytes) keep = *this;
    Clear();
    if (!KQVERIFY(data != NULL || usedSize == 0)) return;
    KQDataPoolBuffer* record = KQDataPool::Allocate(&gCommBufferPool);
    if (!record) return;
    if (!KQDataPool::Resize(record, usedSize)) {
        KQDataPool::Unlock(record);
        KQDataPool::Release(record);
        return;
    }
    if (usedSize > 0) std::memcpy(record->Buffer(), data, usedSize);
    FillFree(record, usedSize);
    record->SetUsedSize(usedSize);
    KQDataPool::Unlock(record);
    mBuffer = record;
    mHasTypeInformation = hasTypeInformation;
}

bool KQCommBuffer::LockForWrite() {
    KQDataPoolBuffer* locked = KQDataPool::Lock(mBuffer);
    if (!locked) return false;
    if (locked != mBuffer) {
        KQDataPool::Release(mBuffer);
        mBuffer = locked;
    }
    return true;
}

bool KQCommBuffer::MakeRoom(std::uint32_t dataSize) {
    // The common case: the item and the spare byte fit what the record holds.
    if (mBuffer && mHasTypeInformation &&
        static_cast<std::uint32_t>(mBuffer->BufferSize()) - mBuffer->UsedSize() >= dataSize + 2) {
        return true;
    }
    if (mBuffer && !KQVERIFY(HasTypeInformation())) return false;
    const std::uint32_t used = mBuffer ? mBuffer->UsedSize() : 0;
    const bool encodingViolation = used + dataSize + 1 > kMaxBufferBytes;
    if (!KQVERIFY(!encodingViolation)) return false;
    if (!mBuffer) {
        KQDataPoolBuffer* fresh = KQDataPool::Allocate(&gCommBufferPool);
        if (!fresh) return false;
        // A new record is locked, empty and this buffer's alone: the blocks from its start
        // are Resize's first choice.
        if (!fresh->GrowInPlace(dataSize + 1) && !fresh->Resize(static_cast<std::uint16_t>(dataSize + 1))) {
            KQDataPool::Unlock(fresh);
            KQDataPool::Release(fresh);
            return false;
        }
        FillFree(fresh, 0);
        fresh->mLocked = false;
        mBuffer = fresh;
        return true;
    }
    if (HasRoom(static_cast<std::uint16_t>(dataSize + 1))) return true;
    const std::uint32_t wanted = static_cast<std::uint32_t>(mBuffer->BufferSize()) + dataSize + 1;
    if (wanted > kMaxBufferBytes) return false;
    // A record of this buffer alone grows under its own lock; a shared one is copied first.
    const bool alone = mBuffer->GetReferenceCount() == 1;
    if (alone) {
        mBuffer->mLocked = true;
    } else if (!LockForWrite()) {
        return false;
    }
    const std::uint16_t before = mBuffer->BufferSize();
    const bool grown = mBuffer->Resize(static_cast<std::uint16_t>(wanted));
    if (grown) FillFree(mBuffer, before);
    if (alone) {
        mBuffer->mLocked = false;
    } else {
        KQDataPool::Unlock(mBuffer);
    }
    return grown;
}

bool KQCommBuffer::AppendGrowing(KQCommBufferDataType type, const void* first, std::uint32_t firstSize,
                                 const void* second, std::uint32_t secondSize) {
    const std::uint32_t size = firstSize + secondSize;
    // The common growth: a typed record of this buffer alone takes the blocks after it, as
    // MakeRoom would, without the write lock nobody else can take.
    if (mBuffer && mHasTypeInformation && mBuffer->GetReferenceCount() == 1 && !mBuffer->IsLocked()) {
        const std::uint32_t used = mBuffer->UsedSize();
        const std::uint32_t before = mBuffer->BufferSize();
        if (used + size + 1 <= kMaxBufferBytes && before + size + 1 <= kMaxBufferBytes &&
            mBuffer->GrowInPlace(before + size + 1)) {
            std::uint8_t* bytes = mBuffer->Buffer();
            FillFree(mBuffer, before);
            bytes[used] = type;
            if (firstSize > 0) std::memcpy(bytes + used + 1, first, firstSize);
            if (secondSize > 0) std::memcpy(bytes + used + 1 + firstSize, second, secondSize);
            mBuffer->mUsedSize = static_cast<std::uint16_t>(used + 1 + size);
            return true;
        }
    }
    if (!MakeRoom(size)) return false;
    // A record of this buffer alone is written in place; a shared one is copied first.
    const bool alone = mBuffer->GetReferenceCount() == 1;
    if (!alone && !LockForWrite()) return false;
    KQASSERT_TEXT(HasRoom(static_cast<std::uint16_t>(size)), "HasRoom( dataSize )");
    std::uint8_t* bytes = mBuffer->Buffer();
    const std::uint16_t used = mBuffer->UsedSize();
    bytes[used] = type;
    if (firstSize > 0) std::memcpy(bytes + used + 1, first, firstSize);
    if (secondSize > 0) std::memcpy(bytes + used + 1 + firstSize, second, secondSize);
    mBuffer->mUsedSize = static_cast<std::uint16_t>(used + 1 + size);
    if (!alone) KQDataPool::Unlock(mBuffer);
    return true;
}

bool KQCommBuffer::Encode(const char* datum) {
    const std::size_t length = datum ? std::strlen(datum) : 0;
    if (!KQVERIFY_TEXT(length <= kMaxBufferBytes, "strlen( datum ) <= USHRT_MAX")) return false;
    if (!KQVERIFY_TEXT(length + kLengthSize <= kMaxBufferBytes,
                       "( (UInt32) stringLength + (UInt32) kStringSize) <= USHRT_MAX")) {
        return false;
    }
    // The length as one 16-bit store (the host is little-endian, as the wire).
    const std::uint16_t header = static_cast<std::uint16_t>(length);
    return Append(kTypeString, &header, kLengthSize, datum, static_cast<std::uint32_t>(length));
}

bool KQCommBuffer::Encode(const void* datum, std::uint16_t length) {
    if (!KQVERIFY_TEXT(datum != NULL || length == 0, "datum != NULL")) return false;
    const std::uint16_t header = length;
    return Append(kTypeBlock, &header, kLengthSize, datum, length);
}

bool KQCommBuffer::Encode(const KQCommBuffer& source) {
    // Appending a buffer to itself reads from a share that the write cannot move.
    if (&source == this && mBuffer) {
        const KQCommBuffer share(source);
        return Encode(share);
    }
    const std::uint16_t length = source.DataSize();
    const std::uint8_t header[3] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                    static_cast<std::uint8_t>(source.HasTypeInformation() ? 1 : 0)};
    return Append(kTypeCommBuffer, header, kNestedHeaderSize, source.Data(), length);
}

bool KQCommBuffer::Encode(float datum, std::int32_t rangeMinimum, std::int32_t rangeMaximum) {
    if (!KQVERIFY(rangeMaximum > rangeMinimum)) return false;
    // Written so that NaN fails it too.
    const bool inRange = datum >= static_cast<float>(rangeMinimum) && datum <= static_cast<float>(rangeMaximum);
    if (!KQVERIFY_TEXT(inRange, "(datum >= (Float32) rangeMinimum) && (datum <= (Float32) rangeMaximum)")) {
        return false;
    }
    const std::uint16_t precision = RangedPrecision(rangeMinimum, rangeMaximum);
    if (!KQVERIFY(precision > 0)) return false;
    double scaled = (static_cast<double>(datum) - rangeMinimum) * precision;
    if (scaled > 65535.0) scaled = 65535.0;  // a float bound above the integer one
    if (scaled < 0.0) scaled = 0.0;
    const std::uint16_t value = static_cast<std::uint16_t>(scaled);
    return AppendFixed(kTypeRangedFloat, value);
}

bool KQCommBuffer::Encode(float datum) {
    // The frexp split read off the float's bits: a normal float of biased exponent E is
    // m x 2^(E - 126) with m in [0.5, 1); zeros and subnormals (E 0) are below 2^-126.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &datum, sizeof(bits));
    const std::int32_t biased = static_cast<std::int32_t>((bits >> 23) & 0xFF);
    if (!KQVERIFY_TEXT(biased != 0xFF, "(exponent >= SCHAR_MIN) && (exponent <= SCHAR_MAX)")) return false;
    const std::int32_t exponent = biased - 126;
    if (biased == 0 || exponent < -125) {
        const std::uint16_t zero = 0;
        return Append(kTypeCompactFloat, &zero, 2, nullptr, 0);
    }
    if (!KQVERIFY_TEXT(exponent <= SCHAR_MAX, "(exponent >= SCHAR_MIN) && (exponent <= SCHAR_MAX)")) return false;
    const std::uint32_t mantissaBits = (bits & 0x807FFFFFu) | (126u << 23);
    float mantissa = 0.0f;
    std::memcpy(&mantissa, &mantissaBits, sizeof(mantissa));
    const float adjustedMantissa = mantissa >= 0.0f ? mantissa - 1.0f : mantissa + 1.0f;
    KQASSERT(adjustedMantissa != 0.0f);
    std::int16_t encoded = static_cast<std::int16_t>(static_cast<double>(adjustedMantissa) * kCompactScale);
    if (encoded == 0) encoded = adjustedMantissa > 0.0f ? 1 : -1;
    // The mantissa as one 16-bit store, then the exponent byte: pieces that a read of the
    // same sizes takes back whole.
    const std::uint16_t encodedBits = static_cast<std::uint16_t>(encoded);
    const std::uint8_t exponentByte = static_cast<std::uint8_t>(static_cast<std::int8_t>(exponent));
    return Append(kTypeCompactFloat, &encodedBits, 2, &exponentByte, 1);
}

bool KQCommBuffer::CheckNext(KQCommBufferDataType type, std::uint16_t& size) {
    // The bytes may be a peer's: what they lack or get wrong fails the decode with a line.
    if (DecodeComplete()) {
        if (mBuffer && !mDecodeFailed) ReportMalformed(Malformed::kPastTheEnd, type, 0);
        mDecodeFailed = true;
        return false;
    }
    const std::uint8_t* bytes = mBuffer->Buffer();
    if (mHasTypeInformation) {
        const std::uint8_t encodedType = bytes[mDecodePosition];
        mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + 1);
        if (encodedType != type) {
            ReportMalformed(Malformed::kWrongType, type, encodedType);
            mDecodeFailed = true;
            return false;
        }
    }
    const std::uint32_t remaining = static_cast<std::uint32_t>(mBuffer->UsedSize()) - mDecodePosition;
    const std::uint8_t* value = bytes + mDecodePosition;
    std::uint32_t itemSize = 0;
    switch (type) {
        case kTypeBool:
        case kTypeInt8:
        case kTypeUInt8: itemSize = 1; break;
        case kTypeInt16:
        case kTypeUInt16:
        case kTypeRangedFloat: itemSize = 2; break;
        case kTypeInt32:
        case kTypeUInt32: itemSize = 4; break;
        case kTypeCommBuffer:
            if (remaining < kNestedHeaderSize) break;
            itemSize = ReadUInt16(value) + kNestedHeaderSize;
            break;
        case kTypeString:
        case kTypeBlock:
            if (remaining < kLengthSize) break;
            itemSize = ReadUInt16(value) + kLengthSize;
            break;
        case kTypeCompactFloat:
            if (remaining < 2) break;
            itemSize = (value[0] == 0 && value[1] == 0) ? 2 : 3;
            break;
    }
    if (itemSize == 0 || remaining < itemSize) {
        ReportMalformed(Malformed::kShortItem, type, remaining);
        mDecodeFailed = true;
        return false;
    }
    size = static_cast<std::uint16_t>(itemSize);
    return true;
}

bool KQCommBuffer::Decode(bool* datum) {
    std::uint8_t byte = 0;
    if (!datum) return CheckPointer(false);
    if (!ReadFixed(kTypeBool, &byte)) return false;
    *datum = byte != 0;
    return true;
}

bool KQCommBuffer::Decode(char** datum) {
    if (!CheckPointer(datum != nullptr)) return false;
    std::uint16_t size = 0;
    if (!CheckNext(kTypeString, size)) return false;
    const std::uint8_t* value = mBuffer->Buffer() + mDecodePosition;
    const std::uint16_t length = ReadUInt16(value);
    char* stringBuffer = new (std::nothrow) char[static_cast<std::size_t>(length) + 1];
    if (!KQVERIFY(stringBuffer)) {
        mDecodeFailed = true;
        return false;
    }
    if (length > 0) std::memcpy(stringBuffer, value + kLengthSize, length);
    stringBuffer[length] = '\0';
    *datum = stringBuffer;
    mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
    return true;
}

bool KQCommBuffer::Decode(void* datum, std::uint16_t maxDatumBufferSize, std::uint16_t* datumBufferSize) {
    if (!CheckPointer(datum != nullptr || maxDatumBufferSize == 0) || !CheckPointer(datumBufferSize != nullptr)) {
        return false;
    }
    // The common case read in place: a typed block, whole, that fits.
    if (const std::uint8_t* item = NextTyped(kTypeBlock, 1 + kLengthSize)) {
        const std::uint16_t blockLength = ReadUInt16(item + 1);
        if (static_cast<std::uint32_t>(mDecodePosition) + 1 + kLengthSize + blockLength <= mBuffer->UsedSize() &&
            blockLength <= maxDatumBufferSize) {
            if (blockLength > 0) std::memcpy(datum, item + 1 + kLengthSize, blockLength);
            *datumBufferSize = blockLength;
            mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + 1 + kLengthSize + blockLength);
            return true;
        }
    }
    std::uint16_t size = 0;
    if (!CheckNext(kTypeBlock, size)) return false;
    const std::uint8_t* value = mBuffer->Buffer() + mDecodePosition;
    const std::uint16_t blockLength = ReadUInt16(value);
    if (maxDatumBufferSize < blockLength) {
        ReportMalformed(Malformed::kBlockTooLarge, maxDatumBufferSize, blockLength);
        mDecodeFailed = true;
        return false;
    }
    if (blockLength > 0) std::memcpy(datum, value + kLengthSize, blockLength);
    *datumBufferSize = blockLength;
    mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
    return true;
}

bool KQCommBuffer::Decode(KQCommBuffer* datum) {
    // A buffer cannot become its own nested item.
    if (!CheckPointer(datum != nullptr && datum != this)) return false;
    std::uint16_t size = 0;
    if (!CheckNext(kTypeCommBuffer, size)) return false;
    const std::uint8_t* value = mBuffer->Buffer() + mDecodePosition;
    const std::uint16_t length = ReadUInt16(value);
    if (length == 0) {
        datum->Clear();
    } else {
        datum->Set(value + kNestedHeaderSize, length, value[2] != 0);
        if (datum->DataSize() != length) {  // the pool had no room for the copy
            mDecodeFailed = true;
            return false;
        }
    }
    mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
    return true;
}

bool KQCommBuffer::Decode(float* datum, std::int32_t rangeMinimum, std::int32_t rangeMaximum) {
    if (!CheckPointer(datum != nullptr)) return false;
    const std::uint16_t precision = RangedPrecision(rangeMinimum, rangeMaximum);
    if (!KQVERIFY(rangeMaximum > rangeMinimum) || !KQVERIFY(precision > 0)) {
        mDecodeFailed = true;
        return false;
    }
    std::uint16_t value = 0;
    if (!ReadFixed(kTypeRangedFloat, &value)) return false;
    *datum = static_cast<float>(value) / precision + static_cast<float>(rangeMinimum);
    return true;
}

bool KQCommBuffer::Decode(float* datum) {
    if (!datum) return CheckPointer(false);
    std::uint16_t size = 0;
    const std::uint8_t* value = nullptr;
    // The common case read in place: a typed compact float, whole.
    const std::uint8_t* item = NextTyped(kTypeCompactFloat, 3);
    if (item) {
        size = (item[1] == 0 && item[2] == 0) ? 2 : 3;
        if (static_cast<std::uint32_t>(mDecodePosition) + 1 + size <= mBuffer->UsedSize()) {
            mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + 1);
            value = item + 1;
        }
    }
    if (!value) {
        if (!CheckNext(kTypeCompactFloat, size)) return false;
        value = mBuffer->Buffer() + mDecodePosition;
    }
    float result = 0.0f;
    if (size == 3) {
        const std::int16_t mantissa = static_cast<std::int16_t>(ReadUInt16(value));
        const std::int8_t exponent = static_cast<std::int8_t>(value[2]);
        // The reciprocal gives the same float as the division for every Int16 mantissa.
        const float f = static_cast<float>(mantissa * (1.0 / kCompactScale));
        const float m = f < 0.0f ? f + 1.0f : f - 1.0f;
        // 2^exponent exactly, as a float: normal from 2^-126 up, subnormal below.
        const std::uint32_t powerBits =
            exponent >= -126 ? static_cast<std::uint32_t>(exponent + 127) << 23 : 1u << (exponent + 149);
        float power = 0.0f;
        std::memcpy(&power, &powerBits, sizeof(power));
        // A peer's mantissa of 0 or an exponent below the smallest float restores 0, which
        // no encoder writes in three bytes: taken as the 0 it stands for.
        result = m * power;
    }
    *datum = result;
    mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
    return true;
}

bool KQCommBuffer::Skip(KQCommBufferDataType type) {
    std::uint16_t size = 0;
    if (!CheckNext(type, size)) return false;
    mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
    return true;
}

std::ostream& operator<<(std::ostream& out, const KQCommBuffer& buffer) {
    out << "KQCommBuffer@" << reinterpret_cast<std::uintptr_t>(&buffer) << " ";
    if (!buffer.mBuffer) return out << "(EMPTY)";
    if (buffer.HasTypeInformation()) out << "(With Type Data) ";
    out << buffer.DataSize() << " of " << buffer.BufferSize() << " used. "
        << "Buffer Data Block Address " << static_cast<const void*>(buffer.mBuffer) << " Decode Position "
        << buffer.mDecodePosition;
    if (buffer.mDecodeFailed) out << " [DECODE FAILED]";
    return out;
}
