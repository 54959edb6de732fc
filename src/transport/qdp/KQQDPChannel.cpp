#include "transport/qdp/KQQDPChannel.h"

#include <cstring>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQDataPool.h"
#include "transport/library/KQTransportClock.h"
#include "transport/library/KQWendmark.h"
#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/qdp/KQQDPPacket.h"
#include "transport/settings/KQQDPNetworkInfo.h"

KQDataPoolBuffer* KQQDPCopyToPoolForSending(KQDataPool* pool, const std::uint8_t* bytes, std::uint16_t size) {
    if (!pool || size == 0) return nullptr;
    const std::uint32_t blocks = (size + pool->GetBlockSize() - 1u) / pool->GetBlockSize();
    if (pool->FreeBufferCount() <= pool->GetNumberOfBuffers() / 4u ||
        pool->FreeBlockCount() < pool->GetNumberOfBlocks() / 4u + blocks)
        return nullptr;
    KQDataPoolBuffer* buffer = KQDataPool::Allocate(pool);
    if (!buffer) return nullptr;
    if (!KQDataPool::Resize(buffer, size) || buffer->BufferSize() < size) {
        KQDataPool::Unlock(buffer);
        KQDataPool::Release(buffer);
        return nullptr;
    }
    std::memcpy(buffer->Buffer(), bytes, size);
    buffer->SetUsedSize(size);
    KQDataPool::Unlock(buffer);
    return buffer;
}

std::uint32_t KQQDPLargestDatagramPayload(const KQQDPNetworkInfo& settings) {
    return settings.MaximumPacketPayloadSize() - kQDPPacketTOCSize - 3u;
}

std::uint32_t KQQDPLargestUnorderedPayload(const KQQDPNetworkInfo& settings) {
    return settings.MaximumPacketPayloadSize() - kQDPPacketTOCSize - 5u - KQQDPAckPacketElement::OverheadPackedSize();
}

namespace {

std::uint16_t PayloadSize(const KQQDPDataRecord& record) { return record.mPayload ? record.mPayload->UsedSize() : 0; }

void ReleaseRecord(KQQDPDataRecord& record) {
    if (record.mPayload) KQDataPool::Release(record.mPayload);
    record.mPayload = nullptr;
}

std::int32_t AddressKindOf(std::int32_t portType) {
    return portType == kQDPOrderedReliablePort ? kQDPOrderedReliable : kQDPUnorderedReliable;
}

}  // namespace

KQQDPChannel::KQQDPChannel() { Clear(); }

KQQDPChannel::~KQQDPChannel() { Clear(); }

void KQQDPChannel::Initialize(KQQDPMultiplexer* owner, const KQAddress& peerAddress) {
    KQASSERT(owner);
    KQASSERT(peerAddress.Type() == kQDPRaw);
    mOwner = owner;
    mPeerAddress = peerAddress;
    const auto now = static_cast<std::uint32_t>(KQTransportSeconds());
    mLastActivityTime = now;
    mLastReceiveTime = now;
    mInitialized = owner && mPeerAddress.IsInitialized();
}

void KQQDPChannel::DropAllRecords(KQQDPDataQueue& queue) {
    KQQDPDataRecord record;
    while (queue.PeekHead(&record)) {
        ReleaseRecord(record);
        queue.RemoveHead();
    }
    queue.Clear();
}

template <typename Key>
void KQQDPChannel::DropRecords(KQQDPDataQueue& queue, const Key& key) {
    KQQDPDataRecord record;
    while (queue.Find(key, &record)) {
        ReleaseRecord(record);
        queue.Remove(key);
    }
}

void KQQDPChannel::ReleaseControlElement(KQQDPPacketElement* element) {
    if (!element || !mOwner) return;
    // The reset restores the element's kind for its next use.
    element->Reset();
    switch (element->GetControlType()) {
        case kQDPRequestOpenControl:
            mOwner->OpenPool().Free(static_cast<KQQDPReliableRequestOpenPacketElement*>(element));
            break;
        case kQDPAcknowledgeOpenControl:
            mOwner->OpenAckPool().Free(static_cast<KQQDPReliableAcknowledgeOpenPacketElement*>(element));
            break;
        case kQDPOpenCompleteControl:
            mOwner->OpenCompletePool().Free(static_cast<KQQDPReliableOpenCompletePacketElement*>(element));
            break;
        case kQDPResetControl: mOwner->ResetPool().Free(static_cast<KQQDPResetPacketElement*>(element)); break;
        case kQDPReliableCloseControl:
            mOwner->ClosePool().Free(static_cast<KQQDPReliableClosePacketElement*>(element));
            break;
        default: KQASSERT(false); break;
    }
}

void KQQDPChannel::DropAllQueues() {
    DropAllRecords(mPendingUnorderedData);
    DropAllRecords(mPendingUnreliableData);
    DropAllRecords(mPendingVoiceData);
    DropAllRecords(mSentOrderedData);
    DropAllRecords(mSentUnorderedData);
    DropAllRecords(mReceivedUnorderedData);
    DropAllRecords(mReceivedUnreliableData);
    DropAllRecords(mReceivedVoiceData);
    DropAllRecords(mReceivedOrderedData);
    while (!mControlQueue.IsEmpty()) ReleaseControlElement(mControlQueue.Pop());
}

