// The squad's speech in a sound world: who answers, the radio lines and their squelch clicks,
// the combat chatter and the enemy banter on their clocks, what stands still outside single
// player and while paused, the orders repeated and acknowledged, the AI's voice clips, the
// relayed enemy lines refused, and the named cues and spot callouts of the scripts.
#include <gtest/gtest.h>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/KQMessageIDs.h"
#include "frame/messages/KQMessageSend.h"
#include "sound/controllers/KorrinIncapEvent.h"
#include "sound/speech/SpeechWorld.h"
#include "support/AssertRecorder.h"

namespace {

using sound_test::FakeSpeaker;
using sound_test::SpeechWorld;
using tavrin::test::AssertRecorder;

// Drives the manager from outside, by frames, local messages and reported shots, then reads what
// the fake soldiers were handed. The checks follow a send directly, so a local message has to be
// handled before the send returns.
class SpeechManager : public SpeechWorld {
protected:
    // Frames of 16 ms for that long.
    void Run(float seconds) {
        // The half rounds to the nearest whole frame instead of cutting down: 10.05 s is 628.125
        // frames, so 628 are run, or 10.048 s.
        for (int i = 0; i < static_cast<int>(seconds / 0.016f + 0.5f); ++i) Frame(16);
    }
    // Frames of 16 ms until a squelch click is started (its emitter, and the seconds run), or
    // for that long; a click's short sound is let go a frame after it ends.
    Emitter* RunUntilClick(float seconds, float& ran) {
        ran = 0.0f;
        for (int i = 0; i < static_cast<int>(seconds / 0.016f + 0.5f); ++i) {
            Frame(16);
            ran += 0.016f;
            // Sounds 35 to 43 count as clicks. The look comes after the frame and its time are
            // added, so the seconds returned include the frame that started the click and may be
            // late by up to 16 ms.
            const std::vector<Emitter*> clicks = OneShots(35, 43);
            if (!clicks.empty()) return clicks[0];
        }
        return nullptr;
    }
    void Order(std::uint16_t id, bool left = false) {
        // Every order carries the same three fields in the same order; only the message id and the
        // last flag vary. The flank order is the one tested with both values of that flag.
        KQSendMessage(id, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(static_cast<unsigned int>(100));
            msg->AddPayload(KQVector3(1.0f, 0.0f, 0.0f));
            msg->AddPayload(left);
        });
    }
    void VoiceClip(bool friendly, std::uint32_t speaker, std::int32_t cue, float delay) {
        // The fields go in this order, and the casts pin the type each one is written with.
        KQSendMessage(kMsgID_PlayVoiceClip, KQMessageRoute::SendLocal(), [&](KQGameMessage* msg) {
            msg->AddPayload(friendly);
            msg->AddPayload(static_cast<unsigned int>(speaker));
            msg->AddPayload(static_cast<int>(cue));
            msg->AddPayload(delay);
        });
    }
    // Shots as far from the listener as the squared distance, adding that much noise.
    void Shots(int count, float distance) {
        // The weight per shot depends on the distance: ten shots at 10 add 10 x 2.0 = 20.0, while
        // 101 shots at 74 add 101 x 0.5 = 50.5.
        for (int i = 0; i < count; ++i)
            mSpeech->AddCombatNoise(KQVector3(0.0f, 0.0f, 0.0f), KQVector3(distance, 0.0f, 0.0f));
    }
};

