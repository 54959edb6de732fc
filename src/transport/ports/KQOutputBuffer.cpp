/*
 * Frames outgoing messages into one fixed block and gives the bytes out again from the front.
 * AddMessage writes at the add position, TransmitData and TransmitSize show what goes out next,
 * and DataSent accounts for what was taken. The datagram kind also queues the size of each stored
 * datagram and moves a send position past the sent ones, so their space comes back only through
 * Compact or Reset. The stream kind has no send position: its DataSent moves the rest to the front
 * at once.
 */
#include "transport/ports/KQOutputBuffer.h"

#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"

// A zero size or a failed allocation gives nullptr, which the constructor turns into an
// uninitialized buffer of capacity 0.
std::uint8_t* KQIOBuffer::AllocateStorage(std::uint16_t size) {
    KQASSERT(size > 0);
    if (size == 0) return nullptr;
    auto* storage = new (std::nothrow) std::uint8_t[size];
    if (!KQVERIFY(storage)) return nullptr;
    std::memset(storage, kFreeBufferFill, size);
    return storage;
}

KQOutputBuffer::KQOutputBuffer(std::uint16_t maxSize) : mPacketBuffer(AllocateStorage(maxSize)) {
    if (!mPacketBuffer) return;
    mPacketBufferSize = maxSize;
    mInitialized = true;
}

KQOutputBuffer::~KQOutputBuffer() { delete[] mPacketBuffer; }

std::uint16_t KQOutputBuffer::FramedMessageSize(std::uint8_t flags, std::uint16_t messageSize) const {
    return (flags & PacketFlag(kSizeField)) ? static_cast<std::uint16_t>(3u + messageSize) : 1;
}

bool KQOutputBuffer::CanAddMessage(std::uint8_t flags, std::uint16_t messageSize) const {
    return mInitialized &&
           static_cast<std::uint32_t>(mPacketBufferAddPos) + FramedMessageSize(flags, messageSize) <= mPacketBufferSize;
}

bool KQOutputBuffer::AddMessage(std::uint8_t flags, const void* messageData, std::uint16_t messageSize) {
    return AddFramed(flags, messageData, messageSize);
}

bool KQOutputBuffer::AddFramed(std::uint8_t flags, const void* messageData, std::uint16_t messageSize) {
    if (!mInitialized || !mPacketBuffer) return false;
    const bool sized = (flags & PacketFlag(kSizeField)) != 0;
    // Counted in 32 bits: a size of 65535 gives 65538, more than a 16-bit capacity can hold, so
    // the message is refused. Without kSizeField only the flags byte is stored, and the data and
    // its size are ignored.
    const std::uint32_t framed = sized ? 3u + messageSize : 1u;
    if (static_cast<std::uint32_t>(mPacketBufferAddPos) + framed > mPacketBufferSize) return false;
    if (sized && messageSize > 0 && !KQVERIFY(messageData)) return false;
    std::uint8_t* at = mPacketBuffer + mPacketBufferAddPos;
    // The type information flag is set whatever the caller passed. The version starts at bit 2,
    // and the input buffer's MessageVersion shifts it back by the same amount.
    at[0] = static_cast<std::uint8_t>(flags | PacketFlag(kTypeInformation) | (kWendmarkPacketVersion << 2));
    if (sized) {
        at[1] = static_cast<std::uint8_t>(messageSize);
        at[2] = static_cast<std::uint8_t>(messageSize >> 8);
        if (messageSize > 0) std::memcpy(at + 3, messageData, messageSize);
    }
    mPacketBufferAddPos = static_cast<std::uint16_t>(mPacketBufferAddPos + framed);
    return true;
}

void KQOutputBuffer::Reset() {
    if (mPacketBuffer) std::memset(mPacketBuffer, kFreeBufferFill, mPacketBufferSize);
    mPacketBufferAddPos = 0;
}

void KQOutputBuffer::MoveToFront(std::uint16_t from) {
    const std::uint16_t remaining = static_cast<std::uint16_t>(mPacketBufferAddPos - from);
    // Both ranges may overlap, hence memmove. With the add position at 100 and from at 40, bytes
    // 40 to 99 land at 0 to 59 and the add position becomes 60. A from beyond the add position
    // would make remaining wrap.
    std::memmove(mPacketBuffer, mPacketBuffer + from, remaining);
    std::memset(mPacketBuffer + remaining, kFreeBufferFill, mPacketBufferSize - remaining);
    mPacketBufferAddPos = remaining;
}

// ---- datagrams

std::uint16_t KQDatagramOutputBuffer::FramedMessageSize(std::uint8_t flags, std::uint16_t messageSize) const {
    return static_cast<std::uint16_t>(kDatagramIdentifierPrefixLength + KQOutputBuffer::FramedMessageSize(flags, messageSize));
}

