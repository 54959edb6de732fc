// The soldiers' looking on m01's map, heard through the debugging tool: the player fires ten
// rounds from the hut of the gate-walk copy, the gate team fights, its members run for cover
// and keep a timed look toward the threat there; the shots heard close by pause that look for
// a glance, and the look moves on again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using namespace tavrin::test::m01;
using Record = tavrin::test::DruvoCapture;

constexpr std::uint32_t kTextRecord = 5;

struct Line {
    float time;
    std::int32_t owner;
    std::string text;
};

// Plays the gate-walk copy with the pad script and the tool listening: every text line heard.
// Seed 1: Radio reaches his cover point while the player still fires, and his timed look is in
// force there when the shots pause it (under other seeds he may be suppressing on arrival,
// moving, with no look to pause).
std::vector<Line> PlayListening(tavrin::test::PlayRun& run, const char* frames) {
    std::vector<Line> lines;
    tavrin::test::ProgramRun& program = run.Program();
    const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "gate_walk_shots.txt").string();
    const pid_t pid = program.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                     run.TracePath().string(), "--frames", frames, "--seed", "1", "--input-script",
                                     script, "-mission", "sp_test_gate_walk"});
    const int port = tavrin::test::RemoteConsolePort(program);
    bool ended = false;
    if (port > 0) {
        tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
        if (tavrin::test::ConnectTool(tool) == "200- Connected.") {
            const auto start = std::chrono::steady_clock::now();
            while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(180)) {
                const std::string line = tool.ReadLine(100);
                if (line.rfind("XKVV!", 0) == 0) {
                    const std::vector<std::uint8_t> r = Record::Unescape(line);
                    if (Record::U32(r, 4) == kTextRecord && r.size() > 12)
                        lines.push_back({Record::Float(r, 0), Record::S32(r, 8),
                                         std::string(reinterpret_cast<const char*>(r.data() + 12),
                                                     strnlen(reinterpret_cast<const char*>(r.data() + 12), r.size() - 12))});
                }
                int status = 0;
                if (line.empty() && waitpid(pid, &status, WNOHANG) == pid) ended = true;
            }
        }
    }
    if (!ended) {
        EXPECT_EQ(tavrin::test::ProgramRun::Wait(pid, 120), 0);
    }
    run.ReadTrace();
    return lines;
}

TEST(PlayLooking, ASentryInCoverPausesHisLookForTheShotsHeardCloseBy) {
    tavrin::test::PlayRun run("looking");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::vector<Line> lines = PlayListening(run, "2100");
    std::string all;
    for (const Line& l : lines) all += std::to_string(l.time) + " " + l.text + "\n";
    const std::int32_t sentries[] = {static_cast<std::int32_t>(run.ObjectID(kSentry)),
                                     static_cast<std::int32_t>(run.ObjectID("Radio"))};
    // Each gate soldier that reached his cover looks round the threat from there: a glance at
    // the shots of the fight (the player's, or his teammate's beside him) pauses that look.
    float firstArrival = -1.0f, firstPause = -1.0f;
    for (const Line& l : lines) {
        const bool gate = l.owner == sentries[0] || l.owner == sentries[1];
        if (!gate) continue;
        if (l.text.find(" says I'm done runnin', boy.") != std::string::npos && firstArrival < 0.0f) firstArrival = l.time;
        if (l.text.find(":pausing focus") != std::string::npos && firstPause < 0.0f) firstPause = l.time;
    }
    ASSERT_GE(firstArrival, 0.0f) << all;
    ASSERT_GE(firstPause, firstArrival) << "a look paused only once there was one\n" << all;
    // Never two pauses of one soldier within the 3 s a glance waits for the next.
    for (std::int32_t sentry : sentries) {
        float last = -100.0f;
        for (const Line& l : lines) {
            if (l.owner != sentry || l.text.find(":pausing focus") == std::string::npos) continue;
            EXPECT_GE(l.time - last, 2.99f) << all;
            last = l.time;
        }
    }
    // A glance wider than a quarter turn that may not turn him is the body's glance over the
    // shoulder: its motion state (11) on a once-a-second line of a gate soldier.
    bool glancedBehind = false;
    for (const char* name : {kSentry, "Radio"})
        for (const tavrin::test::Json& line : run.Object(name))
            glancedBehind = glancedBehind || (line.contains("motion") && line["motion"] == 11);
    EXPECT_TRUE(glancedBehind) << "no glance over the shoulder";
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

}  // namespace
