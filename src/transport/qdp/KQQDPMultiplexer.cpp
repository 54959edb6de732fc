/*
 * Moves application data between logical ports and the peers' channels: ports hold the state of
 * each conversation, and one channel per raw address carries the traffic of the ports that talk to
 * that peer. Opening, connecting, sending and closing only change port records or hand data to a
 * channel; datagrams move in ReadPackets and WritePackets, which share one packet buffer.
 * ProcessTimers later frees closed ports and idle channels, so a close takes effect in two stages.
 * The port table, channel table and pools are shared by all of this, so callers hold the binding's
 * lock around it.
 */
#include "transport/qdp/KQQDPMultiplexer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/debug/KQAssert.h"
#include "core/debug/KQAssertText.h"
#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "core/streams/KQDataPool.h"
#include "transport/library/KQTransportClock.h"
#include "transport/library/KQWendmark.h"
#include "transport/qdp/KQQDPPacketTOC.h"
#include "transport/settings/KQQDPNetworkInfo.h"

namespace {

constexpr std::int32_t kPoolBlockSize = 16;

// Gives the address type a destination must have to be used with a port of this type. Host, unused
// and illegal ports have no matching type and give kUndefinedNetwork, which the callers must not
// treat as a match.
std::int32_t AddressTypeForPort(std::int32_t portType) {
    switch (portType) {
        case kQDPOrderedReliablePort: return kQDPOrderedReliable;
        case kQDPUnorderedReliablePort: return kQDPUnorderedReliable;
        case kQDPUnreliablePort: return kQDPUnreliable;
        case kQDPVoicePort: return kQDPVoice;
        default: return kUndefinedNetwork;
    }
}

}  // namespace

// Construction can stop early and still leave an object: with no settings, a base address that is
// not raw, or no data pool, mInitialized stays false. Callers check IsInitialized before using it,
// and the destructor takes a shorter path for that case.
KQQDPMultiplexer::KQQDPMultiplexer(KQQDPNetworkInfo* networkInfo, const KQAddress& baseAddress)
    : mBaseAddress(baseAddress), mNetworkInfo(networkInfo) {
    KQASSERT(networkInfo);
    for (KQQDPPortRecord& port : mPorts) {
        // Only a port's first connection starts from this random number; ResetPort derives the
        // later ones from the last packet ID sent.
        port.mInitialSequence = static_cast<std::uint16_t>(gRandom.Next() & 0xFFFF);
        port.mLastReadPacketID = port.mInitialSequence;
    }
    if (!networkInfo || mBaseAddress.Type() != kQDPRaw) return;
    mDataBufferBlocks = new (std::nothrow) KQDataPool(networkInfo->DataPoolBufferCount(),
                                                      networkInfo->DataPoolBlockSize(),
                                                      networkInfo->DataPoolBlockCount());
    if (!KQVERIFY_TEXT(mDataBufferBlocks, "mDataBufferBlocks")) return;
    mChannelPool.Init(kPoolBlockSize, 1, 1, "QDP Channels");
    mOpenPool.Init(kPoolBlockSize, 1, 1, "QDP Open Control Packets");
    mOpenAckPool.Init(kPoolBlockSize, 1, 1, "QDP Open Ack Control Packets");
    mOpenCompletePool.Init(kPoolBlockSize, 1, 1, "QDP Open Complete Control Packets");
    mResetPool.Init(kPoolBlockSize, 1, 1, "QDP Reset Control Packets");
    mClosePool.Init(kPoolBlockSize, 1, 1, "QDP Close Control Packets");
    mInitialized = true;
}

// Ports are closed first, while their channels still exist to be told, then the channels are
// retired, and the data pool goes last because the channels draw from it.
KQQDPMultiplexer::~KQQDPMultiplexer() {
    KQASSERT(!IsLocked());
    if (!mInitialized) {
        // A binding whose own set-up failed after ours: nothing was opened or connected.
        delete mDataBufferBlocks;
        mDataBufferBlocks = nullptr;
        return;
    }
    // The thread is stopped: the passes below need no platform lock.
    mIsLocked.store(true, std::memory_order_release);
    for (std::uint32_t port = 0; port < kQDPNumberOfPorts; ++port)
        if (mPorts[port].mPortType != kQDPUnusedPort) ClosePort(static_cast<std::uint8_t>(port));
    // Begin is taken afresh on each turn because Remove ends the iterator's use, and the key is
    // copied out beforehand for the same reason.
    while (mChannels.GetCount() > 0) {
        auto it = mChannels.Begin();
        KQQDPChannel* channel = it.GetValue();
        const KQAddress key = it.GetKey();
        mChannels.Remove(key);
        RetireChannel(channel);
    }
    delete mDataBufferBlocks;
    mDataBufferBlocks = nullptr;
    mNetworkInfo = nullptr;
    mIsLocked.store(false, std::memory_order_release);
}

