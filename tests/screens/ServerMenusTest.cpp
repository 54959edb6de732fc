// The host's server management and the shell pop-up menu: the listed players by mode, the
// selection, the refresh on a leaving console, the kick and the locks under the semaphore,
// the team rotation by lobby kind; the pop-up menu's item sets, its quit roads, B and the
// controlling player.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "netgame/IKQXboxOnlineMgr.h"
#include "screens/MPServerManagement.h"
#include "screens/ScreensFixture.h"
#include "screens/ShellMenu.h"
#include "state/IVokNetworkMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"

namespace screens_test {
namespace {

// "id:payload,payload" (bools 0/1, bytes and ints as numbers).
std::string Describe(const KQGameMessage* msg) {
    // Gives one comparable line per message: the number, a colon, then the payloads. A message
    // without payloads ends at the colon, as in "196:".
    std::string text = std::to_string(msg->GetMessageID()) + ":";
    for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
        if (i) text += ",";
        // Each payload is read by the class it really has, tried in turn. A class not handled here
        // becomes "?", which keeps the later payloads in their places.
        if (msg->GetPayloadChecked(i, kClassID_KQBool)) text += msg->GetPayloadBool(i) ? "1" : "0";
        else if (msg->GetPayloadChecked(i, kClassID_KQUChar)) text += std::to_string(msg->GetPayloadUChar(i));
        else if (msg->GetPayloadChecked(i, kClassID_KQChar)) text += std::to_string(msg->GetPayloadChar(i));
        else if (msg->GetPayloadChecked(i, kClassID_KQInt)) text += std::to_string(msg->GetPayloadInt(i));
        else text += "?";
    }
    return text;
}

// The host's players by network slot.
class HostNetwork : public IVokNetworkMgr {
public:
    bool IsGameLocal() const override { return false; }
    bool IsSystemLinkGame() const override { return true; }
    // With no players this is -1, so a loop from 0 up to and including the last index does not
    // run.
    std::int32_t GetLastPlayerIndex() const override { return static_cast<std::int32_t>(players.size()) - 1; }
    std::int32_t GetPlayerCount() const override { return static_cast<std::int32_t>(players.size()); }
    // A slot whose player was reset counts as inactive, while the players after it keep their
    // indices.
    bool IsPlayerActiveAt(std::int32_t index) const override { return GetPlayerInfoAt(index) != nullptr; }
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        return index >= 0 && index < static_cast<std::int32_t>(players.size()) ? players[index].get() : nullptr;
    }
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID& id) const override {
        // Slots can be empty after a test removes a player, so the pointer is tested before the id
        // is compared.
        for (const auto& p : players)
            if (p && p->GetPlayerID() == id.GetByte()) return p.get();
        return nullptr;
    }
    // Only records the call, so a test can tell that a quit answer reached the network manager.
    void LeaveSession() override { left = true; }
    // Appends a player to the next slot, so the order of the Add calls is the slot order. The
    // returned reference stays valid when the vector grows, because the vector moves the owning
    // pointers and not the players.
    VokPlayerInfo& Add(KQSystemIDValue system, std::uint32_t controller, std::int32_t squad, const char* name) {
        auto player = std::make_unique<VokPlayerInfo>();
        player->SetSystemID(system);
        player->SetControllerIdx(controller);
        player->SetSquad(squad);
        player->SetName(name);
        players.push_back(std::move(player));
        return *players.back();
    }
    std::vector<std::unique_ptr<VokPlayerInfo>> players;
    bool left = false;
};

// The requests that reach this console (the host), in order.
class Requests {
public:
    // Registers On for every id in kIDs and accepts any sender, so the log shows requests in the
    // order they arrive, whoever sent them.
    Requests() {
        for (std::uint16_t id : kIDs) KQGameMessageHandler<Requests>::Register(this, id, &Requests::On, KQSenderRights::Anyone());
    }
    ~Requests() {
        // The registrations point at this object, so they must go before it does. The manager may
        // already be gone, hence the null test.
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get())
            for (std::uint16_t id : kIDs) messages->UnregisterProcessor(id, this);
    }
    void On(KQGameMessage* msg) { log.push_back(Describe(msg)); }
    std::vector<std::string> log;

