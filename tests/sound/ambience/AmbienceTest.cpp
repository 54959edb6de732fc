// The ambience: the zone order, the rain's crossfades and level, the wind's zones, the
// footstep tables and sets, the manual panner and the emitter lists' whole-list operations.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/mission/SetupFileMapEntries.h"
#include "data/mission/SetupFileZoneEntry.h"
#include "data/surfaces/VokSurfacePropertiesMgr.h"
#include "sound/SoundWorld.h"
#include "sound/ambience/FootstepManager.h"
#include "sound/ambience/FootstepTables.h"
#include "sound/ambience/RainManger.h"
#include "sound/ambience/SoundZoneList.h"
#include "sound/ambience/WindManager.h"
#include "sound/device/KQAudioPlayParams.h"
#include "sound/emitters/Manual3DPanner.h"
#include "sound/emitters/PeriodicEmitter.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using sound_test::SoundWorld;

// Makes an axis-aligned zone between two corners, both at height 0. The kind goes into mEnvTag,
// which is the number KindAt gives back, and mSound marks the zone for the sound lists. The lists
// are given pointers to these zones, so the tests keep them in locals declared at the top.
SetupFileZoneEntry Box(std::int32_t kind, float x0, float y0, float x1, float y1) {
    SetupFileZoneEntry zone;
    zone.mType = ztBox;
    zone.mCorner0 = KQVector3(x0, y0, 0.0f);
    zone.mCorner1 = KQVector3(x1, y1, 0.0f);
    zone.mSound = true;
    zone.mEnvTag = kind;
    return zone;
}

// Makes the same kind of zone as a polygon. The box corners are all set to the origin, so the
// extent can only come from the four points, which run round the square in order: (x0,y0),
// (x1,y0), (x1,y1), (x0,y1).
SetupFileZoneEntry Square(std::int32_t kind, float x0, float y0, float x1, float y1) {
    SetupFileZoneEntry zone = Box(kind, 0, 0, 0, 0);
    zone.mPolygon = true;
    for (const KQVector3& p : {KQVector3(x0, y0, 0), KQVector3(x1, y0, 0), KQVector3(x1, y1, 0), KQVector3(x0, y1, 0)}) {
        zone.mPolygonPoints.Add(p);
    }
    return zone;
}

// Process has to leave an enclosed zone ahead of the one around it, whichever was added first. The
// small box lies wholly within the large polygon, and the third zone touches neither.
TEST(SoundZones, AnInnerZoneAddedFirstIsStillFoundFirst) {
    const SetupFileZoneEntry small = Box(34, 10, 10, 20, 20);
    const SetupFileZoneEntry large = Square(37, 0, 0, 100, 100);
    const SetupFileZoneEntry other = Box(35, 200, 200, 210, 210);
    // The first pass adds small before large and the second adds it after, so an order that merely
    // followed insertion would fail on one of the two.
    for (bool smallFirst : {true, false}) {
        SoundZoneList zones;
        if (smallFirst) zones.AddZone(&small);
        zones.AddZone(&large);
        if (!smallFirst) zones.AddZone(&small);
        zones.AddZone(&other);
        // Sorting happens here, after the last AddZone, and the lookups below depend on it.
        zones.Process();
        ASSERT_EQ(zones.GetZoneCount(), 3u);
        // The pointer itself is compared: the list holds the caller's zone and not a copy of it.
        EXPECT_EQ(zones.GetZone(0), &small) << smallFirst;
        // The point (15,15) is in both small and large. The answer is 34 only because small is met
        // first; with large in front it would be 37.
        EXPECT_EQ(zones.KindAt(KQVector3(15, 15, 0)), 34);
        EXPECT_EQ(zones.KindAt(KQVector3(50, 50, 0)), 37);
        EXPECT_EQ(zones.KindAt(KQVector3(205, 205, 0)), 35);
        // A point in no zone gives -1, which is how a caller tells open ground from a kind.
        EXPECT_EQ(zones.KindAt(KQVector3(150, 150, 0)), -1);
        EXPECT_FALSE(zones.IsInside(KQVector3(-5, 0, 0)));
    }
}

class Ambience : public SoundWorld {};

