// Shared by the transport's fuzz targets: a datagram comm port with its buffers and a
// fixed sender, into which the target puts received datagrams; a host port that offers one
// such port; and settings whose addresses are on 127.0.0.1, with a diagnostics port.
#pragma once

#include <cstdint>
#include <cstring>

#include "transport/address/KQAddress.h"
#include "transport/address/KQAddressTypes.h"
#include "transport/ports/KQPort.h"
#include "transport/settings/KQQDPNetworkInfo.h"
#include "transport/ports/KQDatagramPort.h"
#include "transport/ports/KQInputBuffer.h"
#include "transport/ports/KQOutputBuffer.h"

namespace tavrin::fuzz {

class FuzzPort final : public KQDatagramPort {
public:
    // status: kConnectionless, or kConnected to stand in for a reliable link.
    explicit FuzzPort(std::int32_t status = kConnectionless) {
        mInputBuffer = new KQDatagramInputBuffer(4096);
        mOutputBuffer = new KQDatagramOutputBuffer(4096);
        mStatus = status;
        Activate();
        mSender = KQAddress(kQDPUnreliable, 9, plat::Ipv4Endpoint{{{127, 0, 0, 2}}, 1000});
    }
    ~FuzzPort() override {
        delete mInputBuffer;
        mInputBuffer = nullptr;
        delete mOutputBuffer;
        mOutputBuffer = nullptr;
    }
    void Close() override {}
    bool MessageSource(KQAddress* address) override {
        *address = mSender;
        return true;
    }
    bool PeerAddress(KQAddress* address) override { return MessageSource(address); }
    bool IsReliable() const override { return false; }
    // One datagram holding one data message of these bytes.
    void Arrive(const std::uint8_t* bytes, std::uint16_t size) {
        if (3u + size > ReceiveSize()) return;
        std::uint8_t* at = mInputBuffer->ReceivePointer();
        at[0] = 0x47;
        at[1] = static_cast<std::uint8_t>(size);
        at[2] = static_cast<std::uint8_t>(size >> 8);
        if (size > 0) std::memcpy(at + 3, bytes, size);
        DataReceived(static_cast<std::uint16_t>(3 + size));
    }

private:
    KQAddress mSender;
};

inline KQAddress Own(std::int32_t type, std::uint8_t logicalPort) {
    KQAddress raw(kQDPRaw, kAnyLogicalPort, plat::Ipv4Endpoint{{{127, 0, 0, 1}}, 1000});
    KQAddress address;
    address.SetWithTypeAndLogicalPort(raw, type, logicalPort);
    return address;
}

// A host port that offers one client, connected at once; the port it made stays its caller's
// to feed.
class FuzzHostPort final : public KQHostPort {
public:
    void CheckForClient() override { mClientPending = !mOffered; }
    bool ConnectClient(KQCommPort** clientPort, std::uint16_t) override {
        if (!mClientPending) return false;
        mClientPending = false;
        mOffered = true;
        mPort = new FuzzPort(kConnected);
        *clientPort = mPort;
        return true;
    }
    FuzzPort* Offered() const { return mPort; }

private:
    bool mOffered = false;
    FuzzPort* mPort = nullptr;
};

class FuzzSettings final : public KQQDPNetworkInfo {
public:
    std::int32_t Type() const override { return 4; }
    bool SupportsDiagnostics() const override { return true; }
    bool GetLocalOrderedReliableAddress(KQAddress* a) const override { return Set(a, Own(kQDPOrderedReliable, kAnyLogicalPort)); }
    bool GetLocalUnreliableAddress(KQAddress* a) const override { return Set(a, Own(kQDPUnreliable, kAnyLogicalPort)); }
    bool GetHostOrderedReliableAddress(KQAddress* a) const override { return Set(a, Own(kQDPOrderedReliable, 254)); }
    bool GetHostUnreliableAddress(KQAddress* a) const override { return Set(a, Own(kQDPUnreliable, 253)); }
    bool GetDiagnosticsAddress(KQAddress* a) const override { return Set(a, Own(kQDPOrderedReliable, 249)); }
    bool GetGameInfoAddress(KQAddress* a) const override { return Set(a, Own(kQDPUnreliable, 251)); }
    bool GetBroadcastAddress(KQAddress* a) const override { return a->SetFromHost(kQDPUnreliable, kUDPBroadcastHostname, 1000, 251); }
    bool GetServerUnreliableAddress(const KQAddress& peer, KQAddress* a) const override {
        return a->SetWithTypeAndLogicalPort(peer, kQDPUnreliable, 253);
    }
    KQHostPort* CreateHostPort(const KQAddress&) override {
        mLastHostPort = new FuzzHostPort;
        return mLastHostPort;
    }
    KQCommPort* CreateCommPort(const KQAddress& address, std::uint16_t) override { return CreateCommPort(address); }
    KQCommPort* CreateCommPort(const KQAddress& address) override {
        return new FuzzPort(address.Type() == kQDPOrderedReliable ? kConnected : kConnectionless);
    }
    // The host port made last (its owner deletes it).
    FuzzHostPort* LastHostPort() const { return mLastHostPort; }

private:
    static bool Set(KQAddress* to, const KQAddress& from) {
        *to = from;
        return true;
    }
    FuzzHostPort* mLastHostPort = nullptr;
};

}  // namespace tavrin::fuzz
