// The campaign road's screens on small fixtures: a data manager of listed saved games (with
// profiles, campaign and quick-mission saves), the profile selection's name checks, paging,
// creation results and deletes; the new campaign's modes and questions; the loading bars;
// the after-action report's times, scores and save box deadline.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/savegame/KQXSavedGame.h"
#include "data/campaign/PersistentActor.h"
#include "data/character/ActorData.h"
#include "data/character/CharacterModelSetFile.h"
#include "screens/AfterAction.h"
#include "screens/Loading.h"
#include "screens/ProfileSelection.h"
#include "screens/SPNewCampaign.h"
#include "screens/ScreensFixture.h"
#include "state/IVokDataMgr.h"
#include "state/datamgr/FakeDataTable.h"
#include "state/player/Dossier.h"
#include "state/records/ShooterData.h"
#include "support/TestDrives.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokShellWidgets.h"

namespace screens_test {
namespace {

// Saved games listed by name; a dossier creation answers the set result and lists the name
// when it succeeds. A loaded profile's look is its entry in `looks` (0 when none), worn
// from a model set of two bodies.
class SavesData : public IVokDataMgr {
public:
    // Loads a model set with two bodies, whose order gives the look numbers the tests use: 0 is
    // body_woods_a and 1 is body_woods_b. The table keeps the address of the member, so the set
    // has to outlive the table, as the order of the members provides.
    SavesData() {
        std::istringstream in("<CharacterModelSetFile><VersionNumber>2.000000</VersionNumber>"
                              "<Body><ModelName>body_woods_a.mdl</ModelName><PercentageChance>50</PercentageChance></Body>"
                              "<Body><ModelName>body_woods_b.mdl</ModelName><PercentageChance>50</PercentageChance></Body>"
                              "</CharacterModelSetFile>");
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and gtest
        // does not allow that in a constructor.
        EXPECT_TRUE(modelSet.LoadFromStream(in));
        modelSets.Add(&modelSet, "woods.cms");
    }
    const IVokDataTable* GetTable(VokTable table) const override {
        return table == VokTable::CharacterModelSets ? &modelSets : nullptr;
    }
    // The actor is handed out as a bare pointer, and the caller gives it back through
    // DestroyActorData, which deletes it.
    ActorData* CreateActorData() override { return new ActorData; }
    void DestroyActorData(ActorData* actor) override { delete actor; }
    // Null until some save has been loaded for editing. From then on it is the same object for
    // each index, with its look rewritten by each load.
    Dossier* GetActiveEditDossier() override { return loaded.empty() ? nullptr : &edit; }
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void Add(const std::u16string& name) {
        plat::SavedGameData data{};
        name.copy(data.name, name.size());
        saves.push_back(std::make_unique<KQXSavedGame>(data));
    }
    std::uint32_t GetNumSavedGames() const override { return static_cast<std::uint32_t>(saves.size()); }
    KQXSavedGame* GetSavedGame(std::uint32_t i) override { return i < saves.size() ? saves[i].get() : nullptr; }
    // Name and kind both have to match, and the name exactly. The first match wins, and -1 stands
    // for none.
    std::int32_t FindSavedGame(const char16_t* name, std::uint32_t kind) override {
        for (std::size_t i = 0; i < saves.size(); ++i)
            if (std::u16string(saves[i]->GetName()) == name && saves[i]->GetType() == static_cast<std::int32_t>(kind))
                return static_cast<std::int32_t>(i);
        return -1;
    }
    std::int32_t CreateNewDossier(const char16_t* name) override {
        // Each attempt is recorded, whether or not it succeeds, so an empty list proves that the
        // screen did not ask. Only result 0 adds a save, and names already listed are not looked
        // at, so a repeated name gets a second entry.
        created.push_back(name);
        if (createResult == 0) Add(name);
        return createResult;
    }
    bool DeleteDossier(std::uint32_t index) override { return DeleteSavedGameEntry(index); }
    bool DeleteSavedGameEntry(std::uint32_t index) override {
        if (index >= saves.size()) return false;
        saves.erase(saves.begin() + index);
        return true;
    }
    std::int32_t LoadEditDossier(std::uint32_t index) override {
        loaded.push_back(index);
        // count is asked first because operator[] on a map would insert the missing index.
        edit.SetCharacterModelIdx(looks.count(index) ? looks[index] : 0);
        return 0;
    }

