// The in-game action menu and the save and load screen on a small fixture: the menu's items by
// mode, its pause and resume, its questions and the controlling player; the save screen's
// name entry, overwrite question, saving box and errors; the load list and its deletes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/savegame/KQXSavedGame.h"
#include "frame/messages/BusFixture.h"
#include "screens/ActionMenu.h"
#include "screens/SaveLoadScreen.h"
#include "screens/ScreensFixture.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokShellWidgets.h"

namespace screens_test {
namespace {

using presentation_test::MessageCounter;
using Situation = ActionMenu::Situation;

// Builds into an array of the menu's own maximum and copies out the ids of the first n entries in
// list order. One equality then checks both which items are there and where they stand; entries
// from n on are not read.
std::vector<std::uint32_t> IdsOf(const Situation& s) {
    ActionMenu::Item items[ActionMenu::kMaxItems];
    const std::uint32_t n = ActionMenu::BuildItems(s, items);
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < n; ++i) ids.push_back(items[i].id);
    return ids;
}

// Each row states the whole expected list, so an item that is missing, extra or out of place fails
// the case.
TEST(ActionMenuItems, TheListByModeAndPlayer) {
    constexpr std::uint32_t R = ActionMenu::kResume, F = ActionMenu::kOnlineFeatures, I = ActionMenu::kSignIn,
                            Q = ActionMenu::kQuit, C = ActionMenu::kConsole, V = ActionMenu::kCameraToDefault,
                            W = ActionMenu::kCameraToOther, S = ActionMenu::kSave, L = ActionMenu::kLoad,
                            K = ActionMenu::kKickPlayers, M = ActionMenu::kManagePlayers, E = ActionMenu::kEndMission;
    // Names for the table alone: BuildItems has no such mode and sees just the flags worked out in
    // the loop below.
    enum Mode { kSingle, kSplitHost, kLinkHost, kClient };
    struct Case {
        const char* what;
        Mode mode;
        std::uint32_t players;
        bool firstPersonOnly;
        bool vehicle;
        bool signedIn;
        bool guest;
        bool defaultView;
        std::vector<std::uint32_t> ids;
    };
    // Rules that the rows pin down: sign-in gives I, signed in gives F, and a guest gets neither,
    // so the guest's list has seven ids where the first row has eight. The camera item is V in the
    // default view and W otherwise. S and L appear in single player alone, K and M for the
    // system-link host alone, and E for everyone but a client.
    const Case cases[] = {
        {"single player", kSingle, 1, false, false, false, false, true, {R, I, Q, C, V, S, L, E}},
        {"single player signed in, other view", kSingle, 1, false, false, true, false, false, {R, F, Q, C, W, S, L, E}},
        {"single player guest", kSingle, 1, false, false, true, true, true, {R, Q, C, V, S, L, E}},
        {"vehicle mission: no camera", kSingle, 1, false, true, false, false, true, {R, I, Q, C, S, L, E}},
        {"first-person-only does not bind single player", kSingle, 1, true, false, false, false, true, {R, I, Q, C, V, S, L, E}},
        {"split-screen host, two players", kSplitHost, 2, false, false, false, false, true, {R, I, Q, C, E}},
        {"split-screen host, one player", kSplitHost, 1, false, false, false, false, true, {R, I, Q, C, V, E}},
        {"system-link host", kLinkHost, 1, false, false, false, false, true, {R, I, Q, C, V, K, M, E}},
        {"system-link host, first person only", kLinkHost, 1, true, false, true, false, true, {R, F, Q, C, K, M, E}},
        {"vehicle name does not bind multiplayer", kLinkHost, 1, false, true, false, false, true, {R, I, Q, C, V, K, M, E}},
        {"client", kClient, 1, false, false, false, false, true, {R, I, Q, C, V}},
        {"client, two players", kClient, 2, false, false, true, false, true, {R, F, Q, C}},
    };
    for (const Case& c : cases) {
        Situation s;
        s.singlePlayer = c.mode == kSingle;
        s.host = c.mode == kSplitHost || c.mode == kLinkHost;
        // Single player counts as split screen here too; kLinkHost and kClient are the modes that
        // clear the flag. The system-link host is therefore host without splitScreen, the pair
        // that brings K and M into the list, while kSplitHost sets both.
        s.splitScreen = c.mode != kLinkHost && c.mode != kClient;
        s.activePlayers = c.players;
        s.firstPersonOnly = c.firstPersonOnly;
        s.vehicleMission = c.vehicle;
        s.signedIn = c.signedIn;
        s.guest = c.guest;
        s.defaultCameraView = c.defaultView;
        EXPECT_EQ(IdsOf(s), c.ids) << c.what;
    }
}

TEST(ActionMenuItems, SaveAndLoadEnabledByTimerAndSaves) {
    Situation s;
    // Neither field may reach beyond save and load: those two ids must come out disabled, and
    // whatever else BuildItems lists for this situation must stay enabled.
    s.gameEnded = true;
    s.saveOfKindExists = false;
    ActionMenu::Item items[ActionMenu::kMaxItems];
    const std::uint32_t n = ActionMenu::BuildItems(s, items);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (items[i].id == ActionMenu::kSave || items[i].id == ActionMenu::kLoad) EXPECT_FALSE(items[i].enabled);
        else EXPECT_TRUE(items[i].enabled);
    }
    // The mission counts as a vehicle one with or without a directory in front of its file name.
    // The last name has a directory but stops one letter short of "sp_vehicle", so a test on a
    // shorter prefix would let it through and fail here.
    EXPECT_TRUE(ActionMenu::IsVehicleMissionName("sp_vehicle_quarry.mis"));
    EXPECT_TRUE(ActionMenu::IsVehicleMissionName("d:\\missions\\sp_vehicle_quarry.mis"));
    EXPECT_FALSE(ActionMenu::IsVehicleMissionName("sp_mission_mill_crossing.mis"));
    EXPECT_FALSE(ActionMenu::IsVehicleMissionName("missions/sp_vehicl.mis"));
}

