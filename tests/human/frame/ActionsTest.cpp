// The soldier's actions: the clamber reach by the obstacle's height, a supply point used once
// after its 10 s, a selector press that waits for the trigger, and a pending gun that does
// not exist.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "human/frame/FrameFixture.h"
#include "human/frame/GunFixture.h"
#include "human/motion/HumanMotion.h"
#include "sim/IVokScriptMgr.h"
#include "world/navmesh/NavMeshTypes.h"

namespace {

using human_test::FrameTest;

TEST(ClamberTest, TheReachFollowsTheHeightBands) {
    const struct {
        float height;
        float reach;
    } cases[] = {
        {0.3f, 0.0f},   // below the step height: no clamber
        {0.5f, 1.07f},  // the lowest clamber
        {0.7f, 1.07f},  // below the medium height
        {0.95f, 0.76f}, // above the medium height
        {1.0f, 0.76f},
        {1.2f, 0.98f},  // above the high height
        {1.32f, 0.98f}, // 1.2 x the high height, the highest
        {1.4f, 0.0f},   // a wall too high
        {-0.5f, 0.0f},  // a drop
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_FLOAT_EQ(SimHuman::ClamberReach(c.height), c.reach);
    }
}

class ActionsTest : public FrameTest {
protected:
    // The master's answer that starts the soldier's use of the supply point.
    static void StartUsing(SimHuman& s, std::uint8_t index) {
        KQGameMessage* msg = KQGameMessage::Create(kMsgID_StartUsingSupplyPoint);
        msg->AddPayloadULong(s.GetGameObjectID());
        msg->AddPayload(static_cast<unsigned char>(index));
        s.HandleStartUsingSupplyPoint(msg);
        msg->Release();
    }
    // One frame of the actions with the action button held or let go.
    void Frame(SimHuman& s, bool held) {
        Tick();
        s.SetLastState(s.GetCurrentState());
        s.SetPerformAction(held);
        s.UpdateActions();
        Flush();
    }
};

TEST_F(ActionsTest, ASupplyPointHeldForTenSecondsReplenishesOnce) {
    SimHuman& s = Soldier(500, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    StartUsing(s, 3);
    bool shown = false;
    for (int frame = 0; frame < 130; ++frame) {
        Frame(s, true);
        shown = shown || s.IsActionPanelShown();
    }
    EXPECT_TRUE(shown);
    ASSERT_EQ(recorder_.Count(kMsgID_ReplenishInventory), 1u);
    ASSERT_EQ(recorder_.Count(kMsgID_SupplyPointUsed), 1u);
    EXPECT_EQ(recorder_.Last(kMsgID_ReplenishInventory)->GetPayloadULong(0), 500u);
    EXPECT_EQ(recorder_.Last(kMsgID_SupplyPointUsed)->GetPayloadUChar(0), 3);
    EXPECT_FALSE(s.IsUsingSupplyPoint());
    EXPECT_FALSE(s.IsActionPanelShown());
}

TEST_F(ActionsTest, LettingGoEarlyStopsTheUseAndHidesTheProgress) {
    SimHuman& s = Soldier(501, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    StartUsing(s, 1);
    for (int frame = 0; frame < 50; ++frame) Frame(s, true);
    EXPECT_TRUE(s.IsActionPanelShown());
    EXPECT_NEAR(s.GetActionPanelProgress(), 0.5f, 0.02f);
    Frame(s, false);
    EXPECT_FALSE(s.IsUsingSupplyPoint());
    EXPECT_FALSE(s.IsActionPanelShown());
    for (int frame = 0; frame < 80; ++frame) Frame(s, true);
    EXPECT_EQ(recorder_.Count(kMsgID_ReplenishInventory), 0u);
}

TEST_F(ActionsTest, ASelectorPressWhileTheTriggerIsHeldDoesNothing) {
    SimHuman& s = Soldier(502, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetLastState(s.GetCurrentState());
    s.SetUseItem(true);
    s.SetSelectorRequest(true, 2);
    s.UpdateActions();
    EXPECT_TRUE(s.GetCurrentState().IsActionButton(SimHumanState::kButton_Selector));
    EXPECT_EQ(s.GetCurrentState().GetRequestedSelectorPosition(), 2);
    // Without the trigger the press is taken and cleared.
    s.SetUseItem(false);
    s.SetLastState(s.GetCurrentState());
    s.SetSelectorRequest(false, 2);
    s.SetLastState(s.GetCurrentState());
    s.SetSelectorRequest(true, 2);
    s.UpdateActions();
    EXPECT_FALSE(s.GetCurrentState().IsActionButton(SimHumanState::kButton_Selector));
    EXPECT_EQ(s.GetCurrentState().GetRequestedSelectorPosition(), 255);
}

TEST_F(ActionsTest, AReloadPressAsksForTheReloadAndResetsTheZoom) {
    SimHuman& s = Soldier(503, KQVector3(5.0f, 5.0f, 0.0f));
    s.GetCurrentState().SetTargetFieldOfView(0.4f);
    s.SetLastState(s.GetCurrentState());
    s.SetReloadRequest(true);
    s.UpdateActions();
    EXPECT_TRUE(s.IsReloadRequested());
    EXPECT_FLOAT_EQ(s.GetCurrentState().GetTargetFieldOfView(), 1.5707964f);
}

TEST_F(ActionsTest, APendingGunThatIsNotThereIsDropped) {
    SimHuman& s = Soldier(504, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetPendingGunID(9999);
    s.UpdatePendingStationaryGun();
    EXPECT_EQ(s.GetStationaryGun(), nullptr);
    EXPECT_FALSE(s.HasGunTriggers());
}

}  // namespace

namespace {

// A wall 0.6 m thick across x = 6.0 to 6.6 whose top the ground probes find from any height,
// over a flat navigation mesh whose edges at x = 6 the mesh marks for clambering where the
// wall rises half a metre or more.
class WalledGround : public human_test::RayGround {
public:
    bool FindHeight(const KQVector3& point, float* height, bool) const override {
        const float h = mGround(point.x, point.y);
        if (h != h) return false;
        if (height) *height = h;
        return true;
    }
};

class ClamberSceneTest : public human_test::FrameTest {
protected:
    // A scene of its own with a wall of that height, installed in place of the last.
    void Build(float wall) {
        walls_.push_back(std::make_unique<WalledGround>());
        WalledGround& scene = *walls_.back();
        scene.mGround = [wall](float x, float) { return x >= 6.0f && x <= 6.6f ? wall : 0.0f; };
        scene.AddRoom(new KQSimRoom(0, KQString("outdoors"), nullptr));
        std::vector<KQVector3> vertices;
        std::vector<tavrin::test::NavTriangle> triangles;
        // Quads of 2 m, the strip from x = 6 tagged apart so that the edge at x = 6 stays.
        const std::uint32_t apart = kNavTag_FirstSection;
        tavrin::test::AddGrid(vertices, triangles, 0.0f, 0.0f, 0.0f, 10, 2.0f,
                              [apart](int i, int) { return i >= 3 ? apart : 0u; });
        tavrin::test::BuildMesh(*scene.GetNavigationMesh(), vertices, triangles, &scene);
        SimScene* before = SimScene::Install(&scene);
        if (!previous_) previous_ = before;
    }
    void TearDown() override {
        if (previous_) SimScene::Install(previous_);
        FrameTest::TearDown();
    }
    std::vector<std::unique_ptr<WalledGround>> walls_;
    SimScene* previous_ = nullptr;
};

TEST_F(ClamberSceneTest, AWallAheadIsClamberedByItsHeight) {
    const struct {
        float wall;
        std::int32_t type;
        float reach;
    } cases[] = {
        {1.0f, 1, 0.76f},  // the ruling: 1.0 is above the medium height
        {0.7f, 1, 1.07f},
        {1.2f, 1, 0.98f},
        {0.3f, 0, 0.0f},   // no clamber edge below half a metre
        {1.4f, 0, 0.0f},   // too high
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall);
        Build(c.wall);
        SimHuman& s = Soldier(static_cast<std::uint32_t>(600 + 4 * (&c - cases)), KQVector3(5.7f, 5.0f, 0.0f));
        // A soldier looks for a target on one frame of four, chosen by his name: a name whose
        // frame is the renderer's frame 0.
        for (int n = 0; n < 64 && !s.IsActionFrame(4); ++n) s.SetActorName(KQString(("Climber " + std::to_string(n)).c_str()));
        ASSERT_TRUE(s.IsActionFrame(4));
        s.SetHeading(0.0f);
        s.SetCurrentLocation(KQVector3(5.7f, 5.0f, 0.0f));
        s.UpdateManipulationTarget();
        EXPECT_EQ(s.GetManipulationType(), c.type);
        if (c.type == 1) {
            EXPECT_NEAR(s.GetClamberHeight(), c.wall, 1e-5f);
            EXPECT_NEAR(s.GetClamberPoint().x, 5.7f + c.reach, 1e-4f);
            // Holding the action button asks the motion for the clamber.
            s.PerformAction();
            EXPECT_NE(s.GetHumanMotion()->GetRequestedStates() & (1u << HumanMotion::kState_Clamber), 0u);
        }
    }
}

}  // namespace

namespace {

TEST_F(ActionsTest, WhatASoldierCanDoWithTheTargetOffered) {
    SimHuman& medic = Soldier(520, KQVector3(5.0f, 5.0f, 0.0f));
    SimHuman& wounded = Soldier(521, KQVector3(6.0f, 5.0f, 0.0f));
    wounded.SetIncapacitated(true);
    SimHuman& cache = Soldier(522, KQVector3(6.0f, 6.0f, 0.0f));
    auto* rifle = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 7);
    cache.GetInventory()->SetItem(0, rifle);
    rifle->Release();
    SimHuman& empty = Soldier(523, KQVector3(6.0f, 4.0f, 0.0f));
    simulation_test::TestController crate("crate");
    const std::size_t fatalBefore = fatal_.Count();

    EXPECT_EQ(medic.ClassifyTarget(nullptr), 0);
    EXPECT_EQ(medic.ClassifyTarget(&wounded), 5);
    // A wounded soldier with a weapon is treated first.
    auto* pistol = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 8);
    wounded.GetInventory()->SetItem(0, pistol);
    pistol->Release();
    EXPECT_EQ(medic.ClassifyTarget(&wounded), 5);
    EXPECT_EQ(medic.ClassifyTarget(&cache), 2);
    // Anything else goes on as none, with a line and no assertion.
    EXPECT_EQ(medic.ClassifyTarget(&empty), 0);
    EXPECT_EQ(medic.ClassifyTarget(&crate), 0);
    EXPECT_NE(log_.Text().find("is a human, but not medic or weapon cache?"), std::string::npos);
    EXPECT_NE(log_.Text().find("is not a human or SimGun?"), std::string::npos);
    EXPECT_EQ(fatal_.Count(), fatalBefore);
}

}  // namespace

namespace {

class UseHooksTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        shooting_.Listen({kMsgID_ControllerStartedShooting, kMsgID_ControllerStoppedShooting});
    }
    void TearDown() override {
        shooting_.Stop();
        ActionsTest::TearDown();
    }
    // One frame of the actions with the use button down or up.
    void Use(SimHuman& s, bool down) {
        Tick();
        s.SetLastState(s.GetCurrentState());
        s.SetUseItem(down);
        s.UpdateActions();
        Flush();
    }
    simulation_test::MessageRecorder shooting_;
};

