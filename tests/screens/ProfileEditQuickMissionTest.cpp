// The profile editor and the quick mission on small fixtures: a data manager with an edit
// dossier, two character model sets, listed saved games and a handful of missions sorted
// into a vehicle list and a mission list. The editor's three-up names, model-set wrap,
// option reset and rename; the quick mission's lists, kept map entry, save delete and a
// mission file that cannot be found.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/savegame/KQXSavedGame.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterModelSetFile.h"
#include "data/gametype/GameTypeFile.h"
#include "data/mission/MissionFile.h"
#include "screens/ProfileEdit.h"
#include "screens/SPQuickMission.h"
#include "screens/ScreensFixture.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "state/player/Dossier.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokShellWidgets.h"

namespace screens_test {
namespace {

// The two ids must differ: AddMission, GetMissionIndices and the IsSinglePlayer checks tell the
// lists apart by comparing with them, and the first two treat an id other than kVehicleList as the
// mission list.
constexpr std::uint16_t kVehicleList = 10;
constexpr std::uint16_t kMissionList = 11;

// Builds a mission through the real XML loader, so the tests see the fields as a loaded file would
// fill them. A locked mission differs by one extra element in its Shell block.
std::unique_ptr<MissionFile> Mission(const char* file, const char* name, bool locked) {
    std::ostringstream xml;
    // The name goes into the XML as it stands, so it must not contain characters such as & or <
    // that would need escaping.
    xml << "<MissionFile><VersionNumber>2.000000</VersionNumber><Shell><Name>" << name << "</Name><GTFName/>"
        << (locked ? "<RequiresUnlocking>1</RequiresUnlocking>" : "") << "</Shell></MissionFile>";
    auto mission = std::make_unique<MissionFile>();
    std::istringstream in(xml.str());
    // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void. A failed
    // load is therefore reported and the half-filled mission still returned.
    EXPECT_TRUE(mission->LoadFromStream(in)) << file;
    // A stream carries no path, so the file name is set by hand. AddMission uses it as the table
    // key and MapNames reads it back for the comparisons.
    mission->SetFileName(KQString(file));
    return mission;
}

// Stands in for the data manager with plain containers. The tables answer the screens' reads,
// while renames, deleted and dossierSaves record what the screens asked to have written, so a test
// can tell a change on screen from a stored one.
class EditData : public IVokDataMgr {
public:
    EditData() {
        // Two looks in the first set, three in the second.
        for (const auto& [name, bodies] : std::vector<std::pair<const char*, std::vector<const char*>>>{
                 {"woods.cms", {"body_woods_a.mdl", "gear\\body_woods_b.mdl"}},
                 {"desert.cms", {"desert_a.mdl", "desert_b.mdl", "desert_c.mdl"}}}) {
            auto set = std::make_unique<CharacterModelSetFile>();
            std::string xml = "<CharacterModelSetFile><VersionNumber>2.000000</VersionNumber>";
            for (const char* body : bodies)
                xml += std::string("<Body><ModelName>") + body + "</ModelName><PercentageChance>50</PercentageChance></Body>";
            std::istringstream in(xml + "</CharacterModelSetFile>");
            EXPECT_TRUE(set->LoadFromStream(in)) << name;
            set->SetFileName(KQString(name));
            // The table gets the bare pointer and modelSets keeps the object alive. This must come
            // before the move below, after which set is null; moving the unique_ptr leaves the
            // object at the same address, so the table entry stays valid.
            modelSetTable.Add(set.get(), name);
            modelSets.push_back(std::move(set));
        }
        gameTypeTable.Add(&gameType, "quick.gtf");
        // The rename test depends on this name: entering "Able" again has to count as no change.
        dossier.Rename(KQUnicodeString(u"Able"));
    }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Just three tables exist here; a request for another kind gets null.
    const IVokDataTable* GetTable(VokTable table) const override {
        switch (table) {
            case VokTable::CharacterModelSets: return &modelSetTable;
            case VokTable::GameTypes: return &gameTypeTable;
            case VokTable::MissionLobbies: return &lobbyTable;
            default: return nullptr;
        }
    }
    ActorData* CreateActorData() override { return new ActorData; }
    void DestroyActorData(ActorData* actor) override { delete actor; }