// One flag answers both questions in opposite senses, so a game in these tests is either local or
// system link and not both. Leaving the session is only counted, which lets a test tell it from a
// return to the main menu.
class MenuNetwork : public bus_test::RecordingSender<IVokNetworkMgr> {
public:
    bool IsGameLocal() const override { return local; }
    bool IsSystemLinkGame() const override { return !local; }
    void LeaveSession() override { ++left; }
    bool local = true;
    int left = 0;
};

// Saved games listed by name (their kind from the name); deletes remove the entry.
class SaveList : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void Add(const std::u16string& name) {
        // The braces zero the record first. copy writes the characters without a terminator, so
        // those zeros are what ends the name, and a name has to be shorter than the array it goes
        // into.
        plat::SavedGameData data{};
        name.copy(data.name, name.size());
        saves.push_back(std::make_unique<KQXSavedGame>(data));
    }
    std::uint32_t GetNumSavedGames() const override { return static_cast<std::uint32_t>(saves.size()); }
    // Saves keep the order in which Add was called, so a test knows each index beforehand. An
    // index past the end gives null.
    KQXSavedGame* GetSavedGame(std::uint32_t i) override { return i < saves.size() ? saves[i].get() : nullptr; }
    bool DeleteSavedGameEntry(std::uint32_t index) override {
        if (index >= saves.size()) return false;
        // Erasing moves each later save down by one, so an index taken before a delete may name
        // another save afterwards, or none.
        saves.erase(saves.begin() + index);
        return true;
    }
    // The dashboard requests in the save error test carry these answers as text: 40 is the blocks
    // needed, and 85 is the character code of 'U'. The request holds the full 40, not the 25 that
    // remain after the 15 free blocks are taken off.
    std::uint32_t GetSaveBlocksNeeded(bool) const override { return 40; }
    std::uint32_t GetFreeBlocks() const override { return 15; }
    std::uint32_t GetStorageDevice() const override { return 'U'; }
    std::vector<std::unique_ptr<KQXSavedGame>> saves;
};

