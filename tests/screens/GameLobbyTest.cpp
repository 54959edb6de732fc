// The game lobby and the client's join screens: the X button's squad and observer steps and
// its legend rule, the rows by lobby kind from the player table, the ready toggle and the
// requests a client sends to the host, the info lines, and the client-join list and its B.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/MPClientJoin.h"
#include "screens/MPGameLobby.h"
#include "screens/MPWaitingLobby.h"
#include "screens/MPWaitingMap.h"
#include "screens/ScreensFixture.h"
#include "state/IVokNetworkMgr.h"
#include "state/player/VokPlayerInfo.h"
#include "state/records/VokGameInfo.h"

namespace screens_test {
namespace {

// A network game of players held by the test; what goes to the host is kept as
// "id:payload,payload" texts (chars and ints as numbers, bools as 0/1).
class LobbyNetwork : public IVokNetworkMgr {
public:
    bool IsGameLocal() const override { return false; }
    // Link and online are the two values of one flag, so a test changes the kind of session by
    // setting online alone; by default this is a link game.
    bool IsSystemLinkGame() const override { return !online; }
    bool IsOnlineGame() const override { return online; }
    // Counts slots, not players: an empty table gives -1, and a free slot in the middle still
    // counts. GetPlayerCount leaves free slots out, so the two answers may not be derived from
    // each other.
    std::int32_t GetLastPlayerIndex() const override { return static_cast<std::int32_t>(players.size()) - 1; }
    std::int32_t GetPlayerCount() const override {
        std::int32_t n = 0;
        for (const auto& p : players) n += p != nullptr;
        return n;
    }
    // Null means either a free slot or an index outside the table, so a caller walking the slots
    // has to check each result.
    VokPlayerInfo* GetPlayerInfoAt(std::int32_t index) const override {
        return index >= 0 && index < static_cast<std::int32_t>(players.size()) ? players[index].get() : nullptr;
    }
    // The search goes by the whole player id, not by the slot, and takes the first match. Free
    // slots are stepped over.
    VokPlayerInfo* GetPlayerInfo(const KQPlayerID& id) const override {
        for (const auto& p : players)
            if (p && p->GetPlayerID() == id.GetByte()) return p.get();
        return nullptr;
    }
    // The message is turned into text at once, so the log doesn't depend on how long the sender
    // keeps the message alive. The bool argument is left out of the log.
    void SendGameMessage(KQGameMessage* msg, bool) override { sent.push_back(Describe(msg)); }
    void LeaveSession() override { sent.push_back("leave"); }

    // Builds the text the tests compare with: message 352 with the payloads 1 and true becomes
    // "352:1,1". A message without payloads ends at the colon.
    static std::string Describe(const KQGameMessage* msg) {
        std::string text = std::to_string(msg->GetMessageID()) + ":";
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            if (i) text += ",";
            // The type of each payload is checked before it is read with the getter of that type.
            // A type other than these three becomes "?", which shows up as a failed comparison
            // instead of a wrong read.
            if (msg->GetPayloadChecked(i, kClassID_KQBool)) text += msg->GetPayloadBool(i) ? "1" : "0";
            else if (msg->GetPayloadChecked(i, kClassID_KQUChar)) text += std::to_string(msg->GetPayloadUChar(i));
            else if (msg->GetPayloadChecked(i, kClassID_KQInt)) text += std::to_string(msg->GetPayloadInt(i));
            else text += "?";
        }
        return text;
    }

    // The player is held through a pointer, so the returned reference stays good when later calls
    // grow the table; it ends when the slot is erased. Controller 0 is set for each player, so two
    // players added with the same system differ by slot and name but not by system or controller.
    VokPlayerInfo& Add(KQSystemIDValue system, std::int32_t squad, const char* name) {
        auto player = std::make_unique<VokPlayerInfo>();
        player->SetSystemID(system);
        player->SetControllerIdx(0);
        player->SetSquad(squad);
        player->SetName(name);
        players.push_back(std::move(player));
        return *players.back();
    }

