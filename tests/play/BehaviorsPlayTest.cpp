// Behaviours that only particular orders and plans start, in the running game, heard through the
// debugging tool: the platoon seek's patrol round the hunted truck, a gun's plan of a
// destroy-target step and a restart, the player's platoon calling back a team left behind, an
// assault that pulls back merging its two weak teams, a captive who follows the player, a squad
// mate on a mounted gun who opens fire on an enemy truck by himself, and a sapper who moves to
// get his designator's line past the hut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/M01PlayerAlone.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kPushBack = 2;
constexpr std::int32_t kTeamLocationType = 27;
constexpr std::int32_t kTeamPatrolZoneType = 30;
constexpr std::int32_t kVehicleDestroyTargetType = 20;
constexpr std::int32_t kTeamRegroupType = 52;
constexpr std::int32_t kCaptiveType = 12;
constexpr std::int32_t kAttackVehicleType = 15;
constexpr std::int32_t kAcquireLOSType = 17;
constexpr std::int32_t kLocationType = 1;

using Reader = tavrin::test::DebugLinkReader;

// Behaviours of the type pushed at the back of a stack (of that owner, or of any).
std::size_t Appended(const Reader& heard, std::int32_t type, std::int32_t owner = -1) {
    std::size_t n = 0;
    for (const Bytes& r : heard.StackChanges())
        n += Record::S32(r, 16) == kPushBack && Record::S32(r, 20) == type && (owner < 0 || Record::S32(r, 8) == owner);
    return n;
}