bool KQDatagramOutputBuffer::AddMessage(std::uint8_t flags, const void* messageData, std::uint16_t messageSize) {
    if (!KQVERIFY(kDatagramIdentifierPrefix)) return false;
    const std::uint16_t packetSize = FramedMessageSize(flags, messageSize);
    if (!mInitialized || static_cast<std::uint32_t>(mPacketBufferAddPos) + packetSize > mPacketBufferSize) return false;
    // Queued before a byte is written, so a refusal here leaves the buffer as it was. If the
    // framing fails later, the prefix and this entry are both taken back, which keeps one entry
    // for each stored datagram.
    if (!mPacketSizes.AddTail(packetSize)) return false;
    std::memcpy(mPacketBuffer + mPacketBufferAddPos, kDatagramIdentifierPrefix, kDatagramIdentifierPrefixLength);
    mPacketBufferAddPos = static_cast<std::uint16_t>(mPacketBufferAddPos + kDatagramIdentifierPrefixLength);
    if (!AddFramed(flags, messageData, messageSize)) {
        mPacketBufferAddPos = static_cast<std::uint16_t>(mPacketBufferAddPos - kDatagramIdentifierPrefixLength);
        mPacketSizes.RemoveTail();
        return false;
    }
    return true;
}

std::uint16_t KQDatagramOutputBuffer::TransmitSize() const {
    if (!mInitialized || IsEmpty()) return 0;
    const std::uint16_t size = const_cast<KQPoolQueue<std::uint16_t>&>(mPacketSizes).GetHead();
    KQASSERT(mPacketBufferSendPos + size <= mPacketBufferAddPos);
    return size;
}

void KQDatagramOutputBuffer::DataSent(std::uint16_t dataSize) {
    if (IsEmpty()) return;
    const std::uint16_t size = mPacketSizes.Pop();
    if (dataSize != size)
        KQChannelLine(1, "KQDatagramOutputBuffer: Datagram sent size ", dataSize, " should be ", size);
    // Moves by the queued size, not by dataSize, so a wrong count still leaves the position at the
    // start of the next datagram.
    const std::uint32_t next = static_cast<std::uint32_t>(mPacketBufferSendPos) + size;
    KQASSERT(next <= mPacketBufferAddPos);
    mPacketBufferSendPos = static_cast<std::uint16_t>(next <= mPacketBufferAddPos ? next : mPacketBufferAddPos);
}

void KQDatagramOutputBuffer::Compact() {
    if (!mInitialized) return;
    if (mPacketBufferSendPos >= mPacketBufferAddPos) {
        Reset();
        return;
    }
    // The queued sizes stay valid because they are lengths, not offsets.
    MoveToFront(mPacketBufferSendPos);
    mPacketBufferSendPos = 0;
}

void KQDatagramOutputBuffer::Reset() {
    KQOutputBuffer::Reset();
    while (!mPacketSizes.IsEmpty()) mPacketSizes.RemoveHead();
    mPacketBufferSendPos = 0;
}

// ---- streams

std::uint16_t KQStreamOutputBuffer::FramedMessageSize(std::uint8_t flags, std::uint16_t messageSize) const {
    const std::uint16_t base = KQOutputBuffer::FramedMessageSize(flags, messageSize);
    return (flags & PacketFlag(kData)) ? static_cast<std::uint16_t>(base + kStreamBufferSequenceNumberLength) : base;
}

bool KQStreamOutputBuffer::AddMessage(std::uint8_t flags, const void* messageData, std::uint16_t messageSize) {
    // Asked first because it counts the sequence number through the virtual FramedMessageSize;
    // AddFramed checks the base framing alone.
    if (!CanAddMessage(flags, messageSize)) return false;
    if (!AddFramed(flags, messageData, messageSize)) return false;
    if (flags & PacketFlag(kData)) {
        std::uint8_t* at = mPacketBuffer + mPacketBufferAddPos;
        // The number follows the payload, low byte first. It advances only for a stored data
        // message; other messages neither carry nor use one.
        for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(mNextSequenceNumber >> (8 * i));
        mPacketBufferAddPos = static_cast<std::uint16_t>(mPacketBufferAddPos + kStreamBufferSequenceNumberLength);
        ++mNextSequenceNumber;
    }
    return true;
}

void KQStreamOutputBuffer::DataSent(std::uint16_t dataSize) {
    if (!KQVERIFY(dataSize <= TransmitSize())) dataSize = TransmitSize();
    if (dataSize >= mPacketBufferAddPos) {
        Reset();
        return;
    }
    MoveToFront(dataSize);
}
