// The avatar hand-over across a host and a client, the senders each step accepts, observing
// within a company, the order of the team-member switch, one respawn request per death and
// the actor count.
#include <gtest/gtest.h>

#include "frame/messages/KQMessageIDs.h"
#include "sim/payloads/AssignControlAvatarData.h"
#include "simulation/avatars/AvatarsTestFixture.h"
#include "state/IVokStateMgr.h"

namespace simulation_test {
namespace {

// Player 0 of the client (system 1) controls soldier 1; soldier 2 of its squad is the AI's.
class HandOverTest : public AvatarTest {
protected:
    // The base SetUp comes first because it installs the roster, the network and the soldier class
    // used here. The fixture ends as the client, looking through soldier 1, and clears the network
    // last so that tests see only messages they cause themselves.
    void SetUp() override {
        AvatarTest::SetUp();
        roster_.mTeams[0] = {{KQString("_Alpha"), {{1, true}}}, {KQString("_Bravo"), {{2, true}}}};
        // Unit's numbers have to match the roster's indexes: company 0, team 0, member 0 is where
        // mTeams[0] lists id 1, and team 1, member 0 is where it lists id 2.
        Soldier(1, 1).Unit(0, 0, 0).Player(0);
        Soldier(2, 0).Unit(0, 1, 0);
        BeSystem(1);
        View(Avatar());
        net_.Clear();
    }
    AvatarSoldier& Avatar() { return *dynamic_cast<AvatarSoldier*>(objects_->GetGameObject(1)); }
    AvatarSoldier& Squaddie() { return *dynamic_cast<AvatarSoldier*>(objects_->GetGameObject(2)); }
    // The player byte joins system and controller. System 2 with controller 1 gives 66, which is 1
    // * 64 + 2, so for controller 0 the byte equals the system number.
    static constexpr std::uint8_t kClientPlayer = 1;  // system 1, controller 0
};

// With the scripts' avatar switch off, the host ignores a request; on again, it assigns.
TEST_F(HandOverTest, TheHostIgnoresRequestsWhileSwitchingIsOff) {
    Switch(kMsgID_FollowNextTeamMember, 1);
    KQGameMessage* request = net_.Last(kMsgID_RequestControlAvatar);
    ASSERT_NE(request, nullptr);
    // The test holds its own reference because it delivers the request twice. Cross writes the
    // message out and delivers a fresh copy, so the original can be sent again unchanged.
    request->AddRef();
    BeSystem(0);
    sim_->SetAvatarSwitchEnabled(false);
    Cross(request, 1);
    EXPECT_EQ(net_.Last(kMsgID_AssignControlAvatar), nullptr);
    EXPECT_EQ(Squaddie().GetOwner(), 0);
    sim_->SetAvatarSwitchEnabled(true);
    Cross(request, 1);
    EXPECT_NE(net_.Last(kMsgID_AssignControlAvatar), nullptr);
    EXPECT_EQ(Squaddie().GetOwner(), 1);
    request->Release();
}

// Both systems are played on one set of soldiers, so what the host changes is already in place
// when the client's turn comes. BeSystem has to precede each Cross, since it decides which role
// handles the message.
TEST_F(HandOverTest, ASwitchHandsTheNextSoldierToTheClientsPlayerInFourSteps) {
    // Night vision is set on the new soldier only, so the toggles counted at the end must come
    // from its state and not from the old avatar's.
    Squaddie().mNightVision = true;
    received_.Listen({kMsgID_FollowHuman, kMsgID_ToggleNightVision});
    // 27 on the client: the request (21) goes to the host.
    Switch(kMsgID_FollowNextTeamMember, 1);
    KQGameMessage* request = net_.Last(kMsgID_RequestControlAvatar);
    ASSERT_NE(request, nullptr);
    // The request carries the asking player, then the soldier wanted, then the soldier given up.
    // The hand-made requests in the later tests keep this order.
    EXPECT_EQ(request->GetPayloadUChar(0), kClientPlayer);
    EXPECT_EQ(request->GetPayloadUInt(1), 2u);
    EXPECT_EQ(request->GetPayloadUInt(2), 1u);

    // The host assigns (22) to every system, itself included.
    BeSystem(0);
    Cross(request, 1);
    KQGameMessage* assign = net_.Last(kMsgID_AssignControlAvatar);
    ASSERT_NE(assign, nullptr);
    EXPECT_EQ(Squaddie().GetOwner(), 1);
    EXPECT_FALSE(Squaddie().IsAIControlled());
    EXPECT_EQ(Avatar().GetOwner(), 0) << "the old avatar goes to the host's AI";
    EXPECT_TRUE(Avatar().IsAIControlled());
    EXPECT_TRUE(avatars_.mAvatars.empty()) << "the host does not confirm a client's avatar";

    // The client applies it, confirms locally (23) and its view follows (24).
    BeSystem(1);
    Cross(assign, 0);
    EXPECT_EQ(avatars_.mAvatars, std::vector<std::uint32_t>{2});
    // The same soldier object went through the host's pass and the client's pass, so a count of 1
    // means that only one of the two reset its control state.
    EXPECT_EQ(Squaddie().mResets, 1);
    const auto follows = received_.Of(kMsgID_FollowHuman);
    // This has to be a fatal check, because the next lines index the first element and an empty
    // list would be read out of bounds.
    ASSERT_EQ(follows.size(), 1u);
    EXPECT_EQ(follows[0]->GetPayloadULong(0), 2u);
    EXPECT_TRUE(follows[0]->GetDestination().IncludesPlayer(KQPlayerID(kClientPlayer)));
    // One listener hears the messages delivered in either role, which is why the host's toggle and
    // the client's add up to 2.
    EXPECT_EQ(received_.Of(kMsgID_ToggleNightVision).size(), 2u) << "once on each system, the new soldier's";
}

// The host sets both names while it assigns: the soldier taken over shows the player's name, and
// the one given up goes back to its actor's name.
TEST_F(HandOverTest, InAMultiplayerGameTheSoldiersTakeThePlayersAndTheActorsNames) {
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    VokPlayerInfo player;
    player.SetName("Rook");
    // The network keeps a bare pointer to this local object, so the map is emptied at the end of
    // the test, before the object dies and while the network is still installed.
    net_.mPlayers[kClientPlayer] = &player;
    Avatar().SetActorName(KQString("Sgt Vale"));
    Switch(kMsgID_FollowNextTeamMember, 1);
    KQGameMessage* request = net_.Last(kMsgID_RequestControlAvatar);
    ASSERT_NE(request, nullptr);
    BeSystem(0);
    Cross(request, 1);
    // Narrowing each character by a cast is enough for the plain ASCII names used here; other text
    // would be cut to its low byte.
    const auto name = [](const KQUnicodeString& text) {
        std::string narrow;
        for (std::uint32_t i = 0; i < text.Length(); ++i) narrow += static_cast<char>(text.CStr()[i]);
        return narrow;
    };
    EXPECT_EQ(name(Squaddie().mName), "Rook");
    EXPECT_EQ(name(Avatar().mName), "Sgt Vale") << "the old soldier's own name back";
    net_.mPlayers.clear();
}

TEST_F(HandOverTest, EachStepRefusesTheWrongSender) {
    // 21 for the client's player from the other client, and 21 naming a soldier the player
    // does not control, change nothing.
    BeSystem(0);
    // Builds the request by hand so that the sender can differ from the system in the player byte.
    // The casts pick the payload types, one unsigned char and two unsigned ints, that the handler
    // reads back.
    const auto request = [&](std::uint32_t newID, std::uint32_t oldID, KQSystemIDValue from) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_RequestControlAvatar);
        msg->AddPayload(static_cast<unsigned char>(kClientPlayer));
        msg->AddPayload(static_cast<unsigned int>(newID));
        msg->AddPayload(static_cast<unsigned int>(oldID));
        Deliver(msg, from);
    };
    // Player byte 1 belongs to system 1, but this copy comes from system 2. The ids themselves are
    // the ones a good request would carry, so only the sender can be the reason for refusal.
    request(2, 1, 2);
    // Here the sender is right, but the soldier to be given up is 2, which the AI controls.
    request(1, 2, 1);
    Soldier(3, 2).Unit(0, 1, 1).Player(0);
    request(3, 1, 1);  // soldier 3 is another player's already
    // One check covers all three requests, since the network would still hold an assignment made
    // for any of them.
    EXPECT_EQ(net_.Last(kMsgID_AssignControlAvatar), nullptr);
    EXPECT_TRUE(Squaddie().IsAIControlled());
    EXPECT_NE(log_.Text().find("dropped"), std::string::npos);

