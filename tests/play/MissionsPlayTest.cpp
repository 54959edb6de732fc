// Every mission of data/ played for ten seconds: it loads, reaches the running Action phase,
// and neither asserts, nor fails fatally, nor names a part that did not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::PlayRun;

// The missions that cannot get that far today, with why.
struct KnownFailure {
    const char* mission;
    const char* reason;
};
constexpr KnownFailure kKnownFailures[] = {
    {"coop_mission_signal_hill", "its map orlan_quarry does not exist yet (the sample-missions-look-and-play issue)"},
    {"m02_quarry_road", "its map orlan_quarry does not exist yet (the sample-missions-look-and-play issue)"},
    {"qm_ridge_relay", "its map orlan_quarry does not exist yet (the sample-missions-look-and-play issue)"},
};

// The missions of the source tree's data/ as the build found it (the list is made when the
// tests are listed, before the runs' environment exists).
std::vector<std::string> SampleMissions() {
    std::vector<std::string> missions;
    for (const auto& entry : std::filesystem::directory_iterator(TAVRIN_PLAY_DATA_DIR))
        if (entry.path().extension() == ".mis") missions.push_back(entry.path().stem().string());
    std::sort(missions.begin(), missions.end());
    return missions;
}

class PlayEveryMission : public testing::TestWithParam<std::string> {};

TEST_P(PlayEveryMission, ReachesTheRunningStateAndPlaysTenSeconds) {
    const std::string mission = GetParam();
    PlayRun run("mission-" + mission);
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play(mission, 600);
    const std::string log = run.Program().Log(), errors = run.Program().StandardError();
    for (const KnownFailure& known : kKnownFailures) {
        if (mission == known.mission && !run.ReachedRunningAction()) GTEST_SKIP() << "known failure: " << known.reason;
    }
    EXPECT_EQ(status, 0) << errors;
    EXPECT_TRUE(run.TraceIsValid());
    EXPECT_TRUE(run.ReachedRunningAction()) << log;
    EXPECT_EQ(run.Lines().back()["f"].get<int>(), 600) << "it plays to its last frame";
    EXPECT_EQ(errors.find("Assertion Failed"), std::string::npos) << errors;
    EXPECT_EQ(log.find("Fatal Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("did not load"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(SampleData, PlayEveryMission, testing::ValuesIn(SampleMissions()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
