/*
 * Moves messages between a network and one comm port through two queues. Send encodes a message
 * and queues it; Flush hands due messages to the port, packing those for one peer together where
 * the settings allow, and then runs the port's I/O. Update runs the port's input and moves what
 * waits there into the receive queue, which callers empty with MessageWaiting and ReadMessage. The
 * port ID decides how received messages are labelled: by source address when it is
 * kUnknownNetworkID, else by that ID. The connection owns its port and deletes it.
 */
#include "transport/network/KQConnection.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQCommBuffer.h"
#include "transport/library/KQTransportClock.h"
#include "transport/library/KQWendmark.h"
#include "transport/network/KQGameNetwork.h"
#include "transport/network/KQMessage.h"
#include "transport/network/WendmarkMessageBundle.h"
#include "transport/ports/KQCommPort.h"
#include "transport/settings/KQNetworkInfo.h"

namespace {

// The send queue's search for further messages to the head's peer.
struct KQSameDestination {
    // Borrowed from the message being sent, so the key must not outlive that message.
    const KQAddress* address;
};

// The scratch bundle of every connection; it holds no bytes between two sends.
WendmarkMessageBundle& SharedBundle() {
    static WendmarkMessageBundle bundle;
    return bundle;
}

// One failure roll of the simulated loss: a percentage drawn from the whole of rand's range.
bool FailureRoll(std::uint8_t odds) {
    // The draw runs from 0 to 100, so odds of 0 never hit and odds of 25 hit on 0 to 24. The value
    // 100 comes only when rand returns RAND_MAX.
    const auto r = static_cast<std::uint8_t>(static_cast<double>(std::rand()) / RAND_MAX * 100.0);
    return r < odds;
}

bool IsReliableKind(std::int32_t kind) { return kind == 1 || kind == 4 || kind == 5; }
bool IsDatagramKind(std::int32_t kind) { return kind == 2 || kind == 3 || kind == 6 || kind == 7; }

}  // namespace

// In the send queue SourceAddress holds the destination, because QueueOutbound stores the peer
// there.
bool KQQueueMatches(const KQRawMessage& message, const KQSameDestination& key) {
    return message.HasContents() && message.SourceAddress() == *key.address;
}

// ---- construction

KQConnection::KQConnection(KQNetwork* owner, std::int8_t portID) : mOwner(owner), mPortID(portID) {
    KQVERIFY_TEXT(owner, "owner");
    if (portID == kOutputOnlyNetworkID) SetOutputOnly();
}

KQConnection::KQConnection(KQNetwork* owner, const KQAddress& address, std::int8_t portID)
    : KQConnection(owner, portID) {
    // A failed open leaves mLastResult as it was initialized. The connection still counts as
    // initialized without a port, so it can be opened later.
    if (mOwner && OpenCommPort(address)) mLastResult = kConnectionSuccess;
}

KQConnection::KQConnection(KQNetwork* owner, const KQAddress& address, std::uint16_t bufferSize,
                           std::int8_t portID)
    : KQConnection(owner, portID) {
    if (mOwner && OpenCommPort(address, bufferSize)) mLastResult = kConnectionSuccess;
}

// Takes ownership of the port: DeletePort deletes it on close or destruction, so the caller must
// not.
KQConnection::KQConnection(KQNetwork* owner, KQCommPort* port, std::int8_t portID)
    : KQConnection(owner, portID) {
    if (!KQVERIFY_TEXT(port, "port != NULL")) return;
    mCommPort = port;
    mHasCommPort = true;
    mLastResult = kConnectionSuccess;
}

KQConnection::~KQConnection() {
    // Close does nothing when the owner is missing or the port reports itself uninitialized, so
    // the port and both queues are released again below. After a full Close these steps find
    // nothing left to do.
    if (IsInitialized()) Close();
    DeletePort();
    mSendMessageQueue.Clear();
    ClearReceiveQueue();
}

// ---- state

bool KQConnection::HasQueuedOutput() const {
    // Without a port the answer is true, and that test also keeps the null port from being asked.
    return !mSendMessageQueue.IsEmpty() || !HasCommPort() || mCommPort->TransmitPending();
}

