// The elements of a QDP packet: the seven control elements (open handshake, ping, close,
// ack, reset) and the four data elements, each with its kind byte and fixed layout.
#pragma once

#include <cstdint>

class KQDataPool;
class KQDataPoolBuffer;

// The element type (low nibble of the kind byte) and the control types (high nibble).
enum KQQDPPacketType : std::int32_t {
    kQDPIllegalPacket = -1,
    kQDPControlPacket = 0,
    kQDPOrderedReliablePacket = 1,
    kQDPUnorderedReliablePacket = 2,
    kQDPUnreliablePacket = 3,
    kQDPVoicePacket = 4,
};
enum KQQDPControlType : std::int32_t {
    kQDPNoControl = 0,
    kQDPRequestOpenControl = 1,
    kQDPAcknowledgeOpenControl = 2,
    kQDPOpenCompleteControl = 3,
    kQDPPingControl = 4,
    kQDPReliableCloseControl = 5,
    kQDPAckControl = 6,
    kQDPResetControl = 7,
};
inline constexpr std::uint8_t kQDPMaxReliablePacketsInFlight = 16;
inline constexpr std::uint8_t kQDPNoLogicalPort = 255;

// Writes go to a buffer with room for PackedSize bytes; reads come from one holding the
// element's whole table size, which the packet reader has checked.
class KQQDPPacketElement {
public:
    KQQDPPacketElement() { KQQDPPacketElement::Reset(); }
    virtual ~KQQDPPacketElement() = default;

    virtual void Reset() {
        mType = kQDPIllegalPacket;
        mControlType = -1;
    }
    virtual void Write(std::uint8_t* buffer) const;
    // The data elements: their payload in a buffer of pool (none for an empty one).
    virtual void Read(const std::uint8_t* buffer, std::uint16_t elementSize, KQDataPool* pool);
    // The ack element: its nacks follow from the size.
    virtual void Read(const std::uint8_t* buffer, std::uint16_t elementSize);
    // The fixed-size control elements.
    virtual void Read(const std::uint8_t* buffer);
    virtual std::uint32_t PackedSize() const { return 1; }

    std::int32_t GetType() const { return mType; }
    std::int32_t GetControlType() const;
    // The kind byte of an element of this kind.
    std::uint8_t KindByte() const { return static_cast<std::uint8_t>((mControlType << 4) | (mType & 0x0F)); }

protected:
    void SetKind(std::int32_t type, std::int32_t controlType) {
        mType = type;
        mControlType = controlType;
    }

    std::int32_t mType;
    std::int32_t mControlType;
};

class KQQDPReliableRequestOpenPacketElement final : public KQQDPPacketElement {
public:
    KQQDPReliableRequestOpenPacketElement() { KQQDPReliableRequestOpenPacketElement::Reset(); }
    // Also restores the kind, so that a reset element can be written again.
    void Reset() override;
    void Write(std::uint8_t* buffer) const override;
    void Read(const std::uint8_t* buffer) override;
    std::uint32_t PackedSize() const override { return 4; }

    std::uint8_t mListeningPort;   // the port asked for, on the receiver
    std::uint8_t mInitiatingPort;  // the sender's port
    bool mIsOrdered;
};

class KQQDPReliableAcknowledgeOpenPacketElement final : public KQQDPPacketElement {
public:
    KQQDPReliableAcknowledgeOpenPacketElement() { KQQDPReliableAcknowledgeOpenPacketElement::Reset(); }
    void Reset() override;
    void Write(std::uint8_t* buffer) const override;
    void Read(const std::uint8_t* buffer) override;
    std::uint32_t PackedSize() const override { return 5; }

    std::uint8_t mInitiatingPort;  // the receiver's port that asked
    std::uint8_t mListeningPort;   // the sender's port that accepted
    std::uint16_t mInitialPacketID;
};

class KQQDPReliableOpenCompletePacketElement final : public KQQDPPacketElement {
public:
    KQQDPReliableOpenCompletePacketElement() { KQQDPReliableOpenCompletePacketElement::Reset(); }
    void Reset() override;
    void Write(std::uint8_t* buffer) const override;
    void Read(const std::uint8_t* buffer) override;
    std::uint32_t PackedSize() const override { return 3; }

    std::uint8_t mInitiatingPort;  // the sender's port
    std::uint8_t mListeningPort;   // the receiver's port
};

