#include "transport/ports/KQQDPHostPort.h"

#include <new>

#include "core/debug/KQAssert.h"
#include "transport/ports/KQQDPCommPorts.h"
#include "transport/qdp/KQQDPMultiplexer.h"

KQQDPHostPort::KQQDPHostPort(KQQDPMultiplexer* multiplexer, const KQAddress& address) {
    if (!KQVERIFY(multiplexer) || !KQVERIFY(multiplexer->IsRelatedAddress(address))) {
        mInitialized = false;
        return;
    }
    mNetworkMultiplexer = multiplexer;
    multiplexer->Lock();
    const std::uint8_t port = multiplexer->OpenPort(kQDPHostPort, address.LogicalPort());
    if (port == kAnyLogicalPort) {
        mInitialized = false;
    } else {
        mStatus = kConnectionless;
        mInitialized = KQVERIFY(mLocalAddress.SetWithLogicalPort(address, port));
        if (!mInitialized) multiplexer->ClosePort(port);
    }
    multiplexer->Unlock();
}

KQQDPHostPort::~KQQDPHostPort() {
    if (!IsInitialized() || !mNetworkMultiplexer) return;
    mNetworkMultiplexer->Lock();
    mNetworkMultiplexer->ClosePort(mLocalAddress.LogicalPort());
    if (mClientPending) {
        mNetworkMultiplexer->ClosePort(mPendingClientPort);
        mPendingClientPort = kAnyLogicalPort;
        mClientPending = false;
    }
    mNetworkMultiplexer->Unlock();
}

void KQQDPHostPort::CheckForClient() {
    if (!KQVERIFY(IsInitialized())) return;
    mNetworkMultiplexer->Lock();
    const std::uint8_t own = mLocalAddress.LogicalPort();
    if (!mClientPending && mNetworkMultiplexer->HasPendingConnection(own)) {
        mPendingClientPort = mNetworkMultiplexer->AcceptConnection(own);
        mClientPending = mPendingClientPort != kAnyLogicalPort;
    }
    mNetworkMultiplexer->Unlock();
}

bool KQQDPHostPort::ConnectClient(KQCommPort** clientPort, std::uint16_t bufferSize) {
    if (!clientPort) {
        mResult = kPortNullClientPort;
        return false;
    }
    if (!ClientPending()) {
        mResult = kPortNoClientPending;
        return false;
    }
    mNetworkMultiplexer->Lock();
    KQCommPort* port = nullptr;
    switch (mNetworkMultiplexer->PortType(mPendingClientPort)) {
        case kQDPOrderedReliablePort:
            port = new (std::nothrow) KQQDPOrderedReliableCommPort(mNetworkMultiplexer, mPendingClientPort, bufferSize);
            break;
        case kQDPUnorderedReliablePort:
            port = new (std::nothrow) KQQDPUnorderedReliableCommPort(mNetworkMultiplexer, mPendingClientPort, bufferSize);
            break;
        default: break;
    }
    mNetworkMultiplexer->Unlock();
    if (!port) {
        mResult = kPortNoClientPort;
        return false;
    }
    mPendingClientPort = kAnyLogicalPort;
    mClientPending = false;
    if (!port->IsInitialized()) {
        delete port;
        mResult = kPortClientPortFailed;
        return false;
    }
    *clientPort = port;
    mResult = kPortSuccess;
    return true;
}
