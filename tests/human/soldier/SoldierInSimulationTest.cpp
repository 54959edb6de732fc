// Soldiers as the game makes them: the registry creates class 26 from the master's create
// message with its init record, the simulation manager lists and steps it, and once the
// mission's updates are on the registry broadcasts its state (kMsgID_UpdateSimHuman).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "frame/classes/IKQClassUtils.h"
#include "frame/messages/BusFixture.h"
#include "frame/messages/KQMessageIDs.h"
#include "human/damage/DamageFixture.h"
#include "human/frame/GunFixture.h"
#include "human/inventory/Inventory.h"
#include "human/soldier/HumanClasses.h"
#include "human/soldier/SoldierSimulationFixture.h"
#include "human/soldier/SimHuman.h"
#include "sim/VokObjectMgr.h"
#include "simulation/CombatFixture.h"
#include "sim/payloads/SimHumanInitData.h"
#include "simulation/VokSimulationMgr.h"
#include "simulation/camera/AimTargetFakes.h"
#include "simulation/camera/SimCamera.h"
#include "simulation/forces/ISimInventoryMaker.h"
#include "simulation/forces/SimCreateMessage.h"
#include "state/IVokStateMgr.h"

namespace {

class SoldierInSimulationTest : public human_test::SoldierSimulationTest {
protected:
    // An AI soldier made by the master.
    SimHuman* Create(std::uint32_t id, const KQVector3& at) { return CreateSoldier(id, at); }
    void Frame(std::uint32_t ms = 33) {
        bus_test::FakeNow() += ms;
        clock_->Update();
        sim_->Update();
    }

};

TEST_F(SoldierInSimulationTest, TheRegistryMakesListsAndBroadcastsSoldiers) {
    SimHuman* first = Create(1, KQVector3(10.0f, 0.0f, 0.0f));
    SimHuman* second = Create(2, KQVector3(12.0f, 0.0f, 0.0f));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetWorldPosition(), KQVector3(10.0f, 0.0f, 0.02f));
    EXPECT_TRUE(first->IsAIControlled());
    EXPECT_EQ(sim_->CountControllers(), 2u);
    Activate();
    bus_test::Log().clear();
    Frame(100);
    EXPECT_EQ(sim_->GetCounts().mLoadedHumans, 2);
    EXPECT_EQ(sim_->GetCounts().mActiveHumans, 2);
    EXPECT_EQ(sim_->GetCounts().mDeadHumans, 0);
    const auto& log = bus_test::Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "net:" + std::to_string(kMsgID_UpdateSimHuman)), log.end());
    // The registry keeps the state class's snapshot of what it sent.
    const KQGameObjectState* sent = objects_->GetSnapshot(1);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->GetClassID(), kClassID_SimHumanState);
    EXPECT_EQ(static_cast<const SimHumanState*>(sent)->GetLocation(), KQVector3(10.0f, 0.0f, 0.02f));
    // The registry answers where a soldier stands (an objective on him is marked there), and
    // nothing for an id without one.
    KQVector3 where(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(objects_->GetObjectPosition(2, where));
    EXPECT_EQ(where, second->GetWorldPosition());
    EXPECT_FALSE(objects_->GetObjectPosition(3, where));
    EXPECT_FALSE(objects_->GetObjectPosition(-1, where));
}

// With the soldiers' classes registered, the simulation makes a soldier's inventory: empty,
// a new one each time; with the maker's slot empty, none.
TEST_F(SoldierInSimulationTest, TheSimulationMakesAnEmptyInventoryOnceTheSoldiersAreRegistered) {
    const IVokSimulationMgr& queries = *sim_;
    std::unique_ptr<Inventory> first(queries.CreateInventory());
    std::unique_ptr<Inventory> second(queries.CreateInventory());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->CountItems(), 0u);
    ISimInventoryMaker* maker = ISimInventoryMaker::Set(nullptr);
    EXPECT_EQ(queries.CreateInventory(), nullptr);
    ISimInventoryMaker::Set(maker);
}

