// Plan steps saved and loaded back in the running game ("savemission" then "loadmission" on the
// remote console): m01's gate team (on its copy whose squad starts out of sight) goes on from
// the path point it was walking to, and the heli landing mission's gunship keeps what was left
// of its wait (and its flight down to the landing point it had not reached), so its riders get
// off when they would have without the load.
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

namespace {

using tavrin::test::Json;

constexpr const char* kLeg = "Gate: going to path point ";

// The point numbers of the gate team's legs among the texts [from, to).
std::vector<int> Legs(const std::vector<std::string>& texts, std::size_t from, std::size_t to) {
    std::vector<int> legs;
    for (std::size_t i = from; i < texts.size() && i < to; ++i)
        if (texts[i].rfind(kLeg, 0) == 0) legs.push_back(std::stoi(texts[i].substr(std::string(kLeg).size())));
    return legs;
}

// The gate path's three points, walked there and back: the point after `at`, coming from `was`.
int NextPoint(int was, int at) {
    const int step = at > was ? 1 : -1;
    const int next = at + step;
    return next < 0 || next > 2 ? at - step : next;
}

TEST(PlaySavedPlanSteps, TheGateTeamGoesOnFromThePathPointItWasWalkingTo) {
    tavrin::test::PlayRun run("saved-path");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const pid_t pid = run.Program().Start(
        {"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "-mission",
         tavrin::test::m01::kGateWalkMission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();
    tavrin::test::DebugLinkReader heard(*tool);

    // Saved on its way to a point past the first two legs, loaded back at once.
    heard.UntilText(kLeg, 3, 120);
    heard.Run("savemission");
    // The legs begun before it saved (the texts heard before its answer).
    const std::vector<int> saved = Legs(heard.Texts(), 0, heard.TextsAtAnswer());
    heard.Run("loadmission");
    // Its printed line comes after the answer.
    for (int i = 0; i < 50 && heard.Printed().rfind("loadmission", 0) != 0; ++i) heard.For(0.1);
    const std::string loaded = heard.Printed();
    heard.UntilText(kLeg, 1, 120, heard.TextsAtAnswer());
    const std::vector<int> after = Legs(heard.Texts(), heard.TextsAtAnswer(), heard.Texts().size());
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);

    ASSERT_GE(saved.size(), 2u);
    ASSERT_FALSE(after.empty()) << "no leg after the load";
    const int was = saved[saved.size() - 2], at = saved.back();
    // Back at the saved point it goes on to the one after it; a path that had lost its place
    // would start again from point 0.
    EXPECT_EQ(after.front(), NextPoint(was, at)) << "saved on the way from " << was << " to " << at;
    EXPECT_EQ(loaded.rfind("loadmission: loaded", 0), 0u) << loaded;
}

TEST(PlaySavedPlanSteps, TheGunshipsWaitKeepsWhatWasLeftOfIt) {
    tavrin::test::PlayRun run("saved-wait");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                           run.TracePath().string(), "-mission", "sp_vehicle_heli_landing"});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();
    tavrin::test::DebugLinkReader heard(*tool);

    // Down on the west bank by about 4 s of the game, it waits 20 s and unloads at about 24 s.
    // Saved and loaded halfway through the wait.
    heard.Until(5.0f);
    const float saved = heard.Run("savemission");
    heard.Run("loadmission");
    // Its printed line comes after the answer.
    for (int i = 0; i < 50 && heard.Printed().rfind("loadmission", 0) != 0; ++i) heard.For(0.1);
    const std::string loaded = heard.Printed();
    // Until the riders are off, and a while after (any later unload would show).
    for (int i = 0; i < 300 && tavrin::test::ReadFile(run.TracePath()).find("kMsgID_ExitVehicle") == std::string::npos; ++i)
        heard.For(0.2);
    heard.For(2.0);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    run.ReadTrace(40.0);

    ASSERT_GT(saved, 5.0f);
    ASSERT_LT(saved, 23.0f) << "saved while it waits";
    EXPECT_EQ(loaded.rfind("loadmission: loaded", 0), 0u) << loaded;
    const std::vector<Json> exits = run.Messages("kMsgID_ExitVehicle");
    ASSERT_EQ(exits.size(), 2u) << "one unload, its two riders";
    // A wait begun again at the load would end 20 s after it, past 25 s.
    for (const Json& exit : exits) EXPECT_NEAR(exit["t"].get<float>(), 24.0f, 0.5f) << exit.dump();
    // Saved still 4 m up on its way to the landing point, it flew on down there after the load
    // (one hanging where it was read would have kept its riders on board).
    const std::vector<Json> kite = run.Object("Kite");
    ASSERT_FALSE(kite.empty());
    const Json& down = kite.back();
    EXPECT_LT(std::hypot(down["pos"][0].get<float>() + 20.0f, down["pos"][1].get<float>() - 6.0f), 1.5f) << down.dump();
    EXPECT_LT(down["pos"][2].get<float>(), 0.5f) << down.dump();
}

}  // namespace
