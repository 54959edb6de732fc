// Sound propagation: the distance law and its limits, the obstruction steps, which soldiers
// are told of a shot, and the per-sound update for the nearest local player.
#include <gtest/gtest.h>

#include <cmath>

#include "AwarenessFakes.h"
#include "world/awareness/AwarenessMgr.h"
#include "world/awareness/SoundPropagationManager.h"

using tavrin::test::FakeAwarenessWorld;

namespace {

const KQVector3 kOrigin(0.0f, 0.0f, 0.0f);

// With kOrigin as the other end, the argument is the distance itself, so the numbers in the tests
// can be read directly as distances.
KQVector3 AlongX(float d) { return KQVector3(d, 0.0f, 0.0f); }

}  // namespace

TEST(SoundPropagation, DistanceLawLevelsAndLimits) {
    FakeAwarenessWorld world;
    SoundPropagationManager spm;
    spm.SetWorld(&world);
    const SoundPropagationRange& shot = spm.GetRange(0);

    EXPECT_EQ(SoundPropagationManager::DistanceAttenuation(10.0f, shot), 1397);
    float level = -1.0f;
    // ComputeLevel returns true for an inaudible sound and false once it has written a level,
    // hence ASSERT_FALSE on the audible cases. At 10 the roll-off is 1397, and 95 of those units
    // make one level point: 1397 / 95 = 14.71, taken from 100.
    ASSERT_FALSE(spm.ComputeLevel(kOrigin, AlongX(10.0f), shot, level));
    EXPECT_NEAR(level, 100.0f - 1397.0f / 95.0f, 1e-4f);
    EXPECT_NEAR(level, 85.29f, 0.01f);

    // At or below the minimum there is no roll-off.
    ASSERT_FALSE(spm.ComputeLevel(kOrigin, AlongX(2.0f), shot, level));
    EXPECT_FLOAT_EQ(level, 100.0f);
    EXPECT_NEAR(spm.GetAttenuation(kOrigin, AlongX(1.0f)), std::pow(10.0f, -2.5f), 1e-5f);

    // Exactly at the maximum the sound is inaudible and the level is left alone.
    level = -1.0f;
    // The limit is inclusive. DistanceAttenuation still gives a finite 6400 at 15, so a caller has
    // to go by the return value here and not by the size of the roll-off.
    EXPECT_TRUE(spm.ComputeLevel(kOrigin, AlongX(15.0f), shot, level));
    EXPECT_EQ(level, -1.0f);
    EXPECT_EQ(SoundPropagationManager::DistanceAttenuation(15.0f, shot), 6400);
    EXPECT_EQ(spm.GetAttenuation(kOrigin, AlongX(20.0f)), 0.0f);

    // A class outside 0-3 takes the nearest one.
    EXPECT_EQ(&spm.GetRange(-5), &spm.GetRange(0));
    // Comparing addresses shows that the very same range object comes back, not merely one with
    // equal numbers.
    EXPECT_EQ(&spm.GetRange(9), &spm.GetRange(3));
}

TEST(SoundPropagation, ObstructionGrowsInStepsWithDistance) {
    FakeAwarenessWorld world;
    SoundPropagationManager spm;
    spm.SetWorld(&world);
    // With each ray blocked, distance alone decides the obstruction. The cases straddle both
    // limits, and a limit belongs to the nearer step: 70 still gives 150 and 200 still gives 300.
    world.blocker = [](const KQVector3&, const KQVector3&) { return true; };
    struct Case {
        float distance;
        std::int32_t obstruction;
    } cases[] = {{70.0f, 150}, {70.5f, 300}, {200.0f, 300}, {200.5f, 600}};
    for (const Case& c : cases) {
        SoundPropagationCost cost;
        spm.ObstructionCast(kOrigin, AlongX(c.distance), c.distance, cost);
        EXPECT_EQ(cost.mObstruction, c.obstruction) << c.distance;
        // The same amount is held twice with opposite signs, positive in the cost and negative in
        // its mSource, so the two cannot be swapped.
        EXPECT_EQ(cost.mSource.mObstruction, -c.obstruction) << c.distance;
        EXPECT_EQ(world.lastMask, SoundPropagationManager::kObstructionMask);
    }
    // A zero distance casts nothing.
    const std::uint32_t rays = world.rays;
    SoundPropagationCost cost;
    spm.ObstructionCast(kOrigin, kOrigin, 0.0f, cost);
    EXPECT_EQ(cost.mObstruction, 0);
    EXPECT_EQ(world.rays, rays);

    // 600 mB costs 6.32 level points.
    const SoundPropagationRange& loud = spm.GetRange(3);
    float blocked = 0.0f, free = 0.0f;
    // 300 lies past the 200 limit, so the full 600 applies. Both calls use the same distance and
    // range, so the roll-off cancels in the subtraction and the obstruction alone is left.
    ASSERT_FALSE(spm.ComputeLevel(kOrigin, AlongX(300.0f), loud, blocked));
    world.blocker = nullptr;
    ASSERT_FALSE(spm.ComputeLevel(kOrigin, AlongX(300.0f), loud, free));
    EXPECT_NEAR(free - blocked, 600.0f / 95.0f, 1e-3f);
}