private:
    // Only these ids reach the log. A test that expects another message must add its id here, or
    // the message goes unseen.
    static constexpr std::uint16_t kIDs[] = {kMsgID_TakeServerSemaphore,  kMsgID_ReleaseServerSemaphore,
                                             kMsgID_LockTeamsRequest,     kMsgID_ServerLockRequest,
                                             kMsgID_RequestKickPlayer,    kMsgID_RequestTeamAssignment,
                                             kMsgID_RequestObserverMode,  kMsgID_CloseAllScreens};
};

// The player id as the single byte that the requests carry, so expected log lines can be built
// from system and controller.
std::uint8_t Id(KQSystemIDValue system, std::uint32_t controller = 0) {
    return KQPlayerID::Make(system, controller).GetByte();
}

// Stops at the terminator and returns an empty string for a null pointer. Characters are simply
// cut to a char, which suits the ASCII names used here.
std::string Narrow(const KQUnicodeString& text) {
    std::string out;
    for (const char16_t* c = text.CStr(); c && *c; ++c) out += static_cast<char>(*c);
    return out;
}

// Puts the server management screen and the real pop-up menu on the fixture's root, with a fake
// network, game description and online manager behind them. The game starts as a multiplayer host
// in the action phase, so a test that needs the shell phase or another role sets it first.
class ServerMenusTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        previousNet_ = IKQRemoteSender::Set(&net_);
        // The state keeps a raw pointer to a member of this fixture, so TearDown has to clear it.
        state_.mGameDescription = &description_;
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
        // Kind 4 is the team lobby. The rotation test below also uses 2 for co-op, 3 for solo and
        // 5 for campaign.
        description_.SetLobbyConfig(4);
        description_.SetMaxPlayers(16);
        manage_ = Screen(new MPServerManagement(), "MANAGE_SERVER");
        // The rows are found by name, a column name plus a row number such as "ROW0" or
        // "PLAYER15". The columns that show text need text components; the others can be plain.
        auto* list = Child<KQContainer>(manage_, "PLAYER_LIST");
        for (const char* column : {"ROW", "HOST", "GUEST_ICON", "OBSERVE"})
            for (int n = 0; n < MPServerManagement::kRows; ++n) Child<KQComponent>(list, (column + std::to_string(n)).c_str());
        for (const char* column : {"PLAYER", "GUEST"})
            for (int n = 0; n < MPServerManagement::kRows; ++n) Child<KQTextComponent>(list, (column + std::to_string(n)).c_str());
        for (const char* name : {"PLAYERS_IN_GAME", "NUMBER_BLUE", "NUMBER_GOLD"}) Child<KQTextComponent>(list, name);
        Child<KQComponent>(list, "NUMBER_OBSERVERS_ICON");
        // The fixture's plain pop-up menu makes way for the real one.
        root_->FindChild("SHELL_MENU_NEW")->SetName(KQString("PLAIN_SHELL_MENU"));
        // Made only after the plain menu was renamed, so a lookup of "SHELL_MENU_NEW" has one
        // match, the real menu.
        menu_ = Screen(new ShellMenu(), "SHELL_MENU_NEW");
        Barrel(menu_, {"BTN_0", "BTN_1", "BTN_2", "BTN_3", "BTN_4"});
        for (const char* name : {"LOGOUT", "LOCK_TEAMS", "ASSIGN_PLAYERS"}) Child<KQButton>(menu_, name);
        for (const char* name : {"NEW_CAMPAIGN", "QUICK_MISSION"}) Screen(new VokSceneContainer(), name);
        root_->UpdatePosition();
        // Finish runs once all the rows, texts and buttons of both screens are in place.
        manage_->Finish();
        menu_->Finish();
        menu_->Initialize();
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
    }
    // Takes the fakes out again before the base class tears down. They are members of this fixture
    // and are destroyed before the base class part, so nothing outside may still point at them.
    void TearDown() override {
        IKQXboxOnlineMgr::Set(previousOnline_);
        menu_->UnregisterHandlers();
        manage_->Show(false);
        state_.mGameDescription = nullptr;
        IKQRemoteSender::Set(previousNet_);
        ScreensTest::TearDown();
    }
    // The host (system 0) with its two players, clients 1 and 2.
    void ThreeConsoles() {
        // The arguments are system, controller, squad and name. Ada therefore sits in slot 2,
        // which the kick test relies on.
        net_.Add(0, 0, 0, "Host");
        net_.Add(0, 1, 1, "HostTwo");
        net_.Add(1, 0, 0, "Ada");
        net_.Add(2, 0, 1, "Bo");
    }
    void ShowManagement(std::int32_t mode) {
        manage_->SetMode(mode);
        // Hides the screen first, so the Show after it is a real change even when the screen was
        // already up in the other mode.
        manage_->Show(false);
        manage_->Show(true);
        mgr_->Update();
    }
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        for (int n = 0; n < manage_->GetNumPlayersShown(); ++n) names.push_back(Narrow(manage_->GetRow(n).mName->GetText()));
        return names;
    }
    // Sends a message straight to one screen as if from the given controller. A direction of zero
    // or more adds two payloads, a 1 and the direction; the default of -1 sends none.
    void Press(KQComponent* screen, std::uint16_t id, std::uint8_t controller = 0, int direction = -1) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetSenderPlayerNdx(controller);
        if (direction >= 0) {
            msg->AddPayload(1);
            msg->AddPayload(direction);
        }
        screen->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    std::vector<std::uint32_t> Items() const {
        std::vector<std::uint32_t> items;
        for (int i = 0; i < menu_->GetItemCount(); ++i) items.push_back(menu_->GetItem(i));
        return items;
    }
    // The controlling player is announced before the menu shows, because the menu answers only to
    // that player and forgets the number when it hides.
    void OpenMenu(std::uint8_t controller = 0) {
        Deliver(kMsgID_ControllingPlayer, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(controller); });
        menu_->Show(true);
        mgr_->Update();
    }

    struct Online : IKQXboxOnlineMgr {
        std::int32_t Initialize() override { return 0; }
        KQManager* GetManager() override { return nullptr; }
        void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
        bool IsOnline() const override { return online; }
        bool IsLogoffPending() const override { return logoff; }
        void LogOff() override { ++logoffs; }
        bool online = false, logoff = false;
        int logoffs = 0;
    } online_;
    HostNetwork net_;
    VokGameInfo description_;
    MPServerManagement* manage_ = nullptr;
    ShellMenu* menu_ = nullptr;

