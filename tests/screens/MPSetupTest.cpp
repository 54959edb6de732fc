// The multiplayer set-up road: the profile panes per controller and where they lead by
// network kind, the game mode's hosting and online-search roads, and the game list's rows,
// window, timed refresh, texts, columns by mode and join.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/KQModSystem.h"
#include "core/savegame/KQXSavedGame.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/equipment/WeaponSetFile.h"
#include "data/campaign/CampaignFile.h"
#include "data/campaign/CampaignStateFile.h"
#include "frame/messages/BusFixture.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "netgame/info/IKQLanGameInfoMgr.h"
#include "netgame/info/IVokOnlineGameInfoMgr.h"
#include "netgame/info/KQGameInfoMgr.h"
#include "screens/MPGameList.h"
#include "screens/MPGameModeSelection.h"
#include "screens/MPProfileSelection.h"
#include "screens/MPServerScreen.h"
#include "data/gametype/GameTypeFile.h"
#include "state/IVokDataTable.h"
#include "ui/widgets/VokShellWidgets.h"
#include "screens/ScreensFixture.h"
#include "state/IVokDataMgr.h"
#include "state/IVokNetworkMgr.h"
#include "state/records/VokGameInfo.h"
#include "state/script/DedServerScript.h"
#include "support/TestEnvironment.h"

namespace screens_test {
namespace {

// The network manager's mode as the screens set it.
class SetupNetwork : public bus_test::RecordingSender<IVokNetworkMgr> {
public:
    enum class Mode { Local, Link, Online };
    // The three questions are answered from one value, so exactly one of them is true at a time. A
    // test can both set that value before a screen opens and read back what the screen chose.
    bool IsGameLocal() const override { return mode == Mode::Local; }
    bool IsSystemLinkGame() const override { return mode == Mode::Link; }
    bool IsOnlineGame() const override { return mode == Mode::Online; }
    void SetSystemLinkGame() override { mode = Mode::Link; }
    void SetOnlineGame() override { mode = Mode::Online; }
    void SetLocalGame() override { mode = Mode::Local; }
    Mode mode = Mode::Local;
};

// A data table of files held by the test.
template <typename File>
class FakeTable : public IVokDataTable {
public:
    std::uint16_t Count() const override { return static_cast<std::uint16_t>(files.size()); }
    // An index past the end gives null. The co-op mission list that GetGameTypesOfLobby can add is
    // such an index: it lies one past the last game type and has no file behind it.
    void* Entry(std::uint16_t index) const override { return index < files.size() ? files[index].get() : nullptr; }
    // Compares whole names in table order, so the first of two equal names wins; a name that is
    // not held gives kNullDataIndex.
    std::uint16_t Find(const KQString& name) const override {
        for (std::size_t i = 0; i < files.size(); ++i)
            if (files[i]->GetFileName() == name) return static_cast<std::uint16_t>(i);
        return kNullDataIndex;
    }
    // Held by pointer so that the addresses handed out by Entry and the Add helpers stay good when
    // the vector grows.
    std::vector<std::unique_ptr<File>> files;
};

// Saved profiles, the dossier each controller loaded, the automatic server scripts and the
// game types of the lobbies.
class SetupData : public IVokDataMgr {
public:
    // Three tables exist here; a request for another one gets null.
    const IVokDataTable* GetTable(VokTable table) const override {
        if (table == VokTable::CharacterModelSets) return &modelSets;
        if (table == VokTable::KitRestrictions) return &kits;
        return table == VokTable::GameTypes ? &gameTypes : nullptr;
    }
    // Character model set 0 of two bodies; the body each controller's profile chose.
    void AddBodies() {
        modelSets.files.push_back(std::make_unique<CharacterModelSetFile>());
        std::istringstream in("<CharacterModelSetFile><VersionNumber>2.000000</VersionNumber>"
                              "<Body><ModelName>body_a.mdl</ModelName><PercentageChance>50</PercentageChance></Body>"
                              "<Body><ModelName>body_b.mdl</ModelName><PercentageChance>50</PercentageChance></Body>"
                              "</CharacterModelSetFile>");
        EXPECT_TRUE(modelSets.files.back()->LoadFromStream(in));
        modelSets.files.back()->SetFileName(KQString("woods.cms"));
    }
    // A controller past the fourth gets body 0 instead of reading beyond the array.
    std::uint8_t GetDossierSetting(std::uint8_t slot) override { return slot < 4 ? bodies[slot] : 0; }
    // Creation and destruction move one counter in opposite directions, so a test can see at any
    // point how many actors the screen still holds, and that the count is back at 0 once the
    // screen has closed.
    ActorData* CreateActorData() override { return ++liveActors, new ActorData; }
    void DestroyActorData(ActorData* actor) override {
        --liveActors;
        delete actor;
    }
    FakeTable<CharacterModelSetFile> modelSets;
    void AddKit(const char* file, const char* name) {
        kits.files.push_back(std::make_unique<WeaponSetFile>());
        kits.files.back()->SetFileName(KQString(file));
        kits.files.back()->SetDisplayName(KQString(name));
    }
    FakeTable<WeaponSetFile> kits;
    std::uint8_t bodies[4] = {};
    int liveActors = 0;
    // Gives back indexes into the game type table, not files, in table order. With the fixture's
    // three types, lobby 4 yields {0} and lobby 2 yields {1}; with specialCoop set, lobby 2 yields
    // {1, 3}. The list is cleared first, so an unknown lobby gives an empty one.
    void GetGameTypesOfLobby(std::int32_t lobby, KQArray<std::uint16_t>& lists) override {
        lists.Clear();
        for (std::size_t g = 0; g < gameTypes.files.size(); ++g)
            if (gameTypes.files[g]->GetLobbyConfig() == lobby) lists.Add(static_cast<std::uint16_t>(g));
        // The co-op lobby's list of the single-player missions, past the game types.
        if (specialCoop && lobby == 2) lists.Add(static_cast<std::uint16_t>(gameTypes.files.size()));
    }
    bool specialCoop = false;
    // The reference stays good while more types are added, as the file itself does not move when
    // the vector grows.
    GameTypeFile& AddGameType(const char* name, std::int32_t lobby, bool respawn) {
        gameTypes.files.push_back(std::make_unique<GameTypeFile>());
        GameTypeFile& type = *gameTypes.files.back();
        type.SetName(KQString(name));
        type.SetLobbyConfig(lobby);
        type.SetRespawn(respawn);
        return type;
    }
    FakeTable<GameTypeFile> gameTypes;
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void Add(const char16_t* name) {
        plat::SavedGameData data{};
        // Stops at the terminator or at the name limit, whichever comes first. The record was
        // zeroed above, so what follows a shorter name is already 0.
        for (std::size_t i = 0; name[i] && i < plat::kMaxSavedGameName; ++i) data.name[i] = name[i];
        // The number in the path is the count before this save is added: the first save gets 0,
        // the second 1. Each save so has a directory of its own.
        std::snprintf(data.directory, sizeof data.directory, "U:\\%zu\\", saved.size());
        saved.push_back(std::make_unique<KQXSavedGame>(data));
    }
    std::uint32_t GetNumSavedGames() const override { return static_cast<std::uint32_t>(saved.size()); }
    KQXSavedGame* GetSavedGame(std::uint32_t index) override { return index < saved.size() ? saved[index].get() : nullptr; }
    // Only notes which save the controller took. The index counts every save in the order added,
    // so Alpha is 0 and Bravo 1. A slot past the fourth is ignored, but the call still reports 0.
    std::int32_t LoadDossier(std::uint8_t slot, std::uint32_t index) override {
        if (slot < 4) loaded[slot] = static_cast<std::int32_t>(index);
        return 0;
    }
    // The name is emptied before the lookup, so a controller that has loaded nothing gets an empty
    // name and not the caller's old text.
    void GetDossierName(KQUnicodeString& name, std::uint8_t slot) override {
        name.Clear();
        if (slot < 4 && loaded[slot] >= 0) name = saved[static_cast<std::size_t>(loaded[slot])]->GetNameCopy();
    }
    CampaignStateFile* GetCurrentCampaignState() override { return campaign.get(); }
    CampaignFile* GetCampaignFile() override { return campaignFile.get(); }
    void SetInCampaignMode(bool on) override { inCampaign = on; }
    bool InCampaignMode() const override { return inCampaign; }
    std::unique_ptr<CampaignStateFile> campaign;
    std::unique_ptr<CampaignFile> campaignFile;
    bool inCampaign = false;
    // The lobby is noted before the answer is given, so a refused activation appears in the list
    // too. Clearing scripts makes every later call fail, which is how a lobby without a server
    // script is set up.
    bool ActivateASS(std::int32_t lobby) override {
        activated.push_back(lobby);
        return scripts;
    }
    std::vector<std::unique_ptr<KQXSavedGame>> saved;
    // One entry per controller, an index into saved; -1 means that no profile has been loaded.
    std::int32_t loaded[4] = {-1, -1, -1, -1};
    std::vector<std::int32_t> activated;
    bool scripts = true;
};

// Found games by hand: a record per slot, valid or cleared, behind either manager.
template <typename Manager, std::uint16_t kType>
class SetupGames : public Manager {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    bool SelectLastHost() override { return false; }
    // Counts cleared slots too, unlike GetNumValidGameInfos. A caller that walks the slots needs
    // this number and has to ask IsGameInfoValid for each of them.
    std::int32_t GetNumGameInfos() const override { return static_cast<std::int32_t>(games.size()); }
    std::int32_t GetNumValidGameInfos() const override {
        std::int32_t n = 0;
        for (std::size_t i = 0; i < games.size(); ++i) n += valid[i];
        return n;
    }
    bool GetHostAddress(std::int32_t, XNADDR&) const override { return false; }
    // The comma expression writes -1 to the caller's index and then returns false, so a caller
    // that looks at the index without the result still finds no host.
    bool FindHost(const XNADDR&, std::int32_t& index) const override { return (index = -1), false; }
    // The range is tested before the cast; a negative index turned into an unsigned one first
    // would become a huge subscript.
    bool IsGameInfoValid(std::int32_t i) const override { return i >= 0 && i < GetNumGameInfos() && valid[static_cast<std::size_t>(i)]; }
    bool HasGameInfo(std::int32_t i) const override { return IsGameInfoValid(i); }
    VokGameInfo* GetHostInfo(std::int32_t i) const override {
        return IsGameInfoValid(i) ? games[static_cast<std::size_t>(i)].get() : nullptr;
    }
    // Joining is only recorded. The tests compare this list with the slot they expected to be
    // picked, and an empty list means that no join was tried.
    void SelectHost(std::int32_t i) override { selected.push_back(i); }
    std::uint16_t GetInfoMgrType() const override { return kType; }

