// A unit added to a mission moves nobody else's draws: m01 (its copy without the night's cover,
// whose fight starts in the first seconds) and that copy with one more militia soldier far from
// the fight (both written by the mission tool), both on seed 1, give every soldier of m01 the
// same first 300 frames: the same shots at the same frames, and his places within a
// centimetre. The new soldier stands beyond everyone's sight, so nobody sees or hears him, and
// he sees nobody; yet he is made among m01's soldiers, so every soldier made after him has
// another object number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kPlusOneMission = "sp_test_m01_plus_one";
constexpr int kFrames = 300;

// Each soldier's name by his object id, from the once-a-second lines.
std::map<std::uint32_t, std::string> SoldierNames(const PlayRun& run) {
    std::map<std::uint32_t, std::string> names;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "human") names[line["id"].get<std::uint32_t>()] = line["name"];
    return names;
}

// Each soldier's shots by name: the frames he fired at.
std::map<std::string, std::vector<int>> ShotsByName(const PlayRun& run) {
    const std::map<std::uint32_t, std::string> names = SoldierNames(run);
    std::map<std::string, std::vector<int>> shots;
    for (const Json& line : run.Messages("kMsgID_Gunshot")) {
        const auto name = names.find(line["p"][0].get<std::uint32_t>());
        if (name != names.end()) shots[name->second].push_back(line["f"].get<int>());
    }
    return shots;
}

// Each soldier's places by name and frame.
std::map<std::pair<std::string, int>, Json> PlacesByName(const PlayRun& run) {
    std::map<std::pair<std::string, int>, Json> places;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "human") places[{line["name"], line["f"].get<int>()}] = line["pos"];
    return places;
}

TEST(PlayGrowth, AUnitAddedFarFromTheFightMovesNoOtherSoldiersDecisions) {
    PlayRun original("growth-m01");
    PlayRun grown("growth-plus-one");
    if (!original.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(tavrin::test::SourceDir()) / "data" /
                                        (std::string(kPlusOneMission) + ".mis")))
        << kPlusOneMission << " is missing: the mission tool writes it (tools/missionmake)";
    ASSERT_EQ(original.Play(tavrin::test::m01::kSeenInsertionMission, kFrames, "", {"--seed", "1"}), 0)
        << original.Program().StandardError();
    ASSERT_EQ(grown.Play(kPlusOneMission, kFrames, "", {"--seed", "1"}), 0) << grown.Program().StandardError();

    const std::map<std::uint32_t, std::string> names = SoldierNames(original);
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(SoldierNames(grown).size(), names.size() + 1) << "the copy has one soldier more";
    const auto originalShots = ShotsByName(original);
    const auto grownShots = ShotsByName(grown);
    const auto originalPlaces = PlacesByName(original);
    const auto grownPlaces = PlacesByName(grown);
    ASSERT_FALSE(originalShots.empty()) << "the fight of the first seconds";
    for (const auto& [id, name] : names) {
        const auto shots = originalShots.find(name);
        const auto again = grownShots.find(name);
        EXPECT_EQ(again == grownShots.end() ? std::vector<int>{} : again->second,
                  shots == originalShots.end() ? std::vector<int>{} : shots->second)
            << name << " fires at the same frames";
        for (int frame = 60; frame <= kFrames; frame += 60) {
            const auto place = originalPlaces.find({name, frame});
            const auto placeAgain = grownPlaces.find({name, frame});
            ASSERT_NE(place, originalPlaces.end()) << name << " at frame " << frame;
            ASSERT_NE(placeAgain, grownPlaces.end()) << name << " at frame " << frame;
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(placeAgain->second[axis].get<double>(), place->second[axis].get<double>(), 0.01)
                    << name << " at frame " << frame;
        }
    }
}

}  // namespace
