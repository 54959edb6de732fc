// Consoles on loopback addresses in one test process, their multiplexers made by their
// settings, and the lossy platform socket that drops, doubles and reorders their datagrams.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "platform/kernel/KernelNetStack.h"
#include "support/AssertRecorder.h"
#include "transport/qdp/KQDatagramSocket.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace tavrin::test {

// A platform socket whose sends are dropped (10 %), doubled (5 %) or held back behind up
// to three later ones, drawn from a generator seeded by the socket's number.
class LossySocket final : public KQDatagramSocket {
public:
    static inline std::uint32_t made = 0;
    static KQDatagramSocket* Make() { return new LossySocket(made++); }

    explicit LossySocket(std::uint32_t seed) : mInner(KQCreatePlatformDatagramSocket()), mRandom(seed * 7919 + 1) {}
    ~LossySocket() override { delete mInner; }
    int Create() override { return mInner->Create(); }
    int SetNonBlocking() override { return mInner->SetNonBlocking(); }
    int SetBroadcast() override { return mInner->SetBroadcast(); }
    int Bind(const plat::Ipv4Address& host, std::uint16_t port) override { return mInner->Bind(host, port); }
    int SendTo(const void* data, std::size_t size, const plat::Ipv4Endpoint& destination) override {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        const std::uint32_t roll = mRandom() % 100;
        if (roll >= 10) {
            mHeld.push_back({std::vector<std::uint8_t>(bytes, bytes + size), destination});
            if (roll < 15) mHeld.push_back(mHeld.back());
        }
        // Each held datagram goes out once up to three later ones have been offered.
        while (!mHeld.empty() && (mHeld.size() > 3 || mRandom() % 2 == 0)) Release(mRandom() % mHeld.size());
        return 0;
    }
    // The socket's thread reads every cycle: a held datagram also leaves then, so that a
    // console with nothing more to send does not keep its last ones for ever.
    plat::DatagramResult Receive(void* buffer, std::size_t capacity) override {
        if (!mHeld.empty() && mRandom() % 2 == 0) Release(mRandom() % mHeld.size());
        return mInner->Receive(buffer, capacity);
    }
    void Close() override { mInner->Close(); }
    bool IsOpen() const override { return mInner->IsOpen(); }

private:
    void Release(std::size_t pick) {
        mInner->SendTo(mHeld[pick].bytes.data(), mHeld[pick].bytes.size(), mHeld[pick].to);
        mHeld.erase(mHeld.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    struct Held {
        std::vector<std::uint8_t> bytes;
        plat::Ipv4Endpoint to;
    };
    KQDatagramSocket* mInner;
    std::mt19937 mRandom;
    std::vector<Held> mHeld;
};

// The console's settings with a thread that sleeps 1 ms between its cycles.
class QuickConsole : public KQXboxQDPNetworkInfo {
public:
    explicit QuickConsole(std::uint16_t gamePort) : KQXboxQDPNetworkInfo(gamePort) {}
    std::uint32_t ThreadSleepTime() const override { return 1; }
};

inline std::unique_ptr<QuickConsole> ConsoleAt(const char* host, std::uint16_t gamePort) {
    EXPECT_TRUE(plat::SetNetBindHost(host));
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    auto console = std::make_unique<QuickConsole>(gamePort);
    plat::SetNetBindHost(nullptr);
    return console;
}

// Consoles on 127.0.0.1 and 127.0.0.2 whose sockets are lossy, their shims seeded afresh.
inline std::pair<std::unique_ptr<QuickConsole>, std::unique_ptr<QuickConsole>> LossyConsoles(std::uint16_t gamePort) {
    LossySocket::made = 0;
    KQSetDatagramSocketFactory(&LossySocket::Make);
    std::unique_ptr<QuickConsole> one = ConsoleAt("127.0.0.1", gamePort);
    std::unique_ptr<QuickConsole> two = ConsoleAt("127.0.0.2", gamePort);
    KQSetDatagramSocketFactory(nullptr);
    return {std::move(one), std::move(two)};
}

// Deletes both consoles (which stops and joins their threads) and fails the test for any
// assertion the run raised.
inline void EndConsoles(std::unique_ptr<QuickConsole>& one, std::unique_ptr<QuickConsole>& two,
                        const AssertRecorder& asserts) {
    one.reset();
    two.reset();
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    for (const AssertReport& report : asserts.Reports())
        ADD_FAILURE() << report.file << ":" << report.line << " " << report.condition;
}

}  // namespace tavrin::test