    // Both vectors grow together, so one index serves for a game and its validity. Tests remove a
    // game by clearing its entry in valid instead of erasing it, which keeps the numbers of the
    // other slots unchanged. The returned reference stays good when more games are added.
    VokGameInfo& Add(const char* name) {
        games.push_back(std::make_unique<VokGameInfo>());
        valid.push_back(true);
        games.back()->SetGameName(KQString(name));
        return *games.back();
    }
    std::vector<std::unique_ptr<VokGameInfo>> games;
    std::vector<bool> valid;
    std::vector<std::int32_t> selected;
};

class SetupLan : public SetupGames<IKQLanGameInfoMgr, kInfoMgrType_SystemLink> {
public:
    // The refresh and the request do nothing, so the found games change only where a test changes
    // them.
    void RefreshGameList() override {}
    void RequestGameInfo() override {}
    bool IsClientActive() const override { return active; }
    // Set by hand. Sending the message that turns the client on does not change it here, so a test
    // that wants the client to count as running has to say so itself.
    bool active = false;
};

// The online session search's results, as "LIVE_SEARCH" leaves them.
class SetupOnline : public SetupGames<IVokOnlineGameInfoMgr, kInfoMgrType_Online> {
public:
    bool IsHostJoinable(std::int32_t) const override { return true; }
    // The manager reports no running search, so when the list screen says in the online test that
    // it is searching, that is the screen's own waiting state and not an echo of this answer.
    bool IsSearching() const override { return false; }
    void StartBandwidthProbe() override {}
    void CancelBandwidthProbe() override {}
    std::int32_t GetRecommendedMaxPlayers(std::int32_t) const override { return 8; }
    std::int32_t GetDefaultRecommendedPlayers() const override { return 8; }
    std::int32_t GetMaxPlayers(std::int32_t) const override { return 16; }
};

// The messages the screens send, in order, with the state word of 42.
class SentMessages {
public:
    // Listening starts here and ends in the destructor, so where a test creates this object
    // decides what its log holds. Creating a new one in each round of a loop gives every round an
    // empty log.
    SentMessages() {
        for (std::uint16_t id : kIDs)
            KQGameMessageHandler<SentMessages>::Register(this, id, &SentMessages::On, KQSenderRights::Anyone());
    }
    ~SentMessages() {
        // The handlers point at this object, so they have to go before it does. If the message
        // manager no longer exists there is nothing to take them out of.
        if (IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get())
            for (std::uint16_t id : kIDs) mgr->UnregisterProcessor(id, this);
    }
    // Turns each message into one line that begins with its number, followed by the details the
    // tests care about, such as "367 lobby 4 max 8" or "42 mode 2 screen 25". Whole logs can then
    // be compared as lists of text, which checks the order as well as the contents.
    void On(KQGameMessage* msg) {
        std::string line = std::to_string(msg->GetMessageID());
        if (msg->GetMessageID() == kMsgID_ChangeGameStates) {
            const std::uint32_t word = static_cast<std::uint32_t>(msg->GetPayloadULong(0));
            line += " mode " + std::to_string(IVokStateMgr::GetGameStateMode(word)) + " screen " +
                    std::to_string(IVokStateMgr::GetGameStateScreen(word));
        }
        if (msg->GetMessageID() == kMsgID_RequestServerOptionsUpdate) {
            // Null when the payload is not a game description; the line then holds the bare number
            // and fails the comparison instead of crashing the test.
            const auto* info = static_cast<const VokGameInfo*>(msg->GetPayloadChecked(0, kClassID_VokGameInfo));
            if (info)
                line += " lobby " + std::to_string(info->GetLobbyConfig()) + " max " + std::to_string(info->GetMaxPlayers());
        }
        if (msg->GetMessageID() == kMsgID_RequestToLockMission)
            if (const char* mission = msg->GetPayloadString(0)) line += std::string(" ") + mission;
        // The five payloads are checked as one and shortened to a fixed text. One wrong value
        // gives "88 (other)", which says that the message came but not which payload differed.
        if (msg->GetMessageID() == kMsgID_ActivateInfoClient)
            line += msg->GetPayloadBool(0) && msg->GetPayloadBool(1) && msg->GetPayloadFloat(2) == 3.0f &&
                            !msg->GetPayloadBool(3) && !msg->GetPayloadBool(4)
                        ? " (t t 3 f f)"
                        : " (other)";
        log.push_back(line);
    }
    std::vector<std::string> log;

private:
    // Messages outside this list are not heard, so an exact log comparison says nothing about
    // them. In the expected logs 42 changes the game state, 88 and 103 turn the info client on and
    // off, 362 and 361 take and release the server semaphore around the options in 367, 363
    // updates the server script, 64 saves and 636 names the mission to lock.
    static constexpr std::uint16_t kIDs[] = {kMsgID_ChangeGameStates, kMsgID_ActivateInfoClient, kMsgID_DeactivateInfoClient,
                                             kMsgID_TakeServerSemaphore, kMsgID_RequestServerOptionsUpdate,
                                             kMsgID_ReleaseServerSemaphore, kMsgID_UpdateServerScript,
                                             kMsgID_SaveGame, kMsgID_RequestToLockMission};
};

// Pads and online sign-in set by the test.
class TestProfileSelection : public MPProfileSelection {
public:
    // Both arrays are read through the overrides below and start out all false, so a pad or a
    // sign-in exists only where a test sets it, normally before the screen is opened.
    bool present[kPanes] = {};
    bool signedIn[kPanes] = {};

protected:
    bool IsPlayerSignedIn(std::uint32_t controller) const override { return signedIn[controller]; }
    // Writes all the entries, so a pad that is not set is reported as absent rather than left as
    // the caller had it.
    void GetConnectedControllers(bool out[kPanes]) const override {
        for (std::uint32_t i = 0; i < kPanes; ++i) out[i] = present[i];
    }
};

class JoinTarget : public IKQXboxOnlineMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    // One flag serves as the pending join: the test raises it, and the screen's call to
    // ClearJoinTarget lowers it, which the test can then check.
    bool IsAutoJoinGame() const override { return pending; }
    void ClearJoinTarget() override { pending = false; }
    // Notes the controller that asked, so both the number of downloads and who started them can be
    // checked.
    void LaunchDownloader(std::uint8_t controller) override { downloads.push_back(controller); }
    bool pending = false;
    std::vector<int> downloads;
};

class MPSetupTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Each Set returns the manager that was in place before; it is kept so that TearDown can
        // restore it. All the managers are installed before the first screen is made, so no screen
        // meets the earlier ones.
        previousNet_ = IKQRemoteSender::Set(&net_);
        previousData_ = IVokDataMgr::Set(&data_);
        previousLan_ = IKQLanGameInfoMgr::Set(&lan_);
        previousFound_ = IVokOnlineGameInfoMgr::Set(&found_);
        previousOnline_ = IKQXboxOnlineMgr::Set(&online_);
        state_.mGameDescription = &description_;
        data_.Add(u"Alpha");
        data_.Add(u"Bravo");
        data_.Add(u"C_Campaign");  // a campaign save, not a profile
        // The plain stand-ins of the family's fixture make way for the real screens.
        for (const char* name : {"PROFILE_SELECTION", "MODE_SELECTION", "GAME_LIST", "SERVER_SCREEN"})
            root_->FindChild(name)->SetName(KQString((std::string(name) + "_PLAIN").c_str()));
        for (const char* name : {"LIVE_SELECT", "LIVE_SEARCH", "MP_CAMPAIGN", "GAME_LOBBY"})
            if (!root_->FindChild(name)) Screen(new VokSceneContainer(), name);
        if (!root_->FindChild("DIALOG_SEARCH")) Dialog("DIALOG_SEARCH", {});
        dialog12_ = Dialog("DIALOG_1_2", {"DLG_BTN_LEFT", "DLG_BTN_RIGHT"});

