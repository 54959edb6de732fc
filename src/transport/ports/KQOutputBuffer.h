// KQOutputBuffer and its two kinds: framed messages collected until the multiplexer takes
// their bytes, as separate datagrams or as one stream with sequence numbers.
#pragma once

#include <cstdint>

#include "core/containers/KQPoolQueue.h"
#include "transport/ports/KQIOBuffer.h"

class KQOutputBuffer : public KQIOBuffer {
public:
    explicit KQOutputBuffer(std::uint16_t maxSize);
    ~KQOutputBuffer() override;
    KQOutputBuffer(const KQOutputBuffer&) = delete;
    KQOutputBuffer& operator=(const KQOutputBuffer&) = delete;

    bool IsInitialized() const { return mInitialized; }
    // Frames one message behind the stored ones; false (nothing stored) when it does not fit.
    virtual bool AddMessage(std::uint8_t flags, const void* messageData, std::uint16_t messageSize);
    virtual std::uint8_t* TransmitData() = 0;
    virtual std::uint16_t TransmitSize() const = 0;
    virtual bool CanAddMessage(std::uint8_t flags, std::uint16_t messageSize) const;
    virtual bool IsEmpty() const = 0;
    virtual void DataSent(std::uint16_t dataSize) = 0;
    virtual void Compact() {}
    virtual void Reset();
    // The bytes a message takes: 3 + size with kSizeField, else 1 (and the kind's extra).
    virtual std::uint16_t FramedMessageSize(std::uint8_t flags, std::uint16_t messageSize) const;

    std::uint16_t AddPosition() const { return mPacketBufferAddPos; }
    const std::uint8_t* Storage() const { return mPacketBuffer; }

protected:
    // The base framing at the add position.
    bool AddFramed(std::uint8_t flags, const void* messageData, std::uint16_t messageSize);
    // Moves the bytes from `from` to the add position to the front and refills the rest.
    void MoveToFront(std::uint16_t from);

    bool mInitialized = false;
    std::uint8_t* mPacketBuffer = nullptr;
    std::uint16_t mPacketBufferSize = 0;
    std::uint16_t mPacketBufferAddPos = 0;
};

// One datagram per message.
class KQDatagramOutputBuffer final : public KQOutputBuffer {
public:
    explicit KQDatagramOutputBuffer(std::uint16_t maxSize) : KQOutputBuffer(maxSize) {}
    bool AddMessage(std::uint8_t flags, const void* messageData, std::uint16_t messageSize) override;
    std::uint8_t* TransmitData() override { return mPacketBuffer ? mPacketBuffer + mPacketBufferSendPos : nullptr; }
    // The oldest unsent datagram's size; 0 when none.
    std::uint16_t TransmitSize() const override;
    bool IsEmpty() const override { return mPacketSizes.IsEmpty(); }
    // The oldest datagram is gone, whatever the count (a wrong one is logged).
    void DataSent(std::uint16_t dataSize) override;
    void Compact() override;
    void Reset() override;
    std::uint16_t FramedMessageSize(std::uint8_t flags, std::uint16_t messageSize) const override;
    std::uint32_t QueuedDatagrams() const { return mPacketSizes.GetCount(); }

private:
    std::uint16_t mPacketBufferSendPos = 0;
    KQPoolQueue<std::uint16_t> mPacketSizes{16};
};

// One stream; every data message carries the next sequence number (never reset).
class KQStreamOutputBuffer final : public KQOutputBuffer {
public:
    explicit KQStreamOutputBuffer(std::uint16_t maxSize) : KQOutputBuffer(maxSize) {}
    bool AddMessage(std::uint8_t flags, const void* messageData, std::uint16_t messageSize) override;
    std::uint8_t* TransmitData() override { return mPacketBuffer; }
    std::uint16_t TransmitSize() const override { return mPacketBufferAddPos; }
    bool IsEmpty() const override { return mPacketBufferAddPos == 0; }
    // dataSize bytes from the front are gone; the multiplexer may take any part.
    void DataSent(std::uint16_t dataSize) override;
    std::uint16_t FramedMessageSize(std::uint8_t flags, std::uint16_t messageSize) const override;
    std::uint32_t NextSequenceNumber() const { return mNextSequenceNumber; }

private:
    std::uint32_t mNextSequenceNumber = 0;
};