private:
    IKQRemoteSender* previousNet_ = nullptr;
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
};

// --- Server management.

TEST_F(ServerMenusTest, ModeZeroLeavesOutTheHostsPlayersAndModeOneListsThemBySquad) {
    ThreeConsoles();
    ShowManagement(MPServerManagement::kServerMode);
    // Both players of system 0 are left out, so HostTwo is missing as well as Host.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Ada", "Bo"}));
    EXPECT_EQ(manage_->GetSelectedRow(), 0) << "mode 0 selects the first row";
    EXPECT_EQ(Narrow(manage_->GetRow(0).mName->GetText()), "Ada");
    ShowManagement(MPServerManagement::kPlayersMode);
    // Squad 0 comes first, then squad 1, each in slot order: slots 0 and 2, then slots 1 and 3.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Host", "Ada", "HostTwo", "Bo"})) << "blue, then gold";
    EXPECT_EQ(manage_->GetSelectedRow(), -1) << "teams unlocked: no row";
    EXPECT_FALSE(root_->IsLegendA());
    // The host mark belongs to Host on row 0 and not to Ada on row 1.
    EXPECT_TRUE(manage_->GetRow(0).mHost->IsVisible());
    EXPECT_FALSE(manage_->GetRow(1).mHost->IsVisible());

    // Solo: no squads, every player after the blue pass is skipped.
    description_.SetLobbyConfig(3);
    // Squad 2 is neither blue nor gold, yet each of the four players must be listed exactly once.
    for (auto& p : net_.players) p->SetSquad(2);
    ShowManagement(MPServerManagement::kPlayersMode);
    EXPECT_EQ(RowNames().size(), 4u);
}