    // Adds a listed save of which the name alone is filled in. copy writes no terminator and does
    // not check the room, so the name must be shorter than data.name; the zeroed struct then
    // supplies the ending null.
    void AddSave(const std::u16string& name) {
        plat::SavedGameData data{};
        name.copy(data.name, name.size());
        saves.push_back(std::make_unique<KQXSavedGame>(data));
    }
    std::uint32_t GetNumSavedGames() const override { return static_cast<std::uint32_t>(saves.size()); }
    KQXSavedGame* GetSavedGame(std::uint32_t i) override { return i < saves.size() ? saves[i].get() : nullptr; }
    // Erasing moves later saves down by one, so an index taken before a delete may name another
    // save afterwards. With saves 0 and 1, deleting 0 makes the old 1 the new 0. An index past the
    // end changes nothing and returns false.
    bool DeleteSavedGameEntry(std::uint32_t index) override {
        if (index >= saves.size()) return false;
        saves.erase(saves.begin() + index);
        return true;
    }
    Dossier* GetActiveEditDossier() override { return &dossier; }
    // Notes the index and reports success; the edit dossier itself stays as it was, so the editor
    // can go on reading it.
    bool DeleteDossier(std::uint32_t index) override {
        deleted.push_back(index);
        return true;
    }
    // Counts the calls and writes nothing. The screens change the dossier through the pointer from
    // GetActiveEditDossier, so the tests check its fields and this counter separately.
    std::int32_t SaveEditDossier(const char16_t*) override {
        ++dossierSaves;
        return 0;
    }
    // Besides recording the name it renames the dossier, because the editor is expected to show
    // the new name in its menu afterwards.
    std::int32_t RenameEditDossier(const char16_t* name, std::uint32_t) override {
        renames.push_back(name);
        dossier.Rename(KQUnicodeString(name));
        return 0;
    }

    // Files a mission under one of the two lists by its position in missions. With five missions
    // already added, the sixth gets index 5, whichever list it joins.
    void AddMission(std::uint16_t list, std::unique_ptr<MissionFile> mission) {
        // Taken before the push, so it is the position the mission is about to get. The lobby
        // table grows in the same step, which keeps its order equal to that of missions.
        const auto index = static_cast<std::uint16_t>(missions.size());
        // The pointer and the file name are read while mission still owns the object; after the
        // move in the next line it is null.
        lobbyTable.Add(mission.get(), mission->GetFileName().CStr());
        missions.push_back(std::move(mission));
        (list == kVehicleList ? vehicleMissions : spMissions).push_back(index);
    }
    // The order counts: the vehicle list comes first and the mission list second, which is why the
    // quick mission test expects entry 1 to be the mission entry. The lobby argument is ignored.
    void GetGameTypesOfLobby(std::int32_t, KQArray<std::uint16_t>& lists) override {
        lists.Clear();
        lists.Add(kVehicleList);
        lists.Add(kMissionList);
    }
    // Fills the caller's array afresh, dropping what it held, and returns the new count, which is
    // zero for a list without missions.
    std::uint32_t GetMissionIndices(std::uint32_t list, KQArray<std::uint16_t>& indices) override {
        indices.Clear();
        for (std::uint16_t i : list == kVehicleList ? vehicleMissions : spMissions) indices.Add(i);
        return indices.Size();
    }
    bool IsSinglePlayerVehicleList(std::uint32_t list) override { return list == kVehicleList; }
    bool IsSinglePlayerMissionList(std::uint32_t list) override { return list == kMissionList; }

