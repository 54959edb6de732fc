// Awareness: the sight pass (field of view, the player's squad, look points), hearing, sensors,
// the team-mate pass, sound expiry, sharing, the alert command, indices and the stored form.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "AwarenessFakes.h"
#include "core/console/ConsoleTestSupport.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "world/awareness/AwarenessMgr.h"

using tavrin::test::FakeAwarenessUnit;
using tavrin::test::FakeAwarenessWorld;

namespace {

KQVector3 At(float x, float y = 0.0f, float z = 0.0f) { return KQVector3(x, y, z); }

class AwarenessTest : public ::testing::Test {
protected:
    void SetUp() override { mgr.SetWorld(&world); }

    // Runs frames just over the sight period apart (an exact binary step): each frame is
    // one sight pass, alternating in direction.
    void RunPasses(int passes) {
        for (int i = 0; i < passes; ++i) {
            mgr.Update();
            world.time += 0.3125f;
        }
    }
    std::uint32_t StateOf(const FakeAwarenessUnit& observer, const FakeAwarenessUnit& target) {
        const AwarenessEntry* e = mgr.FindEntry(&observer, target.id);
        return e ? e->GetState() : 0u;
    }
    bool OnList(const FakeAwarenessUnit& observer, std::int32_t list, std::int32_t key) {
        return mgr.GetImage(&observer)->Find(list, key) != nullptr;
    }
    // A sensor explosive of company 1 at the origin.
    FakeAwarenessUnit& AddSensor() {
        auto& sensor = world.Add(1, At(0.0f), 1);
        sensor.human = false;
        sensor.explosive = true;
        sensor.sensor = true;
        sensor.aware = false;
        return sensor;
    }

    FakeAwarenessWorld world;
    AwarenessMgr mgr;
};

}  // namespace

TEST_F(AwarenessTest, TheSameHorizontalSpotIsHeardOrLostWithoutARay) {
    auto& observer = world.Add(1, At(0.0f), 1);
    auto& target = world.Add(2, At(0.0f, 0.0f, 2.0f), 2);
    RunPasses(1);
    EXPECT_EQ(world.rays, 0u);
    EXPECT_EQ(StateOf(observer, target), kAwareState_Noticed);
    EXPECT_TRUE(OnList(observer, kALTSeen, 2));

    // Prone and still its noise reaches 2 m only: forgotten to a remembered entry.
    target.prone = true;
    RunPasses(2);
    EXPECT_EQ(world.rays, 0u);
    EXPECT_EQ(StateOf(observer, target), kAwareState_Remembered);
    EXPECT_FALSE(OnList(observer, kALTSeen, 2));
}

TEST_F(AwarenessTest, BehindAnAIObserverOnlyTheCloseRangeIsInView) {
    auto& observer = world.Add(1, At(0.0f), 1);
    auto& far = world.Add(2, At(-4.0f), 2);
    auto& near = world.Add(3, At(0.0f, -2.5f), 2);
    for (auto* t : {&far, &near}) {
        t->prone = true;  // too quiet to be heard at these distances
        t->look = At(0.0f, 1.0f);
    }
    RunPasses(1);
    EXPECT_EQ(StateOf(observer, far), 0u);
    EXPECT_EQ(StateOf(observer, near), kAwareState_Seen);
}

TEST_F(AwarenessTest, ThePlayersSquadSeesAnyEnemyInFrontAndIdentifiesIt) {
    auto& squad = world.Add(1, At(0.0f), 1);
    squad.ally = true;
    squad.fovCosine = 0.99f;
    auto& ai = world.Add(2, At(0.0f, 0.0f, 0.0f), 1);
    ai.fovCosine = 0.99f;
    ai.position = At(0.0f, 100.0f);
    auto& enemy = world.Add(3, At(40.0f, 40.0f), 2);
    enemy.recognition = 0.01f;
    enemy.look = At(-1.0f);
    auto& enemyForAI = world.Add(4, At(40.0f, 140.0f), 2);
    enemyForAI.recognition = 0.01f;
    enemyForAI.look = At(-1.0f);
    world.spotting = 200.0f;
    RunPasses(1);
    const AwarenessEntry* seen = mgr.FindEntry(&squad, 3);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->GetState(), kAwareState_Seen);
    EXPECT_EQ(seen->GetLevel(), 2u);
    EXPECT_EQ(seen->GetHostility(), 1u);
    // The AI's narrow field of view leaves the same enemy unseen.
    EXPECT_EQ(StateOf(ai, enemyForAI), 0u);
}

