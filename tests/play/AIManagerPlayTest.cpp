// The AI manager in the running game on the first sample mission: it starts on the built-in
// tuning values (the data has no "aiparams.xml"), builds its behaviour pools once (the memory
// log shows each pool's blocks), is torn down at the end with every behaviour back and no pool
// grown, every unit of the mission has its AI, and a saved game of the mission loaded back
// carries the mission's AI hierarchy and the plan step each team is on.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::PlayRun;

using tavrin::test::CountOf;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PlayAIManager, ItStartsOnTheDefaultsAndEndsWithEveryBehaviourBack) {
    PlayRun run("ai-manager");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 240, "", {"memdump"}), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    EXPECT_EQ(CountOf(log, "Warning: aiparams.xml not found"), 0u) << "the sample data's tuning file is read";
    EXPECT_EQ(CountOf(log, "AIParams: "), 0u) << log.substr(0, 3000);
    EXPECT_EQ(log.find(" grew from "), std::string::npos) << "no pool had to grow";
    const std::string err = run.Program().StandardError();
    EXPECT_EQ(err.find("Behavior::mInUse == 0"), std::string::npos) << err;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(err)) << err;
    // Each pool's blocks are made once, at the start, whatever the mission then takes.
    const std::string memory = ReadFile(run.Program().RunDir() / "memory.log");
    EXPECT_EQ(CountOf(memory, "KQMemoryPool::ExtendPool LocationBehavior to 32 at "), 1u) << memory.substr(0, 3000);
    EXPECT_EQ(CountOf(memory, "KQMemoryPool::ExtendPool TeamStateChange to 4 at "), 1u);
    EXPECT_EQ(CountOf(memory, "KQMemoryPool::ExtendPool PlatoonSeekBehavior to 1 at "), 1u);
}

// The remote console of a running sample mission: "report" lists the AI hierarchy, "aimem"
// ends the listing; a saved game of the mission loads back with the same hierarchy.
class ConsoleRun : public tavrin::test::ConsolePlayRun {
public:
    explicit ConsoleRun(const char* name) : ConsolePlayRun(name) {}

