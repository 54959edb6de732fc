/*
 * Cuts received bytes into messages inside one fixed block of storage. Bytes are written at the
 * receive pointer, then DataReceived reports their number and Scan moves the end forward and
 * counts the messages that became complete. Those waiting lie from mMessageStart to
 * mPendingPacketStart, and an incomplete one from there to mInputPos. NextMessage drops the front
 * one and, after the last, moves the incomplete rest to the start of the storage. The datagram
 * buffer discards what does not complete, while the stream buffer keeps it and also handles
 * sequence numbers.
 */
#include "transport/ports/KQInputBuffer.h"

#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"

KQInputBuffer::KQInputBuffer(std::uint16_t maxSize) : mPacketBuffer(AllocateStorage(maxSize)) {
    // Without storage mInitialized stays false, so MaxReceiveSize offers no room and Scan takes
    // nothing.
    if (!mPacketBuffer) return;
    mPacketBufferSize = maxSize;
    mInitialized = true;
}

KQInputBuffer::~KQInputBuffer() { delete[] mPacketBuffer; }

void KQInputBuffer::Fill(std::uint16_t from) {
    if (from < mPacketBufferSize) std::memset(mPacketBuffer + from, kFreeBufferFill, mPacketBufferSize - from);
}

// Drops waiting and partial messages alike, but leaves mFailed as it is.
void KQInputBuffer::Reset() {
    if (mPacketBuffer) Fill(0);
    mMessageStart = 0;
    mPendingPacketStart = 0;
    mInputPos = 0;
    mMessagesWaiting = 0;
}

std::uint16_t KQInputBuffer::MaxReceiveSize() const {
    return mInitialized ? static_cast<std::uint16_t>(mPacketBufferSize - mInputPos) : 0;
}

std::uint8_t KQInputBuffer::MessageFlags(std::uint16_t packetStart) const {
    KQASSERT(mInitialized);
    // A position at or past the received bytes reads as 0, so the flag tests built on this fail
    // there instead of seeing old storage.
    return mInitialized && packetStart < mInputPos ? mPacketBuffer[packetStart] : 0;
}

std::uint16_t KQInputBuffer::MessageDataSize(std::uint16_t packetStart) const {
    // The size field is used only once a byte beyond the three header bytes has arrived; until
    // then the result is 0.
    if (!(MessageFlags(packetStart) & PacketFlag(kSizeField)) || mInputPos <= packetStart + 3u) return 0;
    // Low byte first: 0x2C followed by 0x01 is 300.
    return static_cast<std::uint16_t>(mPacketBuffer[packetStart + 1] | (mPacketBuffer[packetStart + 2] << 8));
}

std::uint16_t KQInputBuffer::MessageDataSize() const {
    const std::uint16_t size = MessageDataSize(mMessageStart);
    const std::uint32_t arrived = mInputPos > mMessageStart + 3u ? mInputPos - (mMessageStart + 3u) : 0;
    // Limits the declared size to what has arrived, so a reader never copies past the received
    // bytes. A front message at 0 that declares 500 with 103 bytes in the buffer gives 100.
    return size <= arrived ? size : static_cast<std::uint16_t>(arrived);
}

const std::uint8_t* KQInputBuffer::MessageData() const {
    KQASSERT(MessageFlags(mMessageStart) & PacketFlag(kSizeField));
    return mPacketBuffer ? mPacketBuffer + mMessageStart + 3 : nullptr;
}

std::uint8_t KQInputBuffer::MessageType() const {
    const std::uint8_t flags = MessageFlags(mMessageStart);
    // Data is tested first, so it wins if both bits are set.
    if (flags & PacketFlag(kData)) return kMessageTypeData;
    if (flags & PacketFlag(kPing)) return kMessageTypePing;
    return kMessageTypeNone;
}

std::uint16_t KQInputBuffer::MessageEnd(std::uint16_t packetStart) const {
    const std::uint16_t framed = (MessageFlags(packetStart) & PacketFlag(kSizeField))
                                     ? static_cast<std::uint16_t>(3u + MessageDataSize(packetStart))
                                     : 1;
    return static_cast<std::uint16_t>(packetStart + framed);
}

