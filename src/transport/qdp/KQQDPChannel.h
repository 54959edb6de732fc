// KQQDPChannel: the transport's view of one peer machine: the open, close and reset
// handshakes of its reliable ports, the data queues, and the datagrams of a write pass.
#pragma once

#include <cstdint>

#include "core/containers/KQPoolQueue.h"
#include "core/containers/KQSet.h"
#include "core/debug/KQRepeatLimiter.h"
#include "transport/address/KQAddress.h"
#include "transport/qdp/KQQDPDataRecord.h"
#include "transport/qdp/KQQDPPortRecord.h"

class KQQDPMultiplexer;
class KQQDPNetworkInfo;
class KQQDPPacketElement;
class KQQDPPacketWriter;

// The largest payloads a packet of the settings carries: a datagram (unreliable or voice)
// beside the table of contents, and unordered reliable data, which must also leave room
// for the one Ack that every packet holds back while its port's Ack is due.
std::uint32_t KQQDPLargestDatagramPayload(const KQQDPNetworkInfo& settings);
std::uint32_t KQQDPLargestUnorderedPayload(const KQQDPNetworkInfo& settings);

// The traffic counters and means that DumpStatistics reports.
struct KQQDPChannelStatistics {
    std::uint64_t mPacketsSent = 0;
    std::uint64_t mPacketsReceived = 0;
    std::uint64_t mRetransmittedElements = 0;
    std::uint64_t mEmptyUpdates = 0;
    std::uint32_t mMaxUnreliableDelayed = 0;
    std::uint32_t mMaxVoiceDelayed = 0;
    std::uint32_t mMaxUnorderedDelayed = 0;
    std::uint32_t mMaxControlDelayed = 0;
    std::uint32_t mMaxOrderedDelayed = 0;
    float mAverageSentSize = 0;
    float mAverageReceivedSize = 0;
    float mAverageSentElements = 0;
    float mAverageReceivedElements = 0;
    float mAverageOrderedDelayed = 0;
    float mAverageUnorderedDelayed = 0;
    float mAverageUnreliableDelayed = 0;
    float mAverageVoiceDelayed = 0;
    float mAverageControlDelayed = 0;
};

// Every operation runs under the multiplexer's lock. Times are the calendar clock in
// seconds and the wrapping millisecond clock, read once per pass by the multiplexer.
class KQQDPChannel {
public:
    // Limits against a peer that ignores the protocol: control elements waiting, ports in
    // the accepting state at once, and received datagrams waiting on one port.
    static constexpr std::uint32_t kMaxControlElements = 64;
    static constexpr std::uint32_t kMaxAcceptingPorts = 8;
    static constexpr std::uint8_t kMaxWaitingDatagrams = 64;

    KQQDPChannel();
    virtual ~KQQDPChannel();
    KQQDPChannel(const KQQDPChannel&) = delete;
    KQQDPChannel& operator=(const KQQDPChannel&) = delete;

    void Initialize(KQQDPMultiplexer* owner, const KQAddress& peerAddress);
    bool IsInitialized() const { return mInitialized; }
    const KQAddress& PeerAddress() const { return mPeerAddress; }

    // One datagram from the peer; false when it was not a valid packet.
    bool ProcessPacket(const std::uint8_t* packetBuffer, std::uint16_t packetSize, std::uint32_t timeInSeconds,
                       std::uint32_t timeMs);
    // At most one datagram for the peer into a buffer of MaximumPacketPayloadSize bytes.
    bool BuildPacket(std::uint8_t* packetBuffer, std::uint16_t* packetDataSize, std::uint16_t* packetVoiceSize,
                     std::uint32_t timeInSeconds, std::uint32_t timeMs);
    // The last packet built carried data and more waits that the windows let go now: the
    // write pass builds another datagram for the peer.
    bool HasMoreToSend() const { return mMoreToSend; }
    void UpdateTimers(std::uint32_t timeInSeconds, std::uint32_t timeMs);

