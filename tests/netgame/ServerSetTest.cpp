// The host's network set with the real network manager and a lobby endpoint on loopback:
// the users' states through the handshake as the joining consoles' messages arrive, the
// refusals with their reasons, the password's time-out, a connected user's departure, the
// hand-over to the action's endpoint and the reset of every user; the client's table.
#include <gtest/gtest.h>

#include <string>

#include "core/object/KQPrimitives.h"
#include "frame/messages/KQMessageSend.h"
#include "netgame/NetgameManagerFixture.h"
#include "netgame/endpoints/VokGameEndpoints.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "netgame/sets/VokNetworkSets.h"
#include "state/IVokStateMgr.h"

namespace {

using netgame_test::FillBuffer;

constexpr std::uint32_t kLobby = IVokStateMgr::MakeGameState(3, kGameStateMode_MultiplayerServer, 25, 0);

class ServerSetTest : public netgame_test::ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        manager_->SetSystemLinkGame();
        Local(kMsgID_GameStateRequest, [](KQGameMessage* msg) {
            msg->AddPayloadULong(kLobby);
            msg->AddPayloadULong(0);
        });
        Local(kMsgID_GameStateChanged, [](KQGameMessage* msg) {
            msg->AddPayloadULong(kLobby);
            msg->AddPayloadULong(0);
        });
        set_ = dynamic_cast<KQGEServerSet*>(manager_->GetNetworkSet());
        ASSERT_NE(set_, nullptr);
        ASSERT_NE(dynamic_cast<VokSetupServer*>(set_->GetActiveNetwork()), nullptr);
    }

    // A message of the class as it arrives from the user, processed.
    template <typename Message>
    void Arrives(const Message& sent, std::uint8_t user) {
        KQCommBuffer buffer;
        ASSERT_TRUE(sent.Encode(&buffer));
        KQCommBuffer received;
        received.Set(buffer.Data(), static_cast<std::uint16_t>(buffer.DataSize()), true);
        KQMessage* message = Message::CreateFromCommBuffer(static_cast<std::int8_t>(user), nullptr, &received);
        ASSERT_NE(message, nullptr);
        message->Process(nullptr);
        delete message;
    }
    // A connection on the user's port, with its client information of that version.
    void Joins(std::uint8_t user, const KQGameVersion& version) {
        manager_->SetConnectionState(user, kUserConnectState_PendingVersion, KQArray<KQObject*>());
        ASSERT_EQ(set_->GetConnectionState(user), kUserConnectState_PendingInfo);
        Arrives(KQGEClientInfoMessage(manager_->GetGameCode(), version, 1, false, nullptr), user);
    }
    std::string LogText() const { return log_.Text(); }

    KQGEServerSet* set_ = nullptr;
    const KQGameVersion kCurrent{2, 7, 'B'};
};

TEST_F(ServerSetTest, TheHostIsConnectedAndAcceptsConnectionsInItsLobby) {
    EXPECT_TRUE(set_->IsConnected(0));
    EXPECT_TRUE(set_->AllowsNewConnections());
    EXPECT_TRUE(static_cast<KQServer*>(set_->GetActiveNetwork())->IsAcceptingConnections());
}

TEST_F(ServerSetTest, AClientOfAnOlderVersionIsRefusedAfterTheVersionsWereSent) {
    Joins(3, KQGameVersion(2, 1, 'A'));
    EXPECT_EQ(set_->GetConnectionState(3), kUserConnectState_BeingRejected);
    EXPECT_EQ(manager_->GetRejectionReason(), kDisconnect_BadClientVersion);
    EXPECT_NE(LogText().find("Network ID: 3 disconnected for having a bad version (Had: 002.01A Required: 002.05A)"),
              std::string::npos)
        << LogText();
}