TEST_F(UseHooksTest, AFirearmStartsItsBurstOnThePressAndEndsItOnTheRelease) {
    SimHuman& s = Soldier(540, KQVector3(5.0f, 5.0f, 0.0f));
    auto* rifle = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 7);
    s.GetInventory()->SetItem(0, rifle);
    rifle->Release();
    s.SelectItem(0);
    Use(s, true);
    EXPECT_TRUE(s.GetCurrentState().IsFiringWeapon());
    ASSERT_EQ(shooting_.Count(kMsgID_ControllerStartedShooting), 1u);
    // The id in the form the simulation manager's handler takes.
    ASSERT_TRUE(shooting_.Last(kMsgID_ControllerStartedShooting)->GetPayloadChecked(0, kClassID_KQUInt));
    EXPECT_EQ(shooting_.Last(kMsgID_ControllerStartedShooting)->GetPayloadUInt(0), 540u);
    Use(s, true);
    EXPECT_EQ(shooting_.Count(kMsgID_ControllerStartedShooting), 1u) << "held, no second start";
    Use(s, false);
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
    EXPECT_EQ(shooting_.Count(kMsgID_ControllerStoppedShooting), 1u);
    // With nothing in hand the button does nothing.
    s.SelectItem(-1);
    Use(s, true);
    EXPECT_FALSE(s.GetCurrentState().IsFiringWeapon());
    EXPECT_EQ(shooting_.Count(kMsgID_ControllerStartedShooting), 1u);
}