    // Each owner is declared before the table that points into it. Members are destroyed in
    // reverse order, so the table goes before the objects it refers to; keep this order when
    // adding another pair.
    std::vector<std::unique_ptr<CharacterModelSetFile>> modelSets;
    tavrin::test::FakeDataTable<CharacterModelSetFile> modelSetTable;
    GameTypeFile gameType;
    tavrin::test::FakeDataTable<GameTypeFile> gameTypeTable;
    std::vector<std::unique_ptr<MissionFile>> missions;
    tavrin::test::FakeDataTable<MissionFile> lobbyTable;
    // Positions in missions, not pointers, split by list.
    std::vector<std::uint16_t> vehicleMissions, spMissions;
    std::vector<std::unique_ptr<KQXSavedGame>> saves;
    Dossier dossier;
    std::vector<std::u16string> renames;
    std::vector<std::uint32_t> deleted;
    int dossierSaves = 0;
};

// Adds the profile editor and the quick mission to the base layout and puts data_ behind the
// global data manager for the length of a test.
class EditorScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        // The base comes first because it creates root_, to which Screen attaches the two new
        // screens.
        ScreensTest::SetUp();
        // Installed before the screens are built, so whatever they read while being set up comes
        // from data_. The manager that was there before is kept for TearDown.
        previousData_ = IVokDataMgr::Set(&data_);
        edit_ = Screen(new ProfileEdit(), "EDIT_PROFILE");
        // Entries are addressed by position: the tests use 0 for renaming, 2 for the appearance
        // page and 5 for the options.
        Barrel(edit_, {"BTN_0", "BTN_1", "BTN_2", "BTN_3", "BTN_4", "BTN_5"});
        auto* look = Child<KQContainer>(edit_, "APPEARANCE");
        for (const char* name : {"NAME1", "NAME2", "NAME3", "SETNAME"}) Child<KQTextComponent>(look, name);
        Child<KQComponent>(look, "FLAG");
        Child<KQContainer>(edit_, "EXTRAS_BOX");
        Child<KQTextComponent>(Child<TextInputCircle>(edit_, "TEXT_ENTER"), "TEXT");
        Options(edit_, "OPTIONS", 5);
        // The base SetUp has already finished the root, before this screen was added, so the
        // screen needs its own Finish, called once its children are in place.
        edit_->Finish();
        quick_ = Screen(new SPQuickMission(), "QUICK_MISSION");
        auto* side = Child<KQContainer>(quick_, "SIDE_BOX");
        for (const char* name : {"MAP_LIST", "SAVE_LIST"}) {
            auto* list = Child<VokInfoList>(side, name);
            for (const char* text : {"RIGHT_TEXT1", "RIGHT_TEXT2", "SUB_TEXT1", "COUNT_TEXT"}) Child<KQTextComponent>(list, text);
        }
        auto* list = Barrel(side, {"BTN_0", "BTN_1", "BTN_2"}, "LIST");
        // BTN_1 gets the value 1, which the missing-file test expects back as the selected
        // difficulty after choosing this button.
        list->FindChild("BTN_1")->SetValue(1);
        quick_->Finish();
    }
    void TearDown() override {
        // data_ dies with the fixture object, after TearDown, so the global has to stop pointing
        // at it here.
        IVokDataMgr::Set(previousData_);
        ScreensTest::TearDown();
    }
    // Hands a navigation message straight to the screen, past the bus. The payload order is fixed,
    // first the kind and then the direction; in the appearance test 0 is left, 1 is right, and 2
    // and 3 are the vertical ones.
    void Navigate(KQContainer* screen, int direction) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(direction);
        screen->ProcessMessage(msg);
        msg->Release();
    }
    // The main menu's entry chosen (its A).
    void Menu(std::int32_t entry) {
        auto* box = dynamic_cast<BarrelList*>(edit_->FindChild("MAIN_BOX"));
        // SelectItem brings the entry to the barrel's middle row, which is row 1, so the row sent
        // below is the chosen entry whatever its number.
        box->SelectItem(entry);
        Select(edit_, box->GetRow(1));
    }
    // Turns the string ids of the three name texts back into look numbers by subtracting the first
    // name's id. The middle value belongs to the look in focus.
    std::vector<std::int32_t> Names() const {
        std::vector<std::int32_t> ids;
        for (const char* name : {"NAME1", "NAME2", "NAME3"})
            ids.push_back(static_cast<std::int32_t>(dynamic_cast<KQTextComponent*>(edit_->FindChild("APPEARANCE", name))->GetStringID() - ProfileEdit::kFirstAppearanceName));
        return ids;
    }
    // Reads what the rows display, which can differ from the stored toggles until A is pressed.
    // Two string ids count as on, the common one and kFourthOptionOn; a row with another text
    // gives 0.
    std::vector<std::int32_t> ShownOptions() const {
        auto* list = dynamic_cast<OptionsList*>(edit_->FindChild("OPTIONS"));
        std::vector<std::int32_t> shown;
        for (std::int32_t row = 0; row < 5; ++row) {
            const std::int32_t id = list->GetOptionText(row)->GetStringID();
            shown.push_back(id == static_cast<std::int32_t>(ProfileEdit::kOptionOn) || id == static_cast<std::int32_t>(ProfileEdit::kFourthOptionOn));
        }
        return shown;
    }
    // The stored side of the options, read from the dossier, to be held against ShownOptions.
    std::vector<std::uint8_t> Flags() const {
        std::vector<std::uint8_t> flags;
        for (std::uint32_t i = 0; i < 5; ++i) flags.push_back(data_.dossier.GetProfileToggle(i));
        return flags;
    }
    // Translates the ids the screen holds into file names. This works because a mission's id is
    // its position in data_.missions.
    std::vector<std::string> MapNames() {
        std::vector<std::string> names;
        for (std::uint16_t id : std::vector<std::uint16_t>(quick_->GetMissionIds().begin(), quick_->GetMissionIds().end()))
            names.push_back(data_.missions[id]->GetFileName().CStr());
        return names;
    }

    EditData data_;
    ProfileEdit* edit_ = nullptr;
    SPQuickMission* quick_ = nullptr;

