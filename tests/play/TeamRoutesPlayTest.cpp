// m01's militia gate team walks its plan "gate watch" in the running game (on the copy of m01
// whose squad starts out of its sight): the debugging tool
// hears it sent to path point 0, 1, 2, then back 1, 0 (the path turns back), a route record
// for each leg its leader plans, the legs' goals as they move, and the team in position at
// each point; the sentry walks from his post to the points. The plan's four steps were put at
// the back of the team's script one by one as the mission assigned it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using Record = tavrin::test::DruvoCapture;

struct Heard {
    std::vector<std::string> texts;
    std::vector<std::vector<std::uint8_t>> routes;
    std::size_t locations = 0;
    // Each script's PushBack records (operation 2) by owner: the types pushed, in order.
    std::map<std::uint32_t, std::vector<std::int32_t>> pushedBack;
    std::uint32_t gateOwner = 0;

    std::vector<std::string> With(const std::string& part) const {
        std::vector<std::string> found;
        for (const std::string& text : texts)
            if (text.find(part) != std::string::npos) found.push_back(text);
        return found;
    }
};

TEST(PlayTeamRoutes, TheGateTeamWalksItsPathBackAndForth) {
    tavrin::test::PlayRun run("team-routes");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    Heard heard;
    ASSERT_NE(tavrin::test::PlayListening(run, {"-mission", tavrin::test::m01::kGateWalkMission},
                                          [&](const std::string& line) {
                                              if (line.rfind("XKVV!", 0) != 0) return false;
                                              const std::vector<std::uint8_t> record = Record::Unescape(line);
                                              const std::uint32_t type = Record::U32(record, 4);
                                              if (type == 5 && record.size() > 12) {
                                                  heard.texts.emplace_back(
                                                      reinterpret_cast<const char*>(record.data() + 12),
                                                      strnlen(reinterpret_cast<const char*>(record.data() + 12), 127));
                                                  if (heard.texts.back().rfind("Gate: going to path point ", 0) == 0)
                                                      heard.gateOwner = Record::U32(record, 8);
                                              }
                                              if (type == 1 && record.size() >= 24 && Record::S32(record, 16) == 2)
                                                  heard.pushedBack[Record::U32(record, 8)].push_back(
                                                      Record::S32(record, 20));
                                              if (type == 10) heard.routes.push_back(record);
                                              if (type == 6) ++heard.locations;
                                              return heard.With("Gate: going to path point ").size() >= 6;
                                          },
                                          120),
              -2000)
        << run.Program().StandardError();

    std::string all;
    for (const std::string& text : heard.texts) all += text + "\n";
    const std::vector<std::string> legs = heard.With("Gate: going to path point ");
    ASSERT_GE(legs.size(), 6u) << all;
    // The points stand on the ground (their height is the floor's, a hair above 0).
    const char* const expected[] = {"Gate: going to path point 0: <12, 10, ", "Gate: going to path point 1: <15, 10, ",
                                    "Gate: going to path point 2: <15, 13, ", "Gate: going to path point 1: <15, 10, ",
                                    "Gate: going to path point 0: <12, 10, ", "Gate: going to path point 1: <15, 10, "};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(legs[i].rfind(expected[i], 0), 0u) << legs[i] << "\n" << all;
    EXPECT_GE(heard.With("fire team Gate in position: ").size(), 5u) << all;
    EXPECT_FALSE(heard.routes.empty()) << "the leader plans his legs";
    for (const auto& route : heard.routes) {
        const std::uint32_t code = Record::U32(route, 12);
        EXPECT_TRUE(code == 4 || code == 5) << "code " << code;
    }
    EXPECT_GT(heard.locations, 0u) << "the legs' goals are sent as they move";
    // Alertness, Path, Wait, Restart: a state change, the path, a delay and the restart.
    const std::vector<std::int32_t> plan = {42, 39, 0, 43};
    const std::vector<std::int32_t>& pushed = heard.pushedBack[heard.gateOwner];
    ASSERT_GE(pushed.size(), plan.size()) << "owner " << heard.gateOwner;
    EXPECT_EQ(std::vector<std::int32_t>(pushed.begin(), pushed.begin() + 4), plan);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
