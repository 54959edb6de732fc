// A soldier's audio controller on the loopback device: footsteps and gear by the ground and
// gait, the crawl, the stance and water sounds, the remote soldier heard only within the
// footsteps' range and through his mix-in target, the local player's brass, and the speech
// and kill answers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/equipment/GunFile.h"
#include "sound/FakeSimObject.h"
#include "sound/SimulationStandIn.h"
#include "sound/SoundWorld.h"
#include "sound/ambience/FootstepTables.h"
#include "sound/controllers/KQAudioControllerMgr.h"
#include "sound/device/XBMixin3DTarget.h"
#include "sound/emitters/Emitter.h"
#include "support/AssertRecorder.h"

namespace {

using sound_test::FakeSimObject;
using Human = SimHumanAudioController;

TEST(HumanAudioTables, StanceSoundsAndFootstepTypes) {
    const struct {
        // A row reads as old stance, new stance and sound, with -1 for silence. Direction matters,
        // as 1 to 2 and 2 to 0 have different sounds, and an unchanged stance is not silent by
        // rule: 0 to 0 gives -1 but 3 to 3 gives 471.
        std::int32_t from, to, sound;
    } stances[] = {{1, 2, 459}, {2, 0, 471}, {0, 0, -1}, {0, 3, 473}, {1, 0, 460}, {2, 3, -1}, {3, 3, 471}, {4, 0, -1}};
    for (const auto& c : stances) EXPECT_EQ(Human::StanceSound(c.from, c.to), c.sound) << c.from << " " << c.to;

    const struct {
        bool water;
        // Water wins over everything else and gives type 8, even with dense cover on surface 40.
        // Type 14 needs both density and height at 2 or more; with 1 and 3, or 3 and 1, the
        // surface decides instead.
        std::int32_t density, height, surface, type;
    } grounds[] = {{true, 0, 0, 0, 8}, {true, 3, 3, 40, 8}, {false, 2, 2, 0, 14}, {false, 3, 2, 0, 14},
                   {false, 1, 3, 0, 0}, {false, 3, 1, 0, 0}};
    for (const auto& c : grounds) {
        HumanSoundRecord record;
        // This field is what marks a soldier as standing in water, here and in the splash tests
        // below.
        record.stanceRestricted = c.water;
        record.groundCoverDensityClass = c.density;
        record.groundCoverHeightClass = c.height;
        record.groundSurface = c.surface;
        EXPECT_EQ(Human::FootstepType(record), c.type) << c.water << c.density << c.height;
    }
}

// Sounds follow from the difference between one state record and the next, so the tests work by
// sending records in pairs. The footstep data is parsed from a short text, which keeps the step
// counts and sound ids known.
class HumanAudio : public sound_test::SoundWorld {
protected:
    void SetUp() override {
        SoundWorld::SetUp();
        mClock->Unsuspend();
        Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
        // Type 0's walk (429) and crawl (361) sets, four steps each.
        const std::string text = "429 100000 0 7039 43007 82943 0\n361 100000 0 7039 43007 82943 0\n";
        FootstepTables tables;
        ASSERT_EQ(tables.Parse(text.data(), text.size(), "footsteps.txt"), 0u);
        // The parsed tables have to be in the footstep manager before any soldier takes a step,
        // since the steps' sounds come from there.
        mSound->GetFootstepManager().Build(tables);
        mListener.mAt = KQVector3(0.0f, 0.0f, 0.0f);
        // The observed listener and the camera both stand at the origin, so a soldier's x is also
        // his distance from them.
        mSim.mObserved = &mListener;
    }
    void TearDown() override {
        mSound->GetAudioControllerMgr().RemoveAll();
        SoundWorld::TearDown();
    }
    // Attached, with his first record (standing at the origin) taken as he enters the world.
    Human* Soldier(FakeSimObject& object) {
        auto* soldier = static_cast<Human*>(mSound->GetAudioControllerMgr().Attach(&object));
        // The first record only sets the state that later ones are compared with and plays
        // nothing. Sending a plain one here means that a test's own first record already counts as
        // a change.
        if (soldier) soldier->UpdateHumanState(HumanSoundRecord{});
        return soldier;
    }
    static HumanSoundRecord Walking(bool left, bool right) {
        HumanSoundRecord record;
        record.speedClass = 1;
        record.leftFootDown = left;
        record.rightFootDown = right;
        return record;
    }
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.016f) Frame(16);
    }

    sound_test::SimulationStandIn mSim;
    // He is only observed and has no controller of his own; his id, 99, is clear of those the
    // tests give their soldiers.
    FakeSimObject mListener{99, FakeSimObject::kHuman};
};