    bool online = false;
    // The position in this vector is the slot index, and a null entry is a free slot.
    std::vector<std::unique_ptr<VokPlayerInfo>> players;
    std::vector<std::string> sent;
};

// Each UTF-16 unit is cut to one char, so this suits plain ASCII texts only. A null character
// pointer gives an empty string.
std::string Narrow(const KQUnicodeString& text) {
    std::string out;
    for (const char16_t* c = text.CStr(); c && *c; ++c) out += static_cast<char>(*c);
    return out;
}

// The words of the kMsgID_ChangeGameStates that reach this console.
struct StateWords {
    // The handler is registered with this object's address, so the object has to stay where it is
    // until its destructor takes the registration back.
    StateWords() { KQGameMessageHandler<StateWords>::Register(this, kMsgID_ChangeGameStates, &StateWords::On, KQSenderRights::Anyone()); }
    ~StateWords() {
        // The manager is asked for again and may be gone by now, in which case there is nothing
        // left to unregister from.
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get()) messages->UnregisterProcessor(kMsgID_ChangeGameStates, this);
    }
    void On(KQGameMessage* msg) {
        // A message whose first payload isn't an unsigned long is passed over, so the size of
        // words counts only the messages that carried a state word.
        if (msg->GetPayloadChecked(0, kClassID_KQULong)) words.push_back(msg->GetPayloadULong(0));
    }
    std::vector<std::uint32_t> words;
};

// Builds the lobby, client-join and waiting screens by hand, with the component names that go with
// them, and puts LobbyNetwork and an own game description in place of the real ones. Tests fill
// net_ and description_ first and then open or refresh a screen, since changing the data alone
// redraws nothing here.
class GameLobbyTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The earlier sender is kept, because TearDown has to put it back before net_ is destroyed
        // with the fixture.
        previousNet_ = IKQRemoteSender::Set(&net_);
        state_.mGameDescription = &description_;
        root_->SetNetworkKind(1);
        lobby_ = Screen(new MPGameLobby(), "GAME_LOBBY");
        auto* area = Child<KQContainer>(lobby_, "MAIN_AREA");
        Child<KQTextComponent>(area, "TITLES2");
        // Component names are the column and the row number, such as ROW0 or HOST15; a renamed
        // column in a screen has to be renamed here too.
        for (const char* column : {"ROW", "HOST", "LOCAL_PLAYER", "GUEST_ICON", "READY", "OBSERVE"})
            for (int n = 0; n < MPGameLobby::kRows; ++n) Child<KQComponent>(area, (column + std::to_string(n)).c_str());
        for (const char* column : {"PLAYER", "GUEST"})
            for (int n = 0; n < MPGameLobby::kRows; ++n) Child<KQTextComponent>(area, (column + std::to_string(n)).c_str());
        for (int n = 0; n < MPGameLobby::kRows; ++n) {
            // Each row has its own RANK container, so the names RANK_BOX0 and up can repeat from
            // row to row without two of them being siblings.
            auto* rank = Child<KQContainer>(area, ("RANK" + std::to_string(n)).c_str());
            for (int k = 0; k < MPGameLobby::kRankBoxes; ++k) Child<KQComponent>(rank, ("RANK_BOX" + std::to_string(k)).c_str());
        }
        for (int i = 0; i < MPGameLobby::kInfoLines; ++i) Child<KQTextComponent>(area, ("INFO" + std::to_string(i)).c_str());
        Child<KQTextComponent>(lobby_, "LAUNCH_COUNT_DOWN");
        join_ = Screen(new MPClientJoin(), "CLIENT_JOIN");
        // Three buttons give the list the item indexes 0 to 2 that the client-join tests check and
        // choose.
        Barrel(join_, {"BTN_0", "BTN_1", "BTN_2"}, "OPS_LIST");
        Screen(new VokSceneContainer(), "MPAFTER_ACTION");
        waiting_ = Screen(new MPWaitingLobby(), "WAITING_LOBBY");
        auto* waitingArea = Child<KQContainer>(waiting_, "MAIN_AREA");
        for (const char* column : {"ROW", "HOST", "LOCAL", "GUEST_ICON", "OBSERVE"})
            for (int n = 0; n < MPWaitingLobby::kRows; ++n) Child<KQComponent>(waitingArea, (column + std::to_string(n)).c_str());
        for (const char* column : {"PLAYER", "GUEST", "STATUS"})
            for (int n = 0; n < MPWaitingLobby::kRows; ++n)
                Child<KQTextComponent>(waitingArea, (column + std::to_string(n)).c_str());
        // A seventeenth row's components after the last, which no player may reach.
        sentinel_ = Child<KQTextComponent>(waitingArea, "SENTINEL");
        Child<KQTextComponent>(waitingArea, "INFO0");
        Child<KQTextComponent>(waitingArea, "INFO1");
        waitingMap_ = Screen(new MPWaitingMap(), "WAITING_MAP");
        root_->UpdatePosition();
        // Finish comes last, after the components of all the screens exist and the root has
        // updated its positions. A component added for a new test belongs above this point.
        lobby_->Finish();
        join_->Finish();
        waiting_->Finish();
    }
    void TearDown() override {
        // The state keeps a plain pointer to a member of this fixture, so it is cleared before
        // that member goes away. The base class is torn down last, after both replacements are
        // undone.
        state_.mGameDescription = nullptr;
        IKQRemoteSender::Set(previousNet_);
        ScreensTest::TearDown();
    }
    // This console as the client on system 1, the host on system 0.
    void BeAClient() {
        PlayThreeSystems(1, false);
        // System 0 is made master of every channel, so the host is the same one whichever channel
        // a screen asks about.
        for (std::uint8_t c = 0; c < kSystemChannelCount; ++c) rules_.SetMasterSystemID(c, 0);
        state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerClient, 25);
    }
    // Hands the message straight to the lobby, as if the given controller had pressed the button,
    // whether or not the lobby is the visible screen. The update afterwards gives messages queued
    // by the press their turn before the test looks at the results.
    void Press(std::uint16_t id, std::uint8_t controller = 0) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->SetSenderPlayerNdx(controller);
        lobby_->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    // The names of the rows in order, up to the first empty one.
    std::vector<std::string> RowNames() const {
        std::vector<std::string> names;
        // Stopping at the first empty name means a gap would cut the list short, so a comparison
        // with the expected names also proves that the rows are filled from the top without holes.
        for (int n = 0; n < MPGameLobby::kRows; ++n) {
            const KQTextComponent* text = lobby_->GetRow(n).mPlayer;
            if (text->GetText().IsEmpty()) break;
            std::string name;
            for (const char16_t* c = text->GetText().CStr(); *c; ++c) name += static_cast<char>(*c);
            names.push_back(name);
        }
        return names;
    }

    LobbyNetwork net_;
    VokGameInfo description_;
    MPGameLobby* lobby_ = nullptr;
    MPClientJoin* join_ = nullptr;
    MPWaitingMap* waitingMap_ = nullptr;
    MPWaitingLobby* waiting_ = nullptr;
    KQTextComponent* sentinel_ = nullptr;