// Answers false on an uninitialized multiplexer or an address with no raw form. The comparison is
// on raw forms, so the logical port and type of the given address play no part.
bool KQQDPMultiplexer::IsRelatedAddress(const KQAddress& address) const {
    if (!mInitialized) return false;
    KQAddress raw;
    if (!raw.SetRaw(address)) return false;
    return raw == mBaseAddress;
}

// Callers get a reference in every case, so 255 yields one static record shared by all callers.
// Its type and state are written again on each call, so that whatever an earlier caller stored
// there cannot make it look like an open port.
KQQDPPortRecord& KQQDPMultiplexer::GetPort(std::uint8_t localPort) {
    if (!KQVERIFY(localPort != kAnyLogicalPort)) {
        static KQQDPPortRecord scratch;
        scratch.mPortType = kQDPIllegalPort;
        scratch.mPortState = kQDPInactive;
        return scratch;
    }
    return mPorts[localPort];
}

const KQQDPPortRecord& KQQDPMultiplexer::GetPort(std::uint8_t localPort) const {
    // The cast lets both overloads share one body; the non-const one alters nothing but the
    // scratch record.
    return const_cast<KQQDPMultiplexer*>(this)->GetPort(localPort);
}

// Unlike GetPort, this and PortState take 255 as an ordinary question and answer illegal or
// inactive without an assertion.
std::int32_t KQQDPMultiplexer::PortType(std::uint8_t localPort) const {
    return localPort == kAnyLogicalPort ? kQDPIllegalPort : mPorts[localPort].mPortType;
}

std::int32_t KQQDPMultiplexer::PortState(std::uint8_t localPort) const {
    return localPort == kAnyLogicalPort ? kQDPInactive : mPorts[localPort].mPortState;
}

// Besides the type and state it stamps mStateTime, from which ProcessTimers counts the release
// delay of a closed port. Setting a closed state again would therefore start that delay over.
void KQQDPMultiplexer::SetPortState(std::uint8_t localPort, std::int32_t type, std::int32_t state, std::uint32_t time) {
    KQASSERT(IsLocked());
    if (!KQVERIFY(localPort != kAnyLogicalPort)) return;
    KQQDPPortRecord& port = mPorts[localPort];
    port.mPortType = type;
    port.mPortState = state;
    port.mStateTime = time == 0 ? KQTransportMs() : time;
}

// The port is marked as taken only by the SetPortState at the end, so each earlier failure leaves
// it unused and available. A requested port that is in use gives kAnyLogicalPort; no other port is
// tried in its place.
std::uint8_t KQQDPMultiplexer::OpenPort(std::int32_t type, std::uint8_t requestedPort) {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    const std::uint32_t now = KQTransportMs();
    KQASSERT(type != kQDPUnusedPort && type != kQDPIllegalPort);
    std::uint32_t candidate = kQDPNumberOfPorts;
    if (requestedPort != kAnyLogicalPort) {
        const std::int32_t state = mPorts[requestedPort].mPortState;
        // A lingering port can be reopened at once.
        if (state == kQDPRemoteClosed || state == kQDPLocalClosed || state == kQDPReset) ResetPort(requestedPort, now);
        candidate = requestedPort;
    } else {
        // The search takes only unused ports. One that is closed but still lingering is passed
        // over until ProcessTimers resets it, so a number is not handed out again early unless it
        // is asked for by name. If none is free, candidate keeps its out-of-range start value and
        // the check below fails.
        for (std::uint32_t i = 0; i < kQDPNumberOfPorts; ++i) {
            if (mPorts[i].mPortType == kQDPUnusedPort) {
                candidate = i;
                break;
            }
        }
    }
    if (candidate >= kQDPNumberOfPorts || mPorts[candidate].mPortType != kQDPUnusedPort) return kAnyLogicalPort;
    KQQDPPortRecord& port = mPorts[candidate];
    std::int32_t state = kQDPInactive;
    switch (type) {
        case kQDPOrderedReliablePort: {
            // Room for a few packets' worth of stream, so that a write pass can send more
            // than one datagram of it.
            const std::uint32_t packets = kFramingBufferPackets * mNetworkInfo->MaximumPacketPayloadSize();
            // Sizes and fill levels are kept in 16 bits, so the buffer is capped at 65535 bytes. A
            // payload of 1000 gives 16 * 1000 = 16000 bytes; one of 5000 would give 80000 and is
            // cut to 65535.
            const std::uint32_t size = packets < 0xFFFFu ? packets : 0xFFFFu;
            port.mReliableFramingBuffer = new (std::nothrow) std::uint8_t[size];
            if (!KQVERIFY_TEXT(port.mReliableFramingBuffer, "mPorts[selectedPort].mReliableFramingBuffer"))
                return kAnyLogicalPort;
            port.mReliableFramingBufferSize = static_cast<std::uint16_t>(size);
            port.mReliableFramingBufferUsed = 0;
            state = kQDPUnconnected;
            break;
        }
        // Reliable ports start unconnected and need a handshake before they carry data. The port
        // types below have no connection of their own and are active at once.
        case kQDPUnorderedReliablePort: state = kQDPUnconnected; break;
        case kQDPHostPort:
        case kQDPUnreliablePort:
        case kQDPVoicePort: state = kQDPActive; break;
        default: KQASSERT(false); return kAnyLogicalPort;
    }
    const auto selected = static_cast<std::uint8_t>(candidate);
    SetPortState(selected, type, state, now);
    return selected;
}