    std::vector<std::unique_ptr<KQXSavedGame>> saves;
    std::vector<std::u16string> created;
    std::vector<std::uint32_t> loaded;
    std::int32_t createResult = 0;
    // Keyed by the place among all the saves, which differs from the place among the profiles once
    // other kinds are listed between them.
    std::map<std::uint32_t, std::uint8_t> looks;
    Dossier edit;
    CharacterModelSetFile modelSet;
    tavrin::test::FakeDataTable<CharacterModelSetFile> modelSets;
};

// The profile selection and the new campaign screen stand side by side on one data manager, whose
// saves, results and looks the tests set before showing a screen. Messages go straight to the
// screen under test.
class CampaignScreensTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        previousData_ = IVokDataMgr::Set(&data_);
        profile_ = Screen(new ProfileSelection(), "SELECT_PROFILE2");
        profile_->SetName(KQString("SELECT_PROFILE_TEST"));
        Child<KQContainer>(profile_, "MAIN_BOX");
        Entry(profile_);
        for (const char* name : {"PROF_NAME", "COUNT_TEXT", "PICTURES", "MOVIES"}) Child<KQTextComponent>(profile_, name);
        profile_->Finish();
        campaign_ = Screen(new SPNewCampaign(), "NEW_CAMPAIGN");
        auto* list = Child<VokInfoList>(campaign_, "INFO_LIST");
        for (const char* name : {"RIGHT_TEXT1", "RIGHT_TEXT2", "COUNT_TEXT"}) Child<KQTextComponent>(list, name);
        Entry(campaign_);
        auto* barrel = Barrel(campaign_, {"DIFF_BTN0", "DIFF_BTN1", ""});
        barrel->SetName(KQString("LIST"));
        // The button's value is the difficulty it stands for; the new campaign test selects this
        // one and reads 1 back.
        barrel->FindChild("DIFF_BTN1")->SetValue(1);
        campaign_->Initialize();
        campaign_->Finish();
    }
    void TearDown() override {
        IVokDataMgr::Set(previousData_);
        ScreensTest::TearDown();
    }
    TextInputCircle* Entry(KQContainer* screen) {
        auto* entry = Child<TextInputCircle>(screen, "TEXT_ENTER");
        Child<KQTextComponent>(entry, "TEXT");
        return entry;
    }
    // Direction 2 goes to the previous profile and 3 to the next, while 0 changes nothing. The
    // message is handled at once, with no turn of the bus, and is released here by its creator.
    void Navigate(KQContainer* screen, int direction) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_UIMessage);
        msg->AddPayload(static_cast<int>(kUIMessage_Navigate));
        msg->AddPayload(direction);
        screen->ProcessMessage(msg);
        msg->Release();
    }
    void Type(KQContainer* screen, const std::u16string& text) {
        auto* entry = dynamic_cast<TextInputCircle*>(screen->FindChild("TEXT_ENTER"));
        // The entry must already be a child of the screen under this name. Selecting it after the
        // text is set is how the screen learns that the name was accepted.
        entry->SetText(KQUnicodeString(text.c_str()), entry->GetPrefixLength());
        Select(screen, entry);
    }
    std::string Count() const {
        const auto* text = dynamic_cast<const KQTextComponent*>(profile_->FindChild("COUNT_TEXT"));
        const KQUnicodeString& t = text->GetText();
        return std::string(t.CStr(), t.CStr() + t.Length());
    }
    void ShowProfiles() {
        profile_->Show(true);
        mgr_->Update();
    }

    SavesData data_;
    ProfileSelection* profile_ = nullptr;
    SPNewCampaign* campaign_ = nullptr;

private:
    IVokDataMgr* previousData_ = nullptr;
};

TEST(ProfileNames, TheChecksInTheirOrder) {
    struct Case {
        const char16_t* name;
        std::uint32_t refused;
    };
    // "C_" and "Q_" mark campaign and quick-mission saves, so a profile by such a name would be
    // listed as the wrong kind; the single letters are refused too. "Quarry" passes because no
    // underscore follows its Q, "q_low" because case counts, and " A " because one character is
    // not a space.
    const Case cases[] = {
        {u"", ProfileSelection::kEmptyText},       {u"Q", ProfileSelection::kReservedText},
        {u"C", ProfileSelection::kReservedText},   {u"C_", ProfileSelection::kReservedText},
        {u"Q_x", ProfileSelection::kReservedText}, {u"C_Camp", ProfileSelection::kReservedText},
        {u"   ", ProfileSelection::kSpacesText},   {u" ", ProfileSelection::kSpacesText},
        {u"Quarry", ProfileSelection::kNameCheckPassed}, {u"Cobalt", ProfileSelection::kNameCheckPassed},
        {u"q_low", ProfileSelection::kNameCheckPassed},  {u" A ", ProfileSelection::kNameCheckPassed},
    };
    for (const Case& c : cases) {
        const std::u16string name(c.name);
        EXPECT_EQ(ProfileSelection::CheckName(KQUnicodeString(c.name)), c.refused) << std::string(name.begin(), name.end());
    }
}