private:
    IKQRemoteSender* previousNet_ = nullptr;
};

// The random flag outweighs the lobby kind: in lobby 4 blue steps to gold, but with random teams
// it steps to observing, and leaving observing then leads to play instead of blue.
TEST(MPGameLobbyRule, XStepsThroughSquadsAndObservingByLobbyKind) {
    using L = MPGameLobby;
    struct Case {
        std::int32_t lobby, current;
        bool random;
        std::int32_t next;
    } cases[] = {
        // Team: blue, gold, observe, blue; a squadless player goes to blue.
        {4, L::kStateBlue, false, L::kStateGold},
        {4, L::kStateGold, false, L::kStateObserve},
        {4, L::kStateObserve, false, L::kStateBlue},
        {4, L::kStatePlay, false, L::kStateBlue},
        // Solo: play and observe.
        {3, L::kStatePlay, false, L::kStateObserve},
        {3, L::kStateObserve, false, L::kStatePlay},
        // Co-op and campaign: observe and back to blue.
        {2, L::kStatePlay, false, L::kStateObserve},
        {2, L::kStateObserve, false, L::kStateBlue},
        {5, L::kStateObserve, false, L::kStateBlue},
        // Random teams: play and observe alternate whatever the lobby.
        {4, L::kStateBlue, true, L::kStateObserve},
        {4, L::kStateObserve, true, L::kStatePlay},
    };
    for (const Case& c : cases)
        EXPECT_EQ(L::NextXState(c.current, c.lobby, c.random), c.next) << c.lobby << " " << c.current << " " << c.random;
}