TEST_F(SpeechManager, TheLongestSilentAnswersAndTiesGoToTheEarlier) {
    Squad({1, 2, 11, 4});
    EXPECT_EQ(mSpeech->GetSquadCount(), 3u) << "the command voice joins no list";
    EXPECT_EQ(mSpeech->GetCommandController(), &Speaker(2));
    // Speaker() counts the command voice too, so index 3 is the third soldier in the manager's
    // list. Speaker(2) keeps its default of -1.0, the lowest time here, and would win the first
    // choice if he were in that list.
    Speaker(0).mLastSpeech = 5.0f;
    Speaker(1).mLastSpeech = 2.0f;
    Speaker(3).mLastSpeech = 2.0f;
    EXPECT_EQ(mSpeech->ChooseSpeaker(nullptr, 3), &Speaker(1)) << "a tie keeps the earlier";
    // The first argument is the soldier to pass over, which leaves the other one at 2.0.
    EXPECT_EQ(mSpeech->ChooseSpeaker(&Speaker(1), 3), &Speaker(3));
    // A dead soldier accepts priority 6 alone. At 3, both soldiers from 2.0 now refuse and the one
    // at 5.0 is left; at 6, both accept again and the earlier wins the tie, dead or not.
    Speaker(1).mDead = true;
    Speaker(3).mLowest = 4;
    EXPECT_EQ(mSpeech->ChooseSpeaker(nullptr, 3), &Speaker(0)) << "who refuses the priority is skipped";
    EXPECT_EQ(mSpeech->ChooseSpeaker(nullptr, 6), &Speaker(1));
    Speaker(0).mLowest = 4;
    EXPECT_EQ(mSpeech->ChooseSpeaker(nullptr, 3), nullptr);
}

TEST_F(SpeechManager, ARadioLineEndsItsTimerBeforeTheLineAndClicks) {
    Squad({1});
    const float length = mSound->GetSoundDuration(1007);
    mSpeech->PlayCueOnController(&Speaker(0), 1007, 2, KQSpeechManager::kSpeechChannel_Radio, 0.5f);
    ASSERT_EQ(Speaker(0).mLines.size(), 1u);
    EXPECT_EQ(Speaker(0).mLines[0].mWantsWaveData, 1u);
    EXPECT_EQ(Speaker(0).mLines[0].mPriority, 2);
    // The timer runs for 90% of the line plus the delay before it.
    EXPECT_FLOAT_EQ(mSpeech->GetRadioTimer(0), length * 0.9f + 0.5f);
    // A 2.0 s line said after 0.5 s clicks at 2.3 s.
    mSpeech->Reset();
    // The speakers' vector isn't cleared here, so this soldier is Speaker(1) with id 101. The
    // checks that follow use only the timers and the click.
    Squad({1});
    mSpeech->AddRadioTimer(2.0f * 0.9f + 0.5f);
    float ran = 0.0f;
    Emitter* click = RunUntilClick(3.0f, ran);
    ASSERT_NE(click, nullptr);
    // 2.3 s is 143.75 frames, so the click comes with frame 144, at 2.304 s. The tolerance is just
    // over one frame.
    EXPECT_NEAR(ran, 2.3f, 0.017f);
    EXPECT_EQ(click->GetVolume(), KQSpeechManager::ClickVolume(mSound->GetOutputLevel()));
    EXPECT_EQ(click->GetEmitterParams().mVoiceType, 0u) << "2D";
    EXPECT_EQ(mSpeech->GetRadioTimer(0), KQSpeechManager::kRadioTimerFree);
    // Twelve lines at once hold every timer; the thirteenth has no click.
    for (int i = 0; i < 12; ++i) mSpeech->AddRadioTimer(1.0f);
    // Installed after the twelve, so the assert it reports can come only from the thirteenth.
    AssertRecorder asserts;
    mSpeech->AddRadioTimer(3.0f);
    EXPECT_TRUE(asserts.Fired("false"));
    // The refused 3.0 s must not have replaced any running timer.
    for (std::uint32_t i = 0; i < KQSpeechManager::kRadioTimers; ++i) EXPECT_EQ(mSpeech->GetRadioTimer(i), 1.0f);
}

TEST_F(SpeechManager, TheClickIsQuieterTheQuieterTheMix) {
    // Volumes are in hundredths of a decibel. The pairs on either side of a step fix which side
    // owns it: -40 still gives -1600 and -39 gives -1200; -20 gives -400 and -19 no cut at all.
    const std::pair<std::int16_t, std::int16_t> cases[] = {{-60, -1600}, {-40, -1600}, {-39, -1200}, {-35, -1200},
                                                           {-30, -1000}, {-26, -800},  {-25, -800},  {-20, -400},
                                                           {-19, 0},     {0, 0}};
    for (const auto& [level, volume] : cases) EXPECT_EQ(KQSpeechManager::ClickVolume(level), volume) << level;
    // The weight function takes the squared distance, hence the product below. An edge belongs to
    // the nearer band: 25 still weighs 2.0, 50 weighs 1.0 and 75 weighs 0.5, and beyond that a
    // shot adds nothing.
    const std::pair<float, float> shots[] = {{25.0f, 2.0f}, {26.0f, 1.0f}, {50.0f, 1.0f}, {75.0f, 0.5f}, {75.1f, 0.0f}};
    for (const auto& [distance, weight] : shots)
        EXPECT_EQ(KQSpeechManager::CombatNoiseWeight(distance * distance), weight) << distance;
}

