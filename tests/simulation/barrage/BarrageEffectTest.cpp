/*
 * Runs barrages frame by frame against a fake world and checks what they launch, where they land
 * and what a saved game keeps of them. The base fixture loads a four-entry mission into a manager,
 * and tests start its barrages directly or by message. Time passes when a test steps the world's
 * clock and updates the manager or barrage. Results come back two ways: as launch and impact
 * messages held by the recorder, and as blast points held by the world. The derived fixture builds
 * a single barrage outside the manager, so its tests must call Update themselves. The closing
 * tests compare and damage saved bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/mission/SetupFilePointEntries.h"
#include "frame/messages/VokStreamReader.h"
#include "sim/effects/DisplaySceneExplosionEffectData.h"
#include "simulation/barrage/BarrageEffect.h"
#include "simulation/barrage/BarrageFixture.h"
#include "simulation/barrage/BarrageKinds.h"
#include "simulation/barrage/BarrageManager.h"
#include "simulation/barrage/ProximityBarrage.h"

namespace {

// A 20 m square "pit" and its barrages in setup order: a 60 mm mortar of intensity 2 with
// three tubes that walks to 50 m east of its centre, a squad-triggered proximity barrage,
// and two entries outside the ordnance table.
const char* const kSetup =
    "<ZoneList><Zone VeskId=\"1\" ScriptId=\"1\" Name=\"pit\" Pos0=\"0;0;0;\" Pos1=\"20;20;0;\"/></ZoneList>"
    "<BarrageList>"
    "<Barrage VeskId=\"10\" ScriptId=\"5\" Name=\"mortars\" AssociatedZone=\"pit\" Type=\"0\" Intensity=\"2\" "
    "BatteryLoc=\"2\" TubeCount=\"3\" AirburstPercentage=\"0\" Pos=\"60;10;0;\"/>"
    "<Barrage VeskId=\"11\" ScriptId=\"6\" Name=\"watch\" AssociatedZone=\"pit\" Type=\"1\" TubeCount=\"2\" "
    "KorrinProximityTriggered=\"1\" ProximityThreshold=\"5\" AirburstPercentage=\"0\"/>"
    "<Barrage VeskId=\"12\" ScriptId=\"7\" Name=\"no such type\" AssociatedZone=\"pit\" Type=\"11\"/>"
    "<Barrage VeskId=\"13\" ScriptId=\"8\" Name=\"too intense\" AssociatedZone=\"pit\" Intensity=\"3\"/>"
    "</BarrageList>";

// The cast is unchecked, so callers must first make sure the message is a
// kMsgID_DisplaySceneExplosionEffect; that message carries the effect data as payload 0.
const DisplaySceneExplosionEffectData* ImpactOf(const KQGameMessage* msg) {
    return static_cast<const DisplaySceneExplosionEffectData*>(msg->GetPayload(0));
}

// Loads the mission anew for each test as the master. The ally source is in place before
// LoadMission because loading already hands the allies out: a test can see them on the mortars
// before the first Update.
class Barrages : public barrage_test::BarrageTest {
protected:
    void SetUp() override {
        BarrageTest::SetUp();
        // Four entries are read here but two of them make no barrage, so the counts below are one
        // plain and one proximity barrage. Their refusals leave "false" in the assert log; a test
        // that looks for a later "false" has to clear the log first.
        ASSERT_TRUE(barrage_test::ReadSetup(setup, kSetup));
        // Made once the bus is up, so that it registers its messages there.
        manager = std::make_unique<BarrageManager>();
        manager->SetWorld(&world);
        manager->SetAllySource(&allies);
        manager->LoadMission(&setup, true);
        ASSERT_EQ(manager->GetNumBarrages(), 1u);
        ASSERT_EQ(manager->GetNumProximityBarrages(), 1u);
        mortars = manager->GetBarrage(0);
        // The cast relies on the proximity list being filled from entries with a proximity
        // trigger, such as "watch".
        watch = static_cast<ProximityBarrage*>(manager->GetProximityBarrage(0));
        // Forget whatever was recorded during loading, so that the tests count their own messages
        // from zero.
        recorder.Clear();
    }
    // Rounds to the nearest whole frame, as the division may come out just under the true count: 1
    // s gives 60 frames and not 59, and 4.9 s gives 294. The clock moves before Update, so a
    // barrage sees the time at the end of its frame.
    void Run(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kStep));
        for (int i = 0; i < frames; ++i) {
            world.mNow += kStep;
            manager->Update(kStep);
        }
    }
    // The payload order is part of the message: the ScriptId first, then the argument. The
    // argument's C++ type picks the payload type, so durations must be passed as float and the
    // stop flag as bool. Delivery is done when this returns, and the tests check the result on the
    // next line.
    template <typename Argument>
    void Send(std::uint16_t id, std::int32_t scriptID, Argument argument) {
        bus_test::MessageRef msg(id);
        msg->AddPayload(scriptID);
        msg->AddPayload(argument);
        IKQGameMessageMgr::SendLocal(msg.get());
    }
    // Impact points in the order they were sent; launches recorded in between are skipped.
    std::vector<KQVector3> Impacts() const {
        std::vector<KQVector3> points;
        for (const KQGameMessage* msg : recorder.All())
            if (msg->GetMessageID() == kMsgID_DisplaySceneExplosionEffect) points.push_back(ImpactOf(msg)->GetPosition());
        return points;
    }

    class Allies : public IBarrageAllySource {
    public:
        void CollectPlayerAllies(KQArray<std::int32_t>& ids) override {
            for (std::int32_t id : mIDs) ids.Add(id);
        }
        // Soldier 7 is the whole squad. Tests place him through world.mSoldiers[7]; until they do,
        // the world reports him as not found.
        std::vector<std::int32_t> mIDs{7};
    } allies;
    void TearDown() override {
        // The manager has to go while the bus is still up, the reverse of the order in SetUp.
        manager.reset();
        BarrageTest::TearDown();
    }

    SetupFileData setup;
    std::unique_ptr<BarrageManager> manager;
    // Borrowed pointers into the manager's lists. They hold until the manager drops or replaces
    // its barrages, so don't use them after another LoadMission or a successful Read.
    BarrageEffect* mortars = nullptr;
    ProximityBarrage* watch = nullptr;
};

TEST_F(Barrages, LoadMissionBuildsTheListOnTheMasterOnly) {
    // Looks back at the load in SetUp: Type 11 lies past the last kind, 9, and Intensity 3 is
    // refused as well.
    EXPECT_TRUE(Asserted("false")) << "a Type or Intensity outside the table makes no barrage";
    EXPECT_EQ(mortars->GetSetupIndex(), 0);
    // The setup index is the entry's place in the mission's list, not in the manager's: "watch" is
    // number 0 of the proximity barrages but entry 1 of the setup.
    EXPECT_EQ(watch->GetSetupIndex(), 1);
    EXPECT_EQ(mortars->GetCentre(), KQVector3(10.0f, 10.0f, 0.0f));
    // Battery east (BatteryLoc 2) at one of the 60 mm mortar's three distances.
    const float distance = mortars->GetBattery().x - 10.0f;
    // Exact comparison is fine here, since whole numbers of this size and their difference have
    // exact float values.
    EXPECT_TRUE(distance == 800.0f || distance == 1000.0f || distance == 1100.0f) << distance;
    EXPECT_FLOAT_EQ(mortars->GetBattery().y, 10.0f);
    EXPECT_EQ(mortars->GetPlayerAllies().Size(), 1u);

    // Loading again as a client also has to drop the two barrages built in SetUp.
    manager->LoadMission(&setup, false);
    EXPECT_FALSE(manager->IsMaster());
    EXPECT_EQ(manager->GetNumBarrages() + manager->GetNumProximityBarrages(), 0u) << "a client builds nothing";
}

// A duration of 0 means no limit, and one of at least 5 s sets a limit. Running out of time ends
// the firing first; the barrage stays active until its last round has landed.
TEST_F(Barrages, ActivationDurations) {
    Send(kMsgID_ActivateBarrage, 5, 3.0f);
    EXPECT_FALSE(mortars->IsActive()) << "3 s is refused";
    Send(kMsgID_ActivateBarrage, 5, 0.0f);
    ASSERT_TRUE(mortars->IsActive());
    Run(60.0f);
    EXPECT_TRUE(mortars->IsActive()) << "no time limit";
    // With true the barrage ends at once, without waiting for rounds in flight.
    Send(kMsgID_DeactivateBarrage, 5, true);
    EXPECT_FALSE(mortars->IsActive());

    Send(kMsgID_ActivateBarrage, 5, 5.0f);
    ASSERT_TRUE(mortars->HasTimeLimit());
    // The two runs straddle the limit: 294 frames end at 4.9 s, and 12 more end at 5.1 s. The gap
    // of a tenth of a second on either side absorbs the rounding of many small steps.
    Run(4.9f);
    EXPECT_TRUE(mortars->HasTimeLimit());
    Run(0.2f);
    EXPECT_FALSE(mortars->HasTimeLimit()) << "five seconds, then the rounds in flight land";
    const std::size_t launches = recorder.Count(kMsgID_LaunchBarrageShell);
    // Thirty seconds is several shot intervals, so a tube that still fired would show up in the
    // count, and it is long enough for the last rounds to land.
    Run(30.0f);
    EXPECT_EQ(recorder.Count(kMsgID_LaunchBarrageShell), launches) << "no new rounds";
    EXPECT_FALSE(mortars->IsActive());
}

// Times are drawn at random, so the test checks ranges: tubes start 2 s apart give or take a
// tenth, and a tube fires again after 8 s give or take a tenth.
TEST_F(Barrages, StaggeredStartAndShotIntervals) {
    mortars->Activate(0.0f);
    const float t1 = mortars->GetTube(1).GetNextShot(), t2 = mortars->GetTube(2).GetNextShot();
    EXPECT_EQ(mortars->GetTube(0).GetNextShot(), 0.0f);
    EXPECT_GE(t1, 1.8f);
    EXPECT_LE(t1, 2.2f);
    EXPECT_GE(t2 - t1, 1.8f);
    EXPECT_LE(t2 - t1, 2.2f);
    Run(kStep);
    const float next = mortars->GetTube(0).GetNextShot();
    // The lower bound gives away one step, so that a draw of exactly 7.2 s still passes once this
    // frame's time has been taken off it.
    EXPECT_GE(next, 7.2f - kStep);
    EXPECT_LE(next, 8.8f);
    EXPECT_TRUE(mortars->GetTube(0).GetRound(0).IsInFlight());
}

TEST_F(Barrages, DeactivateLetsTheRoundsInFlightLand) {
    mortars->Activate(0.0f);
    // One second is enough for tube 0, which fires at once, and too short for tube 1, which waits
    // at least 1.8 s. Exactly one round is therefore in the air when the barrage is stopped.
    Run(1.0f);
    ASSERT_TRUE(mortars->GetTube(0).HasRoundsInFlight());
    const std::size_t launches = recorder.Count(kMsgID_LaunchBarrageShell);
    mortars->Deactivate(false);
    // Still active, because a round is in flight; it turns inactive after that round lands.
    EXPECT_TRUE(mortars->IsActive());
    Run(25.0f);
    EXPECT_EQ(recorder.Count(kMsgID_LaunchBarrageShell), launches);
    EXPECT_EQ(recorder.Count(kMsgID_DisplaySceneExplosionEffect), 1u) << "the one round fired lands";
    // One impact has two effects on the master: the message that shows it and the blast applied to
    // the world.
    EXPECT_EQ(world.mBlasts.size(), 1u);
    EXPECT_FALSE(mortars->IsActive());
    for (const KQVector3& p : Impacts()) {
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LE(p.x, 20.0f);
        EXPECT_FLOAT_EQ(p.z, 0.5f) << "half a metre above the ground";
    }
}

// Walking shifts the zone together with its centre, and works on an active barrage. Moving sets a
// new centre in one go and works on an inactive one.
TEST_F(Barrages, WalkAndMove) {
    mortars->Activate(0.0f);
    Send(kMsgID_WalkBarrage, 5, 10.0f);
    EXPECT_FLOAT_EQ(mortars->GetWalkVelocity().x, 5.0f) << "50 m over 10 s";
    Run(10.0f);
    EXPECT_FALSE(mortars->IsWalking());
    // Ten seconds are 600 steps of 5/60 = 0.083 m, so the tolerance of 0.1 m allows for about one
    // step too many or too few. The corner started at 20 and moves the same 50 m.
    EXPECT_NEAR(mortars->GetCentre().x, 60.0f, 0.1f);
    EXPECT_NEAR(mortars->GetZone().mCorner1.x, 70.0f, 0.1f);

    // The refused entries already logged "false" during loading; without this the next check would
    // pass whatever the move did.
    asserts_.Clear();
    Send(kMsgID_MoveBarrage, 5, KQVector3(100.0f, 100.0f, 0.0f));
    EXPECT_TRUE(Asserted("false")) << "an active barrage is not moved";
    EXPECT_NEAR(mortars->GetCentre().x, 60.0f, 0.1f);
    mortars->Deactivate(true);
    world.mGroundHeight = 3.0f;
    Send(kMsgID_MoveBarrage, 5, KQVector3(100.0f, 100.0f, 0.0f));
    EXPECT_EQ(mortars->GetCentre(), KQVector3(100.0f, 100.0f, 0.0f));
    // The 20 m zone keeps its size around the new centre: 100 - 10 = 90. The corners take the
    // ground's height of 3 while the centre keeps the height it was sent with.
    EXPECT_NEAR(mortars->GetZone().mCorner0.x, 90.0f, 0.1f);
    EXPECT_EQ(mortars->GetZone().mCorner0.z, 3.0f) << "the points are put on the ground";
    EXPECT_EQ(mortars->GetZone().mCorner1.z, 3.0f);
}

// A barrage of its own entry, beside the mission's.
class OwnBarrage : public Barrages {
protected:
    // Overwrites the zone, type, tube count and airburst share of the entry; other fields a test
    // sets beforehand, such as mNoLaunchEffects, are kept. Calling it again replaces the earlier
    // barrage, so references to that one become invalid.
    BarrageEffect& Make(std::int32_t type) {
        entry.mZone = setup.GetBarrage(0).mZone;
        entry.mType = type;
        entry.mTubeCount = 1;
        // No airbursts by chance: a burst in the air must then come from the rule under test.
        entry.mAirburstPercentage = 0.0f;
        own = std::make_unique<BarrageEffect>(0, &world);
        EXPECT_TRUE(own->Initialize(&entry, GetBarrageKind(type), KQArray<std::int32_t>(), true));
        return *own;
    }
    // Declared before the barrage, so that it is destroyed after the barrage that was initialised
    // from it.
    BarrageEntry entry;
    std::unique_ptr<BarrageEffect> own;
};

// Type 0 shows its launches, while types 4 and 5 send no launch message at all; their impacts are
// reported all the same. One minute of frames gives each type time for both.
TEST_F(OwnBarrage, NoLaunchEffectsLandsInTwoSecondsAndShowsOnlyShownLaunches) {
    for (const std::int32_t type : {0, 4, 5}) {
        recorder.Clear();
        entry.mNoLaunchEffects = true;
        BarrageEffect& b = Make(type);
        b.Activate(0.0f);
        for (int frame = 0; frame < 60 * 60; ++frame) {
            world.mNow += kStep;
            b.Update(kStep);
            const BarrageRound& round = b.GetTube(0).GetRound(0);
            if (frame == 0) {
                // The tube fires in the first frame, and that frame already counts towards the
                // flight: 2 - 1/60 = 1.983 s are left.
                EXPECT_NEAR(round.mTimeToImpact, 2.0f - kStep, 1e-4f) << type;
            }
        }
        for (const KQGameMessage* msg : recorder.All()) {
            if (msg->GetMessageID() != kMsgID_LaunchBarrageShell) continue;
            EXPECT_EQ(msg->GetPayloadInt(1), 0) << "no launch type with NoLaunchEffects";
            EXPECT_TRUE(msg->GetPayloadBool(2)) << "only shown launches are sent";
            EXPECT_EQ(msg->GetPayloadCount(), 6u);
        }
        if (type == 0) {
            EXPECT_GT(recorder.Count(kMsgID_LaunchBarrageShell), 0u);
        } else {
            EXPECT_EQ(recorder.Count(kMsgID_LaunchBarrageShell), 0u) << type;
        }
        EXPECT_GT(recorder.Count(kMsgID_DisplaySceneExplosionEffect), 0u) << type;
    }
}

TEST_F(OwnBarrage, AHoleInTheGroundBurstsInTheAirAtTheCentresHeight) {
    // Both ground queries of the fake world now fail. The centre lies at height 0, so the heights
    // checked below are the burst heights themselves.
    world.mGround = false;
    BarrageEffect& b = Make(0);
    b.Activate(0.0f);
    for (int frame = 0; frame < 60 * 20; ++frame) b.Update(kStep);
    const std::vector<KQVector3> impacts = Impacts();
    // Without this the loops below would pass on an empty list.
    ASSERT_FALSE(impacts.empty());
    for (const KQGameMessage* msg : recorder.All()) {
        if (msg->GetMessageID() == kMsgID_DisplaySceneExplosionEffect) {
            EXPECT_TRUE(ImpactOf(msg)->IsInAir());
        }
    }
    for (const KQVector3& p : impacts) {
        EXPECT_GE(p.z, 4.0f) << "the 60 mm mortar's airburst heights";
        EXPECT_LE(p.z, 8.0f);
    }
}

// Calls ProtectSoldiers directly on a hand-made round, so no firing or random draw is involved.
// The round aims 1 m from the soldier, well within the 5 m blast radius the fixture sets.
TEST_F(OwnBarrage, SparedSquadSoldierRaisesTheBurst) {
    entry.mNotHarmSquad = true;
    BarrageEffect& b = Make(0);
    KQArray<std::int32_t> squad;
    squad.Add(7);
    b.SetPlayerAllies(squad);
    world.mSoldiers[7] = {KQVector3(11.0f, 10.0f, 0.0f), true};
    BarrageRound round;
    round.mTargetPoint.Set(10.0f, 10.0f, 0.0f);
    b.ProtectSoldiers(round);
    // 30.25 + 0.75 - 1 = 30, whose root is 5.477. The 1 is the soldier's horizontal distance
    // squared. From that height the straight line to his position is the root of 31, about 5.57 m,
    // which is more than the blast radius.
    EXPECT_NEAR(round.mTargetPoint.z, std::sqrt(5.5f * 5.5f + 0.75f - 1.0f), 1e-4f);
    EXPECT_NEAR(round.mTargetPoint.z, 5.48f, 0.01f);
    EXPECT_TRUE(round.mAirburst);

    world.mSoldiers[7].mAlive = false;
    // A fresh round, since the first one has already been raised and marked as an airburst.
    round = BarrageRound();
    round.mTargetPoint.Set(10.0f, 10.0f, 0.0f);
    b.ProtectSoldiers(round);
    EXPECT_EQ(round.mTargetPoint.z, 0.0f) << "the dead are not spared";
}

// A squad soldier walks through the watch's zone along the path; what it draws.
TEST_F(Barrages, ProximitySquadTrigger) {
    // Entering draws no aimed round by itself. Leaving by the side he came from draws none, while
    // crossing to the other side or staying too long draws one.
    struct Case {
        const char* what;
        std::vector<KQVector3> path;  // one position a second
        std::uint32_t aimedRounds;
    };
    // In the last path the soldier is inside for eight of the nine seconds, against a
    // ProximityThreshold of 5.
    const Case cases[] = {
        {"in and out by the west side", {{-1, 10, 0}, {1, 10, 0}, {2, 10, 0}, {-1, 10, 0}, {-5, 10, 0}}, 0},
        {"in by the west, out by the east",
         {{-1, 10, 0}, {1, 10, 0}, {8, 10, 0}, {15, 10, 0}, {21, 10, 0}, {25, 10, 0}},
         1},
        {"staying past the threshold",
         {{-1, 10, 0}, {1, 10, 0}, {2, 10, 0}, {2, 10, 0}, {2, 10, 0}, {2, 10, 0}, {2, 10, 0}, {2, 10, 0}, {2, 10, 0}},
         1},
    };
    for (const Case& c : cases) {
        // Stop and start again so that the soldier tracked in the previous path doesn't carry over
        // into this one.
        watch->Deactivate(true);
        watch->Activate(0.0f);
        world.mBlasts.clear();
        recorder.Clear();
        KQVector3 last;
        for (const KQVector3& p : c.path) {
            world.mSoldiers[7] = {p, true};
            if (p.x >= 0.0f && p.x <= 20.0f) last = p;
            Run(1.0f);
        }
        // The strike line's rounds are still in flight: every impact is an aimed round.
        EXPECT_EQ(world.mBlasts.size(), c.aimedRounds) << c.what;
        if (c.aimedRounds == 1) {
            // A last x of 2 marks the path that stays, where the round lands on the soldier. For
            // the crossing it lands at 21, his first position outside, though he has gone on to
            // 25.
            EXPECT_NEAR(world.mBlasts[0].x, c.path.back().x == 2.0f ? 2.0f : 21.0f, 0.01f) << c.what;
        }
    }
}

// The third point supplies the largest x and the largest y together, so a point must be tested
// against both limits and not against one or the other.
TEST_F(Barrages, PolygonBoundsHoldAPointFarthestRightAndUp) {
    BarrageEntry entry;
    entry.mZone.mPolygon = true;
    for (const KQVector3& p : {KQVector3(0, 0, 0), KQVector3(5, -3, 0), KQVector3(12, 9, 0), KQVector3(-2, 4, 0)})
        entry.mZone.mPolygonPoints.Add(p);
    entry.mSquadProximityTriggered = true;
    entry.mTubeCount = 1;
    ProximityBarrage b(0, &world);
    ASSERT_TRUE(b.Initialize(&entry, GetBarrageKind(0), KQArray<std::int32_t>(), true));
    // Corners 0 and 2 are opposite: the smallest x and y, here from two different points, and the
    // largest. A point on the edge counts as inside.
    EXPECT_EQ(b.GetUtility().GetCorner(0), KQVector3(-2.0f, -3.0f, 0.0f));
    EXPECT_EQ(b.GetUtility().GetCorner(2), KQVector3(12.0f, 9.0f, 0.0f));
    EXPECT_TRUE(b.GetUtility().Contains(KQVector3(12.0f, 9.0f, 0.0f)));
    EXPECT_FALSE(b.GetUtility().Contains(KQVector3(12.1f, 9.0f, 0.0f)));
}

// The manager's whole saved form as bytes, so that two managers can be compared for equal state
// with one string comparison.
std::string Saved(const BarrageManager& manager) {
    std::ostringstream out;
    manager.Write(out);
    return out.str();
}

TEST_F(Barrages, WriteReadRoundTripInMidBarrage) {
    mortars->Activate(0.0f);
    watch->Activate(0.0f);
    world.mSoldiers[7] = {KQVector3(2.0f, 10.0f, 0.0f), true};
    // A moment with a bit of everything: tubes 0 and 1 have fired, tube 2 waits until at least 3.6
    // s, and the watch has a soldier in its zone but hasn't reached its threshold.
    Run(3.5f);
    const std::string saved = Saved(*manager);

    BarrageManager restored;
    restored.SetWorld(&world);
    restored.SetAllySource(&allies);
    restored.LoadMission(&setup, true);
    std::istringstream in(saved);
    ASSERT_TRUE(restored.Read(in, &setup));
    EXPECT_EQ(Saved(restored), saved);
    ASSERT_EQ(restored.GetNumBarrages(), 1u);
    EXPECT_TRUE(restored.GetBarrage(0)->IsActive());
    // From the same draws both go on alike: the restored barrage draws the same stream.
    EXPECT_EQ(&restored.GetBarrage(0)->Random(), &manager->GetBarrage(0)->Random());
    // Both managers share one world and one clock, so the second run has to start from the same
    // time as the first. The streams are seeded again for the same reason: the first run has used
    // them up by 20 s of draws.
    const float now = world.mNow;
    std::vector<std::string> after;
    for (BarrageManager* m : {manager.get(), &restored}) {
        world.mNow = now;
        world.mBlasts.clear();
        // Each barrage's own stream (a saved game keeps them in its streams' part; the two
        // managers' barrages of one name draw the same one), and the shared one.
        m->GetBarrage(0)->Random().Seed(99);
        m->GetProximityBarrage(0)->Random().Seed(98);
        gRandom.Seed(99);
        for (int i = 0; i < 1200; ++i) {
            world.mNow += kStep;
            m->Update(kStep);
        }
        after.push_back(Saved(*m));
        // Makes sure the run did something; two idle managers would also save alike.
        EXPECT_GT(world.mBlasts.size(), 0u);
    }
    EXPECT_EQ(after[0], after[1]);
}

TEST_F(Barrages, ReadRefusesFormsThatDoNotFitTheMission) {
    mortars->Activate(0.0f);
    watch->Activate(0.0f);
    Run(1.0f);
    const std::string good = Saved(*manager);
    // Copies the good save and overwrites four bytes, lowest byte first: 1000 is 0x3E8 and becomes
    // E8 03 00 00.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
        return bytes;
    };
    // Offsets: the plain count (0), its setup index (4), its form from 8: active, limit,
    // stopping, two polygon flags, then the point count at 16.
    const std::size_t plainForm = 8;
    const std::size_t pointCount = plainForm + 1 + 4 + 1 + 2;
    // The first 8 + 4 are the flags and the point count listed above. Eight tubes are stored
    // whatever the barrage's TubeCount is, so the form has a fixed length as long as the zone has
    // no polygon points.
    const std::size_t proximityCount = plainForm + 8 + 4 + 12 + 12 + 4 + 1 + 36 + 4 + 8 * BarrageTube::kStreamBytes;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The setup has entries 0 to 3, so 4 is the first index past the list. Entry 1 is the
    // proximity barrage and entry 0 the plain one, so those two patches use valid indices in the
    // wrong list.
    const Case cases[] = {
        {"a setup index past the list", patched(4, 4)},
        {"a plain barrage naming the proximity entry", patched(4, 1)},
        {"a proximity barrage naming the plain entry", patched(proximityCount + 4, 0)},
        {"more polygon points than bytes left", patched(pointCount, 1000)},
        {"cut short", good.substr(0, good.size() - 3)},
        {"a tracked soldier past the list",
         patched(proximityCount + 8 + (proximityCount - plainForm) + 5 + 2, 3)},
    };
    // Pins the layout the offsets rely on. If the saved form changes, this fails first, before a
    // patch lands on the wrong bytes. The proximity form is a plain form followed by its own data.
    ASSERT_EQ(good.size(), proximityCount + 8 + (proximityCount - plainForm) + 5 + BarrageUtility::kStreamBytes +
                               BarrageTube::kStreamBytes);
    for (const Case& c : cases) {
        std::istringstream in(c.bytes);
        EXPECT_FALSE(manager->Read(in, &setup)) << c.what;
        // Reading is all or nothing: even damage found near the end leaves the old barrages in
        // place, at the same address.
        EXPECT_EQ(manager->GetBarrage(0), mortars) << c.what << ": nothing replaced";
    }
    // The unpatched bytes are accepted, which shows that the refusals above come from the patches.
    std::istringstream in(good);
    EXPECT_TRUE(manager->Read(in, &setup, false));
    EXPECT_EQ(manager->GetBarrage(0), mortars) << "a check changes nothing";
}

}  // namespace
