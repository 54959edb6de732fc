// Behaviours that only particular orders and plans start, in the running game, heard through the
// debugging tool: the platoon seek's patrol round the hunted truck, and a gun's plan of a
// destroy-target step and a restart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTextRecord = 5;
constexpr std::uint32_t kStackChange = 1;
constexpr std::int32_t kPushBack = 2;
constexpr std::int32_t kTeamLocationType = 27;
constexpr std::int32_t kTeamPatrolZoneType = 30;
constexpr std::int32_t kVehicleDestroyTargetType = 20;

// The tool's texts (with their game times) and stack changes, in the order heard.
struct Heard {
    std::vector<std::string> texts;
    std::vector<float> times;
    std::vector<Bytes> stacks;
    float time = -1.0f;  // the game time of the last record

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos;
        return n;
    }
    // The index of the n-th text (from 0) holding the part; -1 when none.
    long Find(const std::string& part, std::size_t n = 0) const {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos && n-- == 0) return static_cast<long>(i);
        return -1;
    }
    // Behaviours of the type pushed at the back of a stack (of that owner, or of any).
    std::size_t Appended(std::int32_t type, std::int32_t owner = -1) const {
        std::size_t n = 0;
        for (const Bytes& r : stacks)
            n += Record::S32(r, 16) == kPushBack && Record::S32(r, 20) == type && (owner < 0 || Record::S32(r, 8) == owner);
        return n;
    }
    std::string All() const {
        std::string all;
        for (std::size_t i = 0; i < texts.size(); ++i) all += std::to_string(times[i]) + " " + texts[i] + "\n";
        return all;
    }
    void Take(const std::string& line) {
        if (line.rfind("XKVV!", 0) != 0) return;
        const Bytes record = Record::Unescape(line);
        if (record.size() < 8) return;
        time = Record::Float(record, 0);
        const std::uint32_t type = Record::U32(record, 4);
        if (type == kTextRecord && record.size() > 12) {
            texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                               strnlen(reinterpret_cast<const char*>(record.data() + 12), record.size() - 12));
            times.push_back(time);
        }
        if (type == kStackChange && record.size() >= 24) stacks.push_back(record);
    }
};

// Plays the mission (seed 24301, the options given before it) with the tool listening until
// done() holds or the seconds have passed.
template <typename Done>
Heard PlayListening(tavrin::test::PlayRun& run, const char* mission, Done done, int seconds,
                    const std::vector<std::string>& extra = {}) {
    Heard heard;
    std::vector<std::string> args = {"--seed", "24301"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("-mission");
    args.push_back(mission);
    tavrin::test::PlayListening(run, args, [&](const std::string& line) {
        heard.Take(line);
        return done(heard);
    }, seconds);
    return heard;
}

// The player's roster as the game builds it for m01 (his company, platoon and three fire teams),
// without his two squad mates.
constexpr const char* kPlayerAloneRoster = R"(<TOEFile>
	<VersionNumber>2.000000</VersionNumber>
	<Company VeskId = "1" ScriptId = "0" Name = "_Company" Allied = "Allied">
		<Platoon VeskId = "2" ScriptId = "0" Name = "_Platoon">
			<Team VeskId = "3" ScriptId = "0" Name = "_Alpha">
				<Actor VeskId = "6" ScriptId = "0" Name = "_Ora Vane" CharacterGameSetFile = "rifleman_vane.cgs" CharacterModelSetFile = "player_woods.cms" WeaponSetFile = "player_rifleman.wsf" Owner = "0"/>
			</Team>
			<Team VeskId = "4" ScriptId = "0" Name = "_Bravo"/>
			<Team VeskId = "5" ScriptId = "0" Name = "_Charlie"/>
		</Platoon>
	</Company>
</TOEFile>
)";

