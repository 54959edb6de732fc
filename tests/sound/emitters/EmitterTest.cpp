// The emitter base on the loopback device: what it asks of the renderer and what is heard.
#include "sound/emitters/Emitter.h"

#include <gtest/gtest.h>

#include "sound/ISoundPropagation.h"
#include "sound/SoundWorld.h"
#include "support/AssertRecorder.h"

namespace {

using sound_test::SoundWorld;

// Upper bound for a level that counts as silent. The audible checks use floors of -30 and -40, far
// above it, so a faint remainder cannot satisfy both kinds of check.
constexpr double kSilence = -100.0;

// The world's answer for every positioned sound: out of hearing while `culled`.
class Hearing : public ISoundPropagation {
public:
    // Set hands back the object it replaces, which is kept so that the destructor can put it back.
    // Declare a Hearing before the emitters of a test: locals are destroyed in reverse order, so
    // the emitters are gone before the previous answer returns.
    Hearing() : mPrevious(ISoundPropagation::Set(this)) {}
    ~Hearing() override { ISoundPropagation::Set(mPrevious); }
    void UpdateSoundPropagation(SoundPropagationParms& parms) const override {
        ++mQueries;
        parms.mCulled = culled ? 1 : 0;
    }
    bool culled = false;
    // Mutable because the query it counts is a const override.
    mutable int mQueries = 0;

private:
    ISoundPropagation* mPrevious;
};

class Emitters : public SoundWorld {
protected:
    // A 2D emitter of the sound, set up.
    void Setup2D(Emitter& emitter, std::int32_t sound) { emitter.Setup(EmitterParams(sound, true)); }
    // This form is propagated, so Play alone does not start it: the emitter first needs a
    // position, which the tests give through PlayAt.
    void Setup3D(Emitter& emitter, std::int32_t sound) { emitter.Setup(EmitterParams(sound, false)); }
};

TEST_F(Emitters, TheTwoParameterFormsAndGainToVolume) {
    const EmitterParams twoD(5, true);
    EXPECT_EQ(twoD.mVoiceType, 0u);
    EXPECT_EQ(twoD.mFlags, 0x40u);
    EXPECT_EQ(twoD.mPropagationFlags, 0u);
    const EmitterParams positioned(5, false);
    EXPECT_EQ(positioned.mVoiceType, 3u);
    EXPECT_EQ(positioned.mFlags, 0x14u);
    EXPECT_EQ(positioned.mPropagationFlags, 2u);
    EmitterParams offsets;
    // A start offset of all ones is stored as 0, while the end offset is taken as given.
    offsets.SetOffsets(0xFFFFFFFFu, 64);
    EXPECT_EQ(offsets.mStartOffset, 0u);
    EXPECT_EQ(offsets.mEndOffset, 64u);

    // Each halving of the gain costs 640, so 0.25 gives -1280. By that rule 0.01 would give about
    // -4250, but it already lands on the floor of -6400. Gains above 1 are not boosted: 2.0 gives
    // 0.
    const struct {
        float gain;
        std::int16_t volume;
    } gains[] = {{0.0f, -6400}, {0.01f, -6400}, {0.25f, -1280}, {0.5f, -640}, {1.0f, 0}, {2.0f, 0}};
    for (const auto& g : gains) EXPECT_EQ(Emitter::GainToVolume(g.gain), g.volume) << g.gain;
    // The pitch follows 1 - speed / 342 and is floored at 0.01: 171 gives 0.5, while 342 and 500
    // would give zero or less and both end at the floor.
    const struct {
        float speed, pitch;
    } speeds[] = {{0.0f, 1.0f}, {171.0f, 0.5f}, {342.0f, 0.01f}, {500.0f, 0.01f}};
    for (const auto& s : speeds) EXPECT_FLOAT_EQ(Emitter::DopplerPitch(s.speed), s.pitch) << s.speed;
}

TEST_F(Emitters, ADelayedStartCountsDownOnlyWhileNotPaused) {
    Emitter emitter;
    Setup2D(emitter, kTone);
    emitter.Play(true, 0.5f);
    EXPECT_TRUE(emitter.IsDelayed());
    EXPECT_TRUE(emitter.IsActive());
    // Stop does not cancel the countdown; a pause holds it.
    emitter.Stop();
    emitter.Update(0.2f);
    emitter.SetPaused(true);
    // These five updates add up to 1.0 s, more than the 0.3 s left, so the timer check below fails
    // if a pause lets any real part of them through.
    for (int i = 0; i < 5; ++i) emitter.Update(0.2f);
    EXPECT_FLOAT_EQ(emitter.GetDelayTimer(), 0.3f);
    emitter.SetPaused(false);
    emitter.Update(0.2f);
    EXPECT_FALSE(emitter.HasVoice());
    EXPECT_LT(Level(0), kSilence);
    // The timer went 0.5, 0.3, then 0.1 after the pause; this update takes it past zero and the
    // voice starts.
    emitter.Update(0.2f);  // the third update of 0.2 s
    ASSERT_TRUE(emitter.HasVoice());
    EXPECT_FALSE(emitter.IsDelayed());
    EXPECT_GT(Level(0), -30.0);
    // Play while paused or held does nothing.
    emitter.SetPaused(true);
    emitter.Play(false, 0.5f);
    EXPECT_FALSE(emitter.IsDelayed());
    emitter.Release();
    EXPECT_FALSE(emitter.HasVoice());
    // Release clears the current id to -1 but remembers the old one as the previous id.
    EXPECT_EQ(emitter.GetSoundID(), -1);
    EXPECT_EQ(emitter.GetPreviousSoundID(), kTone);
}

TEST_F(Emitters, SetupAgainWithTheSameSoundAndOffsetLeavesTheSoundPlaying) {
    Emitter emitter;
    Setup2D(emitter, kTone);
    emitter.Play(true, 0.0f);
    ASSERT_TRUE(emitter.HasVoice());
    // Sound and start offset are both unchanged, so Setup leaves the running voice alone.
    Setup2D(emitter, kTone);
    EXPECT_TRUE(emitter.HasVoice());
    EmitterParams later(kTone, true);
    // Only the start offset differs, 64 against 0, and that is enough for Setup to give up the
    // voice. The new offset reaches the play parameters without a Play.
    later.SetOffsets(64, 0);
    emitter.Setup(later);
    EXPECT_FALSE(emitter.HasVoice());
    EXPECT_EQ(emitter.GetPlayParams().mPlayOffset, 64u);
    // No distances for the id: no sound, and Play only marks it started.
    tavrin::test::AssertRecorder asserts;
    Emitter none;
    none.Setup(EmitterParams(-1, 0, 0x40, 0, 32, 0));
    EXPECT_TRUE(asserts.Fired("false"));
    none.Play(false, 0.0f);
    EXPECT_TRUE(none.IsStarted());
    EXPECT_FALSE(none.HasVoice());
}

TEST_F(Emitters, APropagatedEmitterWithoutAPositionNeverStarts) {
    tavrin::test::AssertRecorder asserts;
    Emitter emitter;
    Setup3D(emitter, kTone);
    emitter.Play(true, 0.0f);
    EXPECT_TRUE(asserts.Fired("false"));
    EXPECT_FALSE(emitter.HasVoice());
    // The start is dropped, not queued, so the later Update has nothing to retry.
    EXPECT_FALSE(emitter.IsVoicePending());
    emitter.Update(0.1f);
    EXPECT_FALSE(emitter.HasVoice());
}

TEST_F(Emitters, OutOfHearingALoopStopsAndComesBackButAOneShotStaysSilent) {
    Hearing hearing;
    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    Emitter loop;
    Emitter once;
    Setup3D(loop, kTone);
    Setup3D(once, kTone);
    loop.PlayAt(KQVector3(3.0f, 0.0f, 0.0f), true, 0.0f);
    once.PlayAt(KQVector3(3.0f, 0.0f, 0.0f), false, 0.0f);
    ASSERT_TRUE(loop.HasVoice());
    ASSERT_TRUE(once.HasVoice());
    EXPECT_GT(Level(0), -40.0);

    hearing.culled = true;
    // The propagation pass marks the emitters inaudible; the voices are checked only after the
    // Update that follows, which is where a stopped voice is collected.
    for (Emitter* e : {&loop, &once}) e->UpdatePropagation();
    EXPECT_TRUE(loop.IsInaudible());
    loop.Update(0.016f);
    once.Update(0.016f);
    EXPECT_FALSE(loop.HasVoice()) << "the stopped voice is given back";
    EXPECT_FALSE(once.HasVoice());
    EXPECT_FALSE(loop.IsDone()) << "a loop never finishes by itself";
    // Losing its voice finishes a one-shot, which is why it does not return below when hearing
    // does.
    EXPECT_TRUE(once.IsDone());
    EXPECT_LT(Level(0), kSilence);

    hearing.culled = false;
    for (Emitter* e : {&loop, &once}) e->UpdatePropagation();
    // The loop has its voice again straight from UpdatePropagation, with no Update in between.
    EXPECT_TRUE(loop.HasVoice());
    EXPECT_FALSE(once.HasVoice());
    EXPECT_GT(Level(0), -40.0);
}

TEST_F(Emitters, AMoveRecomputesPropagationFromSixteenCentimetres) {
    Hearing hearing;
    Emitter emitter;
    Setup3D(emitter, kTone);
    emitter.PlayAt(KQVector3(3.0f, 0.0f, 0.0f), true, 0.0f);
    ASSERT_TRUE(emitter.HasVoice());
    const int before = hearing.mQueries;
    // A step of 0.1 stays under the threshold, so no query is made, yet the play parameters still
    // take the new position.
    emitter.SetPosition(KQVector3(3.1f, 0.0f, 0.0f));
    EXPECT_EQ(hearing.mQueries, before);
    EXPECT_FLOAT_EQ(emitter.GetPlayParams().mPosition.x, 3.1f);
    // This step is again only 0.1, but the distance is measured from the position of the last
    // query: 3.2 - 3.0 = 0.2. Small steps therefore add up and cannot escape the recomputation.
    emitter.SetPosition(KQVector3(3.2f, 0.0f, 0.0f));
    EXPECT_EQ(hearing.mQueries, before + 1);
}

TEST_F(Emitters, AFadeOutFallsBy640AHalvingAndStopsAtItsEnd) {
    Emitter emitter;
    Setup2D(emitter, kTone);
    // The base volume is 0 here, as the last volume check shows, so mVolume reads as the fade
    // alone.
    emitter.SetNoHeadroom(true);
    emitter.Play(true, 0.0f);
    ASSERT_TRUE(emitter.HasVoice());
    const double full = Level(0);
    emitter.FadeOut(1.0f);
    // Had this call replaced the first fade, half a second would leave a gain of about 0.83 and a
    // volume near -168 instead of -640.
    emitter.FadeOut(3.0f);  // one fade at a time
    emitter.Update(0.25f);
    emitter.Update(0.25f);
    // Half of the one second fade has passed, so the gain is 0.5 and the volume -640. Volumes are
    // hundredths of a decibel, hence the drop of 6.4 below.
    EXPECT_EQ(emitter.GetPlayParams().mVolume, -640);
    EXPECT_NEAR(Level(0), full - 6.4, 1.0);
    // A fade-in during the fade-out goes on from the level reached.
    Emitter other;
    Setup2D(other, kTone);
    other.Play(true, 0.0f);
    other.FadeOut(2.0f);
    other.Update(1.5f);
    // After 1.5 s of a 2 s fade-out the gain is 0.25. The fade-in has the other 0.75 to climb,
    // which takes 0.75 * 2.0 = 1.5 s.
    other.FadeIn(2.0f);
    EXPECT_TRUE(other.IsFadingIn());
    EXPECT_FLOAT_EQ(other.GetFadeRemaining(), 1.5f);
    // Both emitters sound on the same device, so this one must stop before the silence check at
    // the end.
    other.Stop();

    // The steps 0.25 + 0.25 + 0.5 are exact in binary and reach 1.0 s without a rounding
    // remainder.
    emitter.Update(0.5f);
    EXPECT_TRUE(emitter.IsStopped());
    EXPECT_FALSE(emitter.HasVoice());
    EXPECT_FALSE(emitter.IsFadingOut());
    EXPECT_EQ(emitter.GetPlayParams().mVolume, 0) << "back to the base";
    EXPECT_LT(Level(0), kSilence);
}

TEST_F(Emitters, APositionedSoundIsLouderOnItsSideAndFallsTwelveDecibelsAtFourTimesItsMinimum) {
    // The listener at the origin facing +x: +y is on the left.
    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    const float minimum = mSound->FindSoundDistances(kTone)->mMinDistance;
    Emitter emitter;
    Setup3D(emitter, kTone);
    emitter.PlayAt(KQVector3(0.0f, minimum, 0.0f), true, 0.0f);
    ASSERT_TRUE(emitter.HasVoice());
    Render(4800);
    const double left = Level(0);
    const double right = Level(1);
    EXPECT_GE(left - right, 6.0) << left << " " << right;

    emitter.SetPosition(KQVector3(0.0f, 4.0f * minimum, 0.0f));
    Render(4800);
    const double far = Level(0);
    // The level falls with the inverse of the distance beyond the minimum: 20 * log10(4) is about
    // 12.04 dB, or 6 dB for each doubling.
    EXPECT_NEAR(left - far, 12.0, 1.5) << left << " " << far;
}

TEST_F(Emitters, MixBinsAutoStopAndHold) {
    tavrin::test::AssertRecorder asserts;
    Emitter emitter;
    Setup2D(emitter, kTone);
    emitter.SetMixBinLevel(5, -300);
    // The slot index is not the bin number: slot 5 feeds bin 3 and slot 6 feeds bin 25.
    EXPECT_EQ(emitter.GetPlayParams().mMixBins[5].mBin, 3u);
    EXPECT_EQ(emitter.GetPlayParams().mMixBins[5].mVolume, -300);
    emitter.SetMixBinLevel(6, -100);
    EXPECT_EQ(emitter.GetPlayParams().mMixBins[6].mBin, 25u);
    EXPECT_TRUE(asserts.None());
    emitter.SetMixBinLevel(3, -300);
    // Slot 3 cannot be set here: the -300 is not stored and the slot still reads 1. This call and
    // the SetAutoStop after it account for the two asserts.
    EXPECT_EQ(emitter.GetPlayParams().mMixBins[3].mVolume, 1);
    emitter.SetAutoStop(0.2f);
    EXPECT_EQ(asserts.Count(), 2u);

    // Held: the voice is had but silent until the hold is lifted.
    emitter.SetHeld(true, true);
    // The hold obtains a voice although Play was never called.
    ASSERT_TRUE(emitter.HasVoice());
    EXPECT_TRUE(emitter.IsActive());
    EXPECT_LT(Level(0), kSilence);
    emitter.SetHeld(false, true);
    EXPECT_GT(Level(0), -40.0);

    // An automatic stop after 0.3 s.
    emitter.SetAutoStop(0.3f);
    emitter.Update(0.2f);
    EXPECT_TRUE(emitter.HasVoice());
    // The updates now total 0.4 s, past the 0.3 s limit; at 0.2 s the voice was still there.
    emitter.Update(0.2f);
    EXPECT_TRUE(emitter.IsStopped());
    EXPECT_FALSE(emitter.HasVoice());
}

}  // namespace

