/*
 * Pins the sound tables by their contents: names to ids and back, ids to distances, and the weapon
 * table that turns a fire mode's start sound into sound ids and byte offsets. Each test builds its
 * own table, and a log capture or an assert recorder set up before the calls shows whether a miss
 * is reported or passes in silence. The expected numbers are the table data itself, so an edit to
 * a table has to be matched here.
 */
#include "sound/effects/SoundCatalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "sound/effects/AppAudioEffectsData.h"
#include "data/equipment/GunFile.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

TEST(SoundCatalogue, NamesAreFoundInAnyCaseInTheirThreeMaps) {
    SoundCatalogue catalogue;
    struct Case {
        const char* name;
        std::int32_t id;
    } cases[] = {
        {"a_rocks_sm_05.wav", 122},       {"A_ROCKS_SM_04.WAV", 121},    {"A_FILTERED_METAL_GROAN_07.WAV", 99},
        {"A_GENERATOR_02.WAV", 100},      {"PRESENCE_RURAL.WAV", 478},   {"TAG_RAIN_STONE.WAV", 64},
        {"VEHICLE_T72_TANK_ENGINE.WAV", 521}, {"A_CRICKETS_SWAMP_01.WAV", 666}, {"JET_FLYBY_02.WAV", 687},
        {"TAG_LIGHT_THUNDER.WAV", 60},    {"tag_periodic_combat.wav", 59},
    };
    // Set up before the lookups so that the empty log proves the hits silent. Of the two misses
    // below just the unknown name is logged, in the caller's own case; nullptr gives -1 without a
    // line.
    ChannelCapture log(0);
    for (const Case& c : cases) EXPECT_EQ(catalogue.FindSoundID(c.name), c.id) << c.name;
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(catalogue.FindSoundID(nullptr), -1);
    EXPECT_EQ(catalogue.FindSoundID("No_Such.wav"), -1);
    EXPECT_EQ(log.Text(), "***CANNOT FIND SOUND: No_Such.wav\n");

    // Ids back to names; the extra names have none, nor have ids outside the tables.
    EXPECT_STREQ(catalogue.GetSoundName(122), "A_ROCKS_SM_05.WAV");
    EXPECT_STREQ(catalogue.GetSoundName(675), "A_WATER_DITCH.WAV");
    // Id 60 was found by name above, but it belongs to the extra names, which lead from name to id
    // and not back.
    EXPECT_EQ(catalogue.GetSoundName(60), nullptr);
    for (std::int32_t id : {-5, -1, 2977, 100000}) EXPECT_EQ(catalogue.GetSoundName(id), nullptr) << id;

    // A name already there keeps its first id; the id takes the new name.
    catalogue.AddSound(KQString("a_rocks_sm_05.wav"), 2000, 1.0f, 2.0f, 3.0f, false);
    // From here the two directions differ: the name leads to 122, while 2000 leads to the name,
    // which was given in lower case and is kept in upper case.
    EXPECT_EQ(catalogue.FindSoundID("A_ROCKS_SM_05.WAV"), 122);
    EXPECT_STREQ(catalogue.GetSoundName(2000), "A_ROCKS_SM_05.WAV");
}