// The nine cases fit one rule: locked teams never offer X, and otherwise it is offered if
// observers are allowed or the lobby is kind 4. Lobby 3 without observers has neither a second
// squad nor observing to step to, so X stays off the legend.
TEST(MPGameLobbyRule, TheLegendOffersXExactlyWhenTheActionCanDoSomething) {
    struct Case {
        bool observers, locked;
        std::int32_t lobby;
        bool shown;
    } cases[] = {
        {false, false, 4, true}, {true, false, 4, true}, {true, true, 4, false}, {false, true, 4, false},
        {false, false, 3, false}, {true, false, 3, true}, {true, true, 3, false}, {false, false, 2, false},
        {true, false, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MPGameLobby::OffersX(c.observers, c.locked, c.lobby), c.shown) << c.observers << c.locked << c.lobby;
}

TEST(MPGameLobbyRule, SetupTimeIsRoundedMinutesAndSeconds) {
    EXPECT_EQ(Narrow(MPGameLobby::SetupTimeText(0.0f)), "00:00s");
    // 124.6 rounds to 125 seconds, which is 2 minutes and 5 seconds; cutting off the fraction
    // would give 02:04s.
    EXPECT_EQ(Narrow(MPGameLobby::SetupTimeText(124.6f)), "02:05s");
    // 3659.4 rounds to 3659 seconds, or 60 minutes and 59 seconds, and the 60 wraps to 00.
    EXPECT_EQ(Narrow(MPGameLobby::SetupTimeText(3659.4f)), "00:59s");  // minutes wrap at the hour
}

// Squad 0 is blue, 1 is gold and 2 is neither. Rows come in that order of squads, and within a
// squad in table order, so Bluey precedes Blue2 although Nobody and Goldie were added before both.
TEST_F(GameLobbyTest, RowsFollowTheLobbyKindWithTheSquadCounts) {
    net_.Add(0, 2, "Nobody");
    net_.Add(1, 1, "Goldie");
    net_.Add(2, 0, "Bluey");
    // With this slot the last index is 4 and the player count is also 4. A loop that ran up to the
    // count would stop at index 3 and lose Blue2.
    net_.players.push_back(nullptr);  // a free slot between players
    net_.Add(3, 0, "Blue2").SetStartedAsObserver(true);
    struct Case {
        std::int32_t lobby;
        std::vector<std::string> names;
        std::string squads;
    } cases[] = {
        {4, {"Bluey", "Blue2", "Goldie", "Nobody"}, "2/1"},
        {3, {"Nobody"}, "0/0"},  // a solo lobby lists no blue players (and no gold)
        {2, {"Bluey", "Blue2", "Nobody"}, "2/0"},
    };
    // The same players are shown under each kind without reopening the screen. Going from four
    // rows to one also proves that Refresh clears rows it no longer needs, since a stale second
    // name would appear in RowNames.
    for (const Case& c : cases) {
        description_.SetLobbyConfig(c.lobby);
        lobby_->Refresh();
        EXPECT_EQ(RowNames(), c.names) << c.lobby;
        // The squad counts follow what the lobby lists, not the table: Goldie is still in squad 1
        // under kind 2, yet the text is "2/0". The observer Blue2 counts for blue.
        EXPECT_EQ(Narrow(lobby_->GetInfoLine(2)->GetText()), c.squads) << c.lobby;
    }
    // In the team lobby row 1 is the observer: marked so, in blue.
    description_.SetLobbyConfig(4);
    // The loop ended on kind 2, so the rows have to be rebuilt for the team lobby before they are
    // inspected.
    lobby_->Refresh();
    const MPGameLobby::LobbyRow& observer = lobby_->GetRow(1);
    EXPECT_TRUE(observer.mObserve->IsVisible());
    EXPECT_EQ(observer.mObserve->GetIndexedValue(0), 33u);
    // Row 2 is Goldie and row 3 is Nobody, so together with the observer's mark this covers the
    // value used for each of the three squads.
    EXPECT_EQ(lobby_->GetRow(2).mHost->GetIndexedValue(0), 35u);
    EXPECT_EQ(lobby_->GetRow(3).mHost->GetIndexedValue(0), 107u);
    // Four players fill rows 0 to 3, so row 4 is the first unused one and its ready mark must be
    // hidden.
    EXPECT_FALSE(lobby_->GetRow(4).mReady->IsVisible());
}

TEST_F(GameLobbyTest, SeventeenPlayersFillSixteenRows) {
    description_.SetLobbyConfig(3);
    // Names run from P0 to P16 while the system ids wrap after 7, so ids repeat and the rows can't
    // be keyed on them. Squad 2 is the one a kind 3 lobby lists.
    for (int i = 0; i < 17; ++i) net_.Add(static_cast<KQSystemIDValue>(i % 8), 2, ("P" + std::to_string(i)).c_str());
    lobby_->Refresh();
    const std::vector<std::string> names = RowNames();
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names.back(), "P15");
    // The count stops at 16 with the rows; P16 is neither shown nor counted.
    EXPECT_EQ(lobby_->GetUnassignedCount(), 16);
}

