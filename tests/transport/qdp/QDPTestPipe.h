// The datagram transport under test: multiplexers bound to an in-memory pipe (a plain
// recursive lock, passes called by the test), settings of the console's sizes, and a
// clock the test moves.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <vector>

#include "transport/address/KQAddress.h"
#include "transport/library/KQTransportClock.h"
#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/qdp/KQQDPPacketTOC.h"
#include "transport/settings/KQQDPNetworkInfo.h"

namespace tavrin::test {

// Both transport clocks, set by the test: seconds and milliseconds move together.
struct QDPTestClock {
    static inline std::int32_t seconds = 1000;
    static inline std::uint32_t ms = 5000;
    static std::int32_t Seconds() { return seconds; }
    static std::uint32_t Ms() { return ms; }
    QDPTestClock() {
        seconds = 1000;
        ms = 5000;
        sElapsedMs = 0;
        KQSetTransportClock(&Seconds, &Ms);
    }
    ~QDPTestClock() { KQSetTransportClock(nullptr, nullptr); }
    // Seconds follow the milliseconds.
    static void Advance(std::uint32_t milliseconds) {
        sElapsedMs += milliseconds;
        ms += milliseconds;
        seconds += static_cast<std::int32_t>(sElapsedMs / 1000);
        sElapsedMs %= 1000;
    }
    static inline std::uint32_t sElapsedMs = 0;
};

class QDPTestSettings : public KQQDPNetworkInfo {
public:
    std::int32_t Type() const override { return 4; }
    std::uint16_t MaximumPacketPayloadSize() const override { return 1300; }
    KQHostPort* CreateHostPort(const KQAddress&) override { return nullptr; }
    KQCommPort* CreateCommPort(const KQAddress&, std::uint16_t) override { return nullptr; }
    KQCommPort* CreateCommPort(const KQAddress&) override { return nullptr; }
};

// The raw address of a console at 127.0.0.host on the port.
inline KQAddress QDPRawAddress(std::uint8_t host, std::uint16_t port = 1000) {
    return KQAddress(kQDPRaw, kAnyLogicalPort, plat::Ipv4Endpoint{{{127, 0, 0, host}}, port});
}
// The same console's address of a kind at a logical port.
inline KQAddress QDPAddress(std::uint8_t host, std::int32_t type, std::uint8_t logicalPort) {
    KQAddress address;
    address.SetWithTypeAndLogicalPort(QDPRawAddress(host), type, logicalPort);
    return address;
}

// A datagram and its source (received) or destination (sent).
struct QDPDatagram {
    KQAddress address;
    std::vector<std::uint8_t> bytes;
};

// What the pipe does to each datagram: percentages of loss and duplication, and how far
// (in datagrams) one may be held back behind later ones.
struct QDPPipeFaults {
    std::uint32_t dropPercent = 0;
    std::uint32_t duplicatePercent = 0;
    std::uint32_t reorderDepth = 0;
    std::uint32_t seed = 1;
};

class QDPTestMultiplexer : public KQQDPMultiplexer {
public:
    QDPTestMultiplexer(KQQDPNetworkInfo* settings, const KQAddress& base) : KQQDPMultiplexer(settings, base) {}
    ~QDPTestMultiplexer() override = default;

    bool StartThread() override { return false; }
    void StopThread() override {}
    void Lock() override {
        mMutex.lock();
        ++mLockCount;
        mIsLocked.store(true);
    }
    void Unlock() override {
        if (--mLockCount == 0) mIsLocked.store(false);
        mMutex.unlock();
    }
    std::uint8_t* GetPacketBuffer() override { return mPacket; }
    bool ReadNetworkPacket(KQAddress& source, std::uint16_t& sizeRead) override {
        if (mInbox.empty()) return false;
        QDPDatagram datagram = std::move(mInbox.front());
        mInbox.pop_front();
        source = datagram.address;
        sizeRead = static_cast<std::uint16_t>(datagram.bytes.size());
        std::copy(datagram.bytes.begin(), datagram.bytes.end(), mPacket);
        return true;
    }
    void WriteNetworkPacket(const KQAddress& destination, std::uint16_t dataSize, std::uint16_t voiceSize) override {
        QDPDatagram datagram{destination, std::vector<std::uint8_t>(mPacket, mPacket + dataSize + voiceSize)};
        mSent.push_back(datagram);
        if (mPeer) mPeer->Deliver(BaseAddress(), datagram.bytes);
    }

    // A datagram arriving from source, through this side's faults.
    void Deliver(const KQAddress& source, const std::vector<std::uint8_t>& bytes) {
        const std::uint32_t copies = Roll(mFaults.dropPercent) ? 0 : (Roll(mFaults.duplicatePercent) ? 2 : 1);
        for (std::uint32_t i = 0; i < copies; ++i) {
            QDPDatagram datagram{source, bytes};
            const std::uint32_t back =
                mFaults.reorderDepth == 0 ? 0 : std::min<std::uint32_t>(mRandom() % (mFaults.reorderDepth + 1),
                                                                        static_cast<std::uint32_t>(mInbox.size()));
            mInbox.insert(mInbox.end() - back, std::move(datagram));
        }
    }
    void Inject(const KQAddress& source, const std::vector<std::uint8_t>& bytes) { mInbox.push_back({source, bytes}); }
    void Connect(QDPTestMultiplexer* peer) { mPeer = peer; }
    void SetFaults(const QDPPipeFaults& faults) {
        mFaults = faults;
        mRandom.seed(faults.seed);
    }
    std::vector<QDPDatagram>& Sent() { return mSent; }
    std::deque<QDPDatagram>& Inbox() { return mInbox; }

    // The three passes under the lock, as the thread runs them.
    void Read() {
        Lock();
        ReadPackets();
        Unlock();
    }
    void WriteAndTimers() {
        Lock();
        ProcessTimers();
        WritePackets();
        Unlock();
    }

private:
    bool Roll(std::uint32_t percent) { return percent > 0 && mRandom() % 100 < percent; }

    std::recursive_mutex mMutex;
    std::int32_t mLockCount = 0;
    std::uint8_t mPacket[1400] = {};
    std::deque<QDPDatagram> mInbox;
    std::vector<QDPDatagram> mSent;
    QDPTestMultiplexer* mPeer = nullptr;
    QDPPipeFaults mFaults;
    std::mt19937 mRandom{1};
};

// A datagram of raw element bytes behind a table of contents of their sizes.
inline std::vector<std::uint8_t> QDPDatagramOf(const std::vector<std::vector<std::uint8_t>>& elements) {
    KQQDPPacketTOC toc;
    std::vector<std::uint8_t> datagram(kQDPPacketTOCSize);
    for (const auto& element : elements) {
        toc.AddElement(static_cast<std::uint32_t>(element.size()));
        datagram.insert(datagram.end(), element.begin(), element.end());
    }
    toc.Write(datagram.data());
    return datagram;
}
// Buffer records of a data pool in use (blocks marked used).
inline std::uint32_t QDPUsedBlocks(const KQDataPool& pool) {
    std::uint32_t used = 0;
    for (std::uint32_t b = 0; b < pool.GetNumberOfBlocks(); ++b) used += pool.IsBlockUsed(static_cast<std::uint16_t>(b));
    return used;
}

}  // namespace tavrin::test