// Returns a port to the unused state and drops what ties it to its old connection. The type must
// still be the original one on entry, since it decides whether the reliable part is cleaned up;
// this is why ClosePort keeps the type when it sets a closed state, and why SetPortState comes
// last here.
void KQQDPMultiplexer::ResetPort(std::uint8_t localPort, std::uint32_t time) {
    if (!KQVERIFY(localPort != kAnyLogicalPort)) return;
    // A host that still listed this number would later offer whatever connection reuses it as one
    // of its own.
    for (KQQDPPortRecord& host : mPorts)
        if (host.mPortType == kQDPHostPort) host.mAcceptedPorts.Remove(localPort);
    KQQDPPortRecord& port = mPorts[localPort];
    port.mChannelsWithData.Clear();
    if (QDPIsReliablePortType(port.mPortType)) {
        // The next connection numbers its packets well past this one's.
        std::uint32_t id = static_cast<std::uint32_t>(port.mTransmissionAckSet.LastPacketID()) + 256u;
        while (id >= 65535u) id -= 65535u;
        port.mInitialSequence = static_cast<std::uint16_t>(id);
        port.mLastReadPacketID = port.mInitialSequence;
        port.mPeerAddress.Reset();
        port.mAssociatedChannel = nullptr;
        port.mTransmissionAckSet.Initialize(KQQDPAckSet::kTransmissionAckSet, port.mInitialSequence);
        port.mReceptionAckSet.Initialize(KQQDPAckSet::kReceptionAckSet, port.mInitialSequence);
        port.mAckRequired = false;
        port.mDataBackedUp = false;
        port.mLastAckTime = 0;
        port.mHandshakeStartTime = 0;
        delete[] port.mReliableFramingBuffer;
        port.mReliableFramingBuffer = nullptr;
        port.mReliableFramingBufferSize = 0;
        port.mReliableFramingBufferUsed = 0;
    }
    SetPortState(localPort, kQDPUnusedPort, kQDPInactive, time);
}