// A message's payloads as text ("s:..." for strings, then numbers and bools).
class PayloadLog {
public:
    explicit PayloadLog(std::uint16_t id) : mID(id) {
        // The bus is handed this object's own pointer, so a log must stay in place while it is
        // registered. The destructor removes it again, which keeps a later message from reaching a
        // dead log.
        KQGameMessageHandler<PayloadLog>::Register(this, id, &PayloadLog::On, KQSenderRights::Anyone());
    }
    ~PayloadLog() {
        // The manager may already be gone when the log is destroyed; there is then nothing to
        // unregister from.
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get()) mgr->UnregisterProcessor(mID, this);
    }
    // Asks each payload for its class in turn and appends the matching text, with one space
    // between payloads. A class not covered here becomes "?", so it still holds its place: "0 -1
    // ?" is two numbers followed by a payload of some other class.
    void On(KQGameMessage* msg) {
        std::string line;
        for (std::uint32_t i = 0; i < msg->GetPayloadCount(); ++i) {
            if (i) line += ' ';
            if (msg->GetPayloadChecked(i, kClassID_KQUIStr)) {
                const char16_t* s = msg->GetPayloadUIStr(i);
                // Cutting each character to one byte is enough for the plain ASCII names of these
                // tests. A null string adds nothing to the line.
                for (; s && *s; ++s) line += static_cast<char>(*s);
            } else if (msg->GetPayloadChecked(i, kClassID_KQBool)) {
                line += msg->GetPayloadBool(i) ? "true" : "false";
            } else if (msg->GetPayloadChecked(i, kClassID_KQInt)) {
                line += std::to_string(msg->GetPayloadInt(i));
            } else if (msg->GetPayloadChecked(i, kClassID_KQULong)) {
                line += std::to_string(msg->GetPayloadULong(i));
            } else {
                line += "?";
            }
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;

private:
    std::uint16_t mID;
};

// Puts the real menu and the real save and load screen into the fixture's tree, with net_ and
// data_ installed as the global services behind them. Tests steer both screens by changing these
// two members and by pressing items.
class ActionMenuTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // The fixture's plain stand-in gives its name to the real menu.
        root_->FindChild("ACTION_MENU")->SetName(KQString("ACTION_MENU_PLAIN"));
        // Set hands back the service it replaces, kept so that TearDown can restore it. Both are
        // swapped before the screens are created and initialized, so whatever those look up
        // already comes from net_ and data_.
        previousNet_ = IKQRemoteSender::Set(&net_);
        previousData_ = IVokDataMgr::Set(&data_);
        menu_ = Screen(new ActionMenu(), "ACTION_MENU");
        // The barrel has three rows for a longer list of items. LIST_BTN1 is the middle one, the
        // row that Press reports as selected.
        list_ = Barrel(menu_, {"LIST_BTN0", "LIST_BTN1", "LIST_BTN2"}, "LIST");
        Child<KQTextComponent>(menu_, "PLAYER_NAME");
        Child<KQComponent>(menu_, "GUEST_ICON");
        menu_->Finish();
        menu_->Initialize();
        saveLoad_ = Screen(new SaveLoadScreen(), "SAVE_LOAD");
        entry_ = Child<TextInputCircle>(saveLoad_, "TEXT_ENTER");
        Child<KQTextComponent>(entry_, "TEXT");
        games_ = Child<VokInfoList>(saveLoad_, "SL_GAMES");
        for (const char* name : {"RIGHT_TEXT1", "RIGHT_TEXT2", "COUNT_TEXT"}) Child<KQTextComponent>(games_, name);
        saveLoad_->Initialize();
        saveLoad_->Finish();
        for (const char* name : {"CONSOLE", "LOADING", "MANAGE_SERVER"}) Screen(new VokSceneContainer(), name);
        state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    }
    void TearDown() override {
        // The former services go back while net_ and data_ still exist, since members are
        // destroyed after TearDown. Without this the globals would keep pointing into a dead
        // fixture when the next test starts.
        IVokDataMgr::Set(previousData_);
        IKQRemoteSender::Set(previousNet_);
        ScreensTest::TearDown();
    }
    // START from controller `player`: the root names it, then opens the menu.
    void OpenMenu(std::uint8_t player = 0) {
        // The controller's number travels in this message and not in the opening, so it has to be
        // delivered first; OpenMenu(1) then leaves controller 1 in charge.
        Deliver(kMsgID_ControllingPlayer, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(static_cast<unsigned char>(player)); });
        Open("ACTION_MENU");
        // A failed ASSERT leaves just this helper, and the calling test runs on, so its later
        // checks may fail as well.
        ASSERT_TRUE(Visible("ACTION_MENU"));
    }
    // The item's press from a controller: the barrel turned to it, its middle row selected.
    void Press(std::uint32_t id, std::uint8_t player = 0) {
        // The place of an item depends on the mode, so it is looked up in the list the menu holds
        // now. kEndMission, for example, stands at 7 in the eight-item single player list but at 4
        // for a split-screen host with two players.
        const KQArray16<std::uint32_t>& ids = menu_->GetItemIDs();
        std::int32_t at = -1;
        for (std::uint16_t i = 0; i < ids.Size(); ++i)
            if (ids[i] == id) at = i;
        ASSERT_GE(at, 0) << std::hex << id;
        // The message below names a row and carries no item id, so the menu can tell the item only
        // from where the barrel stands. Turning it has to come first.
        list_->SelectItem(at);
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        // The controller behind the press is the sender of the message. It is what the menu holds
        // against its controlling player, and it lets a test press as somebody else.
        msg->SetSenderPlayerNdx(player);
        msg->AddPayload(static_cast<KQObject*>(list_->GetRow(1)));
        msg->AddPayload(false);
        menu_->ProcessMessage(msg);
        // ProcessMessage is called directly, so the reference from Create is given up here. The
        // Update after it runs the bus, so that screens opened or closed by the press have changed
        // before the test looks.
        msg->Release();
        mgr_->Update();
    }
    // The yes/no dialog is shared, so the answer is sent to the screen that asked the question,
    // with the dialog's button as the selected component.
    void Answer(KQContainer* screen, const char* button) { Select(screen, yesNo_->FindChild(button)); }
    std::vector<std::uint32_t> Items() const {
        std::vector<std::uint32_t> ids;
        for (std::uint16_t i = 0; i < menu_->GetItemIDs().Size(); ++i) ids.push_back(menu_->GetItemIDs()[i]);
        return ids;
    }

    MenuNetwork net_;
    SaveList data_;
    ActionMenu* menu_ = nullptr;
    BarrelList* list_ = nullptr;
    SaveLoadScreen* saveLoad_ = nullptr;
    TextInputCircle* entry_ = nullptr;
    VokInfoList* games_ = nullptr;