// A connection with an owner but no port is initialized; one whose port is not initialized is not.
// OpenKind relies on the first case to open a fresh connection.
bool KQConnection::IsInitialized() const { return mOwner && (!mCommPort || mCommPort->IsInitialized()); }

bool KQConnection::IsActive() const { return IsInitialized() && HasCommPort() && mCommPort->IsActive(); }

std::int32_t KQConnection::Status() const { return mCommPort ? mCommPort->Status() : kNotOpen; }

// Null when the owner is some other kind of KQNetwork.
KQGameNetwork* KQConnection::Owner() const { return dynamic_cast<KQGameNetwork*>(mOwner); }

void KQConnection::SetOwner(KQNetwork* owner) {
    if (KQVERIFY_TEXT(owner, "owner")) mOwner = owner;
}

bool KQConnection::PeerAddress(KQAddress* address) const {
    if (!KQVERIFY_TEXT(address, "address") || !HasCommPort()) return false;
    return mCommPort->PeerAddress(address);
}

bool KQConnection::SupportsMultiplePeers() const { return mCommPort && mCommPort->SupportsMultiplePeers(); }

KQCommMetrics* KQConnection::Metrics() const { return mCommPort ? mCommPort->GetMetrics() : nullptr; }

// ---- opening and closing

void KQConnection::DeletePort() {
    delete mCommPort;
    mCommPort = nullptr;
    mHasCommPort = false;
}

bool KQConnection::OpenCommPort(const KQAddress& address) { return OpenCommPort(address, 0); }

// A buffer size of 0 asks for the settings' default.
bool KQConnection::OpenCommPort(const KQAddress& address, std::uint16_t bufferSize) {
    KQVERIFY_TEXT(!HasCommPort(), "!HasCommPort()");
    KQNetworkInfo* settings = mOwner ? mOwner->NetworkInfo() : nullptr;
    if (!KQVERIFY_TEXT(settings, "Owner() && Owner()->NetworkInfo()")) return false;
    if (!KQVERIFY_TEXT(address.IsValidForNetwork(settings->Type()),
                       "address.IsValidForNetwork( WendmarkNetworkType() )"))
        return false;
    // Reached only after the settings and the address have passed their checks, so a refused
    // address leaves the present port alone.
    DeletePort();
    mCommPort = bufferSize > 0 ? settings->CreateCommPort(address, bufferSize) : settings->CreateCommPort(address);
    // A port that was created but did not become active is deleted at once, so a port kept here
    // was active when it was opened.
    if (mCommPort && !mCommPort->IsActive()) DeletePort();
    mHasCommPort = mCommPort != nullptr;
    return HasCommPort();
}

bool KQConnection::OpenKind(const KQAddress& address, std::uint16_t bufferSize, bool reliable) {
    if (!IsInitialized()) return false;
    // The kind is tested before the old port is closed: a wrong kind returns with the present port
    // and queues intact, while a failed open further down has already lost both.
    if (reliable ? !IsReliableKind(address.Type()) : !IsDatagramKind(address.Type())) {
        mLastResult = kConnectionWrongAddressKind;
        return false;
    }
    if (HasCommPort()) Close();
    if (!OpenCommPort(address, bufferSize)) {
        mLastResult = kConnectionOpenFailed;
        return false;
    }
    mLastResult = kConnectionSuccess;
    return true;
}

bool KQConnection::OpenReliable(const KQAddress& address) { return OpenKind(address, 0, true); }
bool KQConnection::OpenReliable(const KQAddress& address, std::uint16_t bufferSize) {
    KQVERIFY_TEXT(bufferSize > 0, "bufferSize > 0");
    return OpenKind(address, bufferSize, true);
}
bool KQConnection::OpenDatagram(const KQAddress& address) { return OpenKind(address, 0, false); }
bool KQConnection::OpenDatagram(const KQAddress& address, std::uint16_t bufferSize) {
    KQVERIFY_TEXT(bufferSize > 0, "bufferSize > 0");
    return OpenKind(address, bufferSize, false);
}