TEST_F(SoldierInSimulationTest, AShotSoldierIsWoundedOrKilledOnEveryConsoleAsTheCombatModelSays) {
    human_test::DamageData data;
    const std::uint16_t gun = data.AddGun(1, 1000.0f);
    data.mGuns[gun].SetKillCoefficient(0, 2500.0f);
    // The chest always kills at 2500, a leg never does.
    data.mCombat.SetValue(CombatModelFile::kChestFactor, 0.0f);
    data.mCombat.SetValue(CombatModelFile::kLowerLegFactor, 1.0e9f);
    data.mCombat.SetValue(CombatModelFile::kKillChanceAdditionPerWound, 0.0f);
    SimHuman* shooter = Create(1, KQVector3(10.0f, 0.0f, 0.0f));
    SimHuman* target = Create(2, KQVector3(14.0f, 0.0f, 0.0f));
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(target, nullptr);
    shooter->SetTeam(5);
    target->SetControlFlags(SimHuman::kControl_AI | SimHuman::kControl_NotSquadMember);
    const auto shoot = [&](std::uint32_t bone) {
        GunshotHit hit;
        hit.mShooter = shooter;
        hit.mItemDataID = gun;
        SimHuman::SetBoneIndex(bone, hit.mLocation);
        hit.mRange = 4.0f;
        float power = 1.0f;
        target->ApplyGunshot(hit, power);
        Frame();
    };
    shoot(3);
    EXPECT_TRUE(target->IsWoundedAt(3));
    EXPECT_FALSE(target->IsDead());
    EXPECT_EQ(target->GetWoundCount(), 1u);
    shoot(10);
    EXPECT_TRUE(target->IsDead()) << "an enemy dies of the lethal chest shot";
    EXPECT_EQ(target->GetWoundCount(), 2u);
    Activate();
    Frame(100);
    EXPECT_EQ(sim_->GetCounts().mDeadHumans, 1);
}

// The target offered to a soldier: a bleeding soldier ahead beats a weapon cache, and
// neither is offered from behind.
TEST_F(SoldierInSimulationTest, ABleedingSoldierAheadIsOfferedBeforeAWeaponCache) {
    SimHuman* medic = Create(540, KQVector3(5.0f, 5.0f, 0.0f));
    SimHuman* cache = Create(541, KQVector3(6.2f, 5.0f, 0.0f));
    SimHuman* wounded = Create(542, KQVector3(3.8f, 5.0f, 0.0f));
    ASSERT_TRUE(medic && cache && wounded);
    medic->SetHeading(0.0f);
    auto* rifle = new simulation_test::FakeItem(simulation_test::FakeItem::kFirearm, 7);
    cache->GetInventory()->SetItem(0, rifle);
    rifle->Release();
    wounded->SetIncapacitated(true);
    // The wounded soldier lies behind: the cache ahead is offered.
    EXPECT_EQ(sim_->FindManipulationTarget(medic, 2.0f), cache);
    // Ahead, the wounded soldier is offered first.
    wounded->SetCurrentLocation(KQVector3(6.5f, 5.0f, 0.0f));
    wounded->SetPosition(KQVector3(6.5f, 5.0f, 0.0f));
    EXPECT_EQ(sim_->FindManipulationTarget(medic, 2.0f), wounded);
    // Treated, he carries nothing and is offered as nothing: the cache again.
    wounded->SetIncapacitated(false);
    EXPECT_EQ(sim_->FindManipulationTarget(medic, 2.0f), cache);
    // Out of reach, nothing.
    EXPECT_EQ(sim_->FindManipulationTarget(medic, 1.0f), nullptr);
    // The cone is a direction's: half a metre straight ahead is offered, 1.9 m at 70 degrees
    // to the side is not.
    cache->SetCurrentLocation(KQVector3(5.5f, 5.0f, 0.0f));
    cache->SetPosition(KQVector3(5.5f, 5.0f, 0.0f));
    wounded->SetIncapacitated(true);
    const KQVector3 aside(5.0f + 1.9f * std::cos(1.2217f), 5.0f + 1.9f * std::sin(1.2217f), 0.0f);
    wounded->SetCurrentLocation(aside);
    wounded->SetPosition(aside);
    EXPECT_EQ(sim_->FindManipulationTarget(medic, 2.0f), cache);
}

// A player's camera that asks for a reset gives the soldier it follows its look: in first
// person toward the point it aims at, behind the shoulder its own direction, in a chase view
// none; the soldier's camera filter starts again, and the camera's update ends the request.
TEST_F(SoldierInSimulationTest, ACameraResetGivesTheFollowedSoldierItsLook) {
    SimHuman* s = Create(550, KQVector3(5.0f, 5.0f, 0.0f));
    ASSERT_NE(s, nullptr);
    s->SetPlayerControlled(0);
    SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);
    camera->SetTarget(static_cast<IVokSimController*>(static_cast<VokSimController*>(s)));
    const KQVector3 eye = s->GetEyePoint();
    struct Case {
        const char* what;
        std::int32_t mode;
        KQVector3 look;
    };
    const Case cases[] = {
        {"first person: toward the aim point", SimCamera::kCameraMode_FirstPerson, KQVector3(0.0f, 1.0f, 0.0f)},
        {"over the shoulder: the camera's direction", SimCamera::kCameraMode_OverTheShoulder,
         KQVector3(0.0f, -1.0f, 0.0f)},
        {"chase: the look stays", SimCamera::kCameraMode_Chase, KQVector3(0.0f, -1.0f, 0.0f)},
    };
    camera->SetAimPoint(eye + KQVector3(0.0f, 10.0f, 0.0f));
    camera->SetViewDirection(KQVector3(0.0f, -1.0f, 0.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->SetViewMode(c.mode);
        camera->RequestReset();
        s->UpdateCameraLocation();  // a sample in the filter
        s->UpdateCameraLookDirection();
        const KQVector3 look = s->GetCurrentState().GetLookDirection();
        EXPECT_NEAR(look.x, c.look.x, 1e-4f);
        EXPECT_NEAR(look.y, c.look.y, 1e-4f);
        EXPECT_NEAR(s->GetCameraLookDirection().y, c.look.y, 1e-4f);
        // The angles follow the new look.
        EXPECT_NEAR(std::sin(s->GetCurrentState().GetLookHorizAngle()), c.look.y, 1e-4f);
    }
    camera->Update(0.03f, 1.0f);
    EXPECT_FALSE(camera->IsResetPending());
}