private:
    IVokDataMgr* previousData_ = nullptr;
};

TEST_F(EditorScreensTest, TheAppearancePageTurnsItsNamesAndWrapsTheModelSets) {
    edit_->Show(true);
    EXPECT_EQ(edit_->GetMode(), ProfileEdit::kModeMain);
    EXPECT_EQ(edit_->GetPreviewModelSet(0), 0);
    Menu(2);
    ASSERT_EQ(edit_->GetMode(), ProfileEdit::kModeAppearance);
    // Look 0 stands in the middle, with its neighbours on either side of it; the one before 0
    // wraps round to 2.
    EXPECT_EQ(Names(), (std::vector<std::int32_t>{2, 0, 1}));
    for (std::uint32_t c = 0; c < 3; ++c) EXPECT_EQ(edit_->GetPreviewAppearance(c), static_cast<std::int32_t>(c));
    // Each soldier wears his look's body; the third look of a set of two wears the first.
    const auto files = [this] {
        std::vector<std::string> shown;
        for (std::uint32_t c = 0; c < 3; ++c) shown.emplace_back(edit_->GetPreviewCharacterFile(c).CStr());
        return shown;
    };
    // The model's folder is dropped and its extension replaced: "gear\body_woods_b.mdl" becomes
    // "character\body_woods_b.chr". Look 2 in a set of two falls back to body 0.
    EXPECT_EQ(files(), (std::vector<std::string>{"character\\body_woods_a.chr", "character\\body_woods_b.chr",
                                                 "character\\body_woods_a.chr"}));
    // Left from 0 puts 2 in the middle; up and down change nothing; right turns back.
    Navigate(edit_, 0);
    EXPECT_EQ(edit_->GetAppearance(), 2);
    // One step left from 0 gives 2 among three looks, so the neighbours are now 1 on the left and
    // 0, wrapped round, on the right.
    EXPECT_EQ(Names(), (std::vector<std::int32_t>{1, 2, 0}));
    Navigate(edit_, 2);
    Navigate(edit_, 3);
    EXPECT_EQ(edit_->GetAppearance(), 2);
    Navigate(edit_, 1);
    EXPECT_EQ(edit_->GetAppearance(), 0);
    // X walks the two sets and wraps; B leaves the browsed set and restores set 0 with the
    // stored look.
    edit_->OnXButton();
    EXPECT_EQ(edit_->GetBrowsedModelSet(), 1);
    EXPECT_EQ(edit_->GetPreviewModelSet(2), 1);
    EXPECT_EQ(files(), (std::vector<std::string>{"character\\desert_a.chr", "character\\desert_b.chr", "character\\desert_c.chr"}));
    edit_->OnXButton();
    EXPECT_EQ(edit_->GetBrowsedModelSet(), 0);
    // Browses to set 1 and look 2, so that both the set and the look differ from the stored state
    // when B is pressed.
    edit_->OnXButton();
    Navigate(edit_, 0);
    edit_->OnBack();
    EXPECT_EQ(edit_->GetMode(), ProfileEdit::kModeMain);
    EXPECT_EQ(edit_->GetCommittedModelSet(), 0);
    EXPECT_EQ(edit_->GetPreviewModelSet(0), 0);
    EXPECT_EQ(edit_->GetPreviewAppearance(0), 0);
    // Back on the main page one soldier is left: the other two have no model set, shown as -1, and
    // an empty character file.
    EXPECT_EQ(edit_->GetPreviewModelSet(1), -1);
    EXPECT_EQ(files(), (std::vector<std::string>{"character\\body_woods_a.chr", "", ""}));
    EXPECT_EQ(data_.dossier.GetCharacterModelIdx(), 0);
    EXPECT_EQ(data_.dossierSaves, 0);
    // A stores the look.
    Menu(2);
    // The look is 0 again after B, so one step left leads to 2, the value that A then stores with
    // a single save.
    Navigate(edit_, 0);
    edit_->OnAccept();
    EXPECT_EQ(data_.dossier.GetCharacterModelIdx(), 2);
    EXPECT_EQ(data_.dossierSaves, 1);
    EXPECT_EQ(edit_->GetPreviewAppearance(0), 2);
}

