// The soldiers' firing behaviours on m01: once the squad and the sentries see each other, the
// debugging tool hears the behaviours' own lines ("Attempting aimed shot/burst", "Attempting
// suppression burst") each followed by the shooter's shot records in the behaviour's mode,
// and the console's "cannotfrag" counts the suppressing soldiers' grenade decisions.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::PlayRun;
using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kText = 5;
constexpr std::uint32_t kStatus = 2;
constexpr std::uint32_t kShooterEvent = 6;
constexpr std::int32_t kAimedMode = 2;
constexpr std::int32_t kSuppressMode = 3;
constexpr const char* kAimedLine = ": Attempting aimed shot/burst";
constexpr const char* kBurstLine = ": Attempting suppression burst";

std::string TextOf(const Bytes& r) {
    if (r.size() < 13) return std::string();
    const char* at = reinterpret_cast<const char*>(r.data()) + 12;
    return std::string(at, strnlen(at, r.size() - 12));
}

struct Listened {
    std::vector<Bytes> records;
    std::string log, errors;
};

// Plays m01 with the tool listening until the seconds are up or enough was heard: then asks
// the console for the grenade counters and stops the game.
Listened PlayAndCount(PlayRun& run, const std::string& seed) {
    Listened heard;
    tavrin::test::ProgramRun& program = run.Program();
    program.UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceAtScriptStart});
    const pid_t pid = program.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                     run.TracePath().string(), "--frames", "3600", "--seed", seed, "-mission", kSeenInsertionMission});
    if (const auto tool = tavrin::test::ConnectedTool(program)) {
        std::size_t shots = 0;
        const auto start = std::chrono::steady_clock::now();
        while (shots < 20 && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
            const std::string line = tool->ReadLine(100);
            int status = 0;
            if (line.empty() && waitpid(pid, &status, WNOHANG) == pid) break;
            if (line.rfind("XKVV!", 0) != 0) continue;
            heard.records.push_back(Record::Unescape(line));
            const Bytes& r = heard.records.back();
            if (Record::U32(r, 4) == kStatus && r.size() == 77u && Record::U32(r, 12) == kShooterEvent) ++shots;
        }
        tool->SendRaw("KQCMD!cannotfrag\n");
        tavrin::test::WaitForLog(program, "...End CannotFrag statistics", 20);
    }
    heard.log = program.Log();
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    heard.errors = program.StandardError();
    return heard;
}

TEST(PlayFiring, TheBehavioursLinesComeBeforeTheirShotsAndTheGrenadeDecisionsAreCounted) {
    PlayRun run("firing");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // A seed whose fight runs to twenty shots and more.
    const Listened heard = PlayAndCount(run, "35");
    EXPECT_FALSE(tavrin::test::HoldsAssertion(heard.errors)) << heard.errors;

    // Each shooter's latest behaviour line, then his shots: a shot in a behaviour's mode
    // follows that behaviour's line.
    std::map<std::int32_t, std::string> lastLine;
    std::size_t aimedLines = 0, burstLines = 0, aimedAfterLine = 0, burstAfterLine = 0;
    std::set<std::int32_t> shooters;
    for (const Bytes& r : heard.records) {
        const std::uint32_t type = Record::U32(r, 4);
        if (type == kText) {
            const std::string text = TextOf(r);
            const std::int32_t who = Record::S32(r, 8);
            if (text.find(kAimedLine) != std::string::npos) {
                ++aimedLines;
                lastLine[who] = kAimedLine;
            } else if (text.find(kBurstLine) != std::string::npos) {
                ++burstLines;
                lastLine[who] = kBurstLine;
            }
            continue;
        }
        if (type != kStatus || r.size() != 77u || Record::U32(r, 12) != kShooterEvent) continue;
        const std::int32_t shooter = Record::S32(r, 8);
        const std::int32_t mode = Record::S32(r, 52);
        const auto line = lastLine.find(shooter);
        if (line == lastLine.end()) continue;
        if (mode == kAimedMode && line->second == kAimedLine) ++aimedAfterLine, shooters.insert(shooter);
        if (mode == kSuppressMode && line->second == kBurstLine) ++burstAfterLine, shooters.insert(shooter);
    }
    EXPECT_GT(aimedLines + burstLines, 0u) << "the firing behaviours speak";
    EXPECT_GT(aimedAfterLine + burstAfterLine, 0u) << "and their shots follow in their mode";

    // The console's grenade counters: every suppression cycle made a grenade decision.
    const std::size_t dump = heard.log.find("Dumping CannotFrag statistics...");
    ASSERT_NE(dump, std::string::npos) << "cannotfrag answered";
    const std::size_t end = heard.log.find("...End CannotFrag statistics", dump);
    ASSERT_NE(end, std::string::npos);
    const std::string counters = heard.log.substr(dump, end - dump);
    std::map<int, int> counts;
    for (int i = 0; i < 14; ++i) {
        const std::string key = "  " + std::to_string(i) + ":";
        const std::size_t at = counters.find(key);
        if (at != std::string::npos) counts[i] = std::stoi(counters.substr(at + key.size()));
    }
    int decisions = 0;
    for (int i : {0, 2, 3, 4, 5, 11}) decisions += counts[i];
    if (burstLines > 0) {
        EXPECT_GT(decisions, 0) << counters;
    }
}

}  // namespace

namespace {

// The console's cylinder display of the line-of-fire tests turns on and off with its answers.
TEST(PlayFiring, TheConsoleTogglesTheLineOfFireCylinders) {
    tavrin::test::ConsolePlayRun run("firing-cylinders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(run.Start({"-mission", kMission})) << run.Program().StandardError();
    EXPECT_NE(run.Send("showLOSCylinders").find("Showing LOS cylinders"), std::string::npos);
    EXPECT_NE(run.Send("showLOSCylinders").find("Not showing LOS cylinders"), std::string::npos);
}

}  // namespace