TEST_F(ServerSetTest, AWrongProofIsRefusedAndAnUnansweredRequestTimesOut) {
    rules_.SetPassword(0, "secret");
    Joins(3, kCurrent);
    Joins(4, kCurrent);
    ASSERT_EQ(set_->GetConnectionState(3), kUserConnectState_PendingPassword);
    Arrives(KQGEPasswordMessage(0, "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"), 3);
    EXPECT_EQ(set_->GetConnectionState(3), kUserConnectState_BeingRejected);
    EXPECT_EQ(manager_->GetRejectionReason(), kDisconnect_BadPassword);
    EXPECT_NE(LogText().find("[NETWORKING] NetworkID 3 REJECTED"), std::string::npos);
    // A second answer finds no challenge out and changes nothing.
    Arrives(KQGEPasswordMessage(0, "anything"), 3);
    EXPECT_EQ(set_->GetConnectionState(3), kUserConnectState_BeingRejected);

    // User 4 waits its 90 s for the password, then is refused as timed out.
    Frame(89000);
    EXPECT_EQ(set_->GetConnectionState(4), kUserConnectState_PendingPassword);
    Frame(2000);
    EXPECT_EQ(set_->GetConnectionState(4), kUserConnectState_BeingRejected);
    EXPECT_NE(LogText().find("[NETWORKING] Timed out in connection state 3"), std::string::npos);
    EXPECT_EQ(LogText().find("secret"), std::string::npos);
}

TEST_F(ServerSetTest, APasswordBeforeTheRequestChangesNothing) {
    rules_.SetPassword(0, "secret");
    manager_->SetConnectionState(5, kUserConnectState_PendingVersion, KQArray<KQObject*>());
    Arrives(KQGEPasswordMessage(0, "anything"), 5);
    EXPECT_EQ(set_->GetConnectionState(5), kUserConnectState_PendingInfo);
    Arrives(KQGEClientInfoMessage(manager_->GetGameCode(), kCurrent, 1, false, nullptr), 5);
    EXPECT_EQ(set_->GetConnectionState(5), kUserConnectState_PendingPassword);
}

TEST_F(ServerSetTest, AConnectedUserWhoseLinkDropsIsGoneInOneStepAndAnnounced) {
    Watch({kMsgID_AddPhysicalSystem, kMsgID_RemovePhysicalSystem});
    Joins(6, kCurrent);
    ASSERT_EQ(set_->GetConnectionState(6), kUserConnectState_PendingEntry);
    VokPlayerInfo* record = VokPlayerInfo::Create();
    record->SetControllerIdx(1);
    KQArray<VokPlayerInfo*> records;
    records.Add(record);
    Arrives(KQGEPlayerInfoMessage(records), 6);
    record->Release();
    ASSERT_EQ(set_->GetConnectionState(6), kUserConnectState_Connected);
    ASSERT_FALSE(SeenOf(kMsgID_AddPhysicalSystem).empty());
    EXPECT_EQ(SeenOf(kMsgID_AddPhysicalSystem).back().payloads, (std::vector<std::string>{"6", "0", "2"}));

    KQInt* reason = KQInt::Create(1);
    KQArray<KQObject*> arguments;
    arguments.Add(reason);
    manager_->SetConnectionState(6, kUserConnectState_Disconnected, arguments);
    reason->Release();
    EXPECT_EQ(set_->GetConnectionState(6), kUserConnectState_Unconnected);
    ASSERT_FALSE(SeenOf(kMsgID_RemovePhysicalSystem).empty());
    EXPECT_EQ(SeenOf(kMsgID_RemovePhysicalSystem).front().payloads[0], "6");
}

// The host's diagnostics name each user by its state, and a connected one by its player.
TEST_F(ServerSetTest, AUserIsDescribedByItsPlayerOnceConnectedAndByItsStateBefore) {
    Systems(1, 0);  // this console hosts: its announcements reach its own table
    KQPlayerIDSet all = rules_.GetPlayerIDSet(kSystemChannel_All, kSystemScope_All);
    all.SetSystemPlayers(6, 0x1);
    rules_.SetPlayerIDSet(kSystemChannel_All, kSystemScope_All, all);
    Joins(6, kCurrent);
    Joins(2, kCurrent);
    VokPlayerInfo* record = VokPlayerInfo::Create();
    record->SetControllerIdx(0);
    record->SetName("Petra");
    KQArray<VokPlayerInfo*> records;
    records.Add(record);
    Arrives(KQGEPlayerInfoMessage(records), 6);
    record->Release();
    ASSERT_EQ(set_->GetConnectionState(6), kUserConnectState_Connected);
    const auto* server = static_cast<const KQServer*>(set_->GetActiveNetwork());
    const struct {
        std::int8_t id;
        const char* text;
    } cases[] = {{6, "Petra"}, {2, "[CONNECTING]"}, {9, "[DISCONNECTING/UNCONNECTED]"},
                 {20, "[DISCONNECTING/UNCONNECTED]"}};
    for (const auto& c : cases) {
        KQString text;
        server->DescribeClient(c.id, &text);
        EXPECT_STREQ(text.CStr(), c.text) << "user " << static_cast<int>(c.id);
    }
}