    // 22 from a client is dropped; 22 naming a soldier this system lacks stops whole.
    BeSystem(1);
    // The assignment carries its ids in a record object, unlike the request with its plain
    // numbers.
    const auto assign = [&](std::int32_t newID, std::int32_t oldID, KQSystemIDValue from) {
        AssignControlAvatarData* record = AssignControlAvatarData::Create();
        record->SetAvatarPlayerID(kClientPlayer);
        record->SetNewID(newID);
        record->SetOldID(oldID);
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_AssignControlAvatar);
        msg->AddPayload(static_cast<KQObject*>(record));
        // Drops the reference that came from Create; from here on the message carries the record.
        record->Release();
        Deliver(msg, from);
    };
    // Only the host, system 0, may assign, so the same record from system 2 has no effect.
    assign(2, 1, 2);
    // Soldier 2 exists but 9 was never made. Soldier 2 staying with the AI shows that a missing
    // old soldier stops the change before the new one is touched.
    assign(2, 9, 0);
    EXPECT_TRUE(Squaddie().IsAIControlled());
    EXPECT_FALSE(Avatar().IsAIControlled());
    EXPECT_TRUE(avatars_.mAvatars.empty());
    // Without its record the assignment is refused with its line.
    KQGameMessage* bare = KQGameMessage::Create(kMsgID_AssignControlAvatar);
    // A number sits where the record belongs, so the handler meets a payload of the wrong kind and
    // not an empty message.
    bare->AddPayload(7u);
    Deliver(bare, 0);
    EXPECT_NE(log_.Text().find("No AssignCOntrolAvatarData found"), std::string::npos);
}

