// The four local player slots: activation, the messages that set what a controller
// controls and follows, its system id and voice flags, and split-screen names.
#include <string>

#include "core/console/ConsoleTestSupport.h"
#include "sim/IVokSimulationMgr.h"
#include "state/StateFixture.h"

namespace state_test {
namespace {

class LocalPlayersTest : public StateTest {
protected:
    // A message to this console's controllers of the mask.
    static void SendToControllers(std::uint16_t id, std::uint32_t value, std::uint8_t controllers,
                                  KQSystemIDValue from = kSystemID_Undefined) {
        MessageRef msg(id);
        msg->AddPayloadULong(value);
        // The mask has one bit for each controller: 0x1 is controller 0, 0x3 is 0 and 1, and 0
        // addresses none.
        KQPlayerIDSet destination;
        destination.SetSystemPlayers(IVokRulesMgr::Get()->GetLocalSystemID(), controllers);
        msg->SetDestinationSet(destination);
        // Only a message with a given sender is marked as incoming. Without one it counts as this
        // console's own, a difference several handlers decide on.
        if (from != kSystemID_Undefined) {
            msg->SetSender(from);
            msg->SetIncoming();
        }
        // SendNow runs the handlers before it returns, so the tests can check the state right
        // after the call.
        IKQGameMessageMgr::Get()->SendNow(msg.get(), false);
    }
    // Each value becomes one unsigned char payload, in the order given. Messages that need another
    // class, such as a bool, are built by hand in the tests.
    static void SendBytes(std::uint16_t id, std::initializer_list<unsigned char> bytes,
                          KQSystemIDValue from = kSystemID_Undefined) {
        MessageRef msg(id);
        for (unsigned char b : bytes) msg->AddPayload(b);
        Deliver(msg.get(), from);
    }
};

// What the console prints while the lines run.
std::string RunConsole(std::initializer_list<const char*> lines) {
    // Static because the output callback is a lambda without captures and can reach no ordinary
    // local. That is also why it has to be cleared on each call.
    static std::string printed;
    printed.clear();
    KQConsole& console = tavrin::test::ReadyConsole();
    console.SetOutputCallback([](const char* text) { printed += text; });
    // Execute takes a format, so the line is passed as an argument and a percent sign in it stays
    // plain text.
    for (const char* line : lines) console.Execute(false, "%s", line);
    // Taken off again so that later console output is not added to the text.
    console.SetOutputCallback(nullptr);
    return printed;
}

TEST_F(LocalPlayersTest, PlayerNameRenamesLocalPlayersAndIsTheNameOfThoseWhoJoinLater) {
    EXPECT_EQ(VokStateMgr::GetDefaultPlayerName(), u"defPlaya");
    state_->ActivatePlayer(0);
    state_->ActivatePlayer(2);
    Recorder requests({kMsgID_RequestPlayerNameUpdate});
    RunConsole({"playerName Zed"});
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetName(), "Zed");
    EXPECT_EQ(state_->GetLocalPlayerInfo(2).GetName(), "Zed");
    // This slot was not active during the rename, so its name can only come from the default that
    // the command changed.
    state_->ActivatePlayer(1);
    EXPECT_EQ(state_->GetLocalPlayerInfo(1).GetName(), "Zed");
    EXPECT_TRUE(Take().empty()) << "no request outside a multiplayer game";

    // A controller given: only that one; an inactive or unknown one renames nobody.
    RunConsole({"playerName Ann 2", "playerName Bo 3", "playerName Cy 9", "playerName Di x"});
    // Four commands ran: slot 2 became "Ann", slot 3 is inactive and 9 is no controller, so
    // neither "Bo" nor "Cy" is used, and "x" is read as 0.
    EXPECT_EQ(state_->GetLocalPlayerInfo(2).GetName(), "Ann");
    EXPECT_NE(state_->GetLocalPlayerInfo(3).GetName(), "Bo");
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetName(), "Di") << "a word that is no number is controller 0";
    EXPECT_EQ(VokStateMgr::GetDefaultPlayerName(), u"Di");
    EXPECT_EQ(RunConsole({"playerName"}),
              "playerName will reset the user's Multiplayer name\nUsage:  playerName parm1 parm2\n"
              "parm1 - player name, no spaces\nparm2 - controller, optional");
    RunConsole({"playerName Ed 1 extra"});
    EXPECT_EQ(VokStateMgr::GetDefaultPlayerName(), u"Di") << "more words: nothing";