void KQQDPChannel::Clear() {
    DropAllQueues();
    if (mOwner) {
        for (std::uint32_t i = 0; i < kQDPNumberOfPorts; ++i) {
            KQQDPPortRecord& port = mOwner->GetPort(static_cast<std::uint8_t>(i));
            port.mChannelsWithData.Remove(this);
            if (port.mAssociatedChannel == this) port.mAssociatedChannel = nullptr;
        }
    }
    mConnectedPorts.Clear();
    mResetSentPorts.Clear();
    std::memset(mWaitingDatagrams, 0, sizeof(mWaitingDatagrams));
    mInitialized = false;
    mOwner = nullptr;
    mPeerAddress.Reset();
    mRoundTripTime = 100;
    mLastRTTProbeTime = 0;
    mLastActivityTime = 0;
    mLastReceiveTime = 0;
    mPingReplyPending = false;
    mSendsRefused = false;
    mPingReplyTimeStamp = 0;
    mProbeOutstanding = false;
    mProbeTimeStamp = 0;
    mStatistics = KQQDPChannelStatistics();
    mUnknownFormatLines.Reset();
    mControlPoolLines.Reset();
    mClockMs = 0;
}

// ---- control elements

void KQQDPChannel::LogTransmit(const char* prefix, const char* text, std::uint8_t localPort,
                               std::uint8_t remotePort) const {
    if (!WendmarkMessageLogging()) return;
    KQChannelLine(1, prefix, static_cast<const void*>(this), text, mOwner->BaseAddress(), " logical port ",
                  static_cast<int>(localPort), " to ", mPeerAddress, " logical port ", static_cast<int>(remotePort));
}

bool KQQDPChannel::QueueControl(KQQDPPacketElement* element, const char* poolFullText) {
    if (!element) {
        // A peer that keeps provoking answers while the pool is full writes one line a second.
        switch (mControlPoolLines.Note(mClockMs)) {
            case KQRepeatLimiter::Write::kLine:
                KQChannelText(0, "KQQDPChannel@", static_cast<const void*>(this), poolFullText);
                break;
            case KQRepeatLimiter::Write::kSummary:
                KQChannelLine(0, "KQQDPChannel@", static_cast<const void*>(this), ": ", mControlPoolLines.Summarised(),
                              " more control elements refused for a full pool");
                break;
            case KQRepeatLimiter::Write::kNothing: break;
        }
        return false;
    }
    // A peer that keeps provoking answers cannot grow the queue without bound.
    if (mControlQueue.GetCount() >= kMaxControlElements || !mControlQueue.AddTail(element)) {
        ReleaseControlElement(element);
        return false;
    }
    return true;
}

void KQQDPChannel::TransmitOpenRequest(std::uint8_t localPort, std::uint8_t remotePort) {
    auto* element = mOwner->OpenPool().Allocate();
    if (element) {
        element->Reset();
        element->mListeningPort = remotePort;
        element->mInitiatingPort = localPort;
        element->mIsOrdered = mOwner->PortType(localPort) == kQDPOrderedReliablePort;
    }
    if (QueueControl(element, ": Open Packet Pool full\n"))
        LogTransmit("KQQDPChannel@", ": Transmitting open request from ", localPort, remotePort);
}

void KQQDPChannel::TransmitOpenAcknowledge(std::uint8_t localPort, std::uint8_t remotePort,
                                           std::uint16_t initialPacketID) {
    auto* element = mOwner->OpenAckPool().Allocate();
    if (element) {
        element->Reset();
        element->mInitiatingPort = remotePort;
        element->mListeningPort = localPort;
        element->mInitialPacketID = initialPacketID;
    }
    if (QueueControl(element, ": Open Acknowledge Packet Pool full\n"))
        LogTransmit("KQQDPChannel@", ": Transmitting open ackowledge from ", localPort, remotePort);
}

void KQQDPChannel::TransmitOpenComplete(std::uint8_t localPort, std::uint8_t remotePort) {
    auto* element = mOwner->OpenCompletePool().Allocate();
    if (element) {
        element->Reset();
        element->mInitiatingPort = localPort;
        element->mListeningPort = remotePort;
    }
    if (QueueControl(element, ": Open Complete Packet Pool full\n"))
        LogTransmit("KQQDPChannel@", ": Transmitting open complete from ", localPort, remotePort);
}

void KQQDPChannel::TransmitReset(std::uint8_t localPort, std::uint8_t remotePort) {
    // At most one Reset or Close per remote port between two timer passes.
    if (mResetSentPorts.Find(remotePort) != mResetSentPorts.End()) return;
    mResetSentPorts.Insert(remotePort);
    auto* element = mOwner->ResetPool().Allocate();
    if (element) {
        element->Reset();
        element->mRecipientPort = remotePort;
        element->mClaimedPeeredPort = localPort;
    }
    if (QueueControl(element, ": Reset Packet Pool full\n"))
        LogTransmit("KQQDPChannel@ ", ": Transmitting Reset from ", localPort, remotePort);
}