TEST_F(CampaignScreensTest, FiveProfilesWrapBothWaysAmongTheOtherSaves) {
    // Places among the saves: Able 0, Baker 2, Charlie 4, Dog 5, Easy 6. The fifth profile is
    // therefore save 6, the index that the dossier must be loaded from after the step back.
    for (const char16_t* name : {u"Able", u"C_First", u"Baker", u"Q_m01_", u"Charlie", u"Dog", u"Easy"}) data_.Add(name);
    ShowProfiles();
    EXPECT_EQ(profile_->GetMode(), ProfileSelection::kModeBrowse);
    ASSERT_EQ(profile_->GetNumProfiles(), 5u) << "the campaign and quick-mission saves are no profiles";
    EXPECT_EQ(Count(), "001 of 005");
    Navigate(profile_, 2);
    EXPECT_EQ(Count(), "005 of 005") << "previous from the first";
    EXPECT_EQ(data_.loaded.back(), 6u) << "the edit dossier is the shown one's save";
    Navigate(profile_, 3);
    EXPECT_EQ(Count(), "001 of 005") << "next from the fifth";
    EXPECT_EQ(data_.loaded.back(), 0u);
    Navigate(profile_, 0);
    EXPECT_EQ(Count(), "001 of 005") << "left and right do nothing";
}

// The preview wears the shown profile's look from model set 0; a look past the set's bodies
// wears its first.
TEST_F(CampaignScreensTest, ThePreviewWearsTheShownProfilesLook) {
    for (const char16_t* name : {u"Able", u"Baker", u"Charlie"}) data_.Add(name);
    // Charlie's 7 lies past the two bodies and must fall back to body 0. With no other kinds of
    // save listed here, save and profile numbers agree.
    data_.looks = {{0, 1}, {1, 0}, {2, 7}};
    ShowProfiles();
    EXPECT_EQ(std::string(profile_->GetPreviewCharacterFile().CStr()), "character\\body_woods_b.chr");
    Navigate(profile_, 3);
    EXPECT_EQ(std::string(profile_->GetPreviewCharacterFile().CStr()), "character\\body_woods_a.chr");
    Navigate(profile_, 3);
    EXPECT_EQ(data_.loaded.back(), 2u);
    EXPECT_EQ(std::string(profile_->GetPreviewCharacterFile().CStr()), "character\\body_woods_a.chr");
    Navigate(profile_, 3);
    EXPECT_EQ(std::string(profile_->GetPreviewCharacterFile().CStr()), "character\\body_woods_b.chr") << "wrapped";
}

TEST_F(CampaignScreensTest, TheCreationResults) {
    struct Case {
        std::int32_t result;
        std::int32_t mode;
        bool question;
    };
    // Results 0 and 7 both lead back to browsing, though only 0 leaves a new save in the list.
    // Results 1, 2 and 3 hold the screen in storage mode with a question.
    for (const Case& c : {Case{0, ProfileSelection::kModeBrowse, false}, Case{7, ProfileSelection::kModeBrowse, false},
                          Case{2, ProfileSelection::kModeStorage, true}, Case{3, ProfileSelection::kModeStorage, true},
                          Case{1, ProfileSelection::kModeStorage, true}}) {
        data_.saves.clear();
        data_.createResult = c.result;
        // Puts away the question the case before may have left up. Hiding and showing the screen
        // then makes it read the emptied list again, which is what brings it to name entry.
        Deliver(kMsgID_CloseScreen, kLocal, [](KQGameMessage& msg) { msg.AddPayload("DIALOG_YESNO"); });
        profile_->Show(false);
        ShowProfiles();
        ASSERT_EQ(profile_->GetMode(), ProfileSelection::kModeEnterName) << "no profile: name entry";
        Type(profile_, u"Able");
        EXPECT_EQ(profile_->GetMode(), c.mode) << c.result;
        EXPECT_EQ(Visible("DIALOG_YESNO"), c.question) << c.result;
        EXPECT_EQ(data_.created.back(), u"Able");
    }
    // YES on the storage question (of the last case) gives the entry back.
    Select(profile_, yesNo_->FindChild("YES"));
    EXPECT_EQ(profile_->GetMode(), ProfileSelection::kModeEnterName);
}