private:
    IKQRemoteSender* previousNet_ = nullptr;
    IVokDataMgr* previousData_ = nullptr;
};

TEST_F(ActionMenuTest, PausesInSinglePlayerAndSplitScreenButNeverOverANetworkGame) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        bool local;
        int pauses;
    };
    const Case cases[] = {
        {"single player", kGameStateMode_SinglePlayer, true, 1},
        {"split-screen host", kGameStateMode_MultiplayerServer, true, 1},
        {"system-link host", kGameStateMode_MultiplayerServer, false, 0},
        {"system-link client", kGameStateMode_MultiplayerClient, false, 0},
    };
    for (const Case& c : cases) {
        state_.SetGameState(kGameStatePhase_Action, c.mode);
        net_.local = c.local;
        // Created anew for each case, so the counts start at zero and one case's pause can't be
        // taken for the next one's.
        MessageCounter pause(kMsgID_AboutToPauseAction), resume(kMsgID_AboutToResumeAction);
        OpenMenu();
        EXPECT_EQ(pause.Count(), c.pauses) << c.what;
        EXPECT_EQ(resume.Count(), 0) << c.what;
        EXPECT_EQ(menu_->GetControllingPlayer(), 0) << c.what;
        Press(ActionMenu::kResume);
        EXPECT_FALSE(Visible("ACTION_MENU")) << c.what;
        // Uses the same number as the pause: a network game that was not paused must not be told
        // to resume either.
        EXPECT_EQ(resume.Count(), c.pauses) << c.what;
        // Closing by kResume lets go of the controller, so the next opening can belong to another
        // player.
        EXPECT_EQ(menu_->GetControllingPlayer(), ActionMenu::kNoController) << c.what;
    }
}

TEST_F(ActionMenuTest, LoadIsEnabledOnlyWithASaveOfTheKind) {
    data_.Add(u"C_Campaign");
    OpenMenu();
    std::vector<std::uint32_t> ids = Items();
    ASSERT_EQ(ids.size(), 8u);
    EXPECT_EQ(ids[6], ActionMenu::kLoad);
    // The kind comes from the start of the name, and "C_" is not the kind a quick mission loads.
    // In the eight-item list save stands at 5 and load at 6, which is why the size is asserted
    // before the index is used.
    EXPECT_FALSE(list_->IsItemEnabled(6)) << "a campaign save is not a quick mission's";
    // The menu is closed and opened again so that its items are built with the new save in the
    // list.
    Press(ActionMenu::kResume);
    data_.Add(u"Q_Quick");
    OpenMenu();
    EXPECT_TRUE(list_->IsItemEnabled(6));
}