void KQQDPChannel::TransmitClose(std::uint8_t localPort, std::uint8_t remotePort) {
    if (mResetSentPorts.Find(remotePort) != mResetSentPorts.End()) return;
    mResetSentPorts.Insert(remotePort);
    auto* element = mOwner->ClosePool().Allocate();
    if (element) {
        element->Reset();
        element->mReceiverPort = remotePort;
        element->mSenderPort = localPort;
    }
    if (QueueControl(element, ": Close Packet Pool full\n"))
        LogTransmit("KQQDPChannel@", ": Transmitting close from ", localPort, remotePort);
}

// ---- ports

std::uint8_t KQQDPChannel::RemotePortOf(const KQQDPPortRecord& port) const {
    return port.mPeerAddress.IsInitialized() ? port.mPeerAddress.LogicalPort() : kAnyLogicalPort;
}

bool KQQDPChannel::IsPeerOf(const KQQDPPortRecord& port, std::uint8_t remotePort) const {
    if (!port.mPeerAddress.IsInitialized()) return false;
    return KQAddress::AddressesAreFromSameMachine(port.mPeerAddress, mPeerAddress) &&
           port.mPeerAddress.LogicalPort() == remotePort;
}

void KQQDPChannel::SetState(std::uint8_t port, std::int32_t state, std::uint32_t timeMs) {
    mOwner->SetPortState(port, mOwner->PortType(port), state, timeMs);
}

void KQQDPChannel::ResetPort(std::uint8_t port, std::uint32_t timeMs) {
    SetState(port, kQDPReset, timeMs);
    ClosePortQueues(port);
}

std::uint32_t KQQDPChannel::AcceptingPortCount() const {
    std::uint32_t count = 0;
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it)
        if (mOwner->PortState(*it) == kQDPAccepting) ++count;
    return count;
}

void KQQDPChannel::KeepChannelWithData(std::uint8_t port, bool keep) {
    KQQDPPortRecord& record = mOwner->GetPort(port);
    if (keep) {
        if (record.mChannelsWithData.Find(this) == record.mChannelsWithData.End()) record.mChannelsWithData.Insert(this);
    } else {
        record.mChannelsWithData.Remove(this);
    }
}

void KQQDPChannel::ClosePortQueues(std::uint8_t localPort) {
    const KQQDPSenderKey sender{localPort};
    const KQQDPReceiverKey receiver{localPort};
    DropRecords(mPendingUnorderedData, sender);
    DropRecords(mPendingUnreliableData, sender);
    DropRecords(mPendingVoiceData, sender);
    DropRecords(mSentOrderedData, sender);
    DropRecords(mSentUnorderedData, sender);
    DropRecords(mReceivedUnorderedData, receiver);
    DropRecords(mReceivedUnreliableData, receiver);
    DropRecords(mReceivedVoiceData, receiver);
    DropRecords(mReceivedOrderedData, receiver);
    mWaitingDatagrams[localPort] = 0;
    mOwner->GetPort(localPort).mChannelsWithData.Remove(this);
    mConnectedPorts.Remove(localPort);
}

void KQQDPChannel::ConnectPort(std::uint8_t localPort, std::uint8_t remotePort) {
    KQASSERT(IsInitialized());
    if (!KQVERIFY(localPort != kAnyLogicalPort)) return;
    const KQQDPPortRecord& port = mOwner->GetPort(localPort);
    if (!QDPIsReliablePortType(port.mPortType) || port.mPortState != kQDPUnconnected) return;
    mOwner->SetPortState(localPort, port.mPortType, kQDPConnecting, 0);
    mOwner->GetPort(localPort).mHandshakeStartTime = static_cast<std::uint32_t>(KQTransportSeconds());
    mConnectedPorts.Insert(localPort);
    TransmitOpenRequest(localPort, remotePort);
}

void KQQDPChannel::DisconnectPort(std::uint8_t localPort) {
    KQASSERT(IsInitialized());
    if (!KQVERIFY(localPort != kAnyLogicalPort)) return;
    const KQQDPPortRecord& port = mOwner->GetPort(localPort);
    if (!QDPIsReliablePortType(port.mPortType)) return;
    const std::int32_t state = port.mPortState;
    // A port still in its handshake is closed as well, so that it does not linger there.
    if (state != kQDPActive && state != kQDPConnecting && state != kQDPAccepting) return;
    const std::uint8_t remotePort = RemotePortOf(port);
    SetState(localPort, kQDPLocalClosed, 0);
    ClosePortQueues(localPort);
    if (remotePort != kAnyLogicalPort) TransmitClose(localPort, remotePort);
}

// ---- arriving packets

