// The controllers' sounds on the loopback device: distant combat's bursts, a weapon's fire,
// release cue, mechanism and held emitters, the ground vehicles' and the helicopter's engines
// with their fades and refusals, and a soldier's footsteps, stance, water, brass and speech
// queries.
#include <gtest/gtest.h>

#include <string>

#include "core/debug/KQDebugger.h"
#include "core/math/KQRandom.h"
#include "data/equipment/GunFile.h"
#include "sound/FakeSimObject.h"
#include "sound/SimulationStandIn.h"
#include "sound/SoundWorld.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "sound/controllers/SimHelicopterAudioController.h"
#include "sound/controllers/SimJetAudioController.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/emitters/Emitter.h"
#include "sound/emitters/HeloRotorEmitter.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using sound_test::FakeSimObject;

class ControllerSounds : public sound_test::SoundWorld {
protected:
    void SetUp() override {
        SoundWorld::SetUp();
        // The fades, pauses and hold times below run on game time, so the clock has to be going
        // before a test steps any frames.
        mClock->Unsuspend();
        Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    }
    void TearDown() override {
        // Controllers() reaches the manager through mSound, so the controllers are removed while
        // the base fixture still has its sound manager up.
        Controllers().RemoveAll();
        SoundWorld::TearDown();
    }
    KQAudioControllerMgr& Controllers() { return mSound->GetAudioControllerMgr(); }
    // Frames of the game for `seconds`.
    void Run(float seconds) {
        // Time moves in whole 16 ms frames, so a span is rounded up. Run(2.9f) takes 182 frames,
        // or 2.912 s, and a Run(0.2f) after it adds 13 more for 3.12 s in all. Keep that in mind
        // when testing just before and just after a deadline.
        for (float t = 0.0f; t < seconds; t += 0.016f) Frame(16);
    }
    // The two end offsets differ on purpose, 36 for the plain sound and 72 for the local one, so a
    // release cue shows by its start offset which variant it was cut from.
    static SelectiveOption Automatic(std::int32_t fire, std::int32_t local) {
        SelectiveOption option;
        option.mIsFullAuto = true;
        option.mRoundsPerPull = 3;
        option.mSoundID = fire;
        option.mCompanionSoundID = local;
        option.mTailSoundID = 640;
        option.mStartOffset = 0;
        option.mCompanionStartOffset = 0;
        option.mEndOffset = 36;
        option.mCompanionEndOffset = 72;
        return option;
    }
    // New one-shots are appended, so after a call that starts one, the entry at OneShots() - 1 is
    // the newest. The tests take the count before a call and compare it after.
    std::uint32_t OneShots() { return mSound->GetOneShotEmitters().GetCount(); }

    sound_test::SimulationStandIn mSim;
};

// --- Distant combat

TEST(PeriodicCombat, TheBurstTableAndTheSoundSetsKeepTheirBounds) {
    // The rows sit on both sides of each step in the table. Of the values 0 to 99, thirty give one
    // shot, forty give two, twenty-five give three and five give four; only those below 15 use the
    // first set.
    const struct {
        std::int32_t r, shots;
        bool firstSet;
    } cases[] = {{0, 1, true},   {14, 1, true},   {15, 1, false}, {29, 1, false}, {30, 2, false},
                 {69, 2, false}, {70, 3, false}, {94, 3, false}, {95, 4, false}, {99, 4, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PeriodicCombatController::BurstFor(c.r).mShots, c.shots) << c.r;
        EXPECT_EQ(PeriodicCombatController::BurstFor(c.r).mFirstSet, c.firstSet) << c.r;
    }
    // Lowest and highest sound id of each set, both inclusive. The fixed seed makes the forty
    // draws per set repeat from run to run.
    const std::int32_t bounds[5][2] = {{66, 73}, {74, 79}, {80, 88}, {388, 405}, {89, 92}};
    KQRandom random;
    random.Seed(3);
    for (std::int32_t set = 0; set < 5; ++set) {
        for (int draw = 0; draw < 40; ++draw) {
            const std::int32_t id = PeriodicCombatController::PickSound(set, random);
            EXPECT_GE(id, bounds[set][0]) << set;
            EXPECT_LE(id, bounds[set][1]) << set;
        }
    }
    // Set 5 is one past the last row. The recorder has to be in place before the call so that the
    // assertion is counted; the caller gets -1 as its sign that there is no sound.
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(PeriodicCombatController::PickSound(5, random), -1);
    EXPECT_EQ(asserts.Count(), 1u);
    PeriodicCombatController combat;
    // The configured volume is the base for the burst's sounds, in hundredths of a decibel. Id 390
    // lies in the set 388 to 405, which takes a further 1200 off: -500 - 1200 = -1700. Id 80
    // belongs to another set and keeps -500.
    combat.Configure(10.0f, 20.0f, nullptr, 0, -500);
    EXPECT_EQ(combat.VolumeFor(390), -1700) << "the heavy set 12 dB below";
    EXPECT_EQ(combat.VolumeFor(80), -500);
}