// The seek alone (sp_test_platoon_seek): the gate platoon's one team is sent to the parked truck
// (-14, -16), some 37 m from the pumps, with the patrol round it behind the move; the team gets
// there, beside it (the truck's own place is no place to stand), and the patrol runs, sending its
// leader on within the circle of 20 m round that place. So
// that no fight holds the team, the player comes alone and is put some 200 m off the yard.
TEST(PlayBehaviors, TheSeekingTeamPatrolsRoundTheTruckOnceItIsThere) {
    constexpr float kTruck[] = {-14.0f, -15.645f};
    tavrin::test::PlayRun run("platoon-seek");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::vector<std::string> alone = tavrin::test::m01::LeaveTheSquadOut(run);
    constexpr const char* kSending = ": sending leader from ";
    const Reader heard = tavrin::test::ListenToMission(run, "sp_test_platoon_seek", [&](const Reader& h) {
        return h.Count(kSending) >= 1 || h.Time() > 90.0f;
    }, 150, alone);
    const std::string all = heard.All();
    ASSERT_EQ(heard.Count("PlatoonSeekBehavior: Probing target"), 1u) << all;
    EXPECT_GE(Appended(heard, kTeamLocationType), 1u) << all;
    EXPECT_GE(Appended(heard, kTeamPatrolZoneType), 1u) << all;
    // The team stands beside the truck, not in it, and then the patrol sends its leader on.
    const long there = heard.Find("fire team Gate in position: <");
    ASSERT_GE(there, 0) << all;
    const std::string& at = heard.Texts()[static_cast<std::size_t>(there)];
    float x = 0.0f, y = 0.0f;
    ASSERT_EQ(std::sscanf(at.c_str() + at.find('<') + 1, "%f, %f", &x, &y), 2) << at;
    const float fromTruck = std::hypot(x - kTruck[0], y - kTruck[1]);
    EXPECT_GT(fromTruck, 2.0f) << at;
    EXPECT_LT(fromTruck, 6.0f) << at;
    const long moved = heard.Find("TeamPatrolZoneBehavior: time to move");
    ASSERT_GT(moved, there) << all;
    const long sent = heard.Find(kSending);
    ASSERT_GT(sent, there) << all;
    const std::string& leg = heard.Texts()[static_cast<std::size_t>(sent)];
    float fx = 0.0f, fy = 0.0f, fz = 0.0f, tx = 0.0f, ty = 0.0f;
    ASSERT_EQ(std::sscanf(leg.c_str() + leg.find(kSending) + std::strlen(kSending), "%f %f %f to %f %f", &fx, &fy, &fz,
                          &tx, &ty), 5) << leg;
    EXPECT_LT(std::hypot(tx - x, ty - y), 20.0f) << leg << " within the patrol's circle";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The Ridge Gun's loop (sp_test_ridge_loop): m02's bastion, given a plan, fires on the supply
// truck until it is destroyed, waits 2 s and starts its plan again; the next destroy-target step
// finds its target already out of action and ends at once, so the plan loops every 2 s (and a
// frame or so).
TEST(PlayBehaviors, TheRidgeGunFiresOnTheTruckThenLoopsItsPlan) {
    tavrin::test::PlayRun run("ridge-loop");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr const char* kLooping = "Ridge Gun: looping this plan back to start";
    const Reader heard = tavrin::test::ListenToMission(run, "sp_test_ridge_loop", [&](const Reader& h) { return h.Count(kLooping) >= 3; }, 120,
                                      {"--frames", "3000"});
    const std::string all = heard.All();
    run.ReadTrace();
    const std::uint32_t gun = run.ObjectID("Ridge Gun");
    ASSERT_EQ(heard.Count(kLooping), 3u) << all;
    // A destroy-target step from each restart (the plan's first assignment comes at the load).
    EXPECT_GE(Appended(heard, kVehicleDestroyTargetType, static_cast<std::int32_t>(gun)), 3u) << all;
    // The first loop comes once the truck is down and the wait has run; the next ones 2 s apart.
    const std::vector<tavrin::test::Json> truck = run.Object("Supply Truck");
    ASSERT_FALSE(truck.empty());
    EXPECT_TRUE(truck.back()["dead"].get<bool>()) << truck.back().dump();
    float downAt = -1.0f;
    for (const tavrin::test::Json& line : truck)
        if (downAt < 0.0f && line["dead"].get<bool>()) downAt = line["t"].get<float>();
    const float first = heard.TextTimes()[static_cast<std::size_t>(heard.Find(kLooping))];
    EXPECT_GT(first, downAt + 1.0f) << all;
    EXPECT_LT(first, downAt + 3.5f) << all;
    EXPECT_NEAR(heard.TextTimes()[static_cast<std::size_t>(heard.Find(kLooping, 2))] - first, 4.0f, 0.2f) << all;
    EXPECT_FALSE(run.Messages("kMsgID_Gunshot").empty());
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The automatic regroup (data/input/wingmen_walk_off.txt on sp_test_wingmen): the player sends
// a mate off west as Bravo, then walks after him and stands beside him; once Bravo is within
// 7 m of Alpha and 20 s have gone since the split, the platoon calls Bravo back by itself: no
// regroup order goes out, yet the player is told "Bravo: Regrouping", Bravo takes the regroup
// step and his mate goes back to Alpha.
TEST(PlayBehaviors, ABravoRejoinedAfterTwentySecondsIsCalledBackWithoutAnOrder) {
    tavrin::test::PlayRun run("auto-regroup");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/wingmen_walk_off.txt";
    constexpr const char* kMerging = "== Merging player platoon ==";
    // The split comes at 1 s, the call at 21 s; half a second more shows the move back.
    const Reader heard = tavrin::test::ListenToMission(run, "sp_test_wingmen", [&](const Reader& h) { return h.Time() > 22.0f; }, 150,
                                      {"--frames", "1800", "--input-script", script});
    const std::string all = heard.All();
    run.ReadTrace();
    ASSERT_EQ(heard.Count("Advance command initiated"), 1u) << all;
    ASSERT_EQ(heard.Count(kMerging), 1u) << all;
    EXPECT_TRUE(run.Messages("kMsgID_OrderRegroup").empty()) << "nobody ordered it";
    const std::vector<tavrin::test::Json> chats = run.Messages("kMsgID_LocalTextChat");
    std::vector<std::string> said;
    for (const tavrin::test::Json& chat : chats) said.push_back(chat["p"][2].get<std::string>());
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Bravo: Advancing");
    EXPECT_EQ(said[1], "Bravo: Regrouping");
    EXPECT_EQ(Appended(heard, kTeamRegroupType), 1u) << all;
    // The call comes 20 s after the split (the tap at frame 60), not when the player gets there
    // (his walk ends at 18.3 s).
    const std::vector<tavrin::test::Json> changes = run.Messages("kMsgID_HumanChangeTeams");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1]["p"][3], 0) << "back into Alpha";
    const float at = heard.TextTimes()[static_cast<std::size_t>(heard.Find(kMerging))];
    EXPECT_NEAR(at - changes[0]["t"].get<float>(), 20.0f, 0.2f) << all;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// Two weak teams merged (sp_test_weak_teams): the gate platoon, two fire teams of three, assaults
// the pumps; as it advances the script kills the Sentry and the Radio of the gate team and the
// Guard and the Pumpman of the pump guard, which leaves it a third of its attackers, so it pulls
// back and merges: each team has one of its three standing, the first (the gate team) is
// reinforced, and the pump guard's Valve takes the place of the gate team's first dead, the Sentry.
TEST(PlayBehaviors, AnAssaultBledToAThirdPullsBackAndMergesItsTwoWeakTeams) {
    tavrin::test::PlayRun run("weak-teams");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr const char* kMerging = "Merging teams: reinforced = ";
    const Reader heard = tavrin::test::ListenToMission(run, "sp_test_weak_teams", [&](const Reader& h) {
        return h.Count(kMerging) >= 1 || h.Time() > 60.0f;
    }, 200, {"--frames", "4200"});
    const std::string all = heard.All();
    run.ReadTrace();
    ASSERT_EQ(heard.Count(kMerging), 1u) << all;
    const std::vector<tavrin::test::Json> swaps = run.Messages("kMsgID_SwapTeamMembers");
    ASSERT_EQ(swaps.size(), 1u);
    // The four fall at 25 s, as it advances; the pull-back and the merge follow at once.
    const std::vector<tavrin::test::Json> killed = run.Messages("kMsgID_HumanKilled");
    ASSERT_EQ(killed.size(), 4u);
    for (const tavrin::test::Json& kill : killed) EXPECT_LE(kill["f"].get<int>(), swaps[0]["f"].get<int>());
    EXPECT_LE(swaps[0]["f"].get<int>() - killed.back()["f"].get<int>(), 2);
    EXPECT_EQ(swaps[0]["p"][4].get<std::uint32_t>(), run.ObjectID("Valve")) << swaps[0].dump();
    EXPECT_EQ(swaps[0]["p"][5].get<std::uint32_t>(), run.ObjectID("Sentry")) << swaps[0].dump();
    EXPECT_NE(swaps[0]["p"][2], swaps[0]["p"][3]) << "from the pump guard into the gate team";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The captive (sp_test_captive, data/input/hostage_walk.txt): the script makes the gate team
// captives at the start; they stand unarmed, marked as no target, with nobody guarding them. The
// player, alone (a captive follows whoever touches him first), walks toward the Sentry and runs
// into the Radio beyond him, who takes up following him; the Sentry, untouched, stays put.
TEST(PlayBehaviors, TheCaptiveTouchedByThePlayerFollowsHim) {
    tavrin::test::PlayRun run("captive");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/hostage_walk.txt";
    constexpr const char* kFollowing = "Radio: i'm right behind _Ora Vane";
    const Reader heard = tavrin::test::ListenToMission(run, "sp_test_captive", [&](const Reader& h) {
        return h.Count(kFollowing) >= 1 || h.Time() > 30.0f;
    }, 150, {"--frames", "2400", "--input-script", script});
    const std::string all = heard.All();
    run.ReadTrace();
    EXPECT_EQ(heard.Count("Sentry: beginning captive behavior"), 1u) << all;
    EXPECT_EQ(heard.Count("Radio: beginning captive behavior"), 1u) << all;
    ASSERT_EQ(heard.Count(kFollowing), 1u) << all;
    EXPECT_EQ(heard.Count("Sentry: i'm right behind "), 0u) << all;
    std::size_t captives = 0;
    for (const Bytes& r : heard.StackChanges()) captives += Record::S32(r, 20) == kCaptiveType;
    EXPECT_GE(captives, 2u) << all;
    // Both are marked as no target at the start.
    std::size_t marked = 0;
    for (const tavrin::test::Json& m : run.Messages("kMsgID_ControllerIsInvalidTarget"))
        marked += m["p"][1].get<bool>();
    EXPECT_GE(marked, 2u);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The gun and the truck (sp_test_gun_truck, data/input/m01_gun_order.txt): the player orders a
// squad mate onto the yard's mounted gun, which faces the militia's parked truck 18 m off. No
// order names the truck: once on the gun the mate, covering, finds the enemy vehicle in his gun's
// reach and attacks it with the gun; his bursts strike it until it is destroyed, and the attack
// ends there.
void TheGunnerAttacksTheTruck(const char* runName, const char* mission) {
    tavrin::test::PlayRun run(runName);
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.Program().UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceAtScriptStart});
    constexpr const char* kEnded = ": ending AttackVehicle, Vehicle is neutralized";
    // A second past the attack's end, for the truck's once-a-second line.
    const Reader heard = tavrin::test::ListenToMission(run, mission, [&](const Reader& h) {
        const long ended = h.Find(kEnded);
        return (ended >= 0 && h.Time() > h.TextTimes()[static_cast<std::size_t>(ended)] + 1.1f) || h.Time() > 20.0f;
    }, 150, {"--frames", "1500", "--input-script", tavrin::test::SourceDir() + "/data/input/m01_gun_order.txt"});
    const std::string all = heard.All();
    run.ReadTrace();
    const std::uint32_t truck = run.ObjectID("Pump Truck");
    ASSERT_EQ(run.Messages("kMsgID_OrderUseObject").size(), 1u) << all;
    EXPECT_TRUE(run.Messages("kMsgID_OrderAttackVehicle").empty()) << "nobody ordered the attack";
    const std::vector<tavrin::test::Json> manned = run.Messages("kMsgID_ManStationaryGun");
    ASSERT_EQ(manned.size(), 1u) << all;
    const std::uint32_t gunner = manned[0]["p"][0].get<std::uint32_t>();
    const std::uint32_t gun = manned[0]["p"][1].get<std::uint32_t>();
    EXPECT_NE(gunner, run.ObjectID(tavrin::test::m01::kPlayer));
    // His own lines: the attack begins from his covering, with the gun, and ends on the wreck.
    std::string name;
    for (const char* mate : {"_Bram Holt", "_Tova Irre"})
        if (run.ObjectID(mate) == gunner) name = mate;
    ASSERT_FALSE(name.empty());
    long step = heard.Find(name + ": covering location");
    ASSERT_GE(step, 0) << all;
    for (const char* next : {": initializing AttackVehicle",
                             ": i'm going to mow it down with my stationary machine gun! Maybe... if it works...", kEnded}) {
        const long found = heard.Find(name + next);
        EXPECT_GT(found, step) << next << "\n" << all;
        step = std::max(step, found);
    }
    std::size_t attacks = 0;
    for (const Bytes& r : heard.StackChanges())
        attacks += Record::S32(r, 20) == kAttackVehicleType && Record::S32(r, 8) == static_cast<std::int32_t>(gunner);
    EXPECT_GE(attacks, 1u) << all;
    // The gun's rounds strike the truck, which is destroyed.
    std::size_t shots = 0, hits = 0;
    for (const tavrin::test::Json& shot : run.Messages("kMsgID_Gunshot")) shots += shot["p"][0].get<std::uint32_t>() == gun;
    for (const tavrin::test::Json& hit : run.Messages("kMsgID_GunshotHitController"))
        hits += hit["p"][0].get<std::uint32_t>() == gun && hit["p"][3].get<std::uint32_t>() == truck;
    EXPECT_GE(shots, 3u);
    EXPECT_GE(hits * 10, shots * 9) << "nearly every round strikes it";
    const std::vector<tavrin::test::Json> lines = run.Object("Pump Truck");
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.back()["dead"].get<bool>()) << lines.back().dump();
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

TEST(PlayBehaviors, TheSquadMateOnTheGunFiresOnTheEnemyTruckByHimself) {
    TheGunnerAttacksTheTruck("gun-truck", "sp_test_gun_truck");
}

// The same with the gun standing 20 degrees off the truck (sp_test_gun_truck_turned): his body
// stays square to the mount, but he faces where he turns the gun, and turns it onto the truck.
TEST(PlayBehaviors, TheGunnerTurnsHisGunOffItsMountsLineOntoTheTruck) {
    TheGunnerAttacksTheTruck("gun-truck-turned", "sp_test_gun_truck_turned");
}

// The laze drill (data/input/laze_hut_order.txt): the player, put west of the hut at load,
// orders Laze Target at the point beyond him; heard until `done`, the trace read.
template <typename Done>
Reader PlayLazeDrill(tavrin::test::PlayRun& run, const char* mission, Done&& done) {
    run.Program().UseSourceDataWithLoadLines({"teleport 0 3 0"});
    Reader heard = tavrin::test::ListenToMission(
        run, mission, std::forward<Done>(done), 150,
        {"--input-script", tavrin::test::SourceDir() + "/data/input/laze_hut_order.txt"});
    run.ReadTrace();
    return heard;
}

// The sapper's lines in order: the laze, the search for a line (his beam test found the hut),
// his being there, and the laze's own "there" after the search; `there` is where he found it.
void SapperFoundALine(const Reader& heard, const std::string& sapper, long& there) {
    const std::string all = heard.All();
    const long lazing = heard.Find(sapper + ": initializing LazeTarget");
    ASSERT_GE(lazing, 0) << all;
    const long searching = heard.Find(sapper + ": initializing AcquireLOS");
    ASSERT_GT(searching, lazing) << "he never came to face the point\n" << all;
    there = heard.Find(sapper + ": i must be there, eh?");
    ASSERT_GT(there, searching) << all;
    ASSERT_GT(heard.Find(sapper + ": i must be there, eh?", 1), there) << "the laze's own, after the search\n" << all;
}

// The sapper's designator's trigger is held from the time given on: his last use of it pulls it.
void ExpectBeamHeldFrom(const tavrin::test::PlayRun& run, std::int32_t id, float foundAt, const std::string& all) {
    const std::vector<tavrin::test::Json> uses = run.Messages("kMsgID_UseItem");
    const tavrin::test::Json* lastUse = nullptr;
    for (const tavrin::test::Json& use : uses)
        if (use["p"][0].get<std::int32_t>() == id) lastUse = &use;
    ASSERT_NE(lastUse, nullptr) << all;
    EXPECT_TRUE((*lastUse)["p"][1].get<bool>()) << lastUse->dump();
    EXPECT_GE((*lastUse)["t"].get<float>(), foundAt) << lastUse->dump();
}

// The laze drill (sp_test_laze_hut): the sapper stands east of the hut, which hides the point
// from him. His designator's line blocked, he looks for a line of fire: he steps aside, out of
// the hut's shadow, and once there (the line now passing north of the hut) holds his beam on
// the point.
TEST(PlayBehaviors, TheSapperBehindTheHutStepsAsideForALineToTheLazePoint) {
    constexpr float kPoint[] = {-14.0f, 0.0f};
    tavrin::test::PlayRun run("laze-hut");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Reader heard = PlayLazeDrill(run, "sp_test_laze_hut", [&](const Reader& h) { return h.Time() > 8.0f; });
    const std::string all = heard.All();
    const std::vector<tavrin::test::Json> orders = run.Messages("kMsgID_OrderLaze");
    ASSERT_EQ(orders.size(), 1u) << all;
    EXPECT_EQ(orders[0]["p"][1], tavrin::test::Json::parse("[-14, 0, 0]"));
    const std::string sapper = "_Bram Holt";
    const std::int32_t id = static_cast<std::int32_t>(run.ObjectID(sapper));
    // His walk is within the search for a line.
    long there = -1;
    ASSERT_NO_FATAL_FAILURE(SapperFoundALine(heard, sapper, there));
    EXPECT_LT(heard.Find(": AcquireLOS has taken too much time"), 0) << all;
    std::size_t searches = 0, walks = 0;
    for (const Bytes& r : heard.StackChanges()) {
        if (Record::S32(r, 8) != id) continue;
        searches += Record::S32(r, 20) == kAcquireLOSType;
        walks += Record::S32(r, 20) == kLocationType && searches > 0;
    }
    EXPECT_GE(searches, 1u) << all;
    EXPECT_GE(walks, 1u) << "his walk aside" << all;
    // He stands elsewhere now, where the line to the point passes north of the hut (its north wall
    // at y = 2 from x = 4 to 8).
    const std::vector<tavrin::test::Json> lines = run.Object(sapper);
    ASSERT_GE(lines.size(), 2u);
    const tavrin::test::Json& start = lines.front()["pos"];
    const tavrin::test::Json& end = lines.back()["pos"];
    const float x = end[0].get<float>(), y = end[1].get<float>();
    EXPECT_GT(std::hypot(x - start[0].get<float>(), y - start[1].get<float>()), 1.5f) << end.dump();
    const float atWall = kPoint[1] + (y - kPoint[1]) * (4.0f - kPoint[0]) / (x - kPoint[0]);
    EXPECT_GT(atWall, 2.2f) << end.dump();
    // And his designator's trigger is held from then on.
    ExpectBeamHeldFrom(run, id, heard.TextTimes()[static_cast<std::size_t>(there)], all);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The laze drill with the squad inserted facing 3.55 (sp_test_laze_hut_turned): the point lies
// some 20 degrees off the sapper's facing, inside the cone his standing body keeps without
// turning. He turns his body in place to his look, tests his beam (which waits on his facing),
// finds the hut in the way, steps aside and lazes as in the drill facing west.
TEST(PlayBehaviors, TheSapperFacingOffThePointTurnsToItAndLazes) {
    tavrin::test::PlayRun run("laze-hut-turned");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string sapper = "_Bram Holt";
    const Reader heard = PlayLazeDrill(run, "sp_test_laze_hut_turned", [&](const Reader& h) {
        const long back = h.Find(sapper + ": i must be there, eh?", 1);
        return (back >= 0 && h.Time() > h.TextTimes()[static_cast<std::size_t>(back)] + 1.0f) || h.Time() > 12.0f;
    });
    const std::string all = heard.All();
    ASSERT_EQ(run.Messages("kMsgID_OrderLaze").size(), 1u) << all;
    const std::int32_t id = static_cast<std::int32_t>(run.ObjectID(sapper));
    long there = -1;
    ASSERT_NO_FATAL_FAILURE(SapperFoundALine(heard, sapper, there));
    ExpectBeamHeldFrom(run, id, heard.TextTimes()[static_cast<std::size_t>(there)], all);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