bool KQInputBuffer::MessageSize(std::uint16_t packetStart, std::uint16_t& packetSize, bool& packetSizeKnown) const {
    if (packetStart >= mInputPos) return false;
    if (MessageVersion(packetStart) != kWendmarkPacketVersion) {
        // The framing of another version cannot be read, so everything received from here on
        // counts as one complete message. That lets the stream buffer find it among the counted
        // messages and refuse it.
        packetSize = static_cast<std::uint16_t>(mInputPos - packetStart);
        packetSizeKnown = true;
        return true;
    }
    if (!(MessageFlags(packetStart) & PacketFlag(kSizeField))) {
        // Without a size field the message is its flags byte alone, as a ping (0x25) is.
        packetSize = 1;
        packetSizeKnown = true;
    } else if (mInputPos > packetStart + 3u) {
        // The flags byte, two size bytes and the data: a size of 10 makes 13. The sum is formed in
        // 32 bits and capped, because 3 + 65535 would wrap to 2 in 16 bits.
        const std::uint32_t size = 3u + MessageDataSize(packetStart);
        packetSize = static_cast<std::uint16_t>(size > 0xFFFF ? 0xFFFF : size);
        packetSizeKnown = true;
    } else {
        // A provisional size. At most three bytes have arrived here, so adding 3 takes Scan to the
        // end of the input and ends its loop.
        packetSize = 3;
        packetSizeKnown = false;
    }
    return true;
}

std::uint32_t KQInputBuffer::Scan(std::uint16_t dataSize, bool failOnOversize) {
    if (!mInitialized) return 0;
    if (!KQVERIFY(mInputPos < mPacketBufferSize) || !KQVERIFY(dataSize <= MaxReceiveSize())) return 0;
    // The bytes already lie in the storage; this makes them part of the input.
    mInputPos = static_cast<std::uint16_t>(mInputPos + dataSize);
    std::uint32_t count = 0;
    // Begins at the first incomplete message, so those already waiting are not counted twice.
    std::uint32_t scan = mPendingPacketStart;
    while (scan < mInputPos) {
        std::uint16_t size = 0;
        bool known = false;
        if (!MessageSize(static_cast<std::uint16_t>(scan), size, known)) {
            DiscardPendingPacket();
            mFailed = true;
            return 0;
        }
        // A message larger than the whole buffer could never complete. One that only runs
        // past the end completes once the messages before it are read and it moves down.
        if (failOnOversize && known && size > mPacketBufferSize) {
            DiscardPendingPacket();
            mFailed = true;
            return 0;
        }
        // With 20 bytes holding one message of 13 and the first 7 of another of 13, the first is
        // counted and the pending start becomes 13. The second would end at 26, so it stays
        // pending and the loop stops with a count of 1.
        if (known && scan + size <= mInputPos) {
            ++mMessagesWaiting;
            mPendingPacketStart = static_cast<std::uint16_t>(mPendingPacketStart + size);
            ++count;
        }
        scan += size;
    }
    return count;
}

std::uint32_t KQInputBuffer::DataReceived(std::uint16_t dataSize) { return Scan(dataSize, false); }

void KQInputBuffer::NextMessage() {
    if (!KQVERIFY(MessageWaiting())) return;
    std::uint16_t size = 0;
    bool known = false;
    if (!MessageSize(mMessageStart, size, known) || !known) {
        Reset();
        mFailed = true;
        return;
    }
    --mMessagesWaiting;
    // While others wait, only the start moves on and no bytes are shifted. The room is won back
    // when the last one is read.
    if (mMessagesWaiting > 0) {
        mMessageStart = static_cast<std::uint16_t>(mMessageStart + size);
        return;
    }
    // The last one: a partly received message moves to the front.
    const std::uint16_t pending = static_cast<std::uint16_t>(mInputPos - mPendingPacketStart);
    // The ranges can overlap, hence memmove. In a buffer of 20 bytes with the pending start at 13,
    // 7 bytes move to the front and the next 6 to arrive complete a message of 13.
    if (pending > 0) std::memmove(mPacketBuffer, mPacketBuffer + mPendingPacketStart, pending);
    mInputPos = pending;
    Fill(pending);
    mPendingPacketStart = 0;
    mMessageStart = 0;
}

// ---- datagrams

