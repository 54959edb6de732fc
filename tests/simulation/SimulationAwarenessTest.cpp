// The awareness run by the simulation manager: soldiers of the registry see and hear one
// another through the manager's list, clock and scene ray; a shot, a bullet passing and an
// explosion reach the enemy's image; a positioned sound is rated for the local player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/classes/IKQClassUtils.h"
#include "simulation/AwarenessFixture.h"
#include "simulation/VokSimulationMgr.h"
#include "support/AssertRecorder.h"
#include "sound/SoundPropagation.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/scene/SimScene.h"

namespace simulation_test {
namespace {

class SimulationAwarenessTest : public AwarenessWorldTest {};

TEST_F(SimulationAwarenessTest, EnemiesInTheOpenSeeEachOtherAndAWallHidesAStillOne) {
    tavrin::test::AssertRecorder asserts;
    AwareSoldier* a = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, KQVector3(1.0f, 0.0f, 0.0f));
    AwareSoldier* b = Soldier(2, KQVector3(8.0f, 0.0f, 0.0f), 2, KQVector3(-1.0f, 0.0f, 0.0f));
    // Beyond the wall at x = 10, standing still, 14 m away: out of sight and of hearing.
    AwareSoldier* c = Soldier(3, KQVector3(14.0f, 0.0f, 0.0f), 2, KQVector3(-1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(a && b && c);
    // The awareness walks the manager's list and stops before its end marker.
    std::vector<std::uint32_t> walked;
    for (const IAwarenessUnit* u = sim_->GetFirstAwarenessUnit(); u; u = u->GetNextAwarenessUnit())
        walked.push_back(u->GetGameObjectID());
    EXPECT_EQ(walked, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(sim_->FindAwarenessUnit(2), b);
    EXPECT_EQ(sim_->FindAwarenessUnit(99), nullptr);
    Run(0.7f);
    ASSERT_TRUE(awareness_->IsInitialized()) << "the first frame made an image for each soldier";
    EXPECT_EQ(awareness_->GetBrainArraySize(), 3);
    const AwarenessEntry* aSeesB = Entry(a, b);
    ASSERT_NE(aSeesB, nullptr);
    EXPECT_EQ(aSeesB->GetState(), static_cast<std::uint32_t>(kAwareState_Seen));
    ASSERT_NE(Entry(b, a), nullptr);
    EXPECT_EQ(Entry(b, a)->GetState(), static_cast<std::uint32_t>(kAwareState_Seen));
    EXPECT_EQ(Entry(a, c), nullptr) << "a still soldier behind the wall is neither seen nor heard";
    EXPECT_EQ(Entry(b, c), nullptr) << "its own team-mate is no enemy to see";
    EXPECT_GT(awareness_->GetSightRayCount(), 0u);
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{});
}

TEST_F(SimulationAwarenessTest, ASpottedThreatIsOneTheTeamSensesNow) {
    AwareSoldier* a = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, KQVector3(1.0f, 0.0f, 0.0f));
    AwareSoldier* b = Soldier(2, KQVector3(8.0f, 0.0f, 0.0f), 2, KQVector3(-1.0f, 0.0f, 0.0f));
    AwareSoldier* c = Soldier(3, KQVector3(14.0f, 0.0f, 0.0f), 2, KQVector3(-1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(a && b && c);
    Run(0.7f);
    ASSERT_NE(Entry(a, b), nullptr);
    KQVector3 where(0.0f, 0.0f, 0.0f);
    float time = -1.0f;
    EXPECT_EQ(sim_->FindSpottedThreat(b, 1, where, time), 1) << "team 1 sees b now";
    EXPECT_FLOAT_EQ(where.x, 8.0f);
    EXPECT_EQ(sim_->FindSpottedThreat(c, 1, where, time), 0) << "nobody of team 1 knows of c behind the wall";
    EXPECT_EQ(sim_->FindSpottedThreat(b, 2, where, time), 0) << "its own team holds no entry of it";
}

TEST_F(SimulationAwarenessTest, ARunningEnemyBehindTheWallIsHeardAndTheShotReachesOnlyEnemies) {
    tavrin::test::AssertRecorder asserts;
    AwareSoldier* a = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, KQVector3(1.0f, 0.0f, 0.0f));
    AwareSoldier* mate = Soldier(2, KQVector3(0.0f, 3.0f, 0.0f), 1, KQVector3(1.0f, 0.0f, 0.0f));
    AwareSoldier* c = Soldier(3, KQVector3(14.0f, 0.0f, 0.0f), 2, KQVector3(-1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(a && mate && c);
    c->mRunning = true;
    Run(0.7f);
    const AwarenessEntry* heard = Entry(a, c);
    ASSERT_NE(heard, nullptr) << "a runner is heard within 20 m through the wall";
    EXPECT_EQ(heard->GetState(), static_cast<std::uint32_t>(kAwareState_Noticed));

    // c fires: its enemies get a weapon-fire sound, its own side nothing.
    sim_->NotifyFiredWeapon(c, 0);
    const AwarenessEntry* shot = awareness_->GetFirstHeard(a);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->GetKind(), static_cast<std::uint32_t>(kAwareKind_WeaponFire));
    EXPECT_EQ(shot->GetTargetID(), 3);
    EXPECT_GT(a->GetHearingThreshold(), VokSimController::kHearingFloor) << "the shot masks quieter sounds";
    EXPECT_EQ(awareness_->GetFirstHeard(c), nullptr);

    // The team-mate heard the shot too; a bullet passing and an explosion follow, oldest first.
    sim_->NotifyBulletPass(mate, c, c->GetViewPosition());
    sim_->NotifyExplosion(mate, c, KQVector3(2.0f, 2.0f, 0.0f), true);
    std::vector<std::uint32_t> kinds;
    for (const AwarenessEntry* e = awareness_->GetFirstHeard(mate); e; e = e->GetNext(kALTHeard))
        kinds.push_back(e->GetKind());
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{kAwareKind_WeaponFire, kAwareKind_BulletPass, kAwareKind_Explosive}));

    // The sounds fade after two seconds and the threshold decays back to its floor.
    Run(2.5f);
    EXPECT_EQ(awareness_->GetFirstHeard(mate), nullptr);
    EXPECT_FLOAT_EQ(a->GetHearingThreshold(), VokSimController::kHearingFloor);
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{});
}

TEST_F(SimulationAwarenessTest, ASoldierJoiningLaterGetsTheImageOfItsNumber) {
    tavrin::test::AssertRecorder asserts;
    AwareSoldier* a = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, KQVector3(1.0f, 0.0f, 0.0f));
    AwareSoldier* b = Soldier(2, KQVector3(8.0f, 0.0f, 0.0f), 2, KQVector3(-1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(a && b);
    Run(0.1f);
    ASSERT_EQ(awareness_->GetBrainArraySize(), 2);
    AwareSoldier* late = Soldier(3, KQVector3(4.0f, 4.0f, 0.0f), 2, KQVector3(0.0f, -1.0f, 0.0f));
    ASSERT_NE(late, nullptr);
    late->SetAwarenessIndex(2);
    // A number past the listed objects is refused.
    AwareSoldier* wild = Soldier(4, KQVector3(4.0f, -4.0f, 0.0f), 2, KQVector3(0.0f, 1.0f, 0.0f));
    ASSERT_NE(wild, nullptr);
    wild->SetAwarenessIndex(500);
    wild->mLook = KQVector3(-1.0f, 1.0f, 0.0f) / std::sqrt(2.0f);  // straight at a: it would see it
    Run(0.7f);
    EXPECT_EQ(awareness_->GetBrainArraySize(), 3);
    EXPECT_NE(awareness_->GetImage(late), nullptr);
    EXPECT_EQ(awareness_->GetImage(wild), nullptr);
    EXPECT_NE(log_.Text().find("awareness index 500 beyond"), std::string::npos);
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{});
}

TEST_F(SimulationAwarenessTest, NoticesBeforeTheImagesExistAreDropped) {
    tavrin::test::AssertRecorder asserts;
    AwareSoldier* a = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, KQVector3(1.0f, 0.0f, 0.0f));
    AwareSoldier* b = Soldier(2, KQVector3(5.0f, 0.0f, 0.0f), 2, KQVector3(-1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(a && b);
    sim_->NotifyFiredWeapon(b, 0);
    sim_->NotifyBulletPass(a, b, b->GetViewPosition());
    sim_->NotifyExplosion(a, b, KQVector3(0.0f, 0.0f, 0.0f), false);
    // A deletion while the mission loads has nothing to forget.
    Deliver(IDMessage(kMsgID_DeleteGameObject, 2));
    EXPECT_FALSE(awareness_->IsInitialized());
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{});
}

TEST_F(SimulationAwarenessTest, APositionedSoundIsRatedForTheLocalPlayersSoldier) {
    AwareSoldier* a = Soldier(1, KQVector3(0.0f, 0.0f, 0.0f), 1, KQVector3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(a, nullptr);
    state_.PlayerAt(0).mAvatarID = 1;
    SoundPropagationParms parms;
    parms.mFlags = SoundPropagationParms::kFlag_Distance;
    parms.mPosition = a->GetViewPosition() + KQVector3(0.0f, 6.0f, 0.0f);
    sim_->UpdateSoundPropagation(parms);
    EXPECT_EQ(parms.mCulled, 0);
    EXPECT_NEAR(parms.mDistance, 6.0f, 1e-4f);
    EXPECT_LT(parms.mAttenuation, 0) << "beyond the minimum distance the sound is rolled off";
    parms.mPosition = a->GetViewPosition() + KQVector3(0.0f, 41.0f, 0.0f);
    sim_->UpdateSoundPropagation(parms);
    EXPECT_EQ(parms.mCulled, 1) << "beyond the range's 40 m";
    // The simulation manager's interface hands a sound record the same way.
    parms.mPosition = a->GetViewPosition() + KQVector3(0.0f, 6.0f, 0.0f);
    static_cast<IVokSimulationMgr*>(sim_)->PropagateSound(parms);
    EXPECT_EQ(parms.mCulled, 0);
    EXPECT_NEAR(parms.mDistance, 6.0f, 1e-4f);
}

}  // namespace
}  // namespace simulation_test