TEST_F(ActionMenuTest, SaveAndLoadKeepTheGamePausedAndComeBackToTheMenu) {
    MessageCounter pause(kMsgID_AboutToPauseAction), resume(kMsgID_AboutToResumeAction);
    data_.Add(u"Q_Quick");
    OpenMenu();
    Press(ActionMenu::kLoad);
    EXPECT_FALSE(Visible("ACTION_MENU"));
    ASSERT_TRUE(Visible("SAVE_LOAD"));
    EXPECT_EQ(saveLoad_->GetMode(), SaveLoadScreen::kModeLoad);
    EXPECT_EQ(resume.Count(), 0) << "the game stays suspended";
    EXPECT_EQ(menu_->GetControllingPlayer(), 0) << "kept for the menu's return";
    saveLoad_->OnBack();
    mgr_->Update();
    EXPECT_FALSE(Visible("SAVE_LOAD"));
    ASSERT_TRUE(Visible("ACTION_MENU"));
    EXPECT_EQ(resume.Count(), 0);
    Press(ActionMenu::kSave);
    ASSERT_TRUE(Visible("SAVE_LOAD"));
    EXPECT_EQ(saveLoad_->GetMode(), SaveLoadScreen::kModeSave);
    saveLoad_->OnBack();
    mgr_->Update();
    Press(ActionMenu::kResume);
    EXPECT_EQ(resume.Count(), 1);
    // Coming back from the other screen may pause once more, so the number of pauses is left open.
    // The resume count above is exact, because a second one would mean that the game ran while a
    // screen was up.
    EXPECT_GE(pause.Count(), 1);
}

TEST_F(ActionMenuTest, TheQuestionsAndTheirAnswersByMode) {
    struct Case {
        const char* what;
        std::uint8_t mode;
        bool local;
        std::uint32_t item;
        std::uint32_t text;
    };
    const Case cases[] = {
        {"quit, single player", kGameStateMode_SinglePlayer, true, ActionMenu::kQuit, ActionMenu::kQuitText},
        {"quit, host", kGameStateMode_MultiplayerServer, false, ActionMenu::kQuit, ActionMenu::kQuitHostText},
        {"quit, client", kGameStateMode_MultiplayerClient, false, ActionMenu::kQuit, ActionMenu::kQuitClientText},
        {"end, single player", kGameStateMode_SinglePlayer, true, ActionMenu::kEndMission, ActionMenu::kEndText},
        {"end, host", kGameStateMode_MultiplayerServer, false, ActionMenu::kEndMission, ActionMenu::kEndHostText},
    };
    for (const Case& c : cases) {
        state_.SetGameState(kGameStatePhase_Action, c.mode);
        net_.local = c.local;
        OpenMenu();
        Press(c.item);
        ASSERT_TRUE(Visible("DIALOG_YESNO")) << c.what;
        EXPECT_EQ(menu_->GetDialogMode(), c.item == ActionMenu::kQuit ? ActionMenu::kDialogQuit : ActionMenu::kDialogEnd);
        const KQUnicodeString expected = screens::Text(c.text);
        const auto* line = dynamic_cast<const KQTextComponent*>(yesNo_->FindChild("TEXT1"));
        EXPECT_TRUE(line && line->GetText() == expected) << c.what;
        // The focus has to start on NO, so that a press repeated without thought does not end the
        // game.
        EXPECT_EQ(yesNo_->GetCurrentComponent(0), yesNo_->FindChild("NO")) << c.what;
        Answer(menu_, "NO");
        // Shuts whatever the answer left open, since the next case changes the mode and then
        // expects a fresh opening.
        root_->CloseAllOpenScreens();
        mgr_->Update();
    }
}

TEST_F(ActionMenuTest, QuitLeavesForTheMainMenuOrTheSession) {
    MessageCounter mainMenu(kMsgID_MainMenu);
    OpenMenu();
    Press(ActionMenu::kQuit);
    Answer(menu_, "YES");
    EXPECT_EQ(mainMenu.Count(), 1);
    EXPECT_EQ(net_.left, 0);
    EXPECT_FALSE(Visible("ACTION_MENU"));

    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerClient);
    net_.local = false;
    OpenMenu();
    Press(ActionMenu::kQuit);
    Answer(menu_, "YES");
    // Still the one from the first half: a client goes out through LeaveSession and sends no main
    // menu message of its own. In single player above it was the other way round.
    EXPECT_EQ(mainMenu.Count(), 1);
    EXPECT_EQ(net_.left, 1);
}