    void ConnectPort(std::uint8_t localPort, std::uint8_t remotePort);
    void DisconnectPort(std::uint8_t localPort);
    std::uint16_t SendUnorderedReliableData(std::uint8_t localPort, const std::uint8_t* buffer, std::uint16_t bufferSize);
    std::uint16_t SendDatagram(std::uint8_t localPort, std::uint8_t destinationPort, const std::uint8_t* buffer,
                               std::uint16_t bufferSize);
    std::uint16_t ReceiveReliableData(std::uint8_t localPort, std::uint8_t* buffer, std::uint16_t maxBufferSize);
    std::uint16_t ReceiveDatagram(std::uint8_t localPort, KQAddress* source, std::uint8_t* buffer,
                                  std::uint16_t maxBufferSize);
    // The peer refused our datagrams: every connection with it is reset, nothing is sent.
    void ResetAllPorts();
    void DumpStatistics() const;
    std::uint16_t RoundTripTime() const { return static_cast<std::uint16_t>(mRoundTripTime); }

    // Empties every queue and set (payloads and control elements go back to their pools),
    // zeroes the statistics and returns the fields to their initial values.
    void Clear();
    // Whether a local reliable port is connected (or connecting) to the peer.
    bool HasConnectedPorts() const { return mConnectedPorts.GetCount() > 0; }
    // Whether one of them has completed its open.
    bool HasActivePorts() const;
    std::uint32_t LastActivityTime() const { return mLastActivityTime; }
    const KQQDPChannelStatistics& Statistics() const { return mStatistics; }
    std::uint32_t ControlQueueLength() const { return mControlQueue.GetCount(); }

private:
    enum class ControlKind { kOpenRequest, kOpenAcknowledge, kOpenComplete, kReset, kClose };

    void TransmitOpenRequest(std::uint8_t localPort, std::uint8_t remotePort);
    void TransmitOpenAcknowledge(std::uint8_t localPort, std::uint8_t remotePort, std::uint16_t initialPacketID);
    void TransmitOpenComplete(std::uint8_t localPort, std::uint8_t remotePort);
    void TransmitReset(std::uint8_t localPort, std::uint8_t remotePort);
    void TransmitClose(std::uint8_t localPort, std::uint8_t remotePort);
    // Queues a pooled element of the kind; false (with the kind's line) when none can be had.
    bool QueueControl(KQQDPPacketElement* element, const char* poolFullText);
    void LogTransmit(const char* prefix, const char* text, std::uint8_t localPort, std::uint8_t remotePort) const;
    void ReleaseControlElement(KQQDPPacketElement* element);
    void ClosePortQueues(std::uint8_t localPort);
    // Drops every record of a queue matching the key, releasing the payloads.
    template <typename Key>
    void DropRecords(KQQDPDataQueue& queue, const Key& key);
    void DropAllRecords(KQQDPDataQueue& queue);
    // Every data queue and the control queue, emptied.
    void DropAllQueues();
    // The port passes the peer checks: on the peer's machine, with that remote logical port.
    bool IsPeerOf(const KQQDPPortRecord& port, std::uint8_t remotePort) const;
    std::uint8_t RemotePortOf(const KQQDPPortRecord& port) const;
    void SetState(std::uint8_t port, std::int32_t state, std::uint32_t timeMs);
    // The port is reset and its queues emptied (time-outs and backed-up data).
    void ResetPort(std::uint8_t port, std::uint32_t timeMs);
    std::uint32_t AcceptingPortCount() const;
    void KeepChannelWithData(std::uint8_t port, bool keep);