    // In a multiplayer game each renamed player is announced; a controller that is not
    // active is announced with player id 255.
    state_->ChangeGameState(IVokStateMgr::MakeGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer, 0, 0));
    // The requests checked below are sent only in a multiplayer game, so without it the rest of
    // the test would mean nothing.
    ASSERT_TRUE(state_->InMultiplayerMode());
    // Throws away what the change of state recorded, leaving only the messages of the commands
    // that follow.
    Take();
    RunConsole({"playerName Fay 3"});
    std::uint8_t id = 0;
    state_->GetPlayerID(id, 0);
    const std::vector<std::string> sent = Take();
    EXPECT_EQ(sent, std::vector<std::string>({std::to_string(kMsgID_RequestPlayerNameUpdate) + " c255 ?"}));
    RunConsole({"playerName Gus"});
    // Slots 0, 1 and 2 are active by now; slot 3 was named in commands but never activated.
    EXPECT_EQ(Take().size(), 3u) << "one request per active local player";
}

TEST_F(LocalPlayersTest, ToggleVoiceOverSpeakersSkipsControllersThatAreNotActive) {
    state_->ActivatePlayer(0);
    Recorder notices({kMsgID_NotifyServerUsingVoiceOverSpeakers});
    // The three numbers are past the last slot, below the first, and a valid slot that is not
    // active. Each gets its own notice, and none stops the ones after it.
    EXPECT_EQ(RunConsole({"toggleVoiceOverSpeakers 4 -1 1"}),
              "toggleVoiceOverSpeakers: controller is not active - 4"
              "toggleVoiceOverSpeakers: controller is not active - -1"
              "toggleVoiceOverSpeakers: controller is not active - 1");
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(RunConsole({"toggleVoiceOverSpeakers 0 0"}),
              "toggleVoiceOverSpeakers: voice is now being played over speakers for controller 0"
              "toggleVoiceOverSpeakers: voice is now not being played over speakers for controller 0");
    EXPECT_FALSE(state_->GetVoiceFlag(0)) << "twice: as it was";
    // Both toggles notify the server, although together they leave the flag as it was.
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(LocalPlayersTest, ActivationKeepsTheLowestActiveController) {
    state_->ActivatePlayer(2);
    // A lower controller joining later takes over as the first active one; the 3 that follows is
    // higher and changes nothing.
    state_->ActivatePlayer(1);
    EXPECT_EQ(state_->GetFirstActivePlayerNdx(), 1);
    state_->ActivatePlayer(3);
    EXPECT_EQ(state_->GetFirstActivePlayerNdx(), 1);
    EXPECT_EQ(state_->GetActivePlayerCount(), 3u);
    EXPECT_EQ(state_->GetLocalPlayerInfo(2).GetName(), "defPlaya");

    // The slots are 0 to 3, so 4 is the first number out of range. It fires the assertion and
    // leaves the count alone.
    state_->ActivatePlayer(4);
    EXPECT_TRUE(asserts_.Fired("controller < kMaxSplitScreenViews"));
    EXPECT_EQ(state_->GetActivePlayerCount(), 3u) << "controller 4 is refused";

    state_->DeactivateAllPlayers();
    // With no slot active the first active index is 0, so the index alone does not tell whether
    // anybody plays.
    EXPECT_EQ(state_->GetFirstActivePlayerNdx(), 0);
    state_->ActivatePlayer(0);
    state_->ActivatePlayer(3);
    std::uint8_t mask = 0;
    state_->GetActivePlayerMask(mask);
    // Controllers 0 and 3 set bits 0 and 3: 1 + 8 = 9.
    EXPECT_EQ(mask, 9);
    std::uint8_t id = 0;
    state_->GetPlayerID(id, 1);
    EXPECT_EQ(id, kPlayerID_Undefined) << "an inactive slot";
}

TEST_F(LocalPlayersTest, AvatarGoesToEveryAddressedControllerFollowingToTheFirst) {
    SendToControllers(kMsgID_LocalControlAvatar, 700, 0x3);
    // The mask is the same as for the avatar, yet only the lowest addressed controller follows;
    // slot 1 stays without an id.
    SendToControllers(kMsgID_FollowHuman, 800, 0x3);
    EXPECT_EQ(state_->GetAvatarID(0), 700u);
    EXPECT_EQ(state_->GetAvatarID(1), 700u);
    EXPECT_EQ(state_->GetFollowedHumanID(0), 800u);
    EXPECT_EQ(state_->GetFollowedHumanID(1), kInvalidGameObjectID);
    EXPECT_EQ(state_->FindPlayerByAvatar(700), 0);
    EXPECT_EQ(state_->FindPlayerByAvatar(999), kNoLocalPlayer);

    // An empty mask leaves no controller to choose. The assertion fires and the id 900 is stored
    // in no slot.
    SendToControllers(kMsgID_FollowHuman, 900, 0x0);
    EXPECT_TRUE(asserts_.Fired("controllerNdx < kMaxSplitScreenViews"));
    EXPECT_EQ(state_->FindPlayerByFollowedHuman(900), kNoLocalPlayer);

    state_->Reset();
    EXPECT_EQ(state_->GetAvatarID(0), kInvalidGameObjectID) << "a reset clears the per-mission ids";
}

TEST_F(LocalPlayersTest, RemoteControlComesOnlyFromTheMaster) {
    PlayClient(2);
    SendToControllers(kMsgID_LocalControlAvatar, 700, 0x1, 1);
    EXPECT_EQ(state_->GetAvatarID(0), kInvalidGameObjectID);
    EXPECT_NE(log_.Text().find("KQGameMessageMgr - dropped kMsgID_LocalControlAvatar (23) from system 1: master of channel 1"),
              std::string::npos)
        << log_.Text();
    // The same message as above except for the sender, so the sender alone decides between dropped
    // and applied.
    SendToControllers(kMsgID_LocalControlAvatar, 700, 0x1, 0);
    EXPECT_EQ(state_->GetAvatarID(0), 700u);
}

TEST_F(LocalPlayersTest, SystemIDChangesOnlyFromThisConsoleAndWithinRange) {
    PlayClient(2);
    state_->ActivatePlayer(1);
    // A system id from the network is refused even when system 0 sends it; the same 5 is accepted
    // below when it comes from this console.
    SendBytes(kMsgID_UpdateLocalSystemID, {5}, 0);
    EXPECT_EQ(state_->GetLocalPlayerInfo(1).GetSystemID(), kSystemID_Undefined) << "not even the master";
    SendBytes(kMsgID_UpdateLocalSystemID, {40});
    EXPECT_EQ(state_->GetLocalPlayerInfo(1).GetSystemID(), kSystemID_Undefined) << "no such system";
    SendBytes(kMsgID_UpdateLocalSystemID, {5});
    const VokPlayerInfo& record = state_->GetLocalPlayerInfo(1);
    EXPECT_EQ(record.GetSystemID(), 5);
    // The shift binds tighter than the or, so this is 5 | 64 = 69, the system in the low bits and
    // the controller above them.
    EXPECT_EQ(record.GetPlayerID(), 5 | 1 << 6);
    EXPECT_EQ(record.GetOnlineUserInfo().GetOnlineUserId().qwUserID, static_cast<std::uint64_t>(5 | 1 << 6))
        << "the substitute online id follows the player id";
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetSystemID(), kSystemID_Undefined) << "inactive slots keep theirs";
}