TEST_F(ControllerSounds, DistantCombatPausesThenFiresABurstFromOneOfItsPoints) {
    const KQVector3 points[2] = {KQVector3(100.0f, 0.0f, 0.0f), KQVector3(0.0f, 100.0f, 0.0f)};
    PeriodicCombatController* combat = Controllers().CreatePeriodicCombatController();
    ASSERT_NE(combat, nullptr);
    combat->Configure(1.0f, 2.0f, points, 2, 0);
    Frame(16);
    // The pause is drawn between 1 and 2 s, but the frame just run may already have taken its
    // 0.016 s off, hence the 0.02 allowance on the lower bound only.
    EXPECT_GE(combat->GetPauseTimer(), 1.0f - 0.02f);
    EXPECT_LE(combat->GetPauseTimer(), 2.0f);
    const std::uint32_t before = OneShots();
    // The loop stops on the very frame in which the timer goes below zero, so the checks that
    // follow see the burst with just its first shot fired. 200 frames are 3.2 s, more than the
    // longest pause of 2 s.
    for (int frame = 0; frame < 200 && combat->GetPauseTimer() >= 0.0f; ++frame) Frame(16);
    ASSERT_LT(combat->GetPauseTimer(), 0.0f) << "the pause ran out";
    EXPECT_GE(combat->GetShotCount(), 1);
    EXPECT_EQ(combat->GetNextShot(), 1);
    EXPECT_GT(OneShots(), before) << "the first shot plays";
    EXPECT_TRUE(combat->GetSource().x == 100.0f || combat->GetSource().y == 100.0f);
    EXPECT_GT(combat->GetShotTimer(), 0.0f);

    // An entry without points fires nothing.
    PeriodicCombatController* empty = Controllers().CreatePeriodicCombatController();
    // Equal bounds fix the pause at 0.1 s, so the half second that follows outlasts it several
    // times over. The controller stays alive and keeps a shot count of zero.
    empty->Configure(0.1f, 0.1f, nullptr, 0, 0);
    Run(0.5f);
    EXPECT_EQ(empty->GetShotCount(), 0);
    EXPECT_FALSE(empty->IsDone());
}

// --- Weapons

TEST_F(ControllerSounds, ALocalFullAutoBurstIsTwoDFadesOnItsStopAndPlaysItsCue) {
    FakeSimObject object(30, FakeSimObject::kGun);
    // Attach picks the controller class from the object's kind and, for vehicles, its type: here 1
    // gives the wheeled one, 2 the tracked one, 5 the helicopter and 6 the jet. The cast is
    // unchecked, so it has to match what the object was built with.
    auto* gun = static_cast<SimGunAudioController*>(Controllers().Attach(&object));
    ASSERT_NE(gun, nullptr);
    const SelectiveOption option = Automatic(600, 601);
    gun->StartFiring(&option, KQVector3(5.0f, 0.0f, 0.0f), true, 0);
    const AudioControllerWeapon& weapon = gun->GetWeapon();
    Emitter* fire = weapon.GetFireEmitter();
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->GetSoundID(), 601) << "the local player's variant";
    EXPECT_EQ(fire->GetEmitterParams().mVoiceType, 0u);
    EXPECT_EQ(fire->GetEmitterParams().mFlags, 0x24u);
    EXPECT_EQ(fire->GetVolume(), -400);
    EXPECT_TRUE(fire->GetPlayParams().mNoHeadroom);
    EXPECT_TRUE(fire->IsLooping());
    EXPECT_EQ(weapon.GetMechanismEmitter(), nullptr);

    Frame(16);
    // Counted after the frame and right before the stop, so that the release cue alone can account
    // for the rise by one.
    const std::uint32_t before = OneShots();
    gun->StopFiring(0);
    EXPECT_TRUE(fire->IsFadingOut());
    // The stop does not cut the loop but fades it over 0.05 s. No frame has run since, so the
    // whole fade is still left.
    EXPECT_FLOAT_EQ(fire->GetFadeRemaining(), 0.05f);
    EXPECT_EQ(OneShots(), before + 1) << "the release cue";
    const Emitter* cue = mSound->GetOneShotEmitters().GetAt(OneShots() - 1);
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(cue->GetSoundID(), 601);
    // The cue is the firing sound itself, entered at its end offset. The burst was local, so it is
    // the companion's 72 and not the plain sound's 36.
    EXPECT_EQ(cue->GetEmitterParams().mStartOffset, 72u);
    EXPECT_EQ(cue->GetVolume(), -300);

    // Within 5 s the next burst reuses the emitters; after 5 s they are given back.
    Run(1.0f);
    gun->StartFiring(&option, KQVector3(5.0f, 0.0f, 0.0f), true, 0);
    // Comparing with the pointer taken before the first stop proves that the same emitter is used
    // again, not merely one with the same sound.
    EXPECT_EQ(weapon.GetFireEmitter(), fire);
    gun->StopFiring(0);
    Run(5.2f);
    EXPECT_EQ(weapon.GetFireEmitter(), nullptr);
    EXPECT_FALSE(weapon.IsFiring());
}