        profiles_ = Screen(new TestProfileSelection(), "PROFILE_SELECTION");
        for (std::uint32_t i = 0; i < 4; ++i) {
            // PressPane builds the same "PANE" plus number to find the pane again, so the two have
            // to agree.
            auto* pane = Child<KQContainer>(profiles_, ("PANE" + std::to_string(i)).c_str());
            Child<KQTextComponent>(pane, "USER_MSG");
            Child<KQTextComponent>(pane, "PLAYER_LABEL");
            Rows(Child<BarrelList>(pane, "PROFILE_LIST"));
        }
        modes_ = Screen(new MPGameModeSelection(), "MODE_SELECTION");
        Rows(Child<BarrelList>(modes_, "MODE_LIST"));
        list_ = Screen(new MPGameList(), "GAME_LIST");
        auto* area = Child<KQContainer>(list_, "MAIN_AREA");
        Child<KQComponent>(area, "PREV");
        Child<KQComponent>(area, "NEXT");
        for (const char* title : {"TITLES0", "TITLES3"}) Child<KQTextComponent>(area, title);
        for (const char* column : {"SESSION", "NUMBER_PLAYERS", "TIME", "GAME_TYPE", "GAME_MODE"})
            for (int r = 0; r < MPGameList::kRows; ++r) Child<KQTextComponent>(area, (column + std::to_string(r)).c_str());
        // Every column has one component per row, named by the column and the row number:
        // "SESSION0" and "ROW0" belong to the same line of the list.
        for (int r = 0; r < MPGameList::kRows; ++r) Child<KQComponent>(area, ("ROW" + std::to_string(r)).c_str());
        for (const char* group : {"PING", "RANK"})
            for (int r = 0; r < MPGameList::kRows; ++r) {
                auto* g = Child<KQContainer>(area, (group + std::to_string(r)).c_str());
                // The box names repeat from row to row: "PING0" and "PING3" each hold a
                // "PING_BOX0". A box is therefore unique only within its own group and has to be
                // looked up there.
                for (int b = 0; b < MPGameList::kBoxes; ++b)
                    Child<KQComponent>(g, (std::string(group) + "_BOX" + std::to_string(b)).c_str());
            }
        server_ = Screen(new MPServerScreen(), "SERVER_SCREEN");
        auto* main = Child<KQContainer>(server_, "MAIN_AREA");
        Child<KQTextComponent>(main, "PANE_TITLE");
        auto* general = Child<KQContainer>(main, "GENERAL_PANE");
        // The row counts given here are what the later tests index into: four general rows, five
        // timers, four each for combat and gameplay, three map settings and one uniform.
        Options(general, "GENERAL_SETTING", 4);
        Child<KQTextComponent>(general, "GAME_RULE_DESC");
        Options(main, "TIMER_SETTINGS", 5);
        Options(main, "COMBAT_SETTINGS", 4);
        Options(main, "GAMEPLAY_SETTINGS", 4);
        Options(main, "MAP_SETTINGS", 3);
        auto* map = Child<KQContainer>(main, "MAP_SELECT_PANE");
        for (const char* name : {"MAP_SELECT_TITLE", "MAP_REC_SIZE_TITLE", "MAP_CHOICE_DISABLED", "MAP_TITLE"})
            Child<KQTextComponent>(map, name);
        for (const char* name : {"MAP_SHOT", "PREV", "NEXT"}) Child<KQComponent>(map, name);
        Options(main, "UNIFORM_SELECT", 1);
        Child<KQTextComponent>(server_, "LAUNCH_COUNT_DOWN");
        // The order matters, because the tests name these types by index: 0 is the team lobby's
        // type with respawn, 1 the co-op lobby's without it, and 2 the solo lobby's with it.
        data_.AddGameType("holdout", 4, true);
        data_.AddGameType("quick", 2, false);
        data_.AddGameType("lastman", 3, true);
        root_->UpdatePosition();
        // Finish comes last, when the children and the game types are all in place. The casts are
        // needed because the four pointers have different types, from which a braced list cannot
        // deduce one element type.
        for (KQContainer* screen : {static_cast<KQContainer*>(profiles_), static_cast<KQContainer*>(modes_),
                                    static_cast<KQContainer*>(list_), static_cast<KQContainer*>(server_)})
            screen->Finish();
    }
    void TearDown() override {
        // The description and the managers are members of this fixture, so the global pointers to
        // them are taken back here, in the reverse order of SetUp, before the members are
        // destroyed.
        state_.mGameDescription = nullptr;
        IKQXboxOnlineMgr::Set(previousOnline_);
        IVokOnlineGameInfoMgr::Set(previousFound_);
        IKQLanGameInfoMgr::Set(previousLan_);
        IVokDataMgr::Set(previousData_);
        IKQRemoteSender::Set(previousNet_);
        ScreensTest::TearDown();
    }
    // Builds the two text columns and the two background columns of an options list, each with
    // names numbered from 0, and then tells the list how many rows it has.
    OptionsList* Options(KQContainer* parent, const char* name, int rows) {
        auto* list = Child<OptionsList>(parent, name);
        for (const char* column : {"TITLES", "OPT_TEXT"})
            for (int i = 0; i < rows; ++i) Child<KQTextComponent>(list, (column + std::to_string(i)).c_str());
        for (const char* column : {"BG", "TITLE_BG"})
            for (int i = 0; i < rows; ++i) Child<KQComponent>(list, (column + std::to_string(i)).c_str());
        list->SetValue(static_cast<std::uint32_t>(rows));
        return list;
    }
    // The server screen shown for a description of that lobby, first visit unless hosting.
    void OpenServer(std::int32_t lobby, std::int32_t kind = 1, bool hosting = false) {
        description_.SetLobbyConfig(lobby);
        root_->SetNetworkKind(kind);
        // Kind 0 alone makes the network local; every other kind sets system link. A test that
        // opens the screen with kind 2 thus has only the root's network kind saying that the game
        // is online.
        net_.mode = kind == 0 ? SetupNetwork::Mode::Local : SetupNetwork::Mode::Link;
        // The mode tells a first visit from a later one. With the server mode set the game exists
        // already and the screen opens for viewing; with mode 1 it opens for editing.
        state_.SetGameState(kGameStatePhase_Shell, hosting ? kGameStateMode_MultiplayerServer : 1, 10);
        Open("SERVER_SCREEN");
        // A fatal failure ends only this helper, not the test that called it, so the caller's own
        // checks would still run.
        ASSERT_TRUE(Visible("SERVER_SCREEN"));
    }
    // Sends the key straight to one screen instead of over the message bus. The tests use 1 for
    // right, 2 for up and 3 for down.
    void Nav(KQContainer* screen, int direction) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(static_cast<int>(direction));
        screen->ProcessMessage(msg);
        msg->Release();
        // Lets requests that the screen queued while handling the key take effect, such as opening
        // another screen; a check made before this could still see the old state.
        mgr_->Update();
    }
    void Rows(BarrelList* list) {
        // Three rows, although the lists can hold more items than that: the mode list, for one,
        // has four.
        for (const char* row : {"BTN_0", "BTN_1", "BTN_2"}) Child<KQButton>(list, row);
        list->SetValue(3);
    }
    // A press of A on the pane of the controller.
    void PressPane(std::uint32_t controller) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        // The sender decides whose press it is, so the same message serves any of the four
        // controllers. The component in the payload is that controller's own pane.
        msg->SetSenderPlayerNdx(static_cast<std::uint8_t>(controller));
        msg->AddPayload(static_cast<KQObject*>(profiles_->FindChild(("PANE" + std::to_string(controller)).c_str())));
        msg->AddPayload(false);
        profiles_->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    void PressBack(KQContainer* screen, std::uint32_t controller) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_Back);
        // The number is cut to eight bits, which still holds the 200 and 255 that one test sends
        // to show that such senders are ignored.
        msg->SetSenderPlayerNdx(static_cast<std::uint8_t>(controller));
        screen->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    void Close(const char* name) {
        Deliver(kMsgID_CloseScreen, kLocal, [&](KQGameMessage& msg) { msg.AddPayload(name); });
    }
    void ChooseMode(std::int32_t item) {
        // The item is made current first and the press then goes to row 1, the middle one of the
        // three. Pressing without the selection would choose whatever item was current before.
        modes_->GetModeList()->SelectItem(item);
        Select(modes_->GetModeList(), modes_->GetModeList()->GetRow(1));
    }
    void Key(std::int32_t key) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(static_cast<int>(key));
        list_->ProcessMessage(msg);
        msg->Release();
        mgr_->Update();
    }
    // Narrows each character by a cast, so the result is meaningful for plain ASCII text only,
    // which is what the tests use. A missing component gives an empty string, so the comparison
    // fails instead of crashing.
    std::string Text(KQTextComponent* text) const {
        std::string out;
        if (text)
            for (std::uint16_t i = 0; i < text->GetText().Length(); ++i) out += static_cast<char>(text->GetText()[i]);
        return out;
    }
    std::vector<std::int32_t> RowSessions() const {
        std::vector<std::int32_t> rows;
        for (int r = 0; r < MPGameList::kRows; ++r) rows.push_back(list_->GetRowSession(r));
        return rows;
    }
    void OpenLinkList(int games) {
        net_.mode = SetupNetwork::Mode::Link;
        root_->SetNetworkKind(1);
        // These games are added after any that the test has added itself, so passing 0 opens the
        // list with just the test's own. The names carry the loop's number, so game 10 of twelve
        // is "game10".
        for (int i = 0; i < games; ++i) lan_.Add(("game" + std::to_string(i)).c_str());
        Open("GAME_LIST");
        ASSERT_TRUE(Visible("GAME_LIST"));
        // The list waits for its search after it opens; this message ends the wait, so the rows
        // can be checked straight away.
        Deliver(kMsgID_InitGameSearchDone, kLocal);
    }

    // The screens and the global pointers refer to these objects, so they live as long as the
    // fixture and not just for one test step.
    SetupNetwork net_;
    SetupData data_;
    SetupLan lan_;
    SetupOnline found_;
    JoinTarget online_;
    VokGameInfo description_;
    TestProfileSelection* profiles_ = nullptr;
    MPGameModeSelection* modes_ = nullptr;
    MPGameList* list_ = nullptr;
    MPServerScreen* server_ = nullptr;
    VokDialog* dialog12_ = nullptr;

private:
    IKQRemoteSender* previousNet_ = nullptr;
    IVokDataMgr* previousData_ = nullptr;
    IKQLanGameInfoMgr* previousLan_ = nullptr;
    IVokOnlineGameInfoMgr* previousFound_ = nullptr;
    IKQXboxOnlineMgr* previousOnline_ = nullptr;
};

