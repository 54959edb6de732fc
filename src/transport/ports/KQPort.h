// KQPort and KQHostPort: the root of the transport's end points bound to a logical port of
// the multiplexer, with the connection statuses and result codes every port reports.
#pragma once

#include <cstdint>

#include "transport/address/KQAddress.h"

class KQCommPort;

// Status(): the connection's state (values fixed: the connection layer prints them).
enum KQPortStatus : std::int32_t {
    kNotOpen = 0,
    kNotConnected = 1,
    kConnecting = 2,
    kConnected = 3,
    kConnectionReset = 4,
    kConnectionFailed = 5,
    kDisconnected = 6,
    kConnectionless = 7,
};

// LastResult(): the outcome of the last operation that reports one (values fixed).
enum KQPortResult : std::int32_t {
    kPortSuccess = 0,
    kPortNoMessageWaiting = 2,
    kPortBufferTooSmall = 5,
    kPortNotSupported = 7,
    kPortNoClientPort = 8,
    kPortDestinationRejected = 10,
    kPortCannotSend = 11,
    kPortClientPortFailed = 12,
    kPortNoClientPending = 13,
    kPortMessageRefused = 14,
    kPortNullClientPort = 15,
};

class KQPort {
public:
    KQPort() = default;
    virtual ~KQPort() = default;
    KQPort(const KQPort&) = delete;
    KQPort& operator=(const KQPort&) = delete;

    bool IsInitialized() const { return mInitialized; }
    std::int32_t Status() const { return mStatus; }
    std::int32_t LastResult() const { return mResult; }
    const KQAddress& LocalAddress() const { return mLocalAddress; }

protected:
    bool mInitialized = true;
    KQAddress mLocalAddress;
    std::int32_t mStatus = kNotOpen;
    std::int32_t mResult = kPortSuccess;
};

// A listening end point: turns the connections the multiplexer accepted on its logical
// port into connected comm ports, one a call.
class KQHostPort : public KQPort {
public:
    bool ClientPending() const { return IsInitialized() && mClientPending; }
    // Takes one accepted connection when none is pending.
    virtual void CheckForClient() = 0;
    // A connected comm port for the pending client in *clientPort (the caller owns it),
    // its buffers bufferSize bytes each.
    virtual bool ConnectClient(KQCommPort** clientPort, std::uint16_t bufferSize) = 0;

protected:
    bool mClientPending = false;
};