// Walks the listener from one rain zone to the next, back again and then out of both. Two emitter
// slots are followed throughout: the current loop, fading in, and the previous one, fading out.
TEST_F(Ambience, RainCrossfadesBetweenZonesAndTurnsTheFadeRoundOnTheWayBack) {
    Camera(KQVector3(0, 0, 0), KQVector3(1, 0, 0));  // the lists run from the first camera
    const SetupFileZoneEntry trees = Box(34, 0, 0, 100, 100);
    const SetupFileZoneEntry shelter = Box(37, 100, 0, 200, 100);
    RainManger& rain = mSound->GetRainManager();
    EXPECT_FALSE(rain.Start()) << "no rain zones: silent";
    rain.AddZone(&trees);
    rain.AddZone(&shelter);
    ASSERT_TRUE(rain.Start());
    // (50,50) lies in the first zone, kind 34, whose loop here is sound 697. The two zones share
    // the edge x = 100, so the test points stay well inside each.
    rain.UpdatePosition(KQVector3(50, 50, 0));
    Emitter* first = rain.GetCurrentEmitter();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSoundID(), 697);
    EXPECT_TRUE(first->IsFadingIn());
    EXPECT_FLOAT_EQ(first->GetFadeRemaining(), 2.0f);
    for (int i = 0; i < 150; ++i) Frame();  // past the fade-in
    // Crossing into kind 37 starts a second loop and moves the first into the previous slot. The
    // two fades differ in length: 3.35 for the loop going out against 2.0 for the one coming in,
    // so they overlap.
    rain.UpdatePosition(KQVector3(150, 50, 0));
    Emitter* second = rain.GetCurrentEmitter();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSoundID(), 696);
    EXPECT_EQ(rain.GetPreviousEmitter(), first);
    EXPECT_TRUE(first->IsFadingOut());
    EXPECT_FLOAT_EQ(first->GetFadeRemaining(), 3.35f);
    EXPECT_FLOAT_EQ(second->GetFadeRemaining(), 2.0f);
    // The 30 frames have to be fewer than the 3.35 fade-out needs. The first loop is then still
    // alive in the previous slot when the listener returns, and the two slots swap instead of a
    // new emitter being made.
    for (int i = 0; i < 30; ++i) Frame();
    rain.UpdatePosition(KQVector3(50, 50, 0));
    EXPECT_EQ(rain.GetCurrentEmitter(), first) << "the old loop comes back";
    EXPECT_EQ(rain.GetPreviousEmitter(), second);
    EXPECT_TRUE(first->IsFadingIn());
    EXPECT_TRUE(second->IsFadingOut());
    EXPECT_EQ(rain.GetCurrentKind(), 34);
    // Out of every zone is the open air's rain.
    rain.UpdatePosition(KQVector3(500, 500, 0));
    EXPECT_EQ(rain.GetCurrentKind(), RainManger::kOpenAir);
    EXPECT_EQ(rain.GetCurrentEmitter()->GetSoundID(), 698);
    rain.Reset();
    EXPECT_EQ(rain.GetCurrentEmitter(), nullptr);
}

// The values go up by 0.2 a level from 0.06 at level 0: level 2 gives 0.06 + 2 * 0.2 = 0.46, and
// level -1 gives 0.06 - 0.2 = -0.14, so a negative result is legal.
TEST(RainLevel, TheLevelValues) {
    RainManger rain;
    const struct {
        std::int32_t level;
        float value;
    } levels[] = {{-1, -0.14f}, {0, 0.06f}, {1, 0.26f}, {2, 0.46f}};
    for (const auto& l : levels) {
        rain.SetLevel(l.level);
        EXPECT_NEAR(rain.GetLevelValue(), l.value, 1e-6f) << l.level;
    }
    tavrin::test::AssertRecorder asserts;
    // These five kinds must have a sound at level 2. They run under the same recorder as the bad
    // kind below, so the final count of 1 also shows that none of them asserted.
    for (std::int32_t kind : {33, 34, 35, 36, 37}) EXPECT_NE(RainManger::RainSound(kind, 2), -1);
    // Kind 32 is just below the first valid one. It is answered with -1 and one assertion.
    EXPECT_EQ(RainManger::RainSound(32, 0), -1);
    EXPECT_EQ(asserts.Count(), 1u);
}

