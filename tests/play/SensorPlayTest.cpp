// The watch sensor in the running game, heard through the debugging tool: in the sensor drill
// (the gate walk without its script, the player carrying a watch sensor in his fourth slot, the
// hut standing between the squad and every point of the gate team's round) the player sets the
// sensor down where he stands (data/input/m01_place.txt). The sensor notices the gate team
// through the hut's walls and tells the squad of it: his mates' threat status names the gate
// soldiers, where the same frames without the sensor name none of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kSensorMission = "sp_test_sensor_hut";
constexpr const char* kMates[] = {"_Bram Holt", "_Tova Irre"};
constexpr const char* kGate[] = {"Sentry", "Radio"};
constexpr std::uint32_t kThreatStatus = 14;
constexpr int kClassExplosive = 54;
// The watch sensor's hand-held item in the data tables (the item files by name: shard grenade,
// smoke canister, target designator, timed charge, watch sensor).
constexpr int kWatchSensorIndex = 4;

// Plays the drill's frames with the placing pad script or none: every record the tool heard;
// the trace read.
std::vector<Bytes> PlayListening(PlayRun& run, bool place) {
    std::vector<std::string> args = {"--frames", "480", "--seed", "1"};
    if (place) {
        args.push_back("--input-script");
        args.push_back((std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "m01_place.txt").string());
    }
    args.push_back("-mission");
    args.push_back(kSensorMission);
    std::vector<Bytes> records;
    tavrin::test::PlayListening(run, args, [&](const std::string& line) {
        if (line.rfind("XKVV!", 0) == 0) records.push_back(Record::Unescape(line));
        return false;
    });
    run.ReadTrace();
    return records;
}

// The mates whose threat status named a gate soldier.
std::set<std::uint32_t> MatesWarnedOfTheGate(PlayRun& run, const std::vector<Bytes>& records) {
    std::set<std::uint32_t> mates, gate, warned;
    for (const char* name : kMates) mates.insert(run.ObjectID(name));
    for (const char* name : kGate) gate.insert(run.ObjectID(name));
    for (const Bytes& r : records) {
        if (r.size() != 64u || Record::U32(r, 4) != kThreatStatus) continue;
        const std::uint32_t who = Record::U32(r, 8);
        for (std::size_t i = 0; i < 6; ++i)
            if (mates.count(who) && gate.count(Record::U32(r, 12 + 4 * i))) warned.insert(who);
    }
    return warned;
}

TEST(PlaySensor, TheSquadHearsOfTheGateTeamBehindTheHutOnlyFromItsSensor) {
    PlayRun quiet("sensor-none");
    if (!quiet.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::vector<Bytes> unwarned = PlayListening(quiet, false);
    ASSERT_TRUE(quiet.TraceIsValid());
    EXPECT_TRUE(MatesWarnedOfTheGate(quiet, unwarned).empty()) << "the hut hides the gate team from the squad";

    PlayRun run("sensor-placed");
    const std::vector<Bytes> records = PlayListening(run, true);
    ASSERT_TRUE(run.TraceIsValid());
    const std::uint32_t player = run.ObjectID(tavrin::test::m01::kPlayer);
    ASSERT_NE(player, 0xFFFFFFFFu) << run.Program().StandardError();
    std::vector<Json> made;
    for (const Json& create : run.Messages("kMsgID_CreateGameObject"))
        if (create["p"][0].get<int>() == kClassExplosive) made.push_back(create);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]["p"][3]["p"][1].get<int>(), kWatchSensorIndex);
    EXPECT_EQ(made[0]["p"][3]["p"][5].get<std::uint32_t>(), player);
    EXPECT_FALSE(MatesWarnedOfTheGate(run, records).empty()) << "the sensor tells the squad of the gate team";
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

}  // namespace
