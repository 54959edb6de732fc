// The soldiers' alertness in the running game: once a squad mate meets the militia his level
// goes up and stays there while the fight lasts. The platoon's supervision and the soldier's
// own awareness both set it; they must agree, so that each change is logged once and never
// undone in the next frame.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::PlayRun;

// Each soldier's logged alert changes ("Name: alert level a -> b"), in order, as "a>b".
std::map<std::string, std::vector<std::string>> AlertChanges(const std::string& log) {
    static const std::string kMark = ": alert level ";
    std::map<std::string, std::vector<std::string>> changes;
    std::istringstream in(log);
    for (std::string text; std::getline(in, text);) {
        const std::size_t at = text.find(kMark);
        if (at == std::string::npos || at == 0 || text.size() != at + kMark.size() + 6) continue;
        const std::string levels = text.substr(at + kMark.size());
        if (levels.compare(1, 4, " -> ") != 0) continue;
        changes[text.substr(0, at)].push_back(levels.substr(0, 1) + ">" + levels.substr(5, 1));
    }
    return changes;
}

struct AlertCase {
    const char* mission;
    const char* seed;
    int frames;
    bool mateRises;  // the fight reaches the player's squad mates
};

void PrintTo(const AlertCase& c, std::ostream* out) { *out << c.mission << " seed " << c.seed; }

class PlaySquadAlert : public ::testing::TestWithParam<AlertCase> {};

// The squad without the pump guard beside it and the seen insertion's fight the gate team from
// their first seconds; in a minute of m01 the reserve is called to the fight and stands down
// after it.
TEST_P(PlaySquadAlert, EachSoldiersAlertLevelChangesOnceAndHoldsThroughTheFight) {
    const AlertCase& c = GetParam();
    PlayRun run(std::string("squad-alert-") + c.mission + "-" + c.seed);
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(c.mission, c.frames, "", {"--seed", c.seed}), 0) << run.Program().StandardError();
    const auto changes = AlertChanges(run.Program().Log());
    bool raised = false;
    for (const auto& [soldier, list] : changes) {
        SCOPED_TRACE(soldier);
        for (const std::string& change : list) raised = raised || change == "2>3";
        // A rise, and at most one calm-down after a fight's cool-down and a new rise.
        EXPECT_LE(list.size(), 3u) << list.front() << " then " << list.back() << ", " << list.size() << " changes";
        std::size_t flips = 0;
        for (std::size_t i = 2; i < list.size(); ++i) flips += list[i - 2] == "2>3" && list[i - 1] == "3>2" && list[i] == "2>3";
        EXPECT_EQ(flips, 0u) << "raised, dropped and raised again";
    }
    EXPECT_TRUE(raised) << "a soldier went to combat alertness (the premise)";
    bool mateRaised = false;
    for (const char* mate : kSquadMates) {
        const auto found = changes.find(mate);
        if (found != changes.end())
            for (const std::string& change : found->second) mateRaised = mateRaised || change == "2>3";
    }
    if (c.mateRises) {
        EXPECT_TRUE(mateRaised) << "a squad mate went to combat alertness (the premise)";
    }
}

INSTANTIATE_TEST_SUITE_P(Missions, PlaySquadAlert,
                         ::testing::Values(AlertCase{kNoPumpGuardMission, "1", 1200, true},
                                           AlertCase{kSeenInsertionMission, "1", 900, true},
                                           AlertCase{kSeenInsertionMission, "2", 900, true},
                                           AlertCase{kMission, "1", 3600, false}, AlertCase{kMission, "2", 3600, false},
                                           AlertCase{kMission, "3", 3600, false}, AlertCase{kMission, "4", 3600, false},
                                           AlertCase{kMission, "5", 3600, false}),
                         [](const ::testing::TestParamInfo<AlertCase>& info) {
                             const std::string mission = info.param.mission;
                             return std::string(mission == kNoPumpGuardMission    ? "NoPumpGuard"
                                                : mission == kSeenInsertionMission ? "SeenInsertion"
                                                                                   : "M01") +
                                    "Seed" + info.param.seed;
                         });

}  // namespace
