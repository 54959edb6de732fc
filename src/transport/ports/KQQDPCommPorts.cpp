/*
 * Moves messages between the comm ports' own buffers and a shared multiplexer. Send only stores a
 * message; ProcessPortIO later hands the stored bytes to the multiplexer, and ProcessPortInput
 * fetches what arrived before it runs the base class's input step. The unreliable port keeps a
 * queue of destinations beside its output buffer and one of sources beside its input buffer, and
 * both must stay in step with the messages. The reliable ports share one template, in which the
 * ordered flag picks the buffers and the port type, and the status follows the connection. A
 * constructor that fails leaves the port uninitialized, so check IsInitialized before use.
 */
#include "transport/ports/KQQDPCommPorts.h"

#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/settings/KQQDPNetworkInfo.h"

namespace {

// The framed message one element carries, as the channel takes it.
std::uint32_t LargestFramedMessage(const KQQDPMultiplexer* multiplexer, bool unorderedReliable) {
    const KQQDPNetworkInfo* settings = multiplexer->NetworkInfo();
    if (!settings) return 0;
    return unorderedReliable ? KQQDPLargestUnorderedPayload(*settings) : KQQDPLargestDatagramPayload(*settings);
}

// The multiplexer's lock for one scope.
class MultiplexerLock {
public:
    // A reliable port's Close takes this lock again while ProcessPortIO or ProcessPortInput
    // already holds it, so the multiplexer's lock must allow nesting on one thread.
    explicit MultiplexerLock(KQQDPMultiplexer* multiplexer) : mMultiplexer(multiplexer) { mMultiplexer->Lock(); }
    ~MultiplexerLock() { mMultiplexer->Unlock(); }
    MultiplexerLock(const MultiplexerLock&) = delete;
    MultiplexerLock& operator=(const MultiplexerLock&) = delete;

private:
    KQQDPMultiplexer* mMultiplexer;
};

}  // namespace

// ---- unreliable and voice

KQQDPUnreliableCommPort::KQQDPUnreliableCommPort(KQQDPMultiplexer* multiplexer, const KQAddress& address,
                                                 std::uint16_t bufferSize, std::int32_t portType,
                                                 std::int32_t addressKind)
    : mAddressKind(addressKind) {
    if (!KQVERIFY(multiplexer) || !KQVERIFY(multiplexer->IsRelatedAddress(address))) {
        mInitialized = false;
        return;
    }
    // When a later step fails, the buffers are left to the destructor, which deletes them for an
    // uninitialized port too.
    mInputBuffer = new (std::nothrow) KQDatagramInputBuffer(bufferSize);
    mOutputBuffer = new (std::nothrow) KQDatagramOutputBuffer(bufferSize);
    if (!KQVERIFY(mInputBuffer && mInputBuffer->IsInitialized()) ||
        !KQVERIFY(mOutputBuffer && mOutputBuffer->IsInitialized())) {
        mInitialized = false;
        return;
    }
    mLargestFramedMessage = LargestFramedMessage(multiplexer, false);
    MultiplexerLock lock(multiplexer);
    const std::uint8_t port = multiplexer->OpenPort(portType, address.LogicalPort());
    // The port is not active yet, so the destructor would not close it: if the address cannot be
    // formed, it has to be closed here. A result of kAnyLogicalPort means that no port was opened.
    if (port == kAnyLogicalPort || !mLocalAddress.SetWithLogicalPort(multiplexer->BaseAddress(), port)) {
        if (port != kAnyLogicalPort) multiplexer->ClosePort(port);
        mInitialized = false;
        return;
    }
    mNetworkMultiplexer = multiplexer;
    Activate();
}

KQQDPUnreliableCommPort::~KQQDPUnreliableCommPort() {
    if (IsInitialized() && IsActive() && mNetworkMultiplexer) {
        MultiplexerLock lock(mNetworkMultiplexer);
        mNetworkMultiplexer->ClosePort(mLocalAddress.LogicalPort());
    }
    delete mInputBuffer;
    mInputBuffer = nullptr;
    delete mOutputBuffer;
    mOutputBuffer = nullptr;
    mNetworkMultiplexer = nullptr;
}

