// Sides for the players of a multiplayer lobby and the TOE built from them: random and
// balanced assignment, co-operative games with observers, the serving console's own player,
// and the companies of team, solo and co-operative games.
#include <gtest/gtest.h>

#include <memory>

#include "data/map/TOEFile.h"
#include "state/IVokNetworkMgr.h"
#include "simulation/SetupFixture.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"

namespace simulation_test {
namespace {

// The lobby's player slots; a side sent to a player is written into its record, as the
// state manager of each console does.
class LobbyNetwork : public IVokNetworkMgr {
public:
    // Remote sends are dropped, so nothing leaves the process; the lobby learns of sides and
    // observers only through the handlers that SetUp registers.
    void SendRemote(KQGameMessage*, bool) override {}
    // An empty lobby gives -1, so a loop that runs up to and including this index does nothing.
    std::int32_t GetLastPlayerIndex() const override { return static_cast<std::int32_t>(mPlayers.size()) - 1; }
    // Null has two causes: an index outside the list, or a slot that holds no player. Callers have
    // to check for it either way.
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        return index >= 0 && index < static_cast<std::int32_t>(mPlayers.size()) ? mPlayers[index].get() : nullptr;
    }
    // Empty slots are skipped, and null comes back when nobody has the id.
    VokPlayerInfo* ByID(std::uint8_t id) const {
        for (const auto& player : mPlayers)
            if (player && player->GetPlayerID() == id) return player.get();
        return nullptr;
    }
    // Payload 0 is the player's id and payload 1 the side. The side is noted before the player is
    // looked up, so mSides counts every message received, even one whose id matches nobody.
    void OnTeam(KQGameMessage* msg) {
        mSides.push_back(msg->GetPayloadInt(1));
        if (VokPlayerInfo* player = ByID(msg->GetPayloadUChar(0))) player->SetSquad(msg->GetPayloadInt(1));
    }
    // Only the id is noted; the player's record stays as it was.
    void OnObserver(KQGameMessage* msg) { mObservers.push_back(msg->GetPayloadUChar(0)); }
    // The lobby owns the records. Pointers handed out by GetPlayerInfoAt and ByID dangle once this
    // list is cleared.
    std::vector<std::unique_ptr<VokPlayerInfo>> mPlayers;
    // Sides in order of arrival, including the 2 that takes a side away. They pile up over several
    // assignments, so a test that assigns twice clears the list in between or reckons with the
    // sum.
    std::vector<std::int32_t> mSides;
    std::vector<std::uint8_t> mObservers;
};

class TeamAssignmentTest : public SetupTest {
protected:
    // The base fixture is set up first here and torn down last in TearDown, so the lobby is
    // plugged in only while the base stands.
    void SetUp() override {
        SetupTest::SetUp();
        // The sender is global while lobby_ dies with the fixture, so the one it replaces is kept
        // for TearDown to put back.
        previousSender_ = IKQRemoteSender::Set(&lobby_);
        KQGameMessageHandler<LobbyNetwork>::Register(&lobby_, kMsgID_MPTeamAssignment, &LobbyNetwork::OnTeam);
        KQGameMessageHandler<LobbyNetwork>::Register(&lobby_, kMsgID_ObserverModeAssignment, &LobbyNetwork::OnObserver);
        state_.mGameDescription = &info_;
        state_.SetGameState(kGameStatePhase_PostShell, kGameStateMode_MultiplayerServer);
        // Index 0 is the blue side and 1 the gold one; the names come back as the model sets of
        // the actors in the TOE.
        info_.SetTeamCMSFile(0, KQString("blue_cms"));
        info_.SetTeamCMSFile(1, KQString("gold_cms"));
        // This name returns as the company "_Dawn" in the TOE of configuration 5.
        info_.SetGameName(KQString("Dawn"));
    }
    // Handlers, game description and sender all point into this fixture, so each is detached while
    // lobby_ and info_ still exist.
    void TearDown() override {
        mgr_->UnregisterProcessor(kMsgID_MPTeamAssignment, &lobby_);
        mgr_->UnregisterProcessor(kMsgID_ObserverModeAssignment, &lobby_);
        state_.mGameDescription = nullptr;
        IKQRemoteSender::Set(previousSender_);
        SetupTest::TearDown();
    }
    // Players on systems 1, 2, ... with these squads (2: none); a gap where null.
    void Players(std::initializer_list<int> squads) {
        // Numbering restarts at 1 on each call, so a second lobby in the same test needs mPlayers
        // cleared first, or system numbers and names would repeat.
        KQSystemIDValue system = 1;
        for (int squad : squads) {
            auto player = std::make_unique<VokPlayerInfo>();
            player->SetSystemID(system++);
            player->SetControllerIdx(0);
            // The counter has already moved on in SetSystemID, hence the minus one: the player on
            // system 1 is "P1".
            player->SetName((std::string("P") + std::to_string(system - 1)).c_str());
            player->SetSquad(squad);
            lobby_.mPlayers.push_back(std::move(player));
        }
    }
    // The message carries no payload, so the configuration has to be in info_ before it is
    // delivered.
    void Send(std::int32_t config) {
        info_.SetLobbyConfig(config);
        Deliver(KQGameMessage::Create(kMsgID_CreateMPToe));
    }
    // Names come in the order of the setup data, so comparing the list checks number, order and
    // spelling of the companies at once.
    std::vector<std::string> Companies() {
        std::vector<std::string> names;
        const SetupFileData& setup = data_.mTOE.GetSetupData();
        for (std::uint32_t i = 0; i < setup.GetNumCompanies(); ++i) names.push_back(setup.GetCompany(i).mName.CStr());
        return names;
    }