void KQConnection::Close() {
    if (!IsInitialized()) return;
    if (HasCommPort()) {
        mCommPort->Close();
        DeletePort();
    }
    mSendMessageQueue.Clear();
    ClearReceiveQueue();
}

// ---- sending

bool KQConnection::Send(KQMessage* outboundMessage) { return QueueOutbound(nullptr, outboundMessage); }

bool KQConnection::Send(const KQAddress& address, KQMessage* outboundMessage) {
    return QueueOutbound(&address, outboundMessage);
}

// A null address means the port's single peer, and an address is accepted only on a port with
// multiple peers; the mismatched pairings are refused. Each refusal records its reason in
// mLastResult. Success means only that the message is queued, since the port is not touched until
// Flush.
bool KQConnection::QueueOutbound(const KQAddress* address, KQMessage* outboundMessage) {
    auto refuse = [this](std::int32_t result) {
        mLastResult = result;
        return false;
    };
    if (!IsInitialized()) return refuse(kConnectionNotInitialized);
    if (!mOutputAllowed) return refuse(kConnectionNotAllowed);
    if (!outboundMessage) return refuse(kConnectionNoMessage);
    if (!HasCommPort()) return refuse(kConnectionNotInitialized);
    const bool multiple = mCommPort->SupportsMultiplePeers();
    if (address ? !KQVERIFY_TEXT(multiple, "HasCommPort() && (mCommPort != NULL) && mCommPort->SupportsMultiplePeers()")
                : !KQVERIFY_TEXT(!multiple,
                                 "HasCommPort() && (mCommPort != NULL) && !mCommPort->SupportsMultiplePeers()"))
        return refuse(kConnectionNotAllowed);
    KQCommBuffer buffer;
    // Encoding happens now, so the queue holds bytes and later changes to the message object do
    // not reach the peer.
    if (!outboundMessage->Encode(&buffer)) {
        KQChannelLine(0, "KQConnection::Send: Unable to convert message to KQCommBuffer");
        return refuse(kConnectionNoMessage);
    }
    // The description appears only in log lines: composed only while they are written.
    KQString text;
    if (WendmarkMessageLogging()) {
        outboundMessage->Describe(&text);
        char size[32];
        std::snprintf(size, sizeof size, " Message size: %u", static_cast<unsigned>(buffer.DataSize()));
        text += size;
    }
    const char* description = text.IsEmpty() ? nullptr : text.CStr();
    KQRawMessage message;
    if (address) {
        message.Set(*address, buffer, description);
    } else {
        message.Set(mPortID, buffer, description);
    }
    if (!mSendMessageQueue.AddTail(message)) return refuse(kConnectionNoMessage);
    mLastResult = kConnectionSuccess;
    return true;
}

bool KQConnection::Due(std::uint32_t stamp) const {
    // Without a lag every message is due at once: no clock read for each message.
    if (mLag == 0) return true;
    // With a lag of 100, a message stamped 5000 is due from 5100 on. The helper also handles a
    // clock that wraps between the two.
    return KQTransportMsElapsed(stamp, static_cast<std::uint32_t>(mLag), KQTransportMs());
}

// The queue is emptied into the port first, so the port's I/O that follows can already work on the
// new messages. IsActive also guarantees SendMessages a port.
void KQConnection::Flush() {
    if (!IsActive()) return;
    SendMessages();
    mCommPort->ProcessPortIO();
}

// The message has already left the queue, so a failed send is logged and not retried from here.
void KQConnection::SendBuffer(const KQRawMessage& message, KQCommBuffer& buffer) {
    if (!mCommPort->SupportsMultiplePeers()) {
        if (!mCommPort->Send(buffer))
            KQChannelLine(1, "KQConnection::SendMessages: mCommPort->Send()", " failed with result ",
                          mCommPort->LastResult());
        return;
    }
    if (!mCommPort->Send(message.SourceAddress(), buffer))
        KQChannelLine(1, "KQConnection::SendMessages: mCommPort->Send( ", message.SourceAddress(),
                      " ) failed with result ", mCommPort->LastResult());
}

