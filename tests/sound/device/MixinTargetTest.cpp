/*
 * Runs a 3D mix-in target against the sound manager's own renderer and a scripted world, and
 * checks what reaches the target's mix-in voice. A position, distance record or volume goes into
 * the target, which passes it to the voice, holds it back or asks the world for propagation as
 * well; the tests read the outcome from the voice's placement, distances and gain and from the
 * world's count of questions. The world's silence flag is a shared switch that the target picks up
 * at its next update. A voice has to be acquired before positions or distances are accepted.
 */
#include "sound/device/XBMixin3DTarget.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioTypes.h"
#include "sound/ISoundPropagation.h"
#include "sound/SoundMgrScope.h"
#include "sound/VokSoundMgr.h"
#include "sound/device/XB3DMixinVoice.h"
#include "sound/device/XBAudioRenderer.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

// A world that silences what it is told to and, for a source that takes the room block,
// gives it an obstruction; it counts the propagations asked.
class ScriptedWorld : public ISoundPropagation {
public:
    // The culled mark is written afresh on each call, so clearing mSilence lets the source be
    // heard at the next propagation. The count is mutable because the interface makes this method
    // const.
    void UpdateSoundPropagation(SoundPropagationParms& parms) const override {
        ++mAsked;
        parms.mCulled = mSilence ? 1 : 0;
        if (parms.HasFlag(SoundPropagationParms::kFlag_TakeI3DL2)) parms.mSource.mObstruction = -1200;
    }
    bool mSilence = false;
    mutable int mAsked = 0;
};

class MixinTarget : public ::testing::Test {
protected:
    void SetUp() override {
        tavrin::test::UseTemporaryDrives();
        mScope = std::make_unique<sound_test::SoundMgrScope>();
        VokSoundMgr::Get()->Initialize();
        mRenderer = static_cast<XBAudioRenderer*>(VokSoundMgr::Get()->GetRenderer());
        ASSERT_TRUE(mRenderer && mRenderer->IsInitialized());
        // Set hands back the world that was in place, which TearDown restores; mWorld dies with
        // the fixture, and a pointer left behind would dangle.
        mPrevious = ISoundPropagation::Set(&mWorld);
        mTarget = std::make_unique<XBMixin3DTarget>();
        mTarget->AcquireMixinVoice();
        ASSERT_NE(mTarget->GetMixinVoice(), nullptr);
    }
    void TearDown() override {
        // The target goes first, while the renderer that lent its voice still exists; ending the
        // scope before it would leave the voice nowhere to return to.
        mTarget.reset();
        ISoundPropagation::Set(mPrevious);
        mScope.reset();
    }
    XB3DMixinVoice& Voice() { return *mTarget->GetMixinVoice(); }

    ScriptedWorld mWorld;
    ISoundPropagation* mPrevious = nullptr;
    std::unique_ptr<sound_test::SoundMgrScope> mScope;
    XBAudioRenderer* mRenderer = nullptr;
    std::unique_ptr<XBMixin3DTarget> mTarget;
};

TEST_F(MixinTarget, SmallMovesMoveTheVoiceAndAWholeStepRunsTheUpdate) {
    mTarget->Update();
    EXPECT_EQ(mWorld.mAsked, 0) << "no position yet";
    // Two distances decide a step. From the full update at 0, x = 0.3 gives a squared distance of
    // 0.09 and no update, while 0.4 gives 0.16 and asks the world; 0.405 is then only 0.005 away
    // and moves nothing, and 0.9 is 0.5 away and updates again.
    struct Step {
        float x;
        bool voiceMoves;
        bool updates;
    } steps[] = {
        {0.0f, true, true},     // the first position
        {0.005f, false, false}, // squared 0.000025: the source alone
        {0.1f, true, false},    // squared 0.01: the voice
        {0.2f, true, false},
        {0.3f, true, false},
        {0.4f, true, true},     // the moves add up to 0.4 from the last full update
        {0.405f, false, false}, // measured from there
        {0.9f, true, true},
    };
    int updates = 0;
    for (const Step& step : steps) {
        // Read from z because the game's x lands on the voice's z; a step that must not move the
        // voice is compared with this value.
        const float before = Voice().GetPlacement().z;
        mTarget->SetPosition(KQVector3(step.x, 2.0f, 3.0f));
        EXPECT_FLOAT_EQ(mTarget->GetSource().mPosition.x, step.x);
        // The voice's axes are the game's (-y, z, x).
        if (step.voiceMoves) {
            EXPECT_FLOAT_EQ(Voice().GetPlacement().z, step.x) << step.x;
            EXPECT_FLOAT_EQ(Voice().GetPlacement().x, -2.0f);
            EXPECT_FLOAT_EQ(Voice().GetPlacement().y, 3.0f);
        } else {
            EXPECT_FLOAT_EQ(Voice().GetPlacement().z, before) << step.x;
        }
        updates += step.updates ? 1 : 0;
        EXPECT_EQ(mWorld.mAsked, updates) << step.x;
    }
    // The room block the world gave reaches the voice once the source takes it.
    mTarget->GetSource().mFlags = SoundPropagationParms::kFlag_TakeI3DL2;
    mTarget->Update();
    EXPECT_EQ(Voice().GetI3DL2Source().mObstruction, -1200);
    EXPECT_EQ(mTarget->GetParameters().mI3DL2Set, 1);
    EXPECT_EQ(mTarget->GetParameters().mVoiceKind, kqv3DMixin);
}

