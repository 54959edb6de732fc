// The speech manager of a sound world, with soldiers that speak as the test sets them up: a
// voice set, an id, the priorities they accept and the lines handed to them.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/SimulationStandIn.h"
#include "sound/SoundWorld.h"
#include "sound/controllers/KQAudioController.h"
#include "sound/emitters/SpeechEmitter.h"
#include "sound/speech/KQSpeechManager.h"

namespace sound_test {

// One line a soldier was handed: its sound, delay, priority, radio and 2D choice.
struct SpokenLine {
    std::int32_t mSoundID;
    float mDelay;
    std::int32_t mPriority;
    std::uint32_t mWantsWaveData;
    std::uint32_t mVoiceType;
    std::uint32_t mFlags;
    Emitter* mEmitter;
};

class FakeSpeaker : public KQAudioController {
public:
    FakeSpeaker(std::int32_t id, std::int32_t voiceSet) : mId(id), mVoiceSet(voiceSet) {}
    Kind GetKind() const override { return kKind_SimHuman; }
    std::int32_t GetGameObjectID() const override { return mId; }
    std::int32_t GetVoiceSet() const override { return mVoiceSet; }
    // Every priority from mLowest up; a dead soldier only 6.
    bool CanSpeak(std::int32_t priority) const override {
        if (mDead) return priority == 6;
        return priority >= mLowest && priority <= 6;
    }
    float GetLastSpeechTime() const override { return mLastSpeech; }
    void Speak(Emitter* emitter, float delay) override {
        const EmitterParams& params = emitter->GetEmitterParams();
        mLines.push_back({emitter->GetSoundID(), delay, static_cast<SpeechEmitter*>(emitter)->GetCueKind(),
                          params.mWantsWaveData, params.mVoiceType, params.mFlags, emitter});
        mLastSpeech = mClock;
    }
    void StopSpeaking(std::int32_t) override { ++mStops; }
    void NotifyCombatEvent(std::int32_t victim) override { mKills.push_back(victim); }

    std::int32_t mId;
    std::int32_t mVoiceSet;
    std::int32_t mLowest = 0;
    bool mDead = false;
    float mLastSpeech = -1.0f;
    float mClock = 0.0f;
    std::int32_t mStops = 0;
    std::vector<SpokenLine> mLines;
    std::vector<std::int32_t> mKills;
};

class SpeechWorld : public SoundWorld {
protected:
    void SetUp() override {
        SoundWorld::SetUp();
        // The game clock runs (it starts paused).
        mClock->Unsuspend();
        mSpeech = mSound->GetSpeechManager();
        ASSERT_NE(mSpeech, nullptr);
    }
    void TearDown() override {
        mSpeech->Reset();
        SoundWorld::TearDown();
    }
    // A squad of the voice sets, ids 100, 101, ...; the command voice among them joins no list.
    void Squad(std::vector<std::int32_t> voiceSets) {
        for (std::int32_t voice : voiceSets) {
            mSpeakers.push_back(std::make_unique<FakeSpeaker>(100 + static_cast<std::int32_t>(mSpeakers.size()), voice));
            mSpeech->AddSquadMember(nullptr, mSpeakers.back().get());
        }
    }
    FakeSpeaker& Speaker(std::size_t i) { return *mSpeakers[i]; }
    // The one-shot lines of the sound manager (command lines and clicks) with their sounds.
    std::vector<Emitter*> OneShots(std::int32_t first, std::int32_t last) {
        std::vector<Emitter*> found;
        AudioEmitterList& list = mSound->GetOneShotEmitters();
        for (std::uint32_t i = 0; i < list.GetCapacity(); ++i) {
            Emitter* e = list.GetAt(i);
            if (e && e->GetSoundID() >= first && e->GetSoundID() <= last) found.push_back(e);
        }
        return found;
    }
    void SetMode(std::uint8_t mode) { mState.SetGameState(kGameStatePhase_Action, mode); }

    SimulationStandIn mSim;
    KQSpeechManager* mSpeech = nullptr;
    std::vector<std::unique_ptr<FakeSpeaker>> mSpeakers;
};

}  // namespace sound_test