// Starts a close and does not free the port: the record stays in a closed state until
// ProcessTimers or a reopening by number resets it. A port that is already closed is left as it
// is, so a second close neither logs nor restarts the release delay.
void KQQDPMultiplexer::ClosePort(std::uint8_t portNumber) {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    if (!KQVERIFY(portNumber != kAnyLogicalPort)) return;
    KQQDPPortRecord& port = mPorts[portNumber];
    const std::int32_t state = port.mPortState;
    auto illegal = [&] {
        KQChannelLine(1, "KQQDPMultiplexer: ClosePort() called on port in an illegal state, port # ",
                      static_cast<int>(portNumber), " state ", state);
    };
    switch (port.mPortType) {
        case kQDPUnusedPort:
            KQChannelLine(1, "KQQDPMultiplexer: ClosePort() called on unused port #", static_cast<int>(portNumber));
            return;
        case kQDPOrderedReliablePort:
        case kQDPUnorderedReliablePort:
            switch (state) {
                case kQDPActive:
                case kQDPConnecting:
                case kQDPAccepting:
                    // With a channel, the peer has to hear of the close, so the state change is
                    // left to the channel. Without one there is nobody to tell and the port is
                    // closed directly.
                    if (port.mAssociatedChannel) {
                        port.mAssociatedChannel->DisconnectPort(portNumber);
                    } else {
                        SetPortState(portNumber, port.mPortType, kQDPLocalClosed, 0);
                    }
                    return;
                case kQDPUnconnected: SetPortState(portNumber, port.mPortType, kQDPLocalClosed, 0); return;
                case kQDPRemoteClosed:
                case kQDPLocalClosed:
                case kQDPReset: return;
                default: illegal(); return;
            }
        case kQDPHostPort:
            // Connections not yet taken by AcceptConnection are closed along with their host.
            // Those already accepted have left the set and carry on without it.
            if (state == kQDPActive) {
                // Closing an accepted port takes it out of this set: walk a copy.
                std::uint8_t accepted[kQDPNumberOfPorts];
                std::uint32_t count = 0;
                for (auto it = port.mAcceptedPorts.Begin(); it != port.mAcceptedPorts.End(); ++it) accepted[count++] = *it;
                for (std::uint32_t i = 0; i < count; ++i) ClosePort(accepted[i]);
                SetPortState(portNumber, kQDPHostPort, kQDPLocalClosed, 0);
            } else if (state != kQDPLocalClosed) {
                KQChannelLine(1, "KQQDPMultiplexer: ClosePort() called on port in an illegal state ",
                              static_cast<int>(portNumber));
            }
            return;
        case kQDPUnreliablePort:
        case kQDPVoicePort:
            if (state == kQDPActive) {
                SetPortState(portNumber, port.mPortType, kQDPLocalClosed, 0);
            } else if (state != kQDPLocalClosed && WendmarkMessageLogging()) {
                illegal();
            }
            return;
        default:
            if (WendmarkMessageLogging()) illegal();
            return;
    }
}

// Starts the handshake and returns at once: true means that it was begun, and IsConnected turns
// true only when the port becomes active. The port must be reliable and unconnected, and the
// destination's type must match the port's. If no channel can be had, the port stays unconnected
// and the call can be repeated.
bool KQQDPMultiplexer::ConnectTo(std::uint8_t localPort, const KQAddress& destination) {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    if (!KQVERIFY(localPort != kAnyLogicalPort)) return false;
    if (!KQVERIFY(destination.IsInitialized() && destination.LogicalPort() != kAnyLogicalPort)) return false;
    KQQDPPortRecord& port = mPorts[localPort];
    if (QDPIsReliablePortType(port.mPortType)) {
        const bool kindMatches = KQVERIFY(destination.Type() == AddressTypeForPort(port.mPortType));
        if (port.mPortState != kQDPUnconnected) {
            if (WendmarkMessageLogging())
                KQChannelLine(1, "KQQDPNetworkMultiplexer: ConnectTo() called on port ", static_cast<int>(localPort),
                              " in state ", port.mPortState);
            return false;
        }
        if (!kindMatches) return false;
    } else {
        KQChannelLine(1, "KQQDPNetworkMultiplexer: ConnectTo() called on port ", static_cast<int>(localPort),
                      " of type ", port.mPortType);
        return false;
    }
    KQQDPChannel* channel = FindOrCreateChannel(destination);
    if (!channel) return false;
    // The record names its channel and peer before ConnectPort runs, so that they are already in
    // place for whatever the channel does with the port.
    port.mAssociatedChannel = channel;
    port.mPeerAddress = destination;
    channel->ConnectPort(localPort, destination.LogicalPort());
    return true;
}

// The accepted set also holds ports whose handshake is still under way, so a non-empty set is not
// enough; one of them has to be active.
bool KQQDPMultiplexer::HasPendingConnection(std::uint8_t hostPort) const {
    KQASSERT(IsInitialized());
    if (!KQVERIFY(hostPort != kAnyLogicalPort)) return false;
    const KQQDPPortRecord& host = mPorts[hostPort];
    if (!KQVERIFY(host.mPortType == kQDPHostPort)) return false;
    for (auto it = host.mAcceptedPorts.Begin(); it != host.mAcceptedPorts.End(); ++it)
        if (mPorts[*it].mPortState == kQDPActive) return true;
    return false;
}