// Sends from the head until the queue is empty or the head cannot go. A head that is not yet due,
// or that the port cannot take, ends the pass and stays queued, so everything behind it waits too,
// even messages for other peers.
void KQConnection::SendMessages() {
    if (!mOutputAllowed) {
        KQASSERT(mSendMessageQueue.IsEmpty());
        return;
    }
    const std::uint8_t flags = mCommPort->DataMessageFlags();
    const bool mayFail = !mCommPort->IsReliable();
    const bool log = WendmarkMessageLogging();
    while (!mSendMessageQueue.IsEmpty()) {
        const KQRawMessage& head = mSendMessageQueue.GetHead();
        if (!Due(head.TimeReceived()) || !mCommPort->CanSend(flags, head.RawData().DataSize())) return;
        // Copied before RemoveHead, which ends the life of the entry that head refers to. The
        // copy's address also serves as the search key while bundling.
        KQRawMessage message(head);
        mSendMessageQueue.RemoveHead();
        // The first roll puts a copy back at the tail, and the second ends the pass before
        // sending. First alone: sent now and again later. Second alone: lost. Both: delayed.
        // Neither: sent once. Reliable ports skip the rolls.
        if (mayFail) {
            // Lost, repeated or delayed: the second roll stops the pass before the message goes.
            if (FailureRoll(mFailureOdds)) mSendMessageQueue.AddTail(message);
            if (FailureRoll(mFailureOdds)) return;
        }
        KQCommBuffer buffer(message.RawData());
        // When bundling returns false the shared bundle was not used, and buffer still holds the
        // single message to send.
        if (!mCommPort->SupportsMultiplePeers() || !BundleUnreliableMessages(message)) {
            if (log)
                KQChannelLine(1, "KQConnection::SendMessages: sending ", message.Description().CStr(), " to port ",
                              static_cast<int>(mPortID));
            SendBuffer(message, buffer);
            continue;
        }
        WendmarkMessageBundle& bundle = SharedBundle();
        // The single message is already the first entry of the bundle, so its buffer is reused for
        // the encoded whole.
        buffer.Clear();
        const bool result = bundle.Encode(&buffer);
        KQASSERT(result);
        // Cleared even after a failed encode, because the bundle is shared and the next connection
        // expects it empty.
        bundle.Clear();
        if (!result) continue;
        if (log)
            KQChannelLine(1, "KQConnection::SendMessages: sending bundled message (", buffer.DataSize(),
                          " bytes) to port ", static_cast<int>(mPortID));
        SendBuffer(message, buffer);
    }
}

// Gathers queued messages for the head's peer behind the head, in queue order, and removes them
// from the queue. With a limit of 500 and sizes 200, 150 and 200, the second makes 350 and the
// third would make 550, so it stays queued and two are bundled. A total equal to the limit is
// still accepted.
bool KQConnection::BundleUnreliableMessages(const KQRawMessage& head) {
    const KQNetworkInfo* settings = mOwner->NetworkInfo();
    if (!settings || !settings->SupportsMessageBundling()) return false;
    WendmarkMessageBundle& bundle = SharedBundle();
    std::uint32_t count = 1;
    std::uint32_t total = head.RawData().DataSize();
    const std::uint32_t limit = settings->MaxBundleSize();
    const KQSameDestination key{&head.SourceAddress()};
    while (total < limit) {
        KQRawMessage next;
        // The search passes over messages for other peers, but the first match that is not due, or
        // is too large, ends the gathering. Later matches are not tried, so messages to this peer
        // are not reordered here.
        if (!mSendMessageQueue.Find(key, &next) || !Due(next.TimeReceived())) break;
        const std::uint32_t size = next.RawData().DataSize();
        if (total + size > limit) break;
        // The head enters the bundle only once a second message is certain, so a lone message
        // leaves the bundle untouched.
        if (count == 1) {
            bundle.Clear();
            bundle.Add(head.RawData());
        }
        if (WendmarkMessageLogging())
            KQChannelLine(1, "KQConnection::BundleUnreliableMessages - Adding ", next.Description().CStr(), " to bundle");
        ++count;
        total += size;
        bundle.Add(next.RawData());
        // Removes by the same key that Find used, and must follow the size and due tests, since a
        // removed message is no longer queued for a later pass.
        mSendMessageQueue.Remove(key);
    }
    return count >= 2;
}