bool KQQDPUnreliableCommPort::Send(const KQAddress& destination, std::uint8_t flags, std::uint16_t dataSize,
                                   const void* data) {
    if (!CanSend(flags, dataSize)) {
        mResult = kPortCannotSend;
        return false;
    }
    if (destination.Type() != mAddressKind || destination.PhysicalPort() == kAnyPort) {
        mResult = kPortDestinationRejected;
        return false;
    }
    // The destination is queued before the message and taken back if the buffer refuses it, so the
    // first destination belongs to the first unsent datagram. ProcessPortIO relies on that order.
    if (!mPacketDestinations.AddTail(destination)) {
        mResult = kPortMessageRefused;
        return false;
    }
    if (!mOutputBuffer->AddMessage(flags, data, dataSize)) {
        mPacketDestinations.RemoveTail();
        mResult = kPortMessageRefused;
        return false;
    }
    mResult = kPortSuccess;
    return true;
}

void KQQDPUnreliableCommPort::ProcessPortIO() {
    if (!IsActive()) return;
    {
        MultiplexerLock lock(mNetworkMultiplexer);
        const std::uint8_t own = mLocalAddress.LogicalPort();
        // Runs until nothing is left or the multiplexer takes nothing. In the second case the
        // datagram and its destination both stay queued for the next call.
        while (std::uint16_t size = TransmitSize()) {
            if (mPacketDestinations.IsEmpty()) break;
            const std::uint16_t sent = mNetworkMultiplexer->SendDatagram(own, mPacketDestinations.GetHead(),
                                                                         mOutputBuffer->TransmitData(), size);
            if (sent == 0) break;
            DataSent(sent);
            mPacketDestinations.RemoveHead();
        }
    }
    // Works on this port's own buffer, so the lock is already released. Without it the sent
    // datagrams would keep their space and later messages would be refused.
    mOutputBuffer->Compact();
}

void KQQDPUnreliableCommPort::ProcessPortInput() {
    if (IsActive()) {
        MultiplexerLock lock(mNetworkMultiplexer);
        const std::uint8_t own = mLocalAddress.LogicalPort();
        KQAddress source;
        while (std::uint16_t room = ReceiveSize()) {
            const std::uint16_t received =
                mNetworkMultiplexer->ReceiveFrom(own, source, mInputBuffer->ReceivePointer(), room);
            if (received == 0) break;
            // A source is stored only when the datagram completed a message. One stored for a
            // dropped datagram would pair the following messages with the wrong sender.
            if (DataReceived(received) > 0) mPacketSources.AddTail(source);
        }
    }
    KQCommPort::ProcessPortInput();
}

void KQQDPUnreliableCommPort::NextMessage() {
    KQCommPort::NextMessage();
    // The first source belongs to the message just consumed, so both go together and MessageSource
    // answers for the next one.
    if (!mPacketSources.IsEmpty()) mPacketSources.RemoveHead();
}

bool KQQDPUnreliableCommPort::MessageSource(KQAddress* address) {
    if (!KQVERIFY(MessageWaiting()) || !KQVERIFY(address) || mPacketSources.IsEmpty()) return false;
    *address = mPacketSources.GetHead();
    return true;
}

void KQQDPUnreliableCommPort::Close() {
    if (!IsInitialized()) return;
    if (IsActive()) {
        // Deactivating keeps the destructor or a second Close from closing the logical port again;
        // a second call only clears the buffers and queues once more.
        Deactivate();
        MultiplexerLock lock(mNetworkMultiplexer);
        mNetworkMultiplexer->ClosePort(mLocalAddress.LogicalPort());
    }
    mInputBuffer->Reset();
    mOutputBuffer->Reset();
    while (!mPacketDestinations.IsEmpty()) mPacketDestinations.RemoveHead();
    while (!mPacketSources.IsEmpty()) mPacketSources.RemoveHead();
    mStatus = kDisconnected;
}