bool KQQDPChannel::ProcessPacket(const std::uint8_t* packetBuffer, std::uint16_t packetSize,
                                 std::uint32_t timeInSeconds, std::uint32_t timeMs) {
    KQASSERT(IsInitialized());
    if (!mInitialized) return false;
    mClockMs = timeMs;
    KQQDPPacketReader reader;
    if (!reader.Begin(packetBuffer, packetSize)) {
        // A peer may send nothing else: the line is written once, then summed up a second.
        switch (mUnknownFormatLines.Note(timeMs)) {
            case KQRepeatLimiter::Write::kLine:
                KQChannelLine(1, "KQQDPChannel@", static_cast<const void*>(this), ": Unknown data format received from ",
                              mPeerAddress);
                break;
            case KQRepeatLimiter::Write::kSummary:
                KQChannelLine(1, "KQQDPChannel@", static_cast<const void*>(this), ": ", mUnknownFormatLines.Summarised(),
                              " more datagrams of unknown format received from ", mPeerAddress);
                break;
            case KQRepeatLimiter::Write::kNothing: break;
        }
        return false;
    }
    const auto n = static_cast<long double>(mStatistics.mPacketsReceived);
    mStatistics.mAverageReceivedElements =
        static_cast<float>((mStatistics.mAverageReceivedElements * n + reader.TOC().NumberOfElements()) / (n + 1));
    mStatistics.mAverageReceivedSize = static_cast<float>((mStatistics.mAverageReceivedSize * n + packetSize) / (n + 1));
    ++mStatistics.mPacketsReceived;
    mLastReceiveTime = timeInSeconds;
    mLastActivityTime = timeInSeconds;
    while (KQQDPPacketElement* element = reader.Next(mOwner->DataPool())) {
        if (element->GetType() != kQDPControlPacket) {
            if (element->GetType() == kQDPOrderedReliablePacket || element->GetType() == kQDPUnorderedReliablePacket) {
                OnReliableData(*element, timeMs);
            } else {
                OnDatagram(*element);
            }
            continue;
        }
        switch (element->GetControlType()) {
            case kQDPRequestOpenControl: OnRequestOpen(*element, timeInSeconds, timeMs); break;
            case kQDPAcknowledgeOpenControl: OnAcknowledgeOpen(*element, timeMs); break;
            case kQDPOpenCompleteControl: OnOpenComplete(*element, timeMs); break;
            case kQDPPingControl: OnPing(*element, timeInSeconds, timeMs); break;
            case kQDPReliableCloseControl: OnClose(*element, timeMs); break;
            case kQDPAckControl: OnAck(*element); break;
            case kQDPResetControl: OnReset(*element, timeMs); break;
            default: break;
        }
    }
    return true;
}

void KQQDPChannel::OnRequestOpen(const KQQDPPacketElement& element, std::uint32_t timeInSeconds, std::uint32_t timeMs) {
    const auto& request = static_cast<const KQQDPReliableRequestOpenPacketElement&>(element);
    const std::uint8_t listening = request.mListeningPort;
    const std::uint8_t initiating = request.mInitiatingPort;
    if (mOwner->PortType(listening) != kQDPHostPort || mOwner->PortState(listening) != kQDPActive) return;
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it) {
        const KQQDPPortRecord& port = mOwner->GetPort(*it);
        if (RemotePortOf(port) != initiating) continue;
        // A repeated request while the port still accepts: the same acknowledgement again.
        const bool kindAgrees = (port.mPortType == kQDPOrderedReliablePort) == request.mIsOrdered;
        if (kindAgrees && port.mPortState == kQDPAccepting)
            TransmitOpenAcknowledge(*it, initiating, port.mInitialSequence);
        return;
    }
    if (AcceptingPortCount() >= kMaxAcceptingPorts) return;
    const std::int32_t type = request.mIsOrdered ? kQDPOrderedReliablePort : kQDPUnorderedReliablePort;
    const std::uint8_t accepted = mOwner->OpenPort(type, kAnyLogicalPort);
    if (accepted == kAnyLogicalPort) return;
    KQQDPPortRecord& port = mOwner->GetPort(accepted);
    port.mPeerAddress.SetWithTypeAndLogicalPort(mPeerAddress, AddressKindOf(type), initiating);
    port.mAssociatedChannel = this;
    port.mLastAckTime = timeMs;
    port.mHandshakeStartTime = timeInSeconds;
    port.mLastReadPacketID = port.mInitialSequence;
    port.mTransmissionAckSet.Initialize(KQQDPAckSet::kTransmissionAckSet, port.mInitialSequence);
    port.mReceptionAckSet.Initialize(KQQDPAckSet::kReceptionAckSet, port.mInitialSequence);
    mOwner->SetPortState(accepted, type, kQDPAccepting, timeMs);
    mConnectedPorts.Insert(accepted);
    mOwner->GetPort(listening).mAcceptedPorts.Insert(accepted);
    TransmitOpenAcknowledge(accepted, initiating, port.mInitialSequence);
}