// ---- receiving

void KQConnection::Update() {
    if (!IsActive()) return;
    mCommPort->ProcessPortInput();
    // Tested again because processing input can change the port's state, and ReceiveMessages works
    // on an active port.
    if (IsActive()) ReceiveMessages();
}

// Writes at most one line per second and carries the rest forward. Three single drops in second
// 100 log 1 and hold 2; the next drop, in second 105, logs 3.
void KQConnection::DropReceived(std::uint32_t count) {
    mDroppedSinceLine += count;
    const std::int32_t now = KQTransportSeconds();
    if (now == mDropLineSecond) return;
    KQChannelLine(1, "KQConnection: receive queue full, ", mDroppedSinceLine, " messages dropped from port ",
                  static_cast<int>(mPortID));
    mDroppedSinceLine = 0;
    mDropLineSecond = now;
}

bool KQConnection::QueueReceived(const KQRawMessage& message) {
    if (mReceiveQueue.GetCount() >= kMaxWaitingMessages) return false;
    return mReceiveQueue.AddTail(message);
}

// Each pass either queues the port's current message, skips it with NextMessage, or returns and
// leaves it in the port. A branch that continued without NextMessage would meet the same message
// again.
void KQConnection::ReceiveMessages() {
    const bool log = WendmarkMessageLogging();
    while (mCommPort->MessageWaiting()) {
        // Input that is not allowed is still drained, so it does not pile up in the port.
        if (!mInputAllowed) {
            if (log)
                KQChannelLine(1, "ReceiveMessages: Skipping incoming message on a WriteOnly connection ",
                              static_cast<int>(mPortID));
            mCommPort->NextMessage();
            continue;
        }
        KQAddress source;
        const bool setResult = mCommPort->MessageSource(&source);
        // An unknown source matters only when messages are labelled by address; with a port ID the
        // message can still be queued.
        if (!KQVERIFY_TEXT(setResult, "setResult") && mPortID == kUnknownNetworkID) {
            mCommPort->NextMessage();
            continue;
        }
        if (mFilterOn && !KQAddress::AddressesAreFromSameMachine(mFilterAddress, source)) {
            if (log) KQChannelLine(1, "ReceiveMessages: Filtering out message from ", source);
            mCommPort->NextMessage();
            continue;
        }
        // Room is tested before ReadMessage, while the message can still be left in a reliable
        // port.
        if (mReceiveQueue.GetCount() >= kMaxWaitingMessages) {
            // A reliable port keeps the rest, and its window holds the peer back.
            if (mCommPort->IsReliable()) return;
            DropReceived(1);
            mCommPort->NextMessage();
            continue;
        }
        KQCommBuffer buffer;
        if (!mCommPort->ReadMessage(&buffer)) {
            // No room in the comm buffers' pool: a reliable message waits in its port.
            if (mCommPort->IsReliable()) return;
            DropReceived(1);
            mCommPort->NextMessage();
            continue;
        }
        KQRawMessage message;
        if (mPortID == kUnknownNetworkID) {
            message.Set(source, buffer);
        } else {
            message.Set(mPortID, buffer);
        }
        QueueReceived(message);
    }
}

bool KQConnection::MessageWaiting() const {
    if (mReceiveQueue.IsEmpty()) return false;
    // The pool queue offers its head only for writing.
    auto& queue = const_cast<KQPoolQueue<KQRawMessage>&>(mReceiveQueue);
    return Due(queue.GetHead().TimeReceived());
}

bool KQConnection::ReadMessage(KQRawMessage* inboundMessage) {
    KQVERIFY_TEXT(inboundMessage, "inboundMessage != NULL");
    KQVERIFY_TEXT(MessageWaiting(), "MessageWaiting()");
    KQVERIFY_TEXT(IsInputAllowed(), "IsInputAllowed()");
    // The checks above only report, so the conditions are tested again here. A false return leaves
    // the output message and the queue unchanged.
    if (!IsInitialized() || !inboundMessage || !MessageWaiting()) return false;
    KQRawMessage& head = mReceiveQueue.GetHead();
    *inboundMessage = head;
    head.Clear();
    mReceiveQueue.RemoveHead();
    return true;
}

