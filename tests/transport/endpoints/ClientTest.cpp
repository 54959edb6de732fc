#include <gtest/gtest.h>

#include <memory>

#include "transport/control/KQControlMessages.h"
#include "transport/endpoints/EndpointTestPair.h"

namespace {

using namespace tavrin::test;

// The registrations of unreliable ports the server received.
int gRegistrations = 0;
KQMessage* CountRegistration(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
    ++gRegistrations;
    return RegisterUnreliablePortMessage::Create(source, address, buffer);
}

TEST_F(EndpointPair, AClientTalksOnlyToItsServerAndOnlyOnceRegistered) {
    server->AcceptConnections();
    TestClient* client = AddClient();
    ASSERT_TRUE(client->ConnectTo(ServerAddress()));
    EXPECT_FALSE(client->ConnectTo(ServerAddress()));  // active already
    TestMessage message(1);
    for (int i = 0; i < 20 && client->Connection()->Status() != kConnected; ++i) {
        client->ProcessOutgoing();
        Exchange();
        client->ProcessIncoming();
    }
    ASSERT_EQ(client->Connection()->Status(), kConnected);
    // Connected, but the server has not given the id yet.
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(client->SendReliable(&message, kServerNetworkID));
    EXPECT_FALSE(client->SendUnreliable(&message, kServerNetworkID));
    EXPECT_FALSE(client->SendVoice(&message, kServerNetworkID));
    for (int i = 0; i < 10 && !client->IsConnected(); ++i) Turn();
    ASSERT_TRUE(client->IsConnected());
    EXPECT_EQ(client->hooks.Joined(), "+-1");
    EXPECT_FALSE(client->SendReliable(&message, 3));
    EXPECT_TRUE(client->SendReliable(&message, kServerNetworkID));
    EXPECT_FALSE(client->ConnectTo(ServerAddress()));
    EXPECT_EQ(client->MachineNetworkID(), 1);
}

TEST_F(EndpointPair, TheUnreliablePortIsRegisteredAtOnceThenAMinuteApart) {
    server->UnregisterMessageType(kRegisterUnreliablePort);
    server->RegisterMessageType(kRegisterUnreliablePort, &CountRegistration);
    gRegistrations = 0;
    server->AcceptConnections();
    TestClient* client = Join();
    ASSERT_TRUE(client->UnreliableConnection());
    EXPECT_EQ(gRegistrations, 0);
    Turn();
    EXPECT_EQ(gRegistrations, 1);
    EXPECT_TRUE(server->ClientData(1)->mUnreliableRegistered);
    // 20 ms a turn: a minute is 3000 turns; the clock is read every 241st output pass.
    Turn(2950);
    EXPECT_EQ(gRegistrations, 1);
    Turn(300);
    EXPECT_EQ(gRegistrations, 2);
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(EndpointPair, WithoutUnreliableDataEverythingGoesReliably) {
    serverSettings->unreliable = false;
    server->AcceptConnections();
    TestClient* client = Join();
    EXPECT_FALSE(client->SupportsUnreliableData());
    EXPECT_EQ(client->UnreliableConnection(), nullptr);
    EXPECT_EQ(server->UnreliableConnection(), nullptr);
    TestMessage up(5), down(6);
    EXPECT_TRUE(client->SendUnreliable(&up, kServerNetworkID));
    EXPECT_TRUE(server->SendUnreliable(&down, 1));
    Turn(4);
    EXPECT_EQ(Delivered(1), std::vector<std::uint32_t>({5}));
    EXPECT_EQ(Delivered(kServerNetworkID), std::vector<std::uint32_t>({6}));
}

TEST_F(EndpointPair, AFailedAttemptIsAFailureAndALostLinkADisconnection) {
    // Nobody listens: the attempt fails.
    TestClient* client = AddClient();
    ASSERT_TRUE(client->ConnectTo(ServerAddress()));
    for (int i = 0; i < 3000 && client->IsActive(); ++i) Turn();
    EXPECT_FALSE(client->IsActive());
    EXPECT_EQ(client->hooks.Joined(), "!-1");

    server->AcceptConnections();
    client->hooks.events.clear();
    ASSERT_TRUE(client->ConnectTo(ServerAddress()));
    for (int i = 0; i < 20 && !client->IsConnected(); ++i) Turn();
    ASSERT_TRUE(client->IsConnected());
    server->Shutdown();
    for (int i = 0; i < 500 && client->IsActive(); ++i) Turn();
    EXPECT_EQ(client->hooks.Joined(), "+-1 --1");
}

TEST_F(EndpointPair, ASecondNetworkSettingsMessageIsIgnored) {
    server->AcceptConnections();
    TestClient* client = Join();
    const KQConnection* unreliable = client->UnreliableConnection();
    ChannelCapture log(1);
    RegisterNetworkSettingsMessage again(5, true);
    EXPECT_TRUE(server->SendReliable(&again, 1));
    Turn(4);
    EXPECT_EQ(client->MachineNetworkID(), 1);
    EXPECT_EQ(client->UnreliableConnection(), unreliable);
    EXPECT_EQ(client->hooks.Joined(), "+-1");
    EXPECT_NE(log.Text().find("RegisterNetworkSettingsMessage: ignored"), std::string::npos);
}

TEST_F(EndpointPair, AClientHandsItsLinkToAnother) {
    server->AcceptConnections();
    TestClient* client = Join();
    auto next = std::make_unique<TestClient>(clientSettings.get());
    EXPECT_EQ(client->TakeOver(client), client);
    EXPECT_EQ(client->TakeOver(next.get()), next.get());
    EXPECT_FALSE(client->IsActive());
    EXPECT_TRUE(next->IsConnected());
    EXPECT_EQ(next->MachineNetworkID(), 1);
    EXPECT_EQ(next->hooks.Joined(), "+-1");
    TestMessage message(9);
    EXPECT_TRUE(next->SendReliable(&message, kServerNetworkID));
    clients.push_back(std::move(next));
    Turn(4);
    EXPECT_EQ(Delivered(1), std::vector<std::uint32_t>({9}));
}

}  // namespace
