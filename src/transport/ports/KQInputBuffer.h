// KQInputBuffer and its two kinds: raw bytes from the multiplexer, in which the message
// boundaries are found; one message per datagram, or messages anywhere in one stream.
#pragma once

#include <cstdint>

#include "transport/ports/KQIOBuffer.h"

// Every byte comes from a peer: sizes are checked against what arrived and the capacity.
class KQInputBuffer : public KQIOBuffer {
public:
    explicit KQInputBuffer(std::uint16_t maxSize);
    ~KQInputBuffer() override;
    KQInputBuffer(const KQInputBuffer&) = delete;
    KQInputBuffer& operator=(const KQInputBuffer&) = delete;

    bool IsInitialized() const { return mInitialized; }
    // Consumes the first waiting message.
    virtual void NextMessage();
    // Where the multiplexer writes new bytes, and how many fit there.
    virtual std::uint8_t* ReceivePointer() { return mPacketBuffer ? mPacketBuffer + mInputPos : nullptr; }
    virtual std::uint16_t MaxReceiveSize() const;
    // Accounts for dataSize new bytes at the receive pointer: the messages completed.
    virtual std::uint32_t DataReceived(std::uint16_t dataSize);
    virtual void Reset();
    virtual std::uint16_t MessageEnd(std::uint16_t packetStart) const;
    // The framed size of the message at packetStart as far as it has arrived.
    virtual bool MessageSize(std::uint16_t packetStart, std::uint16_t& packetSize, bool& packetSizeKnown) const;
    // Drops the bytes of a partly received message.
    virtual void DiscardPendingPacket() { mInputPos = mPendingPacketStart; }

    bool MessageWaiting() const { return mMessagesWaiting > 0; }
    bool PacketPending() const { return mPendingPacketStart < mInputPos; }
    std::uint8_t MessageFlags(std::uint16_t packetStart) const;
    std::uint8_t MessageVersion(std::uint16_t packetStart) const {
        return static_cast<std::uint8_t>((MessageFlags(packetStart) & kPacketVersionMask) >> 2);
    }
    std::uint16_t MessageDataSize(std::uint16_t packetStart) const;
    // The first waiting message's data size (never past the bytes that arrived, whatever a
    // message of another version claims) and data.
    std::uint16_t MessageDataSize() const;
    const std::uint8_t* MessageData() const;
    std::uint8_t MessageType() const;
    bool MessageHasTypeInformation() const { return (MessageFlags(mMessageStart) & PacketFlag(kTypeInformation)) != 0; }
    bool HasFailed() const { return mFailed; }
    std::uint16_t MessagesWaiting() const { return mMessagesWaiting; }

protected:
    // The base accounting; failOnOversize: a message that could never fit fails the buffer.
    std::uint32_t Scan(std::uint16_t dataSize, bool failOnOversize);
    void Fill(std::uint16_t from);

    std::uint8_t* mPacketBuffer = nullptr;
    std::uint16_t mPacketBufferSize = 0;
    std::uint16_t mMessageStart = 0;
    std::uint16_t mPendingPacketStart = 0;
    std::uint16_t mInputPos = 0;
    std::uint16_t mMessagesWaiting = 0;
    bool mInitialized = false;
    bool mFailed = false;
};

// One whole message per datagram; a bad datagram is dropped with a line, the rest kept.
class KQDatagramInputBuffer final : public KQInputBuffer {
public:
    explicit KQDatagramInputBuffer(std::uint16_t maxSize) : KQInputBuffer(maxSize) {}
    std::uint32_t DataReceived(std::uint16_t dataSize) override;
};

// One stream of messages cut anywhere; data messages carry consecutive sequence numbers.
// A wrong version, or a size no buffer of this capacity could hold, fails it for good.
class KQStreamInputBuffer final : public KQInputBuffer {
public:
    explicit KQStreamInputBuffer(std::uint16_t maxSize) : KQInputBuffer(maxSize) {}
    std::uint32_t DataReceived(std::uint16_t dataSize) override;
    std::uint16_t MessageEnd(std::uint16_t packetStart) const override;
    bool MessageSize(std::uint16_t packetStart, std::uint16_t& packetSize, bool& packetSizeKnown) const override;
    bool MessageHasSequenceNumber(std::uint16_t packetStart) const;
    std::uint32_t NextPacketNumber() const { return mNextPacketNumber; }

private:
    std::uint32_t mNextPacketNumber = 0;
};
