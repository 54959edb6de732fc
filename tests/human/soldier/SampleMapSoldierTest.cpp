// A soldier on the sample map's world as the game loads it from its cache (the yard's
// collision geometry, its navigation mesh with the low wall and the pines' cylinders), made
// by the registry, stepped by the simulation manager at 30 Hz and driven only by his command
// messages: he walks, runs and turns, slides along the low wall, is stopped by a pine, falls
// from the wall's top, changes items and fires, and the host's shot handlers answer each
// gunshot with what the shot met in the world.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "ShtMaker.h"
#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/damage/DamageFixture.h"
#include "human/motion/HumanMotion.h"
#include "human/soldier/HumanClasses.h"
#include "human/soldier/SimHuman.h"
#include "human/soldier/SoldierSimulationFixture.h"
#include "sim/VokObjectMgr.h"
#include "sim/payloads/SimHumanInitData.h"
#include "simulation/CombatFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/forces/SimCreateMessage.h"
#include "state/IVokStateMgr.h"
#include "support/TestEnvironment.h"
#include "world/navmesh/NavigationMesh.h"
#include "world/scene/SimScene.h"

namespace {

std::string DataDir() { return tavrin::test::SourceDir() + "/data"; }

// Where the map puts what the soldier meets (tools/mapmake/kessa_valley.txt).
constexpr float kLowWallWest = 10.35f;   // the low wall's faces at x 10.35 and 10.85, y 1.8 to 6.2
constexpr float kLowWallEast = 10.85f;
constexpr float kLowWallTop = 0.85f;
constexpr float kPineX = 13.0f;          // a pine at (13, 5), its cylinder 0.3 m across the trunk
constexpr float kPineY = 5.0f;
constexpr float kPineRadius = 0.3f;
constexpr float kHutWestFace = 3.85f;    // the hut's west wall, 0.3 m thick about x = 4

float Heading(const KQVector3& v) { return std::atan2(v.y, v.x); }

class SampleMapSoldierTest : public human_test::SoldierSimulationTest {
protected:
    void SetUp() override {
        if (tavrin::test::SourceDir().empty()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        SoldierSimulationTest::SetUp();
        if (HasFatalFailure()) return;
        recorder_.Listen({kMsgID_Gunshot, kMsgID_GunshotHitWorld, kMsgID_GunshotHitController, kMsgID_GunshotMissed});
    }
    void TearDown() override {
        if (tavrin::test::SourceDir().empty()) return;
        recorder_.Stop();
        SoldierSimulationTest::TearDown();
    }
    // The map's world first: the simulation's start keeps the scene it finds.
    void BeforeSimulation() override {
        world_ = std::make_unique<shtmake::MapWorld>(DataDir());
        ASSERT_TRUE(world_->LoadMap("kessa_valley.map")) << world_->GetError();
        std::ifstream cache(DataDir() + "/maps/kessa_valley.sht", std::ios::binary);
        ASSERT_TRUE(world_->ReadCache(cache)) << world_->GetError();
        ASSERT_GT(SimScene::Get()->GetNavigationMesh()->GetNumPolygons(), 0u);
    }
    void AfterSimulation() override { world_.reset(); }

    // The master creates the soldier; the player's avatar (controller 0 of this console)
    // unless it is an AI soldier. The mission's updates are on from the first soldier.
    SimHuman& Create(std::uint32_t id, const KQVector3& at, float facing, bool avatar = true) {
        SimHuman* soldier = CreateSoldier(id, at, facing, avatar);
        EXPECT_NE(soldier, nullptr);
        if (!soldier) std::abort();
        EXPECT_TRUE(soldier->GetHumanMotion() && soldier->GetHumanMotion()->HasCharacter())
            << "the sample character and motions come from data/";
        if (!active_) {
            active_ = true;
            Activate();
        }
        return *soldier;
    }
    // A command as the soldier's owner sends it: payload 0 his id, then its values.
    template <typename... Values>
    static void Send(const SimHuman& s, std::uint16_t id, Values... values) {
        KQGameMessage* msg = KQGameMessage::Create(id);
        msg->AddPayloadULong(s.GetGameObjectID());
        (msg->AddPayload(values), ...);
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    }
    // A button pressed and let go.
    static void Tap(const SimHuman& s, std::uint16_t id) {
        Send(s, id, true);
        Send(s, id, false);
    }
    // Frames of the game at 30 Hz, each its messages delivered after it.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            ++frame_;
            bus_test::FakeNow() = 1000 + static_cast<std::uint32_t>(frame_ * 100 / 3);
            clock_->Update();
            sim_->Update();
            mgr_->Update();
        }
    }
    // Frames until the condition holds (at most `limit`); answers whether it did.
    template <typename Condition>
    bool RunUntil(int limit, Condition done) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Run(1);
        }
        return done();
    }
    static float Speed(const SimHuman& s) { return s.GetCurrentState().GetVelocity().Length(); }

    human_test::DamageData data_;
    std::unique_ptr<shtmake::MapWorld> world_;
    simulation_test::MessageRecorder recorder_;
    int frame_ = 0;
    bool active_ = false;
};