// The kind of the zone decides the strength: 23 gives 0 and 30 gives 7. Strength 0 is still a wind
// zone, while -1 means that the listener is in none, so the two must not be treated alike.
TEST_F(Ambience, TheWindZonesGiveTheStrengthsAndLeavingThemNone) {
    const SetupFileZoneEntry calm = Box(23, 0, 0, 100, 100);
    const SetupFileZoneEntry gale = Box(30, 100, 0, 200, 100);
    WindManager& wind = mSound->GetWindManager();
    wind.AddZone(&calm);
    wind.AddZone(&gale);
    ASSERT_TRUE(wind.Start());
    wind.UpdatePosition(KQVector3(50, 50, 0));
    EXPECT_EQ(wind.GetWindEmitter()->GetStrength(), 0);
    wind.UpdatePosition(KQVector3(150, 50, 0));
    EXPECT_EQ(wind.GetWindEmitter()->GetStrength(), 7);
    // UpdatePosition only picks the strength; the level is read after an Update. One step of 0.016
    // is enough here to bring it above 0.7.
    wind.Update(0.016f);
    EXPECT_GT(wind.GetLevel(), 0.7f);
    wind.UpdatePosition(KQVector3(500, 50, 0));
    EXPECT_EQ(wind.GetWindEmitter()->GetStrength(), -1);
    wind.Reset();
}

// A line reads as sound number, length, step offsets in rising order, and a closing 0. Parse skips
// what it refuses, goes on with the next line and returns the number of refusals.
TEST(FootstepTablesFile, ALineOutOfBoundsIsRefusedByNumber) {
    tavrin::test::ChannelCapture channel;
    const std::string text =
        "# a comment\n"
        "429 1000 0 100 500 0\n"
        "\n"
        "430 1000 0 100 1000 0\n"   // an offset at the end
        "431 1000 0 500 100 0\n"    // out of order
        "432 1000 0 100 500\n"      // no end
        "433 0 0 0\n"               // no length
        "3000 1000 0 0\n"           // no such sound
        "429 1000 0 10 0\n"         // a second table
        "434 1000 0 x 0\n"          // no number
        "435 1000 0\n";             // no step
    FootstepTables tables;
    EXPECT_EQ(tables.Parse(text.data(), text.size(), "footsteps.txt"), 8u);
    ASSERT_EQ(tables.GetCount(), 1u);
    const FootstepTables::Table* table = tables.Find(429);
    ASSERT_NE(table, nullptr);
    // Offsets 0, 100 and 500 are three steps; the closing 0 is not one. The second line for 429
    // has only two steps, so this also shows that the first table was kept.
    EXPECT_EQ(table->mSteps, 3u);
    EXPECT_NE(channel.Text().find("footsteps.txt line 4 is refused: an offset past the sound's end"), std::string::npos)
        << channel.Text();
    EXPECT_NE(channel.Text().find("line 5 is refused: offsets out of order"), std::string::npos);
    EXPECT_NE(channel.Text().find("line 11 is refused: fewer than one step"), std::string::npos);

    // Seventy offsets from 0 to 690 are in order and far below the length of 100000, so the number
    // of steps is the only ground for refusal.
    std::string many = "440 100000";
    for (int i = 0; i < 70; ++i) many += " " + std::to_string(i * 10);
    many += " 0\n";
    EXPECT_EQ(tables.Parse(many.data(), many.size(), "footsteps.txt"), 1u) << "more steps than a table holds";
    // Null text is taken as nothing to parse, even with a size of 10, and counts no refusal.
    EXPECT_EQ(tables.Parse(nullptr, 10, "footsteps.txt"), 0u);
}

