// The sound manager on the loopback device for one test: temporary drives with the wave
// banks (the base bank a 1 kHz tone per entry, loud enough to measure), the class registry,
// a clock on a fake tick, the message bus, the state stand-in in the Action phase, and the
// manager made, initialised and deleted with the world.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "SoundRecipes.h"
#include "frame/classes/KQClassUtils.h"
#include "frame/clock/KQClockMgr.h"
#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQGameMessageMgr.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioMeasure.h"
#include "sound/FixtureBanks.h"
#include "sound/VokSoundMgr.h"
#include "sound/heap/XBAudioHeapMgr.h"
#include "state/IVokStateMgr.h"
#include "support/TestDrives.h"

namespace sound_test {

inline std::uint32_t& FakeTicks() {
    static std::uint32_t now = 1000;
    return now;
}

class SoundWorld : public ::testing::Test {
protected:
    // The base bank's sounds: a looping tone of 2 s and a short one of 0.25 s.
    static constexpr std::int32_t kTone = 0;
    static constexpr std::int32_t kShortTone = 1;

    void SetUp() override {
        tavrin::test::UseTemporaryDrives();
        std::vector<WaveBankEntrySource> base = tavrin::test::PcmEntries(56, 1000);
        SetTone(base[kTone], 2.0);
        SetTone(base[kShortTone], 0.25);
        ASSERT_TRUE(tavrin::test::WriteBank("base_fx.xwb", base));
        for (std::uint32_t bank = 1; bank < XBAudioHeapMgr::kBanks; ++bank) {
            const XBAudioHeapMgr::Bank& row = XBAudioHeapMgr::kBankTable[bank];
            ASSERT_TRUE(tavrin::test::WriteBank(row.mFile, tavrin::test::PcmEntries(std::uint32_t(row.mLast - row.mFirst + 1), 64)));
        }
        WriteMoreBanks();
        // The speech grammar the build writes beside the banks: the voice engine starts with
        // the mission's sounds.
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', std::string("sound/") + kSpeechGrammarFile, SpeechGrammar()));
        FakeTicks() = 1000;
        mPreviousTicks = KQClockMgr::SetTickSource([] { return FakeTicks(); });
        KQClassUtils::Create()->Initialize();
        mClock = KQClockMgr::Create();
        mClock->Initialize();
        mState.SetGameState(kGameStatePhase_Action, kGameStateMode_SinglePlayer);
        mState.PlayerAt(0).mActive = true;
        mState.SetFirstActivePlayerNdx(0);
        mPreviousState = IVokStateMgr::Set(&mState);
        mMessages = KQGameMessageMgr::Create();
        ASSERT_EQ(mMessages->Initialize(), 0);
        mSound = VokSoundMgr::Create();
        ASSERT_EQ(mSound->Initialize(), 0);
        ASSERT_TRUE(mSound->IsRendererInitialized());
        mSound->GetHeapManager()->FinishBankCaching();
    }
    void TearDown() override {
        delete mSound;
        delete mMessages;
        IVokStateMgr::Set(mPreviousState);
        delete mClock;
        KQClockMgr::SetTickSource(mPreviousTicks);
    }

    // A fixture's own banks over the plain ones, before the manager opens them.
    virtual void WriteMoreBanks() {}

    static void SetTone(WaveBankEntrySource& entry, double seconds) {
        const std::vector<std::int16_t> tone = tavrin::test::MakeTone(1000.0, 22050, seconds, 16000.0);
        entry.data.resize(tone.size() * 2);
        std::memcpy(entry.data.data(), tone.data(), entry.data.size());
        entry.frames = std::uint32_t(tone.size());
    }

    plat::AudioDevice& Device() { return *mSound->GetDirectSound(); }
    // The frame's services (heap, renderer commit), then `frames` of the mix.
    std::vector<std::int16_t> Render(std::uint32_t frames) {
        mSound->UpdateAudioServices();
        std::vector<std::int16_t> out(std::size_t(frames) * 2);
        Device().Render(frames, out.data());
        return out;
    }
    // The level of a channel (0 left, 1 right) over 0.1 s, after 0.05 s to settle.
    double Level(int channel) {
        Render(2400);
        return tavrin::test::ChannelDb(Render(4800), channel);
    }
    // The camera of the local player at the position, looking along the forward vector.
    void Camera(const KQVector3& position, const KQVector3& forward) {
        KQSendMessage(kMsgID_NewCameraPosition, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(position);
            msg->AddPayload(forward);
        });
    }
    // One frame of the game: the clock by `ms` and the manager's update.
    void Frame(std::uint32_t ms = 16) {
        FakeTicks() += ms;
        mClock->Update();
        mSound->Update();
    }

    VokStateStandIn mState;
    KQClockMgr* mClock = nullptr;
    KQGameMessageMgr* mMessages = nullptr;
    VokSoundMgr* mSound = nullptr;

private:
    KQTickSource mPreviousTicks = nullptr;
    IVokStateMgr* mPreviousState = nullptr;
};

}  // namespace sound_test