TEST_F(HumanAudio, TheFirstRecordIsWhereHeEntersTheWorld) {
    FakeSimObject object(19, FakeSimObject::kHuman);
    object.mLocal = true;
    auto* soldier = static_cast<Human*>(mSound->GetAudioControllerMgr().Attach(&object));
    ASSERT_NE(soldier, nullptr);
    HumanSoundRecord record;
    // Stance, inventory and water all differ from a default record, and each could bring a sound.
    // The empty slots show that a first record is not compared with defaults.
    record.stance = 1;
    record.changingInventory = true;
    record.stanceRestricted = true;
    soldier->UpdateHumanState(record);
    for (std::uint32_t slot = 0; slot < Human::kNumSlots; ++slot) EXPECT_EQ(soldier->GetSlot(slot), nullptr) << slot;
    // The stance is now the only difference from the stored record. Going from 1 to 2 gives 459,
    // as in the table test.
    record.stance = 2;
    soldier->UpdateHumanState(record);
    ASSERT_NE(soldier->GetSlot(Human::kSlot_Stance), nullptr);
    EXPECT_EQ(soldier->GetSlot(Human::kSlot_Stance)->GetSoundID(), 459);
}

TEST_F(HumanAudio, ALocalSoldiersStepsAlternateFeetWithGearAndACrawlResetsTheSteps) {
    FakeSimObject object(20, FakeSimObject::kHuman);
    object.mLocal = true;
    Human* soldier = Soldier(object);
    ASSERT_NE(soldier, nullptr);
    ASSERT_TRUE(soldier->IsLocal());
    soldier->UpdateHumanState(Walking(true, false));
    const Emitter* left = soldier->GetSlot(Human::kSlot_LeftFoot);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetSoundID(), 429);
    EXPECT_EQ(left->GetEmitterParams().mVoiceType, 0u) << "2D for the local player";
    EXPECT_EQ(left->GetVolume(), -500);
    const Emitter* gear = soldier->GetSlot(Human::kSlot_Gear);
    ASSERT_NE(gear, nullptr);
    EXPECT_GE(gear->GetSoundID(), 18);
    EXPECT_LE(gear->GetSoundID(), 33);
    EXPECT_EQ(gear->GetVolume(), -1000);
    const std::int32_t counter = soldier->GetStepCounter();
    soldier->UpdateHumanState(Walking(false, true));
    ASSERT_NE(soldier->GetSlot(Human::kSlot_RightFoot), nullptr);
    // A set has four steps, so the counter wraps: a right foot after step 3 comes to step 0. The
    // starting value is read first because it is not fixed.
    EXPECT_EQ(soldier->GetStepCounter(), (counter + 1) % 4);
    EXPECT_EQ(soldier->GetMixinTarget(), nullptr) << "never for a local soldier";

    // Prone: the crawl flag's rise starts the crawl over, and the feet crawl without gear.
    HumanSoundRecord prone = Walking(false, false);
    prone.stance = 2;
    soldier->UpdateHumanState(prone);
    const Emitter* stance = soldier->GetSlot(Human::kSlot_Stance);
    ASSERT_NE(stance, nullptr);
    EXPECT_EQ(stance->GetSoundID(), 473);
    EXPECT_EQ(stance->GetVolume(), -300);
    // The walking step's gear sound has to play out first. Otherwise the empty gear slot checked
    // at the end could not show that crawling adds none.
    Run(1.0f);
    EXPECT_EQ(soldier->GetSlot(Human::kSlot_Gear), nullptr) << "played out and given back";
    // The flag and the left foot rise in the same record. The counter goes back to 0, the crawl
    // makes it 1 and the foot 2, whatever the walk had left in it.
    prone.rootFlag80000 = true;
    prone.leftFootDown = true;
    soldier->UpdateHumanState(prone);
    ASSERT_NE(soldier->GetSlot(Human::kSlot_Crawl), nullptr);
    EXPECT_EQ(soldier->GetSlot(Human::kSlot_Crawl)->GetSoundID(), 361);
    EXPECT_EQ(soldier->GetSlot(Human::kSlot_LeftFoot)->GetSoundID(), 361);
    EXPECT_EQ(soldier->GetStepCounter(), 2) << "reset, then the crawl's first and the foot's";
    EXPECT_EQ(soldier->GetSlot(Human::kSlot_Gear), nullptr);
}

