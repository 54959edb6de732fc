// The split-screen cameras bound to their leaders by the simulation manager: the player's
// own soldier, the soldier an observer follows, none when the soldier is gone; and the
// soldier's answers as a leader.
#include <gtest/gtest.h>

#include <cmath>

#include "frame/classes/IKQClassUtils.h"
#include "hud/IVokDisplayMgr.h"
#include "scene/camera/KQCamera.h"
#include "simulation/SimulationFixture.h"
#include "simulation/SimulationMgrFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/SimCamera.h"
#include "data/campaign/CampaignStateFile.h"
#include "data/gametype/GameTypeFile.h"
#include "state/records/VokGameInfo.h"
#include "support/AssertRecorder.h"

namespace simulation_test {
namespace {

// A soldier facing and looking along +y, its body drawn.
class CameraSoldier : public TestController {
public:
    CameraSoldier() {
        // Both are set in the constructor so that they already hold when the registry's maker
        // returns: mHuman makes GetSimHumanInterface hand out the soldier's part, and mClassID
        // replaces the default 246 of TestController.
        mHuman = true;
        mClassID = kClass_Soldier;
    }
    KQVector3 GetFacingDirection() const override { return KQVector3(0.0f, 1.0f, 0.0f); }
    KQVector3 GetLookDirection() const override { return KQVector3(0.0f, 1.0f, 0.0f); }
    // The eye moves with the position, 1.6 above it, so a soldier at (10, 0, 0) looks out from
    // (10, 0, 1.6).
    KQVector3 GetViewPosition() const override { return GetWorldPosition() + KQVector3(0.0f, 0.0f, 1.6f); }
};

KQStreamable* MakeCameraSoldier() { return new CameraSoldier(); }

class SimulationCamerasTest : public SimulationMgrTest {
protected:
    void SetUp() override {
        SimulationMgrTest::SetUp();
        // The base SetUp has already registered a maker of plain TestControllers for class 26, so
        // this has to come after it. In the other order the cast in Soldier would give null.
        IKQClassUtils::Get()->RegisterClass(kClass_Soldier, &MakeCameraSoldier);
    }
    CameraSoldier* Soldier(std::uint32_t id, const KQVector3& at) {
        auto* soldier = dynamic_cast<CameraSoldier*>(Make(id, kClass_Soldier));
        if (soldier) soldier->SetPosition(at);
        return soldier;
    }
};

TEST_F(SimulationCamerasTest, EachViewFollowsItsPlayersSoldierOrTheObservedOne) {
    CameraSoldier* own = Soldier(1, KQVector3(10.0f, 0.0f, 0.0f));
    CameraSoldier* other = Soldier(2, KQVector3(-10.0f, 5.0f, 0.0f));
    ASSERT_TRUE(own && other);
    SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);

    state_.PlayerAt(0).mAvatarID = 1;
    Frame();
    sim_->CameraDraw();
    ASSERT_NE(camera->GetLeader(), nullptr);
    EXPECT_EQ(camera->GetLeader()->GetCameraLeaderID(), 1u);
    EXPECT_EQ(camera->GetLeader()->GetEyePosition(), KQVector3(10.0f, 0.0f, 1.6f));
    // Behind the soldier's shoulder: it faces +y, so the camera stands at smaller y.
    EXPECT_LT(camera->GetPosition().y, 0.0f);
    // The tolerance leaves half a metre for the sideways shoulder offset, far less than the 20 m
    // between the two soldiers, so it still tells whom the camera follows.
    EXPECT_NEAR(camera->GetPosition().x, 10.0f, 0.5f);
    EXPECT_FALSE(camera->GetHUD().mLeaderMissing);

    // mAvatarID stays 1 here, so leader 2 shows that an observer's followed soldier takes the
    // place of the player's own.
    state_.PlayerAt(0).mObserver = true;
    state_.PlayerAt(0).mFollowedHumanID = 2;
    Frame();
    sim_->CameraDraw();
    ASSERT_NE(camera->GetLeader(), nullptr);
    EXPECT_EQ(camera->GetLeader()->GetCameraLeaderID(), 2u);
    EXPECT_TRUE(camera->IsObserver());

    // A soldier the registry no longer has is never followed.
    state_.PlayerAt(0).mFollowedHumanID = 77;
    // Soldier 1 is still there as the avatar, yet the view does not fall back to him: an unknown
    // followed id gives a null leader and sets mLeaderMissing.
    Frame();
    sim_->CameraDraw();
    EXPECT_EQ(camera->GetLeader(), nullptr);
    EXPECT_TRUE(camera->GetHUD().mLeaderMissing);
}

TEST_F(SimulationCamerasTest, UnderTheCameraOverrideTheViewHoldsWhereItIs) {
    CameraSoldier* own = Soldier(1, KQVector3(10.0f, 0.0f, 0.0f));
    ASSERT_NE(own, nullptr);
    SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);
    state_.PlayerAt(0).mAvatarID = 1;
    Frame();
    sim_->CameraDraw();
    const KQVector3 held = camera->GetPosition();

