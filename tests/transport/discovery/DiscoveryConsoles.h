// Consoles on 127.0.0.host in one test process whose own addresses come from their own
// multiplexers (the settings' title address is one per process), a test answer class
// of the discovery, and builders of it for two games.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/kernel/KernelTime.h"
#include "transport/discovery/GameInfoMessage.h"
#include "transport/discovery/KQXbLinkGameInfoFinder.h"
#include "transport/network/KQConnection.h"
#include "transport/qdp/KQQDPMultiplexer.h"
#include "transport/qdp/LoopbackConsoles.h"

namespace tavrin::test {

class OwnAddressConsole : public QuickConsole {
public:
    using QuickConsole::QuickConsole;
    bool GetGameInfoAddress(KQAddress* a) const override { return Own(a, kQDPUnreliable, kQDPGameInfoPort); }
    bool GetHostOrderedReliableAddress(KQAddress* a) const override { return Own(a, kQDPOrderedReliable, kQDPHostReliablePort); }
    bool GetHostUnreliableAddress(KQAddress* a) const override { return Own(a, kQDPUnreliable, kQDPHostUnreliablePort); }
    bool GetLocalUnreliableAddress(KQAddress* a) const override { return Own(a, kQDPUnreliable, kAnyLogicalPort); }
    bool GetLocalOrderedReliableAddress(KQAddress* a) const override { return Own(a, kQDPOrderedReliable, kAnyLogicalPort); }

private:
    bool Own(KQAddress* address, std::int32_t type, std::uint8_t port) const {
        return address->SetWithTypeAndLogicalPort(NetworkMultiplexer()->BaseAddress(), type, port);
    }
};

inline std::unique_ptr<OwnAddressConsole> OwnAddressConsoleAt(const char* host, std::uint16_t gamePort) {
    EXPECT_TRUE(plat::SetNetBindHost(host));
    KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
    auto console = std::make_unique<OwnAddressConsole>(gamePort);
    plat::SetNetBindHost(nullptr);
    return console;
}

// What the answers' Process saw: the game and the server, and whether the client took it.
struct SeenAnswer {
    std::uint32_t game;
    KQAddress server;
    bool accepted;
};
inline std::vector<SeenAnswer> gSeenAnswers;

class TestGameInfo final : public XboxGameInfoMessage {
public:
    using XboxGameInfoMessage::XboxGameInfoMessage;
    KQMessage* Clone() const override { return new (std::nothrow) TestGameInfo(*this); }
    void Process(KQConnection* connection) override {
        gSeenAnswers.push_back({GameType(), ServerAddress(), AcceptInto(connection->Network())});
    }
    static KQMessage* Create(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
        if (source != kUnknownNetworkID || !address) {
            delete address;
            return nullptr;
        }
        return new (std::nothrow) TestGameInfo(address, buffer);
    }
};

template <std::uint32_t kGame>
XboxGameInfoMessage* BuildTestGameInfo(std::uint32_t timestamp, const std::uint8_t (&nonce)[kNonceSize],
                                       const KQAddress& server, const XNKEY& key, const XNKID& keyID) {
    return new (std::nothrow)
        TestGameInfo(kGame, KQGameVersion(1, 5, 'B'), KQGameVersion(1, 0, '\0'), timestamp, server, key, keyID, nonce);
}

}  // namespace tavrin::test