class KQQDPPingPacketElement final : public KQQDPPacketElement {
public:
    KQQDPPingPacketElement() { KQQDPPingPacketElement::Reset(); }
    void Reset() override;
    void Write(std::uint8_t* buffer) const override;
    void Read(const std::uint8_t* buffer) override;
    std::uint32_t PackedSize() const override { return 4; }

    bool mIsReply;
    std::uint16_t mTimeStamp;  // the low 16 bits of the prober's millisecond clock
};

class KQQDPReliableClosePacketElement final : public KQQDPPacketElement {
public:
    KQQDPReliableClosePacketElement() { KQQDPReliableClosePacketElement::Reset(); }
    void Reset() override;
    void Write(std::uint8_t* buffer) const override;
    void Read(const std::uint8_t* buffer) override;
    std::uint32_t PackedSize() const override { return 3; }

    std::uint8_t mReceiverPort;
    std::uint8_t mSenderPort;
};

class KQQDPAckPacketElement final : public KQQDPPacketElement {
public:
    static constexpr std::uint32_t kOverheadPackedSize = 5;

    KQQDPAckPacketElement() { KQQDPAckPacketElement::Reset(); }
    void Reset() override;
    void Write(std::uint8_t* buffer) const override;
    void Read(const std::uint8_t* buffer, std::uint16_t elementSize) override;
    std::uint32_t PackedSize() const override { return kOverheadPackedSize + 2u * mNumberOfNacks; }
    static constexpr std::uint32_t OverheadPackedSize() { return kOverheadPackedSize; }

    std::uint8_t mDataTransmissionPort;  // the receiver's port, which sent the data
    std::uint8_t mAckTransmissionPort;   // the sender's port, which received it
    std::uint16_t mLastPacketReceived;
    std::uint8_t mNumberOfNacks;
    std::uint16_t mNacks[kQDPMaxReliablePacketsInFlight];
};

class KQQDPResetPacketElement final : public KQQDPPacketElement {
public:
    KQQDPResetPacketElement() { KQQDPResetPacketElement::Reset(); }
    void Reset() override;
    void Write(std::uint8_t* buffer) const override;
    void Read(const std::uint8_t* buffer) override;
    std::uint32_t PackedSize() const override { return 3; }

    std::uint8_t mRecipientPort;      // the receiver's port
    std::uint8_t mClaimedPeeredPort;  // the sender's port that claims to be its peer
};

// The data elements: ports and a payload in a pooled buffer, owned by whoever holds the
// element (the element itself never releases it; KQQDPReleasePayload does).
class KQQDPDataPacketElement : public KQQDPPacketElement {
public:
    ~KQQDPDataPacketElement() override { mPayload = nullptr; }
    void Reset() override;
    void Write(std::uint8_t* buffer) const override;
    void Read(const std::uint8_t* buffer, std::uint16_t elementSize, KQDataPool* pool) override;
    std::uint32_t PackedSize() const override;
    std::uint32_t OverheadPackedSize() const { return mReliable ? 5u : 3u; }
    std::uint16_t PayloadSize() const;

    std::uint8_t mReceiverPort;
    std::uint8_t mSenderPort;
    std::uint16_t mSequenceNumber;  // the reliable kinds only
    KQDataPoolBuffer* mPayload;

protected:
    KQQDPDataPacketElement(std::int32_t type, bool reliable) : mReliable(reliable) {
        KQQDPDataPacketElement::Reset();
        SetKind(type, kQDPNoControl);
    }
    bool mReliable;
};

class KQQDPOrderedReliablePacketElement final : public KQQDPDataPacketElement {
public:
    KQQDPOrderedReliablePacketElement() : KQQDPDataPacketElement(kQDPOrderedReliablePacket, true) {}
};
class KQQDPUnorderedReliablePacketElement final : public KQQDPDataPacketElement {
public:
    KQQDPUnorderedReliablePacketElement() : KQQDPDataPacketElement(kQDPUnorderedReliablePacket, true) {}
};
class KQQDPUnreliableDataPacketElement final : public KQQDPDataPacketElement {
public:
    KQQDPUnreliableDataPacketElement() : KQQDPDataPacketElement(kQDPUnreliablePacket, false) {}
};
class KQQDPVoiceDataPacketElement final : public KQQDPDataPacketElement {
public:
    KQQDPVoiceDataPacketElement() : KQQDPDataPacketElement(kQDPVoicePacket, false) {}
};

// Gives a data element's payload back to its pool and clears it; other elements keep nothing.
void KQQDPReleasePayload(KQQDPPacketElement* element);