std::uint8_t KQQDPMultiplexer::AcceptConnection(std::uint8_t hostPort) {
    KQASSERT(IsLocked());
    if (!HasPendingConnection(hostPort)) return kAnyLogicalPort;
    KQQDPPortRecord& host = mPorts[hostPort];
    for (auto it = host.mAcceptedPorts.Begin(); it != host.mAcceptedPorts.End(); ++it) {
        const std::uint8_t port = *it;
        if (mPorts[port].mPortState == kQDPActive) {
            // Taking the port out of the set hands it to the caller: it is not offered twice, and
            // closing the host no longer closes it. Remove disturbs the iterator, which is why the
            // function returns straight after it.
            host.mAcceptedPorts.Remove(port);
            return port;
        }
    }
    return kAnyLogicalPort;
}

// May take less than was offered, or nothing, and returns the count; the caller keeps the rest and
// offers it again. Ordered data is only copied into the port's framing buffer here, while
// unordered data goes straight to the channel.
std::uint16_t KQQDPMultiplexer::SendData(std::uint8_t localPort, const std::uint8_t* buffer, std::uint16_t size) {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    if (!KQVERIFY(buffer) || !KQVERIFY(localPort != kAnyLogicalPort)) return 0;
    KQQDPPortRecord& port = mPorts[localPort];
    std::uint16_t taken = 0;
    if (port.mPortState == kQDPActive) {
        if (port.mPortType == kQDPOrderedReliablePort) {
            const std::uint16_t room = static_cast<std::uint16_t>(port.mReliableFramingBufferSize - port.mReliableFramingBufferUsed);
            // With a buffer of 16000 bytes and 15900 used, a send of 300 finds room for 100 and
            // takes just those.
            taken = size < room ? size : room;
            if (taken > 0 && port.mReliableFramingBuffer) {
                std::memcpy(port.mReliableFramingBuffer + port.mReliableFramingBufferUsed, buffer, taken);
                port.mReliableFramingBufferUsed = static_cast<std::uint16_t>(port.mReliableFramingBufferUsed + taken);
            } else {
                taken = 0;
            }
        } else if (port.mPortType == kQDPUnorderedReliablePort) {
            if (port.mAssociatedChannel) taken = port.mAssociatedChannel->SendUnorderedReliableData(localPort, buffer, size);
        } else {
            KQASSERT(false);
            return 0;
        }
    } else {
        // A port the peer (or a reset) has closed takes nothing: its owner learns of the
        // close on its next pass. Any other state is a send that should not have been made.
        KQASSERT(port.mPortState == kQDPActive || port.mPortState == kQDPRemoteClosed || port.mPortState == kQDPReset);
    }
    // A full framing buffer alone is no reason to give up on the peer, since a write pass may
    // empty it. The port counts as backed up only if nothing was taken while the window of
    // unacknowledged packets is also full. The type check comes first because the count has
    // meaning only for a set prepared for transmission.
    if (taken == 0 && QDPIsReliablePortType(port.mPortType) &&
        port.mTransmissionAckSet.GetType() == KQQDPAckSet::kTransmissionAckSet &&
        port.mTransmissionAckSet.NumberOfPacketsInFlight() >= kQDPMaxReliablePacketsInFlight) {
        port.mDataBackedUp = true;
        if (WendmarkMessageLogging())
            KQChannelText(1, "KQQDPMultiplexer::SendData - Port ", static_cast<int>(localPort),
                          " has too large a data backup\n");
    }
    return taken;
}

// No connection is needed: the channel to the destination is found or made on the spot, which may
// retire an idle channel of another peer. A return of 0 means nothing was accepted.
std::uint16_t KQQDPMultiplexer::SendDatagram(std::uint8_t localPort, const KQAddress& destination,
                                             const std::uint8_t* buffer, std::uint16_t size) {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    if (!KQVERIFY(buffer) || !KQVERIFY(localPort != kAnyLogicalPort)) return 0;
    // Both checks are made before either result is used, so a call that breaks both rules reports
    // both.
    const bool valid = KQVERIFY(IsValidAddressForPort(localPort, destination));
    const bool active = KQVERIFY(mPorts[localPort].mPortState == kQDPActive);
    if (!valid || !active) return 0;
    KQQDPChannel* channel = FindOrCreateChannel(destination);
    if (!channel) return 0;
    return channel->SendDatagram(localPort, destination.LogicalPort(), buffer, size);
}

std::uint16_t KQQDPMultiplexer::ReceiveData(std::uint8_t localPort, std::uint8_t* buffer, std::uint16_t size) {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    if (!buffer || localPort == kAnyLogicalPort) return 0;
    KQQDPPortRecord& port = mPorts[localPort];
    // Outside its requirements (the callers check the state first) nothing is delivered.
    if (!QDPIsReliablePortType(port.mPortType) || port.mPortState != kQDPActive || !port.mAssociatedChannel) return 0;
    return port.mAssociatedChannel->ReceiveReliableData(localPort, buffer, size);
}

