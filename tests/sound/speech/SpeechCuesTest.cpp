// The speech cue tables: voice rows, the squad, enemy and dialogue cells a lookup reaches in
// each mode, the named cues by their exact names, and which voices have a mission spot line.
#include <gtest/gtest.h>

#include <set>

#include "sound/speech/SpeechWorld.h"
#include "support/AssertRecorder.h"

namespace {

using sound_test::SpeechWorld;
using tavrin::test::AssertRecorder;

class SpeechCues : public SpeechWorld {};

TEST_F(SpeechCues, VoiceRowsFollowTheirTableAndAnUnknownVoiceFallsToTheLastRow) {
    struct Case {
        std::int32_t voice;
        std::int32_t row;
        bool asserts;
    };
    // Voice 25 reaches row 15 by its own mapping, while 26, 12 and -1 reach it as unknown voices.
    // The row alone can't tell the two apart, so the assert flag is compared as well. The mapping
    // isn't in step with the numbers either: 18 gives row 13 but 20 gives row 12.
    const Case cases[] = {{0, 0, false},  {10, 10, false}, {11, 11, false}, {18, 13, false}, {20, 12, false},
                          {22, 14, false}, {23, 15, false}, {25, 15, false}, {26, 15, true},  {12, 15, true},
                          {-1, 15, true}};
    for (const Case& c : cases) {
        // A fresh recorder for each voice; with a shared one, the assert of 26 would make the
        // checks of 12 and -1 pass unearned.
        AssertRecorder asserts;
        EXPECT_EQ(KQSpeechManager::GetVoiceRow(c.voice), c.row) << c.voice;
        EXPECT_EQ(!asserts.None(), c.asserts) << c.voice;
    }
}

TEST_F(SpeechCues, SquadLookupsInSinglePlayerAndInMultiplayer) {
    // Single player: the voice's own row and the cell's channel.
    for (int i = 0; i < 20; ++i) {
        const SpeechCue order = mSpeech->GetSquadCue(11, 27);
        // Either variant passes, so the draw can't fail the test by chance; the rounds only give a
        // wrong id more chances to show.
        EXPECT_TRUE(order.mSoundID == 2840 || order.mSoundID == 2841) << order.mSoundID;
        EXPECT_EQ(order.mChannel, KQSpeechManager::kSpeechChannel_Own);
        EXPECT_EQ(order.mPriority, 2);
        const SpeechCue ack = mSpeech->GetSquadCue(1, 11);
        EXPECT_EQ(ack.mSoundID, 1007);
        EXPECT_EQ(ack.mChannel, KQSpeechManager::kSpeechChannel_Radio);
    }
    EXPECT_EQ(mSpeech->GetSquadCue(7, 17).mSoundID, -1) << "row 7 has no cue 17";
    EXPECT_EQ(mSpeech->GetSquadCue(11, 34).mSoundID, -1) << "cue 34 is no cell";
    // Any other mode: row 15 on the positioned voice, whoever speaks.
    SetMode(kGameStateMode_MultiplayerServer);
    std::set<std::int32_t> deaths, pains;
    // Enough draws to see every variant. With even picks among the six pain sounds, one given
    // sound stays unseen with a chance of (5/6)^60, about 2 in 100,000.
    for (int i = 0; i < 60; ++i) {
        const SpeechCue death = mSpeech->GetSquadCue(2, 3);
        const SpeechCue pain = mSpeech->GetSquadCue(11, 16);
        EXPECT_EQ(death.mChannel, KQSpeechManager::kSpeechChannel_Voice);
        EXPECT_EQ(pain.mChannel, KQSpeechManager::kSpeechChannel_Voice);
        EXPECT_EQ(death.mPriority, 6);
        EXPECT_EQ(pain.mPriority, 4);
        deaths.insert(death.mSoundID);
        pains.insert(pain.mSoundID);
    }
    EXPECT_EQ(deaths, (std::set<std::int32_t>{2961, 2962}));
    EXPECT_EQ(pains, (std::set<std::int32_t>{2963, 2964, 2965, 2966, 2967, 2968}));
    EXPECT_EQ(mSpeech->GetSquadCue(2, 11).mSoundID, -1) << "row 15 has only the cries";
}

TEST_F(SpeechCues, EnemyLinesRotateTheirThreeVoicesFromSetOne) {
    // A lookup steps to the next set before it reads, so storing 0 makes the first one use set 1.
    // The setter is static, hence the known start instead of trusting what an earlier test left.
    KQSpeechManager::SetEnemyVoiceSet(0);
    const std::int32_t expected[] = {2712, 2809, 2615, 2712, 2809, 2615};  // cue 8's first id of sets 1, 2, 0
    for (std::int32_t first : expected) {
        const SpeechCue cue = mSpeech->GetEnemyCue(8);
        // Up to six variants are allowed from each first id. The sets lie 97 ids apart (2615,
        // 2712, 2809), so these windows can't overlap and a line from the wrong set is caught.
        EXPECT_GE(cue.mSoundID, first);
        EXPECT_LE(cue.mSoundID, first + 5);
        EXPECT_EQ(cue.mPriority, 4);
        EXPECT_EQ(cue.mChannel, KQSpeechManager::kSpeechChannel_Voice);
    }
    std::set<std::int32_t> killed;
    for (int i = 0; i < 60; ++i) {
        KQSpeechManager::SetEnemyVoiceSet(2);  // the next lookup uses set 0
        killed.insert(mSpeech->GetEnemyCue(12).mSoundID);
    }
    EXPECT_EQ(killed, (std::set<std::int32_t>{2566, 2567, 2568, 2569}));
    // Only the -1 result is demanded for these two cues; whether the lookup asserts is left open.
    AssertRecorder asserts;
    EXPECT_EQ(mSpeech->GetEnemyCue(24).mSoundID, -1);
    EXPECT_EQ(mSpeech->GetEnemyCue(-1).mSoundID, -1);
}

TEST_F(SpeechCues, DialogueHasSquadRowsOnlyAndOnePairWithItsRangeReversed) {
    std::set<std::int32_t> killed;
    // Four sounds are expected, and forty even draws leave a given one out about once in 100,000
    // runs.
    for (int i = 0; i < 40; ++i) {
        killed.insert(mSpeech->GetDialogueCue(8, 6, 1).mSoundID);
        EXPECT_EQ(mSpeech->GetDialogueCue(8, 6, 0).mSoundID, 2044);
    }
    EXPECT_EQ(killed, (std::set<std::int32_t>{2061, 2062, 2063, 2064}));
    const SpeechCue cue = mSpeech->GetDialogueCue(1, 2, 1);
    EXPECT_EQ(cue.mSoundID, 963);
    EXPECT_EQ(cue.mPriority, 3);
    EXPECT_EQ(cue.mChannel, KQSpeechManager::kSpeechChannel_Radio);
    EXPECT_EQ(mSpeech->GetDialogueCue(1, 3, 1).mSoundID, -1) << "an unlisted pair";
    // Voices outside the squad's eleven rows have no dialogue, however they map.
    EXPECT_EQ(mSpeech->GetDialogueCue(11, 2, 0).mSoundID, -1);
    EXPECT_EQ(mSpeech->GetDialogueCue(1, 20, 1).mSoundID, -1);
}

TEST_F(SpeechCues, NamedCuesAreFoundByTheirExactNames) {
    EXPECT_EQ(mSpeech->GetNamedCueCount(), 124u);
    struct Case {
        const char* name;
        std::int32_t sound;
    };
    // A trailing blank is part of the key, in both directions: BRITISH_CUE_01 is found only with
    // it, M06_GERMAN_CUE_05 only without it. Trimming the table or the argument would break one of
    // them. Ids can't be worked out from the names: M07 cue 5 is 2461, but cue 6 is 2465.
    const Case cases[] = {
        {"M01_COMMAND_CUE_01", 2420}, {"M01_COMMAND_CUE_03", 2422}, {"M07_COMMAND_CUE_05", 2461},
        {"M07_COMMAND_CUE_06", 2465}, {"M15_COMMAND_CUE_06", 2511}, {"BRITISH_CUE_01 ", 2900},
        {"BRITISH_CUE_01", -1},       {"QL_GREETING ", 1615},       {"M13_US_CUE_06 ", 2960},
        {"M06_GERMAN_CUE_05", 2527},  {"M06_GERMAN_CUE_05 ", -1},   {"M07_COMMAND_CUE_07", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(mSpeech->FindNamedCue(KQString(c.name)), c.sound) << c.name;
    EXPECT_EQ(mSpeech->GetSpotTypeCount(), 124u);
    EXPECT_EQ(mSpeech->FindSpotType(KQString("SPOT_23_MOVE_TO_OBJECTIVE")), 22);
    EXPECT_EQ(mSpeech->FindSpotType(KQString("M01_SPOT_04")), 26);
    EXPECT_EQ(mSpeech->FindSpotType(KQString("M15_SPOT_06")), 123);
}

TEST_F(SpeechCues, AMissionSpotLineBelongsToThreeVoicesAndAGenericOneToEvery) {
    for (std::int32_t row = 0; row < 11; ++row) {
        const std::int32_t sound = KQSpeechManager::MissionSpotSound(row, 3);
        const std::int32_t expected = row == 2 ? 1184 : row == 7 ? 1777 : row == 9 ? 2124 : -1;
        EXPECT_EQ(sound, expected) << row;
    }
    for (std::int32_t index = 0; index < KQSpeechManager::kMissionSpotLines; ++index) {
        int voices = 0;
        // Each comparison adds 1 for a row that has the line and 0 for one that answers -1.
        for (std::int32_t row = 0; row < 11; ++row) voices += KQSpeechManager::MissionSpotSound(row, index) != -1;
        EXPECT_EQ(voices, 3) << index;
    }
    EXPECT_EQ(KQSpeechManager::MissionSpotSound(3, 61), 1347) << "M07_SPOT_01";
    // Rows 0 and 10 are the two ends of the squad; row 11, the first past them, has no generic
    // line.
    EXPECT_EQ(KQSpeechManager::GenericSpotSound(0, 11), 774);
    EXPECT_EQ(KQSpeechManager::GenericSpotSound(10, 22), 2392);
    EXPECT_EQ(KQSpeechManager::GenericSpotSound(11, 0), -1);
}

}  // namespace