TEST_F(ActionMenuTest, EndingTheMissionGoesToItsReview) {
    PayloadLog end(kMsgID_EndGameAll), change(kMsgID_ChangeGameStates);
    OpenMenu();
    Press(ActionMenu::kEndMission);
    Answer(menu_, "YES");
    EXPECT_FALSE(Visible("ACTION_MENU"));
    ASSERT_EQ(end.lines.size(), 1u);
    EXPECT_EQ(end.lines[0], "0 -1 ?");
    ASSERT_EQ(change.lines.size(), 1u);
    // The new state is one number with the phase in its top byte, so the shift by 24 drops the
    // lower bits, which this test leaves unchecked.
    EXPECT_EQ(std::stoul(change.lines[0]) >> 24, kGameStatePhase_PostAction);
    EXPECT_EQ(menu_->GetDialogMode(), ActionMenu::kDialogNone);
}

TEST_F(ActionMenuTest, OnlyTheControllingPlayerDrivesTheMenu) {
    OpenMenu(1);
    EXPECT_EQ(menu_->GetControllingPlayer(), 1);
    // Controllers on both sides of the owner are tried, 0 below and 2 above, so the menu has to
    // compare for equality and not for order.
    Press(ActionMenu::kResume, 0);
    EXPECT_TRUE(Visible("ACTION_MENU")) << "controller 0's press is not the menu's";
    Press(ActionMenu::kQuit, 2);
    EXPECT_FALSE(Visible("DIALOG_YESNO"));
    Press(ActionMenu::kResume, 1);
    EXPECT_FALSE(Visible("ACTION_MENU"));
}

TEST_F(ActionMenuTest, AControllingPlayerOutsideTheFourIsIgnored) {
    // Starting from 2 separates ignoring a bad number from falling back to 0. Of the two tried, 4
    // is the first value past the range 0 to 3, and 255 is the largest an unsigned char holds.
    OpenMenu(2);
    Deliver(kMsgID_ControllingPlayer, kLocal, [](KQGameMessage& msg) { msg.AddPayload(static_cast<unsigned char>(4)); });
    Deliver(kMsgID_ControllingPlayer, kLocal, [](KQGameMessage& msg) { msg.AddPayload(static_cast<unsigned char>(255)); });
    EXPECT_EQ(menu_->GetControllingPlayer(), 2);
}

TEST_F(ActionMenuTest, ASignOutDropsTheQuestionAndReturnsToTheFirstItem) {
    OpenMenu();
    // End mission is the last item of the list, so the barrel stands away from 0 and its return to
    // the first item is a real change.
    Press(ActionMenu::kEndMission);
    ASSERT_EQ(menu_->GetDialogMode(), ActionMenu::kDialogEnd);
    Deliver(kMsgID_XboxLogoffComplete, kLocal);
    EXPECT_EQ(menu_->GetDialogMode(), ActionMenu::kDialogNone);
    EXPECT_EQ(list_->GetNextIndex(), 0);
}

// --- The save and load screen, opened from the menu.

class SaveLoadTest : public ActionMenuTest {
protected:
    void OpenSave() {
        OpenMenu();
        Press(ActionMenu::kSave);
        ASSERT_TRUE(Visible("SAVE_LOAD"));
    }
    void OpenLoad() {
        OpenMenu();
        Press(ActionMenu::kLoad);
        ASSERT_TRUE(Visible("SAVE_LOAD"));
    }
    void Accept(const std::u16string& name) {
        // The text is replaced as a whole, prefix included, while the entry's protected length is
        // passed back unchanged. Callers therefore give the full name, such as "Q_Alpha".
        entry_->SetText(KQUnicodeString(name.c_str()), entry_->GetPrefixLength());
        Select(saveLoad_, entry_);
    }
    // Frames of the screen: the update and the bus.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            saveLoad_->Update();
            mgr_->Update();
        }
    }
    void Wait(std::uint32_t ms) {
        // Moves the fake time and then lets the clock take it over. The screen notices at its next
        // update, so a call to Frames has to follow before anything is checked.
        bus_test::FakeNow() += ms;
        clock_->Update();
    }
    std::string EntryText() const {
        std::string out;
        for (std::uint16_t i = 0; i < entry_->GetText().Length(); ++i) out += static_cast<char>(entry_->GetText()[i]);
        return out;
    }
};