// Delivers at most one datagram, from the first channel in the set that has one for this port, and
// returns its length. Callers repeat the call until it returns 0.
std::uint16_t KQQDPMultiplexer::ReceiveFrom(std::uint8_t localPort, KQAddress& source, std::uint8_t* buffer,
                                            std::uint16_t size) {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    if (!buffer || localPort == kAnyLogicalPort) return 0;
    KQQDPPortRecord& port = mPorts[localPort];
    if ((port.mPortType != kQDPUnreliablePort && port.mPortType != kQDPVoicePort) || port.mPortState != kQDPActive)
        return 0;
    // A channel leaves the set when it delivers its last datagram: walk a copy.
    KQQDPChannel* channels[kMaxChannels];
    std::int32_t count = 0;
    for (auto it = port.mChannelsWithData.Begin(); it != port.mChannelsWithData.End() && count < kMaxChannels; ++it)
        channels[count++] = *it;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint16_t length = channels[i]->ReceiveDatagram(localPort, &source, buffer, size);
        if (length > 0) return length;
    }
    return 0;
}

// The address outlives the connection: a closed port still reports its peer until ResetPort clears
// it.
bool KQQDPMultiplexer::GetPeerAddress(std::uint8_t localPort, KQAddress& peerAddress) const {
    KQASSERT(IsInitialized());
    if (localPort == kAnyLogicalPort) return false;
    const KQQDPPortRecord& port = mPorts[localPort];
    if (!QDPIsReliablePortType(port.mPortType) || port.mPortState == kQDPUnconnected) return false;
    peerAddress = port.mPeerAddress;
    return true;
}

bool KQQDPMultiplexer::IsConnected(std::uint8_t localPort) const {
    if (localPort == kAnyLogicalPort) return false;
    return QDPIsReliablePortType(mPorts[localPort].mPortType) && mPorts[localPort].mPortState == kQDPActive;
}

bool KQQDPMultiplexer::IsConnecting(std::uint8_t localPort) const {
    if (localPort == kAnyLogicalPort) return false;
    const std::int32_t state = mPorts[localPort].mPortState;
    return QDPIsReliablePortType(mPorts[localPort].mPortType) && (state == kQDPConnecting || state == kQDPAccepting);
}

// Lets a caller hold back before SendData.
bool KQQDPMultiplexer::IsWindowFull(std::uint8_t localPort) const {
    if (localPort == kAnyLogicalPort || !QDPIsReliablePortType(mPorts[localPort].mPortType)) return false;
    const KQQDPAckSet& sent = mPorts[localPort].mTransmissionAckSet;
    return sent.GetType() == KQQDPAckSet::kTransmissionAckSet &&
           sent.NumberOfPacketsInFlight() >= kQDPMaxReliablePacketsInFlight;
}

bool KQQDPMultiplexer::IsValidAddressForPort(std::uint8_t localPort, const KQAddress& destination) const {
    if (localPort == kAnyLogicalPort) return false;
    const std::int32_t type = AddressTypeForPort(mPorts[localPort].mPortType);
    // The first test is needed because a destination of undefined type would otherwise match a
    // host or unused port.
    return type != kUndefinedNetwork && destination.Type() == type;
}

// Channels are keyed by raw address, so addresses that differ only in logical port or transport
// type lead to the same channel.
KQQDPChannel* KQQDPMultiplexer::FindChannel(const KQAddress& address) const {
    KQAddress raw;
    if (!raw.SetRaw(address)) return nullptr;
    KQQDPChannel* channel = nullptr;
    return mChannels.Lookup(raw, channel) ? channel : nullptr;
}

// A returned channel stays owned by the multiplexer and may be retired by a later call or timers
// pass once it has no connected ports.
KQQDPChannel* KQQDPMultiplexer::FindOrCreateChannel(const KQAddress& address) {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    KQAddress raw;
    const bool result = raw.SetRaw(address);
    if (!KQVERIFY_TEXT(result, "result")) return nullptr;
    KQQDPChannel* channel = nullptr;
    if (mChannels.Lookup(raw, channel)) return channel;
    if (!MakeRoomForChannel(raw)) {
        // Under a flood of new peers this would log for each datagram; the flag limits it to one
        // line until ProcessTimers clears it.
        if (!mChannelLimitLogged)
            KQChannelLine(1, "KQQDPMultiplexer: ", mChannels.GetCount(), " channels in use, no channel for ", raw);
        mChannelLimitLogged = true;
        return nullptr;
    }
    channel = mChannelPool.Allocate();
    if (!channel) return nullptr;
    // The channel is set up before it enters the table, so the passes never meet an unprepared
    // one.
    channel->Initialize(this, raw);
    mChannels.Insert(raw, channel);
    return channel;
}