TEST_F(CampaignScreensTest, AnExistingNameIsAskedAboutAndARefusedOneNeverCreated) {
    data_.Add(u"Able");
    ShowProfiles();
    profile_->OnXButton();
    ASSERT_EQ(profile_->GetMode(), ProfileSelection::kModeEnterName);
    Type(profile_, u"C_x");
    EXPECT_TRUE(Visible("DIALOG_INFO"));
    EXPECT_TRUE(data_.created.empty());
    // Typed straight after the refusal, without going back to name entry first: a refused name
    // leaves the entry ready for another.
    Type(profile_, u"Able");
    EXPECT_TRUE(Visible("DIALOG_YESNO")) << "the existing name's question";
    EXPECT_TRUE(data_.created.empty());
    Select(profile_, yesNo_->FindChild("YES"));
    ASSERT_EQ(data_.created.size(), 1u) << "YES makes it over the old one";
    // Back from an entry begun on the list browses again.
    profile_->OnXButton();
    profile_->OnBack();
    EXPECT_EQ(profile_->GetMode(), ProfileSelection::kModeBrowse);
}

TEST_F(CampaignScreensTest, DeletingTheOnlyProfileGoesToNameEntry) {
    data_.Add(u"Able");
    data_.Add(u"C_Camp");
    ShowProfiles();
    profile_->OnDelete();
    ASSERT_TRUE(Visible("DIALOG_YESNO"));
    Select(profile_, yesNo_->FindChild("YES"));
    // The campaign save is still there, so the move to name entry has to depend on the number of
    // profiles and not on the number of saves.
    EXPECT_EQ(data_.saves.size(), 1u);
    EXPECT_EQ(profile_->GetMode(), ProfileSelection::kModeEnterName);
    EXPECT_EQ(profile_->GetNumProfiles(), 0u);
}

TEST_F(CampaignScreensTest, TheNewCampaignModes) {
    campaign_->Show(true);
    EXPECT_EQ(campaign_->GetMode(), SPNewCampaign::kModeEnterName) << "no campaign save";
    // rfind with start 0 can match only at the beginning, so this checks that the proposed name
    // starts with the prefix.
    EXPECT_EQ(std::u16string(campaign_->GetCampaignName().CStr()).rfind(u"C_", 0), 0u);
    // Y never erases the prefix.
    auto* entry = dynamic_cast<TextInputCircle*>(campaign_->FindChild("TEXT_ENTER"));
    entry->SetText(KQUnicodeString(u"C_"), SPNewCampaign::kPrefixLength);
    campaign_->OnDelete();
    EXPECT_EQ(std::u16string(entry->GetText().CStr()), u"C_");
    Type(campaign_, u"C_Camp");
    EXPECT_EQ(campaign_->GetMode(), SPNewCampaign::kModeDifficulty);
    campaign_->OnBack();
    EXPECT_EQ(campaign_->GetMode(), SPNewCampaign::kModeEnterName) << "B from the difficulty";
    // Hidden before the saves are added and shown afterwards, since the mode is chosen from the
    // saves present when the screen is shown. Able is a profile and stays out of the count.
    campaign_->Show(false);
    data_.Add(u"C_Camp");
    data_.Add(u"Able");
    campaign_->Show(true);
    EXPECT_EQ(campaign_->GetMode(), SPNewCampaign::kModeSaved) << "a save is listed";
    EXPECT_EQ(campaign_->GetNumSaves(), 1u);
    campaign_->OnXButton();
    EXPECT_EQ(campaign_->GetMode(), SPNewCampaign::kModeEnterName);
    campaign_->OnBack();
    EXPECT_EQ(campaign_->GetMode(), SPNewCampaign::kModeSaved) << "B from name entry with saves";
    // The same name again: the overwrite question, NO keeps the difficulty.
    campaign_->OnXButton();
    Type(campaign_, u"C_Camp");
    auto* list = dynamic_cast<KQContainer*>(campaign_->FindChild("LIST"));
    // A name already in use is let through at name entry; the question comes only after the
    // difficulty has been picked.
    Select(campaign_, list->FindChild("DIFF_BTN1"));
    EXPECT_EQ(campaign_->GetSelectedDifficulty(), 1);
    EXPECT_TRUE(campaign_->IsOverwriteAsked());
    EXPECT_TRUE(Visible("DIALOG_YESNO"));
    Select(campaign_, yesNo_->FindChild("NO"));
    EXPECT_FALSE(campaign_->IsOverwriteAsked());
    EXPECT_EQ(campaign_->GetMode(), SPNewCampaign::kModeDifficulty);
    // The delete question is the one on screen: YES removes the save, the last one gone
    // leaves name entry.
    campaign_->Show(false);
    campaign_->Show(true);
    campaign_->OnDelete();
    // Overwriting and deleting use the same yes/no dialog, so the screen has to remember which
    // question is up. The overwrite question was asked earlier in this test, and a YES taken for
    // that one would leave the save in place.
    EXPECT_EQ(campaign_->GetPendingQuestion(), SPNewCampaign::Question::DeleteSave);
    Select(campaign_, yesNo_->FindChild("YES"));
    EXPECT_EQ(campaign_->GetPendingQuestion(), SPNewCampaign::Question::None);
    EXPECT_EQ(data_.saves.size(), 1u);
    EXPECT_EQ(campaign_->GetMode(), SPNewCampaign::kModeEnterName);
}