TEST_F(AwarenessTest, BlockedLookPointsAreClearedOneByOne) {
    auto& observer = world.Add(1, At(0.0f), 1);
    auto& target = world.Add(2, At(10.0f), 2);
    target.look = At(-1.0f);
    // Six cycles of two passes each: every look point seen once.
    RunPasses(12);
    const AwarenessEntry* e = mgr.FindEntry(&observer, 2);
    ASSERT_NE(e, nullptr);
    for (int i = 0; i < AwarenessEntry::kLookPointCount; ++i) EXPECT_TRUE(e->CanSeeLookPt(i)) << i;

    world.blocker = [](const KQVector3&, const KQVector3&) { return true; };
    int cleared = 0;
    while (e->GetState() == kAwareState_Seen && cleared < 10) {
        RunPasses(2);
        ++cleared;
        if (e->GetState() == kAwareState_Seen) {
            EXPECT_TRUE(OnList(observer, kALTSeen, 2));
        }
    }
    EXPECT_EQ(cleared, AwarenessEntry::kLookPointCount);
    EXPECT_EQ(e->GetState(), kAwareState_Remembered);
    EXPECT_FALSE(OnList(observer, kALTSeen, 2));
    EXPECT_TRUE(OnList(observer, kALTAll, 2));
}

TEST_F(AwarenessTest, ASensorNoticesThroughWallsWithinItsRange) {
    auto& sensor = AddSensor();
    auto& near = world.Add(2, At(30.0f), 2);
    auto& far = world.Add(3, At(45.0f), 2);
    world.blocker = [](const KQVector3&, const KQVector3&) { return true; };
    mgr.EnsureInitialized();
    mgr.OnSensorCreated(&sensor);
    ASSERT_GE(sensor.awarenessIndex, 0);
    world.action = true;
    RunPasses(1);
    EXPECT_EQ(StateOf(sensor, near), kAwareState_Noticed);
    EXPECT_EQ(StateOf(sensor, far), 0u);
    // The soldiers, looking the other way, cast their rays; the sensor cast none.
    (void)far;
    EXPECT_EQ(mgr.GetSightRayCount(), world.rays);
}

// The sight pass tests only units near enough to see, notice or hear one another; one that
// goes far away is lost as a test of the pair would lose it, whichever of the two comes first
// in the list and whichever way the pass runs.
TEST_F(AwarenessTest, WhatGoesFarAwayIsLostWithoutATestOfThePair) {
    auto& first = world.Add(1, At(0.0f), 1);
    auto& second = world.Add(2, At(20.0f), 2);
    first.look = At(1.0f);
    second.look = At(-1.0f);
    RunPasses(2);
    ASSERT_EQ(StateOf(first, second), kAwareState_Seen);
    ASSERT_EQ(StateOf(second, first), kAwareState_Seen);

    second.position = At(5000.0f);
    const std::uint32_t rays = world.rays;
    RunPasses(2);
    EXPECT_EQ(world.rays, rays);
    EXPECT_EQ(StateOf(first, second), kAwareState_Remembered);
    EXPECT_EQ(StateOf(second, first), kAwareState_Remembered);
    EXPECT_FALSE(OnList(first, kALTSeen, 2));
    EXPECT_FALSE(OnList(second, kALTSeen, 1));

    // Back within sight, the pair is tested again.
    second.position = At(20.0f);
    RunPasses(2);
    EXPECT_EQ(StateOf(first, second), kAwareState_Seen);
    EXPECT_GT(world.rays, rays);
}

// A sensor loses what leaves its range however far it goes; a place that is not a number
// is tested against every unit, and breaks nothing.
TEST_F(AwarenessTest, ASensorLosesWhatGoesFarAndAPlaceNotANumberBreaksNothing) {
    auto& sensor = AddSensor();
    auto& walker = world.Add(2, At(30.0f), 2);
    mgr.EnsureInitialized();
    mgr.OnSensorCreated(&sensor);
    RunPasses(2);
    ASSERT_EQ(StateOf(sensor, walker), kAwareState_Noticed);
    walker.position = At(1.0e7f);
    RunPasses(2);
    EXPECT_EQ(StateOf(sensor, walker), kAwareState_Remembered);

    walker.position = At(std::numeric_limits<float>::quiet_NaN());
    RunPasses(2);  // every distance to it fails its tests: lost, and nothing breaks
    EXPECT_EQ(StateOf(sensor, walker), kAwareState_Remembered);
}