// While his view's aim assistance holds a target, a player's shot leaves his muzzle toward
// the point it chose; without one, along his look.
TEST_F(SoldierInSimulationTest, APlayersShotGoesToThePointHisViewsAimChose) {
    SimHuman* s = Create(555, KQVector3(5.0f, 5.0f, 0.0f));
    ASSERT_NE(s, nullptr);
    s->SetPlayerControlled(0);
    ASSERT_TRUE(s->IsLocalPlayerControlled());
    SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);
    const auto along = [&] { return s->GetShotOrientation().Rotate(KQVector3(1.0f, 0.0f, 0.0f)); };
    const auto expectNear = [](const KQVector3& a, const KQVector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    };
    expectNear(along(), s->GetLookDirection());

    // The view's aim assistance finds an enemy 12 m ahead of its leader.
    AwarenessMgr awareness;
    simulation_test::AimLeader leader;
    simulation_test::AimTarget target;
    simulation_test::AimWorld aim;
    aim.target = &target;
    simulation_test::SeeEnemyAt(awareness, target, 12.0f);
    ISimCameraLeader* previous = camera->GetLeader();
    camera->SetLeader(&leader);
    camera->SetAimWorld(&aim, &awareness);
    camera->FindAimTarget();
    camera->SetLeader(previous);
    camera->SetAimWorld(nullptr, nullptr);
    ASSERT_TRUE(camera->HasAimTarget());
    KQVector3 toPoint = camera->GetAimPoint() - s->GetMuzzlePosition(s->GetCurrentState().GetSelectedItem());
    toPoint.Normalize();
    expectNear(along(), toPoint);
}

// While the player's soldier mans a gun his view's HUD shows the gun's reticule; leaving it
// (or another soldier to follow) shows the soldier's own again.
TEST_F(SoldierInSimulationTest, TheHUDShowsTheMannedGunsReticuleUntilTheSoldierLeavesIt) {
    SimHuman* s = Create(560, KQVector3(5.0f, 5.0f, 0.0f));
    ASSERT_NE(s, nullptr);
    s->SetPlayerControlled(0);
    state_.PlayerAt(0).mAvatarID = 560;
    s->GetReticule().AddInaccuracy(300.0f);
    SimCamera* camera = sim_->GetSimCamera(0);
    ASSERT_NE(camera, nullptr);
    camera->SetView(SimCamera::kCameraMode_FirstPerson);
    const auto show = [&] {
        Frame();
        sim_->CameraDraw();
        return camera->GetHUD();
    };
    human_test::FakeGun gun;
    gun.mAccuracy = 0.625f;
    gun.mSteady = true;
    s->SetStationaryGun(&gun);
    VokViewHUD hud = show();
    ASSERT_TRUE(hud.mReticuleShown);
    EXPECT_FLOAT_EQ(hud.mAccuracy, 0.625f);
    EXPECT_TRUE(hud.mReticuleSteady);
    gun.mSteady = false;
    gun.mAccuracy = 0.25f;
    hud = show();
    EXPECT_FLOAT_EQ(hud.mAccuracy, 0.25f) << "read afresh each frame";
    EXPECT_FALSE(hud.mReticuleSteady);

    s->SetStationaryGun(nullptr);
    hud = show();
    EXPECT_EQ(camera->GetMannedGun(), nullptr);
    EXPECT_FLOAT_EQ(hud.mAccuracy, s->GetReticule().GetAccuracyFraction());
    EXPECT_GT(hud.mAccuracy, 0.0f);
    EXPECT_EQ(hud.mReticuleSteady, s->GetReticule().IsSteady());

    // A camera whose player has no soldier shows no gun's reticule.
    s->SetStationaryGun(&gun);
    state_.PlayerAt(0).mAvatarID = 999;
    hud = show();
    EXPECT_EQ(camera->GetMannedGun(), nullptr);
    EXPECT_FALSE(hud.mReticuleShown);
    s->SetStationaryGun(nullptr);
}

}  // namespace