TEST_F(LocalPlayersTest, VoiceDevicesOfThisConsolesPlayers) {
    PlayClient(2);
    const unsigned char player2 = KQPlayerID::Make(2, 2).GetByte();
    SendBytes(kMsgID_PlayerAddedVoiceDevice, {player2});
    EXPECT_TRUE(state_->GetLocalPlayerInfo(2).HasVoiceDevice());
    EXPECT_FALSE(state_->GetLocalPlayerInfo(2).IsVoiceThroughSpeakers());
    // Controller 2 again, but of system 1. Matching the controller alone would wrongly take the
    // device away from the local player.
    SendBytes(kMsgID_PlayerRemovedVoiceDevice, {KQPlayerID::Make(1, 2).GetByte()});
    EXPECT_TRUE(state_->GetLocalPlayerInfo(2).HasVoiceDevice()) << "a player of another console";
    // Now the id is right and the sender is not: a system may report only on its own players.
    SendBytes(kMsgID_PlayerRemovedVoiceDevice, {player2}, 1);
    EXPECT_TRUE(state_->GetLocalPlayerInfo(2).HasVoiceDevice()) << "system 1 does not own the player";
    SendBytes(kMsgID_PlayerRemovedVoiceDevice, {player2});
    EXPECT_FALSE(state_->GetLocalPlayerInfo(2).HasVoiceDevice());
    // Losing the device switches the voice to the speakers, the opposite of what adding it did.
    EXPECT_TRUE(state_->GetLocalPlayerInfo(2).IsVoiceThroughSpeakers());

    auto speakers = [&](bool on) {
        MessageRef msg(kMsgID_PlayerUsingVoiceOverSpeakers);
        msg->AddPayload(player2);
        msg->AddPayload(on);
        Deliver(msg.get());
    };
    // Refused because slot 2 is not active. The identical call after the activation succeeds, so
    // activity is the only condition that differs.
    speakers(false);
    EXPECT_TRUE(state_->GetLocalPlayerInfo(2).IsVoiceThroughSpeakers()) << "controller 2 does not play";
    state_->ActivatePlayer(2);
    speakers(false);
    EXPECT_FALSE(state_->GetLocalPlayerInfo(2).IsVoiceThroughSpeakers());
}