// ---- the reliable kinds

template <class Base>
KQQDPReliableCommPort<Base>::KQQDPReliableCommPort(const char* name, bool ordered) : mName(name), mOrdered(ordered) {}

template <class Base>
KQQDPReliableCommPort<Base>::~KQQDPReliableCommPort() {
    if (this->IsInitialized() && this->IsActive() && mNetworkMultiplexer) {
        MultiplexerLock lock(mNetworkMultiplexer);
        mNetworkMultiplexer->ClosePort(this->mLocalAddress.LogicalPort());
    }
    delete this->mInputBuffer;
    this->mInputBuffer = nullptr;
    delete this->mOutputBuffer;
    this->mOutputBuffer = nullptr;
    mNetworkMultiplexer = nullptr;
}

template <class Base>
std::int32_t KQQDPReliableCommPort<Base>::PortType() const {
    return mOrdered ? kQDPOrderedReliablePort : kQDPUnorderedReliablePort;
}

// The type a peer's address must have, whereas PortType is what the multiplexer is asked to open.
template <class Base>
std::int32_t KQQDPReliableCommPort<Base>::AddressKind() const {
    return mOrdered ? kQDPOrderedReliable : kQDPUnorderedReliable;
}

// An ordered connection is one run of bytes and needs the stream buffers; an unordered one keeps
// each message as a datagram. If only one allocation succeeds, the destructor still deletes that
// buffer.
template <class Base>
bool KQQDPReliableCommPort<Base>::CreateBuffers(std::uint16_t bufferSize) {
    if (mOrdered) {
        this->mInputBuffer = new (std::nothrow) KQStreamInputBuffer(bufferSize);
        this->mOutputBuffer = new (std::nothrow) KQStreamOutputBuffer(bufferSize);
    } else {
        this->mInputBuffer = new (std::nothrow) KQDatagramInputBuffer(bufferSize);
        this->mOutputBuffer = new (std::nothrow) KQDatagramOutputBuffer(bufferSize);
    }
    return KQVERIFY(this->mInputBuffer && this->mInputBuffer->IsInitialized()) &&
           KQVERIFY(this->mOutputBuffer && this->mOutputBuffer->IsInitialized());
}

template <class Base>
void KQQDPReliableCommPort<Base>::ConnectClient(KQQDPMultiplexer* multiplexer, const KQAddress& peer,
                                                std::uint16_t bufferSize) {
    if (!KQVERIFY(multiplexer) || !KQVERIFY(peer.Type() == AddressKind()) ||
        !KQVERIFY(peer.LogicalPort() != kAnyLogicalPort) || !KQVERIFY(peer.PhysicalPort() != kAnyPort) ||
        !CreateBuffers(bufferSize)) {
        this->mInitialized = false;
        return;
    }
    // Only the unordered kind gets this limit, because each of its messages must travel as one
    // datagram. A stream message may be cut anywhere.
    if (!mOrdered) this->mLargestFramedMessage = LargestFramedMessage(multiplexer, true);
    MultiplexerLock lock(multiplexer);
    const std::uint8_t port = multiplexer->OpenPort(PortType(), kAnyLogicalPort);
    if (port == kAnyLogicalPort) {
        this->mInitialized = false;
        return;
    }
    if (!this->mLocalAddress.SetWithLogicalPort(multiplexer->BaseAddress(), port) || !multiplexer->ConnectTo(port, peer)) {
        KQChannelText(0, mName, ": Connection to ", peer, " failed.\n");
        multiplexer->ClosePort(port);
        this->mInitialized = false;
        return;
    }
    mNetworkMultiplexer = multiplexer;
    // The connection has only been started. ProcessPortInput later turns this into kConnected or
    // kConnectionFailed, and ProcessPortIO sends nothing until then.
    this->mStatus = kConnecting;
    this->Activate();
}