TEST_F(ServerMenusTest, TheSelectionStaysOnTheLastRowAndALeavingConsoleIsGoneAtTheRefresh) {
    ThreeConsoles();
    // Cy is the second player on console 1 and in squad 0, so the list puts Cy before Bo although
    // Bo was added earlier.
    net_.Add(1, 1, 0, "Cy");
    ShowManagement(MPServerManagement::kServerMode);
    ASSERT_EQ(RowNames(), (std::vector<std::string>{"Ada", "Cy", "Bo"}));
    // Direction 3 moves down. Five presses over three rows go 0, 1, 2 and then stay on 2, so the
    // selection does not wrap to the top.
    for (int i = 0; i < 5; ++i) Press(manage_, kMsgID_UIMessage, 0, 3);
    EXPECT_EQ(manage_->GetSelectedRow(), 2);
    Press(manage_, kMsgID_UIMessage, 0, 2);
    EXPECT_EQ(manage_->GetSelectedRow(), 1);

    // Console 1 leaves the player channel: its two players go, the selection follows.
    Deliver(kMsgID_RemoveLogicalSystem, kLocal, [](KQGameMessage& msg) {
        msg.AddPayload(static_cast<char>(1));
        msg.AddPayload(static_cast<unsigned char>(kSystemChannel_Players));
        msg.AddPayload(static_cast<unsigned char>(kSystemScope_Slaves));
    });
    // The fake network still holds Ada and Cy, so the refresh must leave them out by the system
    // number in the message.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Bo"}));
    // The selection was on row 1, which no longer exists, so it falls back to the one row that is
    // left.
    EXPECT_EQ(manage_->GetSelectedRow(), 0);
    // Another channel changes nothing.
    Deliver(kMsgID_RemoveLogicalSystem, kLocal, [](KQGameMessage& msg) {
        // System 2 is Bo's console. Its departure from the Sim channel must not remove Bo from the
        // list.
        msg.AddPayload(static_cast<char>(2));
        msg.AddPayload(static_cast<unsigned char>(kSystemChannel_Sim));
        msg.AddPayload(static_cast<unsigned char>(kSystemScope_Slaves));
    });
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"Bo"}));
}

TEST_F(ServerMenusTest, MoreThanSixteenPlayersAreNotListed) {
    // Five consoles with four players each make 20 players for 16 rows. Numbering starts at system
    // 1 because server mode hides system 0.
    for (KQSystemIDValue s = 1; s <= 5; ++s)
        for (std::uint32_t c = 0; c < 4; ++c) net_.Add(s, c, 0, ("P" + std::to_string(s * 4 + c)).c_str());
    ShowManagement(MPServerManagement::kServerMode);
    EXPECT_EQ(manage_->GetNumPlayersShown(), MPServerManagement::kRows);
    // Row 15 is the sixteenth player, system 4 with controller 3: 4 * 4 + 3 = 19.
    EXPECT_EQ(Narrow(manage_->GetRow(15).mName->GetText()), "P19");
}

TEST_F(ServerMenusTest, AKickGoesUnderTheSemaphoreAndNotForAPlayerWhoHasLeft) {
    ThreeConsoles();
    Requests requests;
    ShowManagement(MPServerManagement::kServerMode);
    ASSERT_TRUE(root_->IsLegendA()) << "there are consoles to kick";
    Press(manage_, kMsgID_Accept);
    EXPECT_TRUE(Visible("DIALOG_YESNO"));
    Select(manage_, yesNo_->FindChild("YES"));
    // The kick request, 355, lies between taking the semaphore with 362 and releasing it with 361.
    EXPECT_EQ(requests.log, (std::vector<std::string>{"362:0", "355:" + std::to_string(Id(1)), "361:0"}));

    requests.log.clear();
    net_.players[2].reset();  // Ada's console has gone, the rows not yet rebuilt
    // Answers the question again while the row still names Ada. The player is looked up afresh, so
    // not even the semaphore is taken for someone who is gone.
    Select(manage_, yesNo_->FindChild("YES"));
    EXPECT_TRUE(requests.log.empty());
    EXPECT_NE(log_.Text().find("the player has left, no kick"), std::string::npos);
}