// Follows two tables from text to playback. Parse reads the offsets in samples, Build turns them
// into byte offsets per set, and GetStep and GetCrawlStep hand out start and end while moving on a
// counter that the caller owns.
TEST(Footsteps, TheCountersWalkAndCrawlThroughTheirSets) {
    std::string text;
    std::string walk = "429 200000";  // type 0 walking: 25 steps
    // The last offset is 24 * 7000 + 30 = 168030, below the length of 200000, so the line is
    // accepted.
    for (int i = 0; i < 25; ++i) walk += " " + std::to_string(i * 7000 + (i ? 30 : 0));
    text += walk + " 0\n";
    text += "363 100000 0 7039 43007 82943 0\n";  // type 7's slow crawl
    FootstepTables tables;
    ASSERT_EQ(tables.Parse(text.data(), text.size(), "footsteps.txt"), 0u);
    FootstepManager footsteps;
    EXPECT_EQ(footsteps.Build(tables), 2u);
    const FootstepManager::Set* crawl = footsteps.GetCrawlSet(7, 0);
    ASSERT_NE(crawl, nullptr);
    EXPECT_EQ(crawl->mStepCount, 4);
    // Down to the 64-sample block, 36 bytes a block.
    const std::uint32_t bytes[] = {0, 3924, 24156, 46620, 0};
    // Each offset in the text is one sample short of a block boundary, which would show any
    // rounding up. For 7039: 7039 / 64 is 109 whole blocks, and 109 * 36 = 3924 bytes. The fifth
    // entry, after the four steps, is the 0 that ends the set.
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(crawl->mOffsets[i], bytes[i]) << i;

    std::int32_t counter = 0;
    std::uint32_t start = 0, end = 0;
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(counter, i);
        // Gaits 1 and 3 are mixed on purpose. Both draw on sound 429 and move the same counter by
        // one a call, so changing gait does not restart the walk.
        EXPECT_EQ(footsteps.GetStep(0, i % 2 ? 1 : 3, counter, start, end), 429);
    }
    EXPECT_EQ(counter, 0) << "back to the first step";
    EXPECT_EQ(end, 0u) << "the last step plays to the sound's end";
    counter = 99;
    footsteps.GetStep(0, 1, counter, start, end);
    EXPECT_EQ(start, 0u) << "a counter past the set starts again";

    std::int32_t crawling = 0;
    std::vector<std::uint32_t> starts;
    // The crawl wraps differently from the walk. After the fourth step it goes back to the second,
    // 3924, so the start at 0 is heard once only, when the crawl begins from counter 0.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(footsteps.GetCrawlStep(7, 1, crawling, start, end), 363);
        starts.push_back(start);
    }
    EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 3924, 24156, 46620, 3924, 24156, 46620}));

    tavrin::test::AssertRecorder asserts;
    // Both failures return -1 and assert once each. The count is read before the clamber calls, so
    // it says nothing about whether those assert.
    EXPECT_EQ(footsteps.GetStep(0, 4, counter, start, end), -1) << "no such gait";
    EXPECT_EQ(footsteps.GetStep(5, 1, counter, start, end), -1) << "no table for the set";
    EXPECT_EQ(asserts.Count(), 2u);
    EXPECT_EQ(footsteps.GetClamberSound(3, 1), 458);
    EXPECT_EQ(footsteps.GetClamberSound(3, 2), 457);
    EXPECT_EQ(footsteps.GetClamberSound(3, 0), -1);
}

// The steps take the surface table's footstep column, not its impact class: mud and the
// deeper waters step apart from soil and puddles, asphalt and gravel from concrete.
TEST(Footsteps, TheTypeOfASurfaceIsItsFootstepClass) {
    // This has to run before Create: it checks the answer given while no surface table exists.
    EXPECT_EQ(FootstepManager::FootstepTypeOfSurface(64), 0) << "without a table every ground is the default";
    VokSurfacePropertiesMgr::Create();
    const struct {
        std::uint32_t surface;
        std::int32_t type;
    } cases[] = {{0, 0}, {3, 2}, {64, 9}, {73, 5}, {77, 6}, {78, 7}, {90, 8}, {105, 12}, {107, 13}, {108, 0}};
    for (const auto& c : cases) EXPECT_EQ(FootstepManager::FootstepTypeOfSurface(c.surface), c.type) << c.surface;
    // The table is shared by the whole process. Left in place, it would change what a later test
    // sees without one.
    VokSurfacePropertiesMgr::Destroy();
}

