// The sound manager's frame, listeners, lifecycle and services, on the loopback device.
#include "sound/VokSoundMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/equipment/GunFile.h"
#include "sound/SoundTrace.h"
#include "sound/SoundWorld.h"
#include "sound/device/XBAudioRenderer.h"
#include "support/AssertRecorder.h"

namespace {

using sound_test::SoundWorld;

// Unlike a fixture that places the camera at set-up, this one sends none, so each test decides
// when the world's sound becomes active.
class SoundManager : public SoundWorld {};

TEST_F(SoundManager, TheWorldListsWaitForTheFirstCameraWhileOneShotsPlay) {
    Emitter* oneShot = mSound->GetEmitter(kShortTone);
    Emitter* persistent = mSound->GetPersistentEmitter(kTone);
    ASSERT_NE(oneShot, nullptr);
    ASSERT_NE(persistent, nullptr);
    EXPECT_EQ(mSound->GetOneShotEmitters().GetCount(), 1u);
    EXPECT_EQ(mSound->GetPersistentEmitters().GetCount(), 1u);
    oneShot->Setup(EmitterParams(kShortTone, true));
    persistent->Setup(EmitterParams(kTone, true));
    oneShot->Play(false, 0.05f);
    persistent->Play(true, 0.05f);
    // Five frames of 16 ms make 80 ms, longer than the 50 ms delay. The one-shot therefore gets
    // its voice, while the persistent emitter's delay does not run down.
    for (int i = 0; i < 5; ++i) Frame(16);
    EXPECT_TRUE(oneShot->HasVoice());
    EXPECT_TRUE(persistent->IsDelayed()) << "the world's lists are not updated yet";
    EXPECT_FALSE(mSound->IsSoundActive());

    Camera(KQVector3(1.0f, 2.0f, 3.0f), KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(mSound->IsSoundActive());
    // The persistent emitter's delay runs only from the first camera on, so it needs another 80 ms
    // here.
    for (int i = 0; i < 5; ++i) Frame(16);
    EXPECT_TRUE(persistent->HasVoice());

    // The finished one-shot goes back to its pool at the frame's start; the persistent one
    // leaves through ReleaseEmitter.
    oneShot->Stop();
    // Stopping alone does not free the slot; the next frame collects the emitter.
    Frame(16);
    EXPECT_EQ(mSound->GetOneShotEmitters().GetCount(), 0u);
    mSound->ReleaseEmitter(persistent);
    EXPECT_EQ(mSound->GetPersistentEmitters().GetCount(), 0u);
}

TEST_F(SoundManager, AQuarterMetreIsNoMoveOfTheListener) {
    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(mSound->GetListenerPosition(0).x, 0.0f);
    // The move must be greater than 0.25 to count, and 0.25 is exact in binary, so this tests the
    // boundary itself.
    Camera(KQVector3(0.25f, 0.0f, 0.0f), KQVector3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(mSound->GetListenerPosition(0).x, 0.0f);
    EXPECT_EQ(mSound->GetListenerForward(0).y, 1.0f) << "the facing follows every camera";
    // The distance is measured from the stored position and not from the last camera: this is 0.01
    // from the previous camera but 0.26 from the stored 0, so it is taken. Slow movement therefore
    // adds up and is not lost.
    Camera(KQVector3(0.26f, 0.0f, 0.0f), KQVector3(0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(mSound->GetListenerPosition(0).x, 0.26f);
    EXPECT_FLOAT_EQ(mSound->GetListenerPosition(VokSoundMgr::kCurrentListener).x, 0.26f);
    // A new followed soldier forgets the listeners.
    KQSendMessage(kMsgID_FollowHuman, KQMessageRoute::SendLocal());
    // The position -1000 marks a listener that has not been placed.
    EXPECT_EQ(mSound->GetListenerPosition(0).x, -1000.0f);
}

TEST_F(SoundManager, TheFrameCounterWrapsAndTheWeatherStartsOnItsFrames) {
    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    Frame();
    Frame();
    EXPECT_EQ(mSound->GetRainUpdates(), 0u);
    Frame();
    EXPECT_EQ(mSound->GetRainUpdates(), 1u) << "rain from the third counted frame";
    Frame();
    EXPECT_EQ(mSound->GetWindUpdates(), 0u);
    Frame();
    EXPECT_EQ(mSound->GetWindUpdates(), 1u) << "wind from the fifth";
    // Outside the Action phase nothing is counted.
    mState.SetGameState(kGameStatePhase_Shell, kGameStateMode_SinglePlayer);
    Frame();
    EXPECT_EQ(mSound->GetFrameCount(), 5u);
    // The phase must be Action again, or the counter would stand still and the loop below would
    // never end.
    mState.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
    while (mSound->GetFrameCount() < 100000) mSound->Update();
    // The counter goes from 100000 back to 1000 and not to 0, so it does not pass the third and
    // fifth frames again, on which rain and wind start.
    mSound->Update();
    EXPECT_EQ(mSound->GetFrameCount(), 1000u);
}

TEST_F(SoundManager, SuspensionPausesTheListsOnceAndNotAfterTheGameEnded) {
    Emitter* emitter = mSound->GetEmitter(kTone);
    emitter->Setup(EmitterParams(kTone, true));
    emitter->Play(true, 0.0f);
    mSound->Suspend();
    EXPECT_TRUE(mSound->IsSuspended());
    EXPECT_TRUE(emitter->IsPaused());
    // The pause is cleared by hand so that a second Suspend that paused the lists again would
    // show.
    emitter->SetPaused(false);
    mSound->Suspend();  // a second does nothing
    EXPECT_FALSE(emitter->IsPaused());
    // Pausing by hand gives Unsuspend something to undo, so the next check shows that it resumes
    // the emitters.
    emitter->SetPaused(true);
    mSound->Unsuspend();
    EXPECT_FALSE(emitter->IsPaused());
    mSound->Unsuspend();
    EXPECT_FALSE(mSound->IsSuspended());

    // The end of the game stops everything and freezes suspension until the reset.
    Camera(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(1.0f, 0.0f, 0.0f));
    KQSendMessage(kMsgID_EndGameAll, KQMessageRoute::SendLocal());
    EXPECT_TRUE(mSound->IsGameEnded());
    EXPECT_EQ(mSound->GetOneShotEmitters().GetCount(), 0u);
    // After the end of the game a suspension is refused, and the flag stays false until Reset
    // clears the ended state.
    mSound->Suspend();
    EXPECT_FALSE(mSound->IsSuspended());
    mSound->Reset();
    EXPECT_FALSE(mSound->IsGameEnded());
    EXPECT_FALSE(mSound->IsSoundActive());
    EXPECT_EQ(mSound->GetFrameCount(), 0u);
}

TEST_F(SoundManager, StoppingAllSoundsReturnsToTheOpenAirAndReportsWhatRemains) {
    auto* renderer = static_cast<XBAudioRenderer*>(mSound->GetRenderer());
    // Any environment other than 0 will do here, so that the return to 0 can be seen.
    mSound->SetEnvironment(7);
    EXPECT_EQ(renderer->GetEnvironment(), 7);
    tavrin::test::ChannelCapture log(0);
    mSound->StopAllSounds(true);
    EXPECT_EQ(renderer->GetEnvironment(), 0);
    EXPECT_EQ(log.Text().find("PERSIST"), std::string::npos) << log.Text();

    // The recorder is set up before the second stop because an emitter that is still held raises
    // an assert as well as the log line.
    tavrin::test::AssertRecorder asserts;
    Emitter* persistent = mSound->GetPersistentEmitter(kTone);
    persistent->Setup(EmitterParams(kTone, true));
    persistent->Play(true, 0.0f);
    ASSERT_TRUE(persistent->HasVoice());
    mSound->StopAllSounds(true);
    EXPECT_FALSE(persistent->HasVoice()) << "reset in place";
    // The emitter loses its voice but keeps its place in the list, so the holder's pointer stays
    // valid and the holder must still release it.
    EXPECT_EQ(mSound->GetPersistentEmitters().GetCount(), 1u);
    EXPECT_NE(log.Text().find("AUDIO: PERSIST EMITTERS REMAIN AT END\n"), std::string::npos) << log.Text();
    EXPECT_TRUE(asserts.Fired("false"));
    mSound->ReleaseEmitter(persistent);
}

TEST_F(SoundManager, VolumesDurationsAndRates) {
    const struct {
        float volume;
        std::int16_t attenuation;
    } cases[] = {{0.0f, -6400}, {0.01f, -6400}, {0.1f, -3321}, {0.5f, -999}, {1.0f, 0}, {3.0f, 0}, {-1.0f, -6400}};
    // A halving of the volume costs about 1000 hundredths of a decibel: 0.1 gives 1000 * log2(0.1)
    // = -3321.9, cut to -3321. At 0.01 the result would be -6643, so it is held at -6400. Volumes
    // above 1 give 0, and those of zero or less give the floor.
    for (const auto& c : cases) EXPECT_EQ(VokSoundMgr::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
    EXPECT_NEAR(mSound->GetSoundDuration(kTone), 2.0f, 0.01f);
    EXPECT_NEAR(mSound->GetSoundDuration(kShortTone), 0.25f, 0.01f);
    EXPECT_EQ(mSound->GetSoundSampleRate(kTone), 22050u);
    // An invalid id gives zero for both the duration and the rate.
    EXPECT_EQ(mSound->GetSoundDuration(-1), 0.0f);
    EXPECT_EQ(mSound->GetSoundSampleRate(-1), 0u);
    EXPECT_EQ(mSound->FindSoundID("A_ROCKS_SM_06.WAV"), 123);

    // The gun files reach the weapon table through the interface.
    SelectiveOption option;
    option.mStartSound = KQString("ak47_loop.wav");
    option.mRoundsPerPull = 1;
    IVokSoundMgr::Get()->SetupSelectiveSounds(option);
    EXPECT_EQ(option.mSoundID, 534);
}

std::vector<std::string>& TraceLines() {
    // The trace writer is a lambda without captures, so the lines it collects need static storage.
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(SoundManager, TheTraceNamesEveryStartedVoiceAndTheListenerOnceASecond) {
    // The static list outlives a test, so it is emptied before the writer is installed.
    TraceLines().clear();
    SetSoundTraceWriter([](const char* fields) { TraceLines().emplace_back(fields); });
    Camera(KQVector3(1.0f, 2.0f, 3.0f), KQVector3(0.0f, 1.0f, 0.0f));
    Emitter* emitter = mSound->GetEmitter(kShortTone);
    emitter->Setup(EmitterParams(kShortTone, false));
    emitter->SetOwnerObjectID(42);
    emitter->SetVolume(-300, true);
    emitter->PlayAt(KQVector3(4.0f, 5.0f, 6.0f), false, 0.0f);
    mSound->PlaySound2D(kTone, 1.0f, 0.0f);
    // Seventy frames of 16 ms make 1.12 s, enough for one listener line but not for a second.
    for (int i = 0; i < 70; ++i) Frame(16);
    SetSoundTraceWriter(nullptr);
    // The test stops here if lines are missing, because the indexing below would run past the end;
    // the exact count at the end catches extra ones.
    ASSERT_GE(TraceLines().size(), 3u);
    EXPECT_EQ(TraceLines()[0], "\"sound\":\"play\",\"sid\":1,\"kind\":3,\"pos\":[4.000,5.000,6.000],\"vol\":-300,\"obj\":42");
    // A 2D sound is traced at the origin, and one without an owner has object -1.
    EXPECT_EQ(TraceLines()[1], "\"sound\":\"play\",\"sid\":0,\"kind\":0,\"pos\":[0.000,0.000,0.000],\"vol\":0,\"obj\":-1");
    EXPECT_EQ(TraceLines()[2], "\"listener\":0,\"pos\":[1.000,2.000,3.000],\"fwd\":[0.000,1.000,0.000]");
    EXPECT_EQ(TraceLines().size(), 3u);
}

}  // namespace