TEST_F(LocalPlayersTest, SplitScreenPlayersGetSuffixesWhenTheirSystemJoins) {
    PlayClient(3);
    state_->ActivatePlayer(0);
    state_->ActivatePlayer(2);
    // The slots need their system id before the system is added, as the names are given to the
    // players of the system that joins.
    SendBytes(kMsgID_UpdateLocalSystemID, {3});
    SendBytes(kMsgID_AddLogicalSystem, {3, kSystemChannel_Players, 2});
    // The suffix counts the players and not the slots: controllers 0 and 2 become D1 and D2.
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetDisplayName(), "defPlaya(D1)");
    EXPECT_EQ(state_->GetLocalPlayerInfo(2).GetDisplayName(), "defPlaya(D2)");
    EXPECT_TRUE(state_->IsPlayerCountRefreshPending());
    // The refresh is only marked by the message and carried out in the next update, which also
    // clears the mark.
    state_->Update();
    EXPECT_FALSE(state_->IsPlayerCountRefreshPending());

    SendBytes(kMsgID_RemoveLogicalSystem, {4, kSystemChannel_Players, 2}, 5);
    EXPECT_FALSE(state_->IsPlayerCountRefreshPending()) << "a console that is not the master reports no systems";
}

// The host promotes a waiting console with the system id as a char, as the rules manager
// sends it: a client takes it like a byte id, without a malformed-message line.
TEST_F(LocalPlayersTest, SystemMessagesFromTheMasterTakeACharOrByteID) {
    PlayClient(2);
    for (const bool asChar : {true, false}) {
        log_.Clear();
        MessageRef msg(kMsgID_RemoveLogicalSystem);
        if (asChar) {
            msg->AddPayload(static_cast<char>(1));
        } else {
            msg->AddPayload(static_cast<unsigned char>(1));
        }
        msg->AddPayload(static_cast<unsigned char>(kSystemChannel_Players));
        msg->AddPayload(static_cast<unsigned char>(3));
        Deliver(msg.get(), 0);
        EXPECT_TRUE(state_->IsPlayerCountRefreshPending()) << asChar;
        EXPECT_EQ(log_.Text(), "") << asChar;
        // Clears the pending refresh, so that the second pass has to set it again by its own
        // message.
        state_->Update();
    }
}