namespace {

TEST_F(Emitters, ManualPanningRegistersWithTheManagersListAndPansByBearing) {
    tavrin::test::AssertRecorder asserts;
    Manual3DPanEmitterList& panned = mSound->GetManualPanEmitters();
    Emitter emitter;
    // The manual panning flag makes Setup add the emitter to the manager's list; no separate call
    // is needed.
    emitter.Setup(EmitterParams(kTone, 0, kAudioRoute_ManualPanning | kAudioRoute_FourSpeakers, 0, 0, 0));
    ASSERT_EQ(panned.GetCount(), 1u);
    EXPECT_EQ(panned.GetAt(0), &emitter);
    emitter.SetPlayFlags(kAudioRoute_ManualPanning | kAudioRoute_FourSpeakers);
    EXPECT_EQ(panned.GetCount(), 1u) << "once";
    // The listener at the origin facing +x; the sound ahead and to the left.
    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    // Equal x and y put the sound 45 degrees to the left of the facing direction.
    emitter.PlayAt(KQVector3(5.0f, 5.0f, 0.0f), true, 0.0f);
    emitter.UpdateManualPan();
    const KQAudioPlayParams& params = emitter.GetPlayParams();
    EXPECT_EQ(params.mMixBins[0].mBin, 6u);
    EXPECT_NEAR(params.mMixBins[0].mVolume, -620, 5) << "front left, its bearing: the spread's least attenuation";
    EXPECT_LT(params.mMixBins[3].mVolume, params.mMixBins[1].mVolume) << "back right is the farthest";
    EXPECT_LT(params.mMixBins[1].mVolume, params.mMixBins[0].mVolume);
    EXPECT_TRUE(asserts.None());

    // The list owns nothing: its sweeps are refused, ReleaseAll only forgets.
    panned.UpdateAll(0.1f);
    panned.ReleaseFinished();
    // No assert had fired before, so these two are the refused UpdateAll and ReleaseFinished.
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_FALSE(panned.ReleaseAt(-1));
    panned.ReleaseAll();
    EXPECT_EQ(panned.GetCount(), 0u);
    EXPECT_TRUE(emitter.HasVoice()) << "the emitter is untouched";

    // The flag again registers it anew; Release takes it off, and a pan without
    // registration is refused.
    emitter.SetPlayFlags(kAudioRoute_ManualPanning);
    EXPECT_EQ(panned.GetCount(), 1u);
    emitter.Release();
    EXPECT_EQ(panned.GetCount(), 0u);
    // Forgets the two asserts of the sweeps, so that the last check can only see the one from
    // UpdateManualPan.
    asserts.Clear();
    emitter.UpdateManualPan();
    EXPECT_TRUE(asserts.Fired("false"));
}

}  // namespace