void KQConnection::QueueBundledMessages(const KQAddress& source, std::uint16_t count, KQCommBuffer& data) {
    KQASSERT(mPortID == kUnknownNetworkID);
    QueueBundled(&source, kUnknownNetworkID, count, data);
}

void KQConnection::QueueBundledMessages(std::int8_t source, std::uint16_t count, KQCommBuffer& data) {
    KQASSERT(mPortID != kUnknownNetworkID);
    QueueBundled(nullptr, source, count, data);
}

// Splits a received bundle into separate messages that all carry the bundle's source, by address
// or by ID, and queues them behind those already waiting.
void KQConnection::QueueBundled(const KQAddress* address, std::int8_t id, std::uint16_t count, KQCommBuffer& data) {
    data.ResetDecode();
    for (std::uint32_t i = 0; i < count; ++i) {
        KQCommBuffer nested;
        // The count comes from the wire: the bytes end the loop as soon as they run out.
        if (!data.Decode(&nested)) return;
        KQRawMessage message;
        if (address) {
            message.Set(*address, nested);
        } else {
            message.Set(id, nested);
        }
        if (!QueueReceived(message)) {
            // Counts the message that failed and all that were announced after it: with a count of
            // 5 and a failure at index 3, that is 2.
            DropReceived(count - i);
            return;
        }
    }
}

void KQConnection::ClearReceiveQueue() {
    while (!mReceiveQueue.IsEmpty()) {
        mReceiveQueue.GetHead().Clear();
        mReceiveQueue.RemoveHead();
    }
}

// ---- direction, test aids, throttle

void KQConnection::SetOutputOnly() {
    mOutputAllowed = true;
    mInputAllowed = false;
    // Messages received earlier are discarded as well, while the send queue is kept.
    ClearReceiveQueue();
}

void KQConnection::AllowInputAndOutput() {
    mOutputAllowed = true;
    mInputAllowed = true;
}

void KQConnection::SetLag(std::int32_t milliseconds) {
    // Clamped to 0 through kMaxLag, so the cast to unsigned in Due cannot turn a negative lag into
    // a huge one.
    mLag = milliseconds < 0 ? 0 : (milliseconds > kMaxLag ? kMaxLag : milliseconds);
}

void KQConnection::SetFailureOdds(std::uint8_t odds) {
    mFailureOdds = odds < kMaxFailureOdds ? odds : kMaxFailureOdds;
    KQASSERT(mFailureOdds <= kMaxFailureOdds);
}

void KQConnection::SetFilter(const KQAddress& address) {
    mFilterOn = true;
    mFilterAddress = address;
}

void KQConnection::ClearFilter() {
    mFilterOn = false;
    mFilterAddress.Reset();
}

// The budgets go straight to the present port and are not remembered here, so they must be set
// again after a new port is opened.
void KQConnection::SetDataBudgets(std::uint16_t* receiveBudget, std::uint16_t* transmitBudget) {
    if (!KQVERIFY_TEXT(IsInitialized() && mCommPort, "IsInitialized() && mCommPort")) return;
    mCommPort->SetDataBudgets(receiveBudget, transmitBudget);
}

void KQConnection::Describe(KQString* string) const {
    if (!KQVERIFY_TEXT(string, "string")) return;
    if (!IsInitialized()) {
        string->Set("Unitialized KQConnection");
        return;
    }
    string->Set("KQConnection[ ");
    if (!mInputAllowed) *string += "(NO INPUT) ";
    if (!mOutputAllowed) *string += "(NO OUTPUT) ";
    if (mFilterOn) {
        std::ostringstream address;
        address << mFilterAddress;
        *string += "(FILTER: ";
        *string += address.str().c_str();
        *string += ") ";
    }
}

std::ostream& operator<<(std::ostream& out, const KQConnection& connection) {
    KQString text;
    connection.Describe(&text);
    return out << text.CStr();
}