TEST_F(AwarenessTest, ALivingSoldierNoticesAFallenTeamMate) {
    auto& living = world.Add(1, At(0.0f), 1);
    auto& fallen = world.Add(2, At(5.0f), 1);
    fallen.outOfAction = true;
    // The team-mate pass runs once a second, one cursor soldier at a time.
    RunPasses(4);
    EXPECT_EQ(mgr.FindEntry(&living, 2), nullptr);
    RunPasses(1);
    EXPECT_TRUE(OnList(living, kALTFriendly, 2));
    EXPECT_EQ(mgr.FindEntry(&living, 2)->GetHostility(), 0u);
    EXPECT_EQ(mgr.FindEntry(&fallen, 1), nullptr);
}

TEST_F(AwarenessTest, HeardSoundsStayOldestFirstAndExpireAtTwoSeconds) {
    auto& listener = world.Add(1, At(0.0f), 1);
    auto& shooter = world.Add(2, At(100.0f), 2);
    shooter.detectable = false;  // keep the sight pass out of it
    mgr.EnsureInitialized();
    mgr.AddBulletPass(&listener, &shooter, At(1.0f));
    world.time = 0.5f;
    mgr.AddExplosion(&listener, &shooter, At(2.0f), true);
    const AwarenessEntry* first = mgr.GetFirstHeard(&listener);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetKind(), kAwareKind_BulletPass);
    EXPECT_EQ(first->GetNext(kALTHeard)->GetKind(), kAwareKind_Explosive);
    EXPECT_EQ(mgr.GetImage(&listener)->mLastSound, first->GetNext(kALTHeard));
    EXPECT_EQ(mgr.GetNextSoundID(), -3);

    world.time = 1.99f;
    mgr.Update();
    EXPECT_EQ(mgr.GetFirstHeard(&listener), first);
    world.time = 2.0f;
    mgr.Update();
    const AwarenessEntry* left = mgr.GetFirstHeard(&listener);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetKind(), kAwareKind_Explosive);
    EXPECT_EQ(mgr.GetFirstAll(&listener), left);
    EXPECT_EQ(left->GetNext(kALTAll), nullptr);
    world.time = 2.5f;
    mgr.Update();
    EXPECT_EQ(mgr.GetFirstHeard(&listener), nullptr);
    EXPECT_EQ(mgr.GetFirstAll(&listener), nullptr);
    EXPECT_EQ(mgr.GetImage(&listener)->mLastSound, nullptr);
}

TEST_F(AwarenessTest, SharingNeverOverwritesASightOrANewerReport) {
    auto& a = world.Add(1, At(0.0f), 1);
    auto& b = world.Add(2, At(50.0f), 1);
    auto& enemy = world.Add(3, At(0.0f, 500.0f), 2);
    (void)enemy;
    mgr.EnsureInitialized();
    AwarenessEntry report;
    report.Set(At(7.0f), 5.0f, kAwareState_Seen, kAwareKind_Soldier, 2, 3);
    mgr.ShareEntry(&b, report);
    AwarenessEntry* got = mgr.FindEntry(&b, 3);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetState(), kAwareState_Reported);
    EXPECT_EQ(got->GetLevel(), 2u);

    AwarenessEntry older;
    older.Set(At(9.0f), 4.0f, kAwareState_Seen, kAwareKind_Soldier, 1, 3);
    mgr.ShareEntry(&b, older);
    EXPECT_FLOAT_EQ(got->GetLocation().x, 7.0f);
    got->SetState(kAwareState_Seen);
    report.Set(At(8.0f), 6.0f, kAwareState_Seen, kAwareKind_Soldier, 2, 3);
    mgr.ShareEntry(&b, report);
    EXPECT_FLOAT_EQ(got->GetLocation().x, 7.0f);
    EXPECT_EQ(mgr.FindEntry(&a, 3), nullptr);
}

