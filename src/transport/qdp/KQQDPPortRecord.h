// KQQDPPortRecord: one logical port of the multiplexer's table (its type, state, peer and
// reliable bookkeeping), and the port types and states the multiplexer and channels share.
#pragma once

#include <cstdint>

#include "core/containers/KQSet.h"
#include "transport/address/KQAddress.h"
#include "transport/qdp/KQQDPAckSet.h"

class KQQDPChannel;

// The port types; each but the host port names the address kind a destination must have.
enum KQQDPPortType : std::int32_t {
    kQDPIllegalPort = -1,
    kQDPUnusedPort = 0,
    kQDPHostPort = 1,
    kQDPOrderedReliablePort = 2,
    kQDPUnorderedReliablePort = 3,
    kQDPUnreliablePort = 4,
    kQDPVoicePort = 5,
};

// States 2 to 4 occur only on reliable ports; 5 to 7 linger until the timers pass frees them.
enum KQQDPPortState : std::int32_t {
    kQDPInactive = 0,
    kQDPActive = 1,
    kQDPUnconnected = 2,
    kQDPConnecting = 3,
    kQDPAccepting = 4,
    kQDPRemoteClosed = 5,
    kQDPLocalClosed = 6,
    kQDPReset = 7,
};

// Logical ports 0 to 254; 255 (kAnyLogicalPort) names no record.
inline constexpr std::uint32_t kQDPNumberOfPorts = 255;

inline bool QDPIsReliablePortType(std::int32_t type) {
    return type == kQDPOrderedReliablePort || type == kQDPUnorderedReliablePort;
}

struct KQQDPPortRecord {
    KQQDPPortRecord() = default;
    KQQDPPortRecord(const KQQDPPortRecord&) = delete;
    KQQDPPortRecord& operator=(const KQQDPPortRecord&) = delete;
    ~KQQDPPortRecord() { delete[] mReliableFramingBuffer; }

    std::int32_t mPortType = kQDPUnusedPort;
    std::int32_t mPortState = kQDPInactive;
    KQSet<KQQDPChannel*> mChannelsWithData;  // channels holding received data for the port
    std::uint32_t mStateTime = 0;            // ms: when the port entered its state
    KQSet<std::uint8_t> mAcceptedPorts;      // host ports: incoming connections not yet taken
    KQAddress mPeerAddress;                  // reliable ports: the peer, kind and logical port
    KQQDPChannel* mAssociatedChannel = nullptr;
    std::uint16_t mInitialSequence = 0;
    KQQDPAckSet mTransmissionAckSet;
    KQQDPAckSet mReceptionAckSet;
    bool mAckRequired = false;
    bool mDataBackedUp = false;
    std::uint32_t mLastAckTime = 0;         // ms
    std::uint32_t mHandshakeStartTime = 0;  // s
    std::uint8_t* mReliableFramingBuffer = nullptr;  // ordered ports: stream bytes not yet cut
    std::uint16_t mReliableFramingBufferSize = 0;
    std::uint16_t mReliableFramingBufferUsed = 0;
    std::uint16_t mLastReadPacketID = 0;  // ordered ports: the last ID handed to the reader
};