// Retires at most one channel per call and returns false if the one it needs to drop does not
// exist. Channels with connected ports are never chosen, so 64 connected peers shut out a 65th.
bool KQQDPMultiplexer::MakeRoomForChannel(const KQAddress& raw) {
    // A channel whose peer never completed an open costs a datagram to make; one that lost its
    // ports keeps only its statistics. Either kind, idle, gives way to a new peer, so that
    // datagrams from many ports of one machine cannot hold the table (and with it every other
    // player) for the channels' linger time.
    std::int32_t opening = 0;
    auto oldestIdle = mChannels.End();
    auto oldestIdleOfMachine = mChannels.End();
    for (auto it = mChannels.Begin(); it != mChannels.End(); ++it) {
        const KQQDPChannel* channel = it.GetValue();
        const bool sameMachine = KQAddress::AddressesAreFromSameMachine(it.GetKey(), raw);
        if (sameMachine && !channel->HasActivePorts()) ++opening;
        if (channel->HasConnectedPorts()) continue;
        if (oldestIdle == mChannels.End() || channel->LastActivityTime() < oldestIdle.GetValue()->LastActivityTime())
            oldestIdle = it;
        if (sameMachine && (oldestIdleOfMachine == mChannels.End() ||
                            channel->LastActivityTime() < oldestIdleOfMachine.GetValue()->LastActivityTime()))
            oldestIdleOfMachine = it;
    }
    auto retire = mChannels.End();
    // The per-machine limit is tested first, and its victim comes from the same machine. If one
    // machine has 8 channels without active ports, its next new address replaces the least
    // recently active of its own idle channels, even if the table has free places, and no other
    // machine loses one.
    if (opening >= kMaxOpeningChannelsPerMachine) {
        retire = oldestIdleOfMachine;
    } else if (mChannels.GetCount() >= kMaxChannels) {
        retire = oldestIdle;
    } else {
        return true;
    }
    if (retire == mChannels.End()) return false;
    KQQDPChannel* channel = retire.GetValue();
    const KQAddress key = retire.GetKey();
    mChannels.Remove(key);
    RetireChannel(channel);
    return true;
}

// The caller must have removed the channel from the table first, because after Free the pointer
// may be handed out again for another peer. Statistics are written before Clear wipes the channel.
void KQQDPMultiplexer::RetireChannel(KQQDPChannel* channel) {
    channel->DumpStatistics();
    channel->Clear();
    mChannelPool.Free(channel);
}

bool KQQDPMultiplexer::SimulatedLoss() const {
    const std::uint8_t odds = mNetworkInfo->GetFailureOdds();
    if (odds == 0) return false;
    // The draw of a generator whose largest value is 32767.
    const int r = static_cast<int>(static_cast<unsigned>(std::rand()) / ((static_cast<unsigned>(RAND_MAX) + 1u) / 32768u));
    // Truncation gives a percentage from 0 to 100. With odds of 5, draws up to 1638 give 4 or less
    // and drop the datagram, while 1639 gives 5 and keeps it.
    const auto chance = static_cast<std::uint8_t>(r / 32767.0 * 100.0);
    return chance < odds;
}

bool KQQDPMultiplexer::LooksLikePacket(const std::uint8_t* packet, std::uint16_t size) {
    // The size is checked before the read, so a short datagram is refused without reading past its
    // end.
    if (!packet || size < kQDPPacketTOCSize) return false;
    KQQDPPacketTOC toc;
    toc.Read(packet);
    return toc.IsValid();
}