TEST(LoadingBars, TheCountShownOnFourBars) {
    struct Case {
        std::int32_t count;
        std::array<std::uint32_t, 4> bars;
    };
    // The bars fill from left to right with four units each: 6 gives 4 and then 2. Counts below 0
    // show as empty and counts above 16 as full, so no bar goes past 4.
    for (const Case& c : {Case{-3, {0, 0, 0, 0}}, Case{0, {0, 0, 0, 0}}, Case{3, {3, 0, 0, 0}}, Case{4, {4, 0, 0, 0}},
                          Case{5, {4, 1, 0, 0}}, Case{6, {4, 2, 0, 0}}, Case{12, {4, 4, 4, 0}}, Case{16, {4, 4, 4, 4}},
                          Case{17, {4, 4, 4, 4}}})
        EXPECT_EQ(Loading::BarValues(c.count), c.bars) << c.count;
}

TEST(AfterActionReport, TheTimesTheScoresAndTheSaveBoxDeadline) {
    struct Time {
        std::int32_t seconds;
        const char16_t* text;
    };
    // Hours appear only from 3600 seconds on and are not padded, while minutes and seconds have
    // two digits throughout: 3725 is 1 hour, 2 minutes and 5 seconds.
    for (const Time& t : {Time{0, u"00:00"}, Time{59, u"00:59"}, Time{61, u"01:01"}, Time{3599, u"59:59"},
                          Time{3600, u"1:00:00"}, Time{3725, u"1:02:05"}})
        EXPECT_EQ(std::u16string(AfterAction::TimeText(t.seconds).CStr()), t.text) << t.seconds;
    // Won on hard, four up, statistics 2, 1, 0: (6 + 6 + 0 + 400 + 100 + 2000) x 2.
    const AfterAction::PageStats all{2, 1, 0, 4, 4};
    // The statistics weigh 3, 6 and 20 points and each soldier up 100. The three flags are the
    // squad page, which allows the 100 for all up, then the win for 2000, then hard, which doubles
    // the whole sum.
    EXPECT_EQ(AfterAction::Score(all, true, true, true), 5024);
    // Lost on normal with one down: no bonus for all up, none for the win.
    const AfterAction::PageStats lost{2, 1, 0, 4, 3};
    EXPECT_EQ(AfterAction::Score(lost, true, false, false), 6 + 6 + 300);
    // A soldier page has no all-up bonus.
    const AfterAction::PageStats one{1, 0, 1, 1, 1};
    EXPECT_EQ(AfterAction::Score(one, false, true, false), 3 + 20 + 100 + 2000);
    // The deadline across a wrap of the tick count: a second past it, not 49 days.
    // Statistic 1 is the kills, by gunfire (counter 2) and by blast (12), not the rounds
    // fired (0) and the items thrown (10) that the record counts beside them.
    ShooterData record;
    const struct {
        std::uint32_t counter;
        int raises;
    } raised[] = {{0, 10}, {10, 2}, {1, 4}, {2, 2}, {12, 1}, {6, 1}, {5, 1}, {15, 2}, {9, 3}};
    // Kills come to 2 from counter 2 and 1 from counter 12. If counters 0 and 10 were counted as
    // well, one call would give 15 and the two calls 30.
    for (const auto& r : raised)
        for (int i = 0; i < r.raises; ++i) record.Raise(r.counter);
    AfterAction::PageStats stats;
    AfterAction::AddShooterStats(record, stats);
    // The second call on the same stats shows that the record is added to what is there and does
    // not replace it, as a sum over several soldiers needs.
    AfterAction::AddShooterStats(record, stats);
    EXPECT_EQ(stats.stat1, 6) << "three kills, twice";
    EXPECT_EQ(stats.stat2, 2);
    EXPECT_EQ(stats.stat3, 6);

    // The deadline comes first, the present tick second. From 0xFFFFFF00 to 0x200 is 768 ticks
    // across the wrap, so the deadline still lies ahead, although a plain comparison would take
    // the larger number as later.
    EXPECT_FALSE(AfterAction::DeadlinePassed(0x00000200u, 0xFFFFFF00u));
    EXPECT_TRUE(AfterAction::DeadlinePassed(0x00000200u, 0x00000201u));
    // Reaching the deadline exactly already counts as passed; one tick earlier does not.
    EXPECT_TRUE(AfterAction::DeadlinePassed(1000u, 1000u));
    EXPECT_FALSE(AfterAction::DeadlinePassed(1000u, 999u));
}