TEST_F(SaveLoadTest, TheProposedNameAndItsPrefixThatYNeverErases) {
    OpenSave();
    std::string proposed = "Q_";
    const KQUnicodeString text = screens::Text(SaveLoadScreen::kDefaultSaveName);
    for (std::uint16_t i = 0; i < text.Length(); ++i) proposed += static_cast<char>(text[i]);
    EXPECT_EQ(EntryText(), proposed);
    EXPECT_TRUE(saveLoad_->IsYShown());
    entry_->SetText(KQUnicodeString(u"Q_ab"), entry_->GetPrefixLength());
    // Two characters can be erased, "b" and then "a"; the other three presses meet the prefix and
    // must change nothing.
    for (int i = 0; i < 5; ++i) saveLoad_->OnDelete();
    EXPECT_EQ(EntryText(), "Q_");
    saveLoad_->OnBack();
    mgr_->Update();
    Press(ActionMenu::kResume);
    // A default named for the kind is proposed from then on.
    Deliver(kMsgID_SetDefaultSaveLocation, kLocal, [](KQGameMessage& msg) {
        msg.AddPayload(static_cast<int>(kSavedGameType_QuickMission));
        msg.AddPayload(u"Q_Kept");
        msg.AddPayload(0);
    });
    OpenSave();
    EXPECT_EQ(EntryText(), "Q_Kept");
}

TEST_F(SaveLoadTest, AnEqualNameOfTheKindAsksBeforeItIsOverwritten) {
    PayloadLog saves(kMsgID_SaveGame);
    data_.Add(u"Q_Alpha");
    data_.Add(u"C_Beta");
    struct Case {
        const char16_t* name;
        bool asks;
    };
    // The comparison covers the whole name and minds upper and lower case, so Q_ALPHA passes
    // beside Q_Alpha. Q_Beta has a namesake only among the campaign saves, which is no conflict.
    const Case cases[] = {{u"Q_Alpha", true}, {u"Q_ALPHA", false}, {u"Q_Beta", false}};
    for (const Case& c : cases) {
        saves.lines.clear();
        OpenSave();
        Accept(c.name);
        const std::u16string wide(c.name);
        const std::string name(wide.begin(), wide.end());
        EXPECT_EQ(saveLoad_->GetDialogMode() == SaveLoadScreen::kDialogOverwrite, c.asks) << name;
        if (c.asks) {
            EXPECT_FALSE(saveLoad_->IsSaveBoxUp());
            Answer(saveLoad_, "YES");
        }
        ASSERT_TRUE(saveLoad_->IsSaveBoxUp()) << name;
        EXPECT_TRUE(Visible("DIALOG_INFO_NO_OK"));
        Frames(1);
        EXPECT_TRUE(saves.lines.empty()) << "the box is drawn before the save goes out";
        Frames(1);
        ASSERT_EQ(saves.lines.size(), 1u) << name;
        EXPECT_EQ(saves.lines[0], name + " true 1");
        // No error: the box stays its second, then the screen goes back to the menu.
        Wait(SaveLoadScreen::kSaveBoxMs - 10);
        Frames(1);
        EXPECT_TRUE(Visible("SAVE_LOAD"));
        Wait(20);
        Frames(1);
        EXPECT_FALSE(Visible("SAVE_LOAD")) << name;
        EXPECT_TRUE(Visible("ACTION_MENU")) << name;
        Press(ActionMenu::kResume);
    }
}

TEST_F(SaveLoadTest, SaveErrorsAskTheirQuestionsAndNoSendsTheDashboardRequest) {
    PayloadLog dashboard(kMsgID_RebootToDashboard);
    struct Case {
        std::int32_t error;
        std::int32_t dialog;
        std::string request;
    };
    // Error 1 is the one whose request also carries the blocks needed; 2 and 3 send the device
    // alone. Error 10 gets a plain notice, so there is no answer to give and no request.
    const Case cases[] = {
        {1, SaveLoadScreen::kDialogNoRoom, "2 85 40"},
        {2, SaveLoadScreen::kDialogNoRoom, "2 85"},
        {3, SaveLoadScreen::kDialogNoRoom, "2 85"},
        {10, SaveLoadScreen::kDialogSaveError, ""},
    };
    for (const Case& c : cases) {
        dashboard.lines.clear();
        OpenSave();
        Accept(u"Q_Err");
        // The first frame draws the box and the second sends the save, so the error arrives while
        // the save is under way. It must not cut the box short: the question waits until the box's
        // time is over.
        Frames(2);
        Deliver(kMsgID_SaveError, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(static_cast<int>(c.error)); });
        EXPECT_TRUE(Visible("DIALOG_INFO_NO_OK"));
        Wait(SaveLoadScreen::kSaveBoxMs + 1);
        Frames(1);
        EXPECT_FALSE(Visible("DIALOG_INFO_NO_OK")) << c.error;
        EXPECT_EQ(saveLoad_->GetDialogMode(), c.dialog) << c.error;
        EXPECT_TRUE(Visible("SAVE_LOAD")) << "the screen stays in save mode";
        EXPECT_EQ(saveLoad_->GetMode(), SaveLoadScreen::kModeSave);
        if (c.dialog == SaveLoadScreen::kDialogNoRoom) {
            EXPECT_TRUE(Visible("DIALOG_YESNO"));
            Answer(saveLoad_, "NO");
            ASSERT_EQ(dashboard.lines.size(), 1u) << c.error;
            EXPECT_EQ(dashboard.lines[0], c.request) << c.error;
        } else {
            EXPECT_TRUE(Visible("DIALOG_INFO"));
            EXPECT_TRUE(dashboard.lines.empty());
        }
        root_->CloseAllOpenScreens();
        mgr_->Update();
    }
}