TEST_F(GameLobbyTest, HostAndLocalMarksReadyCountAndInfoLines) {
    BeAClient();
    description_.SetLobbyConfig(4);
    description_.SetMaxPlayers(8);
    // One ready player out of two gives the "1/2 Ready" below, while the 8 of "2/8 Players" comes
    // from the description.
    net_.Add(0, 0, "Host").SetReady(true);
    net_.Add(1, 1, "Me");
    Open("GAME_LOBBY");
    ASSERT_TRUE(Visible("GAME_LOBBY"));
    EXPECT_TRUE(lobby_->GetRow(0).mHost->IsVisible());
    // Both marks are checked on both rows, because the host (system 0) and the local player
    // (system 1) are different players here; a lobby that mixed them up would pass with only one
    // row checked.
    EXPECT_FALSE(lobby_->GetRow(0).mLocalPlayer->IsVisible());
    EXPECT_FALSE(lobby_->GetRow(1).mHost->IsVisible());
    EXPECT_TRUE(lobby_->GetRow(1).mLocalPlayer->IsVisible());
    EXPECT_EQ(Narrow(lobby_->GetInfoLine(0)->GetText()), "1/2 Ready");
    EXPECT_EQ(Narrow(lobby_->GetInfoLine(1)->GetText()), "2/8 Players");
    EXPECT_EQ(Narrow(lobby_->GetInfoLine(3)->GetText()), "00:00s");  // auto-start off
    EXPECT_FALSE(lobby_->GetInfoLine(4)->IsVisible());
    // Off Live the rank column and its boxes stay hidden.
    EXPECT_FALSE(lobby_->GetRow(0).mRank->IsVisible());
}

TEST_F(GameLobbyTest, OnLiveARankOfThreeShowsThreeBoxesInTheSquadColour) {
    net_.online = true;
    description_.SetLobbyConfig(4);
    net_.Add(0, 1, "Ranked").GetOnlineUserInfo().SetRank(3);
    lobby_->Refresh();
    const MPGameLobby::LobbyRow& row = lobby_->GetRow(0);
    EXPECT_TRUE(row.mRank->IsVisible());
    // Rank 3 lights boxes 0, 1 and 2. The loop runs over all the boxes, so one too many is caught
    // as well as one too few.
    for (int k = 0; k < MPGameLobby::kRankBoxes; ++k) {
        EXPECT_EQ(row.mRankBoxes[k]->IsVisible(), k < 3) << k;
        if (k < 3) {
            // 35 is also the value of the gold host mark in the row test, and this player is in
            // squad 1.
            EXPECT_EQ(row.mRankBoxes[k]->GetIndexedValue(0), 35u);
        }
    }
}

TEST_F(GameLobbyTest, AClientsAToggleAsksTheHostForReadyThenNotReady) {
    BeAClient();
    description_.SetLobbyConfig(4);
    net_.Add(0, 0, "Host");
    VokPlayerInfo& me = net_.Add(1, 1, "Me");
    Open("GAME_LOBBY");
    // Whatever opening the lobby sent is dropped, so that the comparison sees the two presses
    // alone.
    net_.sent.clear();
    Press(kMsgID_Accept);
    // A press only sends a request; the ready flag changes when the host answers. LobbyNetwork
    // answers nothing, so the flag is set by hand, and the second press then asks for the
    // opposite, 0.
    me.SetReady(true);  // the host's 353 came back
    Press(kMsgID_Accept);
    EXPECT_EQ(net_.sent, (std::vector<std::string>{"352:1,1", "352:1,0"}));
}