TEST(SoundCatalogue, DistancesFollowTheIdCategoriesAndRows) {
    SoundCatalogue catalogue;
    struct Case {
        std::int32_t id;
        float min, max, range;
        std::uint8_t flag;
    } cases[] = {
        {0, 2.25f, 2000, 20, 0},    {64, 2.25f, 2000, 20, 0},   // a row, but the default by its range
        {66, 80, 200, 3000, 0},     {95, 12, 2000, 400, 0},     {102, 2.25f, 2000, 20, 0},
        {121, 4, 2000, 200, 0},     {127, 4, 2000, 200, 1},     {150, 2, 2000, 12, 0},
        {180, 12, 2000, 150, 0},    {193, 2, 2000, 25, 0},      {204, 1, 2000, 1200, 0},
        {207, 2.25f, 2000, 20, 0},  // a row range without a row
        {300, 3, 2000, 60, 0},      {330, 3, 2000, 60, 0},      {350, 12, 2000, 150, 0},
        {380, 20, 500, 1000, 0},    {400, 40, 500, 1000, 0},    {417, 4, 2000, 120, 0},
        {456, 30, 2000, 2000, 0},   {460, 1, 2000, 1200, 0},    {481, 2, 2000, 30, 0},
        {490, 8, 500, 1000, 0},     {522, 8, 2000, 1, 0},       {528, 8, 500, 1000, 0},
        {530, 20, 150, 800, 0},     {532, 18, 150, 800, 0},     {555, 2, 2000, 15, 0},
        {594, 2.25f, 2000, 20, 0},  {629, 2, 2000, 15, 0},      {640, 18, 150, 800, 0},
        {665, 20, 150, 800, 0},     {666, 4, 2000, 200, 0},     {670, 3, 2000, 100, 0},
        {686, 250, 2000, 2000, 0},  {690, 80, 200, 3000, 0},    {700, 400, 2000, 2000, 0},
        {2976, 2.25f, 2000, 20, 0}, {2977, 2.25f, 2000, 20, 0}, {-7, 2.25f, 2000, 20, 0},
    };
    ChannelCapture log(0);
    for (const Case& c : cases) {
        const SoundDistances* d = catalogue.FindSoundDistances(c.id);
        ASSERT_NE(d, nullptr) << c.id;
        EXPECT_FLOAT_EQ(d->mMinDistance, c.min) << c.id;
        EXPECT_FLOAT_EQ(d->mMaxDistance, c.max) << c.id;
        EXPECT_FLOAT_EQ(d->mRange, c.range) << c.id;
        EXPECT_EQ(d->mFlag, c.flag) << c.id;
    }
    // Some of these ids have no row of their own and take the default, yet none of them is
    // reported.
    EXPECT_EQ(log.Text(), "");
    // -1 gives nullptr, while other ids outside the tables, such as -7 and 2977, get the default
    // distances. A caller that may hold -1 has to test the pointer before reading through it.
    EXPECT_EQ(catalogue.FindSoundDistances(-1), nullptr);
    // A streamed id without its row says so and takes the default.
    EXPECT_EQ(catalogue.FindSoundDistances(680), &catalogue.GetDefaultDistances());
    EXPECT_EQ(log.Text(), "^^^APPEFFECTS: NO DATA FOR WAVEBANKID:  680\n");
}

TEST(AppAudioEffectsData, TheTableHoldsTheGunsWithTheirCompanionsAndScaledOffsets) {
    AppAudioEffectsData table;
    EXPECT_EQ(table.GetWeaponCount(), 63);
    EXPECT_EQ(table.GetCompanionCount(), 61);
    // 638 (of 564) comes right after 640.
    std::int32_t at640 = -1;
    for (std::int32_t i = 0; i < table.GetCompanionCount(); ++i) {
        if (table.GetCompanion(i).mSoundID == 640) at640 = i;
        EXPECT_NE(table.GetCompanion(i).mSoundID, 619);
        EXPECT_EQ(table.GetCompanion(i).mPrefix, nullptr);
    }
    ASSERT_GE(at640, 0);
    EXPECT_EQ(table.GetCompanion(at640 + 1).mSoundID, 638);
    for (std::int32_t i = 0; i < table.GetWeaponCount(); ++i) {
        const AppAudioEffectsData::Entry& weapon = table.GetWeapon(i);
        if (weapon.mSoundID == 573 || weapon.mSoundID == 583) {
            EXPECT_EQ(weapon.mCompanion, -1) << weapon.mSoundID;
        } else {
            ASSERT_GE(weapon.mCompanion, 0) << weapon.mSoundID;
            // The link runs both ways but in different terms: mCompanion is an index into the
            // companion list, mOther is the weapon's sound id. 573 and 583 have no companion,
            // which leaves 61 for 63 weapons.
            EXPECT_EQ(table.GetCompanion(weapon.mCompanion).mOther, weapon.mSoundID);
        }
    }
    // M16_: loop 41152 x 0.5625, companion x 1.125; none stays none.
    const AppAudioEffectsData::Entry& m16 = table.GetWeapon(21);
    ASSERT_STREQ(m16.mPrefix, "M16_");
    // 41152 x 36 / 64 is 23148 exactly; the companion's factor is twice as large, so its offset is
    // twice the weapon's.
    EXPECT_EQ(m16.mLoopOffset, 23148u);
    EXPECT_EQ(table.GetCompanion(m16.mCompanion).mLoopOffset, 46296u);
    EXPECT_EQ(table.GetWeapon(0).mSingleOffset, AppAudioEffectsData::kNoOffset);

    // An offset off the grid is reported and stored all the same; a 65th weapon is refused.
    AssertRecorder asserts;
    // The arguments after the prefix are the loop, single and burst offsets, and the result is the
    // new count. A multiple of 32 scales to a whole number, 32 to 18, while 100 gives 56.25 and is
    // stored as 56; the burst offset 64 gives 36.
    EXPECT_EQ(table.AddWeapon(9, -1, "ODD_", 100, AppAudioEffectsData::kNoOffset, 64), 64);
    EXPECT_EQ(asserts.Conditions(), std::vector<std::string>{"(RC_Offset % 32) == 0"});
    EXPECT_EQ(table.GetWeapon(63).mLoopOffset, 56u);
    EXPECT_EQ(table.GetWeapon(63).mBurstOffset, 36u);
    asserts.Clear();
    // The table is full at 64, so the count comes back unchanged. That is the same 64 the
    // successful add returned: the assert, not the result, tells the refusal.
    EXPECT_EQ(table.AddWeapon(10, -1, "MORE_", 0, 0, 0), 64);
    EXPECT_TRUE(asserts.Fired("false"));
}