TEST_F(HandOverTest, AnIgnoredSwitchOrAnUnswitchableHostSendsNothing) {
    // The last argument is the ignore flag in the switch message. SetUp left the network empty, so
    // an empty id list means that nothing at all was sent.
    Switch(kMsgID_FollowNextTeamMember, 1, true);
    EXPECT_TRUE(net_.IDs().empty());
    // The host turns requests off while it cannot switch.
    sim_->SetAvatarMessages(false);
    Switch(kMsgID_FollowNextTeamMember, 1);
    BeSystem(0);
    // Forgets what was sent in the client's role, so that the check below sees only the host's
    // answer to the request built by hand.
    net_.Clear();
    KQGameMessage* msg = KQGameMessage::Create(kMsgID_RequestControlAvatar);
    msg->AddPayload(static_cast<unsigned char>(kClientPlayer));
    msg->AddPayload(2u);
    msg->AddPayload(1u);
    Deliver(msg, 1);
    EXPECT_EQ(net_.Last(kMsgID_AssignControlAvatar), nullptr);
}

// The roster allows a respawn here, so the dead avatar stays with its player and waits; the next
// test leaves that off and gets an observer instead.
TEST_F(HandOverTest, ADeadAvatarAsksOnceForARespawn) {
    roster_.mRespawn = true;
    Avatar().mDead = true;
    Switch(kMsgID_FollowNextTeamMember, 1);
    Switch(kMsgID_FollowNextTeamMember, 1);
    const std::vector<std::uint16_t> once{kMsgID_RespawnRequest};
    // Comparing the whole list also catches a control request slipping out beside the respawn
    // request, which a search for one id would miss.
    EXPECT_EQ(net_.IDs(), once) << "one request per death, and no switch meanwhile";
    EXPECT_EQ(net_.mSent[0]->GetPayloadUInt(0), 1u);
    EXPECT_NE(log_.Text().find("***Respawning*** Dead guy ID: 1"), std::string::npos);
}

TEST_F(HandOverTest, ADeadAvatarWithoutAnAITeammateBecomesAnObserver) {
    Avatar().mDead = true;
    // With the owner and the controller set, soldier 2 counts as a player's and the AI-only search
    // finds nobody. The roster's respawn flag is false by default, so no respawn is asked for
    // either.
    Squaddie().SetOwner(2);
    Squaddie().Player(0);  // the only teammate is another player's
    Switch(kMsgID_FollowNextTeamMember, 1);
    EXPECT_TRUE(state_.InObserverMode(0));
    // As an observer the switch finds any member and asks to observe it.
    KQGameMessage* observe = net_.Last(kMsgID_RequestObserveHuman);
    ASSERT_NE(observe, nullptr);
    EXPECT_EQ(observe->GetPayloadUChar(0), kClientPlayer);
    // Soldier 2 was no use as a new avatar but can be watched: the limit to AI soldiers falls away
    // for an observer. A single switch message leads to both the mode change and this request.
    EXPECT_EQ(observe->GetPayloadUInt(1), 2u);
    EXPECT_EQ(net_.Last(kMsgID_RequestControlAvatar), nullptr);
}