TEST_F(MixinTarget, OnlyTheFirstDistancesReachTheVoice) {
    SoundPropagationRange range;
    range.mMinimumDistance = 2.0f;
    range.mMaximumDistance = 80.0f;
    mTarget->SetDistances(range);
    SoundPropagationRange second;
    second.mMinimumDistance = 9.0f;
    second.mMaximumDistance = 10.0f;
    mTarget->SetDistances(second);
    KQAudioPlayParams params;
    params.mMinDistance = 5.0f;
    // The play parameters go through the same one-time latch as the records, so their 5.0 is
    // ignored as well.
    mTarget->SetDistancesFrom(params);
    EXPECT_FLOAT_EQ(Voice().GetMinDistance(), 2.0f);
    EXPECT_FLOAT_EQ(Voice().GetMaxDistance(), 80.0f);
    EXPECT_FLOAT_EQ(mTarget->GetParameters().mMaxDistance, 80.0f);
    EXPECT_FLOAT_EQ(mTarget->GetSource().mRange.mMaximumDistance, 80.0f);
    // After a reset the next record acts again, and the voice is back with the renderer.
    mTarget->Reset();
    EXPECT_EQ(mRenderer->GetFreeMixinVoices(), 64u);
    EXPECT_FALSE(mTarget->AreDistancesSet());
    EXPECT_FALSE(mTarget->IsPositionKnown());
    mTarget->AcquireMixinVoice();
    mTarget->SetDistances(second);
    EXPECT_FLOAT_EQ(Voice().GetMinDistance(), 9.0f);
}

TEST_F(MixinTarget, ASilencedSourceIsAtMinus6400UntilItIsHeardAgain) {
    mTarget->SetVolume(-300);
    mTarget->SetPosition(KQVector3(1.0f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(Voice().GetGain(), plat::AudioVolumeToGain(-300));
    mWorld.mSilence = true;
    mTarget->Update();
    EXPECT_TRUE(mTarget->IsSilenced());
    EXPECT_FLOAT_EQ(Voice().GetGain(), plat::AudioVolumeToGain(-6400));
    // A volume given while silenced is kept for later.
    mTarget->SetVolume(-500);
    // The world still silences here, so this update must not let -500 out; the one after the flag
    // clears does.
    mTarget->Update();
    EXPECT_FLOAT_EQ(Voice().GetGain(), plat::AudioVolumeToGain(-6400));
    mWorld.mSilence = false;
    mTarget->Update();
    EXPECT_FALSE(mTarget->IsSilenced());
    EXPECT_FLOAT_EQ(Voice().GetGain(), plat::AudioVolumeToGain(-500));
    EXPECT_EQ(mTarget->GetParameters().mVolume, -500);
}

TEST_F(MixinTarget, WithoutAVoiceTheTargetKeepsItsStateAndMovesNoVoice) {
    mTarget->Reset();
    tavrin::test::AssertRecorder asserts;
    mTarget->SetPosition(KQVector3(1.0f, 0.0f, 0.0f));
    mTarget->SetDistances(SoundPropagationRange{});
    // One assert for the position and one for the distances; the refused position is not
    // remembered either, as the next line checks.
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_FALSE(mTarget->IsPositionKnown());
    mTarget->SetVolume(-100);
    mTarget->SetVelocity(KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(mTarget->GetVolume(), -100);
    // With all 64 mix-in voices out, acquiring one asserts and leaves none.
    std::vector<XB3DMixinVoice*> taken;
    while (mRenderer->GetFreeMixinVoices() > 0) taken.push_back(mRenderer->GetMixinVoice());
    // Drops the two earlier asserts, so the check below can only be met by the failed acquire.
    asserts.Clear();
    mTarget->AcquireMixinVoice();
    EXPECT_EQ(mTarget->GetMixinVoice(), nullptr);
    EXPECT_FALSE(asserts.None());
    for (XB3DMixinVoice* voice : taken) mRenderer->ReturnMixinVoice(voice);
}

}  // namespace