TEST_F(LocalPlayersTest, RecordsByPlayerIDAndDeathInMultiplayer) {
    // Reports controller 1 as dead and no other, so every false answer for controller 1 below
    // comes from a rule of the state manager.
    struct DeadSim : IVokSimulationMgr {
        std::int32_t Initialize() override { return 0; }
        KQManager* GetManager() override { return nullptr; }
        void DumpMemoryStats() override {}
        void SetPlayerRunSpeed(float) override {}
        bool IsLocalControllerDead(std::uint32_t controller) const override { return controller == 1; }
    } sim;
    IVokSimulationMgr* previous = IVokSimulationMgr::Set(&sim);
    PlayClient(2);
    state_->ActivatePlayer(1);
    // Gives the active slot 1 the system id 2, so that the player id made of 2 and 1 is its own.
    SendBytes(kMsgID_UpdateLocalSystemID, {2});
    // The addresses are compared: both ways of asking must lead to the same record, not to an
    // equal copy.
    EXPECT_EQ(&state_->GetLocalPlayerInfo(KQPlayerID::Make(2, 1)), &state_->GetLocalPlayerInfo(1));
    EXPECT_FALSE(Asserted("player.mSystemID == VokRulesMgr::Get()->GetLocalSystemID()"));
    // System 3 is not this console and controller 0 is not active, so this one call fires both
    // assertions.
    state_->GetLocalPlayerInfo(KQPlayerID::Make(3, 0));
    EXPECT_TRUE(Asserted("player.mSystemID == VokRulesMgr::Get()->GetLocalSystemID()"));
    EXPECT_TRUE(Asserted("IsPlayerActive( player.mControllerIdx )"));

    // Mask 0x2 is controller 1. Following a human is one of the conditions for counting as dead,
    // and it is taken away again at the end.
    SendToControllers(kMsgID_FollowHuman, 800, 0x2);
    MakeCurrent(IVokStateMgr::MakeGameState(3, kGameStateMode_SinglePlayer, 2, 0));
    EXPECT_FALSE(state_->IsPlayerDeadInMultiplayer(1)) << "never in single player";
    MakeCurrent(IVokStateMgr::MakeGameState(6, kGameStateMode_MultiplayerClient, 30, 3));
    EXPECT_TRUE(state_->IsPlayerDeadInMultiplayer(1));
    state_->ActivateObserverMode(1);
    EXPECT_FALSE(state_->IsPlayerDeadInMultiplayer(1)) << "an observer has no soldier";
    state_->DeactivateObserverMode(1);
    SendToControllers(kMsgID_FollowHuman, kInvalidGameObjectID, 0x2);
    EXPECT_FALSE(state_->IsPlayerDeadInMultiplayer(1)) << "following nobody";
    EXPECT_FALSE(state_->IsPlayerDeadInMultiplayer(0));
    IVokSimulationMgr::Set(previous);
}