// With spread 0.2 the volume drops from -616 to -1872 as the second argument goes from 0 to 2. Pan
// applies this to four speakers that turn with the listener.
TEST(ManualPanner, SpeakersFallAwayFromTheSoundsDirection) {
    EXPECT_EQ(Manual3DPanner::SpeakerVolume(0.2f, 0.0f), -616);
    EXPECT_EQ(Manual3DPanner::SpeakerVolume(0.2f, 2.0f), -1872);
    Manual3DPanner panner;
    // Facing +y: the front speakers turn to the left of the x axis.
    panner.SetListener(KQVector3(10, 10, 0), KQVector3(0, 1, 0));
    // Speaker 0 comes out ahead and to the left of a listener facing +y. The listener's own
    // position, (10,10), is not part of it: the speaker positions are directions around the
    // listener.
    EXPECT_NEAR(panner.GetWorldSpeaker(0).mPosition.x, -0.7f, 1e-5f);
    EXPECT_NEAR(panner.GetWorldSpeaker(0).mPosition.y, 0.7f, 1e-5f);
    KQAudioPlayParams params;
    params.mPosition = KQVector3(10, 50, 0);  // straight ahead
    panner.Pan(params);
    EXPECT_EQ(params.mMixBins[0].mBin, 6u);
    EXPECT_EQ(params.mMixBins[3].mBin, 9u);
    // A sound straight ahead is equally far from both front speakers, slots 0 and 1, and equally
    // far from both rear ones, slots 2 and 3, hence the equal pairs with the front one louder.
    EXPECT_EQ(params.mMixBins[0].mVolume, params.mMixBins[1].mVolume);
    EXPECT_EQ(params.mMixBins[2].mVolume, params.mMixBins[3].mVolume);
    EXPECT_GT(params.mMixBins[0].mVolume, params.mMixBins[2].mVolume);
    // At the listener every speaker is as loud.
    params.mPosition = KQVector3(10, 10, 0);
    panner.Pan(params);
    for (std::uint32_t i = 1; i < 4; ++i) EXPECT_EQ(params.mMixBins[i].mVolume, params.mMixBins[0].mVolume);
    // A spread out of range is reported and the default used.
    tavrin::test::AssertRecorder asserts;
    params.mPosition = KQVector3(10, 50, 0);
    params.mPanSpread = 1.5f;
    panner.Pan(params);
    // The volume got with 1.5 is kept and compared with that of an explicit 0.2, which shows that
    // 0.2 is the default. The single assertion belongs to the 1.5; the valid spread adds none.
    const std::int32_t wide = params.mMixBins[0].mVolume;
    params.mPanSpread = 0.2f;
    panner.Pan(params);
    EXPECT_EQ(wide, params.mMixBins[0].mVolume);
    EXPECT_EQ(asserts.Count(), 1u);
}

// Entries keep their slots for as long as they are in the list. Releasing one leaves a null at its
// index, so the count can be lower than the highest used index.
TEST_F(Ambience, TheListsGrowByTenReleaseInAZoneAndDumpTheirEntries) {
    tavrin::test::ChannelCapture channel;
    // The mission's own emitters (made for it, deleted as they leave a list).
    SetupFileSoundEntry entry;
    auto make = [&](std::int32_t sound, const KQVector3& at) {
        auto* emitter = new PeriodicEmitter(entry, 0, sound);
        emitter->Setup(EmitterParams(sound, true));
        emitter->SetPosition(at);
        return emitter;
    };
    AudioEmitterList list(2);
    PeriodicEmitter* near = make(kTone, KQVector3(5, 5, 0));
    PeriodicEmitter* far = make(kShortTone, KQVector3(500, 5, 0));
    ASSERT_TRUE(list.Add(near));
    ASSERT_TRUE(list.Add(far));
    list.Dump();
    EXPECT_EQ(channel.Text(),
              "^^^^DUMPING AUDIO EMITTER LIST\n^^^INDEX: 0  WB ID: 0\n^^^INDEX: 1  WB ID: 1\n^^^^END OF AUDIO EMITTER LIST\n");
    {
        tavrin::test::AssertRecorder asserts;
        // The third Add into two slots still succeeds. The list grows to 2 + 10 = 12 and reports
        // it with one assertion.
        ASSERT_TRUE(list.Add(make(kTone, KQVector3(50, 50, 0))));
        EXPECT_EQ(asserts.Count(), 1u) << "a full list is reported";
    }
    EXPECT_EQ(list.GetCapacity(), 12u);
    EXPECT_EQ(list.GetCount(), 3u);
    const SetupFileZoneEntry zone = Box(7, 0, 0, 100, 100);
    // A null zone releases nothing.
    list.ReleaseInZone(nullptr);
    EXPECT_EQ(list.GetCount(), 3u);
    // The emitters at (5,5) and (50,50) are inside and are deleted here, so the pointer near must
    // not be used afterwards. The one at (500,5) stays at index 1.
    list.ReleaseInZone(&zone);
    EXPECT_EQ(list.GetAt(0), nullptr) << "inside the zone";
    EXPECT_EQ(list.GetAt(1), far);
    EXPECT_EQ(list.GetAt(2), nullptr);
    EXPECT_EQ(list.GetCount(), 1u);
    list.ReleaseAll();
    EXPECT_EQ(list.GetCount(), 0u);
}

}  // namespace