TEST_F(ServerMenusTest, XLocksTheServerOrTheTeamsAndAMovesAPlayerOnlyWhileTeamsAreLocked) {
    ThreeConsoles();
    Requests requests;
    ShowManagement(MPServerManagement::kServerMode);
    Press(manage_, kMsgID_XBtnNew);
    // X sends a different request in each mode: 365 for the server lock here, 330 for the team
    // lock in players mode below.
    EXPECT_EQ(requests.log, (std::vector<std::string>{"362:0", "365:1", "361:0"}));
    requests.log.clear();
    ShowManagement(MPServerManagement::kPlayersMode);
    Press(manage_, kMsgID_XBtnNew);
    EXPECT_EQ(requests.log, (std::vector<std::string>{"362:0", "330:1", "361:0"}));
    requests.log.clear();
    // The lock request was only logged and did not change the description, so the teams are still
    // unlocked and A must do nothing.
    Press(manage_, kMsgID_Accept);
    EXPECT_TRUE(requests.log.empty()) << "A is hidden with the teams unlocked";

    // Locked teams outside the action: the first row is selected and A moves its player.
    description_.SetFlag(kGameInfoFlag_TeamsLocked, true);
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
    ShowManagement(MPServerManagement::kPlayersMode);
    EXPECT_EQ(manage_->GetSelectedRow(), 0);
    ASSERT_TRUE(root_->IsLegendA());
    Press(manage_, kMsgID_Accept);
    // Row 0 in players mode is Host, who is in squad 0, so the request moves that player to squad
    // 1.
    EXPECT_EQ(requests.log, (std::vector<std::string>{"362:0", "336:" + std::to_string(Id(0)) + ",1", "361:0"}));
}

TEST_F(ServerMenusTest, TheHostsRotationByLobbyKind) {
    net_.Add(1, 0, 0, "Ada");
    // ChooseTeam does nothing while the teams are unlocked, as the end of this test shows, so the
    // lock must be on for the table.
    description_.SetFlag(kGameInfoFlag_TeamsLocked, true);
    // The observer flag and squad are the player's state before the call. The sent list holds only
    // the requests between the semaphore pair, which the loop adds.
    struct Case {
        const char* what;
        std::int32_t lobby;
        bool observer;
        std::int32_t squad;
        std::vector<std::string> sent;
    };
    const std::string ada = std::to_string(Id(1));
    const Case cases[] = {
        {"team: blue to gold", 4, false, 0, {"336:" + ada + ",1"}},
        {"team: gold to observe", 4, false, 1, {"350:" + ada + ",1"}},
        {"team: observe to blue", 4, true, 2, {"350:" + ada + ",0", "336:" + ada + ",0"}},
        {"team: none to blue", 4, false, 2, {"336:" + ada + ",0"}},
        {"solo: play to observe", 3, false, 2, {"350:" + ada + ",1"}},
        {"solo: observe to play", 3, true, 2, {"350:" + ada + ",0", "336:" + ada + ",2"}},
        {"co-op: play to observe", 2, false, 0, {"350:" + ada + ",1"}},
        {"co-op: observe to blue", 2, true, 2, {"350:" + ada + ",0", "336:" + ada + ",0"}},
        {"campaign: observe to blue", 5, true, 2, {"350:" + ada + ",0", "336:" + ada + ",0"}},
    };
    for (const Case& c : cases) {
        description_.SetLobbyConfig(c.lobby);
        // The requests are only logged and never applied, so every case sets the player's state
        // itself instead of building on the case before.
        net_.players[0]->SetStartedAsObserver(c.observer);
        net_.players[0]->SetSquad(c.squad);
        // A new recorder for each case starts with an empty log, and its destructor unregisters it
        // before the next one registers.
        Requests requests;
        manage_->ChooseTeam(Id(1));
        mgr_->Update();
        // For "team: observe to blue" the full log is 362, then 350 with 0 to stop observing, then
        // 336 with squad 0, then 361. Observing ends before the team is assigned.
        std::vector<std::string> expected{"362:0"};
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        expected.push_back("361:0");
        EXPECT_EQ(requests.log, expected) << c.what;
    }
    description_.SetFlag(kGameInfoFlag_TeamsLocked, false);
    Requests requests;
    manage_->ChooseTeam(Id(1));
    EXPECT_TRUE(requests.log.empty());
    EXPECT_NE(log_.Text().find("Lock teams is off. No action allowed"), std::string::npos);
}

// --- The shell pop-up menu.