TEST_F(ServerSetTest, PlayerRecordsOutsideTheEntryOrNoConsoleHoldsAreRefused) {
    Joins(7, kCurrent);
    KQArray<VokPlayerInfo*> twice;
    for (int i = 0; i < 2; ++i) {
        VokPlayerInfo* record = VokPlayerInfo::Create();
        record->SetControllerIdx(1);
        twice.Add(record);
    }
    Arrives(KQGEPlayerInfoMessage(twice), 7);
    EXPECT_EQ(set_->GetConnectionState(7), kUserConnectState_BeingRejected);
    // A user still in its information step cannot enter with records.
    manager_->SetConnectionState(8, kUserConnectState_PendingVersion, KQArray<KQObject*>());
    KQArray<VokPlayerInfo*> one;
    one.Add(twice[0]);
    Arrives(KQGEPlayerInfoMessage(one), 8);
    EXPECT_EQ(set_->GetConnectionState(8), kUserConnectState_PendingInfo);
    for (std::uint32_t i = 0; i < twice.Size(); ++i) twice[i]->Release();
}

TEST_F(ServerSetTest, AnIllegalChangeIsRevertedAndTheUserDisconnected) {
    manager_->SetConnectionState(9, kUserConnectState_PendingVersion, KQArray<KQObject*>());
    manager_->SetConnectionState(9, kUserConnectState_Connected, KQArray<KQObject*>());
    EXPECT_NE(LogText().find("[NETWORKING] Illegal connection state change from 2 to kUserConnectState_Connected on port 9"),
              std::string::npos)
        << LogText();
    EXPECT_EQ(set_->GetConnectionState(9), kUserConnectState_BeingRejected);
}

TEST_F(ServerSetTest, AResetRefusesEveryUserAndForgetsThem) {
    manager_->SetConnectionState(3, kUserConnectState_PendingVersion, KQArray<KQObject*>());
    set_->Reset();
    EXPECT_EQ(manager_->GetRejectionReason(), kDisconnect_Ejected);
    EXPECT_EQ(set_->GetConnectionState(3), kUserConnectState_Unconnected);
    EXPECT_EQ(set_->GetConnectionState(0), kUserConnectState_Unconnected);
    EXPECT_EQ(set_->GetConnectionStateTime(3), 0.0f);
}

TEST_F(ServerSetTest, TheActionScreenTakesOverTheConnectionsAndTheLobbyGoesAtTheNextUpdate) {
    Watch({kMsgID_ActionServerSuccess});
    Joins(3, kCurrent);
    KQGameNetwork* lobby = set_->GetActiveNetwork();
    const std::uint32_t loading = IVokStateMgr::MakeGameState(6, kGameStateMode_MultiplayerServer, 29, 0);
    const std::uint32_t action = IVokStateMgr::MakeGameState(6, kGameStateMode_MultiplayerServer, 30, 0);
    EXPECT_FALSE(set_->SetGameState(static_cast<std::int32_t>(loading)));
    EXPECT_EQ(set_->GetActiveNetwork(), lobby) << "a screen without an endpoint keeps the last";
    EXPECT_TRUE(set_->SetGameState(static_cast<std::int32_t>(action)));
    EXPECT_NE(dynamic_cast<VokActionServer*>(set_->GetActiveNetwork()), nullptr);
    EXPECT_EQ(set_->GetRetiredNetwork(), lobby);
    EXPECT_EQ(SeenOf(kMsgID_ActionServerSuccess).size(), 1u);
    set_->Update();
    EXPECT_EQ(set_->GetRetiredNetwork(), nullptr);
    EXPECT_EQ(set_->GetConnectionState(3), kUserConnectState_PendingEntry);
    // The same word again: one warning, no switch.
    EXPECT_FALSE(set_->SetGameState(static_cast<std::int32_t>(action)));
    EXPECT_NE(LogText().find("KQGENetworkSet::SetGameState() [WARNING] duplicate game state: "), std::string::npos);
}

