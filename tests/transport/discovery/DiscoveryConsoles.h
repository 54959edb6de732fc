// A test answer class of the discovery, which hands itself to the discovery client, and
// its builders for the test games.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "transport/discovery/GameInfoMessage.h"
#include "transport/discovery/KQXbLinkGameInfoFinder.h"
#include "transport/network/KQConnection.h"
#include "transport/qdp/LoopbackConsoles.h"

namespace tavrin::test {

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