TEST_F(SpeechManager, ChatterNeedsMoreThanTwentyOfNoiseAndIsSureFromFiftyAndAHalf) {
    Squad({1});
    Shots(10, 10.0f);  // 20.0
    // Slightly over the ten seconds between checks, so that each later round of 10 s also ends a
    // few frames past its own check.
    Run(10.05f);
    EXPECT_TRUE(Speaker(0).mLines.empty()) << "20.0 is not above 20";
    EXPECT_EQ(mSpeech->GetCombatNoise(), 0.0f) << "cleared at the check";
    for (int round = 0; round < 5; ++round) {
        // At 50.5 the line is certain, so five rounds must give five lines; a chance even slightly
        // below one could make this fail now and then.
        Shots(101, 74.0f);  // 50.5
        Run(10.0f);
        ASSERT_EQ(Speaker(0).mLines.size(), static_cast<std::size_t>(round + 1));
        EXPECT_GE(Speaker(0).mLines.back().mSoundID, 1012);
        EXPECT_LE(Speaker(0).mLines.back().mSoundID, 1023);
        EXPECT_EQ(Speaker(0).mLines.back().mPriority, 0);
    }
}

TEST_F(SpeechManager, BanterFirstChecksThreeSecondsAfterTheResetThenEveryThreeAndAHalfToFourAndAHalf) {
    Squad({1});
    EXPECT_EQ(mSpeech->GetBanterInterval(), 3.0f);
    // The same shots feed two separate sums, one for chatter and one for banter, each cleared by
    // its own check. Four shots at 10 make 8.0.
    Shots(4, 10.0f);
    Run(2.9f);
    EXPECT_EQ(mSpeech->GetBanterInterval(), 3.0f);
    EXPECT_EQ(mSpeech->GetBanterNoise(), 8.0f);
    // Crosses the 3 s mark. The check clears the banter noise and draws the next interval, whose
    // exact value is random, so only its bounds are tested.
    Run(0.2f);
    EXPECT_GE(mSpeech->GetBanterInterval(), 3.5f);
    EXPECT_LE(mSpeech->GetBanterInterval(), 4.5f);
    EXPECT_EQ(mSpeech->GetBanterNoise(), 0.0f);
}

TEST_F(SpeechManager, OutsideSinglePlayerAndWhilePausedTheClocksStandStill) {
    SetMode(kGameStateMode_MultiplayerServer);
    mSpeech->AddRadioTimer(0.5f);
    Shots(30, 1.0f);
    // Longer than the radio timer, the 3 s banter interval and the 10 s chatter interval, so any
    // clock still running would show.
    Run(11.0f);
    EXPECT_EQ(mSpeech->GetRadioTimer(0), 0.5f);
    EXPECT_EQ(mSpeech->GetChatterClock(), 0.0f);
    EXPECT_EQ(mSpeech->GetBanterClock(), 0.0f);
    EXPECT_EQ(mSpeech->GetCombatNoise(), 60.0f) << "the shots still count";
    SetMode(kGameStateMode_SinglePlayer);
    // The 60.0 of noise is kept from the multiplayer part and lies above the 50.5 that makes
    // chatter certain. Silence over the next 11 s is therefore due to the pause alone.
    Squad({1});
    mClock->Suspend();
    float ran = 0.0f;
    EXPECT_EQ(RunUntilClick(11.0f, ran), nullptr);
    EXPECT_EQ(mSpeech->GetRadioTimer(0), 0.5f);
    EXPECT_TRUE(Speaker(0).mLines.empty()) << "no chatter";
    mClock->Unsuspend();
    // The timer resumes with its full 0.5 s left, so the click fits into 0.6 s.
    EXPECT_NE(RunUntilClick(0.6f, ran), nullptr);
}