TEST_F(ServerMenusTest, TheMenusItemsFollowTheGameAndSignIn) {
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_SinglePlayer);
    OpenMenu();
    EXPECT_EQ(Items(), (std::vector<std::uint32_t>{0xE00406, 0xE00409}));
    // The menu is hidden before the state changes, so the next OpenMenu is a fresh showing that
    // picks its items from the new state.
    menu_->Show(false);
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
    online_.online = true;
    OpenMenu();
    EXPECT_EQ(Items(), (std::vector<std::uint32_t>{0xE00406, 0xE00408, 0xE00407}));
    // The two team buttons are disabled for a host who is still in the shell phase.
    EXPECT_FALSE(menu_->FindChild("LOCK_TEAMS")->HasStateBits(kState_Enabled));
    EXPECT_FALSE(menu_->FindChild("ASSIGN_PLAYERS")->HasStateBits(kState_Enabled));
    menu_->Show(false);
    online_.logoff = true;
    OpenMenu();
    // While a sign-out runs, the last item changes from 0xE00407 to 0xE00409, the one the
    // single-player menu ends with.
    EXPECT_EQ(Items().back(), 0xE00409u) << "a sign-out running";
}

TEST_F(ServerMenusTest, BackGoesToTheMainListThenClosesAndOnlyTheControllingPlayerCounts) {
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
    online_.online = true;
    ScreenMessages screens;
    OpenMenu(1);
    auto* list = dynamic_cast<BarrelList*>(menu_->FindChild("MAIN_BOX"));
    // SelectItem brings an item to the list's chosen place, and GetRow(1) is then sent as the
    // picked row. The row number stays 1 whichever item is meant.
    list->SelectItem(2);
    Select(menu_, list->GetRow(1));  // controller 0 is not the menu's player
    EXPECT_EQ(menu_->GetListLevel(), ShellMenu::kMainList);
    // Built by hand because Select sends as controller 0, while this menu was opened by controller
    // 1.
    KQGameMessage* pick = KQGameMessage::Create(kMsgID_ComponentSelected);
    pick->SetSenderPlayerNdx(1);
    pick->AddPayload(static_cast<KQObject*>(list->GetRow(1)));
    pick->AddPayload(false);
    menu_->ProcessMessage(pick);
    pick->Release();
    EXPECT_EQ(menu_->GetListLevel(), ShellMenu::kOnlineList);
    EXPECT_EQ(Items().size(), 5u);
    Press(menu_, kMsgID_Back, 2);
    EXPECT_EQ(menu_->GetListLevel(), ShellMenu::kOnlineList) << "another controller's B";
    // A message that carries no player must not pass for the controlling one.
    Press(menu_, kMsgID_Back, kPlayerID_Undefined);
    EXPECT_EQ(menu_->GetListLevel(), ShellMenu::kOnlineList) << "a message of no player";
    Press(menu_, kMsgID_Back, 1);
    EXPECT_EQ(menu_->GetListLevel(), ShellMenu::kMainList);
    // Cleared so that the log below holds only what the second Back sends, the closing message
    // 195.
    screens.log.clear();
    Press(menu_, kMsgID_Back, 1);
    EXPECT_EQ(screens.log, (std::vector<std::string>{"195 SHELL_MENU_NEW"}));
    menu_->Show(false);
    EXPECT_EQ(menu_->GetControllingPlayer(), -1) << "forgotten as the menu hides";
    // 7 is refused and logged, and the stored value stays at -1 instead of taking an index that no
    // player has.
    Deliver(kMsgID_ControllingPlayer, kLocal, [](KQGameMessage& msg) { msg.AddPayload(static_cast<unsigned char>(7)); });
    EXPECT_EQ(menu_->GetControllingPlayer(), -1);
    EXPECT_NE(log_.Text().find("controlling player 7 out of range"), std::string::npos);
}

