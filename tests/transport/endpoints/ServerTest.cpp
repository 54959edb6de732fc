/*
 * Runs a server and its clients in one process and checks ids, send routing, the unreliable port,
 * hand-over, shutdown and disconnection from both sides. Packets move only inside Turn, so a check
 * placed between a call and the next Turn sees queues and flags as the call itself left them. The
 * server has to accept connections before Join, which expects success within twenty turns. Both
 * sides deliver into the one list gTestDeliveries, so direction is read from the source:
 * kServerNetworkID marks what clients received, a client's id what the server received.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <set>

#include "transport/control/KQControlMessages.h"
#include "transport/endpoints/EndpointTestPair.h"

namespace {

using namespace tavrin::test;

TEST_F(EndpointPair, FortyEightClientsRunAndTheFortyNinthIsTurnedAway) {
    server->AcceptConnections();
    ASSERT_TRUE(server->IsAcceptingConnections());
    std::set<int> ids;
    for (int i = 0; i < 48; ++i) ids.insert(Join()->MachineNetworkID());
    // 48 distinct ids with lowest 1 and highest 48 mean that each id in that range was given out
    // once.
    EXPECT_EQ(ids.size(), 48u);
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), 48);
    EXPECT_EQ(server->NumClients(), 48);

    // The capture starts after the 48 joins, so its text comes from the extra client's attempt.
    ChannelCapture log(1);
    TestClient* extra = AddClient();
    ASSERT_TRUE(extra->ConnectTo(ServerAddress()));
    for (int i = 0; i < 200 && extra->IsActive(); ++i) Turn();
    EXPECT_NE(log.Text().find("KQServer::ConnectClient: Game Full, discarding connecting user\n"), std::string::npos);
    EXPECT_FALSE(extra->IsConnected());
    // A single failure hook and no "+" entry: the refused client was never told of a connection,
    // not even briefly.
    EXPECT_EQ(extra->hooks.Joined(), "!-1");
    EXPECT_EQ(server->NumClients(), 48);

    // The 48 run on: each one's message arrives from its id.
    for (std::size_t i = 0; i < 48; ++i) {
        TestMessage message(static_cast<std::uint32_t>(i));
        EXPECT_TRUE(clients[i]->SendReliable(&message, kServerNetworkID));
    }
    Turn(5);
    std::set<int> sources;
    for (const TestDelivery& d : gTestDeliveries) sources.insert(d.source);
    EXPECT_EQ(sources.size(), 48u);
    // Still one event for each of the 48: the refused client left no trace in the server's hooks,
    // and none of the others was dropped.
    EXPECT_EQ(server->hooks.events.size(), 48u);
}

TEST_F(EndpointPair, SendsToNonClientsAndUnassociatedClients) {
    server->AcceptConnections();
    // Join returns straight after a client input pass, the last step of a turn. The client has
    // therefore had no output pass since it connected, which the unregistered state checked below
    // depends on.
    TestClient* client = Join();
    ASSERT_EQ(client->MachineNetworkID(), 1);
    TestMessage message(7);
    EXPECT_FALSE(server->SendReliable(nullptr, 1));
    // Id 0 is accepted but puts nothing in client 1's queue: the later count is still 1, and a
    // single 7 arrives.
    EXPECT_TRUE(server->SendReliable(&message, 0));
    EXPECT_FALSE(server->SendReliable(&message, 3));
    EXPECT_FALSE(server->SendUnreliable(&message, 3));

    // Not associated yet: the unreliable message goes over the client's reliable connection.
    ASSERT_FALSE(server->ClientData(1)->mUnreliableRegistered);
    EXPECT_TRUE(server->SendUnreliable(&message, 1));
    // Counted before Turn, whose output passes would empty the queues and hide which connection
    // was chosen.
    EXPECT_EQ(server->ClientData(1)->mConnection->QueuedOutputCount(), 1u);
    EXPECT_EQ(server->UnreliableConnection()->QueuedOutputCount(), 0u);
    Turn(3);
    EXPECT_EQ(Delivered(kServerNetworkID), std::vector<std::uint32_t>({7}));

    // The client's first output pass registered its port: now the shared connection.
    ASSERT_TRUE(server->ClientData(1)->mUnreliableRegistered);
    EXPECT_TRUE(server->SendUnreliable(&message, 1));
    EXPECT_EQ(server->UnreliableConnection()->QueuedOutputCount(), 1u);
    Turn(3);
    EXPECT_EQ(Delivered(kServerNetworkID).size(), 2u);
}

// A class built only for a known peer, as the game's message classes are.
KQMessage* CreateFromPeerOnly(std::int8_t source, KQAddress* address, KQCommBuffer* buffer) {
    // The address belongs to this function once passed in, so it is deleted whether or not a
    // message is built.
    delete address;
    return source == kUnknownNetworkID ? nullptr : new (std::nothrow) TestMessage(source, buffer);
}

// What a client sends on the unreliable port it registered arrives on the server's shared
// connection by address: a class built only for a known peer is decoded as that client's,
// a class that takes addresses keeps the address.
TEST_F(EndpointPair, WhatAClientSendsOnItsUnreliablePortIsThatClientsOwn) {
    server->AcceptConnections();
    TestClient* client = Join();
    Turn(3);
    ASSERT_TRUE(server->ClientData(1)->mUnreliableRegistered);
    TestMessage first(5);
    ASSERT_TRUE(client->SendUnreliable(&first, kServerNetworkID));
    Turn(3);
    ASSERT_EQ(gTestDeliveries.size(), 1u);
    EXPECT_TRUE(gTestDeliveries[0].hadAddress) << "a class that takes addresses";

    // The old factory is removed first because the new one goes under the same type. Only the
    // server's table changes; the client just sends.
    server->UnregisterMessageType(kTestMessageType);
    server->RegisterMessageType(kTestMessageType, &CreateFromPeerOnly);
    TestMessage second(7);
    ASSERT_TRUE(client->SendUnreliable(&second, kServerNetworkID));
    Turn(3);
    // Only 7 is listed under id 1. The first message, 5, was kept by address and so is not counted
    // as client 1's.
    EXPECT_EQ(Delivered(1), std::vector<std::uint32_t>({7}));
    ASSERT_EQ(gTestDeliveries.size(), 2u);
    EXPECT_FALSE(gTestDeliveries[1].hadAddress);
}

TEST_F(EndpointPair, AnUnreliablePortIsTiedOnlyFromTheClientsMachine) {
    server->AcceptConnections();
    // No turn follows, so the client's own registration cannot reach the server and tie the port
    // before the calls below.
    Join();
    ChannelCapture log(1);
    // Host 3 is not the client's host 1, so the port is refused and the client stays unregistered.
    server->AssociateUnreliablePort(1, QDPAddress(3, kQDPUnreliable, 40));
    EXPECT_FALSE(server->ClientData(1)->mUnreliableRegistered);
    EXPECT_NE(log.Text().find("KQSERVER: Attempt to associate "), std::string::npos);
    EXPECT_NE(log.Text().find(" as the unreliable port for ID 1 address "), std::string::npos);
    // A non-client id changes nothing.
    server->AssociateUnreliablePort(2, QDPAddress(1, kQDPUnreliable, 40));
    EXPECT_FALSE(server->ClientData(2)->mActive);
    // The earlier refusal does not stick: a port on the client's own host is taken afterwards.
    server->AssociateUnreliablePort(1, QDPAddress(1, kQDPUnreliable, 40));
    EXPECT_TRUE(server->ClientData(1)->mUnreliableRegistered);
    EXPECT_EQ(server->ClientData(1)->mUnreliableAddress, QDPAddress(1, kQDPUnreliable, 40));
}

TEST_F(EndpointPair, ClientLagHalvesToTheUnreliablePortOnlyOnceItIsRegistered) {
    server->AcceptConnections();
    TestClient* client = Join();
    // Before registration the lag is set on the server's side alone and no message is queued. The
    // client's 0 below shows that it is not made up for later either.
    server->SetClientLag(1, 101);
    EXPECT_EQ(server->ClientData(1)->mConnection->Lag(), 101);
    EXPECT_EQ(server->ClientData(1)->mConnection->QueuedOutputCount(), 0u);
    Turn(3);
    ASSERT_TRUE(client->UnreliableConnection());
    EXPECT_EQ(client->UnreliableConnection()->Lag(), 0);
    ASSERT_TRUE(server->ClientData(1)->mUnreliableRegistered);
    // The same call now reaches the client's unreliable connection with half the value, rounded
    // down: 101 / 2 = 50.
    server->SetClientLag(1, 101);
    Turn(10);
    EXPECT_EQ(client->UnreliableConnection()->Lag(), 50);
}

TEST_F(EndpointPair, TakeOverKeepsTheClientsUnderTheirIds) {
    server->AcceptConnections();
    Join();
    Join();
    // The result is the server that holds the clients afterwards: the argument when the hand-over
    // succeeds, the called server when it is refused. Here both are the same.
    EXPECT_EQ(server->TakeOver(server.get()), server.get());
    EXPECT_EQ(server->NumClients(), 2);

    auto next = std::make_unique<TestServer>(serverSettings.get());
    EXPECT_EQ(next->TakeOver(server.get()), next.get());  // an active server is refused
    asserts.Clear();
    EXPECT_EQ(server->TakeOver(next.get()), next.get());
    EXPECT_FALSE(server->IsActive());
    EXPECT_EQ(server->NumClients(), 0);
    EXPECT_EQ(next->NumClients(), 2);
    // AcceptConnections was never called on the new server; the accepting state came over with the
    // clients.
    EXPECT_TRUE(next->IsAcceptingConnections());
    EXPECT_EQ(next->hooks.Joined(), "+1 +2");
    // Destroys the emptied server and puts the new one where Turn finds it, so this must come
    // before the turns below.
    server = std::move(next);
    for (int i = 0; i < 2; ++i) {
        TestMessage message(10 + i);
        EXPECT_TRUE(clients[i]->SendReliable(&message, kServerNetworkID));
    }
    Turn(4);
    EXPECT_EQ(Delivered(1), std::vector<std::uint32_t>({10}));
    EXPECT_EQ(Delivered(2), std::vector<std::uint32_t>({11}));
    // A third client still joins the new server.
    EXPECT_EQ(Join()->MachineNetworkID(), 3);
}

TEST_F(EndpointPair, ShutdownEndsTheClientsAndAcceptsNoMore) {
    server->AcceptConnections();
    TestClient* client = Join();
    server->Shutdown();
    EXPECT_FALSE(server->IsActive());
    EXPECT_EQ(server->hooks.Joined(), "+1");  // no hook for a shutdown
    // A shutdown is final: asking to accept again has no effect.
    server->AcceptConnections();
    EXPECT_FALSE(server->IsAcceptingConnections());
    for (int i = 0; i < 500 && client->IsActive(); ++i) Turn();
    // Reads as "+" then "-", each with id -1, the id under which a client sees the server.
    EXPECT_EQ(client->hooks.Joined(), "+-1 --1");
    TestClient* late = AddClient();
    late->ConnectTo(ServerAddress());
    Turn(100);
    EXPECT_FALSE(late->IsConnected());
}

TEST_F(EndpointPair, ClosedInputDropsWhatAClientSendsButKeepsItsOutput) {
    server->AcceptConnections();
    TestClient* client = Join();
    server->CloseClientInput(1);
    TestMessage up(1), down(2);
    // The send still succeeds, since the client is not told that its input was closed. The message
    // is dropped on the server's side.
    EXPECT_TRUE(client->SendReliable(&up, kServerNetworkID));
    EXPECT_TRUE(server->SendReliable(&down, 1));
    Turn(5);
    EXPECT_TRUE(Delivered(1).empty());
    EXPECT_EQ(Delivered(kServerNetworkID), std::vector<std::uint32_t>({2}));
    EXPECT_TRUE(server->IsClient(1));
}

TEST_F(EndpointPair, DisconnectClientEndsTheClientsLinkAsADisconnection) {
    server->AcceptConnections();
    TestClient* client = Join();
    server->DisconnectClient(1);
    // The hook has run before any turn, within DisconnectClient itself, unlike Shutdown, which
    // logs none.
    EXPECT_EQ(server->hooks.Joined(), "+1 -1");
    EXPECT_FALSE(server->IsClient(1));
    KQString text;
    server->DescribeClient(1, &text);
    EXPECT_STREQ(text.CStr(), "Non-Client ID");
    for (int i = 0; i < 500 && client->IsActive(); ++i) Turn();
    EXPECT_EQ(client->hooks.Joined(), "+-1 --1");
    EXPECT_EQ(client->MachineNetworkID(), kUnknownNetworkID);
}

}  // namespace