TEST_F(HandOverTest, AnObserverOfATeamGameWatchesOnlyItsOwnCompany) {
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    BeSystem(0);
    Soldier(5, 2).Unit(1, 0, 0).Player(0);  // player 2 of company 1
    // The keys are player bytes: the client's player 1 is in company 0, and soldier 5's player,
    // system 2 with controller 0, is in company 1.
    roster_.mCompanies = {{kClientPlayer, 0}, {2, 1}};
    Squaddie().SetOwner(2);
    // Two players now sit on system 2, so the owning system alone no longer tells whose company
    // counts.
    Squaddie().Player(1);  // player 66 (system 2, controller 1) is of no company
    received_.Listen({kMsgID_FollowHuman});
    const auto observe = [&](std::uint32_t id) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_RequestObserveHuman);
        msg->AddPayload(static_cast<unsigned char>(kClientPlayer));
        msg->AddPayload(static_cast<unsigned int>(id));
        Deliver(msg, 1);
    };
    observe(5);
    EXPECT_TRUE(received_.mGot.empty());
    EXPECT_NE(log_.Text().find("requested to observe human 5 whose owner is SystemID 2 but they do not share the "
                               "same company."),
              std::string::npos);
    EXPECT_NE(log_.Text().find("    Requestor: Company = 0"), std::string::npos);
    EXPECT_NE(log_.Text().find("    Observee:  Company = 1"), std::string::npos);
    // Only the player's entry moves; soldier 5 itself still stands in company 1. The same request
    // now passes, so the rule compares the players' companies and not the soldier's unit.
    roster_.mCompanies[2] = 0;
    observe(5);
    ASSERT_NE(net_.Last(kMsgID_FollowHuman), nullptr) << "the host sends the follow to the requester";
    EXPECT_EQ(net_.Last(kMsgID_FollowHuman)->GetPayloadULong(0), 5u);
    // A request in another system's name is dropped.
    net_.Clear();
    KQGameMessage* forged = KQGameMessage::Create(kMsgID_RequestObserveHuman);
    forged->AddPayload(static_cast<unsigned char>(kClientPlayer));
    forged->AddPayload(5u);
    Deliver(forged, 2);
    EXPECT_EQ(net_.Last(kMsgID_FollowHuman), nullptr);
}

// The member switch's order over a platoon of three fire teams, from the middle member of
// the first.
TEST_F(AvatarTest, TheMemberSwitchWalksItsTeamThenTheOthersThenWraps) {
    roster_.mTeams[0] = {{KQString("_Alpha"), {{10, true}, {11, true}, {12, true}}},
                         {KQString("_Bravo"), {{20, true}}},
                         {KQString("_Charlie"), {{30, true}, {31, true}}}};
    // Only soldier 11 exists as an object. The others are roster entries, which is enough while
    // the search is not limited to AI soldiers.
    View(Soldier(11, 0).Unit(0, 0, 1));
    const struct {
        std::vector<std::int32_t> inPlay;
        std::int32_t next;
        std::int32_t prev;
    } cases[] = {
        {{10, 11, 12, 20, 30, 31}, 12, 10},
        {{20, 31}, 20, 31},
        {{30}, 30, 30},
        {{12}, 12, 12},
        {{10}, 10, 10},
        {{11}, -1, -1},  // the soldier itself never
        {{}, -1, -1},
    };
    // In the row {20, 31}, forward from 11 passes the absent 12 and stops at 20, while backward
    // passes 10 and stops at 31, so it reaches Charlie before Bravo. With only 10 in play, forward
    // still finds it behind the start.
    for (const auto& c : cases) {
        // Each row rewrites every flag, on or off, so no row depends on the one before.
        for (auto& team : roster_.mTeams[0])
            for (auto& member : team.mMembers)
                member.mInPlay = std::find(c.inPlay.begin(), c.inPlay.end(), member.mID) != c.inPlay.end();
        std::uint32_t next = 0;
        std::uint32_t prev = 0;
        const bool foundNext = sim_->FindNextTeamMember(next, false, 0);
        const bool foundPrev = sim_->FindPrevTeamMember(prev, false, 0);
        // A failed search is turned into -1, because the id passed by reference says nothing by
        // itself about success.
        EXPECT_EQ(foundNext ? static_cast<std::int32_t>(next) : -1, c.next) << c.inPlay.size();
        EXPECT_EQ(foundPrev ? static_cast<std::int32_t>(prev) : -1, c.prev) << c.inPlay.size();
    }
    // AI only: a teammate a player controls is passed over.
    for (auto& team : roster_.mTeams[0])
        for (auto& member : team.mMembers) member.mInPlay = true;
    // The AI-only search has to ask a soldier who controls it, so 12 and 20 are made as objects.
    // From 11 it meets 12, a player's, passes it and takes 20.
    Soldier(12, 0).Unit(0, 0, 2).Player(1);
    Soldier(20, 0).Unit(0, 1, 0);
    std::uint32_t next = 0;
    ASSERT_TRUE(sim_->FindNextTeamMember(next, true, 0));
    EXPECT_EQ(next, 20u);
}