template <class Base>
void KQQDPReliableCommPort<Base>::AttachServer(KQQDPMultiplexer* multiplexer, std::uint8_t localPort,
                                               std::uint16_t bufferSize) {
    if (!KQVERIFY(multiplexer) || !KQVERIFY(localPort != kAnyLogicalPort)) {
        this->mInitialized = false;
        return;
    }
    if (!mOrdered) this->mLargestFramedMessage = LargestFramedMessage(multiplexer, true);
    MultiplexerLock lock(multiplexer);
    // This port takes over localPort, which is already connected, so a failure here must close it.
    // The lock is taken before the buffers are made so that this close is covered too.
    if (!CreateBuffers(bufferSize) || !this->mLocalAddress.SetWithLogicalPort(multiplexer->BaseAddress(), localPort)) {
        multiplexer->ClosePort(localPort);
        this->mInitialized = false;
        return;
    }
    mNetworkMultiplexer = multiplexer;
    this->mStatus = kConnected;
    this->Activate();
}

template <class Base>
bool KQQDPReliableCommPort<Base>::Send(std::uint8_t flags, std::uint16_t dataSize, const void* data) {
    if (!this->CanSend(flags, dataSize)) {
        this->mResult = kPortCannotSend;
        return false;
    }
    if (!this->mOutputBuffer->AddMessage(flags, data, dataSize)) {
        this->mResult = kPortMessageRefused;
        return false;
    }
    this->mResult = kPortSuccess;
    return true;
}

template <class Base>
void KQQDPReliableCommPort<Base>::ProcessPortIO() {
    if (!this->IsActive()) return;
    MultiplexerLock lock(mNetworkMultiplexer);
    if (this->mStatus != kConnected) return;
    const std::uint8_t own = this->mLocalAddress.LogicalPort();
    // While the window is full the data waits here: offered, it would reset the connection.
    const std::uint16_t size = mNetworkMultiplexer->IsWindowFull(own) ? 0 : this->TransmitSize();
    if (size > 0) {
        // One SendData a call. For the unordered kind that is one datagram; for the ordered kind
        // it is all stored bytes, of which the multiplexer may take a part: with 200 of 500 taken,
        // 300 wait at the front for the next call.
        const std::uint16_t sent = mNetworkMultiplexer->SendData(own, this->mOutputBuffer->TransmitData(), size);
        if (sent > 0) {
            this->DataSent(sent);
        } else if (!mNetworkMultiplexer->IsConnected(own)) {
            KQChannelText(0, mName, "::SendPacket(), Connection lost\n");
            Close();
        }
    }
    this->mOutputBuffer->Compact();
}

template <class Base>
void KQQDPReliableCommPort<Base>::ProcessPortInput() {
    if (this->IsActive()) {
        MultiplexerLock lock(mNetworkMultiplexer);
        const std::uint8_t own = this->mLocalAddress.LogicalPort();
        // A call that finds the connection made only changes the status; the first bytes are
        // fetched by the next call.
        if (this->mStatus == kConnecting) {
            if (mNetworkMultiplexer->IsConnected(own)) {
                this->mStatus = kConnected;
            } else if (!mNetworkMultiplexer->IsConnecting(own)) {
                // Close sets the status from the multiplexer's port state, which may give
                // kDisconnected or kConnectionReset, so the failure has to be stored after it.
                Close();
                this->mStatus = kConnectionFailed;
            }
        } else if (this->mStatus == kConnected) {
            if (!mNetworkMultiplexer->IsConnected(own)) {
                Close();
            } else if (const std::uint16_t room = this->ReceiveSize()) {
                const std::uint16_t received =
                    mNetworkMultiplexer->ReceiveData(own, this->mInputBuffer->ReceivePointer(), room);
                if (received > 0) this->DataReceived(received);
            }
        }
    }
    KQCommPort::ProcessPortInput();
}