SelectiveOption Option(const char* start, const char* end, std::uint16_t roundsPerPull) {
    SelectiveOption option;
    option.mStartSound = KQString(start);
    option.mEndSound = KQString(end);
    option.mRoundsPerPull = roundsPerPull;
    return option;
}

// The weapon is found by a prefix anywhere in the start sound's name, as X_OICW_FIRE.WAV shows,
// not just at its front. Without an end sound both end offsets are kNoOffset, whatever the
// weapon's loop offset is.
TEST(AppAudioEffectsData, AFireModeTakesTheMostSpecificPrefixItsStartSoundHolds) {
    AppAudioEffectsData table;
    constexpr std::uint32_t kNone = AppAudioEffectsData::kNoOffset;
    struct Case {
        const char* start;
        const char* end;
        std::uint16_t rounds;
        std::int32_t id, companion, tail;
        std::uint32_t startOffset, companionStart, endOffset, companionEnd;
    } cases[] = {
        // Burst (3 rounds): the burst offsets; an end sound: the loop offsets.
        {"m4soccum_burst.wav", "m4soccum_tail.wav", 3, 561, 635, 594, 16344, 32688, 22464, 44928},
        // Inside another prefix: TYPE95OICW_ over OICW_ and TYPE95_.
        {"TYPE95OICW_FIRE.WAV", "", 1, 592, 664, 594, 22104, 44208, kNone, kNone},
        {"X_OICW_FIRE.WAV", "", 0, 575, 648, 594, 0, 0, kNone, kNone},
        {"M4_SINGLE.WAV", "", 1, 560, 634, 594, 19404, 38808, kNone, kNone},
        // Without a companion the weapon stands in for it.
        {"SMP5_LOOP.WAV", "SMP5_END.WAV", 2, 583, 583, 594, 16020, 16020, 22032, 22032},
        {"AGS17_FIRE.WAV", "", 1, 533, 607, -1, 0, 0, kNone, kNone},
    };
    for (const Case& c : cases) {
        SelectiveOption option = Option(c.start, c.end, c.rounds);
        table.SetupSelectiveSounds(option);
        EXPECT_EQ(option.mSoundID, c.id) << c.start;
        EXPECT_EQ(option.mCompanionSoundID, c.companion) << c.start;
        EXPECT_EQ(option.mTailSoundID, c.tail) << c.start;
        EXPECT_EQ(option.mStartOffset, c.startOffset) << c.start;
        // A companion's offset is twice the weapon's, 32688 to 16344, because its scale is. SMP5_
        // has no companion, so its own 16020 serves for both.
        EXPECT_EQ(option.mCompanionStartOffset, c.companionStart) << c.start;
        EXPECT_EQ(option.mEndOffset, c.endOffset) << c.start;
        EXPECT_EQ(option.mCompanionEndOffset, c.companionEnd) << c.start;
    }
    SelectiveOption upper = Option("m4_single.wav", "m4_tail.wav", 1);
    table.SetupSelectiveSounds(upper);
    EXPECT_EQ(upper.mStartSound, "M4_SINGLE.WAV");
    EXPECT_EQ(upper.mEndSound, "M4_TAIL.WAV");

    // No prefix: reported, the ids none and the offsets untouched.
    AssertRecorder asserts;
    SelectiveOption unknown = Option("CANNON.WAV", "", 1);
    // Values put in beforehand so that the checks can tell written from untouched: mSoundID goes
    // from 7 to -1, while mStartOffset stays 5. After a failed lookup the ids, not the offsets,
    // show the failure.
    unknown.mSoundID = 7;
    unknown.mStartOffset = 5;
    table.SetupSelectiveSounds(unknown);
    EXPECT_TRUE(asserts.Fired("false"));
    EXPECT_EQ(unknown.mSoundID, -1);
    EXPECT_EQ(unknown.mTailSoundID, -1);
    EXPECT_EQ(unknown.mStartOffset, 5u);
}

}  // namespace
