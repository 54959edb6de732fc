#include "transport/qdp/KQQDPPacketElement.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/streams/KQDataPool.h"

namespace {

std::uint16_t Read16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

void Write16(std::uint8_t* bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace

// ---- the base

void KQQDPPacketElement::Write(std::uint8_t* buffer) const { buffer[0] = KindByte(); }

void KQQDPPacketElement::Read(const std::uint8_t* buffer, std::uint16_t, KQDataPool*) { Read(buffer); }

void KQQDPPacketElement::Read(const std::uint8_t* buffer, std::uint16_t) { Read(buffer); }

void KQQDPPacketElement::Read(const std::uint8_t* buffer) {
    mType = buffer[0] & 0x0F;
    mControlType = buffer[0] >> 4;
}

std::int32_t KQQDPPacketElement::GetControlType() const {
    KQASSERT(mType == kQDPControlPacket);
    return mControlType;
}

// ---- the control elements

void KQQDPReliableRequestOpenPacketElement::Reset() {
    KQQDPPacketElement::Reset();
    mListeningPort = kQDPNoLogicalPort;
    mInitiatingPort = kQDPNoLogicalPort;
    mIsOrdered = false;
    SetKind(kQDPControlPacket, kQDPRequestOpenControl);
}
void KQQDPReliableRequestOpenPacketElement::Write(std::uint8_t* buffer) const {
    KQQDPPacketElement::Write(buffer);
    buffer[1] = mListeningPort;
    buffer[2] = mInitiatingPort;
    buffer[3] = mIsOrdered ? 1 : 0;
}
void KQQDPReliableRequestOpenPacketElement::Read(const std::uint8_t* buffer) {
    KQQDPPacketElement::Read(buffer);
    mListeningPort = buffer[1];
    mInitiatingPort = buffer[2];
    mIsOrdered = buffer[3] != 0;
}

void KQQDPReliableAcknowledgeOpenPacketElement::Reset() {
    KQQDPPacketElement::Reset();
    mInitiatingPort = kQDPNoLogicalPort;
    mListeningPort = kQDPNoLogicalPort;
    mInitialPacketID = 0xFFFF;
    SetKind(kQDPControlPacket, kQDPAcknowledgeOpenControl);
}
void KQQDPReliableAcknowledgeOpenPacketElement::Write(std::uint8_t* buffer) const {
    KQQDPPacketElement::Write(buffer);
    buffer[1] = mInitiatingPort;
    buffer[2] = mListeningPort;
    Write16(buffer + 3, mInitialPacketID);
}
void KQQDPReliableAcknowledgeOpenPacketElement::Read(const std::uint8_t* buffer) {
    KQQDPPacketElement::Read(buffer);
    mInitiatingPort = buffer[1];
    mListeningPort = buffer[2];
    mInitialPacketID = Read16(buffer + 3);
}

void KQQDPReliableOpenCompletePacketElement::Reset() {
    KQQDPPacketElement::Reset();
    mInitiatingPort = kQDPNoLogicalPort;
    mListeningPort = kQDPNoLogicalPort;
    SetKind(kQDPControlPacket, kQDPOpenCompleteControl);
}
void KQQDPReliableOpenCompletePacketElement::Write(std::uint8_t* buffer) const {
    KQQDPPacketElement::Write(buffer);
    buffer[1] = mInitiatingPort;
    buffer[2] = mListeningPort;
}
void KQQDPReliableOpenCompletePacketElement::Read(const std::uint8_t* buffer) {
    KQQDPPacketElement::Read(buffer);
    mInitiatingPort = buffer[1];
    mListeningPort = buffer[2];
}

void KQQDPPingPacketElement::Reset() {
    KQQDPPacketElement::Reset();
    mIsReply = false;
    mTimeStamp = 0;
    SetKind(kQDPControlPacket, kQDPPingControl);
}
void KQQDPPingPacketElement::Write(std::uint8_t* buffer) const {
    KQQDPPacketElement::Write(buffer);
    buffer[1] = mIsReply ? 1 : 0;
    Write16(buffer + 2, mTimeStamp);
}
void KQQDPPingPacketElement::Read(const std::uint8_t* buffer) {
    KQQDPPacketElement::Read(buffer);
    mIsReply = buffer[1] != 0;
    mTimeStamp = Read16(buffer + 2);
}

void KQQDPReliableClosePacketElement::Reset() {
    KQQDPPacketElement::Reset();
    mReceiverPort = kQDPNoLogicalPort;
    mSenderPort = kQDPNoLogicalPort;
    SetKind(kQDPControlPacket, kQDPReliableCloseControl);
}
void KQQDPReliableClosePacketElement::Write(std::uint8_t* buffer) const {
    KQQDPPacketElement::Write(buffer);
    buffer[1] = mReceiverPort;
    buffer[2] = mSenderPort;
}
void KQQDPReliableClosePacketElement::Read(const std::uint8_t* buffer) {
    KQQDPPacketElement::Read(buffer);
    mReceiverPort = buffer[1];
    mSenderPort = buffer[2];
}

void KQQDPAckPacketElement::Reset() {
    KQQDPPacketElement::Reset();
    mDataTransmissionPort = kQDPNoLogicalPort;
    mAckTransmissionPort = kQDPNoLogicalPort;
    mLastPacketReceived = 0;
    mNumberOfNacks = 0;
    std::memset(mNacks, 0, sizeof(mNacks));
    SetKind(kQDPControlPacket, kQDPAckControl);
}
void KQQDPAckPacketElement::Write(std::uint8_t* buffer) const {
    KQQDPPacketElement::Write(buffer);
    buffer[1] = mDataTransmissionPort;
    buffer[2] = mAckTransmissionPort;
    Write16(buffer + 3, mLastPacketReceived);
    const std::uint8_t nacks = mNumberOfNacks <= kQDPMaxReliablePacketsInFlight ? mNumberOfNacks : 0;
    for (std::uint8_t i = 0; i < nacks; ++i) Write16(buffer + kOverheadPackedSize + 2 * i, mNacks[i]);
}
void KQQDPAckPacketElement::Read(const std::uint8_t* buffer, std::uint16_t elementSize) {
    KQQDPPacketElement::Read(buffer);
    mDataTransmissionPort = buffer[1];
    mAckTransmissionPort = buffer[2];
    mLastPacketReceived = Read16(buffer + 3);
    // The packet reader has refused sizes below the overhead and beyond 16 nacks.
    const bool sized = KQVERIFY(elementSize >= OverheadPackedSize());
    std::uint32_t nacks = sized ? (elementSize - kOverheadPackedSize) / 2u : 0;
    if (!KQVERIFY(nacks <= kQDPMaxReliablePacketsInFlight)) nacks = 0;
    mNumberOfNacks = static_cast<std::uint8_t>(nacks);
    for (std::uint32_t i = 0; i < nacks; ++i) mNacks[i] = Read16(buffer + kOverheadPackedSize + 2 * i);
}

void KQQDPResetPacketElement::Reset() {
    KQQDPPacketElement::Reset();
    mRecipientPort = kQDPNoLogicalPort;
    mClaimedPeeredPort = kQDPNoLogicalPort;
    SetKind(kQDPControlPacket, kQDPResetControl);
}
void KQQDPResetPacketElement::Write(std::uint8_t* buffer) const {
    KQQDPPacketElement::Write(buffer);
    buffer[1] = mRecipientPort;
    buffer[2] = mClaimedPeeredPort;
}
void KQQDPResetPacketElement::Read(const std::uint8_t* buffer) {
    KQQDPPacketElement::Read(buffer);
    mRecipientPort = buffer[1];
    mClaimedPeeredPort = buffer[2];
}

// ---- the data elements

void KQQDPDataPacketElement::Reset() {
    const std::int32_t type = mType;
    const std::int32_t controlType = mControlType;
    KQQDPPacketElement::Reset();
    mReceiverPort = 0;
    mSenderPort = 0;
    mSequenceNumber = 0xFFFF;
    mPayload = nullptr;
    // A data element keeps its kind through a reset (the constructor sets it once).
    if (type != kQDPIllegalPacket) SetKind(type, controlType);
}

std::uint16_t KQQDPDataPacketElement::PayloadSize() const { return mPayload ? mPayload->UsedSize() : 0; }

std::uint32_t KQQDPDataPacketElement::PackedSize() const { return OverheadPackedSize() + PayloadSize(); }

void KQQDPDataPacketElement::Write(std::uint8_t* buffer) const {
    KQQDPPacketElement::Write(buffer);
    buffer[1] = mReceiverPort;
    buffer[2] = mSenderPort;
    if (mReliable) Write16(buffer + 3, mSequenceNumber);
    const std::uint16_t size = PayloadSize();
    if (size > 0) std::memcpy(buffer + OverheadPackedSize(), mPayload->Buffer(), size);
}

void KQQDPDataPacketElement::Read(const std::uint8_t* buffer, std::uint16_t elementSize, KQDataPool* pool) {
    KQQDPPacketElement::Read(buffer);
    mReceiverPort = buffer[1];
    mSenderPort = buffer[2];
    if (mReliable) mSequenceNumber = Read16(buffer + 3);
    mPayload = nullptr;
    if (!KQVERIFY(elementSize >= OverheadPackedSize())) return;
    const std::uint16_t size = static_cast<std::uint16_t>(elementSize - OverheadPackedSize());
    if (size == 0 || !pool) return;
    KQDataPoolBuffer* payload = KQDataPool::Allocate(pool);
    if (!payload) return;
    if (!KQDataPool::Resize(payload, size)) {
        KQDataPool::Unlock(payload);
        KQDataPool::Release(payload);
        return;
    }
    std::memcpy(payload->Buffer(), buffer + OverheadPackedSize(), size);
    payload->SetUsedSize(size);
    KQDataPool::Unlock(payload);
    mPayload = payload;
}

void KQQDPReleasePayload(KQQDPPacketElement* element) {
    if (!element) return;
    const std::int32_t type = element->GetType();
    if (type < kQDPOrderedReliablePacket || type > kQDPVoicePacket) return;
    auto* data = static_cast<KQQDPDataPacketElement*>(element);
    if (data->mPayload) KQDataPool::Release(data->mPayload);
    data->mPayload = nullptr;
}