TEST_F(SpeechManager, AnOrderIsRepeatedByTheCommandVoiceAndAcknowledgedByTheSquad) {
    Squad({1, 11, 2});
    // Speaker(1) is the command voice. Of the other two, Speaker(2) keeps the default of -1.0 and
    // so has been silent longer than this one at 3.0.
    Speaker(0).mLastSpeech = 3.0f;
    Order(kMsgID_OrderFlank, true);
    ASSERT_EQ(Speaker(1).mLines.size(), 1u);
    const auto& order = Speaker(1).mLines[0];
    EXPECT_TRUE(order.mSoundID == 2823 || order.mSoundID == 2824) << order.mSoundID;
    EXPECT_EQ(order.mVoiceType, 0u) << "his own voice is 2D";
    EXPECT_EQ(order.mFlags, 0x20u);
    EXPECT_EQ(order.mDelay, 0.0f);
    ASSERT_EQ(Speaker(2).mLines.size(), 1u) << "the one silent longest answers";
    EXPECT_TRUE(Speaker(0).mLines.empty());
    const auto& ack = Speaker(2).mLines[0];
    EXPECT_EQ(ack.mSoundID, 1158);
    // The delay lets the order be heard first; the order itself starts at once.
    EXPECT_GE(ack.mDelay, 0.75f);
    EXPECT_LE(ack.mDelay, 1.25f);
    EXPECT_EQ(ack.mWantsWaveData, 1u) << "over the radio";
    Order(kMsgID_OrderFlank, false);
    ASSERT_EQ(Speaker(1).mLines.size(), 2u);
    // The flag picks the direction: true gave 2823 or 2824, false gives the next pair.
    EXPECT_TRUE(Speaker(1).mLines[1].mSoundID == 2825 || Speaker(1).mLines[1].mSoundID == 2826);
    const std::pair<std::uint16_t, std::int32_t> orders[] = {
        {kMsgID_OrderRegroup, 30},       {kMsgID_OrderAdvance, 27},   {kMsgID_OrderPlantDemoCharge, 28},
        {kMsgID_OrderSquadSuppress, 31}, {kMsgID_OrderSendMedic, 22}, {kMsgID_OrderAttackVehicle, 18},
        {kMsgID_OrderUseObject, 32},     {kMsgID_OrderEscortHuman, 19}, {kMsgID_OrderLaze, 26},
        {kMsgID_OrderProtectFriendly, 29}};
    for (const auto& [id, cue] : orders) {
        const std::size_t before = Speaker(1).mLines.size();
        Order(id);
        ASSERT_EQ(Speaker(1).mLines.size(), before + 1) << id;
        // The expected id comes from the command voice's row of the squad table, so this loop
        // tests the path from message to cue. Each of these cues has two variants, at the first id
        // and the one after.
        const std::int32_t first = mSpeech->GetSquadEntry(11, cue).GetFirstBankID();
        EXPECT_TRUE(Speaker(1).mLines.back().mSoundID == first || Speaker(1).mLines.back().mSoundID == first + 1) << id;
    }
}

TEST_F(SpeechManager, AnOrderWithoutACommandVoiceOrAnUnknownIdSaysNothing) {
    Squad({1, 2});
    {
        AssertRecorder asserts;
        Order(kMsgID_OrderAdvance);
        EXPECT_TRUE(asserts.Fired("false"));
    }
    EXPECT_TRUE(Speaker(0).mLines.empty());
    EXPECT_TRUE(Speaker(1).mLines.empty());
    // Joins the two soldiers already there, since nothing was reset; the command voice is
    // Speaker(2).
    Squad({11});
    {
        // The squad's movement rule of engagement changes: the game sends it in every mission.
        AssertRecorder asserts;
        KQSendMessage(kMsgID_SetMovementROE, KQMessageRoute::SendLocal(), [](KQGameMessage*) {});
        EXPECT_TRUE(asserts.None());
    }
    EXPECT_TRUE(Speaker(2).mLines.empty());
    // A command voice still saying his last order (he accepts 3, not 2) does not repeat this
    // one; the squad still answers.
    Speaker(2).mLowest = 3;
    // An order has priority 2, which he now refuses. The answer of the squad must not depend on
    // his line being accepted.
    Order(kMsgID_OrderAdvance);
    EXPECT_TRUE(Speaker(2).mLines.empty());
    EXPECT_EQ(Speaker(0).mLines.size() + Speaker(1).mLines.size(), 1u);
}