TEST_F(UseHooksTest, AThrownItemWindsUpWhileHeld) {
    SimHuman& s = Soldier(541, KQVector3(5.0f, 5.0f, 0.0f));
    auto* grenade = new simulation_test::FakeItem(simulation_test::FakeItem::kThrown, 9);
    grenade->SetCount(2);
    s.GetInventory()->SetItem(0, grenade);
    grenade->Release();
    s.SelectItem(0);
    Use(s, true);
    EXPECT_NE(s.GetHumanMotion()->GetRequestedStates() & (1u << HumanMotion::kState_ThrowItem), 0u);
    for (int i = 0; i < 5; ++i) Use(s, true);
    EXPECT_NEAR(s.GetThrowChargeTime(), 0.5f, 1e-4f);
    EXPECT_TRUE(SimHuman::IsLongThrow(false, s.GetThrowChargeTime()));
}

// The script manager as a designator reaches it: the laze triggers it is fired.
class LazeScripts : public IVokScriptMgr {
public:
    std::int32_t Initialize() override { return 0; }
    KQManager* GetManager() override { return nullptr; }
    void FireAILazeBegun(const KQVector3& point) override { begun.push_back(point); }
    void FireAILazeInterrupted() override { ++interrupted; }
    std::vector<KQVector3> begun;
    int interrupted = 0;
};

