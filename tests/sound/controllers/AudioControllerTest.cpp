// The audio controllers' own behaviour without a sound manager: the ground vehicle's engine
// positions, explosion and destruction, and what the soldier's and the gun's controllers keep.
#include <gtest/gtest.h>

#include "data/equipment/GunFile.h"
#include "sound/controllers/SimGunAudioController.h"
#include "sound/controllers/SimHumanAudioController.h"
#include "sound/controllers/SimVehicleAudioController.h"
#include "support/AssertRecorder.h"

namespace {

// Compares the three components separately, so a failure names the one that is off. The reported
// line is the one in here and not the caller's.
void ExpectPoint(const KQVector3& p, float x, float y, float z) {
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

// Takes one vehicle controller through its life: an engine update, an explosion, destruction and
// reuse. No sound manager is present, so what it played is read from its own record.
TEST(VehicleAudioController, TheEngineIsHeardAboveTheVehicleUntilItIsDestroyed) {
    SimTrVehicleAudioController tank;
    tank.UpdateEngineSound(KQVector3(10.0f, 20.0f, 3.0f), KQVector3(9.0f, 20.0f, 3.5f), KQVector3(2.0f, 0.0f, 0.0f),
                           0.75f);
    // The sound position is the vehicle's with 1 added to the height, 3 + 1 = 4, while the engine
    // position is kept exactly as given.
    ExpectPoint(tank.GetSoundPosition(), 10.0f, 20.0f, 4.0f);
    ExpectPoint(tank.GetEnginePosition(), 9.0f, 20.0f, 3.5f);
    ExpectPoint(tank.GetVelocity(), 2.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(tank.GetGas(), 0.75f);

    tank.PlayExplosionSound();
    ASSERT_EQ(tank.GetPlayedSoundCount(), 1u);
    EXPECT_EQ(tank.GetPlayedSound(0).mSoundID, SimVehicleAudioController::kExplosionSound);
    // The explosion is placed at the raised sound position, not at the engine's.
    ExpectPoint(tank.GetPlayedSound(0).mPosition, 10.0f, 20.0f, 4.0f);

    tank.PlayDestroyedSounds();
    // The second call must add nothing: destruction is reported once. Its sound stands at index 1
    // because the explosion took index 0.
    tank.PlayDestroyedSounds();
    EXPECT_TRUE(tank.IsDestroyed());
    EXPECT_EQ(tank.CountPlayed(SimVehicleAudioController::kDestroyedSound), 1u);
    EXPECT_FLOAT_EQ(tank.GetPlayedSound(1).mDelay, SimVehicleAudioController::kDestroyedSoundDelay);

    // A wreck's engine takes no more updates.
    tank.UpdateEngineSound(KQVector3(50.0f, 0.0f, 0.0f), KQVector3(), KQVector3(), 1.0f);
    EXPECT_EQ(tank.GetEngineUpdateCount(), 1u);
    ExpectPoint(tank.GetSoundPosition(), 10.0f, 20.0f, 4.0f);

    // A controller taken again from its pool is new.
    tank.Reset();
    EXPECT_FALSE(tank.IsDestroyed());
    EXPECT_EQ(tank.GetPlayedSoundCount(), 0u);
    EXPECT_EQ(tank.GetKind(), KQAudioController::kKind_SimTrVehicle);
}

// StartFiring hands the weapon its option, position and local player flag. A later SetPosition on
// the controller reaches the weapon too, so the sound moves with it.
TEST(GunAudioController, TheFiringSoundsFollowTheMuzzle) {
    SelectiveOption option;
    SimGunAudioController gun;
    gun.StartFiring(&option, KQVector3(1.0f, 2.0f, 3.0f), true, 0);
    gun.SetPosition(KQVector3(4.0f, 5.0f, 6.0f));
    EXPECT_TRUE(gun.GetWeapon().IsFiring());
    EXPECT_TRUE(gun.GetWeapon().IsLocalPlayer());
    // The option is kept by address, so it has to outlive the firing.
    EXPECT_EQ(gun.GetWeapon().GetOption(), &option);
    ExpectPoint(gun.GetWeapon().GetPosition(), 4.0f, 5.0f, 6.0f);
    gun.StopFiring(0);
    EXPECT_FALSE(gun.GetWeapon().IsFiring());
}

// Only the first OnKilled counts. The second differs in both arguments, so the values 42 and true
// show that neither was overwritten.
TEST(HumanAudioController, KeepsTheFirstReportOfADeathAndAnswersSilence) {
    SimHumanAudioController soldier;
    EXPECT_EQ(soldier.GetKillerID(), SimHumanAudioController::kNoKiller);
    soldier.OnKilled(true, 42);
    soldier.OnKilled(false, 7);
    EXPECT_TRUE(soldier.IsKilled());
    EXPECT_TRUE(soldier.IsKilledByTeammate());
    EXPECT_EQ(soldier.GetKillerID(), 42);
    // Without a sound manager the soldier is silent, at level 0, and yet ready for a voice cue, so
    // nothing waits on speech that will not come.
    EXPECT_FALSE(soldier.IsSpeaking());
    EXPECT_FLOAT_EQ(soldier.GetSpeechLevel(), 0.0f);
    EXPECT_TRUE(soldier.IsVoiceCueReady());
    EXPECT_FALSE(soldier.IsTalking());
}

// The gun serves neither call. Each asserts once, the query still returns a usable false, and no
// sound enters the record.
TEST(AudioController, AnOperationAKindDoesNotServeIsAnAssertion) {
    tavrin::test::AssertRecorder asserts;
    SimGunAudioController gun;
    gun.PlayDestroyedSounds();
    EXPECT_FALSE(gun.IsTalking());
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_EQ(gun.GetPlayedSoundCount(), 0u);
}

// The count goes on past the record's size while only the latest sounds are kept. With N as that
// size, N + 2 explosions and one destruction give a count of N + 3, but the record holds N - 1
// explosions and then the destruction at index N - 1.
TEST(AudioController, ThePlayedRecordKeepsTheLastSoundsOldestFirst) {
    SimWhVehicleAudioController truck;
    for (std::uint32_t i = 0; i < KQAudioController::kPlayedSoundRecord + 2; ++i) truck.PlayExplosionSound();
    truck.PlayDestroyedSounds();
    EXPECT_EQ(truck.GetPlayedSoundCount(), KQAudioController::kPlayedSoundRecord + 3);
    EXPECT_EQ(truck.GetPlayedSound(KQAudioController::kPlayedSoundRecord - 1).mSoundID,
              SimVehicleAudioController::kDestroyedSound);
    EXPECT_EQ(truck.CountPlayed(SimVehicleAudioController::kExplosionSound), KQAudioController::kPlayedSoundRecord - 1);
    // An index past the record gives an entry with sound -1, although the count is higher than
    // that index.
    EXPECT_EQ(truck.GetPlayedSound(KQAudioController::kPlayedSoundRecord).mSoundID, -1);
}

}  // namespace
