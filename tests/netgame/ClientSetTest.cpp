// The joining console's network set with the real network manager and a lobby endpoint
// on loopback: its one connection's states as the host's handshake messages arrive, the
// password's and the entry's time-outs, an assigned id out of range, a repeated connection report, and the
// two ways the link ends (a failed join, a lost game).
#include <gtest/gtest.h>

#include <string>

#include "core/object/KQPrimitives.h"
#include "netgame/NetgameManagerFixture.h"
#include "netgame/endpoints/VokGameEndpoints.h"
#include "netgame/handshake/KQGEHandshakeMessages.h"
#include "netgame/sets/VokNetworkSets.h"
#include "state/IVokStateMgr.h"
#include "transport/address/KQAddressTypes.h"
#include "transport/settings/KQXboxQDPNetworkInfo.h"

namespace {

constexpr std::uint32_t kLobby = IVokStateMgr::MakeGameState(3, kGameStateMode_MultiplayerClient, 25, 0);
constexpr std::uint8_t kHost = 255;

class ClientSetTest : public netgame_test::ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        manager_->SetSystemLinkGame();
        // A host nobody plays: the connection is driven by hand.
        const plat::Ipv4Endpoint nowhere{{{127, 0, 0, 1}}, 47990};
        manager_->SetSelectedHost(KQString("127.0.0.1"), XNKEY{}, KQAddress(kQDPOrderedReliable, kQDPHostReliablePort, nowhere));
        Watch({kMsgID_UserConnectFailed, kMsgID_UserDisconnected, kMsgID_PasswordRequest});
        for (std::uint16_t id : {kMsgID_GameStateRequest, kMsgID_GameStateChanged})
            Local(id, [](KQGameMessage* msg) {
                msg->AddPayloadULong(kLobby);
                msg->AddPayloadULong(0);
            });
        set_ = dynamic_cast<KQGEClientSet*>(manager_->GetNetworkSet());
        ASSERT_NE(set_, nullptr);
        client_ = dynamic_cast<VokSetupClient*>(set_->GetActiveNetwork());
        ASSERT_NE(client_, nullptr);
        ASSERT_TRUE(set_->IsActive());
        Systems(2, 1);  // the host is system 0, this console 1
    }

    // A message of the class as it arrives from the host, processed.
    template <typename Message>
    void Arrives(const Message& sent) {
        KQCommBuffer buffer;
        ASSERT_TRUE(sent.Encode(&buffer));
        KQCommBuffer received;
        received.Set(buffer.Data(), static_cast<std::uint16_t>(buffer.DataSize()), true);
        KQMessage* message = Message::CreateFromCommBuffer(static_cast<std::int8_t>(kHost), nullptr, &received);
        ASSERT_NE(message, nullptr);
        message->Process(nullptr);
        delete message;
    }
    // The host answered the connection and the versions: the client waits for its entry.
    void Connects() {
        client_->HandleConnection(static_cast<std::int8_t>(kHost));
        manager_->SetConnectionState(kHost, kUserConnectState_PendingInfo, KQArray<KQObject*>());
        ASSERT_EQ(set_->GetConnectionState(kHost), kUserConnectState_PendingEntry);
    }
    std::size_t Count(std::uint16_t id) { return SeenOf(id).size(); }
    std::string LogText() const { return log_.Text(); }

    KQGEClientSet* set_ = nullptr;
    VokSetupClient* client_ = nullptr;
};

TEST_F(ClientSetTest, AnUnansweredPasswordRequestTimesOutAsAFailedJoin) {
    Connects();
    const std::uint8_t challenge[kPasswordChallengeSize] = {1, 2, 3};
    Arrives(KQGEPasswordRequestMessage(0, challenge));
    ASSERT_EQ(set_->GetConnectionState(kHost), kUserConnectState_PendingPassword);
    Frame();
    EXPECT_EQ(Count(kMsgID_PasswordRequest), 1u);
    Frame(89000);
    EXPECT_EQ(set_->GetConnectionState(kHost), kUserConnectState_PendingPassword);
    Frame(2000);
    EXPECT_NE(LogText().find("[NETWORKING] Timed out waiting for password validation"), std::string::npos);
    EXPECT_EQ(Count(kMsgID_UserConnectFailed), 1u);
    EXPECT_EQ(Count(kMsgID_UserDisconnected), 0u);
}

// A host that never lets the console in: the join fails after 30 s, and the wait writes its
// trace line once, not every frame.
TEST_F(ClientSetTest, AnEntryTheHostNeverGrantsTimesOutAfterThirtySecondsWithOneLine) {
    Connects();
    for (int frame = 0; frame < 290; ++frame) Frame(100);
    EXPECT_EQ(set_->GetConnectionState(kHost), kUserConnectState_PendingEntry);
    EXPECT_EQ(Count(kMsgID_UserConnectFailed), 0u);
    Frame(2000);
    // The link's close is reported at once, or ends itself after its own time-out.
    for (int frame = 0; frame < 70 && Count(kMsgID_UserConnectFailed) == 0; ++frame) Frame(100);
    EXPECT_EQ(Count(kMsgID_UserConnectFailed), 1u);
    const std::string log = LogText();
    std::size_t traces = 0;
    const std::string trace = "Update() Connection state == kUserConnectState_PendingEntry [4]";
    for (std::size_t at = log.find(trace); at != std::string::npos; at = log.find(trace, at + 1)) ++traces;
    EXPECT_EQ(traces, 2u) << "once in the state, once as it times out:\n" << log;
    EXPECT_NE(log.find("[NETWORKING] Timed out in connection state 4"), std::string::npos) << log;
}

// The host's own id and one past the clients are no system a client can be.
class AssignedIdTest : public ClientSetTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(AssignedIdTest, OutsideTheClientsIsRefused) {
    Connects();
    Arrives(KQGEConnectionAcceptedMessage(GetParam()));
    Frame();
    EXPECT_NE(set_->GetConnectionState(kHost), kUserConnectState_Connected);
    EXPECT_EQ(Count(kMsgID_UserConnectFailed), 1u);
}
INSTANTIATE_TEST_SUITE_P(ClientSet, AssignedIdTest, ::testing::Values(std::uint8_t{0}, std::uint8_t{18}));

TEST_F(ClientSetTest, ASecondConnectionReportOnlyLogs) {
    Connects();
    client_->HandleConnection(static_cast<std::int8_t>(kHost));
    EXPECT_EQ(set_->GetConnectionState(kHost), kUserConnectState_PendingEntry);
    EXPECT_NE(LogText().find("[NETWORKING] Port 255 switched network objects in state 4"), std::string::npos)
        << LogText();
}

TEST_F(ClientSetTest, ALinkLostInTheGameEndsItAsADisconnectionNotAFailedJoin) {
    Connects();
    Arrives(KQGEConnectionAcceptedMessage(3));
    ASSERT_EQ(set_->GetConnectionState(kHost), kUserConnectState_Connected);
    client_->HandleDisconnection(static_cast<std::int8_t>(kHost));
    Frame();
    EXPECT_EQ(Count(kMsgID_UserDisconnected), 1u);
    EXPECT_EQ(Count(kMsgID_UserConnectFailed), 0u);
    EXPECT_EQ(set_->GetConnectionState(kHost), kUserConnectState_Unconnected);
}

}  // namespace