TEST_F(AwarenessTest, SetAlertSetsEveryLevelOrRefusesTheNumber) {
    auto& a = world.Add(1, At(0.0f), 1);
    auto& b = world.Add(2, At(5.0f), 2);
    tavrin::test::ChannelCapture log(0);
    KQConsole& console = tavrin::test::ReadyConsole();
    ASSERT_EQ(AwarenessMgr::GetActive(), &mgr);

    ASSERT_TRUE(console.Execute(false, "%s", "setAlert"));
    EXPECT_EQ(log.Text(), "");
    ASSERT_TRUE(console.Execute(false, "%s", "setAlert 7"));
    EXPECT_NE(log.Text().find(" >>> unknown alert level, try 0 to 3"), std::string::npos);
    EXPECT_EQ(a.alert, 2);
    mgr.SetAllAlertLevels("x");
    EXPECT_EQ(b.alert, 2);
    log.Clear();
    ASSERT_TRUE(console.Execute(false, "%s", "setAlert 3"));
    EXPECT_NE(log.Text().find(" >>> setting all controllers to COMBAT."), std::string::npos);
    EXPECT_EQ(a.alert, 3);
    EXPECT_EQ(b.alert, 3);
}

TEST_F(AwarenessTest, IndicesBeyondTheObjectsAreDroppedAndOutOfRangeImagesAreNull) {
    world.Add(1, At(0.0f), 1);
    world.Add(2, At(5.0f), 2);
    world.Add(3, At(9.0f), 2).human = false;  // a map object: no brain at start
    mgr.EnsureInitialized();
    EXPECT_EQ(mgr.GetBrainArraySize(), 2);
    mgr.AddNewAwarenessIndex(1000000);
    EXPECT_EQ(mgr.GetBrainArraySize(), 2);
    mgr.AddNewAwarenessIndex(2);
    EXPECT_EQ(mgr.GetBrainArraySize(), 3);
    EXPECT_EQ(mgr.GetImage(3), nullptr);
    EXPECT_EQ(mgr.GetImage(-1), nullptr);
}

// The saved game's awareness is read into a manager of its own first, as a check: the
// simulation's stays the one the soldiers ask, before and after the check and its copy.
TEST_F(AwarenessTest, AManagerMadeForAWhileHandsTheActivePartBack) {
    ASSERT_EQ(AwarenessMgr::GetActive(), &mgr);
    {
        AwarenessMgr check;
        EXPECT_EQ(AwarenessMgr::GetActive(), &check) << "the one made last while it lives";
        {
            AwarenessMgr again;
            EXPECT_EQ(AwarenessMgr::GetActive(), &again);
        }
        EXPECT_EQ(AwarenessMgr::GetActive(), &check);
    }
    EXPECT_EQ(AwarenessMgr::GetActive(), &mgr) << "the simulation's again, not none";
}

TEST_F(AwarenessTest, TheStoredFormRebuildsTheListsAndRefusesEveryShortForm) {
    auto& observer = world.Add(1, At(0.0f), 1);
    auto& seen = world.Add(2, At(10.0f), 2);
    seen.look = At(-1.0f);
    auto& heardOnly = world.Add(3, At(0.0f, 0.0f, 2.0f), 2);
    heardOnly.look = At(-1.0f);
    RunPasses(1);
    mgr.AddBulletPass(&observer, &seen, At(1.0f));
    world.time += 0.1f;
    mgr.AddBulletPass(&observer, &seen, At(2.0f));
    ASSERT_EQ(StateOf(observer, seen), kAwareState_Seen);
    ASSERT_EQ(StateOf(observer, heardOnly), kAwareState_Noticed);

    std::ostringstream out;
    mgr.Write(out);
    const std::string bytes = out.str();

    AwarenessMgr copy;
    std::istringstream in(bytes);
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(copy.GetBrainArraySize(), mgr.GetBrainArraySize());
    EXPECT_EQ(copy.GetNextSoundID(), mgr.GetNextSoundID());
    for (std::int32_t i = 0; i < mgr.GetBrainArraySize(); ++i) {
        for (std::int32_t list : {kALTAll, kALTSeen, kALTHeard}) {
            const AwarenessEntry* a = mgr.GetImage(i)->mHeads[list];
            const AwarenessEntry* b = copy.GetImage(i)->mHeads[list];
            for (; a && b; a = a->GetNext(list), b = b->GetNext(list)) {
                EXPECT_EQ(a->GetKey(), b->GetKey()) << "image " << i << " list " << list;
                EXPECT_EQ(a->GetFlags(), b->GetFlags());
                EXPECT_FLOAT_EQ(a->GetLocation().x, b->GetLocation().x);
            }
            EXPECT_EQ(a, nullptr);
            EXPECT_EQ(b, nullptr);
        }
        EXPECT_EQ(copy.GetImage(i)->mLastSound == nullptr, mgr.GetImage(i)->mLastSound == nullptr);
    }
    // The noticed sight entry on the seen list went out as state 4 and came back as 3.
    EXPECT_NE(bytes.find('\x04'), std::string::npos);
    std::ostringstream again;
    copy.Write(again);
    EXPECT_EQ(again.str(), bytes);

    tavrin::test::AssertRecorder asserts;
    for (std::size_t n = 1; n < bytes.size(); ++n) {
        AwarenessMgr cut;
        std::istringstream part(bytes.substr(0, n));
        EXPECT_FALSE(cut.Read(part)) << n;
        EXPECT_EQ(cut.GetBrainArraySize(), 0) << n;
    }
}

