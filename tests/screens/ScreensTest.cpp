// The screen family: the factory's codes, the main menu's profile question, remembered entry,
// legend, denied reasons and content check, the single-player menu's entries and the
// multiplayer menu's network kinds and its logon handlers held only while it shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/KQModSystem.h"
#include "core/files/ModFixtures.h"
#include "netgame/IKQXboxOnlineMgr.h"
#include "support/TestDrives.h"
#include "screens/ScreensFixture.h"
#include "screens/VokScreenFactory.h"

namespace screens_test {
namespace {

// Each table row is one code with its expected class id, where -1 means that null is expected.
// Code 74 comes straight after the last code that makes a class here, and 1000 does not fit in a
// byte.
TEST(ScreenFactory, CodesMakeTheirClassOrNothing) {
    const struct {
        std::uint32_t code;
        int classId;  // -1: nothing
        const char* name;
    } cases[] = {{0, 0, ""},          {3, 3, ""},         {17, 17, ""},           {22, 22, ""},
                 {30, 30, "LOADING"}, {33, 33, "OPTIONS"}, {36, 36, "MAIN"},       {39, 39, "CREDITS"},
                 {40, 40, "NEW_CAMPAIGN"}, {44, 44, "SINGLE_PLAYER"}, {73, 73, "CREATE_COMPETITION"},
                 {74, -1, ""},        {255, -1, ""},       {1000, -1, ""}};
    for (const auto& c : cases) {
        KQComponent* made = CreateComponentByType(c.code);
        if (c.classId < 0) {
            EXPECT_EQ(made, nullptr) << c.code;
            continue;
        }
        // ASSERT rather than EXPECT, because the lines after it use the pointer.
        ASSERT_NE(made, nullptr) << c.code;
        EXPECT_EQ(made->GetUIClassID(), c.classId) << c.code;
        // An empty name in the table means the name is not compared: code 3 has only its class id
        // checked, while code 30 must also be called "LOADING".
        if (*c.name) {
            EXPECT_EQ(made->GetName(), c.name) << c.code;
        }
        // The caller owns what the factory returns, so each pass deletes its component.
        delete made;
    }
    // The two pop-up menus are containers, not screens.
    KQComponent* shellMenu = CreateComponentByType(35);
    // This check would also pass for a null pointer. The next one, which needs a real KQContainer,
    // shows that an object was made.
    EXPECT_EQ(dynamic_cast<VokSceneContainer*>(shellMenu), nullptr);
    EXPECT_NE(dynamic_cast<KQContainer*>(shellMenu), nullptr);
    delete shellMenu;
    EXPECT_STREQ(VokScreenName(31), nullptr) << "the console is the framework's";
}

TEST_F(ScreensTest, TheProfileQuestionAndItsTwoAnswers) {
    ScreenMessages screens;
    Open("MAIN");
    ASSERT_TRUE(Visible("MAIN"));
    EXPECT_TRUE(root_->IsLegendA());
    EXPECT_FALSE(root_->IsLegendB()) << "only A on the main menu";
    EXPECT_EQ(main_->GetMainBox()->GetNextIndex(), 1) << "single player first";
    Choose(main_);  // single player without a profile
    EXPECT_EQ(main_->GetDialogMode(), MainScreen::kModeProfile);
    EXPECT_TRUE(Visible("DIALOG_YESNO"));
    EXPECT_TRUE(Visible("MAIN"));
    // The answers go to main_, the screen that asked the question, and not to the dialog that
    // shows the buttons.
    Select(main_, yesNo_->FindChild("NO"));
    EXPECT_TRUE(Visible("MAIN"));
    EXPECT_FALSE(Visible("SELECT_PROFILE"));
    Select(main_, yesNo_->FindChild("YES"));
    EXPECT_TRUE(Visible("SELECT_PROFILE"));
    EXPECT_FALSE(Visible("MAIN"));
    // Guards the indexing below: entry 1 must exist, and on an empty log size() - 1 would wrap
    // round to a huge unsigned index.
    ASSERT_GE(screens.log.size(), 3u);
    EXPECT_EQ(screens.log[1], "194 MAIN>DIALOG_YESNO own");
    EXPECT_EQ(screens.log[screens.log.size() - 1], "194 MAIN>SELECT_PROFILE own");
}

TEST_F(ScreensTest, OptionsOpensAndBackNeverLeaves) {
    Open("MAIN");
    // Item 0 is the entry that leads to OPTIONS. It is selected before Back is sent, so the Choose
    // below also shows that Back left the selection alone.
    main_->GetMainBox()->SelectItem(0);
    KQGameMessage* back = KQGameMessage::Create(kMsgID_Back);
    main_->ProcessMessage(back);
    back->Release();
    mgr_->Update();
    EXPECT_TRUE(Visible("MAIN"));
    Choose(main_);
    EXPECT_TRUE(Visible("OPTIONS"));
    EXPECT_FALSE(Visible("MAIN"));
}

// An online manager whose sign-in state the test sets.
struct FakeOnline : IKQXboxOnlineMgr {
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void MoveUserToDepartedOnUIXPlayerList(KQPlayersListItem*) override {}
    bool IsOnline() const override { return online; }
    bool IsLogonInProgress() const override { return logon; }
    // Keeps only the feature number and drops the other two arguments, so a test can read back
    // which system page was asked for.
    void SetUIXFeatureToStart(std::uint32_t feature, std::uint8_t, std::uint32_t) override { uix = feature; }
    std::uint32_t GetUIXFeatureToStart() const override { return uix; }
    // Reports success without starting anything, so the menu carries on as if the feature had
    // opened.
    bool StartUIXFeature() override { return true; }
    bool online = false, logon = false;
    std::uint32_t uix = 0;
};

TEST_F(ScreensTest, TheOnlineEntryItsRoadsAndTheRememberedEntryFallingBack) {
    FakeOnline online;
    // Set returns the manager that was installed before. The fake lives on this test's stack, so
    // the old one must go back before the test returns. The checks in between are EXPECTs, which
    // do not leave the test early.
    IKQXboxOnlineMgr* previous = IKQXboxOnlineMgr::Set(&online);
    Open("MAIN");
    BarrelList* list = main_->GetMainBox();
    EXPECT_TRUE(list->IsItemEnabled(MainScreen::kOnlineEntry));
    list->SelectItem(MainScreen::kOnlineEntry);
    // Hiding the screen is what stores the selected entry: the online entry is selected, and the
    // remembered item is then 3.
    main_->Show(false);
    EXPECT_EQ(main_->GetRememberedItem(), 3);
    // Changed while the menu is hidden, so that the next showing meets a remembered entry it may
    // not select.
    online.logon = true;
    main_->Show(true);
    EXPECT_FALSE(list->IsItemEnabled(MainScreen::kOnlineEntry)) << "disabled during a logon";
    EXPECT_EQ(list->GetNextIndex(), 1) << "the remembered entry is disabled: single player";
    // Signed in: the features menu; not signed in: the system's pages.
    online.logon = false;
    for (bool signedIn : {true, false}) {
        online.online = signedIn;
        // The last showing disabled the online entry because of the logon. The menu has to be
        // built again to take in the new sign-in state before that entry can be chosen.
        main_->BuildMenu();
        list->SelectItem(MainScreen::kOnlineEntry);
        Choose(main_);
        EXPECT_TRUE(Visible(signedIn ? "LIVE_FEATURES" : "UIX_BKGRND")) << signedIn;
        // The signed-in pass runs first, while uix still has its starting value 0, so 0 shows that
        // no system page was asked for. The second pass then stores 3.
        EXPECT_EQ(online.uix, signedIn ? 0u : 3u);
        Open("MAIN");
    }
    IKQXboxOnlineMgr::Set(previous);
}

// Reasons without a text of their own share the text of reason 1, 0xE00220. The table tries this
// inside the range with 15 and just outside it with -1 and 17. Reasons 2 and 3 share a text as
// well.
TEST(MainScreen, TheDeniedReasons) {
    const std::pair<std::int32_t, std::uint32_t> cases[] = {
        {0, 0xE00221}, {1, 0xE00220}, {2, 0xE00256},  {3, 0xE00256},  {4, 0xE001BC}, {6, 0xE00363},
        {8, 0xE00257}, {12, 0xE001BE}, {14, 0xE00362}, {16, 0xE002C6}, {15, 0xE00220}, {-1, 0xE00220},
        {17, 0xE00220}};
    for (const auto& [reason, text] : cases) EXPECT_EQ(MainScreen::GetDeniedText(reason), text) << reason;
}

TEST(MainScreen, TheVersionLine) {
    // The four bytes differ, so swapped parts would show in the result. The expected line has no
    // digit for the byte 3.
    const KQUnicodeString text = MainScreen::VersionText(0x01020304u);
    std::string narrow;
    // Cutting each character down to a char is enough here because the expected line is plain
    // ASCII.
    for (std::uint32_t i = 0; i < text.Length(); ++i) narrow += static_cast<char>(text[static_cast<std::uint16_t>(i)]);
    EXPECT_EQ(narrow, "v2.1.2.4 DEBUG");
}

TEST_F(ScreensTest, EnteringTheShellWithoutPackagesEndsTheCheckAtOnce) {
    ScreenMessages screens;
    // The starting state is checked first, so the finished state further down can only come from
    // the delivered message.
    EXPECT_EQ(main_->GetValidationState(), MainScreen::kValidationNotStarted);
    const std::uint32_t before = IVokStateMgr::MakeGameState(2, kGameStateMode_SinglePlayer, 0, 0);
    const std::uint32_t after = IVokStateMgr::MakeGameState(3, kGameStateMode_SinglePlayer, 0, 0);
    // The state manager gets both words before the message goes out, so a handler sees the same
    // change whether it reads the manager or the payload. The payload carries the new word first,
    // then the old one.
    state_.SetPreviousGameStateWord(before);
    state_.SetGameStateWord(after);
    Deliver(kMsgID_GameStateChanged, kLocal, [&](KQGameMessage& msg) {
        msg.AddPayload(static_cast<unsigned int>(after));
        msg.AddPayload(static_cast<unsigned int>(before));
    });
    // Done without a single UpdateRenderNode call, unlike the package tests below, which step the
    // check frame by frame.
    EXPECT_EQ(main_->GetValidationState(), MainScreen::kValidationDone);
    for (const std::string& line : screens.log) EXPECT_EQ(line.find("DIALOG"), std::string::npos) << line;
}

TEST_F(ScreensTest, TheSinglePlayerMenuStartsOnQuickMissionAndTrainingNeverLeaves) {
    Open("SINGLE_PLAYER");
    BarrelList* list = single_->GetMainBox();
    EXPECT_EQ(list->GetNextIndex(), 1);
    EXPECT_FALSE(list->IsItemEnabled(3)) << "TRAINING";
    EXPECT_TRUE(root_->IsLegendB() && root_->IsLegendStart());
    // Sends the selection of the disabled row directly, so the screen itself has to ignore it and
    // not merely skip it while scrolling.
    Select(single_, list->FindChild("TRAINING"));
    EXPECT_TRUE(Visible("SINGLE_PLAYER"));
    KQGameMessage* back = KQGameMessage::Create(kMsgID_Back);
    single_->ProcessMessage(back);
    back->Release();
    mgr_->Update();
    EXPECT_TRUE(Visible("MAIN")) << "Back always goes to the main menu";
}

TEST_F(ScreensTest, TheMultiplayerMenuKeepsItsItemOverALogonAndStoresTheKind) {
    IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    EXPECT_FALSE(mgr->IsProcessorRegistered(multi_)) << "nothing while hidden";
    Open("MULTI_PLAYER");
    EXPECT_TRUE(mgr->IsProcessorRegistered(multi_));
    BarrelList* list = multi_->GetMainBox();
    EXPECT_EQ(list->GetNextIndex(), 1) << "LINK_PLAY at every showing";
    // Item 2 differs from the 1 that every showing starts on, so a logon handler that reset the
    // list would be noticed.
    list->SelectItem(2);
    Deliver(kMsgID_LogonComplete, kLocal);
    EXPECT_EQ(list->GetNextIndex(), 2);
    Select(multi_, list->FindChild("SPLIT_SCREEN"));
    EXPECT_EQ(root_->GetNetworkKind(), 0);
    EXPECT_TRUE(Visible("PROFILE_SELECTION"));
    EXPECT_FALSE(mgr->IsProcessorRegistered(multi_)) << "unregistered when hidden";
    // The second choice starts from a stored kind of 0, so the 1 expected below must come from
    // LINK_PLAY.
    Open("MULTI_PLAYER");
    Select(multi_, list->FindChild("LINK_PLAY"));
    EXPECT_EQ(root_->GetNetworkKind(), 1);
}

TEST_F(ScreensTest, MainScreenUnregistersEveryHandler) {
    IKQGameMessageMgr* mgr = IKQGameMessageMgr::Get();
    main_->RegisterHandlers();
    // If the second call added handlers instead of replacing them, the single UnregisterHandlers
    // below would leave some behind and the processor would still count as registered.
    main_->RegisterHandlers();  // replaces
    EXPECT_TRUE(mgr->IsProcessorRegistered(main_));
    main_->UnregisterHandlers();
    EXPECT_FALSE(mgr->IsProcessorRegistered(main_));
    main_->RegisterHandlers();
}

}  // namespace
}  // namespace screens_test