    sim_->SetCameraOverride(true);
    EXPECT_TRUE(camera->IsOverridden());
    EXPECT_TRUE(camera->IsResetPending()) << "switching it on resets the camera";
    // Moved 20 m along x, a soldier still followed would pull the camera to about x = 30. The
    // frame and draw below also use up the pending reset, and even that must leave the position
    // exactly as it was held.
    own->SetPosition(KQVector3(30.0f, 0.0f, 0.0f));
    Frame();
    sim_->CameraDraw();
    EXPECT_FALSE(camera->IsResetPending());
    EXPECT_EQ(camera->GetPosition(), held) << "the soldier walks out of the held view";

    // Off again (as a mission reset leaves it), the view follows him once more.
    sim_->SetCameraOverride(false);
    EXPECT_FALSE(camera->IsOverridden());
    Frame();
    sim_->CameraDraw();
    EXPECT_NEAR(camera->GetPosition().x, 30.0f, 0.5f);
}

TEST_F(SimulationCamerasTest, FirstPersonHidesThePlayersOwnBodyOnlyWhileTheViewDraws) {
    CameraSoldier* own = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(own, nullptr);
    state_.PlayerAt(0).mAvatarID = 1;
    own->GetActor()->Show();
    // GetNodeFlag is true while the body is hidden. Starting from a shown actor makes the later
    // true the work of the draw and not a leftover.
    ASSERT_FALSE(own->GetNodeFlag());
    SimCamera* camera = sim_->GetSimCamera(0);
    camera->SetView(SimCamera::kCameraMode_FirstPerson);
    Frame();
    // CameraDraw and CameraPostDraw are a pair: the first leaves the body hidden, the second shows
    // it again. Without the second the soldier would stay hidden for whatever is drawn afterwards.
    sim_->CameraDraw();
    EXPECT_EQ(camera->GetCameraMode(), SimCamera::kCameraMode_FirstPerson);
    EXPECT_TRUE(own->GetNodeFlag()) << "hidden while the display draws the scene through the view";
    sim_->CameraPostDraw();
    EXPECT_FALSE(own->GetNodeFlag()) << "shown again after the view was drawn";
    // Drawing hides it: the camera's Draw alone leaves it hidden until PostDraw.
    camera->Draw();
    EXPECT_TRUE(own->GetNodeFlag());
    camera->PostDraw();
    EXPECT_FALSE(own->GetNodeFlag());
    EXPECT_TRUE(sim_->GetCameraSoldier(0).IsUpright());
    EXPECT_FALSE(sim_->GetCameraSoldier(0).HoldsAssistedFirearm()) << "an empty hand";
}

// A player's own view is first person when his soldier says so, whatever the camera's mode;
// an observer's view when the camera is in first person; a view without a camera never.
TEST_F(SimulationCamerasTest, AViewIsFirstPersonByItsSoldierOrAnObserversCamera) {
    CameraSoldier* own = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(own, nullptr);
    state_.PlayerAt(0).mAvatarID = 1;
    SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);
    struct Case {
        bool observer, soldierFirstPerson;
        std::int32_t mode;
        bool expected;
    };
    // Each row sets the soldier's answer against the camera's mode, so the result tells which of
    // the two was asked. With observer false it equals soldierFirstPerson; with observer true it
    // equals whether the mode is first person.
    const Case cases[] = {
        {false, true, SimCamera::kCameraMode_OverTheShoulder, true},
        {false, false, SimCamera::kCameraMode_FirstPerson, false},
        {true, false, SimCamera::kCameraMode_FirstPerson, true},
        {true, true, SimCamera::kCameraMode_OverTheShoulder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.observer << c.soldierFirstPerson << c.mode);
        state_.PlayerAt(0).mObserver = c.observer;
        state_.PlayerAt(0).mFollowedHumanID = 1;
        own->mFirstPerson = c.soldierFirstPerson;
        camera->SetView(c.mode);
        Frame();
        sim_->CameraDraw();
        sim_->CameraPostDraw();
        // Checked first, since a mode that did not take hold would make the expectation below
        // prove nothing.
        ASSERT_EQ(camera->GetCameraMode(), c.mode);
        EXPECT_EQ(sim_->IsViewFirstPerson(0), c.expected);
    }
    // Declared after the loop, so it records just the two refused questions. Only player 0 is
    // active, so view 3 has no camera, and 9 is past the last view; the condition tests the index
    // before it reads mSimCamera.
    tavrin::test::AssertRecorder asserts;
    EXPECT_FALSE(sim_->IsViewFirstPerson(3));
    EXPECT_FALSE(sim_->IsViewFirstPerson(9));
    EXPECT_TRUE(asserts.Fired("playerNdx < kMaxSplitScreenViews && mSimCamera[playerNdx]"));
}