// What arrives between the request for a screen with an endpoint of its own and the change
// (posted for the next bus update) waits on the connections for that endpoint, which knows
// the screen's classes; the endpoint that goes would drop them.
TEST_F(ServerSetTest, ARequestForTheActionHoldsWhatArrivesUntilItsEndpointTakesOver) {
    Joins(3, kCurrent);
    KQGameNetwork* lobby = set_->GetActiveNetwork();
    const std::uint32_t loading = IVokStateMgr::MakeGameState(6, kGameStateMode_MultiplayerServer, 29, 0);
    const std::uint32_t action = IVokStateMgr::MakeGameState(6, kGameStateMode_MultiplayerServer, 30, 0);
    auto request = [&](std::uint16_t id, std::uint32_t word, std::uint32_t previous) {
        Local(id, [&](KQGameMessage* msg) {
            msg->AddPayloadULong(word);
            msg->AddPayloadULong(previous);
        });
    };
    request(kMsgID_GameStateRequest, loading, kLobby);
    EXPECT_FALSE(lobby->IsMessageProcessingPaused()) << "a screen without an endpoint switches nothing";
    request(kMsgID_GameStateChanged, loading, kLobby);
    request(kMsgID_GameStateRequest, action, loading);
    EXPECT_TRUE(lobby->IsMessageProcessingPaused());
    request(kMsgID_GameStateChanged, action, loading);
    KQGameNetwork* actionEndpoint = set_->GetActiveNetwork();
    ASSERT_NE(dynamic_cast<VokActionServer*>(actionEndpoint), nullptr);
    EXPECT_FALSE(actionEndpoint->IsMessageProcessingPaused());
    EXPECT_EQ(set_->GetConnectionState(3), kUserConnectState_PendingEntry) << "the connection went over";
}

// Split screen: the host's consoles share one machine, so its set opens no port and lets no
// remote user in, while its own players are connected.
using SplitScreenSetTest = netgame_test::ManagerTest;

TEST_F(SplitScreenSetTest, AHostOpensNoPortAndRefusesARemoteUserWithGameInProgress) {
    // A game on one machine makes no set of the manager's own; the set is driven here.
    ASSERT_TRUE(manager_->IsGameLocal());
    VokServerSet set;
    set.Initialize();
    ASSERT_TRUE(set.SetGameState(static_cast<std::int32_t>(
        IVokStateMgr::MakeGameState(3, kGameStateMode_MultiplayerServer, 27, 0))));
    auto* endpoint = dynamic_cast<LocalSplitScreen*>(set.GetActiveNetwork());
    ASSERT_NE(endpoint, nullptr);
    EXPECT_FALSE(endpoint->IsAcceptingConnections());
    EXPECT_FALSE(set.AllowsNewConnections());

    // A remote user that got as far as its entry is refused at Connected.
    set.SetConnectionState(4, kUserConnectState_PendingVersion, KQArray<KQObject*>());
    set.SetConnectionState(4, kUserConnectState_PendingInfo, KQArray<KQObject*>());
    set.SetConnectionState(4, kUserConnectState_PendingEntry, KQArray<KQObject*>());
    ASSERT_EQ(set.GetConnectionState(4), kUserConnectState_PendingEntry);
    set.SetConnectionState(4, kUserConnectState_Connected, KQArray<KQObject*>());
    // Its entry stands and the refusal goes to the manager's disconnection (reason 5, which
    // the manager's own set would carry out).
    EXPECT_EQ(set.GetConnectionState(4), kUserConnectState_PendingEntry);
    set.Shutdown();
}

// The client's table: the lobby and the action, with their messages; nothing for a review.
TEST(ClientSet, TheTableHasTheLobbyAndTheActionOnly) {
    VokClientSet set;
    set.RegisterTransitions();
    std::int32_t index = -1;
    ASSERT_TRUE(set.GetTransition(kGameStateMode_MultiplayerClient, 25, index));
    EXPECT_EQ(set.GetTransitionAt(index).mSuccessMsgID, kMsgID_SetupClientSuccess);
    EXPECT_EQ(set.GetTransitionAt(index).mFailureMsgID, kMsgID_SetupClientFailure);
    ASSERT_TRUE(set.GetTransition(kGameStateMode_MultiplayerClient, 30, index));
    EXPECT_EQ(set.GetTransitionAt(index).mSuccessMsgID, kMsgID_ActionClientSuccess);
    EXPECT_FALSE(set.GetTransition(kGameStateMode_MultiplayerClient, 28, index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set.GetTransitionCount(), 2);
}

}  // namespace