TEST_F(SaveLoadTest, AnErrorWhileHiddenIsNotTheScreens) {
    Deliver(kMsgID_SaveError, kLocal, [](KQGameMessage& msg) { msg.AddPayload(1); });
    // The screen has not been opened at this point, so the error belongs to some other save. If it
    // were kept, the next save made here would seem to have failed.
    EXPECT_EQ(saveLoad_->GetSaveError(), 0);
}

TEST_F(SaveLoadTest, TheLoadListHoldsTheKindsSavesAndYOnlyOverAFocusedEntry) {
    data_.Add(u"Q_One");
    data_.Add(u"C_Camp");
    data_.Add(u"Profile");
    data_.Add(u"Q_Two");
    OpenLoad();
    ASSERT_EQ(saveLoad_->GetListedCount(), 2u);
    // The list's values are places in the data manager, not in the list: Q_One is save 0 and Q_Two
    // is save 3, with a campaign save and a profile between them. A delete needs these numbers to
    // hit the right entry.
    EXPECT_EQ(games_->Values()[0], 0u);
    EXPECT_EQ(games_->Values()[1], 3u);
    EXPECT_TRUE(saveLoad_->IsYShown());
    saveLoad_->SetCurrentComponentAll(nullptr);
    // The legend is worked out when asked for, so it has to be set again once the focus has been
    // taken away.
    saveLoad_->SetButtonLegend();
    EXPECT_FALSE(saveLoad_->IsYShown()) << "the list does not have the focus";
}

TEST_F(SaveLoadTest, DeletingTheLastSaveOfTheKindGoesBackToTheMenu) {
    data_.Add(u"Q_One");
    data_.Add(u"C_Camp");
    data_.Add(u"Q_Two");
    OpenLoad();
    saveLoad_->OnDelete();
    ASSERT_EQ(saveLoad_->GetDialogMode(), SaveLoadScreen::kDialogDelete);
    Answer(saveLoad_, "YES");
    EXPECT_EQ(data_.saves.size(), 2u);
    EXPECT_EQ(saveLoad_->GetListedCount(), 1u);
    EXPECT_TRUE(Visible("SAVE_LOAD"));
    // After the first delete Q_Two has moved from 2 to 1. A list still holding 2 would ask for an
    // index past the end, the delete would be refused, and two saves would remain.
    saveLoad_->OnDelete();
    Answer(saveLoad_, "YES");
    ASSERT_EQ(data_.saves.size(), 1u);
    EXPECT_EQ(std::u16string(data_.saves[0]->GetName()), u"C_Camp");
    EXPECT_FALSE(Visible("SAVE_LOAD"));
    EXPECT_TRUE(Visible("ACTION_MENU"));
    // An empty list (the save gone behind the menu's back): Y neither asks nor shows.
    root_->CloseAllOpenScreens();
    mgr_->Update();
    data_.saves.clear();
    // The menu disables its load item when no save of the kind exists, so the mode is set by hand
    // and the screen opened directly.
    saveLoad_->SetLoadMode(true);
    Open("SAVE_LOAD");
    ASSERT_TRUE(Visible("SAVE_LOAD"));
    EXPECT_EQ(saveLoad_->GetListedCount(), 0u);
    EXPECT_FALSE(saveLoad_->IsYShown());
    saveLoad_->OnDelete();
    EXPECT_EQ(saveLoad_->GetDialogMode(), SaveLoadScreen::kDialogNone);
}

}  // namespace
}  // namespace screens_test