TEST_F(ControllerSounds, ASingleShotHasNoCueAndTheMechanismComesWithItsFire) {
    FakeSimObject object(31, FakeSimObject::kGun);
    auto* gun = static_cast<SimGunAudioController*>(Controllers().Attach(&object));
    ASSERT_NE(gun, nullptr);
    // Both ids are the same, so the sound does not depend on who fires. Clearing the full-auto
    // flag is what makes the emitter play once and the release silent.
    SelectiveOption single = Automatic(643, 643);
    single.mIsFullAuto = false;
    gun->StartFiring(&single, KQVector3(20.0f, 0.0f, 0.0f), false, 0);
    const AudioControllerWeapon& weapon = gun->GetWeapon();
    ASSERT_NE(weapon.GetFireEmitter(), nullptr);
    EXPECT_EQ(weapon.GetFireEmitter()->GetEmitterParams().mVoiceType, 3u) << "positioned";
    EXPECT_FALSE(weapon.GetFireEmitter()->IsLooping());
    const Emitter* mechanism = weapon.GetMechanismEmitter();
    ASSERT_NE(mechanism, nullptr);
    EXPECT_EQ(mechanism->GetSoundID(), 529);
    EXPECT_EQ(mechanism->GetEmitterParams().mFlags, 0x02u);
    EXPECT_EQ(mechanism->GetEmitterParams().mPropagationFlags, 1u);
    const std::uint32_t before = OneShots();
    gun->StopFiring(0);
    EXPECT_EQ(OneShots(), before);
    EXPECT_FALSE(weapon.GetFireEmitter()->IsFadingOut());
    // A second start while firing, or for another key, changes nothing.
    tavrin::test::AssertRecorder asserts;
    // The weapon was stopped, so the first of these two starts is accepted and raises the count
    // from 1 to 2. The second finds it firing and asserts, leaving the count at 2.
    gun->StartFiring(&single, KQVector3(), false, 0);
    gun->StartFiring(&single, KQVector3(), false, 0);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(weapon.GetStartCount(), 2u);
}

// --- Vehicles

TEST_F(ControllerSounds, ATankEnabledBeforeItsPositionStartsAtTheNextUpdateAndRefusesWhileFading) {
    FakeSimObject object(40, FakeSimObject::kVehicle, 2);
    auto* tank = static_cast<SimTrVehicleAudioController*>(Controllers().Attach(&object));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->GetSoundSetIndex(), 0);
    EXPECT_EQ(tank->GetMixinTarget(), nullptr) << "the tracked engine waits for its message";
    // No engine update has given a position yet, so the request is only remembered. The next frame
    // starts the engine, still with the 2 s fade-in asked for here.
    tank->Enable(2.0f);
    EXPECT_TRUE(tank->IsStartPending());
    Frame(16);
    ASSERT_NE(tank->GetMainEmitter(), nullptr);
    EXPECT_EQ(tank->GetMainSound(), 521);
    EXPECT_EQ(tank->GetMainEmitter()->GetEmitterParams().mFlags, 0x100u) << "panned by hand";
    EXPECT_TRUE(tank->GetMainEmitter()->IsFadingIn());
    EXPECT_TRUE(tank->IsFadingIn());
    {
        tavrin::test::ChannelCapture lines(0);
        // A controller in the middle of a fade refuses a new Enable and reports it on the debug
        // channel. The inner scope limits the capture to this one call.
        tank->Enable(0.0f);
        EXPECT_NE(lines.Text().find("^^^KQA WHEELED VEH: UNABLE TO ENABLE CONTROLLER"), std::string::npos);
    }
    Run(2.1f);
    EXPECT_FALSE(tank->IsBusy());

    // Off at once, on, off with a fade that lets it go when it ends, and a refusal after.
    tank->Disable(0.05f);
    EXPECT_EQ(tank->GetMainEmitter(), nullptr);
    EXPECT_EQ(tank->GetMixinTarget(), nullptr);
    tank->UpdateEngineSound(KQVector3(30.0f, 0.0f, 0.0f), KQVector3(29.0f, 0.0f, 0.0f), KQVector3(), 0.0f);
    tank->Enable(0.0f);
    ASSERT_NE(tank->GetMainEmitter(), nullptr) << "a vehicle with a position starts at once";
    tank->Disable(3.0f);
    EXPECT_TRUE(tank->GetMainEmitter()->IsFadingOut());
    // After 2.912 s the 3 s fade still holds the emitter; the 0.208 s that follow carry it past
    // the end.
    Run(2.9f);
    EXPECT_NE(tank->GetMainEmitter(), nullptr);
    Run(0.2f);
    EXPECT_EQ(tank->GetMainEmitter(), nullptr);
    tavrin::test::ChannelCapture lines(0);
    tank->Disable(0.0f);
    EXPECT_NE(lines.Text().find("^^^KQA GROUND VEH UNABLE TO DISABLE CONTROLLER"), std::string::npos);
}