TEST_F(EditorScreensTest, TheOptionsResetOnScreenAndAreStoredOnlyByA) {
    // The toggles start as 0 1 0 0 0, the exact opposite of the defaults 1 0 1 1 1, so a row that
    // the reset missed would show.
    for (std::uint32_t i = 0; i < 5; ++i) data_.dossier.SetProfileToggle(i, i == 1 ? 1 : 0);
    edit_->Show(true);
    Menu(5);
    ASSERT_EQ(edit_->GetMode(), ProfileEdit::kModeOptions);
    EXPECT_EQ(ShownOptions(), (std::vector<std::int32_t>{0, 1, 0, 0, 0}));
    edit_->OnDelete();
    EXPECT_EQ(ShownOptions(), (std::vector<std::int32_t>{1, 0, 1, 1, 1}));
    // B drops the reset: the dossier keeps its old toggles and no save is counted.
    edit_->OnBack();
    EXPECT_EQ(Flags(), (std::vector<std::uint8_t>{0, 1, 0, 0, 0}));
    EXPECT_EQ(data_.dossierSaves, 0);
    // A toggled row and Y's defaults are stored together by A.
    Menu(5);
    // The page opens from the stored 0 1 0 0 0 and the reset turns it into 1 0 1 1 1. Selecting
    // the list then flips the first row, which gives 0 0 1 1 1, and A stores that in one save.
    edit_->OnDelete();
    Select(edit_, edit_->FindChild("OPTIONS"));
    edit_->OnAccept();
    EXPECT_EQ(Flags(), (std::vector<std::uint8_t>{0, 0, 1, 1, 1}));
    EXPECT_EQ(data_.dossierSaves, 1);
    EXPECT_EQ(edit_->GetMode(), ProfileEdit::kModeMain);
}

TEST_F(EditorScreensTest, RenamingSavesOnlyAValidNewName) {
    edit_->Show(true);
    auto* entry = dynamic_cast<TextInputCircle*>(edit_->FindChild("TEXT_ENTER"));
    // Goes the whole way from the menu to the confirmed entry, so the editor must be on its main
    // page when this is called. The ASSERT inside leaves the lambda alone, and the test carries on
    // after it.
    const auto rename = [&](const std::u16string& text) {
        Menu(0);
        ASSERT_EQ(edit_->GetMode(), ProfileEdit::kModeRename);
        // The entry field has to open with the stored name, checked anew on each call, so the
        // third call also shows that the refused name was not kept.
        EXPECT_EQ(std::u16string(entry->GetText().CStr()), std::u16string(data_.dossier.GetName().CStr()));
        entry->SetText(KQUnicodeString(text.c_str()), 0);
        Select(edit_, entry);
    };
    rename(u"Able");
    EXPECT_TRUE(data_.renames.empty()) << "the same name saves nothing";
    EXPECT_EQ(edit_->GetMode(), ProfileEdit::kModeMain);
    // The prefix Q_ is the one the quick mission counts its own saves by, so a profile may not
    // take it. The page stays open behind the message.
    rename(u"Q_Able");
    EXPECT_TRUE(Visible("DIALOG_INFO"));
    EXPECT_EQ(edit_->GetMode(), ProfileEdit::kModeRename);
    edit_->OnBack();
    rename(u"Baker");
    // One entry in the list also proves that the refused "Q_Able" never reached the data manager.
    EXPECT_EQ(data_.renames, (std::vector<std::u16string>{u"Baker"}));
    EXPECT_EQ(edit_->GetMode(), ProfileEdit::kModeMain);
    auto* box = dynamic_cast<BarrelList*>(edit_->FindChild("MAIN_BOX"));
    // Brings the rename entry to the middle row, so that row 1 below is the one that carries the
    // profile's name.
    box->SelectItem(0);
    EXPECT_EQ(std::u16string(box->GetRow(1)->GetLabel().CStr()), u"Baker");
}

