// Every mission of data/ played for ten seconds: it loads, reaches the running Action phase
// with every soldier and vehicle its file names standing on its map, and neither asserts,
// nor fails fatally, nor names a part that did not load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::PlayRun;

// The names of the soldiers and vehicles a mission file places ("<Actor ... Name = "Sentry"").
// A mission played under a game type has none: the game type clears the units and brings
// its own.
std::vector<std::string> UnitNames(const std::string& mission) {
    const std::string text = tavrin::test::ReadFile(std::filesystem::path(TAVRIN_PLAY_DATA_DIR) / (mission + ".mis"));
    std::vector<std::string> names;
    if (text.find("<GTFName></GTFName>") == std::string::npos) return names;
    for (const char* tag : {"<Actor ", "<Vehicle "}) {
        for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
            const std::size_t name = text.find("Name = \"", at);
            const std::size_t end = name == std::string::npos ? name : text.find('"', name + 8);
            if (end != std::string::npos && end < text.find('>', at)) names.push_back(text.substr(name + 8, end - name - 8));
        }
    }
    return names;
}

// The missions of the source tree's data/ as the build found it (the list is made when the
// tests are listed, before the runs' environment exists).
std::vector<std::string> SampleMissions() {
    std::vector<std::string> missions;
    for (const auto& entry : std::filesystem::directory_iterator(TAVRIN_PLAY_DATA_DIR))
        if (entry.path().extension() == ".mis") missions.push_back(entry.path().stem().string());
    std::sort(missions.begin(), missions.end());
    return missions;
}

// The lines but the debug report a team's voice step gives by design when it starts (it
// plays no sound); any other assertion is a fault.
std::string WithoutVoiceStepReports(const std::string& errors) {
    std::istringstream in(errors);
    std::string kept, line;
    while (std::getline(in, line))
        if (!(line.find("TeamFileSteps.cpp(") != std::string::npos && line.find("Assertion Failed: 0") != std::string::npos))
            kept += line + "\n";
    return kept;
}

class PlayEveryMission : public testing::TestWithParam<std::string> {};

TEST_P(PlayEveryMission, ReachesTheRunningStateAndPlaysTenSeconds) {
    const std::string mission = GetParam();
    PlayRun run("mission-" + mission);
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play(mission, 600);
    const std::string log = run.Program().Log(), errors = run.Program().StandardError();
    EXPECT_EQ(status, 0) << errors;
    EXPECT_TRUE(run.TraceIsValid());
    EXPECT_TRUE(run.ReachedRunningAction()) << log;
    EXPECT_EQ(run.Lines().back()["f"].get<int>(), 600) << "it plays to its last frame";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(WithoutVoiceStepReports(errors))) << errors;
    EXPECT_EQ(log.find("Fatal Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("did not load"), std::string::npos) << log;
    EXPECT_EQ(log.find("Could not create"), std::string::npos) << log;
    bool soldier = false;
    for (const tavrin::test::Json& line : run.Lines()) soldier = soldier || (line.contains("obj") && line["obj"] == "human");
    EXPECT_TRUE(soldier) << "the player's soldier at least";
    for (const std::string& unit : UnitNames(mission)) {
        SCOPED_TRACE(unit);
        const std::vector<tavrin::test::Json> lines = run.Object(unit);
        ASSERT_FALSE(lines.empty()) << "the mission's unit is in play";
        EXPECT_GT(lines.back()["pos"][2].get<float>(), -0.5f) << "on the map's ground, not below it: " << lines.back().dump();
    }
}

INSTANTIATE_TEST_SUITE_P(SampleData, PlayEveryMission, testing::ValuesIn(SampleMissions()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