TEST_F(GameLobbyTest, XSendsTheRequestsOfTheStepAndNothingWithTeamsLocked) {
    BeAClient();
    description_.SetLobbyConfig(4);
    net_.Add(0, 0, "Host");
    VokPlayerInfo& me = net_.Add(1, 0, "Me");
    Open("GAME_LOBBY");
    struct Case {
        bool observing;
        std::int32_t squad;
        std::vector<std::string> sent;
    } cases[] = {
        {false, 0, {"336:1,1"}},              // blue to gold
        {false, 1, {"350:1,1"}},              // gold to observe
        {true, 1, {"350:1,0", "336:1,0"}},    // an observer leaving asks for both
    };
    for (const Case& c : cases) {
        // Requests change nothing on the player here, so each case sets its own starting state
        // instead of relying on the step before it.
        me.SetStartedAsObserver(c.observing);
        me.SetSquad(c.squad);
        net_.sent.clear();
        Press(kMsgID_XBtnNew);
        // The order counts too: leaving observing sends 350 with 0 first and then 336 with squad
        // 0, which is blue, although the player's squad was gold.
        EXPECT_EQ(net_.sent, c.sent) << c.observing << c.squad;
    }
    // The player is still the observer of the last case, a state from which X just sent two
    // requests, so an empty log can only come from the lock.
    description_.SetTeamsLocked(true);
    net_.sent.clear();
    Press(kMsgID_XBtnNew);
    EXPECT_TRUE(net_.sent.empty());
}

// LobbyNetwork is a link game unless online is set. The whole log is compared, so B must leave
// once and send nothing else to the host.
TEST_F(GameLobbyTest, BLeavesTheSessionOfALinkGame) {
    BeAClient();
    Open("GAME_LOBBY");
    net_.sent.clear();
    Press(kMsgID_Back);
    EXPECT_EQ(net_.sent, (std::vector<std::string>{"leave"}));
}

TEST_F(GameLobbyTest, ClientJoinListStartsOnTheLobbyWithTheMapDisabled) {
    // The recorder has to exist before the screen opens, since it can only log messages sent
    // during its lifetime.
    ScreenMessages screens;
    BeAClient();
    Open("CLIENT_JOIN");
    ASSERT_TRUE(Visible("CLIENT_JOIN"));
    BarrelList* list = join_->GetOptionsList();
    EXPECT_FALSE(list->IsItemEnabled(0));
    EXPECT_TRUE(list->IsItemEnabled(1));
    // Item 2 is already the next index, so the choice below is made without selecting anything
    // first.
    EXPECT_EQ(list->GetNextIndex(), 2);
    Choose(join_, "OPS_LIST");
    EXPECT_EQ(join_->GetChosenOption(), 2);
    // The log may hold other screen messages as well, so the entry is searched for and its
    // position doesn't matter.
    EXPECT_NE(std::find(screens.log.begin(), screens.log.end(), "194 CLIENT_JOIN>WAITING_LOBBY own"), screens.log.end());
}

TEST_F(GameLobbyTest, ClientJoinBackResetsToTheGameList) {
    ScreenMessages screens;
    presentation_test::MessageCounter resets(kMsgID_Reset), closeAll(kMsgID_CloseAllScreens);
    StateWords changes;
    BeAClient();
    Open("CLIENT_JOIN");
    // Press sends to the lobby, so B for this screen is built and delivered by hand.
    KQGameMessage* back = KQGameMessage::Create(kMsgID_Back);
    back->SetSenderPlayerNdx(0);
    join_->ProcessMessage(back);
    back->Release();
    mgr_->Update();
    EXPECT_EQ(closeAll.Count(), 1);
    EXPECT_EQ(resets.Count(), 1);
    // Exactly one state change is allowed, and the assertion stops the test before words[0] is
    // read from an empty vector.
    ASSERT_EQ(changes.words.size(), 1u);
    const std::uint32_t word = changes.words[0];
    // One word packs both the mode and the screen, and each getter takes its own part out of it.
    EXPECT_EQ(IVokStateMgr::GetGameStateMode(word), 1);
    EXPECT_EQ(IVokStateMgr::GetGameStateScreen(word), 26);
    EXPECT_NE(std::find(screens.log.begin(), screens.log.end(), "194 CLIENT_JOIN>GAME_LIST own"), screens.log.end());
}

TEST_F(GameLobbyTest, HidingTheWaitingMapLeavesMessageBoxesOff) {
    Open("WAITING_MAP");
    EXPECT_FALSE(root_->AreMessageBoxesEnabled());
    // Switched off once more, so that the last check depends on hiding the map alone: Show(false)
    // must not switch the boxes on again.
    root_->SetMessageBoxesEnabled(false);
    waitingMap_->Show(false);
    EXPECT_FALSE(root_->AreMessageBoxesEnabled());
}