TEST_F(ServerMenusTest, TheAppearOnlineItemTogglesTheSelectingPlayersFlag) {
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerServer);
    online_.online = true;
    auto* list = dynamic_cast<BarrelList*>(menu_->FindChild("MAIN_BOX"));
    // Selects an item and sends the pick as the given controller, since the flag that toggles
    // belongs to the sender of the message.
    const auto pick = [&](std::int32_t item, std::uint8_t controller) {
        list->SelectItem(item);
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        msg->SetSenderPlayerNdx(controller);
        msg->AddPayload(static_cast<KQObject*>(list->GetRow(1)));
        msg->AddPayload(false);
        menu_->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    };
    OpenMenu();
    // Item 2 of the main list opens the online list, whose item 3 is the appear-online entry.
    pick(2, 0);
    ASSERT_EQ(menu_->GetListLevel(), ShellMenu::kOnlineList);
    EXPECT_EQ(Items()[3], ShellMenu::kAppearOnlineItem);
    // Twice: set, then clear again, the item following the flag and staying selected.
    pick(3, 0);
    EXPECT_EQ(state_.GetPlayerOnlineFlag(0), 1);
    EXPECT_EQ(Items()[3], ShellMenu::kAppearOfflineItem);
    // The list is filled again with the new text, so the selection must be kept for the same
    // player to toggle back at once.
    EXPECT_EQ(list->GetNextIndex(), 3);
    pick(3, 0);
    EXPECT_EQ(state_.GetPlayerOnlineFlag(0), 0);
    EXPECT_EQ(Items()[3], ShellMenu::kAppearOnlineItem);
    // Another player's menu toggles that player's flag; the text is the first player's.
    menu_->Show(false);
    // Player 1 is made active before opening the menu and toggling that player's own flag.
    state_.PlayerAt(1).mActive = true;
    OpenMenu(1);
    pick(2, 1);
    pick(3, 1);
    EXPECT_EQ(state_.GetPlayerOnlineFlag(1), 1);
    EXPECT_EQ(state_.GetPlayerOnlineFlag(0), 0);
    // Player 1's flag is now 1, but the item follows player 0, whose flag is 0, so it still offers
    // to appear online.
    EXPECT_EQ(Items()[3], ShellMenu::kAppearOnlineItem);
}

TEST_F(ServerMenusTest, TheQuitQuestionByGameAndItsAnswers) {
    ScreenMessages screens;
    Requests requests;
    // Opens the menu over the given owner screen and picks item 0, the quit entry. The logs are
    // cleared after the opening, so they hold only what the quit itself sends.
    auto quit = [&](const char* owner) {
        menu_->SetOwner(owner ? root_->FindChild(owner) : nullptr);
        OpenMenu();
        screens.log.clear();
        requests.log.clear();
        auto* list = dynamic_cast<BarrelList*>(menu_->FindChild("MAIN_BOX"));
        list->SelectItem(0);
        Select(menu_, list->GetRow(1));
    };
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_SinglePlayer);
    for (const char* owner : {"NEW_CAMPAIGN", "QUICK_MISSION"}) {
        // Over these two screens quitting asks nothing: 196 closes all screens and 194 opens MAIN
        // at once.
        quit(owner);
        EXPECT_EQ(menu_->GetDialogMode(), ShellMenu::kNoQuestion) << owner;
        EXPECT_EQ(requests.log, (std::vector<std::string>{"196:"})) << owner;
        EXPECT_EQ(screens.log, (std::vector<std::string>{"194 SHELL_MENU_NEW>MAIN own"})) << owner;
        menu_->Show(false);
    }
    // Over the main menu the same item asks first, and the question opens as the pop-up menu's own
    // dialog.
    quit("MAIN");
    EXPECT_EQ(menu_->GetDialogMode(), ShellMenu::kQuitFromShell);
    EXPECT_EQ(screens.log, (std::vector<std::string>{"194 SHELL_MENU_NEW>DIALOG_YESNO own"}));
    // The question's text is compared with the menu's own text id, so the test does not depend on
    // the wording.
    EXPECT_EQ(Narrow(dynamic_cast<KQTextComponent*>(yesNo_->FindChild("TEXT1"))->GetText()),
              Narrow(screens::Text(ShellMenu::kQuitText)));
    Select(menu_, yesNo_->FindChild("NO"));
    EXPECT_EQ(menu_->GetDialogMode(), ShellMenu::kNoQuestion);
    menu_->Show(false);

    const struct {
        std::uint8_t mode;
        std::int32_t dialog;
    } leaving[] = {{kGameStateMode_MultiplayerServer, ShellMenu::kHostLeaves},
                   {kGameStateMode_MultiplayerClient, ShellMenu::kClientLeaves}};
    for (const auto& l : leaving) {
        state_.SetGameState(kGameStatePhase_Shell, l.mode);
        // Reset for each role, since the pass before left it true and would hide a missing
        // LeaveSession call.
        net_.left = false;
        quit("MAIN");
        EXPECT_EQ(menu_->GetDialogMode(), l.dialog);
        // YES must leave the session for the host and for the client, though each role has a
        // question mode of its own.
        Select(menu_, yesNo_->FindChild("YES"));
        EXPECT_TRUE(net_.left) << l.dialog;
        menu_->Show(false);
    }
}

}  // namespace
}  // namespace screens_test