TEST(MPProfileSelectionRule, ProceedsWhenEveryJoinedControllerChoseAndTheKindAllowsTheCount) {
    // The states run from 0 for an absent pad through 1 for waiting and 2 for still choosing to 3
    // for chosen. A single 2 blocks, while 0 and 1 are left out of the count. At least one 3 is
    // then needed, or two for kind 0: {3, 1, 0, 0} counts one player and fails for split screen,
    // while {0, 0, 3, 1} is enough online.
    const struct {
        std::int32_t kind;
        std::int32_t states[4];
        bool proceeds;
    } cases[] = {
        {0, {3, 0, 0, 0}, false},  // split screen wants a second player
        {0, {3, 1, 0, 0}, false},  // one waiting does not count as joined
        {0, {3, 3, 0, 0}, true},   {0, {3, 2, 0, 0}, false}, {0, {3, 3, 3, 3}, true},
        {1, {3, 0, 0, 0}, true},   {2, {0, 0, 3, 1}, true},  {1, {2, 0, 0, 0}, false},
        {1, {0, 0, 0, 0}, false},  {1, {1, 1, 0, 0}, false}, {2, {3, 2, 0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MPProfileSelection::IsReadyToProceed(c.states, c.kind), c.proceeds)
            << "kind " << c.kind << " states " << c.states[0] << c.states[1] << c.states[2] << c.states[3];
}

TEST_F(MPSetupTest, ProfilePanesLeadOnByNetworkKind) {
    const struct {
        std::int32_t kind;
        bool joinPending;
        const char* next;  // the screen shown after the presses, or the state word sent
        SetupNetwork::Mode mode;
        const char* sent;
    } cases[] = {
        {1, false, "GAME_LIST", SetupNetwork::Mode::Link, "42 mode 1 screen 26"},
        {2, false, "LIVE_SELECT", SetupNetwork::Mode::Online, ""},
        {2, true, "PROFILE_SELECTION", SetupNetwork::Mode::Online, "42 mode 3 screen 25"},
    };
    // With the client already running, the game list sends no 88 when it opens, so the state
    // change stays the last line of the log.
    lan_.active = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        SentMessages sent;
        root_->SetNetworkKind(c.kind);
        online_.pending = c.joinPending;
        // The round before left its own mode here. Back at Local, the later check shows that this
        // round's presses set the mode.
        net_.mode = SetupNetwork::Mode::Local;
        state_.SetGameState(kGameStatePhase_Shell, 1, 10);
        profiles_->present[0] = true;
        Open("PROFILE_SELECTION");
        ASSERT_TRUE(Visible("PROFILE_SELECTION"));
        EXPECT_EQ(profiles_->GetProfileNames().Size(), 2) << "only profiles are listed";
        EXPECT_EQ(profiles_->GetPaneState(0), MPProfileSelection::kWaiting);
        EXPECT_EQ(profiles_->GetPaneState(1), MPProfileSelection::kAbsent);
        // The first press joins and opens the profile list; the second, below, takes the item that
        // is selected in it.
        PressPane(0);
        EXPECT_EQ(profiles_->GetPaneState(0), MPProfileSelection::kChoosing);
        EXPECT_TRUE(profiles_->GetProfileList(0)->IsVisible());
        EXPECT_EQ(profiles_->GetProfileList(0)->GetNextIndex(), 1) << "item 1 starts selected";
        PressPane(0);
        // Item 1 of the list is save 1 here because both profiles were added before the campaign
        // save.
        EXPECT_EQ(data_.loaded[0], 1) << "the selected profile becomes controller 0's";
        EXPECT_EQ(Text(profiles_->GetPlayerLabel(0)), "Bravo");
        EXPECT_TRUE(Visible(c.next));
        EXPECT_EQ(net_.mode, c.mode);
        EXPECT_EQ(online_.pending, false);
        // Calling back on an empty vector is undefined, so a round that sends nothing is turned
        // into the empty text its case expects.
        std::string last = sent.log.empty() ? "" : sent.log.back();
        EXPECT_EQ(last, c.sent);
        Close(c.next);
    }
}

// A chosen pane's soldier wears its profile's body (a body past the set's keeps its first);
// stepping back hides it, and leaving the screen gives every preview's actor data back.
TEST_F(MPSetupTest, EachChosenPaneShowsItsProfilesSoldierUntilTheScreenCloses) {
    data_.AddBodies();
    data_.bodies[0] = 1;
    // The set has two bodies, so 1 is the last valid choice and 7 lies past the end. Controller 0
    // should thus show the second body and controller 1 the first.
    data_.bodies[1] = 7;
    root_->SetNetworkKind(1);
    profiles_->present[0] = profiles_->present[1] = true;
    Open("PROFILE_SELECTION");
    // One press each: both panes are now choosing, and neither has a profile yet.
    PressPane(0);
    PressPane(1);
    EXPECT_TRUE(profiles_->GetPreviewCharacter(0).fileName.IsEmpty()) << "no soldier while choosing";
    PressPane(0);
    ASSERT_TRUE(Visible("PROFILE_SELECTION")) << "controller 1 still chooses";
    EXPECT_EQ(std::string(profiles_->GetPreviewCharacter(0).name.CStr()), "body_b.mdl");
    EXPECT_TRUE(profiles_->GetPreviewCharacter(1).fileName.IsEmpty());
    // Taking pane 0 back to choosing keeps the screen open when pane 1 chooses next; otherwise
    // both would have chosen and the screen would move on before the second soldier could be
    // checked.
    PressBack(profiles_, 0);
    PressPane(1);
    ASSERT_TRUE(Visible("PROFILE_SELECTION")) << "controller 0 stepped back";
    EXPECT_EQ(std::string(profiles_->GetPreviewCharacter(1).name.CStr()), "body_a.mdl");
    // Two, although only one soldier is shown: stepping back hides a preview but does not bring
    // the count down to one.
    EXPECT_EQ(data_.liveActors, 2);
    // Pane 0 is still choosing, so one press completes it, both players have chosen and the screen
    // leads on.
    PressPane(0);
    EXPECT_TRUE(Visible("GAME_LIST"));
    EXPECT_EQ(data_.liveActors, 0) << "the previews' actor data given back";
    for (std::uint32_t i = 0; i < MPProfileSelection::kPanes; ++i) EXPECT_TRUE(profiles_->GetPreviewCharacter(i).fileName.IsEmpty());
}

TEST_F(MPSetupTest, SplitScreenWaitsForTheSecondPlayerAndAPulledPadCompletesTheOthers) {
    root_->SetNetworkKind(0);
    profiles_->present[0] = profiles_->present[1] = profiles_->present[2] = true;
    Open("PROFILE_SELECTION");
    // Two presses, join and choose, give the states {3, 0 or 1, ...}: one player has chosen, which
    // is one too few for kind 0.
    PressPane(0);
    PressPane(0);
    EXPECT_TRUE(Visible("PROFILE_SELECTION")) << "one player does not start split screen";
    PressPane(2);  // a third joins and is still choosing
    PressPane(1);
    PressPane(1);
    EXPECT_TRUE(Visible("PROFILE_SELECTION")) << "controller 2 has not chosen";
    // Controller 2 is pulled while choosing: its pane drops to absent and the two who chose
    // now make the whole of the joined players; the next press completes the condition.
    profiles_->present[2] = false;
    // The pad is cleared in the test's array before the message goes out, so the message and the
    // polled state agree that controller 2 is gone.
    Deliver(kMsgID_GamePadRemoved, kLocal, [](KQGameMessage& msg) { msg.AddPayload(static_cast<int>(2)); });
    EXPECT_EQ(profiles_->GetPaneState(2), MPProfileSelection::kAbsent);
    // The removal alone does not move the screen on; a press does. One player steps back and
    // chooses again, so the states go from {3, 3, 0, 0} to {3, 2, 0, 0} and back to {3, 3, 0, 0}.
    PressBack(profiles_, 1);
    EXPECT_EQ(profiles_->GetPaneState(1), MPProfileSelection::kChoosing);
    PressPane(1);
    EXPECT_TRUE(Visible("MODE_SELECTION"));
    EXPECT_EQ(net_.mode, SetupNetwork::Mode::Local);
}

TEST_F(MPSetupTest, ASignedInPlayerStartsChoosingAndNeverFallsBackToWaiting) {
    root_->SetNetworkKind(2);
    profiles_->present[0] = profiles_->present[1] = true;
    profiles_->signedIn[1] = true;
    Open("PROFILE_SELECTION");
    // No press was made for this pane: the sign-in alone took it past waiting.
    EXPECT_EQ(profiles_->GetPaneState(1), MPProfileSelection::kChoosing);
    EXPECT_EQ(profiles_->GetSignedInMark(1), MPProfileSelection::kSignedInMark);
    PressPane(0);  // controller 0 joins: now not everyone is at the start
    PressBack(profiles_, 1);
    EXPECT_EQ(profiles_->GetPaneState(1), MPProfileSelection::kChoosing) << "no step back below choosing";
    // Controller 0 has only joined, so a single Back returns it to waiting.
    PressBack(profiles_, 0);
    EXPECT_EQ(profiles_->GetPaneState(0), MPProfileSelection::kWaiting);
    // Everyone at the start: Back leaves.
    PressBack(profiles_, 0);
    // A signed-in pane counts as being at its start while it is choosing, so pane 1 does not hold
    // the screen back here.
    EXPECT_TRUE(Visible("MULTI_PLAYER"));
}

TEST_F(MPSetupTest, ProfileSelectionIgnoresASenderOutsideTheFourControllers) {
    root_->SetNetworkKind(1);
    profiles_->present[0] = true;
    Open("PROFILE_SELECTION");
    // 4 is the first number past the panes and 255 the largest that fits in the sender's byte.
    // Each is tried both as a press and as a Back, and neither may change a pane or leave the
    // screen.
    for (std::uint32_t sender : {4u, 200u, 255u}) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_ComponentSelected);
        msg->SetSenderPlayerNdx(static_cast<std::uint8_t>(sender));
        msg->AddPayload(static_cast<KQObject*>(profiles_->FindChild("PANE0")));
        msg->AddPayload(false);
        profiles_->ProcessMessage(msg);
        msg->Release();
        PressBack(profiles_, sender);
    }
    EXPECT_EQ(profiles_->GetPaneState(0), MPProfileSelection::kWaiting);
    EXPECT_TRUE(Visible("PROFILE_SELECTION"));
}