TEST_F(ControllerSounds, ATruckRunsFromItsAttachItsTurretOnlyWithItsEngineAndItDiesOnce) {
    FakeSimObject object(41, FakeSimObject::kVehicle, 1);
    object.mAt = KQVector3(10.0f, 0.0f, 0.0f);
    auto* truck = static_cast<SimWhVehicleAudioController*>(Controllers().Attach(&object));
    ASSERT_NE(truck, nullptr);
    EXPECT_TRUE(truck->IsEnabled());
    const SelectiveOption option = Automatic(600, 601);
    truck->StartFiring(&option, KQVector3(), false, 2);
    EXPECT_EQ(truck->FindFiringWeapon(2), nullptr) << "no engine yet: silent";
    // The engine needs a reported position as well as the enabling done at attach. The frame after
    // this creates the emitter and the target that the turret's sound then goes through.
    truck->UpdateEngineSound(object.mAt, object.mAt, KQVector3(), 0.0f);
    Frame(16);
    ASSERT_NE(truck->GetMainEmitter(), nullptr);
    EXPECT_EQ(truck->GetMainSound(), 513);
    ASSERT_NE(truck->GetMixinTarget(), nullptr);
    // Keys 0 to 3 take up the four weapons. The earlier start for key 2 was dropped while there
    // was no engine, so it holds none of them, and key 9 below finds them all taken.
    for (std::uint32_t key = 0; key < 4; ++key) truck->StartFiring(&option, KQVector3(), false, key);
    const AudioControllerWeapon* turret = truck->FindFiringWeapon(2);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->GetFireEmitter()->GetEmitterParams().mVoiceType, 2u) << "through the vehicle's target";
    tavrin::test::AssertRecorder asserts;
    truck->StartFiring(&option, KQVector3(), false, 9);
    EXPECT_EQ(asserts.Count(), 1u) << "a fifth key finds no weapon";

    const std::uint32_t before = OneShots();
    // Destruction stops the weapons and queues one delayed wreck sound. The second call adds
    // nothing, so the count rises by one and not two.
    truck->PlayDestroyedSounds();
    truck->PlayDestroyedSounds();
    EXPECT_EQ(OneShots(), before + 1);
    const Emitter* wreck = mSound->GetOneShotEmitters().GetAt(OneShots() - 1);
    EXPECT_EQ(wreck->GetSoundID(), 689);
    EXPECT_TRUE(wreck->IsDelayed());
    EXPECT_FLOAT_EQ(wreck->GetDelayTimer(), 1.75f);
    EXPECT_EQ(truck->FindFiringWeapon(2), nullptr);
    EXPECT_NE(truck->GetMainEmitter(), nullptr) << "the engine loops on until it goes";
}

TEST_F(ControllerSounds, AGroundControllerOfAnotherTypeHasNoEngine) {
    tavrin::test::AssertRecorder asserts;
    SimTrVehicleAudioController tracked;
    FakeSimObject helicopter(42, FakeSimObject::kVehicle, 2);
    // The type set here replaces the one given to the constructor. A tracked controller has no
    // sound set for it, so it asserts once at attach, and later updates and an Enable create no
    // emitter.
    helicopter.mType = 7;
    tracked.AttachTo(&helicopter);
    EXPECT_EQ(asserts.Count(), 1u);
    EXPECT_EQ(tracked.GetSoundSetIndex(), SimVehicleAudioController::kNoSet);
    tracked.UpdateEngineSound(KQVector3(), KQVector3(), KQVector3(), 0.0f);
    tracked.Enable(0.0f);
    EXPECT_EQ(tracked.GetMainEmitter(), nullptr);
    // This controller was made by the test and is not in the manager's lists, so the RemoveAll in
    // TearDown does not reach it.
    tracked.Shutdown();
}