// Each datagram is handled completely before the next is read, as they all arrive in the same
// buffer. Skipped ones count towards the pass's limit too, so a flood of them cannot keep the
// thread here.
void KQQDPMultiplexer::ReadPackets() {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    const auto seconds = static_cast<std::uint32_t>(KQTransportSeconds());
    const std::uint32_t ms = KQTransportMs();
    KQAddress source;
    std::uint16_t size = 0;
    for (std::uint32_t count = 0; count < kMaxDatagramsPerReadPass && ReadNetworkPacket(source, size); ++count) {
        KQASSERT_TEXT(size > 0, "packetSize > 0");
        KQASSERT_TEXT(source.Type() == kQDPRaw, "packetSource.Type() == kQDPRaw");
        if (SimulatedLoss()) continue;
        // Datagrams that carry our own base address as their source are ignored, so the
        // multiplexer never opens a channel to itself.
        if (source == mBaseAddress) continue;
        KQQDPChannel* channel = FindChannel(source);
        // A peer gets a channel only for a datagram that has the form of a packet.
        if (!channel && LooksLikePacket(GetPacketBuffer(), size)) channel = FindOrCreateChannel(source);
        if (!channel) continue;
        channel->ProcessPacket(GetPacketBuffer(), size, seconds, ms);
    }
}

// Each packet is written out before the next is built over it in the shared buffer. A channel
// stops early when it has nothing to build or nothing more to send.
void KQQDPMultiplexer::WritePackets() {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    const auto seconds = static_cast<std::uint32_t>(KQTransportSeconds());
    const std::uint32_t ms = KQTransportMs();
    for (auto it = mChannels.Begin(); it != mChannels.End(); ++it) {
        KQQDPChannel* channel = it.GetValue();
        // Every message waiting for the peer leaves in this pass, a datagram at a time, as
        // far as the windows and the pass's limit allow.
        for (std::uint32_t datagram = 0; datagram < kMaxDatagramsPerWritePass; ++datagram) {
            std::uint16_t dataSize = 0;
            std::uint16_t voiceSize = 0;
            if (!channel->BuildPacket(GetPacketBuffer(), &dataSize, &voiceSize, seconds, ms)) break;
            // A dropped packet ends the pass: the later channels wait for the next one.
            if (SimulatedLoss()) return;
            WriteNetworkPacket(channel->PeerAddress(), dataSize, voiceSize);
            if (!channel->HasMoreToSend()) break;
        }
    }
}

// Carries out the delayed half of closing: ports past their release delay become unused, then
// channels update their timers and those idle for too long are retired. The state checks also
// assert that each port's type and state agree.
void KQQDPMultiplexer::ProcessTimers() {
    KQASSERT(IsInitialized());
    KQASSERT(IsLocked());
    const auto seconds = static_cast<std::uint32_t>(KQTransportSeconds());
    const std::uint32_t ms = KQTransportMs();
    mChannelLimitLogged = false;
    for (std::uint32_t i = 0; i < kQDPNumberOfPorts; ++i) {
        KQQDPPortRecord& port = mPorts[i];
        switch (port.mPortState) {
            case kQDPInactive: KQASSERT(port.mPortType == kQDPUnusedPort); break;
            case kQDPActive: KQASSERT(port.mPortType != kQDPUnusedPort); break;
            case kQDPUnconnected:
            case kQDPConnecting:
            case kQDPAccepting: KQASSERT(QDPIsReliablePortType(port.mPortType)); break;
            case kQDPRemoteClosed:
            case kQDPLocalClosed:
            case kQDPReset:
                if (KQTransportMsElapsed(port.mStateTime, mNetworkInfo->PortReleaseDelay(), ms))
                    ResetPort(static_cast<std::uint8_t>(i), ms);
                break;
            default: KQASSERT(false); break;
        }
    }
    KQQDPChannel* retired[kMaxChannels];
    KQAddress retiredKeys[kMaxChannels];
    std::int32_t count = 0;
    const auto linger = static_cast<std::uint32_t>(mNetworkInfo->ChannelLingerTime());
    for (auto it = mChannels.Begin(); it != mChannels.End(); ++it) {
        KQQDPChannel* channel = it.GetValue();
        channel->UpdateTimers(seconds, ms);
        // Both conditions must hold, so a quiet channel with a connected port stays. With a linger
        // time of 30 seconds, a channel idle for 30 is kept and one idle for 31 goes.
        if (!channel->HasConnectedPorts() && seconds - channel->LastActivityTime() > linger && count < kMaxChannels) {
            retired[count] = channel;
            retiredKeys[count] = it.GetKey();
            ++count;
        }
    }
    // Removal waits until the walk is over, since taking entries out of the map would disturb its
    // iterator. Keys are copied along with the pointers because the table is searched by key.
    for (std::int32_t i = 0; i < count; ++i) {
        mChannels.Remove(retiredKeys[i]);
        RetireChannel(retired[i]);
    }
}