TEST_F(MPSetupTest, ModeSelectionHostsEachItemOrRecordsItForTheSearch) {
    for (std::int32_t item = 0; item < 4; ++item) EXPECT_TRUE(modes_->GetModeList()->IsItemEnabled(item)) << item;
    const struct {
        // Items and lobbies are numbered differently: item 0 hosts lobby 2, item 1 lobby 4, item 2
        // lobby 3, and item 3, tried further down, lobby 5. The last case repeats item 1 on split
        // screen, where the 16 players of the description are cut to 4.
        std::int32_t item;
        std::int32_t kind;
        std::int32_t lobby;
        std::int32_t max;
    } hosted[] = {{0, 1, 2, 16}, {1, 1, 4, 16}, {2, 2, 3, 16}, {1, 0, 4, 4}};
    for (const auto& c : hosted) {
        SCOPED_TRACE(c.item);
        SentMessages sent;
        root_->SetNetworkKind(c.kind);
        // Set again in every round so that each one starts from 16, and a 4 in the log can only
        // come from that round's network kind.
        description_.SetMaxPlayers(16);
        Open("MODE_SELECTION");
        ChooseMode(c.item);
        EXPECT_EQ(data_.activated.back(), c.lobby);
        EXPECT_TRUE(Visible("SERVER_SCREEN"));
        // Fatal, as the lines below index into the log. The options have to go out between the
        // taking and the release of the semaphore.
        ASSERT_EQ(sent.log.size(), 3u);
        EXPECT_EQ(sent.log[0], "362");
        EXPECT_EQ(sent.log[1], "367 lobby " + std::to_string(c.lobby) + " max " + std::to_string(c.max));
        EXPECT_EQ(sent.log[2], "361");
        EXPECT_EQ(modes_->GetChosenType(), c.lobby);
        Close("SERVER_SCREEN");
    }
    // The campaign item hosts a campaign lobby without a server script and names the campaign
    // first.
    {
        SentMessages sent;
        // Remembered so that an unchanged count afterwards shows that no script was asked for; the
        // list itself still holds the entries of the rounds above.
        const std::size_t scripts = data_.activated.size();
        root_->SetNetworkKind(1);
        Open("MODE_SELECTION");
        ChooseMode(3);
        EXPECT_EQ(data_.activated.size(), scripts);
        EXPECT_TRUE(Visible("MP_CAMPAIGN"));
        EXPECT_FALSE(Visible("SERVER_SCREEN"));
        ASSERT_EQ(sent.log.size(), 3u);
        EXPECT_EQ(sent.log[1], "367 lobby 5 max 16");
        EXPECT_EQ(modes_->GetChosenType(), 5);
        Close("MP_CAMPAIGN");
    }
    // From the online match choice: only the game type, then the search.
    {
        SentMessages sent;
        root_->SetCameFromLiveSelect(true);
        const std::size_t scripts = data_.activated.size();
        Open("MODE_SELECTION");
        ChooseMode(1);
        EXPECT_EQ(root_->GetGameType(), 4);
        EXPECT_TRUE(Visible("LIVE_SEARCH"));
        // On this road nothing is hosted: the type is kept in the root for the search to read, and
        // the server is not contacted.
        EXPECT_TRUE(sent.log.empty());
        EXPECT_EQ(data_.activated.size(), scripts);
        root_->SetCameFromLiveSelect(false);
    }
}

TEST_F(MPSetupTest, ModeSelectionWithoutAServerScriptStaysAndSendsNothing) {
    SentMessages sent;
    // The activation of the lobby's script now fails, and it has to do so before the semaphore is
    // taken, since the log must stay empty.
    data_.scripts = false;
    root_->SetNetworkKind(1);
    Open("MODE_SELECTION");
    ChooseMode(2);
    EXPECT_TRUE(Visible("MODE_SELECTION"));
    EXPECT_FALSE(Visible("SERVER_SCREEN"));
    EXPECT_TRUE(sent.log.empty());
    // Back goes by network kind.
    for (const auto& [kind, screen] : std::vector<std::pair<int, const char*>>{{1, "GAME_LIST"}, {0, "PROFILE_SELECTION"}, {2, "LIVE_SELECT"}}) {
        root_->SetNetworkKind(kind);
        profiles_->present[0] = true;
        Open("MODE_SELECTION");
        // Where Back leads depends on the network kind alone here: to the game list on system
        // link, to the profiles on split screen and to the online choice otherwise.
        modes_->OnBack();
        mgr_->Update();
        EXPECT_TRUE(Visible(screen)) << kind;
    }
}

TEST(MPGameListText, TimesAndPingBars) {
    // From one hour up the text is hours and minutes, below that minutes and seconds with two
    // digits each. 3725 seconds are 1 hour, 2 minutes and 5 seconds and give "1:02"; 125 give
    // "02:05". Zero and negative times read "SETUP", and a time past 24 hours is held at "24:00".
    const struct {
        std::int32_t seconds;
        const char* text;
    } times[] = {{3725, "1:02"}, {125, "02:05"}, {0, "SETUP"}, {59, "00:59"}, {3600, "1:00"},
                 {-5, "SETUP"},  {24 * 3600 + 1, "24:00"}};
    for (const auto& t : times) {
        const KQUnicodeString text = MPGameList::FormatTime(t.seconds);
        std::string s;
        for (std::uint16_t i = 0; i < text.Length(); ++i) s += static_cast<char>(text[i]);
        EXPECT_EQ(s, t.text) << t.seconds;
    }
    // One bar is lost for every 150 of ping, and each bound belongs to the better side: 150 still
    // has five bars and 151 has four. One bar is the least, however large the ping. The colour
    // changes less often, between 300 and 301 and again between 600 and 601.
    const struct {
        std::int32_t ping, bars, color;
    } pings[] = {{0, 5, 34}, {150, 5, 34}, {151, 4, 34}, {300, 4, 34}, {301, 3, 35},
                 {450, 3, 35}, {600, 2, 35}, {601, 1, 32}, {1000000, 1, 32}};
    for (const auto& p : pings) {
        std::int32_t bars = 0, color = 0;
        MPGameList::PingBars(p.ping, bars, color);
        EXPECT_EQ(bars, p.bars) << p.ping;
        EXPECT_EQ(color, p.color) << p.ping;
    }
}

TEST_F(MPSetupTest, GameListTurnsTheClientOnAndShowsTheLinkColumns) {
    SentMessages sent;
    lan_.Add("host").SetNumPlayersInGame(3);
    // No more games are added, so the one host above is the only row.
    OpenLinkList(0);
    ASSERT_FALSE(sent.log.empty());
    // Turning the client on is the first thing sent, ahead of whatever else opening the list
    // causes.
    EXPECT_EQ(sent.log[0], "88 (t t 3 f f)");
    EXPECT_EQ(Text(list_->GetNameText(0)), "host");
    EXPECT_EQ(Text(list_->GetPlayersText(0)), "3/16");
    // A game whose elapsed time was not set counts as not yet started.
    EXPECT_EQ(Text(list_->GetTimeText(0)), "SETUP");
    EXPECT_EQ(list_->GetSelectedRow(), 0);
    EXPECT_FALSE(list_->GetPingGroup(0)->IsVisible()) << "no ping on system link";
    EXPECT_FALSE(list_->GetRankGroup(0)->IsVisible());
    EXPECT_TRUE(list_->GetModeText(0)->IsVisible());
    EXPECT_FALSE(list_->GetNext()->IsVisible());
    // A second show with the client already on sends no second 88.
    list_->OnXButton();
    mgr_->Update();
    EXPECT_TRUE(Visible("MODE_SELECTION"));
    lan_.active = true;
    sent.log.clear();
    Open("GAME_LIST");
    EXPECT_TRUE(sent.log.empty());
}

TEST_F(MPSetupTest, GameListCutsAndClampsWhatAnotherConsoleSends) {
    // Each value is far beyond its limit: the name has 80 characters, 200 players are said to be
    // in a game of 5000, and the time is about 31 years. The maximum is brought down to 16 and the
    // player count to that same 16, so the row reads "16/16".
    VokGameInfo& game = lan_.Add(std::string(80, 'x').c_str());
    game.SetNumPlayersInGame(200);
    game.SetMaxPlayers(5000);
    game.SetElapsedTime(1.0e9f);
    OpenLinkList(0);
    EXPECT_EQ(Text(list_->GetNameText(0)).size(), MPGameList::kMaxRowTextChars);
    EXPECT_EQ(Text(list_->GetPlayersText(0)), "16/16");
    EXPECT_EQ(Text(list_->GetTimeText(0)), "24:00");
}