// A loaded game's sight and team-mate passes come when the saved one's would have: the stored
// form ends with the passes' times, the look-point cycle, the sight pass's direction and the
// team-mate sweep's next soldier, each refused when it cannot be.
TEST_F(AwarenessTest, TheStoredFormKeepsWhereTheSightAndTeamMatePassesStand) {
    world.Add(1, At(0.0f), 1);
    world.Add(2, At(5.0f), 1);
    world.Add(3, At(10.0f), 2);
    RunPasses(5);  // a team-mate pass at 1.25 s: its sweep stands at the second soldier
    std::ostringstream out;
    mgr.Write(out);
    const std::string bytes = out.str();
    // The tail: sight time, team-mate time, cycle (4 bytes each), direction (1), cursor (4).
    const std::size_t tail = bytes.size() - 17;
    const auto field = [&](std::size_t at, const void* value, std::size_t size) {
        std::string changed = bytes;
        changed.replace(tail + at, size, static_cast<const char*>(value), size);
        return changed;
    };
    std::uint32_t cursor = 0;
    std::memcpy(&cursor, bytes.data() + tail + 13, sizeof cursor);
    ASSERT_EQ(cursor, 2u) << "the sweep's next soldier";

    AwarenessMgr copy;
    copy.SetWorld(&world);
    std::istringstream in(bytes);
    ASSERT_TRUE(copy.Read(in));
    EXPECT_EQ(copy.GetLookPointCycle(), mgr.GetLookPointCycle());
    EXPECT_NE(copy.GetLookPointCycle(), 0u);
    std::ostringstream again;
    copy.Write(again);
    EXPECT_EQ(again.str(), bytes) << "the times, direction and cursor came back";
    // The next pass is due for both at the same time, in the same direction.
    mgr.Update();
    copy.Update();
    EXPECT_EQ(copy.GetLookPointCycle(), mgr.GetLookPointCycle());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::uint8_t two = 2;
    const std::uint32_t nobody = 99;
    const struct {
        const char* what;
        std::string form;
    } bad[] = {{"a sight time that is no number", field(0, &nan, 4)},
               {"an endless team-mate time", field(4, &inf, 4)},
               {"a direction that is no flag", field(12, &two, 1)},
               {"a sweep at an object the world lacks", field(13, &nobody, 4)},
               {"no cursor", bytes.substr(0, tail + 13)}};
    tavrin::test::AssertRecorder asserts;
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        AwarenessMgr refused;
        refused.SetWorld(&world);
        std::istringstream part(c.form);
        EXPECT_FALSE(refused.Read(part));
        EXPECT_EQ(refused.GetBrainArraySize(), 0);
        EXPECT_FALSE(refused.IsInitialized());
    }
    // Pass times ahead of the clock give a pass at the next frame, not none until the clock
    // comes to them.
    {
        const float later = world.time + 100.0f;
        std::string ahead = field(0, &later, 4);
        ahead.replace(tail + 4, 4, reinterpret_cast<const char*>(&later), 4);
        const std::uint8_t forward = 0;
        ahead.replace(tail + 12, 1, reinterpret_cast<const char*>(&forward), 1);
        AwarenessMgr loaded;
        loaded.SetWorld(&world);
        std::istringstream part(ahead);
        ASSERT_TRUE(loaded.Read(part));
        const std::uint32_t cycle = loaded.GetLookPointCycle();
        loaded.Update();
        EXPECT_EQ(loaded.GetLookPointCycle(), cycle + 1);
    }
    // Read without a world (the check of a saved game's form) the sweep starts anew.
    AwarenessMgr check;
    std::istringstream form(field(13, &nobody, 4));
    EXPECT_TRUE(check.Read(form));
}
