// Shared by the transport's fuzz targets: a datagram comm port with its buffers and a
// fixed sender, into which the target puts received datagrams.
#pragma once

#include <cstdint>
#include <cstring>

#include "transport/address/KQAddress.h"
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
        mSender.SetFromHost(kQDPUnreliable, "127.0.0.2", 1000, 9);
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

}  // namespace tavrin::fuzz