TEST_F(SimulationCamerasTest, TheDisplayDrawsTheViewThePlayersCameraHandsOver) {
    CameraSoldier* own = Soldier(1, KQVector3(10.0f, 0.0f, 0.0f));
    ASSERT_NE(own, nullptr);
    state_.PlayerAt(0).mAvatarID = 1;
    VokDisplayStandIn display;
    // The display has to be installed before AttachViews, which gives the drawer to the current
    // one. It is a local, so previous is put back before it goes out of scope.
    IVokDisplayMgr* previous = IVokDisplayMgr::Set(&display);
    sim_->AttachViews(true);
    ASSERT_NE(display.GetViewDrawer(), nullptr);
    EXPECT_EQ(display.GetPlayerView(), nullptr);
    state_.PlayerAt(0).mAvatarID = 55;  // not made yet
    Frame();
    display.GetViewDrawer()->DrawViews();
    EXPECT_EQ(display.GetPlayerView(), nullptr) << "a camera without a leader has no place to show";
    EXPECT_EQ(display.GetDrawnCameraCount(), 0u) << "nor a view to draw";
    state_.PlayerAt(0).mAvatarID = 1;
    Frame();
    display.GetViewDrawer()->DrawViews();
    const VokPlayerView* view = display.GetPlayerView();
    ASSERT_NE(view, nullptr);
    // Handed over, the view is drawn in the camera's pane, with its soldier.
    ASSERT_EQ(display.GetDrawnCameraCount(), 1u);
    const VokDisplayStandIn::DrawnCamera& drawn = display.GetLastDrawnCamera();
    EXPECT_FALSE(drawn.mNoSoldier);
    EXPECT_EQ(drawn.mPlayerNdx, 0u);
    EXPECT_EQ(drawn.mPane, 0u);
    EXPECT_EQ(drawn.mNumCameras, 1u);
    const SimCamera* camera = sim_->GetSimCamera(0);
    EXPECT_EQ(view->mFrom, camera->GetPosition());
    EXPECT_EQ(view->mTo, camera->GetPosition() + camera->GetViewDirection());
    EXPECT_EQ(view->mFieldOfView, camera->GetFieldOfView());
    // Detached while this display is still installed, so that its drawer and view are cleared and
    // not those of the previous one.
    sim_->AttachViews(false);
    EXPECT_EQ(display.GetViewDrawer(), nullptr);
    EXPECT_EQ(display.GetPlayerView(), nullptr) << "the mission's views end with it";
    IVokDisplayMgr::Set(previous);
}

TEST_F(SimulationCamerasTest, TheAimChoosesAmongListedSoldiersWhereTheGameAllowsAssistance) {
    CameraSoldier* enemy = Soldier(3, KQVector3(5.0f, 0.0f, 0.0f));
    ASSERT_NE(enemy, nullptr);
    SimCameraAimWorld aim;
    const ISimAimCandidate* found = aim.FindAimCandidate(3);
    ASSERT_EQ(found, static_cast<const ISimAimCandidate*>(enemy));
    EXPECT_EQ(found->GetAimEyePosition(), KQVector3(5.0f, 0.0f, 1.6f));
    EXPECT_FALSE(found->IsOutOfAction());
    EXPECT_EQ(aim.FindAimCandidate(77), nullptr);
    EXPECT_EQ(aim.FindAimCandidate(-1), nullptr);

    EXPECT_TRUE(aim.IsAimAssistEnabled(0)) << "no game description: the single player's default";
    VokGameInfo game;
    state_.mGameDescription = &game;
    // In single player the difficulty decides: Normal assists, Hard does not. On a multiplayer
    // server the difficulty stays Normal and the lobby configuration decides: solo and team get no
    // help, 2 does.
    const struct {
        std::uint8_t mode;
        std::int32_t lobby;
        std::int32_t difficulty;
        bool assisted;
    } cases[] = {
        {kGameStateMode_SinglePlayer, kLobbyMultiplayerTeam, kDifficultyNormal, true},
        {kGameStateMode_SinglePlayer, kLobbyMultiplayerTeam, kDifficultyHard, false},
        {kGameStateMode_MultiplayerServer, kLobbyMultiplayerSolo, kDifficultyNormal, false},
        {kGameStateMode_MultiplayerServer, kLobbyMultiplayerTeam, kDifficultyNormal, false},
        {kGameStateMode_MultiplayerServer, 2, kDifficultyNormal, true},
    };
    for (const auto& c : cases) {
        state_.SetGameState(kGameStatePhase_Action, c.mode);
        game.SetLobbyConfig(c.lobby);
        game.SetDifficulty(c.difficulty);
        // The mode is a uint8_t, which a stream would print as a character; int shows its number.
        EXPECT_EQ(aim.IsAimAssistEnabled(0), c.assisted) << int(c.mode) << " " << c.lobby << " " << c.difficulty;
    }
    // game is a local and state_ outlives it into TearDown, so the pointer is cleared before it
    // would dangle.
    state_.mGameDescription = nullptr;
}

}  // namespace
}  // namespace simulation_test