void KQQDPChannel::OnAcknowledgeOpen(const KQQDPPacketElement& element, std::uint32_t timeMs) {
    const auto& acknowledge = static_cast<const KQQDPReliableAcknowledgeOpenPacketElement&>(element);
    const std::uint8_t local = acknowledge.mInitiatingPort;
    const std::uint8_t remote = acknowledge.mListeningPort;
    const std::uint16_t initial = acknowledge.mInitialPacketID;
    KQQDPPortRecord& port = mOwner->GetPort(local);
    if (!QDPIsReliablePortType(port.mPortType) || !port.mPeerAddress.IsInitialized() ||
        !KQAddress::AddressesAreFromSameMachine(port.mPeerAddress, mPeerAddress)) {
        TransmitReset(local, remote);
        return;
    }
    switch (port.mPortState) {
        case kQDPConnecting:
            port.mPeerAddress.SetWithTypeAndLogicalPort(mPeerAddress, AddressKindOf(port.mPortType), remote);
            port.mInitialSequence = initial;
            port.mLastReadPacketID = initial;
            port.mReceptionAckSet.Initialize(KQQDPAckSet::kReceptionAckSet, initial);
            port.mTransmissionAckSet.Initialize(KQQDPAckSet::kTransmissionAckSet, initial);
            if (mConnectedPorts.Find(local) == mConnectedPorts.End()) mConnectedPorts.Insert(local);
            SetState(local, kQDPActive, timeMs);
            TransmitOpenComplete(local, remote);
            break;
        case kQDPActive:
            // The open complete was lost: send it again; another initial ID is no repeat.
            if (initial == port.mInitialSequence && remote == RemotePortOf(port)) {
                TransmitOpenComplete(local, remote);
            } else {
                TransmitReset(local, remote);
            }
            break;
        default: break;
    }
}

void KQQDPChannel::OnOpenComplete(const KQQDPPacketElement& element, std::uint32_t timeMs) {
    const auto& complete = static_cast<const KQQDPReliableOpenCompletePacketElement&>(element);
    const std::uint8_t remote = complete.mInitiatingPort;
    const std::uint8_t local = complete.mListeningPort;
    const KQQDPPortRecord& port = mOwner->GetPort(local);
    if (!QDPIsReliablePortType(port.mPortType) || !port.mPeerAddress.IsInitialized() ||
        !KQAddress::AddressesAreFromSameMachine(port.mPeerAddress, mPeerAddress)) {
        TransmitReset(local, remote);
        return;
    }
    const bool sameRemote = RemotePortOf(port) == remote;
    if (port.mPortState == kQDPAccepting && sameRemote) {
        SetState(local, kQDPActive, timeMs);
    } else if (!(port.mPortState == kQDPActive && sameRemote)) {
        TransmitReset(local, remote);
    }
}

void KQQDPChannel::OnPing(const KQQDPPacketElement& element, std::uint32_t timeInSeconds, std::uint32_t timeMs) {
    const auto& ping = static_cast<const KQQDPPingPacketElement&>(element);
    if (!ping.mIsReply) {
        mPingReplyPending = true;
        mPingReplyTimeStamp = ping.mTimeStamp;
        return;
    }
    // Only the reply to our last probe counts, once, and not when it comes too late.
    if (!mProbeOutstanding || ping.mTimeStamp != mProbeTimeStamp) return;
    mProbeOutstanding = false;
    if (timeInSeconds - mLastRTTProbeTime > 60) return;
    mRoundTripTime = static_cast<std::uint16_t>(timeMs - ping.mTimeStamp);
}

void KQQDPChannel::OnClose(const KQQDPPacketElement& element, std::uint32_t timeMs) {
    const auto& close = static_cast<const KQQDPReliableClosePacketElement&>(element);
    const std::uint8_t local = close.mReceiverPort;
    const KQQDPPortRecord& port = mOwner->GetPort(local);
    const std::int32_t state = port.mPortState;
    if (!QDPIsReliablePortType(port.mPortType) || !IsPeerOf(port, close.mSenderPort)) return;
    if (state != kQDPActive && state != kQDPConnecting && state != kQDPAccepting) return;
    SetState(local, kQDPRemoteClosed, timeMs);
    ClosePortQueues(local);
}

void KQQDPChannel::OnAck(const KQQDPPacketElement& element) {
    const auto& ack = static_cast<const KQQDPAckPacketElement&>(element);
    KQQDPPortRecord& port = mOwner->GetPort(ack.mDataTransmissionPort);
    if (!QDPIsReliablePortType(port.mPortType) || port.mPortState != kQDPActive ||
        !IsPeerOf(port, ack.mAckTransmissionPort))
        return;
    port.mTransmissionAckSet.ApplyAck(ack.mLastPacketReceived, ack.mNacks, ack.mNumberOfNacks);
    // Acknowledged records give their buffers back now, not when their retransmission
    // would have come due: at a high packet rate they would otherwise fill the data pool.
    DropRecords(port.mPortType == kQDPOrderedReliablePort ? mSentOrderedData : mSentUnorderedData,
                KQQDPAcknowledgedKey{ack.mDataTransmissionPort, &port.mTransmissionAckSet});
}