TEST_F(MPSetupTest, TwelveGamesScrollTheWindowPastTheLastRow) {
    OpenLinkList(12);
    EXPECT_EQ(RowSessions(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(list_->GetNext()->IsVisible());
    EXPECT_FALSE(list_->GetPrev()->IsVisible());
    // Nine steps down take the highlight from row 0 to row 9 with the window standing still. Only
    // the tenth, below, moves the window by one, so the row stays 9 while the selected session
    // becomes 10.
    for (int i = 0; i < 9; ++i) Key(3);
    EXPECT_EQ(list_->GetSelectedRow(), 9);
    EXPECT_EQ(list_->GetSelectedSession(), 9);
    Key(3);
    EXPECT_EQ(list_->GetSelectedRow(), 9);
    EXPECT_EQ(list_->GetSelectedSession(), 10);
    EXPECT_EQ(RowSessions(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Text(list_->GetNameText(9)), "game10");
    EXPECT_TRUE(list_->GetPrev()->IsVisible());
    // With twelve games and the window on 1 to 10, game 0 lies before it and game 11 after it, so
    // both arrows are shown.
    EXPECT_TRUE(list_->GetNext()->IsVisible());
    // Up on the first row takes the game before it.
    for (int i = 0; i < 10; ++i) Key(2);
    // Nine of the ten steps bring the highlight from row 9 to row 0, which shows session 1; the
    // tenth moves the window back to session 0.
    EXPECT_EQ(list_->GetSelectedRow(), 0);
    EXPECT_EQ(list_->GetSelectedSession(), 0);
    EXPECT_EQ(RowSessions().front(), 0);
    EXPECT_FALSE(list_->GetPrev()->IsVisible());
}

TEST_F(MPSetupTest, AGameTurningInvalidRefillsTheRowsAndKeepsTheHighlight) {
    OpenLinkList(12);
    for (int i = 0; i < 10; ++i) Key(3);  // window 1..10, game 10 highlighted
    lan_.valid[4] = false;
    // Drawing is what drives the timed refresh. The clock has not moved yet, so this call must
    // leave the rows alone, the invalid game 4 included.
    list_->UpdateRenderNode();
    EXPECT_EQ(RowSessions().front(), 1) << "not before two seconds";
    EXPECT_EQ(Text(list_->GetNameText(3)), "game4");
    bus_test::FakeNow() += MPGameList::kRefreshMs + 1;
    // The list reads the time through the clock object, so moving the fake time on takes effect
    // only once the clock has been updated.
    clock_->Update();
    list_->UpdateRenderNode();
    // The window still starts at 1. Slot 4 is passed over, the games after it move up by a row and
    // 11 fills the free one at the end.
    EXPECT_EQ(RowSessions(), (std::vector<std::int32_t>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(list_->GetSelectedSession(), 10);
    // The highlight follows the game and not the row: session 10 was on row 9 and now stands on
    // row 8.
    EXPECT_EQ(list_->GetSelectedRow(), 8);
    // All gone: the selection is cleared, the rows keep what they showed.
    for (std::size_t i = 0; i < lan_.valid.size(); ++i) lan_.valid[i] = false;
    // Called directly, so this step does not depend on the two-second wait.
    list_->Refresh();
    EXPECT_EQ(list_->GetSelectedSession(), -1);
    EXPECT_EQ(Text(list_->GetNameText(0)), "game1");
}

TEST_F(MPSetupTest, JoiningSelectsTheHostOrListsTheMissingContent) {
    SentMessages sent;
    OpenLinkList(2);
    // Moves from session 0 to session 1, so the check below can tell the selected game from the
    // default one.
    Key(3);
    list_->OnAccept();
    mgr_->Update();
    EXPECT_EQ(lan_.selected, (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(Visible("DIALOG_SEARCH"));
    ASSERT_GE(sent.log.size(), 2u);
    // The client is turned off before the state change is asked for. The last two lines are
    // checked, since opening the list has already logged others.
    EXPECT_EQ(sent.log[sent.log.size() - 2], "103");
    EXPECT_EQ(sent.log.back(), "42 mode 3 screen 25");

    // A host with seven packages this console lacks: no join, the dialog and its buttons.
    std::uint8_t packages[kPackageSetBytes] = {0x7F};
    lan_.games[0]->SetPackagesActive(packages);
    lan_.selected.clear();
    Key(2);
    list_->OnAccept();
    mgr_->Update();
    EXPECT_TRUE(lan_.selected.empty());
    EXPECT_TRUE(Visible("DIALOG_1_2"));
    EXPECT_EQ(list_->GetJoinDialogState(), MPGameList::kJoinDialogOpen);
    std::uint32_t count = 0;
    KQUnicodeString ids;
    const std::uint8_t none[kPackageSetBytes] = {};
    // Called with the same sets to check the text on its own: all seven packages are counted, but
    // the list of numbers stops after the first five.
    KQModSystem::ListMissingPackages(none, packages, &count, &ids);
    EXPECT_EQ(count, 7u);
    KQUnicodeString five;
    five.Set("0, 1, 2, 3, 4");
    EXPECT_TRUE(ids == five);
    Select(list_, dialog12_->FindChild("DLG_BTN_LEFT"));
    // The download is started for controller 0, and the dialog remains open so that the other
    // button can still be pressed.
    EXPECT_EQ(online_.downloads, (std::vector<int>{0}));
    Select(list_, dialog12_->FindChild("DLG_BTN_RIGHT"));
    EXPECT_EQ(list_->GetJoinDialogState(), 0);
    // The dialog's state is 0 now, so the same button must do nothing: the number of downloads
    // stays at the one made before.
    Select(list_, dialog12_->FindChild("DLG_BTN_LEFT"));
    EXPECT_EQ(online_.downloads.size(), 1u) << "no download without the dialog";
}

TEST_F(MPSetupTest, BackOnTheJoiningDialogComesBackToTheGameList) {
    OpenLinkList(1);
    list_->OnAccept();
    mgr_->Update();
    ASSERT_TRUE(Visible("DIALOG_SEARCH"));
    KQGameMessage* back = KQGameMessage::Create(kMsgID_Back);
    // The key goes to the dialog and not to the list, so this checks that the dialog hands its
    // Back on to the screen that opened it.
    root_->FindChild("DIALOG_SEARCH")->ProcessMessage(back);
    back->Release();
    mgr_->Update();
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    EXPECT_TRUE(Visible("PROFILE_SELECTION")) << "the list's own Back on system link";
}

// Online the list shows what the session search holds: it waits under "DIALOG_SEARCH" until
// the search ends, a failed search (1199) ending it as results do; the ping and rank columns
// take the place of the mode column.
TEST_F(MPSetupTest, OnlineTheListWaitsForTheSearchAndAFailedOneEndsItAsResultsDo) {
    net_.mode = SetupNetwork::Mode::Online;
    root_->SetNetworkKind(2);
    // The result is there before the list opens, yet the list is expected to keep waiting: what
    // ends the wait is the message and not the presence of a game.
    found_.Add("Ravens").SetPingTime(150);
    SentMessages sent;
    Open("GAME_LIST");
    ASSERT_TRUE(Visible("GAME_LIST"));
    EXPECT_TRUE(list_->IsSearching());
    EXPECT_TRUE(Visible("DIALOG_SEARCH"));
    // The failure closes the dialog and fills the rows from what the manager holds, just as a
    // finished search would.
    Deliver(kMsgID_OnlineSearchFailed, kLocal);
    EXPECT_FALSE(list_->IsSearching());
    EXPECT_FALSE(Visible("DIALOG_SEARCH"));
    EXPECT_EQ(Text(list_->GetNameText(0)), "Ravens");
    EXPECT_TRUE(list_->GetPingGroup(0)->IsVisible());
    EXPECT_TRUE(list_->GetRankGroup(0)->IsVisible());
    EXPECT_FALSE(list_->GetModeText(0)->IsVisible());
    EXPECT_TRUE(std::find(sent.log.begin(), sent.log.end(), "88") == sent.log.end()) << "no link client online";
}

TEST_F(MPSetupTest, GameListBackTurnsTheClientOff) {
    SentMessages sent;
    OpenLinkList(1);
    list_->OnBack();
    mgr_->Update();
    // The last message sent, so nothing that turns the client on again may follow it.
    EXPECT_EQ(sent.log.back(), "103");
    EXPECT_TRUE(Visible("PROFILE_SELECTION"));
    EXPECT_FALSE(Visible("GAME_LIST"));
}

TEST_F(MPSetupTest, ServerPanesRunInOrderWithTheUniformPaneTwiceOnATeamLobby) {
    OpenServer(4);
    EXPECT_TRUE(server_->InEditMode()) << "a first visit edits";
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kGeneral);
    // From the general pane the road runs through timers, combat, gameplay and map settings, so
    // the fifth step arrives at the map selection.
    for (int i = 0; i < 5; ++i) server_->NextPane();
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kMapSelect);
    Nav(server_, 3);  // down on the map pane
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kUniform);
    EXPECT_EQ(server_->GetUniformTeam(), MPServerScreen::kBlue);
    // On a team lobby the uniform pane stands for two stops. This step changes only the team, so
    // the current pane alone does not tell where the road is; the team has to be read as well.
    server_->NextPane();
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kUniform);
    EXPECT_EQ(server_->GetUniformTeam(), MPServerScreen::kGold);
    server_->NextPane();
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kGeneral);
    // Backwards from the first pane the road wraps round to its end, which is the second of the
    // two uniform stops.
    server_->PreviousPane();
    EXPECT_EQ(server_->GetUniformTeam(), MPServerScreen::kGold) << "back: gold first";
    server_->PreviousPane();
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kUniform);
    EXPECT_EQ(server_->GetUniformTeam(), MPServerScreen::kBlue);
    server_->PreviousPane();
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kMapSelect);
    Nav(server_, 2);  // up on the map pane
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kMapSettings);
    // A solo lobby shows the solo uniform, once.
    Close("SERVER_SCREEN");
    OpenServer(3);
    // One step back from the general pane reaches the solo uniform, and one step on returns to the
    // start, which shows that the pane is a single stop here.
    server_->PreviousPane();
    EXPECT_EQ(server_->GetUniformTeam(), MPServerScreen::kSolo);
    server_->NextPane();
    EXPECT_EQ(server_->GetCurrentPane(), MPServerScreen::kGeneral);
}

TEST_F(MPSetupTest, ServerViewModeRefusesValuesUntilXAndXIsNotOfferedEverywhere) {
    SentMessages sent;
    description_.SetMaxPlayers(8);
    OpenServer(4, 1, true);  // the game exists: view mode
    EXPECT_FALSE(server_->InEditMode());
    EXPECT_FALSE(root_->IsLegendA());
    EXPECT_TRUE(root_->IsLegendX());
    // The text is kept rather than a number written into the test, so the check does not depend on
    // how the row words its value.
    const KQUnicodeString before = server_->RowText(MPServerScreen::kGeneral, 3);
    server_->GetList(MPServerScreen::kGeneral)->SetSelection(3);
    Nav(server_, 1);
    EXPECT_TRUE(server_->RowText(MPServerScreen::kGeneral, 3) == before) << "right changes nothing in view mode";
    // In view mode A is not offered, and the accept must follow the legend: nothing is applied and
    // nothing is sent.
    server_->OnAccept();
    mgr_->Update();
    EXPECT_TRUE(sent.log.empty()) << "A is hidden: accept does nothing";
    // X turns the screen from viewing to editing, after which the same key press that did nothing
    // above changes the row.
    server_->OnXButton();
    EXPECT_TRUE(server_->InEditMode());
    EXPECT_TRUE(root_->IsLegendA());
    Nav(server_, 1);
    EXPECT_FALSE(server_->RowText(MPServerScreen::kGeneral, 3) == before);
    Close("SERVER_SCREEN");

    description_.SetFlag(kGameInfoFlag_Competition, true);
    // Closed and opened again because the flag was set after the last visit; the legend is worked
    // out for the description that the screen opens with.
    OpenServer(4, 1, true);
    EXPECT_FALSE(root_->IsLegendX()) << "no edit of a competition game";
    Close("SERVER_SCREEN");
    description_.SetFlag(kGameInfoFlag_Competition, false);
    OpenServer(5, 1, true);
    EXPECT_TRUE(root_->IsLegendX());
    // X is offered on the first pane of this lobby but not on its map pane, so the legend has to
    // be worked out anew at every change of pane.
    for (int i = 0; i < 5; ++i) server_->NextPane();
    EXPECT_FALSE(root_->IsLegendX()) << "the co-op campaign's map pane";
}