TEST(SoundPropagation, AShotIsToldOnlyToAwareEnemySoldiersAboveTheirThreshold) {
    FakeAwarenessWorld world;
    auto& shooter = world.Add(1, kOrigin, 1);
    // Each listener that must stay silent fails one condition: this one shares the shooter's side,
    // the next is a vehicle and not human, one has a threshold of 99, and one is not aware. The
    // remaining enemy passes them all.
    auto& friendSoldier = world.Add(2, AlongX(5.0f), 1);
    auto& vehicle = world.Add(3, AlongX(5.0f), 2);
    vehicle.human = false;
    vehicle.vehicle = true;
    auto& enemy = world.Add(4, AlongX(6.0f), 2);
    auto& deafEnemy = world.Add(5, AlongX(6.0f), 2);
    deafEnemy.hearingThreshold = 99.0f;
    auto& unaware = world.Add(6, AlongX(6.0f), 2);
    unaware.aware = false;
    AwarenessMgr mgr;
    mgr.SetWorld(&world);
    mgr.EnsureInitialized();

    mgr.OnControllerFiredWeapon(0, &shooter);
    for (auto* silent : {&shooter, &friendSoldier, &vehicle, &deafEnemy, &unaware})
        EXPECT_EQ(mgr.GetFirstHeard(silent), nullptr) << silent->id;
    const AwarenessEntry* heard = mgr.GetFirstHeard(&enemy);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->GetKind(), kAwareKind_WeaponFire);
    EXPECT_EQ(heard->GetTargetID(), 1);
    EXPECT_LT(heard->GetKey(), 0);
    // The shot raised the listener's threshold to 3 below its level: a quieter shot from
    // farther away is masked.
    EXPECT_NEAR(enemy.hearingThreshold, heard->GetValue() - 3.0f, 1e-4f);
    // From -8 the shooter is 14 away from the enemy at 6, where the first shot came from 6 away.
    // The raised threshold carries over between shots, so the second one must add no entry after
    // the first.
    shooter.position = AlongX(-8.0f);
    mgr.OnControllerFiredWeapon(0, &shooter);
    EXPECT_EQ(heard->GetNext(kALTHeard), nullptr);
}

TEST(SoundPropagation, UpdateSourceCullsAndPicksTheNearestListener) {
    FakeAwarenessWorld world;
    SoundPropagationManager spm;
    spm.SetWorld(&world);
    SoundPropagationParms parms;
    parms.mFlags = SoundPropagationParms::kFlag_Full;
    parms.mPosition = kOrigin;

    world.listeners = {AlongX(40.0f)};
    spm.UpdateSource(parms);
    EXPECT_EQ(parms.mCulled, 1);
    EXPECT_FLOAT_EQ(parms.mDistance, 40.0f);

    world.listeners = {AlongX(10.0f)};
    spm.UpdateSource(parms);
    EXPECT_EQ(parms.mCulled, 0);
    // The stored attenuation is the distance law negated. No blocker is set yet, so no obstruction
    // is mixed in.
    EXPECT_EQ(parms.mAttenuation, -SoundPropagationManager::DistanceAttenuation(10.0f, parms.mRange));

    // Split screen: equal distances go to the first player; a strictly nearer one wins.
    world.activeLocalPlayers = 2;
    // Only rays ending at a positive y are blocked. The listener on the y axis therefore carries
    // an extra -150 and the one on the x axis does not, which reveals who was picked even at equal
    // distances.
    world.blocker = [](const KQVector3&, const KQVector3& to) { return to.y > 0.0f; };
    world.listeners = {KQVector3(0.0f, 10.0f, 0.0f), AlongX(10.0f)};
    spm.UpdateSource(parms);
    const std::int16_t firstWins = parms.mAttenuation;
    world.listeners = {AlongX(10.0f), KQVector3(0.0f, 10.0f, 0.0f)};
    spm.UpdateSource(parms);
    EXPECT_EQ(firstWins - parms.mAttenuation, -150);
    world.listeners = {KQVector3(0.0f, 10.0f, 0.0f), AlongX(9.0f)};
    spm.UpdateSource(parms);
    EXPECT_EQ(parms.mAttenuation, -SoundPropagationManager::DistanceAttenuation(9.0f, parms.mRange));

    // Taking over the reverb block leaves the attenuation alone.
    parms.mFlags = SoundPropagationParms::kFlag_TakeI3DL2;
    // 7 is a marker that the negated law would not produce, so finding it afterwards shows the
    // field was not written. The blocker from above is still set, which gives the -150 in mSource.
    parms.mAttenuation = 7;
    world.listeners = {KQVector3(0.0f, 10.0f, 0.0f)};
    world.activeLocalPlayers = 1;
    spm.UpdateSource(parms);
    EXPECT_EQ(parms.mSource.mObstruction, -150);
    EXPECT_EQ(parms.mAttenuation, 7);
}