TEST_F(EditorScreensTest, DeletingAsksFirstAndLeavesForTheProfileSelection) {
    // Has to exist before the screen acts, since it records messages from its construction on. It
    // unregisters itself at the end of the test body, before TearDown.
    ScreenMessages screens;
    edit_->Show(true);
    // The same key resets the rows on the options page; on the main page it asks about deleting
    // the profile.
    edit_->OnDelete();
    ASSERT_TRUE(Visible("DIALOG_YESNO"));
    Select(edit_, yesNo_->FindChild("NO"));
    EXPECT_TRUE(data_.deleted.empty());
    edit_->OnDelete();
    Select(edit_, yesNo_->FindChild("YES"));
    EXPECT_EQ(data_.deleted, (std::vector<std::uint32_t>{0}));
    // The log is searched rather than compared as a whole, so further messages and their order do
    // not matter here.
    EXPECT_NE(std::find(screens.log.begin(), screens.log.end(), "195 EDIT_PROFILE"), screens.log.end());
    EXPECT_NE(std::find(screens.log.begin(), screens.log.end(), "194 EDIT_PROFILE>SELECT_PROFILE own"), screens.log.end());
}

TEST_F(EditorScreensTest, QuickMissionListsByGameTypeAndTestMarks) {
    // The missions get the ids 0 to 5 in this order. "empty" in the file name or the shown name,
    // in either case, moves a mission to the third page, while the locked one must appear on no
    // page even though its name has the mark.
    data_.AddMission(kMissionList, Mission("sp_mission_mill.mis", "Mill Crossing", false));
    data_.AddMission(kMissionList, Mission("sp_mission_empty_yard.mis", "Yard", false));
    data_.AddMission(kMissionList, Mission("sp_mission_ridge.mis", "Ridge EMPTY", false));
    data_.AddMission(kMissionList, Mission("sp_mission_locked.mis", "Locked empty", true));
    data_.AddMission(kMissionList, Mission("sp_mission_ford.mis", "Ford", false));
    data_.AddMission(kVehicleList, Mission("sp_vehicle_drive.mis", "Drive", false));
    quick_->Show(true);
    EXPECT_EQ(quick_->GetMode(), SPQuickMission::kModeGameTypes) << "no quick-mission save";
    EXPECT_EQ(quick_->GetSelectedGameType(), 1) << "the mission entry comes highlighted";
    EXPECT_EQ(quick_->GetMissionTypeEntry(), 1);
    const struct {
        std::uint16_t entry;
        std::vector<std::string> maps;
    } pages[] = {
        {0, {"sp_vehicle_drive.mis"}},
        {1, {"sp_mission_mill.mis", "sp_mission_ford.mis"}},
        {2, {"sp_mission_empty_yard.mis", "sp_mission_ridge.mis"}},
    };
    for (const auto& page : pages) {
        quick_->ChooseGameType(page.entry);
        EXPECT_EQ(quick_->GetMode(), SPQuickMission::kModeMaps);
        EXPECT_EQ(MapNames(), page.maps) << "entry " << page.entry;
    }
    // The second map kept while its list lasts; a list of one moves it to the last entry.
    quick_->ChooseGameType(1);
    auto* maps = dynamic_cast<VokInfoList*>(quick_->FindChild("SIDE_BOX", "MAP_LIST"));
    // Page 1 shows the second map, so selecting the list picks map 1.
    maps->SetPage(1);
    Select(quick_, maps);
    EXPECT_EQ(quick_->GetSelectedMap(), 1);
    EXPECT_EQ(quick_->GetMode(), SPQuickMission::kModeDifficulty);
    // Two steps back: from the difficulty to the maps, then from the maps to the game types.
    quick_->OnBack();
    quick_->OnBack();
    EXPECT_EQ(quick_->GetMode(), SPQuickMission::kModeGameTypes);
    // The remembered map 1 does not exist in the vehicle list of one, so it drops to the last
    // valid entry, 0, and the list's page follows.
    quick_->ChooseGameType(0);
    EXPECT_EQ(quick_->GetSelectedMap(), 0);
    EXPECT_EQ(maps->GetPage(), 0u);
}