TEST_F(HumanAudio, ARemoteSoldierIsHeardOnlyWithinRangeThroughHisTarget) {
    FakeSimObject far(21, FakeSimObject::kHuman);
    Human* distant = Soldier(far);
    // The range is the footstep sound's, read from the sound data by the first soldier made.
    const float range = std::sqrt(Human::GetFootstepRangeSquared());
    ASSERT_GT(range, 1.0f);
    HumanSoundRecord record = Walking(true, false);
    // One unit beyond the range. The same record brings a footstep and an entry into water, so
    // neither may sound, and no mix-in target is taken up for a soldier who cannot be heard.
    record.location = KQVector3(range + 1.0f, 0.0f, 0.0f);
    record.stanceRestricted = true;
    distant->UpdateHumanState(record);
    EXPECT_EQ(distant->GetSlot(Human::kSlot_LeftFoot), nullptr);
    EXPECT_EQ(distant->GetSlot(Human::kSlot_Water), nullptr);
    EXPECT_EQ(distant->GetMixinTarget(), nullptr);

    FakeSimObject near(22, FakeSimObject::kHuman);
    Human* mate = Soldier(near);
    record.location = KQVector3(range - 2.0f, 0.0f, 0.0f);
    // With the foot up, entering the water is the only change left that can sound for this nearer
    // soldier.
    record.leftFootDown = false;
    mate->UpdateHumanState(record);
    const Emitter* splash = mate->GetSlot(Human::kSlot_Water);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->GetSoundID(), 446) << "into the water";
    EXPECT_EQ(splash->GetVolume(), -100);
    EXPECT_EQ(splash->GetEmitterParams().mVoiceType, 2u);
    ASSERT_NE(mate->GetMixinTarget(), nullptr);
    // The target sits half a unit above the reported location, whose z is 0.
    EXPECT_FLOAT_EQ(mate->GetMixinTarget()->GetLastPosition().z, 0.5f);
    Run(1.0f);
    // Leaving the water is a change as well and uses the same slot as entering it, with sound 447
    // in place of 446.
    record.stanceRestricted = false;
    mate->UpdateHumanState(record);
    ASSERT_NE(mate->GetSlot(Human::kSlot_Water), nullptr);
    EXPECT_EQ(mate->GetSlot(Human::kSlot_Water)->GetSoundID(), 447) << "out of it";
    // The target goes back once nothing plays.
    Run(2.0f);
    EXPECT_EQ(mate->GetMixinTarget(), nullptr);
}