std::uint32_t KQDatagramInputBuffer::DataReceived(std::uint16_t dataSize) {
    // Each datagram stands alone, so nothing incomplete may be left over from the one before.
    if (!mInitialized || !KQVERIFY(kDatagramIdentifierPrefix) || !KQVERIFY(!PacketPending())) return 0;
    if (dataSize > MaxReceiveSize()) return 0;
    // Taken before Scan, which moves the input end and with it the place new bytes go.
    std::uint8_t* at = ReceivePointer();
    if (dataSize < kDatagramIdentifierPrefixLength + 1u) {
        KQChannelText(1, "KQDatagramInputBuffer::DataReceived: Packet has insufficient data to be a Wendmark Datagram packet\n");
        DiscardPendingPacket();
        return 0;
    }
    if (std::memcmp(at, kDatagramIdentifierPrefix, kDatagramIdentifierPrefixLength) != 0) {
        KQChannelText(1, "KQDatagramInputBuffer::DataReceived: Packet prefix does not match that of a Wendmark Datagram packet\n");
        DiscardPendingPacket();
        return 0;
    }
    // Bits 2 to 4 of the first byte after the prefix: 0x47 masked with 0x1C is 4, shifted right by
    // 2 is version 1.
    const std::uint8_t version = static_cast<std::uint8_t>((at[kDatagramIdentifierPrefixLength] & kPacketVersionMask) >> 2);
    if (version != kWendmarkPacketVersion) {
        KQChannelText(1, "KQDatagramInputBuffer::DataReceived: Packet is from a different version of Wendmark (",
                      static_cast<int>(version), ") than ours (", static_cast<int>(kWendmarkPacketVersion), ")\n");
        DiscardPendingPacket();
        return 0;
    }
    // Closes the gap a prefix would leave, so that Scan finds the flags byte first. With a prefix
    // length of 0 nothing shifts.
    std::memmove(at, at + kDatagramIdentifierPrefixLength, dataSize - kDatagramIdentifierPrefixLength);
    const std::uint32_t count = Scan(static_cast<std::uint16_t>(dataSize - kDatagramIdentifierPrefixLength), false);
    // Whatever of the datagram did not complete goes with it.
    if (PacketPending()) DiscardPendingPacket();
    return count;
}

// ---- streams

bool KQStreamInputBuffer::MessageHasSequenceNumber(std::uint16_t packetStart) const {
    const std::uint8_t flags = MessageFlags(packetStart);
    // The sender's number follows only data messages with type information in our version; pings
    // carry none.
    return (flags & PacketFlag(kData)) && (flags & PacketFlag(kTypeInformation)) &&
           MessageVersion(packetStart) == kWendmarkPacketVersion;
}

std::uint16_t KQStreamInputBuffer::MessageEnd(std::uint16_t packetStart) const {
    const std::uint16_t end = KQInputBuffer::MessageEnd(packetStart);
    return MessageHasSequenceNumber(packetStart) ? static_cast<std::uint16_t>(end + kStreamBufferSequenceNumberLength)
                                                 : end;
}

bool KQStreamInputBuffer::MessageSize(std::uint16_t packetStart, std::uint16_t& packetSize,
                                      bool& packetSizeKnown) const {
    if (!KQInputBuffer::MessageSize(packetStart, packetSize, packetSizeKnown)) return false;
    if (packetSizeKnown && MessageHasSequenceNumber(packetStart)) {
        // The trailing number counts as part of the message: 0x47 with 10 data bytes takes 3 + 10
        // + 4 = 17. An unknown size is left at its provisional value.
        const std::uint32_t size = static_cast<std::uint32_t>(packetSize) + kStreamBufferSequenceNumberLength;
        packetSize = static_cast<std::uint16_t>(size > 0xFFFF ? 0xFFFF : size);
    }
    return true;
}

std::uint32_t KQStreamInputBuffer::DataReceived(std::uint16_t dataSize) {
    // Remembered because Scan moves mPendingPacketStart past the messages it completes, and both
    // loops below must walk exactly those.
    const std::uint16_t start = mPendingPacketStart;
    const std::uint32_t count = Scan(dataSize, true);
    std::uint16_t at = start;
    // A first pass checks the versions before any sequence number is used. One foreign message
    // fails the buffer and drops everything in it, including messages that were already waiting.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t version = MessageVersion(at);
        if (version != kWendmarkPacketVersion) {
            KQChannelText(1, "KQStreamInputBuffer::DataReceived: Packet is from a different version of Wendmark (",
                          static_cast<int>(version), ") than ours (", static_cast<int>(kWendmarkPacketVersion), ")\n");
            mFailed = true;
            Reset();
            return 0;
        }
        std::uint16_t size = 0;
        bool known = false;
        MessageSize(at, size, known);
        at = static_cast<std::uint16_t>(at + size);
    }
    at = start;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint16_t size = 0;
        bool known = false;
        MessageSize(at, size, known);
        if (MessageHasSequenceNumber(at)) {
            // The number is the last four bytes of the message, low byte first.
            const std::uint8_t* number = mPacketBuffer + at + size - kStreamBufferSequenceNumberLength;
            const std::uint32_t sequence = static_cast<std::uint32_t>(number[0]) | (number[1] << 8) |
                                           (number[2] << 16) | (static_cast<std::uint32_t>(number[3]) << 24);
            KQASSERT(sequence == mNextPacketNumber);
            // The expectation follows the number received, not the one awaited: after 8 the next
            // is 9, whatever was expected before.
            mNextPacketNumber = sequence + 1;
        }
        at = static_cast<std::uint16_t>(at + size);
    }
    return count;
}