TEST_F(SampleMapSoldierTest, WalksRunsTurnsAndStopsOnOpenGround) {
    SimHuman& s = Create(40, KQVector3(-6.0f, -8.0f, 0.0f), 0.0f);
    Run(5);
    const KQVector3 start = s.GetLocation();
    EXPECT_NEAR(start.z, 0.0f, 0.03f) << "he stands on the yard's ground";

    // Forward: he walks along his heading and keeps to the ground.
    Send(s, kMsgID_Forward, true);
    Run(60);
    const KQVector3 walked = s.GetLocation();
    EXPECT_GT(walked.x - start.x, 2.0f);
    EXPECT_NEAR(walked.y, start.y, 0.01f);
    EXPECT_NEAR(walked.z, 0.0f, 0.03f);
    const float walk = Speed(s);
    EXPECT_GT(walk, 1.0f);

    // Run: faster along the same way.
    Send(s, kMsgID_Run, true);
    Run(45);
    EXPECT_GT(Speed(s), 1.5f * walk);
    Send(s, kMsgID_Run, false);
    Run(30);

    // The stick turns him left while he walks; his body follows the look, and so does his path.
    const float before = s.GetFacingAngle();
    for (int i = 0; i < 15; ++i) {
        Send(s, kMsgID_AnalogTurn, 0.6f, 0.0f);
        Run(1);
    }
    const float turned = SimHumanState::NormalizeAngle(s.GetFacingAngle() - before);
    EXPECT_GT(turned, 0.2f);
    EXPECT_LT(turned, 3.0f);
    EXPECT_NEAR(s.GetFacingAngle(), s.GetLookHorizAngle(), 1e-4f);
    const KQVector3 from = s.GetLocation();
    Run(30);
    const KQVector3 way = s.GetLocation() - from;
    EXPECT_GT(way.Length(), 0.8f);
    EXPECT_NEAR(SimHumanState::NormalizeAngle(Heading(way) - s.GetFacingAngle() + 1.0f), 1.0f, 0.03f);

    // Let go: he slows and stands.
    Send(s, kMsgID_Forward, false);
    Run(45);
    EXPECT_LT(Speed(s), 0.05f);
    const KQVector3 stood = s.GetLocation();
    Run(15);
    EXPECT_LT((s.GetLocation() - stood).Length(), 0.01f);
}

TEST_F(SampleMapSoldierTest, SlidesAlongTheLowWallHeWalksIntoAtAnAngle) {
    // 30 degrees off the wall's normal, towards its west face.
    SimHuman& s = Create(41, KQVector3(9.0f, 2.5f, 0.0f), 0.5236f);
    Run(5);
    const float radius = s.GetCollisionRadius();
    ASSERT_GT(radius, 0.1f);
    Send(s, kMsgID_Forward, true);
    float reachedY = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Run(1);
        const KQVector3& at = s.GetLocation();
        ASSERT_LE(at.x + radius, kLowWallWest + 0.01f) << "frame " << i << ": never into the wall";
        ASSERT_NEAR(at.z, 0.0f, 0.03f) << "frame " << i << ": never onto it";
        if (reachedY == 0.0f && at.x + radius > kLowWallWest - 0.02f) reachedY = at.y;
    }
    ASSERT_GT(reachedY, 0.0f) << "he reaches the wall";
    // Along the wall at the share of his pace that lies along it.
    const KQVector3 along = s.GetLocation();
    Run(30);
    EXPECT_NEAR(s.GetLocation().x + radius, kLowWallWest, 0.02f);
    EXPECT_GT(s.GetLocation().y - along.y, 0.5f * std::sin(0.5236f) * Speed(s));
    EXPECT_GT(s.GetLocation().y, reachedY + 0.5f);
}