TEST_F(HumanAudio, TheLocalPlayersBrassFallsByHisFireAndStance) {
    SelectiveOption automatic;
    automatic.mIsFullAuto = true;
    automatic.mSoundID = 600;
    automatic.mCompanionSoundID = 601;
    SelectiveOption single = automatic;
    single.mIsFullAuto = false;
    // The shells expected for one release and the delay of the last. Full auto drops two and a
    // single shot one; the delay is 0.8 s in stance 0 and 0.4 s in stance 2. A remote soldier
    // drops none.
    const struct {
        bool local;
        const SelectiveOption* option;
        std::int32_t stance;
        std::uint32_t brass;
        float lastDelay;
    } cases[] = {
        {true, &automatic, 0, 2, 0.8f}, {true, &single, 0, 1, 0.8f}, {true, &single, 2, 1, 0.4f},
        {true, &automatic, 2, 2, 0.4f}, {false, &automatic, 0, 0, 0.0f},
    };
    std::uint32_t id = 30;
    for (const auto& c : cases) {
        FakeSimObject object(id++, FakeSimObject::kHuman);
        object.mLocal = c.local;
        object.mFacing = KQVector3(0.0f, 1.0f, 0.0f);
        Human* soldier = Soldier(object);
        HumanSoundRecord record;
        record.stance = c.stance;
        record.location = KQVector3(2.0f, 0.0f, 0.0f);
        // The stance and location have to be in the soldier's state before the release, as they
        // set the shells' delay and position.
        soldier->UpdateHumanState(record);
        soldier->StartFiring(c.option, KQVector3(), c.local, 0);
        const std::uint32_t before = mSound->GetOneShotEmitters().GetCount();
        soldier->StopFiring(0);
        const std::uint32_t after = mSound->GetOneShotEmitters().GetCount();
        std::uint32_t brass = 0;
        for (std::uint32_t i = before; i < after; ++i) {
            const Emitter* shell = mSound->GetOneShotEmitters().GetAt(i);
            // A release can add other one-shots, such as the firing cue, so only ids in the brass
            // range 139 to 169 are counted.
            if (shell->GetSoundID() < 139 || shell->GetSoundID() > 169) continue;
            ++brass;
            EXPECT_EQ(shell->GetVolume(), -200);
            EXPECT_EQ(shell->GetEmitterParams().mFlags, 0x100u);
            // Half a metre ahead and three quarters to the right of a soldier facing +y.
            EXPECT_FLOAT_EQ(shell->GetPosition().x, 2.75f);
            EXPECT_FLOAT_EQ(shell->GetPosition().y, 0.5f);
            if (i + 1 == after) {
                EXPECT_FLOAT_EQ(shell->GetDelayTimer(), c.lastDelay) << id;
            }
        }
        // The id was already advanced when the object was made, so a failure in the first case
        // prints 31 and not 30.
        EXPECT_EQ(brass, c.brass) << id;
        // The object lives only for this pass of the loop, so its controller is detached before it
        // goes.
        mSound->GetAudioControllerMgr().Detach(&object);
    }
}

TEST_F(HumanAudio, SpeechPrioritiesAndTheKillCue) {
    FakeSimObject object(40, FakeSimObject::kHuman);
    Human* soldier = Soldier(object);
    EXPECT_TRUE(soldier->CanSpeak(0));
    Emitter* line = mSound->GetPersistentEmitter(700);
    ASSERT_NE(line, nullptr);
    line->Setup(EmitterParams(700, true));
    // While this line plays, priorities 0 and 1 are refused and 2 may still cut in. For a dead
    // soldier the bar is higher: 6 passes and 5 does not. Priority 7 is out of range and asserts
    // as well as being refused.
    soldier->Speak(line, 0.0f);
    EXPECT_FALSE(soldier->CanSpeak(0)) << "a line plays";
    EXPECT_FALSE(soldier->CanSpeak(1));
    EXPECT_TRUE(soldier->CanSpeak(2));
    EXPECT_GE(soldier->GetLastSpeechTime(), 0.0f);
    object.mDead = true;
    EXPECT_TRUE(soldier->CanSpeak(6));
    EXPECT_FALSE(soldier->CanSpeak(5));
    tavrin::test::AssertRecorder asserts;
    EXPECT_FALSE(soldier->CanSpeak(7));
    EXPECT_EQ(asserts.Count(), 1u);
    object.mDead = false;

    // Kills: the cue once the threshold is met, 7 within 4 s of the last, else 4.
    Run(1.2f);
    // The threshold may be one kill or two, so the loop stops as soon as a cue has been set. The
    // kill count then starts again from 0.
    for (int kill = 0; kill < 2 && soldier->GetLastKillCue() < 0; ++kill) soldier->NotifyCombatEvent(0);
    EXPECT_EQ(soldier->GetLastKillCue(), 7);
    EXPECT_EQ(soldier->GetKillCount(), 0);
    // Passes the 4 s window, so that the next cue is the ordinary 4 and not 7.
    Run(4.2f);
    // Taken from the soldier at this point because it is not a fixed number. Exactly that many
    // kills must bring the cue.
    const std::int32_t threshold = soldier->GetKillThreshold();
    for (int kill = 0; kill < threshold; ++kill) soldier->NotifyCombatEvent(0);
    EXPECT_EQ(soldier->GetLastKillCue(), 4);
}

}  // namespace