TEST(MPWaitingLobbyRule, ElapsedTimeTakesHoursFromTheHour) {
    // 3725 is 1 hour (3600), 2 minutes (120) and 5 seconds. 3599 is one second short of the hour
    // and still has no hours field.
    EXPECT_EQ(Narrow(MPWaitingLobby::ElapsedText(3725)), "01:02:05");
    EXPECT_EQ(Narrow(MPWaitingLobby::ElapsedText(3599)), "59:59");
    EXPECT_EQ(Narrow(MPWaitingLobby::ElapsedText(125)), "02:05");
}

TEST_F(GameLobbyTest, WaitingLobbyListsSixteenByStatusAndNeverASeventeenth) {
    BeAClient();
    description_.SetLobbyConfig(3);  // every squad is listed whatever the lobby
    // The player added second must come last: Blue takes row 0 and the fifteen gold players G2 to
    // G16 take rows 1 to 15, which leaves nothing for Watcher in squad 2.
    net_.Add(0, 0, "Blue");
    net_.Add(1, 2, "Watcher").SetStartedAsObserver(true);
    for (int i = 2; i < 17; ++i) net_.Add(static_cast<KQSystemIDValue>(i % 8), 1, ("G" + std::to_string(i)).c_str());
    // The text is set before the screen opens, so a write past the sixteenth row while it fills
    // its rows would replace it.
    sentinel_->SetText(u"untouched");
    Open("WAITING_LOBBY");
    ASSERT_TRUE(Visible("WAITING_LOBBY"));
    EXPECT_EQ(Narrow(waiting_->GetRow(0).mPlayer->GetText()), "Blue");
    EXPECT_TRUE(waiting_->GetRow(0).mHost->IsVisible());
    EXPECT_EQ(Narrow(waiting_->GetRow(1).mPlayer->GetText()), "G2");
    EXPECT_EQ(Narrow(waiting_->GetRow(15).mPlayer->GetText()), "G16");
    EXPECT_EQ(Narrow(sentinel_->GetText()), "untouched");  // the observer (squad 2) is the seventeenth
    // Observing shows the mark and the status text, without the string tables an empty one.
    net_.players.erase(net_.players.begin() + 5, net_.players.end());
    // Blue, Watcher, G2, G3 and G4 are left. By squad that gives Blue in row 0, the three gold
    // players in rows 1 to 3 and Watcher in row 4.
    waiting_->RefreshRows();
    EXPECT_EQ(Narrow(waiting_->GetRow(4).mPlayer->GetText()), "Watcher");
    EXPECT_TRUE(waiting_->GetRow(4).mObserve->IsVisible());
    // Status: a system still waiting to enter first, then observing, then playing. The
    // waiting channel's sets are as the rules manager keeps them: its master, the host, is
    // among all its systems but not among the slaves that wait.
    KQPlayerIDSet waiting, all;
    waiting.SetSystemPlayers(1, 0x1);
    all.SetSystemPlayers(0, 0x1);
    all.SetSystemPlayers(1, 0x1);
    rules_.SetPlayerIDSet(kSystemChannel_Waiting, kSystemScope_All, all);
    rules_.SetPlayerIDSet(kSystemChannel_Waiting, kSystemScope_Slaves, waiting);
    // Watcher is both waiting and observing at this point, so the result shows that waiting is
    // decided first. The host is in the set of all systems only, and a check against that set
    // would wrongly report it as joining.
    EXPECT_EQ(MPWaitingLobby::StatusOf(*net_.players[1]), MPWaitingLobby::kStatusJoining);
    EXPECT_EQ(MPWaitingLobby::StatusOf(*net_.players[0]), MPWaitingLobby::kStatusPlaying) << "the host";
    // Both sets are emptied, and the same two players are asked again: with nobody waiting,
    // Watcher falls through to observing.
    rules_.SetPlayerIDSet(kSystemChannel_Waiting, kSystemScope_All, KQPlayerIDSet());
    rules_.SetPlayerIDSet(kSystemChannel_Waiting, kSystemScope_Slaves, KQPlayerIDSet());
    EXPECT_EQ(MPWaitingLobby::StatusOf(*net_.players[1]), MPWaitingLobby::kStatusObserving);
    EXPECT_EQ(MPWaitingLobby::StatusOf(*net_.players[0]), MPWaitingLobby::kStatusPlaying);
    // Five players end at row 4, so row 5 must have lost any mark from the longer list.
    EXPECT_FALSE(waiting_->GetRow(5).mObserve->IsVisible());
}

}  // namespace
}  // namespace screens_test