TEST_F(SampleMapSoldierTest, APineStopsHimUntilTreeCollisionsAreSwitchedOff) {
    SimHuman& s = Create(42, KQVector3(11.2f, kPineY, 0.0f), 0.0f);
    Run(5);
    const float stop = kPineX - kPineRadius - s.GetCollisionRadius();
    Send(s, kMsgID_Forward, true);
    Run(60);
    EXPECT_NEAR(s.GetLocation().x, stop, 0.03f);
    // Still pressing on, he stays before the trunk.
    for (int i = 0; i < 30; ++i) {
        Run(1);
        ASSERT_NEAR(s.GetLocation().x, stop, 0.03f) << "frame " << i;
        ASSERT_NEAR(s.GetLocation().y, kPineY, 0.05f) << "frame " << i;
    }
    // The collision switch by command: the trunk no longer holds him.
    Send(s, kMsgID_SetDoTreeCollisions, false);
    Run(45);
    EXPECT_GT(s.GetLocation().x, kPineX + 0.5f);
}

TEST_F(SampleMapSoldierTest, FallsFromTheLowWallsTopAndWalksOnBelow) {
    SimHuman& s = Create(43, KQVector3(10.6f, 4.0f, kLowWallTop), 0.0f);
    Run(10);
    EXPECT_NEAR(s.GetLocation().z, kLowWallTop, 0.03f) << "he stands on the wall's top";
    EXPECT_FALSE(s.GetCurrentState().IsFalling());

    Send(s, kMsgID_Forward, true);
    int fallingFrames = 0;
    float lastZ = s.GetLocation().z;
    float lastDrop = 0.0f;
    bool landed = false;
    for (int i = 0; i < 90 && !landed; ++i) {
        Run(1);
        const KQVector3& at = s.GetLocation();
        if (at.x < kLowWallEast) {
            ASSERT_NEAR(at.z, kLowWallTop, 0.03f) << "frame " << i << ": on the top until its edge";
        }
        if (s.GetCurrentState().IsFalling()) {
            // Down a little more each frame, and above the ground until the landing.
            ++fallingFrames;
            const float drop = lastZ - at.z;
            ASSERT_GT(drop, lastDrop) << "frame " << i << ": the fall speeds up";
            ASSERT_GT(at.z, 0.0f);
            lastDrop = drop;
        } else if (fallingFrames > 0) {
            landed = true;
            EXPECT_NEAR(at.z, 0.0f, 0.03f);
        }
        lastZ = at.z;
    }
    ASSERT_TRUE(landed);
    EXPECT_GE(fallingFrames, 3) << "a fall of 0.85 m takes more than a frame";
    EXPECT_LE(fallingFrames, 12);
    // On the ground below he walks on.
    const KQVector3 below = s.GetLocation();
    Run(30);
    EXPECT_FALSE(s.GetCurrentState().IsFalling());
    EXPECT_NEAR(s.GetLocation().z, 0.0f, 0.03f);
    EXPECT_GT(s.GetLocation().x - below.x, 0.5f);
}

// A soldier of another console follows its owner's updates: he glides to where the owner
// stands and stops there, however long the next update takes; when the owner moves he goes
// on at the owner's velocity.
TEST_F(SampleMapSoldierTest, AMirroredSoldierGlidesToTheOwnersPlaceThenGoesOnAtItsVelocity) {
    SimHuman* s = CreateSoldier(44, KQVector3(-6.0f, -8.0f, 0.0f), 0.0f, false, 1);
    ASSERT_NE(s, nullptr);
    Activate();
    Run(10);
    // The owner's update, as his console's network hands it over.
    const auto update = [&](const KQVector3& at, const KQVector3& velocity) {
        SimHumanState state = s->GetCurrentState();
        state.SetLocation(at);
        state.SetVelocity(velocity);
        KQGameMessage* msg = state.BuildUpdateMessage(s->GetGameObjectID());
        msg->SetSender(1);
        msg->SetIncoming();
        IKQGameMessageMgr::SendLocal(msg);
        msg->Release();
    };
    const float z = s->GetLocation().z;
    update(KQVector3(-5.5f, -8.0f, z), KQVector3(0.0f, 0.0f, 0.0f));
    Run(30);  // a second without updates
    EXPECT_NEAR(s->GetLocation().x, -5.5f, 1e-3f);
    EXPECT_NEAR(s->GetLocation().y, -8.0f, 1e-3f);

    // Where the owner will be an interval on, then on at his 2 m/s: 1 m in the half second.
    update(KQVector3(-5.0f, -8.0f, z), KQVector3(0.0f, 2.0f, 0.0f));
    Run(15);
    EXPECT_NEAR(s->GetLocation().x, -5.0f, 1e-3f);
    EXPECT_NEAR(s->GetLocation().y, -7.0f, 0.01f);
}