TEST_F(EditorScreensTest, AMissingMissionFileIsRefusedAndNothingStarts) {
    // The mission exists in the data manager but no such file is on disk, so it is listed normally
    // and the refusal comes when it is to be started.
    data_.AddMission(kMissionList, Mission("sp_mission_gone.mis", "Gone", false));
    presentation_test::MessageCounter locks(kMsgID_RequestToLockMission);
    ScreenMessages screens;
    quick_->Show(true);
    quick_->ChooseGameType(1);
    Select(quick_, quick_->FindChild("SIDE_BOX", "MAP_LIST"));
    ASSERT_EQ(quick_->GetMode(), SPQuickMission::kModeDifficulty);
    // FindChild gives a plain component, so the cast is needed to look for the button inside the
    // list.
    Select(quick_, dynamic_cast<KQContainer*>(quick_->FindChild("SIDE_BOX", "LIST"))->FindChild("BTN_1"));
    EXPECT_EQ(quick_->GetSelectedDifficulty(), 1);
    EXPECT_TRUE(Visible("DIALOG_INFO"));
    EXPECT_EQ(locks.Count(), 0);
    EXPECT_TRUE(quick_->IsVisible());
    // No close message for the quick mission may appear, so the player is still on the screen when
    // the refusal is shown.
    for (const std::string& line : screens.log) EXPECT_NE(line, "195 QUICK_MISSION");
}

TEST_F(EditorScreensTest, DeletingTheLastQuickSaveGoesToTheGameTypes) {
    data_.AddMission(kMissionList, Mission("sp_mission_mill.mis", "Mill Crossing", false));
    // An ordinary profile save next to the quick save: it has no Q_ prefix, so the screen counts
    // one save out of the two.
    data_.AddSave(u"Able");
    data_.AddSave(u"Q_sp_mill");
    quick_->Show(true);
    ASSERT_EQ(quick_->GetMode(), SPQuickMission::kModeSaves);
    EXPECT_EQ(quick_->GetNumSaves(), 1u);
    // The key runs from the first underscore to the second, both included: "Q_sp_mill" gives
    // "_sp_". "Q_mill" has a single underscore, so its key is empty.
    EXPECT_EQ(SPQuickMission::MissionKey(KQUnicodeString(u"Q_sp_mill")), KQString("_sp_"));
    EXPECT_EQ(SPQuickMission::MissionKey(KQUnicodeString(u"Q_mill")), KQString(""));
    quick_->OnXButton();
    EXPECT_EQ(quick_->GetMode(), SPQuickMission::kModeGameTypes);
    quick_->OnBack();
    EXPECT_EQ(quick_->GetMode(), SPQuickMission::kModeSaves) << "B from the game types with saves";
    quick_->OnDelete();
    EXPECT_EQ(quick_->GetPendingQuestion(), SPQuickMission::Question::DeleteSave);
    Select(quick_, yesNo_->FindChild("YES"));
    // One of the two saves is left, but it is not a quick save. The screen goes by its own count,
    // now zero, and falls back to the game types.
    EXPECT_EQ(data_.saves.size(), 1u);
    EXPECT_EQ(quick_->GetMode(), SPQuickMission::kModeGameTypes);
}

}  // namespace
}  // namespace screens_test