void KQQDPChannel::OnReset(const KQQDPPacketElement& element, std::uint32_t timeMs) {
    const auto& reset = static_cast<const KQQDPResetPacketElement&>(element);
    const std::uint8_t local = reset.mRecipientPort;
    const KQQDPPortRecord& port = mOwner->GetPort(local);
    const std::int32_t state = port.mPortState;
    if (!QDPIsReliablePortType(port.mPortType) || !IsPeerOf(port, reset.mClaimedPeeredPort)) return;
    if (state != kQDPActive && state != kQDPConnecting && state != kQDPAccepting) return;
    ResetPort(local, timeMs);
}

void KQQDPChannel::OnReliableData(KQQDPPacketElement& element, std::uint32_t timeMs) {
    auto& data = static_cast<KQQDPDataPacketElement&>(element);
    const bool ordered = data.GetType() == kQDPOrderedReliablePacket;
    const std::uint8_t local = data.mReceiverPort;
    const std::uint8_t remote = data.mSenderPort;
    const std::uint16_t id = data.mSequenceNumber;
    if (!data.mPayload) return;
    KQQDPPortRecord& port = mOwner->GetPort(local);
    const std::int32_t expectedType = ordered ? kQDPOrderedReliablePort : kQDPUnorderedReliablePort;
    if (port.mPortType != expectedType || !IsPeerOf(port, remote)) {
        TransmitReset(local, remote);
        KQQDPReleasePayload(&data);
        return;
    }
    const std::int32_t state = port.mPortState;
    if (state != kQDPActive && state != kQDPAccepting) {
        TransmitClose(local, remote);
        KQQDPReleasePayload(&data);
        return;
    }
    // Ordered data waits for the reader behind the first gap: the window also ends 16
    // IDs past what the reader has taken, so that what waits stays bounded and the
    // sender's in-flight limit holds it back (otherwise the waiting data fills the pool
    // and the packet that closes the gap finds no buffer).
    const bool pastTheReader = ordered && QDPPacketIDFollows(id, port.mLastReadPacketID) &&
                               static_cast<std::uint16_t>(id - port.mLastReadPacketID) > kQDPMaxReliablePacketsInFlight;
    const KQQDPAckSet::Judgement judgement =
        pastTheReader && !port.mReceptionAckSet.WasPacketReceived(id) ? KQQDPAckSet::Judgement::kOutsideWindow
                                                                       : port.mReceptionAckSet.Judge(id);
    switch (judgement) {
        case KQQDPAckSet::Judgement::kDuplicate:
            if (WendmarkMessageLogging())
                KQChannelText(1, "KQQDPChannel@", static_cast<const void*>(this),
                              ordered ? ": Discarding ordered reliable packet " : ": Discarding unordered reliable packet ",
                              id, " as already received\n");
            // The Ack that would have told the peer was lost: send another.
            port.mAckRequired = true;
            KQQDPReleasePayload(&data);
            return;
        case KQQDPAckSet::Judgement::kOutsideWindow:
            if (ordered && WendmarkMessageLogging())
                KQChannelText(1, "KQQDPChannel@", static_cast<const void*>(this),
                              ": Discarding ordered reliable packet ", id,
                              " as being outside our expected packet ID window\n");
            KQQDPReleasePayload(&data);
            return;
        case KQQDPAckSet::Judgement::kAccepted: break;
    }
    const KQQDPDataRecord record{0, remote, local, id, data.mPayload};
    data.mPayload = nullptr;
    KQQDPDataQueue& queue = ordered ? mReceivedOrderedData : mReceivedUnorderedData;
    if (!queue.AddTail(record)) {
        KQQDPDataRecord lost = record;
        ReleaseRecord(lost);
    }
    port.mAckRequired = true;
    if (!ordered || id == QDPNextPacketID(port.mLastReadPacketID)) KeepChannelWithData(local, true);
    if (state == kQDPAccepting) SetState(local, kQDPActive, timeMs);
}

void KQQDPChannel::OnDatagram(KQQDPPacketElement& element) {
    auto& data = static_cast<KQQDPDataPacketElement&>(element);
    if (!data.mPayload) return;
    const bool voice = data.GetType() == kQDPVoicePacket;
    const std::uint8_t local = data.mReceiverPort;
    // Kept only for an open port of the element's kind, and only so many per port.
    const bool open = mOwner->PortType(local) == (voice ? kQDPVoicePort : kQDPUnreliablePort) &&
                      mOwner->PortState(local) == kQDPActive;
    if (!open || mWaitingDatagrams[local] >= kMaxWaitingDatagrams) {
        KQQDPReleasePayload(&data);
        return;
    }
    const KQQDPDataRecord record{0, data.mSenderPort, local, 0xFFFF, data.mPayload};
    data.mPayload = nullptr;
    if (!(voice ? mReceivedVoiceData : mReceivedUnreliableData).AddTail(record)) {
        KQQDPDataRecord lost = record;
        ReleaseRecord(lost);
        return;
    }
    ++mWaitingDatagrams[local];
    KeepChannelWithData(local, true);
}