    // The ten element kinds of an arriving packet.
    void OnRequestOpen(const KQQDPPacketElement& element, std::uint32_t timeInSeconds, std::uint32_t timeMs);
    void OnAcknowledgeOpen(const KQQDPPacketElement& element, std::uint32_t timeMs);
    void OnOpenComplete(const KQQDPPacketElement& element, std::uint32_t timeMs);
    void OnPing(const KQQDPPacketElement& element, std::uint32_t timeInSeconds, std::uint32_t timeMs);
    void OnClose(const KQQDPPacketElement& element, std::uint32_t timeMs);
    void OnAck(const KQQDPPacketElement& element);
    void OnReset(const KQQDPPacketElement& element, std::uint32_t timeMs);
    void OnReliableData(KQQDPPacketElement& element, std::uint32_t timeMs);
    void OnDatagram(KQQDPPacketElement& element);

    // BuildPacket's steps.
    void WriteRetransmissions(KQQDPPacketWriter& writer, KQQDPDataQueue& sent, bool ordered, std::uint32_t delay,
                              std::uint32_t timeMs);
    std::uint32_t WriteNewOrderedData(KQQDPPacketWriter& writer, std::uint32_t timeMs);
    void WriteNewUnorderedData(KQQDPPacketWriter& writer, std::uint32_t timeMs);
    void WriteUnreliableData(KQQDPPacketWriter& writer);
    std::uint32_t WriteAcksAndProbe(KQQDPPacketWriter& writer, std::uint32_t timeInSeconds, std::uint32_t timeMs);
    std::uint32_t WriteControlElements(KQQDPPacketWriter& writer);
    // Holds back room for the Acks that arriving data made due and the waiting control elements.
    void ReserveForControl(KQQDPPacketWriter& writer) const;
    void WriteVoice(KQQDPPacketWriter& writer);
    // Ordered data waits on a port whose window is open.
    bool OrderedDataWaiting() const;
    // A pool copy of data to send, or null with one log line until a copy succeeds again.
    KQDataPoolBuffer* CopyForSending(const std::uint8_t* bytes, std::uint16_t size);
    void LogLine(const char* text) const;
    void LogVerbose(const char* text) const;
    // The running mean and maximum of one delayed amount.
    void Delayed(float& average, std::uint32_t& maximum, std::uint32_t value) const;

    bool mInitialized = false;
    KQQDPMultiplexer* mOwner = nullptr;
    KQAddress mPeerAddress;
    std::uint32_t mRoundTripTime = 100;
    std::uint32_t mLastRTTProbeTime = 0;
    std::uint32_t mLastActivityTime = 0;
    std::uint32_t mLastReceiveTime = 0;
    bool mPingReplyPending = false;
    std::uint16_t mPingReplyTimeStamp = 0;
    // The last probe written, whose reply alone is taken, once.
    bool mProbeOutstanding = false;
    std::uint16_t mProbeTimeStamp = 0;
    // A send was refused for the data pool's reserve since the last one taken.
    bool mSendsRefused = false;
    // Set by BuildPacket: see HasMoreToSend.
    bool mMoreToSend = false;
    // The lines the peer's datagrams can cause, each written once and then summed up once a
    // second, and the time of the last datagram or timer update they are counted by.
    KQRepeatLimiter mUnknownFormatLines;
    KQRepeatLimiter mControlPoolLines;
    std::uint32_t mClockMs = 0;
    KQSet<std::uint8_t> mConnectedPorts;
    KQSet<std::uint8_t> mResetSentPorts;
    KQQDPDataQueue mPendingUnorderedData{16};
    KQQDPDataQueue mPendingUnreliableData{16};
    KQQDPDataQueue mPendingVoiceData{16};
    KQPoolQueue<KQQDPPacketElement*> mControlQueue{16};
    KQQDPDataQueue mSentOrderedData{16};
    KQQDPDataQueue mSentUnorderedData{16};
    KQQDPDataQueue mReceivedUnorderedData{16};
    KQQDPDataQueue mReceivedUnreliableData{16};
    KQQDPDataQueue mReceivedVoiceData{16};
    KQQDPDataQueue mReceivedOrderedData{16};
    // Received unreliable and voice records waiting, per local port.
    std::uint8_t mWaitingDatagrams[kQDPNumberOfPorts] = {};
    KQQDPChannelStatistics mStatistics;
};
