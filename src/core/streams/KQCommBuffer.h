// KQCommBuffer: the typed byte buffer every network message is encoded into: items one
// after another, each a one-byte type tag and its value, in blocks of the program's data pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/debug/KQAssert.h"
#include "core/streams/KQDataPool.h"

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

class KQCommBuffer {
public:
    // The most bytes one buffer holds, tags included.
    static constexpr std::uint32_t kMaxBufferBytes = 0xFFFF;

    KQCommBuffer() = default;
    virtual ~KQCommBuffer() { Clear(); }
    KQCommBuffer(const KQCommBuffer&) = delete;
    KQCommBuffer& operator=(const KQCommBuffer&) = delete;

    // Gives the bytes back to the pool; the buffer is empty and typed again.
    void Clear() {
        if (mBuffer) KQDataPool::Release(mBuffer);
        mBuffer = nullptr;
        mDecodePosition = 0;
        mDecodeFailed = false;
        mHasTypeInformation = true;
    }
    void ResetDecode() {
        mDecodePosition = 0;
        mDecodeFailed = false;
    }

    const std::uint8_t* Data() const { return mBuffer ? mBuffer->Buffer() : nullptr; }
    std::uint16_t DataSize() const { return mBuffer ? mBuffer->UsedSize() : 0; }
    bool IsInitialized() const { return true; }
    bool HasTypeInformation() const { return mHasTypeInformation; }
    // True at the end of the bytes, after a failed decode, and for an empty buffer.
    bool DecodeComplete() const { return mDecodeFailed || !mBuffer || mDecodePosition >= mBuffer->UsedSize(); }
    // At least dataSize + 1 bytes free.
    bool HasRoom(std::uint16_t dataSize) const {
        return mBuffer && static_cast<std::uint32_t>(mBuffer->BufferSize()) - mBuffer->UsedSize() >= static_cast<std::uint32_t>(dataSize) + 1;
    }

    // Appends one tagged item; false, with the buffer unchanged, when the pool has no room.
    bool Encode(std::uint8_t datum) {
        if (!MakeRoom(1)) return false;
        if (!LockForWrite()) return false;
        std::uint8_t* bytes = mBuffer->Buffer();
        const std::uint16_t used = mBuffer->UsedSize();
        bytes[used] = kTypeUInt8;
        bytes[used + 1] = datum;
        mBuffer->SetUsedSize(static_cast<std::uint16_t>(used + 2));
        KQDataPool::Unlock(mBuffer);
        return true;
    }

    // Reads the next item when it is of the asked type; false when it is missing, of
    // another type or cut short (the buffer is then failed until ResetDecode).
    bool Decode(std::uint8_t* datum) {
        if (!KQVERIFY(datum != NULL)) return false;
        std::uint16_t size = 0;
        if (!CheckNext(kTypeUInt8, size)) return false;
        *datum = mBuffer->Buffer()[mDecodePosition];
        mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + size);
        return true;
    }

private:
    // Makes this buffer's record writable: a record shared with other buffers is first
    // copied into a private one.
    bool LockForWrite() {
        KQDataPoolBuffer* locked = KQDataPool::Lock(mBuffer);
        if (!locked) return false;
        if (locked != mBuffer) {
            KQDataPool::Release(mBuffer);
            mBuffer = locked;
        }
        return true;
    }

    // Room for one item of dataSize value bytes and its tag.
    bool MakeRoom(std::uint16_t dataSize) {
        if (mBuffer && !KQVERIFY(HasTypeInformation())) return false;
        const std::uint32_t used = mBuffer ? mBuffer->UsedSize() : 0;
        if (used + dataSize + 1 > kMaxBufferBytes) return false;
        if (!mBuffer) {
            KQDataPoolBuffer* fresh = KQDataPool::Allocate(&gDataPool);
            if (!fresh) return false;
            if (!KQDataPool::Resize(fresh, static_cast<std::uint16_t>(dataSize + 1))) {
                KQDataPool::Unlock(fresh);
                KQDataPool::Release(fresh);
                return false;
            }
            std::uint8_t* bytes = fresh->Buffer();
            for (std::uint32_t i = 0; i < fresh->BufferSize(); ++i) bytes[i] = 0xCA;
            fresh->SetUsedSize(0);
            KQDataPool::Unlock(fresh);
            mBuffer = fresh;
            return true;
        }
        if (HasRoom(static_cast<std::uint16_t>(dataSize + 1))) return true;
        const std::uint32_t wanted = static_cast<std::uint32_t>(mBuffer->BufferSize()) + dataSize + 1;
        if (wanted > kMaxBufferBytes) return false;
        if (!LockForWrite()) return false;
        const bool grown = KQDataPool::Resize(mBuffer, static_cast<std::uint16_t>(wanted));
        KQDataPool::Unlock(mBuffer);
        return grown;
    }

    // Checks the next item's tag and that its value bytes are all there; on success the
    // position stands at the value.
    bool CheckNext(KQCommBufferDataType type, std::uint16_t& size) {
        if (!mBuffer || DecodeComplete()) return false;
        const std::uint8_t* bytes = mBuffer->Buffer();
        if (mHasTypeInformation) {
            const std::uint8_t encodedType = bytes[mDecodePosition];
            mDecodePosition = static_cast<std::uint16_t>(mDecodePosition + 1);
            if (encodedType != type) {
                mDecodeFailed = true;
                return false;
            }
        }
        std::uint16_t itemSize = 0;
        switch (type) {
            case kTypeBool:
            case kTypeInt8:
            case kTypeUInt8: itemSize = 1; break;
            default: mDecodeFailed = true; return false;  // the other items come with their encoders
        }
        if (static_cast<std::uint32_t>(mBuffer->UsedSize()) - mDecodePosition < itemSize) {
            mDecodeFailed = true;
            return false;
        }
        size = itemSize;
        return true;
    }

    KQDataPoolBuffer* mBuffer = nullptr;
    std::uint16_t mDecodePosition = 0;
    bool mDecodeFailed = false;
    bool mHasTypeInformation = true;
};
