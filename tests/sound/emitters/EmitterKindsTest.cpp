// The emitter kinds on the loopback device: the explosion's delay and spread, the periodic
// waits, the track runs and thunder strikes, the rotor's pitch, the speech envelope, the
// line's segments and the wind's layers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "data/mission/SetupFileMapEntries.h"
#include "sound/SoundWorld.h"
#include "sound/emitters/ExplosionEmitter.h"
#include "sound/emitters/HeloRotorEmitter.h"
#include "sound/emitters/LineEmitter.h"
#include "sound/emitters/PeriodicEmitter.h"
#include "sound/emitters/SpeechEmitter.h"
#include "sound/emitters/WindEmitter.h"
#include "support/AssertRecorder.h"

namespace {

using sound_test::SoundWorld;

// Adds to SoundWorld a base bank with a 4 s tone and a builder for the map entries the emitters
// are made from.
class EmitterKinds : public SoundWorld {
protected:
    // Base sound 2: a tone of 4 s.
    static constexpr std::int32_t kLongTone = 2;

    // Writes base_fx.xwb with 56 entries, three of them tones of set length. Other checks rest on
    // these lengths: the 2 s of kTone give the speech test its 120 envelope steps, and the 4 s of
    // kLongTone the periodic waits.
    void WriteMoreBanks() override {
        std::vector<WaveBankEntrySource> base = tavrin::test::PcmEntries(56, 1000);
        SetTone(base[kTone], 2.0);
        SetTone(base[kShortTone], 0.25);
        SetTone(base[kLongTone], 4.0);
        ASSERT_TRUE(tavrin::test::WriteBank("base_fx.xwb", base));
    }
    static SetupFileSoundEntry Entry(float minPeriod, float maxPeriod, std::initializer_list<KQVector3> points,
                                     bool threeD = false) {
        SetupFileSoundEntry entry;
        entry.mMinPeriod = minPeriod;
        entry.mMaxPeriod = maxPeriod;
        entry.m3D = threeD;
        entry.mPoints.Clear();
        for (const KQVector3& point : points) entry.mPoints.Add(SetupFileSoundPoint{point, 0});
        return entry;
    }
};

TEST_F(EmitterKinds, AnExplosion342UnitsAwayIsHeardASecondLaterWithItsTail) {
    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    ExplosionEmitter* explosion = mSound->AcquireExplosionEmitter();
    ASSERT_NE(explosion, nullptr);
    const std::uint32_t before = mSound->GetOneShotEmitters().GetCount();
    ASSERT_TRUE(explosion->Start(kTone, kShortTone, KQVector3(342.0f, 0.0f, 0.0f)));
    EXPECT_NEAR(explosion->GetDelayTimer(), 1.0f, 0.01f);
    int onset = -1;
    // Stops at the first frame louder than -60 dB. 90 frames are 1.44 s, and a sound that is not
    // heard by then leaves -1, which fails the lower bound.
    for (int frame = 1; frame <= 90 && onset < 0; ++frame) {
        Frame(16);
        if (Device().GetOutputLevel() > -60.0f) onset = frame;
    }
    // 1 s is frame 62.5 of 16 ms.
    EXPECT_GE(onset, 62);
    EXPECT_LE(onset, 64);
    EXPECT_EQ(mSound->GetOneShotEmitters().GetCount(), before + 1) << "the tail waits on a one-shot of its own";
    Frame(16);
    EXPECT_GT(explosion->GetEnvelopeSpread(), 0.0f);
}

TEST_F(EmitterKinds, AnExplosionWithoutAListenerDoesNotStart) {
    ExplosionEmitter* explosion = mSound->AcquireExplosionEmitter();
    ASSERT_NE(explosion, nullptr);
    // Camera is not called in this test, so there is no listener to measure the distance from.
    // Start refuses and leaves the emitter unstarted.
    EXPECT_FALSE(explosion->Start(kTone, -1, KQVector3(10.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(explosion->IsExplosionStarted());
}

TEST(ExplosionSpread, TheDistanceAndEnvelopeTables) {
    const float d = 100.0f;
    // Each threshold pairs with the value at the same index. At or beyond the first the spread is
    // 0.2; between two thresholds it lies between their values, so 10, between 12.5 and 6.5, gives
    // 0.02 to 0.04. Under the last it drops to 0.01 at once, as 6.4 against 6.6 shows.
    const float thresholds[5] = {d, 0.5f * d, 0.25f * d, 0.125f * d, 0.065f * d};
    const float values[5] = {0.2f, 0.16f, 0.08f, 0.04f, 0.02f};
    const struct {
        float distance, low, high;
    } cases[] = {{150.0f, 0.2f, 0.2f},   {100.0f, 0.2f, 0.2f}, {99.0f, 0.16f, 0.2f},    {50.0f, 0.16f, 0.16f},
                 {25.0f, 0.08f, 0.08f},  {10.0f, 0.02f, 0.04f}, {6.6f, 0.02f, 0.0204f}, {6.4f, 0.01f, 0.01f},
                 {0.0f, 0.01f, 0.01f}};
    for (const auto& c : cases) {
        const float spread = ExplosionEmitter::DistanceSpread(c.distance, thresholds, values);
        EXPECT_GE(spread, c.low - 1e-6f) << c.distance;
        EXPECT_LE(spread, c.high + 1e-6f) << c.distance;
    }
    EXPECT_FLOAT_EQ(ExplosionEmitter::EnvelopeSpread(0.0f), 0.3f);
    EXPECT_FLOAT_EQ(ExplosionEmitter::EnvelopeSpread(0.5f), 0.15f);
    EXPECT_FLOAT_EQ(ExplosionEmitter::EnvelopeSpread(1.0f), 0.2f);
}

// The entry asks for 2 to 6 s, but the sound lasts 4 s. Once it is known, the minimum becomes its
// length plus 0.25, and the maximum moves up by the same 2.25, which keeps the range 4 s wide.
TEST_F(EmitterKinds, APeriodicSoundOfFourSecondsWaitsFrom4Point25To8Point25) {
    PeriodicEmitter periodic(Entry(2.0f, 6.0f, {KQVector3(1, 0, 0), KQVector3(2, 0, 0)}), 0, kLongTone);
    EXPECT_FLOAT_EQ(periodic.GetCurrentMinPeriod(), 2.0f) << "no sound yet: the entry's periods";
    int plays = 0;
    std::int32_t lastSound = -1;
    for (int step = 0; step < 400 && plays < 6; ++step) {
        periodic.Update(0.25f);
        if (periodic.GetCountdown() > 0.0f && periodic.GetSoundID() != -1 && lastSound == -1) lastSound = periodic.GetSoundID();
        if (periodic.IsActive() && periodic.GetCountdown() <= 0.0f) ++plays;
        if (plays > 0 && periodic.GetCountdown() > 0.0f) {
            EXPECT_FLOAT_EQ(periodic.GetCurrentMinPeriod(), 4.25f);
            EXPECT_FLOAT_EQ(periodic.GetCurrentMaxPeriod(), 8.25f);
            EXPECT_LE(periodic.GetCountdown(), 8.25f);
        }
    }
    EXPECT_GE(plays, 3);
    EXPECT_EQ(periodic.GetSoundID(), kLongTone);

    PeriodicEmitter dormant(Entry(10000.0f, 20000.0f, {KQVector3(1, 0, 0), KQVector3(2, 0, 0)}), 0, kTone);
    // 100 s of updates are far short of the 10000 s minimum, so the countdown is still at kDormant
    // or more.
    for (int step = 0; step < 100; ++step) dormant.Update(1.0f);
    EXPECT_GE(dormant.GetCountdown(), PeriodicEmitter::kDormant);
    EXPECT_EQ(dormant.GetSoundID(), -1) << "never played";
}

TEST_F(EmitterKinds, ARunOfFourteenTracksFromTrackTwelveUpwardWraps) {
    // The seed whose first run starts at track 12 going upward.
    std::uint32_t seed = 1;
    // Repeats the draws of a new run in their order, direction first and then the first track,
    // until a seed gives upward and 12. If the emitter drew in another order, the seed found here
    // would start a different run.
    for (; seed < 5000; ++seed) {
        mSound->GetRandom().Seed(seed);
        const bool up = mSound->GetRandom().Bool();
        if (up && mSound->GetRandom().IntRange(0, 13) == 12) break;
    }
    ASSERT_LT(seed, 5000u);
    // Seeded again because the search has used up draws; the emitter must meet the sequence from
    // its beginning.
    mSound->GetRandom().Seed(seed);
    MultitrackEmitter thunder(Entry(30.0f, 60.0f, {KQVector3(0, 0, 0), KQVector3(1, 0, 0)}), 0, 61);
    ASSERT_EQ(thunder.GetTrackCount(), 14);
    std::vector<std::int32_t> played;
    // GetSoundIndex moves the run on with each call. Track 12 is 709 + 12 = 721, then comes 722,
    // then the run goes round to 709.
    for (int i = 0; i < 14; ++i) played.push_back(thunder.GetSoundIndex());
    const std::vector<std::int32_t> expected = {721, 722, 709, 710, 711, 712, 713, 714, 715, 716, 717, 718, 719, 720};
    EXPECT_EQ(played, expected);
    thunder.GetSoundIndex();
    EXPECT_EQ(thunder.GetTrackCount(), 14);

    MultitrackEmitter near(Entry(30.0f, 60.0f, {KQVector3(0, 0, 0), KQVector3(1, 0, 0)}), 0, 60);
    MultitrackEmitter other(Entry(30.0f, 60.0f, {KQVector3(0, 0, 0), KQVector3(1, 0, 0)}), 0, 59);
    std::set<std::int32_t> nearTracks, otherTracks;
    // Seven calls fill a set of seven, so no track came twice. The tracks of sound 60 skip 706.
    for (int i = 0; i < 7; ++i) {
        nearTracks.insert(near.GetSoundIndex());
        otherTracks.insert(other.GetSoundIndex());
    }
    EXPECT_EQ(nearTracks, (std::set<std::int32_t>{701, 702, 703, 704, 705, 707, 708})) << "a run plays every track once";
    EXPECT_EQ(otherTracks, (std::set<std::int32_t>{93, 94, 95, 96, 97, 98, 99}));
}

TEST_F(EmitterKinds, AThunderStrikeIsDelayedByItsDistanceAndLightsFromItsSide) {
    // Equal points have no direction to normalise, so straight up is the answer. Otherwise it is
    // the unit vector from the second point to the first: (0, 30, 40) has length 50, giving 0.6
    // and 0.8.
    EXPECT_EQ(ThunderEmitter::StrikeDirection(KQVector3(5, 6, 7), KQVector3(5, 6, 7)), KQVector3(0.0f, 0.0f, 1.0f));
    const KQVector3 side = ThunderEmitter::StrikeDirection(KQVector3(0, 30, 40), KQVector3(0, 0, 0));
    EXPECT_NEAR(side.y, 0.6f, 1e-5f);
    EXPECT_NEAR(side.z, 0.8f, 1e-5f);

    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    ThunderEmitter thunder(Entry(30.0f, 60.0f, {KQVector3(684, 0, 0), KQVector3(1, 0, 0)}), -300, 61);
    const std::uint32_t before = mSound->GetOneShotEmitters().GetCount();
    thunder.PlayAt(KQVector3(684.0f, 0.0f, 0.0f));
    ASSERT_EQ(mSound->GetOneShotEmitters().GetCount(), before + 1);
    Emitter* strike = nullptr;
    // Slots can be empty, so the search runs to the capacity, not the count, and tests each
    // pointer. The strike is known by its track, 709 to 722, the tracks of sound 61.
    for (std::uint32_t i = 0; i < mSound->GetOneShotEmitters().GetCapacity() && !strike; ++i) {
        Emitter* at = mSound->GetOneShotEmitters().GetAt(i);
        if (at && at->GetSoundID() >= 709 && at->GetSoundID() <= 722) strike = at;
    }
    ASSERT_NE(strike, nullptr);
    // 684 / 342 is 2 s of travel, with a further wait of 0.75 to 1.5 s on top.
    EXPECT_GE(strike->GetDelayTimer(), 2.0f + 0.75f - 0.01f);
    EXPECT_LE(strike->GetDelayTimer(), 2.0f + 1.5f + 0.01f);
    EXPECT_EQ(strike->GetVolume(), -300);
    EXPECT_FLOAT_EQ(strike->GetPlayParams().mPanSpread, 0.1f);
    // 0x100, 0x04 and 0x02 together: in the voice tests these stand for bins 6 to 9, bin 10 and
    // bin 3, with no headroom.
    EXPECT_EQ(strike->GetPlayParams().mRoutingFlags, 0x106u);
}

// The factor is speed / 0.2, held between 0.8 and 1: 0.19 gives 0.95 x 22050 = 20947.5, truncated,
// while 0.1 would give 0.5 and is raised to 0.8. 188 Hz is the floor of the result, so a base of
// 200 gives 188, not 160.
TEST(RotorPitch, TheRotorSpeedSetsThePitchAboveAFloor) {
    const struct {
        float speed;
        std::uint32_t base, frequency;
    } cases[] = {{0.0f, 22050, 17640}, {0.1f, 22050, 17640}, {0.19f, 22050, 20947}, {0.2f, 22050, 22050},
                 {5.0f, 22050, 22050}, {0.0f, 200, 188},     {0.0f, 0, 188}};
    for (const auto& c : cases) {
        EXPECT_EQ(HeloRotorEmitter::RotorFrequency(c.speed, c.base), c.frequency) << c.speed << " " << c.base;
    }
}

TEST_F(EmitterKinds, ARotorAtRestPlaysAtEightTenthsOfItsRate) {
    HeloRotorEmitter* rotor = mSound->AcquireRotorEmitter();
    ASSERT_NE(rotor, nullptr);
    HeloRotorState state;
    state.mPosition = KQVector3(10.0f, 0.0f, 0.0f);
    rotor->Start(kTone, state);
    EXPECT_EQ(rotor->GetBaseFrequency(), 22050u);
    // Start keeps the wave's rate as the base, and SetRotorState writes the pitched rate into the
    // play parameters. The speed of a default state is low enough for the 0.8 limit: 0.8 x 22050 =
    // 17640.
    rotor->SetRotorState(state);
    EXPECT_EQ(rotor->GetPlayParams().mFrequency, 17640u);
    state.mRotorSpeed = 0.3f;
    rotor->SetRotorState(state);
    EXPECT_EQ(rotor->GetPlayParams().mFrequency, 22050u);
    mSound->ReleaseEmitter(rotor);
}

TEST(SpeechEnvelope, TenSecondsFillThreeHundredStepsAndNoSampleOutsideTheRegionIsRead) {
    std::vector<std::int16_t> loud(22050 * 10);
    // A step is 1 / 60 s, or 367 whole samples at 22050 Hz, so the level changes at each step:
    // 1000 gives 8, while 32500 would give 264 and is held at 255. Ten seconds would make 600
    // steps, but the count stops at 300.
    for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = (i / 367) % 2 ? 32500 : 1000;
    std::uint8_t envelope[SpeechEmitter::kEnvelopeSteps];
    EXPECT_EQ(SpeechEmitter::BuildEnvelope(loud.data(), std::uint32_t(loud.size()), 10.0f, 22050, envelope), 300u);
    EXPECT_EQ(envelope[0], 8) << "1000 / 122.835";
    EXPECT_EQ(envelope[1], 255);
    // A region of one step's samples: the rest of the envelope stays closed.
    std::vector<std::int16_t> shortRegion(367, 20000);
    // The count follows the duration passed in, 60 steps for 1 s, and not the number of samples.
    // Steps past the region's end are written as 0 instead of being read.
    EXPECT_EQ(SpeechEmitter::BuildEnvelope(shortRegion.data(), std::uint32_t(shortRegion.size()), 1.0f, 22050, envelope),
              60u);
    EXPECT_EQ(envelope[0], 162);
    for (std::uint32_t i = 1; i < 60; ++i) EXPECT_EQ(envelope[i], 0) << i;
    std::vector<std::int16_t> quiet(22050, 799);
    SpeechEmitter::BuildEnvelope(quiet.data(), std::uint32_t(quiet.size()), 1.0f, 22050, envelope);
    // 799 / 122.835 would give 6, but samples this quiet count as silence; the 1000 above did not.
    EXPECT_EQ(envelope[10], 0);

    const struct {
        std::int16_t level, volume;
    } radio[] = {{-60, -1600}, {-40, -1600}, {-35, -1400}, {-30, -1000}, {-26, -800}, {-21, -400}, {-20, -400}, {-5, 0}};
    for (const auto& r : radio) EXPECT_EQ(SpeechEmitter::RadioVolume(r.level), r.volume) << r.level;
}

TEST_F(EmitterKinds, ASpokenLinesMouthFollowsItsSamplesAndClosesAtItsEnd) {
    SpeechEmitter speech;
    EmitterParams params(kTone, true);
    params.mWantsWaveData = 1;
    speech.Setup(params);
    speech.Play(false, 0.0f);
    // The voice may come some frames after Play, and the envelope is checked once it is there; the
    // wait ends after 20 frames.
    for (int i = 0; i < 20 && !speech.HasVoice(); ++i) Frame();
    ASSERT_TRUE(speech.HasVoice());
    // 2 s of a tone at 16000: 120 steps of 16000 / 122.835.
    EXPECT_EQ(speech.GetEnvelopeLength(), 120u);
    EXPECT_EQ(speech.GetEnvelopeStep(60), 130);
    float level = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // The call has an effect: it moves the level towards the current step by 0.1 at most.
        // Three calls reach 0.3, still short of 130 / 255 = 0.51, which the ten calls after them
        // have room to reach.
        const float next = speech.GetMouthLevel();
        EXPECT_NEAR(next - level, 0.1f, 1e-5f) << "at most 0.1 a call";
        level = next;
    }
    for (int i = 0; i < 10; ++i) level = speech.GetMouthLevel();
    EXPECT_NEAR(level, 130.0f / 255.0f, 0.06f);
    // 130 updates of 1 / 60 s run past the 120 steps. One call then answers 0, without going down
    // by tenths.
    for (int i = 0; i < 130; ++i) speech.Update(1.0f / 60.0f);
    EXPECT_EQ(speech.GetMouthLevel(), 0.0f) << "past the envelope";
    speech.Release();
}

TEST_F(EmitterKinds, ALineKeepsItsMarginsAndPlaysOnlyItsTwoNearestSegments) {
    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    LineEmitter single(Entry(0, 0, {KQVector3(0, 0, 0), KQVector3(100, 0, 0)}, true), 0, kTone);
    EXPECT_EQ(single.GetEndMargin(), 0.0f);
    single.SetAudibleRange(50.0f);
    single.Update(KQVector3(3.0f, 2.0f, 0.0f));
    ASSERT_NE(single.GetSegment(0).mEmitter, nullptr);
    EXPECT_EQ(single.GetSegment(0).mEmitter->GetPosition(), KQVector3(0.0f, 0.0f, 0.0f)) << "at the start itself";

    LineEmitter line(Entry(0, 0, {KQVector3(0, 0, 0), KQVector3(100, 0, 0), KQVector3(200, 0, 0), KQVector3(300, 0, 0)}, true),
                     0, kTone);
    ASSERT_EQ(line.GetSegmentCount(), 3u);
    // With several segments the emitters stay 5 units inside a segment's ends: for a listener at x
    // = 140 segment 0 gives 95, not 100, and segment 1 the point beside the listener.
    EXPECT_EQ(line.GetEndMargin(), 5.0f);
    line.Update(KQVector3(140.0f, 10.0f, 0.0f));
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(line.GetSegment(i).mEmitter, nullptr) << "no audible range";
    line.SetAudibleRange(1000.0f);
    line.Update(KQVector3(140.0f, 10.0f, 0.0f));
    ASSERT_NE(line.GetSegment(0).mEmitter, nullptr);
    ASSERT_NE(line.GetSegment(1).mEmitter, nullptr);
    EXPECT_EQ(line.GetSegment(2).mEmitter, nullptr) << "the third nearest is silent";
    EXPECT_EQ(line.GetSegment(0).mEmitter->GetPosition(), KQVector3(95.0f, 0.0f, 0.0f));
    EXPECT_EQ(line.GetSegment(1).mEmitter->GetPosition(), KQVector3(140.0f, 0.0f, 0.0f));
    EXPECT_TRUE(line.GetSegment(1).mEmitter->IsLooping());
    line.Update(KQVector3(102.0f, 10.0f, 0.0f));
    EXPECT_EQ(line.GetSegment(1).mEmitter->GetPosition(), KQVector3(105.0f, 0.0f, 0.0f));
    // Near the far end segments 2 and 1 are the two nearest, so segment 0 loses the emitter it
    // had. The margin also holds at the line's own end, 295 instead of 298.
    line.Update(KQVector3(298.0f, 0.0f, 0.0f));
    EXPECT_EQ(line.GetSegment(0).mEmitter, nullptr);
    ASSERT_NE(line.GetSegment(2).mEmitter, nullptr);
    EXPECT_EQ(line.GetSegment(2).mEmitter->GetPosition(), KQVector3(295.0f, 0.0f, 0.0f));
}

TEST_F(EmitterKinds, TheWindsLayersFollowItsStrength) {
    tavrin::test::AssertRecorder asserts;
    // Both strengths are out of range for ChooseSound: each call asserts once and returns -1,
    // hence the count of 2.
    for (std::int32_t strength : {-1, 9}) {
        EXPECT_EQ(WindEmitter::ChooseSound(strength, WindEmitter::kGust, false, mSound->GetRandom()), -1) << strength;
    }
    EXPECT_EQ(asserts.Count(), 2u);
    for (int i = 0; i < 20; ++i) {
        const std::int32_t gust = WindEmitter::ChooseSound(4, WindEmitter::kGust, false, mSound->GetRandom());
        EXPECT_TRUE(gust == 742 || gust == 743) << gust;
        const std::int32_t zone = WindEmitter::ChooseSound(7, WindEmitter::kGust, true, mSound->GetRandom());
        EXPECT_TRUE(zone >= 736 && zone <= 738) << zone;
        EXPECT_EQ(WindEmitter::ChooseSound(8, WindEmitter::kBase, false, mSound->GetRandom()), 741);
    }

    WindEmitter wind;
    wind.Update(1.0f);
    EXPECT_EQ(wind.GetLayerEmitter(WindEmitter::kGust), nullptr) << "no wind";
    EXPECT_FLOAT_EQ(wind.GetLevel(), -0.1f);
    wind.SetStrength(4);
    wind.Update(0.016f);
    ASSERT_NE(wind.GetLayerEmitter(WindEmitter::kGust), nullptr);
    ASSERT_NE(wind.GetLayerEmitter(WindEmitter::kBase), nullptr);
    EXPECT_NEAR(wind.GetLevel(), 0.46f, 1e-6f);
    // A timer is set around a middle value with 2 s added: 36 give or take 12 makes 26 to 50 s for
    // the gust layer, and the base layer starts at 20 - 6 + 2 = 16 s.
    EXPECT_GE(wind.GetTimer(WindEmitter::kGust), 36.0f - 12.0f + 2.0f);
    EXPECT_LE(wind.GetTimer(WindEmitter::kGust), 36.0f + 12.0f + 2.0f);
    EXPECT_GE(wind.GetTimer(WindEmitter::kBase), 20.0f - 6.0f + 2.0f);
    EXPECT_TRUE(wind.GetLayerEmitter(WindEmitter::kBase)->IsFadingIn());
    // Takes both layers away at once, with no Update in between.
    wind.SetStrength(-1);
    EXPECT_EQ(wind.GetLayerEmitter(WindEmitter::kGust), nullptr);
    EXPECT_EQ(wind.GetLayerEmitter(WindEmitter::kBase), nullptr);
}

}  // namespace