TEST_F(MPSetupTest, ServerAcceptAppliesThenCreatesTheGame) {
    for (const int kind : {1, 0}) {
        SCOPED_TRACE(kind);
        SentMessages sent;
        // The requests are kept by the fixture and not by the round, so without this the second
        // round would also see the first one's "push".
        state_.mStateRequests.clear();
        description_.SetMaxPlayers(8);
        OpenServer(4, kind);
        server_->OnAccept();
        mgr_->Update();
        // The settings are applied first, between 362 and 361. Only then is the client turned off
        // and the state change sent, so the game is created with the new options.
        const std::vector<std::string> expected = {"362", "367 lobby 4 max 8", "361", "103", "42 mode 2 screen 25"};
        EXPECT_EQ(sent.log, expected);
        EXPECT_EQ(state_.mStateRequests, (std::vector<std::string>{"push"}));
        EXPECT_FALSE(Visible("SERVER_SCREEN"));
        EXPECT_EQ(Visible("GAME_LOBBY"), kind == 0) << "split screen opens the lobby itself";
        Close("GAME_LOBBY");
    }
}

// A description changed while the screen was shown rebuilds the server script after the
// apply, and on a first visit once more as the game is created (after 103); a later visit
// goes back to the lobby after the first.
TEST_F(MPSetupTest, AChangedDescriptionUpdatesTheServerScriptAtTheApplyAndTheCreation) {
    const struct {
        bool hosting;
        std::vector<std::string> expected;
    } cases[] = {
        {false, {"362", "367 lobby 4 max 8", "361", "363", "103", "363", "42 mode 2 screen 25"}},
        {true, {"362", "367 lobby 4 max 8", "361", "363"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hosting);
        description_.SetMaxPlayers(8);
        // Put back to 30 in every round, so that the 45 below is a change in the second round too.
        description_.SetAARTimer(30.0f);
        OpenServer(4, 1, c.hosting);
        // A hosted game opens for viewing, where accept does nothing, so X has to be pressed
        // first.
        if (c.hosting) server_->OnXButton();
        // Created after the screen has opened, so the log holds only what accepting sends.
        SentMessages sent;
        description_.SetAARTimer(45.0f);  // the server took a change while the screen was shown
        server_->OnAccept();
        mgr_->Update();
        EXPECT_EQ(sent.log, c.expected);
        for (const char* name : {"SERVER_SCREEN", "GAME_LOBBY"})
            if (Visible(name)) Close(name);
    }
}

// The co-operative campaign's map pane names the campaign; its first accept keeps the
// changed settings with the campaign state, saves it (no server script update) and asks for the campaign's next mission.
TEST_F(MPSetupTest, ACampaignLobbyKeepsItsSettingsAndAsksForItsNextMission) {
    data_.campaign = std::make_unique<CampaignStateFile>();
    data_.campaign->SetSaveName(u"MC_Campaign");
    data_.campaignFile = std::make_unique<CampaignFile>();
    // Two missions, so that asking for the first one is a choice and not the only possibility.
    for (const char* mission : {"m01_kessa", "m02_dam"}) data_.campaignFile->AddMission(KQString(mission));
    description_.SetAARTimer(30.0f);
    description_.SetMaxPlayers(6);
    OpenServer(5);
    // Its map pane names the campaign, not the map entry of a game type.
    for (int i = 0; i < 5; ++i) server_->NextPane();
    auto* mapPane = dynamic_cast<KQContainer*>(server_->FindChild("MAIN_AREA", "MAP_SELECT_PANE"));
    // Fatal, as the pane is used on the next line.
    ASSERT_NE(mapPane, nullptr);
    auto* mapTitle = dynamic_cast<KQTextComponent*>(mapPane->FindChild("MAP_SELECT_TITLE"));
    EXPECT_EQ(Text(mapTitle), "MC_Campaign");
    SentMessages sent;
    description_.SetAARTimer(45.0f);  // the server took a change while the screen was shown
    server_->OnAccept();
    mgr_->Update();
    // The accept's own 363 follows the apply; the creation's copy takes the place of its 363.
    const std::vector<std::string> expected = {"362", "367 lobby 5 max 6", "361", "363", "103", "64",
                                               "636 m01_kessa", "42 mode 2 screen 25"};
    EXPECT_EQ(sent.log, expected);
    // 45 is the value set while the screen was shown. Finding it here means that the settings were
    // copied from the changed description and not from what the screen read when it opened.
    EXPECT_EQ(data_.campaign->GetAfterActionTimer(), 45);
    EXPECT_EQ(data_.campaign->GetMaxPlayers(), 6);
    EXPECT_EQ(data_.campaign->GetCurrentMissionNumber(), 0) << "the mission after the last completed (none)";
    EXPECT_TRUE(data_.InCampaignMode());
}

TEST_F(MPSetupTest, ServerSettingsLoadStepAndStoreByTheTables) {
    // Setup time 0: entry 0, and storing it leaves auto-start off.
    description_.SetSetupTime(0.0f);
    description_.SetFlag(kGameInfoFlag_AutoStart, false);
    OpenServer(4);
    VokGameInfo stored;
    // Writes the rows into a record of the test's own, so the values can be checked without
    // accepting or sending anything.
    server_->StoreRows(stored);
    EXPECT_FALSE(stored.IsFlagSet(kGameInfoFlag_AutoStart));
    EXPECT_EQ(stored.GetSetupTime(), 0.0f);
    // One step from the entry for 0 reaches 10 seconds, and a set-up time other than 0 turns
    // auto-start on when it is stored.
    server_->StepRow(MPServerScreen::kTimers, 4, 1);
    server_->StoreRows(stored);
    EXPECT_TRUE(stored.IsFlagSet(kGameInfoFlag_AutoStart));
    EXPECT_EQ(stored.GetSetupTime(), 10.0f);

    // Respawn (the team game type allows it): the maximum stays above the minimum unless none.
    server_->StepRow(MPServerScreen::kTimers, 2, 1);  // maximum 3 s
    for (int i = 0; i < 2; ++i) server_->StepRow(MPServerScreen::kTimers, 1, 1);  // minimum 5 s
    server_->StoreRows(stored);
    EXPECT_EQ(stored.GetMinRespawnTimer(), 5.0f);
    // The minimum went from 0 through 3 to 5 in two steps. The maximum of 3 would now lie below
    // it, so it was moved to 10, the entry after 5.
    EXPECT_EQ(stored.GetMaxRespawnTimer(), 10.0f) << "one entry above the minimum";
    for (int i = 0; i < 5; ++i) server_->StepRow(MPServerScreen::kTimers, 1, 1);  // minimum 30 s
    server_->StoreRows(stored);
    EXPECT_EQ(stored.GetMinRespawnTimer(), 30.0f);
    // 30 is the last entry, so there is none above it for the maximum to take, and the two are
    // allowed to be equal.
    EXPECT_EQ(stored.GetMaxRespawnTimer(), 30.0f) << "the last entry for both";
    server_->StepRow(MPServerScreen::kTimers, 2, 1);  // the maximum wraps to none
    server_->StoreRows(stored);
    // Stepping on from the last entry comes round to 0. For the maximum that means no limit, so it
    // is not pushed up above the minimum of 30.
    EXPECT_EQ(stored.GetMaxRespawnTimer(), 0.0f) << "none stays none";

    // The time limit skips no-limit outside co-op: back from 300 s gives 1500 s.
    description_.SetTimeLimit(300.0f);
    Close("SERVER_SCREEN");
    OpenServer(4);
    // The last argument is the direction: 0 steps back and 1 steps on. The entry before 300 would
    // be no limit, which this lobby does not offer, so the step wraps to the last one.
    server_->StepRow(MPServerScreen::kGameplay, 1, 0);
    server_->StoreRows(stored);
    EXPECT_EQ(stored.GetTimeLimit(), 1500.0f);
    Close("SERVER_SCREEN");
    OpenServer(2);
    server_->StepRow(MPServerScreen::kGameplay, 0, 1);  // co-op: the condition does not change
    server_->StepRow(MPServerScreen::kGameplay, 1, 0);  // co-op offers no limit
    VokGameInfo coop;
    // Set to a value of its own before storing, so that finding it unchanged shows that the row
    // was left out and did not merely hold the same value.
    coop.SetVictoryCondition(7);
    server_->StoreRows(coop);
    EXPECT_EQ(coop.GetTimeLimit(), 0.0f);
    EXPECT_EQ(coop.GetVictoryCondition(), 7) << "a disabled row is not stored";
    Close("SERVER_SCREEN");
}

// The shipped server scripts are the settings a host first sees on the server screen: every
// timer and limit they set is one of the screen's table entries, or the screen could neither
// show it nor keep it on accept (a set-up time it cannot show turns auto-start off).
TEST(MPServerScripts, ShippedValuesAreEntriesOfTheServerScreensTables) {
    const std::string source = tavrin::test::SourceDir();
    // Without the source directory there are no scripts to read, so the test is skipped rather
    // than reported as failed.
    if (source.empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    auto listed = [](const auto& table, std::int32_t value) {
        return std::find(std::begin(table), std::end(table), value) != std::end(table);
    };
    for (const char* name : {"coop.ass", "solo.ass", "team.ass", "teamcompetition.ass"}) {
        std::ifstream in(std::filesystem::path(source) / "data" / name);
        ASSERT_TRUE(in) << name;
        DedServerScript script;
        script.SetDefaults();
        script.LoadIt(in);
        // A script with no blocks would make the loop below run zero times and the test pass
        // without having checked anything.
        ASSERT_GE(script.GetNumScriptBlocks(), 1u) << name;
        for (std::uint32_t b = 0; b < script.GetNumScriptBlocks(); ++b) {
            VokGameInfo info;
            // The settings are applied to a new record for each block, so no value can be carried
            // over from the block before.
            script.GetScriptBlock(b)->GetSettings().ApplyToGameInfo(info);
            const std::string where = std::string(name) + " block " + std::to_string(b);
            // The timers are cut to whole seconds before the search, because the tables hold whole
            // numbers.
            EXPECT_TRUE(listed(MPServerScreen::kRespawnTimers, static_cast<std::int32_t>(info.GetInvulnerabilityTimer()))) << where;
            EXPECT_TRUE(listed(MPServerScreen::kRespawnTimers, static_cast<std::int32_t>(info.GetMinRespawnTimer()))) << where;
            EXPECT_TRUE(listed(MPServerScreen::kRespawnTimers, static_cast<std::int32_t>(info.GetMaxRespawnTimer()))) << where;
            EXPECT_TRUE(listed(MPServerScreen::kShellTimers, static_cast<std::int32_t>(info.GetAARTimer()))) << where;
            // A set-up time means something only when auto-start is on, so a block without the
            // flag is not held to the table.
            if (info.IsFlagSet(kGameInfoFlag_AutoStart)) {
                EXPECT_TRUE(listed(MPServerScreen::kShellTimers, static_cast<std::int32_t>(info.GetSetupTime()))) << where;
            }
            // Only the limit of the condition in force is shown.
            if (info.GetVictoryCondition() == 0) {
                EXPECT_TRUE(listed(MPServerScreen::kTimeLimits, static_cast<std::int32_t>(info.GetTimeLimit()))) << where;
            } else {
                EXPECT_TRUE(listed(MPServerScreen::kScoreLimits, static_cast<std::int32_t>(info.GetVictoryLimit()))) << where;
            }
            EXPECT_TRUE(listed(MPServerScreen::kMapIterations, info.GetNumMapReps())) << where;
            EXPECT_TRUE(listed(MPServerScreen::kMaxPlayerCounts, info.GetMaxPlayers())) << where;
        }
    }
}

TEST_F(MPSetupTest, ServerRowsDisabledBySplitScreenAndTheCampaignLobby) {
    // Each pair is a pane and a row in it, with 0 for the general pane, 1 for the timers, 3 for
    // gameplay and 4 for the map settings. {0, 3} is therefore the maximum number of players,
    // which cannot be changed on split screen but can on system link for the same lobby.
    const struct {
        std::int32_t lobby, kind;
        std::vector<std::pair<int, int>> disabled, enabled;
    } cases[] = {
        {4, 0, {{0, 3}, {1, 3}, {3, 2}, {3, 3}}, {{0, 0}, {1, 0}, {1, 4}, {3, 0}}},
        {4, 1, {{0, 1}}, {{0, 3}, {1, 3}, {3, 2}, {3, 3}, {4, 2}}},
        {5, 1, {{0, 0}, {3, 0}, {3, 1}, {4, 0}, {4, 1}, {4, 2}, {1, 0}}, {{0, 1}, {1, 4}, {2, 0}}},
        {2, 1, {{3, 0}, {4, 2}, {1, 0}}, {{3, 1}, {0, 1}}},
        {3, 1, {{0, 2}, {0, 1}}, {{1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("lobby " + std::to_string(c.lobby) + " kind " + std::to_string(c.kind));
        OpenServer(c.lobby, c.kind);
        for (const auto& [pane, row] : c.disabled) EXPECT_FALSE(server_->IsRowEnabled(pane, row)) << pane << "," << row;
        for (const auto& [pane, row] : c.enabled) EXPECT_TRUE(server_->IsRowEnabled(pane, row)) << pane << "," << row;
        Close("SERVER_SCREEN");
    }
    // Split screen keeps the description's maximum on accept.
    description_.SetMaxPlayers(4);
    OpenServer(4, 0);
    // The row is disabled on split screen, so this step must not reach the record. The record is
    // given 4 beforehand, and the same 4 has to be there after storing.
    server_->StepRow(MPServerScreen::kGeneral, 3, 1);
    VokGameInfo stored;
    stored.SetMaxPlayers(4);
    server_->StoreRows(stored);
    EXPECT_EQ(stored.GetMaxPlayers(), 4);
}

TEST_F(MPSetupTest, ServerGameTypesOfALinkHostAndOfAnOnlineHost) {
    OpenServer(4, 1);
    ASSERT_EQ(server_->GetGameTypes().size(), 3u) << "the lobby's own, then co-op and solo";
    // The values are indexes into the game type table: 0 for the lobby's own team type, then 1 for
    // co-op and 2 for solo.
    EXPECT_EQ(server_->GetGameTypes()[0].mValue, 0);
    EXPECT_EQ(server_->GetGameTypes()[1].mValue, 1);
    EXPECT_EQ(server_->GetGameTypes()[2].mValue, 2);
    Close("SERVER_SCREEN");
    OpenServer(4, 2);
    ASSERT_EQ(server_->GetGameTypes().size(), 1u) << "online: only the lobby's";
    // Stepping the game type changes the lobby configuration with it.
    Close("SERVER_SCREEN");
    OpenServer(4, 1);
    server_->StepRow(MPServerScreen::kGeneral, 0, 1);
    // The step goes from type 0 to type 1, which belongs to lobby 2, so the lobby follows the game
    // type and not the other way round.
    EXPECT_EQ(server_->GetLobbyConfig(), 2);
}

// The lobby the host chose holds: the co-op lobby's own list, listed after a team lobby's
// types, is never what the screen starts on.
TEST_F(MPSetupTest, ServerOnATeamLobbyStartsOnTheTeamTypeBesideTheCoopMissionList) {
    data_.specialCoop = true;
    description_.SetMaxPlayers(8);
    for (const int lobby : {4, 2}) {
        SCOPED_TRACE(lobby);
        SentMessages sent;
        OpenServer(lobby, 1);
        // The fixture's three types and the co-op mission list, whose index is 3.
        ASSERT_EQ(server_->GetGameTypes().size(), 4u);
        server_->OnAccept();
        mgr_->Update();
        ASSERT_GE(sent.log.size(), 2u);
        // The lobby that goes out with the options is the one the description asked for, which
        // shows that the extra entry did not change it. Accepting without touching a row sends
        // what the screen started on.
        EXPECT_EQ(sent.log[1], "367 lobby " + std::to_string(lobby) + " max 8");
        Close("SERVER_SCREEN");
        Close("GAME_LOBBY");
    }
}

TEST_F(MPSetupTest, WithNoMissionChosenTheSpecialCoopTypeIsCurrentOnlyInTheCoopLobby) {
    data_.specialCoop = true;
    OpenServer(4, 1);
    ASSERT_EQ(server_->GetGameTypes().size(), 4u);
    EXPECT_EQ(server_->GetGameTypeIdx(), 0) << "a team lobby starts on its own first type";
    EXPECT_EQ(server_->GetLobbyConfig(), 4);
    Close("SERVER_SCREEN");
    OpenServer(2, 1);
    // The co-op lobby's entries come first here: its own type 1 at position 0 and the mission list
    // at position 1. The position in the list and the value stored there are different numbers, so
    // both are checked.
    ASSERT_EQ(server_->GetGameTypeIdx(), 1) << "the co-op lobby starts on the special co-op type";
    EXPECT_EQ(server_->GetGameTypes()[1].mValue, 3);
}

// While shown the screen follows the server's answers (368) and the host's description (340):
// a kit restriction changed there moves the combat pane's row 0 to that kit.
TEST_F(MPSetupTest, ServerFollowsAKitRestrictionChangedByTheServer) {
    // The kit is stored with a folder in front, while the description names the bare file. The row
    // still has to find it.
    data_.AddKit("kits\\kr_open.wsf", "Open kit");
    data_.AddKit("kits\\kr_pistols.wsf", "Pistols only");
    KQUnicodeString open, pistols;
    open.Set("Open kit");
    pistols.Set("Pistols only");
    for (const std::uint16_t id : {kMsgID_ServerOptionsUpdate, kMsgID_HostGameInfo}) {
        SCOPED_TRACE(id);
        description_.SetKitRestriction(KQString("kr_open.wsf"));
        OpenServer(4);
        EXPECT_TRUE(server_->RowText(MPServerScreen::kCombat, 0) == open);
        // Forgets the changes made so far, so that the kit restriction set next is the only one
        // marked as changed when the message arrives.
        description_.ClearChanges();
        description_.SetKitRestriction(KQString("kr_pistols.wsf"));
        // Neither message carries a payload here: the screen takes the new values from the shared
        // description, so that has to be changed before the delivery.
        Deliver(id, kLocal);
        EXPECT_TRUE(server_->RowText(MPServerScreen::kCombat, 0) == pistols);
        Close("SERVER_SCREEN");
    }
}

TEST_F(MPSetupTest, ServerCountdownShowsTheSecondsAndHidesOnStop) {
    OpenServer(4);
    KQComponent* countdown = server_->FindChild("LAUNCH_COUNT_DOWN");
    EXPECT_FALSE(countdown->IsVisible());
    // The first payload says whether the countdown runs and the second gives the seconds.
    Deliver(kMsgID_LaunchCountdown, kLocal, [](KQGameMessage& msg) {
        msg.AddPayload(true);
        msg.AddPayload(static_cast<unsigned short>(7));
    });
    EXPECT_TRUE(countdown->IsVisible());
    EXPECT_EQ(Text(dynamic_cast<KQTextComponent*>(countdown)), "7");
    // A stop needs no seconds, so the second payload is left out and the screen has to hide the
    // text without reading it.
    Deliver(kMsgID_LaunchCountdown, kLocal, [](KQGameMessage& msg) { msg.AddPayload(false); });
    EXPECT_FALSE(countdown->IsVisible());
}

}  // namespace
}  // namespace screens_test
