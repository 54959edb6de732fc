// The squad orders in the running game on the first sample mission's copy whose squad starts
// in the hut, out of the sentries' sight (on m01 itself the squad's fight with the sentries
// takes the advance over and ends the mission): the player turns south and taps the team
// button; the tap's context order, an Advance, goes to his squad. One of
// his two teammates (half of three, never the player) moves from "_Alpha" into the empty
// "_Bravo", Bravo's script takes the advance, the player is told "Bravo: Advancing", the
// teammate walks to the point the player aimed at, and the console's "report" and "aimem"
// show it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::CountOf;
using tavrin::test::Json;
namespace m01 = tavrin::test::m01;

struct Point {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PlaySquadOrders, TheTeamButtonsTapSendsATeammateAdvancingAsBravo) {
    tavrin::test::ConsolePlayRun run("play-squad-orders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path trace = run.Program().RunDir() / "orders-trace.json";
    const std::string script = tavrin::test::SourceDir() + "/data/input/gate_walk_advance.txt";
    ASSERT_TRUE(run.Start({"--trace", trace.string(), "--input-script", script, "-mission", m01::kGateHutMission}))
        << run.Program().StandardError();
    // The tap is played at input frame 200; the trace has the order once it is handled.
    std::string lines;
    for (int i = 0; i < 6000 && CountOf(lines, "\"kMsgID_LocalTextChat\"") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = ReadFile(trace);
    }
    const std::string report = run.Report(true);
    // "aimem" (sent after the report) counts Bravo's three among the behaviours in use.
    const std::string log = run.Program().Log();
    const std::size_t count = log.rfind("Behaviors in use = ");
    // Bravo is given about 15 s of game time (900 frames) to walk out.
    for (int i = 0; i < 6000 && CountOf(lines, "\"f\":1140,") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = ReadFile(trace);
    }
    EXPECT_EQ(run.Stop(), 130);

    std::vector<Json> advances, changes, chats, signals, positions;
    std::istringstream in(lines);
    for (std::string text; std::getline(in, text);) {
        const Json line = Json::parse(text, nullptr, false);
        if (line.is_discarded()) continue;
        if (line.contains("obj") && line["obj"] == "human") positions.push_back(line);
        if (!line.contains("msg")) continue;
        const std::string name = line["msg"];
        if (name == "kMsgID_OrderAdvance") advances.push_back(line);
        if (name == "kMsgID_HumanChangeTeams") changes.push_back(line);
        if (name == "kMsgID_LocalTextChat") chats.push_back(line);
        if (name == "kMsgID_RequestHandSignal") signals.push_back(line);
    }
    ASSERT_EQ(advances.size(), 1u) << "the tap gives one order";
    const std::uint32_t commander = advances[0]["p"][0];
    // One teammate of the player's fire team 0 into fire team 1, member 0.
    ASSERT_EQ(changes.size(), 1u);
    const Json& p = changes[0]["p"];
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 1);
    EXPECT_EQ(p[4], 0);
    EXPECT_NE(p[5].get<std::uint32_t>(), commander) << "never the player";
    // He walks out along the direction the player aimed (the order's payload) to Bravo's
    // navigation point, more than 8 m ahead of the player, and stays on that line.
    const Json& aim = advances[0]["p"][1];
    const float ax = aim[0].get<float>(), ay = aim[1].get<float>();
    std::vector<Point> walk;
    Point player;
    for (const Json& line : positions) {
        const Point at{line["pos"][0].get<float>(), line["pos"][1].get<float>(), line["pos"][2].get<float>()};
        if (line["id"] == p[5]) walk.push_back(at);
        if (line["id"] == commander && line["f"].get<int>() <= 204) player = at;
    }
    ASSERT_GE(walk.size(), 10u);
    const auto ahead = [&](const Point& at) { return (at.x - player.x) * ax + (at.y - player.y) * ay; };
    const auto aside = [&](const Point& at) { return std::fabs((at.x - player.x) * ay - (at.y - player.y) * ax); };
    EXPECT_LT(ahead(walk.front()), 3.0f) << "he starts beside the player";
    EXPECT_GT(ahead(walk.back()), 8.0f) << "he ends ahead: " << walk.back().x << ", " << walk.back().y;
    EXPECT_LT(aside(walk.back()), 1.5f) << "on the aim line: " << walk.back().x << ", " << walk.back().y;
    // And he stays there: the last two seconds' positions agree.
    EXPECT_LT(std::hypot(walk.back().x - walk[walk.size() - 2].x, walk.back().y - walk[walk.size() - 2].y), 0.5f);
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]["p"][2], "Bravo: Advancing");
    ASSERT_EQ(signals.size(), 1u);
    EXPECT_EQ(signals[0]["p"][1], 6) << "the advance's hand signal";

    // Bravo holds one member and what is left of the advance's behaviours.
    const std::size_t bravo = report.find("_Bravo: dumping behaviors...\n");
    ASSERT_NE(bravo, std::string::npos) << report;
    const std::size_t charlie = report.find("_Charlie: dumping behaviors...\n");
    const std::string bravoPart = report.substr(bravo, charlie - bravo);
    // The team's move and the order's marker run first (and may be done by the report); the
    // conditional take-cover stays behind them, or has run and left the team's cover.
    EXPECT_TRUE(bravoPart.find("\tTeamTakeCoverBehavior") != std::string::npos ||
                bravoPart.find("\tTeamCoverBehavior") != std::string::npos)
        << bravoPart;
    EXPECT_EQ(CountOf(bravoPart, ": dumping behaviors...\n"), 2u) << "the team and its one member: " << bravoPart;
    ASSERT_NE(count, std::string::npos);
    EXPECT_GE(std::stoi(log.substr(count + std::strlen("Behaviors in use = "))), 3);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError()))
        << run.Program().StandardError();
}

}  // namespace