TEST(HelicopterAudio, TheEngineVolumeFollowsTheRotor) {
    // The volume climbs to 0 as the rotor value rises: about -152 at 0.1, -74 at 0.19 and 0 at
    // 0.3. The margin of one unit allows for rounding.
    EXPECT_NEAR(SimHelicopterAudioController::EngineVolume(0.19f), -74, 1);
    EXPECT_NEAR(SimHelicopterAudioController::EngineVolume(0.1f), -152, 1);
    EXPECT_EQ(SimHelicopterAudioController::EngineVolume(0.3f), 0);
}

TEST_F(ControllerSounds, AHelicopterPlaysEngineLowLoopAndRotorAndIgnoresASecondDestruction) {
    FakeSimObject object(43, FakeSimObject::kVehicle, 5);
    auto* helo = static_cast<SimHelicopterAudioController*>(Controllers().Attach(&object));
    ASSERT_NE(helo, nullptr);
    // The sound sits one unit below the reported position, 11 - 1 = 10. Having a position before
    // Enable lets all three emitters start inside that call.
    helo->UpdateHelicopter(KQVector3(20.0f, 0.0f, 11.0f), KQVector3(), 0.19f);
    EXPECT_FLOAT_EQ(helo->GetSoundPosition().z, 10.0f);
    helo->Enable(0.0f);
    ASSERT_NE(helo->GetEngineEmitter(), nullptr);
    ASSERT_NE(helo->GetLowEmitter(), nullptr);
    ASSERT_NE(helo->GetRotorEmitter(), nullptr);
    EXPECT_EQ(helo->GetEngineEmitter()->GetSoundID(), 454);
    EXPECT_EQ(helo->GetEngineEmitter()->GetEmitterParams().mVoiceType, 2u);
    EXPECT_EQ(helo->GetLowEmitter()->GetSoundID(), 455);
    EXPECT_EQ(helo->GetRotorEmitter()->GetSoundID(), 456);
    EXPECT_NEAR(helo->GetEngineEmitter()->GetVolume(), -74, 1);
    // A new rotor value reaches the running engine emitter directly, without a restart or a frame
    // in between.
    helo->UpdateHelicopter(KQVector3(20.0f, 0.0f, 11.0f), KQVector3(), 0.3f);
    EXPECT_EQ(helo->GetEngineEmitter()->GetVolume(), 0);
    const std::uint32_t before = OneShots();
    helo->PlayDestroyedSounds();
    helo->PlayDestroyedSounds();
    EXPECT_EQ(OneShots(), before + 1);
    {
        tavrin::test::ChannelCapture lines(0);
        // The 2 s fade-out is still running when Enable comes, so Enable is refused, as it is for
        // ground vehicles.
        helo->Disable(2.0f);
        helo->Enable(1.0f);
        EXPECT_NE(lines.Text().find("^^^KQA HELICOPTER: UNABLE TO ENABLE CONTROLLER"), std::string::npos);
    }
    // A jet is told its place and makes no sound.
    FakeSimObject jet(44, FakeSimObject::kVehicle, 6);
    auto* jetAudio = static_cast<SimJetAudioController*>(Controllers().Attach(&jet));
    ASSERT_NE(jetAudio, nullptr);
    jetAudio->UpdateJet(KQVector3(1.0f, 2.0f, 3.0f));
    Frame(16);
    EXPECT_FALSE(jetAudio->IsMoving());
    EXPECT_FALSE(jetAudio->IsDone());
    EXPECT_FALSE(jetAudio->IsSplitScreen()) << "one local player";
    // With a second local player at attach the jet notes the split screen; its reset forgets it.
    Controllers().Detach(&jet);
    // The split screen is noted at attach, so the second player has to be active before the next
    // Attach; activating him afterwards would not show.
    mState.PlayerAt(1).mActive = true;
    FakeSimObject second(45, FakeSimObject::kVehicle, 6);
    auto* shared = static_cast<SimJetAudioController*>(Controllers().Attach(&second));
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(shared->IsSplitScreen());
    shared->Reset();
    EXPECT_FALSE(shared->IsSplitScreen());
    EXPECT_EQ(shared->GetAttachedObject(), nullptr);
    mState.PlayerAt(1).mActive = false;
}

}  // namespace