TEST_F(LocalPlayersTest, MalformedPlayerMessagesChangeNothing) {
    state_->ActivatePlayer(0);
    state_->ActivatePlayer(1);
    struct Case {
        std::uint16_t id;
        void (*fill)(KQGameMessage*);
    };
    const Case cases[] = {
        {kMsgID_LocalControlAvatar, [](KQGameMessage*) {}},
        {kMsgID_LocalControlAvatar, [](KQGameMessage* m) { m->AddPayload(700); }},  // an int
        {kMsgID_FollowHuman, [](KQGameMessage* m) { m->AddPayload("700"); }},
        {kMsgID_UpdateLocalSystemID, [](KQGameMessage* m) { m->AddPayloadULong(5); }},
        {kMsgID_PlayerAddedVoiceDevice, [](KQGameMessage* m) { m->AddPayload(true); }},
        {kMsgID_PlayerUsingVoiceOverSpeakers,
         [](KQGameMessage* m) { m->AddPayload(static_cast<unsigned char>(KQPlayerID::Make(0, 1).GetByte())); }},
        {kMsgID_AddLogicalSystem,
         [](KQGameMessage* m) {
             m->AddPayload(static_cast<unsigned char>(0));
             m->AddPayload(static_cast<unsigned char>(kSystemChannel_Players));
         }},
    };
    // Delivered without a sender, so no message can be dropped for where it came from; the
    // payloads are the only thing wrong.
    for (const Case& c : cases) {
        MessageRef msg(c.id);
        c.fill(msg.get());
        Deliver(msg.get());
    }
    // Both slots were activated above, so an unchanged value is not just the result of an inactive
    // slot.
    for (std::uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(state_->GetAvatarID(c), kInvalidGameObjectID);
        EXPECT_EQ(state_->GetFollowedHumanID(c), kInvalidGameObjectID);
        EXPECT_EQ(state_->GetLocalPlayerInfo(c).GetSystemID(), kSystemID_Undefined);
        EXPECT_FALSE(state_->GetLocalPlayerInfo(c).HasVoiceDevice());
        EXPECT_FALSE(state_->GetLocalPlayerInfo(c).IsVoiceThroughSpeakers());
        EXPECT_EQ(state_->GetLocalPlayerInfo(c).GetUniqueName(), "");
    }
    EXPECT_FALSE(state_->IsPlayerCountRefreshPending());
    EXPECT_TRUE(fatal_.None());
}

TEST_F(LocalPlayersTest, ControllerMessagesFollowTheActiveSlots) {
    Recorder recorder({kMsgID_ActivateController, kMsgID_DeactivateController});
    state_->ActivatePlayer(1);
    state_->ActivatePlayer(3);
    state_->ActivateControllersOfActivePlayers();
    state_->ActivateControllerOfPlayer(3);
    state_->ActivateAllControllers();
    // Each call lists the controllers to switch on and then those to switch off. With all four on
    // nothing is left to switch off, and the second message is not sent at all.
    EXPECT_EQ(Take(), (Strings{"218 c1 c3", "219 c0 c2", "218 c3", "219 c0 c1 c2", "218 c0 c1 c2 c3"}));
}

TEST_F(LocalPlayersTest, LeavingMultiplayerResetsTheActiveRecords) {
    state_->ActivatePlayer(0);
    state_->GetPlayerOptions(0).SetPlayerName("Vesk");
    MakeCurrent(IVokStateMgr::MakeGameState(3, kGameStateMode_MultiplayerClient, 25, 0));
    // The unique name gives the record something from the multiplayer game that leaving has to
    // undo.
    state_->GetLocalPlayerInfo(0).MakeUniqueName(1);
    MakeCurrent(IVokStateMgr::MakeGameState(3, kGameStateMode_SinglePlayer, 2, 0));
    // The name comes back from the player options and not from the console's default name, which
    // slot 0 would otherwise show.
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetName(), "Vesk");
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetSystemID(), 0);
    EXPECT_EQ(state_->GetLocalPlayerInfo(0).GetOnlineUserInfo().GetJoinableState(), 0xFFFF);
}

}  // namespace
}  // namespace state_test
