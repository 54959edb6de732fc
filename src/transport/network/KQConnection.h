// KQConnection: one logical link of a game network to one peer (or, over a port serving
// several, to each of them): its comm port, the queues of messages going out and waiting
// to be dispatched, bundling, and the lag and failure odds a diagnostics tool can set.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/containers/KQIndexedQueue.h"
#include "core/containers/KQPoolQueue.h"
#include "core/text/KQString.h"
#include "transport/address/KQAddress.h"
#include "transport/network/KQRawMessage.h"

class KQCommBuffer;
class KQCommMetrics;
class KQCommPort;
class KQGameNetwork;
class KQMessage;
class KQNetwork;

// The last result of a connection's operations (values fixed).
enum KQConnectionResult : std::int32_t {
    kConnectionSuccess = 0,
    kConnectionNotInitialized = 4,
    kConnectionNotAllowed = 7,
    kConnectionWrongAddressKind = 10,
    kConnectionOpenFailed = 12,
    kConnectionNoMessage = 15,
};

inline constexpr std::uint8_t kMaxFailureOdds = 100;

class KQConnection {
public:
    // At most this many received messages wait for dispatch.
    static constexpr std::uint32_t kMaxWaitingMessages = 256;
    // The longest lag stored: the due test is wrap-safe only below 2^31 ms.
    static constexpr std::int32_t kMaxLag = 60000;

    // The owner is the network that dispatches what arrives (a game network's end points, or
    // one of the discovery networks).
    KQConnection(KQNetwork* owner, std::int8_t portID);
    KQConnection(KQNetwork* owner, const KQAddress& address, std::int8_t portID);
    KQConnection(KQNetwork* owner, const KQAddress& address, std::uint16_t bufferSize, std::int8_t portID);
    // Takes a comm port a host port accepted.
    KQConnection(KQNetwork* owner, KQCommPort* port, std::int8_t portID);
    virtual ~KQConnection();
    KQConnection(const KQConnection&) = delete;
    KQConnection& operator=(const KQConnection&) = delete;

    bool HasQueuedOutput() const;
    bool IsInitialized() const;
    bool IsActive() const;
    bool HasCommPort() const { return mHasCommPort && mCommPort; }
    std::int32_t Status() const;
    std::int8_t PortID() const { return mPortID; }
    bool IsInputAllowed() const { return mInputAllowed; }
    bool IsOutputAllowed() const { return mOutputAllowed; }
    // The owner as a game network (none for another kind of network), and as it was given.
    KQGameNetwork* Owner() const;
    KQNetwork* Network() const { return mOwner; }
    // An end point handing its connections to the one taking its place.
    void SetOwner(KQNetwork* owner);
    // The peer of a port with one peer; false otherwise.
    bool PeerAddress(KQAddress* address) const;
    std::int32_t LastResult() const { return mLastResult; }
    bool SupportsMultiplePeers() const;
    KQCommPort* CommPort() const { return mCommPort; }

    bool OpenCommPort(const KQAddress& address);
    bool OpenCommPort(const KQAddress& address, std::uint16_t bufferSize);
    // Reliable kinds 1, 4 and 5; datagram kinds 2, 3, 6 and 7.
    bool OpenReliable(const KQAddress& address);
    bool OpenReliable(const KQAddress& address, std::uint16_t bufferSize);
    bool OpenDatagram(const KQAddress& address);
    bool OpenDatagram(const KQAddress& address, std::uint16_t bufferSize);
    void Close();

    // Encode at once and queue; the caller keeps the message. The first form for a port
    // with one peer, the second for a port with several.
    bool Send(KQMessage* outboundMessage);
    bool Send(const KQAddress& address, KQMessage* outboundMessage);
    // The queued messages that are due, then the port's output pass.
    void Flush();
    // The port's input pass, then what arrived into the receive queue.
    void Update();
    bool MessageWaiting() const;
    bool ReadMessage(KQRawMessage* inboundMessage);
    // The messages of a received bundle into the receive queue; it stops at the first item
    // that does not decode.
    void QueueBundledMessages(const KQAddress& source, std::uint16_t count, KQCommBuffer& data);
    void QueueBundledMessages(std::int8_t source, std::uint16_t count, KQCommBuffer& data);
    std::uint32_t WaitingMessageCount() const { return mReceiveQueue.GetCount(); }
    std::uint32_t QueuedOutputCount() const { return mSendMessageQueue.GetUsedSize(); }

    void SetOutputOnly();
    void AllowInputAndOutput();
    // At most kMaxLag.
    void SetLag(std::int32_t milliseconds);
    std::int32_t Lag() const { return mLag; }
    // At most kMaxFailureOdds.
    void SetFailureOdds(std::uint8_t odds);
    std::uint8_t FailureOdds() const { return mFailureOdds; }
    void SetFilter(const KQAddress& address);
    void ClearFilter();
    void SetDataBudgets(std::uint16_t* receiveBudget, std::uint16_t* transmitBudget);
    KQCommMetrics* Metrics() const;

    void Describe(KQString* string) const;

private:
    bool OpenKind(const KQAddress& address, std::uint16_t bufferSize, bool reliable);
    bool QueueOutbound(const KQAddress* address, KQMessage* outboundMessage);
    void SendMessages();
    // The head and further queued messages for its peer, within the bundle limit, into
    // the shared bundle; true when it holds two or more.
    bool BundleUnreliableMessages(const KQRawMessage& head);
    void SendBuffer(const KQRawMessage& message, KQCommBuffer& buffer);
    void ReceiveMessages();
    // A bundle's messages from the address, or else from the id.
    void QueueBundled(const KQAddress* address, std::int8_t id, std::uint16_t count, KQCommBuffer& data);
    // A received message into the queue; false (nothing queued) when it is full.
    bool QueueReceived(const KQRawMessage& message);
    void DropReceived(std::uint32_t count);
    void ClearReceiveQueue();
    bool Due(std::uint32_t stamp) const;
    void DeletePort();

    KQNetwork* mOwner = nullptr;
    KQCommPort* mCommPort = nullptr;
    bool mHasCommPort = false;
    std::int32_t mLastResult = kConnectionSuccess;
    std::int8_t mPortID = kNoNetworkID;
    bool mInputAllowed = true;
    bool mOutputAllowed = true;
    bool mFilterOn = false;
    KQAddress mFilterAddress;
    KQIndexedQueue<KQRawMessage> mSendMessageQueue{16};
    KQPoolQueue<KQRawMessage> mReceiveQueue{16};
    std::int32_t mLag = 0;
    std::uint8_t mFailureOdds = 0;
    // Received messages dropped for the bound since the last line, and that line's second.
    std::uint32_t mDroppedSinceLine = 0;
    std::int32_t mDropLineSecond = 0;
};

std::ostream& operator<<(std::ostream& out, const KQConnection& connection);
