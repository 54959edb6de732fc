#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "support/AssertRecorder.h"
#include "platform/kernel/KernelTime.h"
#include "support/TestDrives.h"
#include "transport/discovery/DiscoveryConsoles.h"
#include "transport/network/KQConnection.h"
#include "transport/qdp/KQQDPMultiplexer.h"

namespace {

using namespace tavrin::test;

// Each test its own game port (and the broadcast port above it): ctest runs them at once.
std::uint16_t GamePortOfThisTest() {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const char* tests[] = {"AnyGameIsAnsweredByEveryHostAndOneGameOnlyByItsHost",
                           "OnlyAnswersToTheLatestRequestsForTheGameAreTaken", "TheTableHoldsSixtyFourGames",
                           "AShutdownThatCannotBroadcastSaysSoAndStillCloses",
                           "AServerForAnyGameIsUninitialisedAndRegistersNothing"};
    for (std::uint16_t i = 0; i < 5; ++i)
        if (name == tests[i]) return static_cast<std::uint16_t>(48340 + 2 * i);
    ADD_FAILURE() << "no game port for " << name;
    return 48360;
}

// Three consoles with host sessions: the searcher on 127.0.0.1, hosts of games 7 and 9.
class Discovery : public testing::Test {
protected:
    void SetUp() override {
        gSeenAnswers.clear();
        gamePort = GamePortOfThisTest();
        for (int i = 0; i < 3; ++i) {
            const char* hosts[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
            consoles[i] = ConsoleAt(hosts[i], gamePort);
            ASSERT_TRUE(consoles[i]->IsInitialized());
            consoles[i]->CreateHostSession();
            ASSERT_TRUE(consoles[i]->StartThread());
        }
        seven = std::make_unique<KQXbLinkGameInfoServer>(7, &BuildTestGameInfo<7>, consoles[1].get());
        nine = std::make_unique<KQXbLinkGameInfoServer>(9, &BuildTestGameInfo<9>, consoles[2].get());
        ASSERT_TRUE(seven->IsActive() && nine->IsActive());
    }
    void TearDown() override {
        client.reset();
        seven.reset();
        nine.reset();
        for (auto& console : consoles) console.reset();
        KQXboxQDPNetworkInfo::ForgetHostLocalAddress();
        for (const AssertReport& report : asserts.Reports())
            ADD_FAILURE() << report.file << ":" << report.line << " " << report.condition;
    }
    void Search(std::uint32_t game) {
        client.reset();
        client = std::make_unique<KQXbLinkGameInfoClient>(game, consoles[0].get(), &TestGameInfo::Create, true);
        ASSERT_TRUE(client->IsActive());
    }
    // Every network's passes for a while.
    void Run(int turns = 150) {
        for (int i = 0; i < turns; ++i) {
            for (KQNetwork* network : {static_cast<KQNetwork*>(client.get()), static_cast<KQNetwork*>(seven.get()),
                                       static_cast<KQNetwork*>(nine.get())}) {
                if (!network) continue;
                network->ProcessOutgoing();
                network->ProcessIncoming();
            }
            plat::SleepMs(1);
        }
    }
    static const XNADDR& ConsoleAddress(const QuickConsole& console) {
        return console.NetworkMultiplexer()->BaseAddress().XboxAddress();
    }
    int AnswersFrom(const QuickConsole& console) const {
        int count = 0;
        for (const SeenAnswer& seen : gSeenAnswers)
            count += std::memcmp(&seen.server.XboxAddress(), &ConsoleAddress(console), sizeof(XNADDR)) == 0;
        return count;
    }

    AssertRecorder asserts;
    std::uint16_t gamePort = 0;
    std::unique_ptr<QuickConsole> consoles[3];
    std::unique_ptr<KQXbLinkGameInfoServer> seven, nine;
    std::unique_ptr<KQXbLinkGameInfoClient> client;
};

TEST_F(Discovery, AnyGameIsAnsweredByEveryHostAndOneGameOnlyByItsHost) {
    Search(kAnyGID);
    Run();
    EXPECT_GE(AnswersFrom(*consoles[1]), 1);
    EXPECT_GE(AnswersFrom(*consoles[2]), 1);
    // No answer is for game 0: none is listed.
    EXPECT_TRUE(client->GetGames().GetCount() == 0);

    gSeenAnswers.clear();
    Search(7);
    Run();
    EXPECT_GE(AnswersFrom(*consoles[1]), 1);
    EXPECT_EQ(AnswersFrom(*consoles[2]), 0);
    EXPECT_TRUE(client->HasGame(ConsoleAddress(*consoles[1])));
    EXPECT_TRUE(client->HasGameListChanged());
    const KQGameInfoTable& games = client->GetGames();
    ASSERT_EQ(games.GetCount(), 1);
    const GameInformationData* found = games.Begin().GetValue();
    EXPECT_EQ(found->gameID, 7u);
    EXPECT_EQ(found->serverAddress, seven->ServerAddress());
    EXPECT_EQ(std::memcmp(found->key.bytes, consoles[1]->GetHostKey().bytes, 16), 0);
    EXPECT_EQ(std::memcmp(found->keyID.bytes, consoles[1]->GetHostKeyId().bytes, 8), 0);
    EXPECT_FALSE(client->HasGameListChanged());

    // The host's shutdown notice takes the game off the list.
    seven->Shutdown();
    EXPECT_FALSE(seven->IsActive());
    seven.reset();
    Run();
    EXPECT_FALSE(client->HasGame(ConsoleAddress(*consoles[1])));
    EXPECT_TRUE(client->HasGameListChanged());
}

TEST_F(Discovery, OnlyAnswersToTheLatestRequestsForTheGameAreTaken) {
    Search(7);
    std::uint8_t oldest[kNonceSize];
    std::memcpy(oldest, client->GetLastNonce(), kNonceSize);
    const KQAddress server = seven->ServerAddress();
    const XNKEY key{};
    const XNKID keyID{};
    // An answer to a request the search has repeated since is still one of this search's: the
    // repeat may be quicker than the way there and back.
    client->SendRequest();
    EXPECT_NE(std::memcmp(oldest, client->GetLastNonce(), kNonceSize), 0);
    EXPECT_TRUE(client->IsRecentNonce(oldest));
    // One older than the requests remembered, or with a nonce never sent, is not.
    for (std::int32_t i = 1; i < KQXbLinkGameInfoClient::kRememberedRequests; ++i) client->SendRequest();
    EXPECT_FALSE(TestGameInfo(7, {}, {}, 1, server, key, keyID, oldest).AcceptInto(client.get()));
    const std::uint8_t forged[kNonceSize] = {};
    EXPECT_FALSE(TestGameInfo(7, {}, {}, 1, server, key, keyID, forged).AcceptInto(client.get()));
    EXPECT_FALSE(TestGameInfo(9, {}, {}, 1, server, key, keyID, client->GetLastNonce()).AcceptInto(client.get()));
    EXPECT_FALSE(client->HasGameListChanged());
    EXPECT_TRUE(TestGameInfo(7, {}, {}, 1, server, key, keyID, client->GetLastNonce()).AcceptInto(client.get()));
    XNKEY newKey{};
    newKey.bytes[0] = 5;
    EXPECT_TRUE(TestGameInfo(7, {}, {}, 2, server, newKey, keyID, client->GetLastNonce()).AcceptInto(client.get()));
    ASSERT_EQ(client->GetGames().GetCount(), 1);
    EXPECT_EQ(client->GetGames().Begin().GetValue()->key.bytes[0], 5);
    EXPECT_FALSE(client->HasGameListChanged());

    // A notice for a server that is not listed changes nothing, the flag included.
    KQConnection onClient(client.get(), kUnknownNetworkID);
    XboxReportServerShutdownMessage notice(nine->ServerAddress());
    KQCommBuffer buffer;
    ASSERT_TRUE(notice.Encode(&buffer));
    std::unique_ptr<KQMessage> received(
        XboxReportServerShutdownMessage::Create(kUnknownNetworkID, new KQAddress(nine->ServerAddress()), &buffer));
    ASSERT_TRUE(received);
    received->Process(&onClient);
    EXPECT_EQ(client->GetGames().GetCount(), 1);
    EXPECT_FALSE(client->HasGameListChanged());
}

TEST_F(Discovery, TheTableHoldsSixtyFourGames) {
    Search(7);
    ChannelCapture log(1);
    KQAddress server = seven->ServerAddress();
    for (int i = 0; i < 65; ++i) {
        XNADDR address = server.XboxAddress();
        address.bytes[20] = static_cast<std::uint8_t>(i);
        KQAddress other(kQDPOrderedReliable, gamePort, kQDPHostReliablePort, address, XNKID{});
        client->AddOrUpdateGame(7, other, XNKEY{}, XNKID{});
    }
    EXPECT_EQ(client->GetGames().GetCount(), KQXbLinkGameInfoClient::kMaxGames);
    EXPECT_NE(log.Text().find("game table full"), std::string::npos);
    // Deleting the client without a shutdown frees the records too (the leak check holds it).
}

// A server whose notices never leave: its connection has no bytes to send.
class StuckServer : public KQXbLinkGameInfoServer {
public:
    using KQXbLinkGameInfoServer::KQXbLinkGameInfoServer;
    void Hold() { DataConnection()->SetDataBudgets(&mNone, &mNone); }

private:
    std::uint16_t mNone = 0;
};

TEST_F(Discovery, AShutdownThatCannotBroadcastSaysSoAndStillCloses) {
    nine.reset();
    auto stuck = std::make_unique<StuckServer>(9, &BuildTestGameInfo<9>, consoles[2].get());
    ASSERT_TRUE(stuck->IsActive());
    stuck->Hold();
    ChannelCapture log(0);
    stuck->Shutdown();
    EXPECT_NE(log.Text().find(") : Shutdown:: Unable to broadcast server unavailable message\n"), std::string::npos);
    EXPECT_NE(log.Text().find("KQXbLinkGameInfoFinder.cpp("), std::string::npos);
    EXPECT_FALSE(stuck->IsActive());
}

TEST_F(Discovery, AServerForAnyGameIsUninitialisedAndRegistersNothing) {
    nine.reset();
    KQXbLinkGameInfoServer any(kAnyGID, &BuildTestGameInfo<9>, consoles[2].get());
    EXPECT_TRUE(asserts.Fired("mGameID != kAnyGID"));
    asserts.Clear();
    EXPECT_FALSE(any.IsInitialized());
    EXPECT_FALSE(any.IsActive());
    EXPECT_TRUE(any.Registry().GetCount() == 0);
}

}  // namespace