namespace screens_test {
namespace {

// The id fills the low 32 bits, which are zero in the constant, so the OR acts as an addition:
// Offering(7) is 0x4D53000400000007.
constexpr std::uint64_t Offering(std::uint32_t id) { return 0x4D53000400000000ull | id; }

// Adds empty drives and a walk through the content check to the screen fixture. As a member,
// drives_ exists before SetUp runs and lasts until after TearDown.
class ContentCheckTest : public ScreensTest {
protected:
    // Enters the shell from the start-up screens with the main menu shown, then lets it
    // check one package a frame.
    void EnterShellAndCheck() {
        Open("MAIN");
        const std::uint32_t before = IVokStateMgr::MakeGameState(2, kGameStateMode_SinglePlayer, 0, 0);
        const std::uint32_t after = IVokStateMgr::MakeGameState(3, kGameStateMode_SinglePlayer, 0, 0);
        state_.SetPreviousGameStateWord(before);
        state_.SetGameStateWord(after);
        Deliver(kMsgID_GameStateChanged, kLocal, [&](KQGameMessage& msg) {
            msg.AddPayload(static_cast<unsigned int>(after));
            msg.AddPayload(static_cast<unsigned int>(before));
        });
        // The limit of ten frames makes a check that never finishes fail in the caller's
        // expectations instead of hanging the run.
        for (int frame = 0; frame < 10 && main_->GetValidationState() != MainScreen::kValidationDone; ++frame) {
            main_->UpdateRenderNode();
            mgr_->Update();
        }
    }
    std::string Line1(const char* dialog) const {
        const auto* box = dynamic_cast<const KQContainer*>(root_->FindChild(dialog));
        const auto* text = box ? dynamic_cast<const KQTextComponent*>(box->FindChild("TEXT1")) : nullptr;
        if (!text) return "<none>";
        return std::string(text->GetText().CStr(), text->GetText().CStr() + text->GetText().Length());
    }
    tavrin::test::FreshDrives drives_;
};

TEST_F(ContentCheckTest, NoDamagedPackageShowsNoQuestion) {
    tavrin::test::MakePackage("p1", Offering(3), {{"one.txt", "1"}});
    KQModSystem mods;
    mods.AddDiscMod();
    EnterShellAndCheck();
    EXPECT_EQ(main_->GetValidationState(), MainScreen::kValidationDone);
    EXPECT_TRUE(main_->GetInvalidContent().Size() == 0);
    EXPECT_FALSE(Visible("DIALOG_1_2_ALT"));
    EXPECT_FALSE(Visible("DIALOG_INFO_NO_OK")) << "the checking box is closed again";
}

TEST_F(ContentCheckTest, OneDamagedPackageNamesItsIdAndRightRemovesIt) {
    tavrin::test::MakePackage("p1", Offering(3), {{"one.txt", "1"}});
    tavrin::test::MakePackage("p7", Offering(7), {{"seven.txt", "7"}});
    // Rewriting the file after the package was made is what damages p7. p1 is left as made and
    // must survive the removal below.
    ASSERT_TRUE(tavrin::test::WriteHostFile('t', "p7/seven.txt", "altered"));
    KQModSystem mods;
    mods.AddDiscMod();
    EnterShellAndCheck();
    ASSERT_EQ(main_->GetValidationState(), MainScreen::kValidationDone);
    ASSERT_EQ(main_->GetInvalidContent().Size(), 1u);
    EXPECT_TRUE(Visible("DIALOG_1_2_ALT"));
    EXPECT_EQ(main_->GetDialogMode(), MainScreen::kModeDamagedContent);
    // The id is shown with two digits, so package 7 appears as "07".
    EXPECT_NE(Line1("DIALOG_1_2_ALT").find("07"), std::string::npos) << Line1("DIALOG_1_2_ALT");
    auto* dialog = dynamic_cast<KQContainer*>(root_->FindChild("DIALOG_1_2_ALT"));
    Select(main_, dialog->FindChild("DLG_BTN_RIGHT"));
    EXPECT_EQ(main_->GetDialogMode(), 0);
    EXPECT_EQ(main_->GetInvalidContent().Size(), 0u);
    // The right button deletes the package's directory from the drive, not just its entry in the
    // list, and touches only the damaged one.
    EXPECT_FALSE(std::filesystem::exists(tavrin::test::HostDir('t') + "/p7")) << "the damaged package is removed";
    EXPECT_TRUE(std::filesystem::exists(tavrin::test::HostDir('t') + "/p1"));
}

TEST_F(ContentCheckTest, TwoDamagedPackagesShowTheManyText) {
    tavrin::test::MakePackage("p2", Offering(2), {{"two.txt", "2"}});
    tavrin::test::MakePackage("p5", Offering(5), {{"five.txt", "5"}});
    ASSERT_TRUE(tavrin::test::WriteHostFile('t', "p2/two.txt", "altered"));
    ASSERT_TRUE(tavrin::test::WriteHostFile('t', "p5/five.txt", "altered"));
    KQModSystem mods;
    mods.AddDiscMod();
    EnterShellAndCheck();
    ASSERT_EQ(main_->GetInvalidContent().Size(), 2u);
    EXPECT_TRUE(Visible("DIALOG_1_2_ALT"));
    // Ids 2 and 5 would be written as "02" and "05", so the absence of any 0 shows that neither
    // was put into the text.
    EXPECT_EQ(Line1("DIALOG_1_2_ALT").find("0"), std::string::npos) << "no id in the many text";
}

}  // namespace
}  // namespace screens_test