// The advance heals the survivors of the campaign's squad: in use, not kept from healing and
// not killed; the others stay as they were.
TEST(AfterActionReport, TheAdvanceHealsTheSurvivingSquad) {
    struct Soldier {
        const char* name;
        bool active;
        bool noHeal;
        std::int32_t status;
        bool healed;
    };
    // Each of the three left out fails a single condition: vane is kept from healing, fallen is
    // killed, unused is not active. Dropping any one check would therefore heal exactly one
    // soldier too many.
    const Soldier soldiers[] = {
        {"rifleman_holt.cgs", true, false, kPersistentActor_Wounded, true},
        {"gunner_irre.cgs", true, false, kPersistentActor_Healthy, true},
        {"rifleman_vane.cgs", true, true, kPersistentActor_Wounded, false},
        {"fallen.cgs", true, false, kPersistentActor_Killed, false},
        {"unused.cgs", false, false, kPersistentActor_Wounded, false},
    };
    PersistentRoster roster;
    ASSERT_TRUE(roster.SetSize(5));
    for (std::uint32_t i = 0; i < 5; ++i) {
        PersistentActor& actor = roster[i];
        actor.SetName(KQString(soldiers[i].name));
        actor.SetActive(soldiers[i].active);
        actor.SetNoHeal(soldiers[i].noHeal);
        actor.SetStatus(soldiers[i].status);
        // All five start with the same wounds, even the healthy one, so a status of healthy must
        // not make the healing skip its count and flags. Two flags far apart, 1 and 25, show that
        // more than the first few are cleared.
        actor.SetWoundCount(2);
        actor.SetWounded(1, true);
        actor.SetWounded(25, true);
    }
    // Opened after the roster is filled, so the captured text holds what HealRoster writes. The
    // exact comparison also fixes the order, which follows the roster, and gives no line to those
    // left out.
    tavrin::test::ChannelCapture log;
    AfterAction::HealRoster(roster);
    EXPECT_EQ(log.Text(),
              "AfterAction::UpdateStatPoints: healing rifleman_holt.cgs\n"
              "AfterAction::UpdateStatPoints: healing gunner_irre.cgs\n");
    for (std::uint32_t i = 0; i < 5; ++i) {
        const PersistentActor& actor = roster[i];
        const Soldier& was = soldiers[i];
        EXPECT_EQ(actor.GetStatus(), was.healed ? kPersistentActor_Healthy : was.status) << was.name;
        EXPECT_EQ(actor.GetWoundCount(), was.healed ? 0 : 2) << was.name;
        EXPECT_EQ(actor.IsWounded(1), !was.healed) << was.name;
        EXPECT_EQ(actor.IsWounded(25), !was.healed) << was.name;
    }
}

}  // namespace
}  // namespace screens_test