// ---- sending and reading

KQDataPoolBuffer* KQQDPChannel::CopyForSending(const std::uint8_t* bytes, std::uint16_t size) {
    KQDataPoolBuffer* payload = KQQDPCopyToPoolForSending(mOwner->DataPool(), bytes, size);
    if (payload) {
        mSendsRefused = false;
    } else if (!mSendsRefused) {
        // Once until a send is taken again: the callers keep what was refused and offer it again.
        mSendsRefused = true;
        LogLine(": Data pool low, data to send waits until it drains\n");
    }
    return payload;
}

std::uint16_t KQQDPChannel::SendUnorderedReliableData(std::uint8_t localPort, const std::uint8_t* buffer,
                                                      std::uint16_t bufferSize) {
    KQASSERT(IsInitialized());
    if (!KQVERIFY(localPort != kAnyLogicalPort) || !KQVERIFY(buffer) || !KQVERIFY(bufferSize > 0)) return 0;
    const KQQDPPortRecord& port = mOwner->GetPort(localPort);
    if (port.mPortType != kQDPUnorderedReliablePort || port.mPortState != kQDPActive) return bufferSize;
    // A message larger than any packet can carry would wait for ever.
    const std::uint32_t largest = KQQDPLargestUnorderedPayload(*mOwner->NetworkInfo());
    if (bufferSize > largest) return 0;
    KQDataPoolBuffer* payload = CopyForSending(buffer, bufferSize);
    if (!payload) return 0;
    KQQDPDataRecord record{0, localPort, RemotePortOf(port), 0xFFFF, payload};
    if (!mPendingUnorderedData.AddTail(record)) {
        ReleaseRecord(record);
        return 0;
    }
    return bufferSize;
}

std::uint16_t KQQDPChannel::SendDatagram(std::uint8_t localPort, std::uint8_t destinationPort,
                                         const std::uint8_t* buffer, std::uint16_t bufferSize) {
    KQASSERT(IsInitialized());
    if (!KQVERIFY(localPort != kAnyLogicalPort) || !KQVERIFY(buffer) || !KQVERIFY(bufferSize > 0)) return 0;
    const KQQDPPortRecord& port = mOwner->GetPort(localPort);
    const bool voice = port.mPortType == kQDPVoicePort;
    if ((!voice && port.mPortType != kQDPUnreliablePort) || port.mPortState != kQDPActive) return bufferSize;
    const std::uint32_t largest = KQQDPLargestDatagramPayload(*mOwner->NetworkInfo());
    if (bufferSize > largest) return 0;
    KQDataPoolBuffer* payload = CopyForSending(buffer, bufferSize);
    if (!payload) return 0;
    KQQDPDataRecord record{0, localPort, destinationPort, 0xFFFF, payload};
    if (!(voice ? mPendingVoiceData : mPendingUnreliableData).AddTail(record)) {
        ReleaseRecord(record);
        return 0;
    }
    return bufferSize;
}

std::uint16_t KQQDPChannel::ReceiveReliableData(std::uint8_t localPort, std::uint8_t* buffer,
                                                std::uint16_t maxBufferSize) {
    KQASSERT(IsInitialized());
    if (!KQVERIFY(localPort != kAnyLogicalPort) || !KQVERIFY(buffer) || maxBufferSize == 0) return 0;
    KQQDPPortRecord& port = mOwner->GetPort(localPort);
    if (port.mPortState != kQDPActive) return 0;
    KQQDPDataRecord record;
    if (port.mPortType == kQDPUnorderedReliablePort) {
        const KQQDPReceiverKey key{localPort};
        if (!mReceivedUnorderedData.Find(key, &record) || PayloadSize(record) > maxBufferSize) return 0;
        const std::uint16_t size = PayloadSize(record);
        if (size > 0) std::memcpy(buffer, record.mPayload->Buffer(), size);
        ReleaseRecord(record);
        mReceivedUnorderedData.Remove(key);
        KeepChannelWithData(localPort, mReceivedUnorderedData.Find(key, nullptr));
        return size;
    }
    if (port.mPortType != kQDPOrderedReliablePort) return 0;
    std::uint16_t expected = QDPNextPacketID(port.mLastReadPacketID);
    std::uint32_t copied = 0;
    for (;;) {
        const KQQDPReceiverAndSequenceKey key{localPort, expected};
        if (!mReceivedOrderedData.Find(key, &record)) break;
        const std::uint16_t size = PayloadSize(record);
        if (copied + size > maxBufferSize) break;
        if (size > 0) std::memcpy(buffer + copied, record.mPayload->Buffer(), size);
        copied += size;
        port.mLastReadPacketID = expected;
        ReleaseRecord(record);
        mReceivedOrderedData.Remove(key);
        expected = QDPNextPacketID(expected);
    }
    KeepChannelWithData(localPort, port.mReceptionAckSet.WasPacketReceived(expected));
    return static_cast<std::uint16_t>(copied);
}