TEST_F(AvatarTest, ObserveesAreLiveSoldiersOfTheTwoSquadsWithTheCompanyRule) {
    roster_.mTeams[0] = {{KQString("P1_Alpha"), {{1, true}}}, {KQString("Support"), {{2, true}}}};
    roster_.mTeams[1] = {{KQString("P1_Bravo"), {{3, true}, {4, true}}}};
    Soldier(1, 0).Unit(0, 0, 0);
    Soldier(2, 0).Unit(0, 1, 0);
    // Soldier 3 is still in play in the roster, so it can only be passed over because the soldier
    // itself is dead.
    Soldier(3, 0).Unit(1, 0, 0).mDead = true;
    Soldier(4, 0).Unit(1, 0, 1);
    state_.PlayerAt(0).mFollowedHumanID = 1;
    std::uint32_t id = 0;
    // The search starts from the followed soldier 1: 2 is in the support team, 3 is dead, and 4 is
    // the first that qualifies.
    ASSERT_TRUE(sim_->FindNextObservee(id, false, 0));
    EXPECT_EQ(id, 4u) << "past the support team and the dead";
    ASSERT_TRUE(sim_->FindPrevObservee(id, false, 0));
    EXPECT_EQ(id, 4u) << "wrapping backwards";
    EXPECT_FALSE(sim_->FindNextObservee(id, true, 0)) << "none other of company 0";
    // The id held 4 before this call, so a failed search overwrites it with all bits set and does
    // not leave the old result standing.
    EXPECT_EQ(id, 0xFFFFFFFFu);
}

TEST_F(AvatarTest, SpawnZoneViewsAndTheActorCount) {
    // No soldier 7 is made: the request takes the id from the player's state.
    state_.PlayerAt(0).mAvatarID = 7;
    BeSystem(1);
    KQGameMessage* next = KQGameMessage::Create(kMsgID_ObservePrevSpawnZone);
    next->SetSenderPlayerNdx(0);
    Deliver(next);
    KQGameMessage* request = net_.Last(kMsgID_RequestViewOfSpawnZone);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->GetPayloadUInt(0), 7u);
    // The second payload gives the direction, false for the previous zone.
    EXPECT_FALSE(request->GetPayloadBool(1));
    EXPECT_NE(log_.Text().find("Hey! Got an observe previous spawn zone!"), std::string::npos);

    BeSystem(0);
    AvatarSoldier& soldier = Soldier(1, 0);
    // The count travels as an unsigned short, and the parameter's type is what selects that
    // payload.
    const auto actors = [&](unsigned short count) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_AllActorsSent);
        msg->AddPayload(count);
        Deliver(msg);
    };
    actors(0);
    EXPECT_NE(log_.Text().find("VokSimulationMgr: No actors are in the scene"), std::string::npos);
    // The soldier was already there when the zero count arrived, so it is the count that held the
    // lookup back.
    EXPECT_EQ(soldier.mActorLookups, 0);
    actors(3);
    EXPECT_EQ(sim_->GetAwareControllerCount(), 3u);
    EXPECT_EQ(soldier.mActorLookups, 1);
}

}  // namespace
}  // namespace simulation_test