class SampleMapShooting : public SampleMapSoldierTest {
protected:
    // A gun of one round a pull in both slots; the first in hand, the second his sidearm.
    void Arm(SimHuman& s) {
        semi_.mRateOfFire = 600;
        semi_.mRoundsPerPull = 1;
        const std::uint16_t gun = data_.AddGun(1, 1000.0f);
        for (std::uint32_t slot : {0u, 1u}) {
            auto* item = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, gun);
            item->mOption = &semi_;
            item->mRounds = 30;
            s.GetInventory()->SetItem(slot, item);
            item->Release();
        }
    }
    // One pull of the trigger; answers the host's answer to the gunshot it fired.
    const KQGameMessage* Fire(const SimHuman& s) {
        recorder_.Clear();
        Send(s, kMsgID_UseItem, true);
        Run(2);
        Send(s, kMsgID_UseItem, false);
        Run(2);
        EXPECT_EQ(recorder_.Count(kMsgID_Gunshot), 1u);
        const KQGameMessage* shot = recorder_.Last(kMsgID_Gunshot);
        if (shot) {
            EXPECT_EQ(shot->GetPayloadUInt(0), s.GetGameObjectID());
            EXPECT_EQ(shot->GetPayloadChar(1), s.GetCurrentState().GetSelectedItem());
        }
        const std::size_t answers = recorder_.Count(kMsgID_GunshotHitWorld) + recorder_.Count(kMsgID_GunshotHitController) +
                                    recorder_.Count(kMsgID_GunshotMissed);
        EXPECT_EQ(answers, 1u) << "the host's handler answers the gunshot once";
        for (std::uint16_t id : {kMsgID_GunshotHitWorld, kMsgID_GunshotHitController, kMsgID_GunshotMissed})
            if (const KQGameMessage* answer = recorder_.Last(id)) {
                EXPECT_EQ(answer->GetPayloadUInt(0), s.GetGameObjectID());
                return answer;
            }
        return nullptr;
    }
    bool Idle(const SimHuman& s) const { return s.GetHumanMotion()->GetCurrentStateID() == HumanMotion::kState_Idle; }

    SelectiveOption semi_;
};

TEST_F(SampleMapShooting, ChangesItemsByCommandAndItsShotsMeetTheWorld) {
    // West of the hut, facing its west wall; a soldier of the other side stands north of him.
    SimHuman& s = Create(44, KQVector3(1.0f, 0.0f, 0.0f), 0.0f);
    SimHuman& other = Create(45, KQVector3(1.0f, 2.5f, 0.0f), 0.0f, false);
    Arm(s);
    Run(5);
    EXPECT_EQ(s.GetCurrentState().GetSelectedItem(), SimHumanState::kNoItem);

    // The slot's command takes the second item up; the next item's goes back to the first.
    Tap(s, kMsgID_SelectSlot1);
    ASSERT_TRUE(RunUntil(90, [&] { return s.GetCurrentState().GetSelectedItem() == 1 && Idle(s); }));
    Tap(s, kMsgID_SelectNextItem);
    ASSERT_TRUE(RunUntil(90, [&] { return s.GetCurrentState().GetSelectedItem() == 0 && Idle(s); }));

    // The shot meets the hut's wall ahead.
    const KQGameMessage* answer = Fire(s);
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->GetMessageID(), kMsgID_GunshotHitWorld);
    KQVector3 point;
    answer->GetPayload(4, point);
    EXPECT_NEAR(point.x, kHutWestFace, 0.05f);
    EXPECT_NEAR(point.y, 0.0f, 0.3f);
    EXPECT_GT(point.z, 0.5f);

    // Turned left to the soldier, the stick eased near the end, and aimed a little down at
    // his chest: the shot meets him.
    for (const float step : {0.3f, 0.05f}) {
        while (s.GetLookHorizAngle() < (step > 0.1f ? 1.3f : 1.56f) && frame_ < 900) {
            Send(s, kMsgID_AnalogTurn, step, 0.0f);
            Run(1);
        }
    }
    while (s.GetCurrentState().GetLookVertAngle() < 0.12f && frame_ < 900) {  // positive: down
        Send(s, kMsgID_AnalogLook, 0.05f, 0.0f);
        Run(1);
    }
    Run(10);
    ASSERT_NEAR(s.GetLookHorizAngle(), 1.5708f, 0.05f);
    answer = Fire(s);

    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->GetMessageID(), kMsgID_GunshotHitController);
    EXPECT_EQ(answer->GetPayloadUInt(3), other.GetGameObjectID());

    // Looking up at the sky: nothing is met.
    while (s.GetCurrentState().GetLookVertAngle() > -1.0f && frame_ < 1200) {
        Send(s, kMsgID_AnalogLook, -0.3f, 0.0f);
        Run(1);
    }
    Run(10);
    answer = Fire(s);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetMessageID(), kMsgID_GunshotMissed);
}

}  // namespace