TEST_F(UseHooksTest, APlayersDesignatorTellsTheScriptsWhenItStartsAndStopsMarking) {
    LazeScripts scripts;
    IVokScriptMgr* previous = IVokScriptMgr::Set(&scripts);
    SimHuman& s = Soldier(543, KQVector3(5.0f, 5.0f, 0.0f));
    s.SetControlFlags(SimHuman::kControl_Avatar);
    auto* designator = new simulation_test::FakeItem(simulation_test::FakeItem::kPlaced, 4);
    designator->mItemType = 3;
    designator->SetCount(1);
    s.GetInventory()->SetItem(0, designator);
    designator->Release();
    s.SelectItem(0);
    // The press does not set a designator down.
    Use(s, true);
    EXPECT_EQ(s.GetHumanMotion()->GetRequestedStates() & (1u << HumanMotion::kState_PlaceItem), 0u);

    // Marking starts once however long it lasts, and ends once when the point is lost.
    const KQVector3 target(40.0f, 5.0f, 0.0f);
    s.UpdateLaze(true, target);
    s.UpdateLaze(true, KQVector3(60.0f, 5.0f, 0.0f));
    ASSERT_EQ(scripts.begun.size(), 1u);
    EXPECT_FLOAT_EQ(scripts.begun[0].x, 40.0f);
    EXPECT_TRUE(s.IsLazing());
    EXPECT_FLOAT_EQ(s.GetLazePoint().x, 40.0f);
    s.UpdateLaze(false, target);
    s.UpdateLaze(false, target);
    EXPECT_EQ(scripts.interrupted, 1);
    EXPECT_FALSE(s.IsLazing());

    // Held with nothing in his look (the ground's rays only meet what lies below), a mark is lost.
    s.UpdateLaze(true, target);
    Use(s, true);
    EXPECT_EQ(scripts.interrupted, 2);
    // Letting go ends a mark; an AI soldier's release leaves his alone.
    s.UpdateLaze(true, target);
    Use(s, false);
    EXPECT_EQ(scripts.interrupted, 3);
    EXPECT_FALSE(s.IsLazing());
    s.SetControlFlags(SimHuman::kControl_AI);
    s.UpdateLaze(true, target);
    Use(s, true);
    Use(s, false);
    EXPECT_EQ(scripts.interrupted, 3);
    EXPECT_TRUE(s.IsLazing());
    IVokScriptMgr::Set(previous);
}

TEST_F(UseHooksTest, AnArmedDetonatorGoesOffOnce) {
    SimHuman& s = Soldier(542, KQVector3(5.0f, 5.0f, 0.0f));
    auto* detonator = new simulation_test::FakeItem(simulation_test::FakeItem::kPlaced, 3);
    detonator->SetCount(1);
    s.GetInventory()->SetItem(0, detonator);
    detonator->Release();
    s.SelectItem(0);
    s.SetDetonator(true, -1);
    Use(s, true);
    Use(s, false);
    Use(s, true);
    const std::string& text = log_.Text();
    EXPECT_NE(text.find("BOOM!"), std::string::npos);
    EXPECT_EQ(text.find("BOOM!"), text.rfind("BOOM!"));
    // Unarmed, the press places the item.
    EXPECT_NE(s.GetHumanMotion()->GetRequestedStates() & (1u << HumanMotion::kState_PlaceItem), 0u);
}

}  // namespace

namespace {

TEST_F(ActionsTest, ASoldierTakesThePendingGunAndFiresIt) {
    human_test::FakeGun gun;
    gun.SetGameObjectID(700);
    handlers_.Objects()[700] = &gun;
    SimHuman& s = Soldier(550, KQVector3(5.0f, 5.0f, 0.0f));
    EXPECT_EQ(s.ClassifyTarget(&gun), 4);
    gun.mFree = false;
    EXPECT_EQ(s.ClassifyTarget(&gun), 0) << "a gun someone mans is no target";

    s.SetPendingGunID(700);
    s.UpdatePendingStationaryGun();
    ASSERT_EQ(s.GetStationaryGun(), &gun);
    EXPECT_EQ(gun.mGunner, &s);
    EXPECT_TRUE(s.HasGunTriggers());
    // The use button fires the gun.
    s.SetLastState(s.GetCurrentState());
    s.SetUseItem(true);
    s.UpdateActions();
    EXPECT_TRUE(gun.mFiring);
    s.SetLastState(s.GetCurrentState());
    s.UpdateActions();
    EXPECT_EQ(gun.mDueCalls, 1);
    s.SetLastState(s.GetCurrentState());
    s.SetUseItem(false);
    s.UpdateActions();
    EXPECT_FALSE(gun.mFiring);
    handlers_.Objects().erase(700);
}

}  // namespace
