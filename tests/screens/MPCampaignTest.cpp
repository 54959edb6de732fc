// The co-operative campaign's screen: the name entry keeps "MC_" and the default's length, X
// gives the default back, and accepting starts a campaign whose stored match settings (not
// the description's) go to the server, saves it and opens the server screen.
#include <memory>
#include <string>
#include <vector>

#include "data/campaign/CampaignStateFile.h"
#include "screens/MPCampaign.h"
#include "screens/ScreensFixture.h"
#include "state/IVokDataMgr.h"
#include "state/records/VokGameInfo.h"
#include "ui/KQStrMgr.h"
#include "ui/strings/KQStringTable.h"
#include "ui/widgets/TextInputCircle.h"

namespace screens_test {
namespace {

// A campaign state made by the start, with the settings the test stores in it.
class CampaignData : public IVokDataMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    // Fills the new state with values that differ from those the fixture puts in its description,
    // 30 against 90 for the timer and 6 against 12 for the players, so a check on the sent options
    // shows which of the two the screen read.
    void StartNewCampaign(const char16_t* name, std::int32_t difficulty) override {
        state = std::make_unique<CampaignStateFile>();
        state->SetSaveName(name);
        state->SetDifficulty(difficulty);
        state->SetAfterActionTimer(30);
        state->SetMaxPlayers(6);
        state->SetIFFType(2);
        state->SetSetupTime(0);
        state->SetKitRestriction(KQString("kr_02_rifles.wsf"));
        // Planted so that the later check for 0 shows that the accept path resets the number after
        // the start; a start that left 0 here would prove nothing.
        state->SetCurrentMissionNumber(3);
    }
    CampaignStateFile* GetCurrentCampaignState() override { return state.get(); }
    void SetInCampaignMode(bool on) override { campaign = on; }
    bool InCampaignMode() const override { return campaign; }

    // Null until StartNewCampaign has run, which is how the test knows that accepting reached the
    // start.
    std::unique_ptr<CampaignStateFile> state;
    bool campaign = false;
};

// The payloads of the requests that reach this console.
struct Requests {
    Requests() {
        for (std::uint16_t id : {kMsgID_RequestServerOptionsUpdate, kMsgID_SaveGame})
            KQGameMessageHandler<Requests>::Register(this, id, &Requests::On, KQSenderRights::Anyone());
    }
    ~Requests() {
        // The message manager may already be gone when this object is destroyed, so it is fetched
        // anew and tested first.
        if (IKQGameMessageMgr* messages = IKQGameMessageMgr::Get())
            for (std::uint16_t id : {kMsgID_RequestServerOptionsUpdate, kMsgID_SaveGame}) messages->UnregisterProcessor(id, this);
    }
    void On(KQGameMessage* msg) {
        if (msg->GetMessageID() == kMsgID_SaveGame) {
            if (msg->GetPayloadChecked(0, kClassID_KQUIStr)) saved.push_back(msg->GetPayloadUIStr(0));
            return;
        }
        // A payload of another class leaves options as they were, yet the counter still rises, so
        // a count of 1 alone does not show that options were received. The copy lets the checks
        // run after the message is done with.
        if (const auto* info = static_cast<const VokGameInfo*>(msg->GetPayloadChecked(0, kClassID_VokGameInfo))) options.Copy(info);
        ++optionRequests;
    }
    VokGameInfo options;
    int optionRequests = 0;
    std::vector<std::u16string> saved;
};

class MPCampaignTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        previousData_ = IVokDataMgr::Set(&data_);
        // Table 14's default campaign name.
        strings_ = KQStrMgr::Create();
        KQStringTable* table = nullptr;
        // Fifteen tables go in, and the pointer is left on the last one, index 14.
        for (int t = 0; t <= 14; ++t) strings_->AddTable(table = new KQStringTable());
        // The low 20 bits of the string's ID are used as its index within the table. Empty strings
        // fill the places before it, so the next string added lands on exactly that index.
        for (std::uint32_t i = 0; i < (MPCampaign::kDefaultName & 0xFFFFF); ++i) table->AddString(KQUnicodeString(u""));
        table->AddString(KQUnicodeString(u"Campaign"));
        screen_ = Screen(new MPCampaign(), "MP_CAMPAIGN");
        Child<KQContainer>(screen_, "INFO_LIST");
        entry_ = Child<TextInputCircle>(screen_, "TEXT_ENTER");
        Child<KQTextComponent>(entry_, "TEXT");
        Screen(new VokSceneContainer(), "SERVER_SCREEN");
        root_->UpdatePosition();
        screen_->Finish();
        description_.SetLobbyConfig(5);
        description_.SetAARTimer(90);
        description_.SetMaxPlayers(12);
        state_.mGameDescription = &description_;
    }
    void TearDown() override {
        // The state manager holds a plain pointer to a member of this fixture, so it is cleared
        // before the member dies.
        state_.mGameDescription = nullptr;
        KQStrMgr::Destroy();
        IVokDataMgr::Set(previousData_);
        ScreensTest::TearDown();
    }
    std::u16string Typed() const { return entry_->GetText().CStr(); }

    CampaignData data_;
    VokGameInfo description_;
    MPCampaign* screen_ = nullptr;
    TextInputCircle* entry_ = nullptr;
    KQStrMgr* strings_ = nullptr;