template <class Base>
void KQQDPReliableCommPort<Base>::Close() {
    if (!this->IsInitialized()) return;
    if (this->IsActive()) {
        MultiplexerLock lock(mNetworkMultiplexer);
        this->Deactivate();
        const std::uint8_t own = this->mLocalAddress.LogicalPort();
        // The state is read before the port is closed because it decides the final status. A
        // second Close finds the port inactive, skips this and keeps the status of the first.
        switch (mNetworkMultiplexer->PortState(own)) {
            case kQDPActive:
                mNetworkMultiplexer->ClosePort(own);
                this->mStatus = kDisconnected;
                break;
            case kQDPUnconnected:
                mNetworkMultiplexer->ClosePort(own);
                this->mStatus = kNotConnected;
                break;
            case kQDPConnecting:
            case kQDPAccepting:
                mNetworkMultiplexer->ClosePort(own);
                this->mStatus = kConnectionFailed;
                break;
            // The multiplexer frees these itself after its release delay.
            case kQDPRemoteClosed:
            case kQDPLocalClosed: this->mStatus = kDisconnected; break;
            case kQDPReset: this->mStatus = kConnectionReset; break;
            default:
                KQASSERT(false);
                mNetworkMultiplexer->ClosePort(own);
                this->mStatus = kConnectionReset;
                break;
        }
    }
    this->mInputBuffer->Reset();
    this->mOutputBuffer->Reset();
}

template <class Base>
bool KQQDPReliableCommPort<Base>::PeerAddress(KQAddress* address) {
    // The multiplexer pointer is null only when construction failed. It stays set after Close, so
    // the multiplexer is asked then too.
    if (!KQVERIFY(address) || !mNetworkMultiplexer) return false;
    MultiplexerLock lock(mNetworkMultiplexer);
    return mNetworkMultiplexer->GetPeerAddress(this->mLocalAddress.LogicalPort(), *address);
}

// The template's members are defined in this source file, so other sources can link only to the
// instantiations made here. A further base class needs its own line.
template class KQQDPReliableCommPort<KQDatagramPort>;
template class KQQDPReliableCommPort<KQStreamPort>;

KQQDPUnorderedReliableCommPort::KQQDPUnorderedReliableCommPort(KQQDPMultiplexer* multiplexer, const KQAddress& peer,
                                                               std::uint16_t bufferSize)
    : KQQDPReliableCommPort("KQQDPUnorderedReliableCommPort", false) {
    // Runs after the base constructor has stored the ordered flag, which selects the buffers, the
    // port type and the accepted address kind. Failure shows only through IsInitialized.
    ConnectClient(multiplexer, peer, bufferSize);
}

KQQDPUnorderedReliableCommPort::KQQDPUnorderedReliableCommPort(KQQDPMultiplexer* multiplexer, std::uint8_t localPort,
                                                               std::uint16_t bufferSize)
    : KQQDPReliableCommPort("KQQDPUnorderedReliableCommPort", false) {
    AttachServer(multiplexer, localPort, bufferSize);
}

KQQDPOrderedReliableCommPort::KQQDPOrderedReliableCommPort(KQQDPMultiplexer* multiplexer, const KQAddress& peer,
                                                           std::uint16_t bufferSize)
    : KQQDPReliableCommPort("KQQDPOrderedReliableCommPort", true) {
    ConnectClient(multiplexer, peer, bufferSize);
}

KQQDPOrderedReliableCommPort::KQQDPOrderedReliableCommPort(KQQDPMultiplexer* multiplexer, std::uint8_t localPort,
                                                           std::uint16_t bufferSize)
    : KQQDPReliableCommPort("KQQDPOrderedReliableCommPort", true) {
    AttachServer(multiplexer, localPort, bufferSize);
}

// The template's ProcessPortIO does not call the stream base, so this does, after the send and
// with the lock released. The stream step also runs when the port is inactive or the send has just
// closed it.
void KQQDPOrderedReliableCommPort::ProcessPortIO() {
    KQQDPReliableCommPort::ProcessPortIO();
    KQStreamPort::ProcessPortIO();
}