    // Started on the sample mission (or the one named), once it runs.
    bool Start(const char* mission = tavrin::test::m01::kMission) {
        if (!ConsolePlayRun::Start({"-mission", mission})) return false;
        for (int i = 0; i < 6000 && CountOf(Program().Log(), "Status is Running") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return CountOf(Program().Log(), "Status is Running") > 0;
    }

};

TEST(PlayAIManager, EveryUnitOfTheMissionHasItsAI) {
    ConsoleRun run("play-ai-units");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(run.Start()) << run.Program().StandardError();
    // One company AI a company; in the player's company the motor pool's one team of one
    // soldier and the player's platoon with its three fire teams (his own with its three
    // soldiers); the militia's gate team with its two and the pump guard with its two; the
    // reserve generated before the action and the empty team spawned beside it. (The pump
    // truck's AI is the truck's own condition of being made: tests/play/AIPlayTest.cpp.)
    EXPECT_EQ(run.Report(),
              "Valley Guard: \n"
              "Motor Pool: \n"
              "Pump Crew: dumping behaviors...\n"
              "Kell: dumping behaviors...\n"
              "_Platoon: \n"
              "_Alpha: dumping behaviors...\n"
              "_Ora Vane: dumping behaviors...\n"
              "_Bram Holt: dumping behaviors...\n"
              "_Tova Irre: dumping behaviors...\n"
              "_Bravo: dumping behaviors...\n"
              "_Charlie: dumping behaviors...\n"
              "River Militia: \n"
              "Pump Watch: \n"
              "Gate: dumping behaviors...\n"
              "Sentry: dumping behaviors...\n"
              "Radio: dumping behaviors...\n"
              "Pump Guard: dumping behaviors...\n"
              "Guard: dumping behaviors...\n"
              "Pumpman: dumping behaviors...\n"
              "_Generated Platoon 1-1: \n"
              "_Generated Team 1-1-0: dumping behaviors...\n"
              "_Generated Human 1-1-0-0: dumping behaviors...\n"
              "_Generated Human 1-1-0-1: dumping behaviors...\n"
              "_Generated Team 1-1-1: dumping behaviors...\n"
              "_Generated Human 1-1-1-0: dumping behaviors...\n"
              "_Generated Human 1-1-1-1: dumping behaviors...\n"
              "_Spawned Team: dumping behaviors...\n");
    EXPECT_EQ(run.Stop(), 130);
}

// The gate team's plan "gate watch" from the mission's setup: its alertness change is made at
// once, its path along the three points back and forth holds it (a team location to the
// current point under it), with the wait and the restart behind. No plan step is reported.
TEST(PlayAIManager, TheGateTeamRunsItsPlan) {
    ConsoleRun run("play-ai-plan");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(run.Start(tavrin::test::m01::kGateWalkMission)) << run.Program().StandardError();
    const std::string report = run.Report(true);
    EXPECT_NE(report.find("Gate: dumping behaviors...\n\tTeamPathBehavior\n\tTeamLocationBehavior\n\tDelayBehavior\n"
                          "\tTeamRestartPlan\nSentry: dumping behaviors...\n"),
              std::string::npos)
        << report;
    // The team's members walk: the leader to its point, the other to his place behind him (a
    // report in the frame between two points finds them idle: another is asked for).
    const auto walking = [](const std::string& text) {
        const std::size_t members = text.find("Sentry: dumping behaviors...\n");
        const std::size_t after = text.find("_Generated Platoon", members);
        return members != std::string::npos && text.substr(members, after - members).find("\tLocationBehavior\n") != std::string::npos;
    };
    std::string last = report;
    for (int i = 0; i < 3 && !walking(last); ++i) last = run.Report(true);
    EXPECT_TRUE(walking(last)) << last;
    EXPECT_EQ(run.Stop(), 130);
    const std::string log = run.Program().Log();
    for (const char* line : {"Plan step type ", "not found for ", "DestroyTarget ", "ERROR: there are no zones",
                             "WARNING:  unreferenced", "Could not create", "Cannot create"})
        EXPECT_EQ(log.find(line), std::string::npos) << line;
    EXPECT_EQ(run.Program().StandardError().find("planentry"), std::string::npos);
}

// The plan steps among the gate team's behaviours in a report with behaviours, in order (what
// a step runs under it is left out).
std::string GatePlanSteps(const std::string& report) {
    const std::size_t begin = report.find("Gate: dumping behaviors...\n");
    const std::size_t end = report.find("Sentry: dumping behaviors...\n", begin);
    if (begin == std::string::npos || end == std::string::npos) return "no gate team";
    std::istringstream lines(report.substr(begin, end - begin));
    std::string line, steps;
    while (std::getline(lines, line))
        for (const char* step : {"TeamStateChange", "TeamPathBehavior", "DelayBehavior", "TeamRestartPlan"})
            if (line == std::string("\t") + step) steps += std::string(step) + " ";
    return steps;
}

TEST(PlayAIManager, ASavedGameCarriesTheMissionsAIHierarchy) {
    ConsoleRun run("play-ai-saved");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // On the copy of m01 whose squad starts out of sight: no fight moves the gate team off its plan.
    ASSERT_TRUE(run.Start(tavrin::test::m01::kGateWalkMission)) << run.Program().StandardError();
    const std::string before = run.Report();
    ASSERT_NE(before.find("Valley Guard: \n"), std::string::npos) << before << run.Program().Log();
    EXPECT_NE(before.find("Gate: dumping behaviors...\n"), std::string::npos) << before;
    // The step of its plan the gate team is on, and the steps behind it.
    const std::string gatePlan = GatePlanSteps(run.Report(true));
    EXPECT_EQ(gatePlan, "TeamPathBehavior DelayBehavior TeamRestartPlan ");

    const std::string saved = run.Send("savemission");
    ASSERT_NE(saved.find(" bytes, object part of "), std::string::npos) << "a saved mission: " << saved;
    const std::string loaded = run.Send("loadmission");
    EXPECT_EQ(loaded.rfind("loadmission: loaded", 0), 0u) << loaded << run.Program().Log();
    const std::string after = run.Report();
    EXPECT_EQ(after, before) << "the same companies, platoons, fire teams and soldiers, in order";
    EXPECT_EQ(GatePlanSteps(run.Report(true)), gatePlan) << "the gate team goes on where it was";
    EXPECT_EQ(run.Program().Log().find("VokAIMgr::Read"), std::string::npos) << "the AI part was read whole";

    EXPECT_EQ(run.Stop(), 130);
    EXPECT_EQ(run.Program().StandardError().find("Behavior::mInUse == 0"), std::string::npos);
}

// The console's tuning-file commands on the running sample mission: the sample data's file
// reads back, and what writeaiparams writes (d:\ is written in the run directory) is that file.
TEST(PlayAIManager, TheConsoleReadsAndWritesTheTuningFile) {
    ConsoleRun run("play-ai-params");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(run.Start()) << run.Program().StandardError();
    EXPECT_NE(run.Send("readaiparams").find("Reloaded aiparams.xml"), std::string::npos);
    EXPECT_NE(run.Send("writeaiparams").find("Wrote aiparams.xml"), std::string::npos);
    const std::string written = ReadFile(run.Program().RunDir() / "aiparams.xml");
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written, ReadFile(std::filesystem::path(tavrin::test::SourceDir()) / "data" / "aiparams.xml"));
    EXPECT_EQ(run.Stop(), 130);
}

}  // namespace