    LobbyNetwork lobby_;
    VokGameInfo info_;

private:
    IKQRemoteSender* previousSender_ = nullptr;
};

// Only the sequence of sides is compared, not who received which. With five players and both sides
// empty, the counts run 1-0, 1-1, 2-1, 2-2, 3-2, which gives 0, 1, 0, 1, 0.
TEST_F(TeamAssignmentTest, NobodyWithATeamIsAssignedAtRandomAlternatingSides) {
    Players({2, 2, 2, 2, 2});
    sim_->CompleteTeamAssignment();
    info_.SetLobbyConfig(4);
    EXPECT_EQ(lobby_.mSides.size(), 5u) << "assigned in the configuration before: all blue";
    lobby_.mSides.clear();
    // The first pass wrote a side into every record through OnTeam. Without going back to 2 nobody
    // would be left to assign in the second pass.
    for (auto& player : lobby_.mPlayers) player->SetSquad(2);
    sim_->CompleteTeamAssignment();
    EXPECT_EQ(lobby_.mSides, (std::vector<std::int32_t>{0, 1, 0, 1, 0}));
    EXPECT_EQ(sim_->CountUnassignedPlayers(), 0u);
    EXPECT_TRUE(Logged("CompleteTeamAssignment: mNumUnassignedPlayers is 0"));
}

// Blue starts with two and gold with one. The first newcomer makes it 2-2 with side 1, the tie
// sends the second to side 0 for 3-2, and the third evens it with side 1. Players already placed
// get no message, so three sides are expected, not six.
TEST_F(TeamAssignmentTest, NewcomersJoinTheSmallerSideWithTiesToBlue) {
    Players({0, 0, 1, 2, 2, 2});
    info_.SetLobbyConfig(4);
    sim_->CompleteTeamAssignment();
    EXPECT_EQ(lobby_.mSides, (std::vector<std::int32_t>{1, 0, 1}));
}

TEST_F(TeamAssignmentTest, ACoopGameTakesFourBluePlayersAndTheRestWatch) {
    Players({2, 2, 2, 2, 2, 2});
    info_.SetLobbyConfig(2);
    sim_->CompleteTeamAssignment();
    EXPECT_EQ(lobby_.mSides, (std::vector<std::int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(lobby_.mObservers.size(), 2u);
    // Which two of the six end up watching is not fixed, so they are looked up by the ids the
    // messages named.
    for (std::uint8_t id : lobby_.mObservers) EXPECT_FALSE(lobby_.ByID(id)->IsFlagSet(kPlayerFlag_Assigned));
}

// A co-operative game has only the blue squad: a player who joined the running game and
// waited for the next round joins it and has his soldier; a squad of four leaves him to watch.
TEST_F(TeamAssignmentTest, ACoopNewcomerJoinsTheBlueSquadWhileItHasRoom) {
    // Two of the four blue places are taken, so the third player gets side 0 and is the only one
    // to be sent a message.
    Players({0, 0, 2});
    Send(2);
    EXPECT_EQ(lobby_.mSides, (std::vector<std::int32_t>{0}));
    EXPECT_TRUE(lobby_.mObservers.empty());
    const SetupFileData& setup = data_.mTOE.GetSetupData();
    ASSERT_EQ(setup.GetNumActors(), 3u);
    EXPECT_STREQ(setup.GetActor(2).mName.CStr(), "_P3");
    // Owner 3 equals the system number that Players gave the third player.
    EXPECT_EQ(setup.GetActor(2).mOwner, 3);

    // Players numbers from 1 again, so the old lobby has to go. mObservers needs no clearing, as
    // it was just found empty.
    lobby_.mPlayers.clear();
    lobby_.mSides.clear();
    // Four blue players fill the squad. The fifth gets an observer message in place of a side, and
    // the new TOE holds four soldiers, so it replaces the three of the first lobby and does not
    // add to them.
    Players({0, 0, 0, 0, 2});
    Send(5);
    EXPECT_TRUE(lobby_.mSides.empty());
    EXPECT_EQ(lobby_.mObservers, (std::vector<std::uint8_t>{lobby_.mPlayers[4]->GetPlayerID()}));
    EXPECT_EQ(data_.mTOE.GetSetupData().GetNumActors(), 4u);
}

// The newcomers sit in slots 4 to 6. A search that stopped after as many slots as there are
// unassigned players, three, would see only slots 0 to 2 and miss them all.
TEST_F(TeamAssignmentTest, UnassignedPlayersInHigherSlotsGetASideToo) {
    // Four players already placed in the low slots, three newcomers above them.
    Players({0, 1, 0, 1, 2, 2, 2});
    info_.SetLobbyConfig(4);
    for (int i = 0; i < 4; ++i) lobby_.mPlayers[static_cast<std::size_t>(i)]->SetStartedAsObserver(false);
    sim_->CompleteTeamAssignment();
    for (const auto& player : lobby_.mPlayers) EXPECT_TRUE(player->IsFlagSet(kPlayerFlag_Assigned));
}

TEST_F(TeamAssignmentTest, TheServingConsolesOwnPlayerIsNeverAssigned) {
    Players({2, 2});
    // Players named this one "P1" before its system number changed, so the remaining soldier is
    // still "_P2".
    lobby_.mPlayers[0]->SetSystemID(0);  // this console
    state_.SetLaunchFlags(kLaunchFlag_AutoServe);
    Send(4);
    EXPECT_FALSE(lobby_.mPlayers[0]->IsFlagSet(kPlayerFlag_Assigned));
    EXPECT_TRUE(lobby_.mPlayers[1]->IsFlagSet(kPlayerFlag_Assigned));
    // The count is asserted first because actor 0 is read right after; the serving console's
    // player must not have a soldier either.
    ASSERT_EQ(data_.mTOE.GetSetupData().GetNumActors(), 1u);
    EXPECT_STREQ(data_.mTOE.GetSetupData().GetActor(0).mName.CStr(), "_P2");
}

TEST_F(TeamAssignmentTest, TheTOEOfEachLobby) {
    // With everybody on blue the gold side is empty. It gets no company, only the log line about
    // its platoon.
    Players({0, 0, 0});
    Send(4);
    EXPECT_EQ(Companies(), (std::vector<std::string>{"_Blue Team"}));
    EXPECT_TRUE(Logged("CreateTeamTOEFiles: Nobody on _Platoon1"));
    const SetupFileData& team = data_.mTOE.GetSetupData();
    ASSERT_EQ(team.GetNumActors(), 3u);
    EXPECT_STREQ(team.GetActor(0).mCharacterModelSet.CStr(), "blue_cms");
    EXPECT_EQ(team.GetActor(2).mOwner, 3);
    EXPECT_STREQ(team.GetPlatoon(0).mName.CStr(), "_Platoon0");
    EXPECT_TRUE(data_.mTOE.IsLoaded());
    // Every entry has an editor id of its own.
    EXPECT_NE(team.GetTeam(0).mVeskId, team.GetActor(2).mVeskId);

    // Configuration 3 is the solo game: each player has a company of his own, named after him.
    Send(3);
    EXPECT_EQ(Companies(), (std::vector<std::string>{"_P1's Company", "_P2's Company", "_P3's Company"}));
    EXPECT_STREQ(data_.mTOE.GetSetupData().GetActor(1).mCharacterModelSet.CStr(), "blue_cms")
        << "blue and solo games share one character set";

    // Configuration 5 puts the same players into one company named after the game, and its platoon
    // is numbered 1 where the blue team's was 0.
    Send(5);
    EXPECT_EQ(Companies(), (std::vector<std::string>{"_Dawn"}));
    EXPECT_STREQ(data_.mTOE.GetSetupData().GetPlatoon(0).mName.CStr(), "_Platoon1");

    // An unknown configuration is expected to be reported in the log.
    Send(9);
    EXPECT_TRUE(Logged("HandleCreateMPToe - Invalid lobby configuration"));
}

// The four players first get side 2 each, which takes them out of their squads, and then a new
// side each: 4 + 4 = 8 messages.
TEST_F(TeamAssignmentTest, RandomTeamsResetEverySquadFirst) {
    Players({0, 0, 1, 1});
    info_.SetRandomTeams(true);
    Send(4);
    // Fewer than four entries would put begin() + 4 past the end of the list, so the test stops
    // here in that case.
    ASSERT_GE(lobby_.mSides.size(), 4u);
    EXPECT_EQ(std::vector<std::int32_t>(lobby_.mSides.begin(), lobby_.mSides.begin() + 4),
              (std::vector<std::int32_t>{2, 2, 2, 2}));
    EXPECT_EQ(lobby_.mSides.size(), 8u);
}

// Each row gives a state word, the messages expected in their order, and the requests made of the
// state manager. The word travels in the message, so the fixture's own state need not change
// between rows.
TEST_F(TeamAssignmentTest, TheMasterSyncTableSwitchesEachStateItsWay) {
    using S = IVokStateMgr;
    constexpr std::uint8_t kMenu = kGameStateScreen_ActionMenu;
    const struct {
        std::uint32_t word;
        std::vector<std::uint16_t> sent;
        // The default lets rows that ask nothing of the state leave this out.
        std::vector<std::string> state = {};  // the pushes and synchronisations asked of the state
    } cases[] = {
        {S::MakeGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, kMenu, kGameStateStatus_Loading),
         {kMsgID_LoadMissionComplete}},
        {S::MakeGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer, kMenu, kGameStateStatus_Running),
         {kMsgID_ChangeGameStates, kMsgID_ActivateUpdates, kMsgID_GameStarting}},
        {S::MakeGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer, kMenu, kGameStateStatus_Loading),
         {kMsgID_MasterSyncObjects, kMsgID_ChangeGameStates, kMsgID_LoadMissionComplete},
         {"sync 1 pst"}},
        {S::MakeGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer, kMenu, kGameStateStatus_Running),
         {kMsgID_ActivateUpdates, kMsgID_IgnoreInput, kMsgID_DisplayMessageBox, kMsgID_GameStarting}},
        {S::MakeGameState(kGameStatePhase_PostShell, kGameStateMode_MultiplayerServer, kMenu, 0),
         {kMsgID_ChangeGameStates, kMsgID_ResetMPSetup},
         {"push", "sync 1 ps"}},
        {S::MakeGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient, kMenu, kGameStateStatus_Running), {}},
    };
    // The end of the load that the loading rows post has its own handler and test; here
    // only what the synchronisation itself sends counts.
    mgr_->UnregisterProcessor(kMsgID_LoadMissionComplete, sim_);
    for (const auto& c : cases) {
        // Listening starts anew for each row, so the ids compared below belong to this row alone.
        tap_.Listen({kMsgID_LoadMissionComplete, kMsgID_ChangeGameStates, kMsgID_ActivateUpdates, kMsgID_GameStarting,
                     kMsgID_MasterSyncObjects, kMsgID_IgnoreInput, kMsgID_DisplayMessageBox, kMsgID_ResetMPSetup});
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_MasterSynchEnd);
        msg->AddPayload(0);
        msg->AddPayloadULong(c.word);
        msg->AddPayloadInt64(0);
        Deliver(msg);
        mgr_->Update();  // the posted messages
        EXPECT_EQ(tap_.IDs(), c.sent) << std::hex << c.word;
        EXPECT_EQ(state_.mStateRequests, c.state) << std::hex << c.word;
        // Requests are gathered in the shared state, so they are cleared here or the next row
        // would see them too.
        state_.mStateRequests.clear();
        tap_.Stop();
        tap_.Release();
    }
    // From a console that is not the master: nothing.
    tap_.Listen({kMsgID_LoadMissionComplete});
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_MasterSynchEnd);
    msg->AddPayload(0);
    msg->AddPayloadULong(cases[0].word);
    // The word is that of the first row, which did send kMsgID_LoadMissionComplete when it came
    // from the master. Sender 2 is therefore what makes the difference.
    Deliver(msg, 2);
    mgr_->Update();
    EXPECT_TRUE(tap_.IDs().empty());
}

}  // namespace
}  // namespace simulation_test