// The seek alone (sp_test_platoon_seek): the gate platoon's one team is sent to the parked truck
// (-14, -16), some 37 m from the pumps, with the patrol round it behind the move; the team gets
// there, beside it (the truck's own place is no place to stand), and the patrol runs, sending its
// leader on within the circle of 20 m round that place. So
// that no fight holds the team, the player comes alone and is put some 200 m off the yard.
TEST(PlayBehaviors, TheSeekingTeamPatrolsRoundTheTruckOnceItIsThere) {
    constexpr float kTruck[] = {-14.0f, -15.645f};
    tavrin::test::PlayRun run("platoon-seek");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.Program().UseSourceDataWithLoadLines({"teleport 150 150 0"});
    std::ofstream(run.Program().Root() / "data-overlay" / "player_alone.toe") << kPlayerAloneRoster;
    constexpr const char* kSending = ": sending leader from ";
    const Heard heard = PlayListening(run, "sp_test_platoon_seek", [&](const Heard& h) {
        return h.Count(kSending) >= 1 || h.time > 90.0f;
    }, 150, {"-toe", "player_alone.toe"});
    const std::string all = heard.All();
    ASSERT_EQ(heard.Count("PlatoonSeekBehavior: Probing target"), 1u) << all;
    EXPECT_GE(heard.Appended(kTeamLocationType), 1u) << all;
    EXPECT_GE(heard.Appended(kTeamPatrolZoneType), 1u) << all;
    // The team stands beside the truck, not in it, and then the patrol sends its leader on.
    const long there = heard.Find("fire team Gate in position: <");
    ASSERT_GE(there, 0) << all;
    const std::string& at = heard.texts[static_cast<std::size_t>(there)];
    float x = 0.0f, y = 0.0f;
    ASSERT_EQ(std::sscanf(at.c_str() + at.find('<') + 1, "%f, %f", &x, &y), 2) << at;
    const float fromTruck = std::hypot(x - kTruck[0], y - kTruck[1]);
    EXPECT_GT(fromTruck, 2.0f) << at;
    EXPECT_LT(fromTruck, 6.0f) << at;
    const long moved = heard.Find("TeamPatrolZoneBehavior: time to move");
    ASSERT_GT(moved, there) << all;
    const long sent = heard.Find(kSending);
    ASSERT_GT(sent, there) << all;
    const std::string& leg = heard.texts[static_cast<std::size_t>(sent)];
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
    const Heard heard = PlayListening(run, "sp_test_ridge_loop", [&](const Heard& h) { return h.Count(kLooping) >= 3; }, 120,
                                      {"--frames", "3000"});
    const std::string all = heard.All();
    run.ReadTrace();
    const std::uint32_t gun = run.ObjectID("Ridge Gun");
    ASSERT_EQ(heard.Count(kLooping), 3u) << all;
    // A destroy-target step from each restart (the plan's first assignment comes at the load).
    EXPECT_GE(heard.Appended(kVehicleDestroyTargetType, static_cast<std::int32_t>(gun)), 3u) << all;
    // The first loop comes once the truck is down and the wait has run; the next ones 2 s apart.
    const std::vector<tavrin::test::Json> truck = run.Object("Supply Truck");
    ASSERT_FALSE(truck.empty());
    EXPECT_TRUE(truck.back()["dead"].get<bool>()) << truck.back().dump();
    float downAt = -1.0f;
    for (const tavrin::test::Json& line : truck)
        if (downAt < 0.0f && line["dead"].get<bool>()) downAt = line["t"].get<float>();
    const float first = heard.times[static_cast<std::size_t>(heard.Find(kLooping))];
    EXPECT_GT(first, downAt + 1.0f) << all;
    EXPECT_LT(first, downAt + 3.5f) << all;
    EXPECT_NEAR(heard.times[static_cast<std::size_t>(heard.Find(kLooping, 2))] - first, 4.0f, 0.2f) << all;
    EXPECT_FALSE(run.Messages("kMsgID_Gunshot").empty());
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