std::uint16_t KQQDPChannel::ReceiveDatagram(std::uint8_t localPort, KQAddress* source, std::uint8_t* buffer,
                                            std::uint16_t maxBufferSize) {
    KQASSERT(IsInitialized());
    if (!KQVERIFY(localPort != kAnyLogicalPort) || !KQVERIFY(source) || !KQVERIFY(buffer)) return 0;
    const std::int32_t type = mOwner->PortType(localPort);
    if ((type != kQDPUnreliablePort && type != kQDPVoicePort) || mOwner->PortState(localPort) != kQDPActive) return 0;
    const bool voice = type == kQDPVoicePort;
    KQQDPDataQueue& queue = voice ? mReceivedVoiceData : mReceivedUnreliableData;
    const KQQDPReceiverKey key{localPort};
    KQQDPDataRecord record;
    if (!queue.Find(key, &record) || PayloadSize(record) > maxBufferSize) return 0;
    const std::uint16_t size = PayloadSize(record);
    if (size > 0) std::memcpy(buffer, record.mPayload->Buffer(), size);
    source->SetWithTypeAndLogicalPort(mPeerAddress, voice ? kQDPVoice : kQDPUnreliable, record.mSenderPort);
    ReleaseRecord(record);
    queue.Remove(key);
    if (mWaitingDatagrams[localPort] > 0) --mWaitingDatagrams[localPort];
    KeepChannelWithData(localPort, queue.Find(key, nullptr));
    return size;
}

// ---- timers

void KQQDPChannel::UpdateTimers(std::uint32_t timeInSeconds, std::uint32_t timeMs) {
    KQASSERT(IsInitialized());
    mClockMs = timeMs;
    mResetSentPorts.Clear();
    // A port that left the connection states some other way (or now serves another peer)
    // is forgotten, so that it cannot keep the channel alive.
    std::uint8_t stale[kQDPNumberOfPorts];
    std::uint32_t staleCount = 0;
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it) {
        const KQQDPPortRecord& port = mOwner->GetPort(*it);
        const std::int32_t state = port.mPortState;
        if (port.mAssociatedChannel != this || !QDPIsReliablePortType(port.mPortType) ||
            (state != kQDPActive && state != kQDPConnecting && state != kQDPAccepting))
            stale[staleCount++] = *it;
    }
    for (std::uint32_t i = 0; i < staleCount; ++i) ClosePortQueues(stale[i]);
    const KQQDPNetworkInfo& settings = *mOwner->NetworkInfo();
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it) {
        const std::uint8_t local = *it;
        KQQDPPortRecord& port = mOwner->GetPort(local);
        switch (port.mPortState) {
            case kQDPActive: {
                const bool silent = port.mTransmissionAckSet.NumberOfPacketsInFlight() > 0 &&
                                    static_cast<std::uint32_t>(settings.ReliableSilenceTimeout()) + mLastReceiveTime <=
                                        timeInSeconds;
                if (port.mDataBackedUp || silent) {
                    ResetPort(local, timeMs);
                    return;  // the other ports wait for the next pass
                }
                break;
            }
            case kQDPConnecting:
            case kQDPAccepting:
                if (timeInSeconds - port.mHandshakeStartTime >=
                    static_cast<std::uint32_t>(settings.OpenHandshakeTimeout())) {
                    ResetPort(local, timeMs);
                    return;
                }
                if (KQTransportMsElapsed(port.mStateTime, settings.HandshakeResendInterval(), timeMs)) {
                    if (port.mPortState == kQDPConnecting) {
                        TransmitOpenRequest(local, RemotePortOf(port));
                    } else {
                        TransmitOpenAcknowledge(local, RemotePortOf(port), port.mInitialSequence);
                    }
                    port.mStateTime = timeMs;
                }
                break;
            default: break;
        }
    }
}

bool KQQDPChannel::HasActivePorts() const {
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it)
        if (mOwner->PortState(*it) == kQDPActive) return true;
    return false;
}

void KQQDPChannel::ResetAllPorts() {
    KQASSERT(IsInitialized());
    mResetSentPorts.Clear();
    for (auto it = mConnectedPorts.Begin(); it != mConnectedPorts.End(); ++it) {
        const std::int32_t state = mOwner->PortState(*it);
        if (state != kQDPActive && state != kQDPConnecting && state != kQDPAccepting) continue;
        mOwner->GetPort(*it).mChannelsWithData.Remove(this);
        SetState(*it, kQDPReset, 0);
    }
    mConnectedPorts.Clear();
    DropAllQueues();
    for (std::uint32_t i = 0; i < kQDPNumberOfPorts; ++i) {
        if (mWaitingDatagrams[i] == 0) continue;
        mOwner->GetPort(static_cast<std::uint8_t>(i)).mChannelsWithData.Remove(this);
        mWaitingDatagrams[i] = 0;
    }
}