TEST_F(SpeechManager, TheAIsFriendlyVoiceClips) {
    Squad({1, 2});
    // Leaves Speaker(1), still at -1.0, as the one silent longest.
    Speaker(0).mLastSpeech = 4.0f;
    VoiceClip(true, 0xFFFFFFFFu, 34, 0.4f);
    const std::vector<Emitter*> lines = OneShots(2419, 2419);
    ASSERT_EQ(lines.size(), 1u) << "cue 34 is the command line 2419, whoever speaks";
    EXPECT_EQ(lines[0]->GetVolume(), -300);
    EXPECT_EQ(lines[0]->GetEmitterParams().mVoiceType, 0u);
    EXPECT_NEAR(lines[0]->GetDelayTimer(), 0.4f, 1e-5f);
    // A speaker id of 0xFFFFFFFF names nobody, so the squad's choice applies and Speaker(1)
    // answers.
    VoiceClip(true, 0xFFFFFFFFu, 9, 0.4f);
    ASSERT_EQ(Speaker(1).mLines.size(), 1u);
    EXPECT_TRUE(Speaker(1).mLines[0].mSoundID == 1154 || Speaker(1).mLines[0].mSoundID == 1155);
    EXPECT_EQ(Speaker(1).mLines[0].mDelay, 0.0f) << "only cue 34 and enemy lines use the delay";
    AssertRecorder asserts;
    VoiceClip(true, 0xFFFFFFFFu, 5, 0.0f);
    EXPECT_TRUE(asserts.Fired("false"));
    // Still the single line of cue 9: the refused cue 5 added none.
    EXPECT_EQ(Speaker(0).mLines.size() + Speaker(1).mLines.size(), 1u);
}

TEST_F(SpeechManager, ARelayedEnemyLineNeedsAKnownSpeakerAndASoundOfTheBanks) {
    Squad({1});
    KQSendMessage(kMsgID_PlayVoiceCue, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
        msg->AddPayload(true);
        msg->AddPayload(static_cast<unsigned int>(100));
        msg->AddPayload(3000);
        msg->AddPayload(0.0f);
    });
    // Unlike 3000, the id 2600 lies among the enemy lines, so here it is the unknown speaker that
    // stops the line. The fake soldier has the id 100 as an audio controller, but joined the squad
    // with a null object.
    KQSendMessage(kMsgID_PlayVoiceCue, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
        msg->AddPayload(true);
        msg->AddPayload(static_cast<unsigned int>(100));
        msg->AddPayload(2600);
        msg->AddPayload(0.0f);
    });
    EXPECT_TRUE(Speaker(0).mLines.empty()) << "no object of that id, and 3000 is no sound";
}

TEST_F(SpeechManager, TheHealerSpeaksAndTheTrackerOfTheHealedEnds) {
    Squad({1, 2});
    mSpeech->GetIncapEvent(1)->Start();
    KQSendMessage(kMsgID_HumanHealed, KQMessageRoute::SendLocal(), [](KQGameMessage* msg) {
        // The healed soldier's id comes first and the healer's second. Swapped, Speaker(1) would
        // talk and the wrong tracker would end.
        msg->AddPayload(static_cast<unsigned int>(101));
        msg->AddPayload(static_cast<unsigned int>(100));
    });
    ASSERT_EQ(Speaker(0).mLines.size(), 1u);
    EXPECT_EQ(Speaker(0).mLines[0].mSoundID, 1008);
    EXPECT_FALSE(mSpeech->GetIncapEvent(1)->IsActive()) << "unbound: a later fall starts nothing";
}

