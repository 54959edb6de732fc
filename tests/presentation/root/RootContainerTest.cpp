// The game root: the screens of each phase change, the stick's navigation with its shared
// repeat and dead zone, the legend's rules, the quit button's menus and the host's player
// state word, on a small layout.
#include <gtest/gtest.h>

#include "core/files/KQModSystem.h"
#include "core/files/ModFixtures.h"
#include "presentation/root/RootFixture.h"
#include "render/model/KQScreenSpaceModel.h"

namespace presentation_test {
namespace {

// Drives the game root through phase changes, stick input, quit presses and network messages, and
// checks the screens, the legend and the messages that follow. The fixture's ChangePhase sets the
// state words and announces them, Frame moves the clock, and MessageRecorder counts what the root
// sends out. A recorder has to be made before the step it watches. The tests use the fixture's
// small layout, adding a screen of their own where they need to see what reaches it.
class RootContainerTest : public RootTest {};

TEST_F(RootContainerTest, CreateRecordsTheGameRootAsTheProcessRootAndHidesTheLegend) {
    EXPECT_EQ(VokRootContainer::Get(), root_);
    EXPECT_EQ(KQRootContainer::Get(), root_);
    // A second Create returns the existing root instead of making another.
    EXPECT_EQ(VokRootContainer::Create(), root_);
    EXPECT_EQ(IVokTextInputHost::Get(), root_);
    for (const char* name : {"BTN_A", "BTN_B", "BTN_Y", "BTN_X", "BTN_START"}) {
        const KQComponent* button = root_->FindChild(name);
        EXPECT_FALSE(button->IsVisible()) << name;
        EXPECT_TRUE(button->HasStateBits(0x200000)) << name;
    }
    EXPECT_FALSE(root_->IsButtonLegendShown());
    EXPECT_TRUE(box_->IsMessageBoxMode());
    // The fixture provides no such file, and the root has already looked for it during setup.
    EXPECT_TRUE(Logged("*** could not find autoexecshellconsole.txt"));
}

// A downloaded package's copy of the shell console file is never run: only the game's own
// data may hold one.
class RootPackageTest : public RootTest {
protected:
    void SetUp() override {
        // The package is made and activated before the base SetUp, because that is where the root
        // is initialized and looks for the console file.
        tavrin::test::MakePackage("pack", 0x4D53000400000003ull, {{"autoexecshellconsole.txt", "popupmsg\n"}});
        mods_.AddDiscMod();
        mods_.ActivateAllXBoxMods();
        RootTest::SetUp();
    }
    // Declared before the mod system so that the drives exist when it is built and are still there
    // when it is destroyed.
    tavrin::test::FreshDrives drives_;
    KQModSystem mods_;
};

TEST_F(RootPackageTest, APackagesShellConsoleFileIsNotRun) {
    KQString path;
    // Shows that an ordinary search does find the package's file. Without this, the "could not
    // find" line could simply mean that the package was not active.
    ASSERT_TRUE(mods_.FindFile(KQString("autoexecshellconsole.txt"), &path)) << "the package's copy is found";
    EXPECT_TRUE(Logged("*** could not find autoexecshellconsole.txt"));
    EXPECT_FALSE(Logged("*** loading"));
}

TEST_F(RootContainerTest, TheLiveIconIsOneBlueQuadAtTheTopRightOfTheScreen) {
    const KQScreenSpaceModel* icon = root_->GetLiveIcon();
    ASSERT_NE(icon, nullptr);
    // Four corners shared by two triangles.
    EXPECT_EQ(icon->GetNumberOfVertices(), 4u);
    EXPECT_EQ(icon->GetFaceCount(), 2u);
    // Vertices 0 and 3 are opposite corners, given as fractions of the screen. Scaled to 640 x 480
    // they run from (560, 40) to (582, 62), a square of 22 pixels.
    const KQVector3 topLeft = icon->GetVertexPosition(0), bottomRight = icon->GetVertexPosition(3);
    EXPECT_FLOAT_EQ(topLeft.x * 640.0f, 560.0f);
    EXPECT_FLOAT_EQ(topLeft.y * 480.0f, 40.0f);
    EXPECT_FLOAT_EQ(bottomRight.x * 640.0f, 582.0f);
    EXPECT_FLOAT_EQ(bottomRight.y * 480.0f, 62.0f);
    EXPECT_FLOAT_EQ(icon->GetVertexTexCoord(3, 0).x, 0.9609375f);
    EXPECT_FLOAT_EQ(icon->GetVertexTexCoord(3, 0).y, 0.90625f);
    // Compared with a tolerance because 243 / 255 has no exact float value.
    EXPECT_NEAR(icon->GetVertexColor(2).b * 255.0f, 243.0f, 0.01f);
    // Nothing turns it on in a game on this console alone.
    ChangePhase(kGameStatePhase_PreAction, kGameStatePhase_Action);
    EXPECT_FALSE(root_->IsLiveIconShown());
}

TEST_F(RootContainerTest, EqualPhasesChangeNothingNotEvenTheEquipmentCountdown) {
    // Sets the countdown to 1, giving the phase message something it could wrongly clear.
    root_->RequestEquipmentScreen();
    MessageRecorder ignore(kMsgID_IgnoreInput);
    ChangePhase(kGameStatePhase_Shell, kGameStatePhase_Shell);
    EXPECT_EQ(root_->GetEquipmentCountdown(), 1);
    EXPECT_EQ(ignore.Count(), 0u);
    // The missing begin line shows that the handler stopped before any of its work.
    EXPECT_FALSE(Logged("HandleGameStateChange: begin change to"));
}

TEST_F(RootContainerTest, LeavingTheShellOpensLoadingAndAsksForThePreActionPhase) {
    MessageRecorder change(kMsgID_ChangeGameStates);
    // The legend is switched on first so that finding it hidden afterwards proves the change did
    // it.
    root_->ShowButtonLegend(true);
    ChangePhase(kGameStatePhase_Shell, kGameStatePhase_PostShell);
    EXPECT_TRUE(IsOpen("LOADING"));
    EXPECT_EQ(root_->GetOpenScreenCount(), 1);
    EXPECT_FALSE(root_->IsButtonLegendShown());
    EXPECT_FALSE(root_->IsShellReleasing());
    // A fatal check, since the lines below read the first recorded value.
    ASSERT_EQ(change.Count(), 1u);
    // The payload is one packed state word, kept by the recorder as a 64-bit number. It is cut
    // back to 32 bits before phase and mode are taken out.
    EXPECT_EQ(IVokStateMgr::GetStatePhase(static_cast<std::uint32_t>(change.First()[0])), kGameStatePhase_PreAction);
    EXPECT_EQ(IVokStateMgr::GetGameStateMode(static_cast<std::uint32_t>(change.First()[0])), kGameStateMode_SinglePlayer);
    // front() needs a list that is not empty, so this check is fatal too.
    ASSERT_FALSE(state_.mStateRequests.empty());
    EXPECT_EQ(state_.mStateRequests.front(), "push");
    EXPECT_TRUE(Logged("VokRootContainer::HandleGameStateChange: begin change to POST SHELL"));
    EXPECT_TRUE(Logged("VokRootContainer::HandleGameStateChange: end change to POST SHELL"));
}

TEST_F(RootContainerTest, ActionClosesTheScreensAndCountsTwoFramesToTheEquipmentScreen) {
    root_->OpenScreen("LOADING", false);
    MessageRecorder ignore(kMsgID_IgnoreInput);
    ChangePhase(kGameStatePhase_PreAction, kGameStatePhase_Action);
    EXPECT_EQ(root_->GetOpenScreenCount(), 0);
    EXPECT_EQ(root_->GetEquipmentCountdown(), 2);
    ASSERT_EQ(ignore.Count(), 1u);
    // 0 is the recorded form of false: entering the action turns the players' input on again.
    EXPECT_EQ(ignore.First()[0], 0);
    EXPECT_EQ(state_.mStateRequests.back(), "sync 1 ps");
    // Two players: no equipment screen of its own.
    state_.PlayerAt(1).mActive = true;
    // Leaves the action and comes back, because a change between equal phases would be ignored.
    ChangePhase(kGameStatePhase_Action, kGameStatePhase_PostAction);
    EXPECT_TRUE(IsOpen("AFTER_ACTION"));
    ChangePhase(kGameStatePhase_PostAction, kGameStatePhase_Action);
    // With a second active player the countdown stays at 0; the single player above got 2.
    EXPECT_EQ(root_->GetEquipmentCountdown(), 0);
}

TEST_F(RootContainerTest, AHeldStickStepsOnceThenEvery300MsAndReversesAtOnce) {
    // A screen that keeps the direction of each navigation message, so the steps can be counted.
    struct Nav : KQContainer {
        std::vector<int> directions;
        void ProcessMessage(KQGameMessage* msg) override {
            if (msg->GetMessageID() == kMsgID_UIMessage && msg->GetPayloadInt(0) == kUIMessage_Navigate)
                directions.push_back(msg->GetPayloadInt(1));
        }
    };
    auto* nav = Screen(new Nav(), "NAV");
    root_->OpenScreen("NAV", false);
    // Sends the stick as player 0: the axis first, then its value.
    const auto stick = [&](int axis, int value) {
        Deliver(kMsgID_KeyPressed, kLocal, [&](KQGameMessage& msg) {
            msg.SetSenderPlayerNdx(0);
            msg.AddPayload(axis);
            msg.AddPayload(value);
        });
    };
    // The rows run in order on one root, so each depends on the stored stick values and the last
    // step before it. advance is the time added before the stick message and steps is the running
    // total. After the first step, 100 + 150 = 250 ms is too early even at a value of 32000;
    // another 60 makes 310 ms, and the second step follows.
    const struct {
        std::uint32_t advance;
        int axis, value;
        std::size_t steps;
    } table[] = {
        {0, 1, 24, 0},     // inside the dead zone
        {0, 1, -24, 0},    //
        {0, 1, 30, 1},     // the first step
        {100, 1, 30, 1},   // held: nothing before 300 ms
        {150, 1, 32000, 1},
        {60, 1, 30, 2},    // 310 ms since the step
        {10, 1, -30, 3},   // a reversal at once
        {10, 2, 30, 4},    // the other axis: its stored 0 has no sign, a step at once
        {10, 2, 20, 4},    // stored, no step
        {10, 2, 30, 4},    // the stored 20 has the same sign: the shared repeat holds it
    };
    for (const auto& row : table) {
        // An advance of 0 still runs one interface frame without moving the clock.
        Frame(row.advance);
        stick(row.axis, row.value);
        EXPECT_EQ(nav->directions.size(), row.steps) << row.axis << " " << row.value;
    }
    ASSERT_GE(nav->directions.size(), 3u);
    // On axis 1 a positive value gives direction 0. The third step is the reversal and gives
    // direction 1.
    EXPECT_EQ(nav->directions[0], 0);
    EXPECT_EQ(nav->directions[2], 1);
}

TEST_F(RootContainerTest, TheLegendHidesUnderADialogAndTheInGameMenu) {
    // Marks the two buttons as able to hold a render node, so that the nodes can show which button
    // is drawn.
    for (const char* name : {"BTN_A", "BTN_Y"}) root_->FindChild(name)->SetStateBits(kState_HasRenderNode, true);
    root_->ShowButtonLegend(true);
    root_->SetLegendButtons(true, true, false, false, true);
    root_->OpenScreen("MAIN", false);
    EXPECT_TRUE(root_->IsLegendDrawn());
    // The nodes follow the legend at the update: A is switched on and gets one, Y is off and has
    // none.
    root_->Update();
    EXPECT_NE(root_->FindChild("BTN_A")->GetRenderNode(), nullptr);
    EXPECT_EQ(root_->FindChild("BTN_Y")->GetRenderNode(), nullptr);
    root_->OpenScreen("DIALOG_YESNO", false);
    EXPECT_FALSE(root_->IsLegendDrawn());
    root_->CloseScreen("DIALOG_YESNO");
    EXPECT_TRUE(root_->IsLegendDrawn());
    root_->OpenScreen("SHELL_MENU_NEW", false);
    EXPECT_FALSE(root_->IsLegendDrawn());
    // The legend is hidden but not emptied: its button settings are still there for when the menu
    // closes.
    EXPECT_TRUE(root_->IsLegendA());
    EXPECT_FALSE(root_->IsLegendX());
    EXPECT_TRUE(root_->IsLegendStart());
}

TEST_F(RootContainerTest, QuitInActionWithTheActionMenuOldestOpensNoSecondMenu) {
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    MessageRecorder boxes(kMsgID_DisplayMessageBox);
    MessageRecorder closeMap(kMsgID_CloseCommandMap);
    // Three presses are needed. The guard takes the first and the start screen the second, so the
    // third is the one that opens the menu.
    DeliverBool(kMsgID_UI_Quit, true);  // the guard's press
    DeliverBool(kMsgID_UI_Quit, false);  // the start screen's first press
    DeliverBool(kMsgID_UI_Quit, false);
    EXPECT_TRUE(IsOpen("ACTION_MENU"));
    EXPECT_EQ(closeMap.Count(), 1u);
    EXPECT_GE(boxes.Count(), 1u);
    // The menu is on top: quit is its accept; with a save menu opened from it, the newest
    // is already open and nothing opens twice.
    root_->FindChild("ACTION_MENU")->Show(false);
    root_->OpenScreen("SAVE_MENU", false);
    root_->FindChild("SAVE_MENU")->Show(false);
    // Two open screens are the action menu and the save menu. The command map message still
    // counted once shows that the opening steps did not run again.
    DeliverBool(kMsgID_UI_Quit, false);
    EXPECT_EQ(root_->GetOpenScreenCount(), 2);
    EXPECT_EQ(closeMap.Count(), 1u);
}

TEST_F(RootContainerTest, PlayerStateFromAClientIsRefusedAndOnlyThisSystemsWordActs) {
    state_.SetGameState(kGameStatePhase_Shell, kGameStateMode_MultiplayerClient);
    // The system number is sent as a char and the state as an int.
    const auto playerState = [&](KQSystemIDValue from, char system, int value) {
        Deliver(kMsgID_SetPlayerState, from, [&](KQGameMessage& msg) {
            msg.AddPayload(system);
            msg.AddPayload(value);
        });
    };
    // This console plays as system 1 of three; system 0 is the host.
    PlayThreeSystems(1, false);
    playerState(2, 1, 2);  // a client's word
    EXPECT_FALSE(IsOpen("CLIENT_JOIN"));
    playerState(0, 2, 2);  // the host's, for another console
    EXPECT_FALSE(IsOpen("CLIENT_JOIN"));
    // Sender and addressee are both right now: the host's word, for system 1.
    playerState(0, 1, 2);
    EXPECT_TRUE(IsOpen("CLIENT_JOIN"));
    // The two refused messages were well formed, so it was their sender or addressee that turned
    // them away.
    EXPECT_FALSE(Logged("malformed"));
}

}  // namespace
}  // namespace presentation_test