private:
    IVokDataMgr* previousData_ = nullptr;
};

TEST_F(MPCampaignTest, TheNameKeepsItsPrefixAndTheDefaultsLengthAndXRestoresIt) {
    screen_->Show(true);
    EXPECT_EQ(Typed(), u"MC_Campaign");
    // Three characters of prefix and eight of "Campaign".
    EXPECT_EQ(entry_->GetMaxLength(), 11);
    entry_->SetText(KQUnicodeString(u"MC_Campaign and more"), entry_->GetPrefixLength());
    EXPECT_EQ(Typed(), u"MC_Campaign") << "never longer than the default";
    // Twenty deletes are more than the eight characters after the prefix, so the last ones meet a
    // bare prefix.
    for (int i = 0; i < 20; ++i) screen_->OnDelete();
    EXPECT_EQ(Typed(), u"MC_") << "the prefix stays";
    screen_->OnXButton();
    EXPECT_EQ(Typed(), u"MC_Campaign");
}

TEST_F(MPCampaignTest, AcceptingStartsTheCampaignWithItsStoredSettings) {
    ScreenMessages screens;
    Requests requests;
    screen_->Show(true);
    entry_->SetText(KQUnicodeString(u"MC_Ridge"), entry_->GetPrefixLength());
    Select(screen_, entry_);
    // Fatal, because the checks below go through this pointer.
    ASSERT_TRUE(data_.state);
    EXPECT_FALSE(data_.campaign) << "the server screen sets the first mission up";
    EXPECT_EQ(std::u16string(data_.state->GetSaveName().CStr()), u"MC_Ridge");
    EXPECT_EQ(data_.state->GetCurrentMissionNumber(), 0) << "a new campaign starts at its first mission";
    ASSERT_EQ(requests.optionRequests, 1);
    EXPECT_EQ(requests.options.GetAARTimer(), 30.0f) << "the campaign's timer, not the description's";
    EXPECT_EQ(requests.options.GetMaxPlayers(), 6);
    EXPECT_EQ(requests.options.GetIFFType(), 2);
    EXPECT_FALSE(requests.options.IsFlagSet(kGameInfoFlag_AutoStart)) << "no setup time";
    EXPECT_EQ(requests.options.GetKitRestriction(), KQString("kr_02_rifles.wsf"));
    EXPECT_EQ(requests.saved, (std::vector<std::u16string>{u"MC_Ridge"}));
    EXPECT_NE(std::find(screens.log.begin(), screens.log.end(), "194 MP_CAMPAIGN>SERVER_SCREEN own"), screens.log.end())
        << testing::PrintToString(screens.log);
}

}  // namespace
}  // namespace screens_test