TEST_F(SpeechManager, ANamedCueWithoutASpeakerIsA2DLineAndItsNameIsUpperCased) {
    mSpeech->SpeakNamedCue(-1, KQString("m01_command_cue_03"));
    const std::vector<Emitter*> lines = OneShots(2422, 2422);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetVolume(), -300);
    // The line isn't sent over the radio, so no timer is taken and no click will follow.
    EXPECT_EQ(mSpeech->GetRadioTimer(0), KQSpeechManager::kRadioTimerFree);
    // Tried before the name with the blank, so the single 2900 found at the end can only come from
    // that second call.
    mSpeech->SpeakNamedCue(-1, KQString("BRITISH_CUE_01"));
    EXPECT_TRUE(OneShots(2900, 2900).empty());
    mSpeech->SpeakNamedCue(-1, KQString("BRITISH_CUE_01 "));
    EXPECT_EQ(OneShots(2900, 2900).size(), 1u);
}

TEST_F(SpeechManager, ASpotCalloutNeedsAVoiceWithTheLine) {
    Squad({0, 1, 3, 2});
    mSpeech->SpeakNamedCue(-1, KQString("M01_SPOT_04"));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(Speaker(i).mLines.empty()) << "only the first three are asked";
    // Reset comes before the speakers are destroyed, as the manager was given raw pointers to
    // them.
    mSpeech->Reset();
    mSpeakers.clear();
    Squad({2});
    // A callout may have one or two lines; with one able soldier the second finds nobody, so ten
    // calls give exactly ten lines. No frame runs between them, and ten stays within the twelve
    // radio timers.
    for (int i = 0; i < 10; ++i) mSpeech->SpeakNamedCue(-1, KQString("M01_SPOT_04"));
    ASSERT_EQ(Speaker(0).mLines.size(), 10u) << "one able soldier: one line each time";
    EXPECT_EQ(Speaker(0).mLines[0].mSoundID, 1184);
    EXPECT_EQ(Speaker(0).mLines[0].mPriority, 1);
    EXPECT_EQ(Speaker(0).mLines[0].mWantsWaveData, 1u);
    EXPECT_NE(mSpeech->GetRadioTimer(0), KQSpeechManager::kRadioTimerFree);
    SetMode(kGameStateMode_MultiplayerServer);
    mSpeech->SpeakNamedCue(-1, KQString("M01_SPOT_04"));
    EXPECT_EQ(Speaker(0).mLines.size(), 10u);
}

TEST_F(SpeechManager, ATwoLineCalloutIsSaidByTwoSoldiersInTurn) {
    // One or two lines a callout: the one silent longest first, the second after the first
    // line and a pause of 0.2-0.4 s.
    int twoLines = 0;
    // The number of lines is random, so the callout is repeated, each time with a new squad and
    // the same speech times. At even odds, twenty rounds all alike would happen about twice in a
    // million runs.
    for (int i = 0; i < 20; ++i) {
        mSpeech->Reset();
        mSpeakers.clear();
        Squad({2, 7, 9});
        // Below the default of -1.0, so voice 7 must speak first, with 1777. The other two tie,
        // and either is accepted as the second.
        Speaker(1).mLastSpeech = -5.0f;
        mSpeech->SpeakNamedCue(-1, KQString("M01_SPOT_04"));
        ASSERT_EQ(Speaker(1).mLines.size(), 1u);
        EXPECT_EQ(Speaker(1).mLines[0].mSoundID, 1777);
        EXPECT_EQ(Speaker(1).mLines[0].mDelay, 0.0f);
        const std::size_t others = Speaker(0).mLines.size() + Speaker(2).mLines.size();
        ASSERT_LE(others, 1u);
        if (others == 0) continue;
        ++twoLines;
        const sound_test::SpokenLine& second = Speaker(0).mLines.empty() ? Speaker(2).mLines[0] : Speaker(0).mLines[0];
        const float length = mSound->GetSoundDuration(1777);
        // The second delay is counted from the callout, not from the end of the first line, so it
        // contains that line's whole length. The small margin absorbs float rounding.
        EXPECT_GE(second.mDelay, length + 0.2f - 1e-4f);
        EXPECT_LE(second.mDelay, length + 0.4f + 1e-4f);
    }
    EXPECT_GT(twoLines, 0);
    EXPECT_LT(twoLines, 20);
}

}  // namespace
