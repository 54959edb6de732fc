// A saved game of the sample mission loaded back after the mission has run on for minutes and
// been lost: the load tears down a scene whose objects have fought, burned and died, and the
// soldiers read back aim at the soldiers read with them, not at the ones the load destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The frame of the trace's last line (-1 before any).
int LastTraceFrame(const std::filesystem::path& trace) {
    std::ifstream in(trace, std::ios::binary | std::ios::ate);
    if (!in) return -1;
    const std::streamoff size = in.tellg();
    const std::streamoff from = std::max<std::streamoff>(0, size - 16384);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.seekg(from);
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    const std::size_t at = tail.rfind("{\"f\":");
    return at == std::string::npos ? -1 : std::atoi(tail.c_str() + at + 5);
}

// Reads what the tool hears until the trace reaches the frame, or the wall-clock seconds
// have passed; answers the frame reached.
int UntilFrame(tavrin::test::DebugLinkReader& heard, const std::filesystem::path& trace, int frame, int seconds) {
    const auto start = std::chrono::steady_clock::now();
    int now = LastTraceFrame(trace);
    while (now < frame && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        heard.Read(20);
        now = LastTraceFrame(trace);
    }
    return now;
}

// Runs the console line and answers its printed line, which starts with the prefix (empty
// when none comes).
std::string Ask(tavrin::test::DebugLinkReader& heard, const std::string& line, const std::string& prefix) {
    heard.Run(line);
    for (int i = 0; i < 50 && heard.Printed().rfind(prefix, 0) != 0; ++i) heard.For(0.1);
    return heard.Printed().rfind(prefix, 0) == 0 ? heard.Printed() : std::string();
}

TEST(PlaySavedMission, LoadsWholeIntoAMissionThatRanForMinutesAndWasLost) {
    tavrin::test::PlayRun run("saved-late");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::ProgramRun& program = run.Program();
    const std::filesystem::path trace = run.TracePath();
    // The player fires ten rounds from the hut: the gate team hears them and fights.
    const std::string shots = (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "gate_walk_shots.txt").string();
    const pid_t pid = program.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                     trace.string(), "--seed", "5", "--input-script", shots, "-mission",
                                     tavrin::test::m01::kLostLateMission});
    const auto tool = tavrin::test::ConnectedTool(program);
    ASSERT_NE(tool, nullptr) << program.StandardError();
    tavrin::test::DebugLinkReader heard(*tool);

    // Saved at frame 600, while the gate team fights toward the shots.
    const int savedAt = UntilFrame(heard, trace, 600, 120);
    const std::string saved = Ask(heard, "savemission", "savemission: ");
    // Played on to frame 7,200: a minute in the radio operator falls (the mission's script
    // kills him), and the mission is lost.
    const int playedTo = UntilFrame(heard, trace, 7200, 600);
    const std::string played = program.Log();
    const std::string loaded = Ask(heard, "loadmission", "loadmission: ");
    // 600 frames more on the mission loaded back.
    const int loadedAt = LastTraceFrame(trace);
    const int endedAt = UntilFrame(heard, trace, loadedAt + 600, 300);
    const std::string objects = Ask(heard, "objects", "objects");
    kill(pid, SIGINT);
    const int status = tavrin::test::ProgramRun::Wait(pid, 60);
    const std::string err = program.StandardError();

    EXPECT_GE(savedAt, 600);
    EXPECT_LT(savedAt, 1200);
    EXPECT_NE(saved.find(" bytes, object part of "), std::string::npos) << "a mission saved: " << saved;
    EXPECT_GE(playedTo, 7200);
    EXPECT_TRUE(Has(played, "Script Trace: Mission failed!")) << "the mission was lost before the load\n" << played;
    EXPECT_EQ(loaded.rfind("loadmission: loaded", 0), 0u) << loaded << "\n" << program.Log();
    EXPECT_GE(endedAt, loadedAt + 600) << "the game plays on after the load";
    EXPECT_EQ(objects.rfind("objects", 0), 0u) << objects;
    EXPECT_EQ(status, 130) << err;
    EXPECT_FALSE(Has(err, "ERROR: AddressSanitizer")) << err;
    EXPECT_FALSE(Has(err, "pure virtual method called")) << err;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(err)) << err;
    EXPECT_FALSE(Has(program.Log(), "VokErrorHandler has received a fatal")) << program.Log();
}

// The objects line's place of the game object of that class ("id:class@x,y,z/..."), first
// found; empty when the line names none.
std::vector<double> PlaceOfClass(const std::string& objects, unsigned classID) {
    const std::string mark = ":" + std::to_string(classID) + "@";
    const std::size_t at = objects.find(mark);
    if (at == std::string::npos) return {};
    std::vector<double> place(3);
    if (std::sscanf(objects.c_str() + at + mark.size(), "%lf,%lf,%lf", &place[0], &place[1], &place[2]) != 3) return {};
    return place;
}
double Apart(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != 3 || b.size() != 3) return 1e9;
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The grenade of m01_grenade.txt throws the fuel drum (a free rigid body) clear of where the
// map stands it; a mission saved once it has come to rest and loaded back after the play went
// on puts it where it lay, not back on the map's spot.
TEST(PlaySavedMission, LoadsTheThrownDrumWhereItLay) {
    tavrin::test::ConsolePlayRun run("saved-drum");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path trace = run.Program().Root() / "trace.jsonl";
    const std::string grenade = (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "m01_grenade.txt").string();
    run.Program().UseSourceDataWithLoadLines({"toggleAI", tavrin::test::m01::kPlaceAtScriptStart});
    ASSERT_TRUE(run.Start({"--trace", trace.string(), "--seed", "3", "--input-script", grenade, "-mission",
                           tavrin::test::m01::kThrownDrumMission}))
        << run.Program().StandardError();
    const auto until = [&](int frame) {
        for (int i = 0; i < 2400 && LastTraceFrame(trace) < frame; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return LastTraceFrame(trace);
    };
    // The blast (about frame 410) throws the drum; by frame 700 it lies still.
    ASSERT_GE(until(700), 700);
    const std::string saved = run.Send("savemission");
    ASSERT_NE(saved.find(" bytes, object part of "), std::string::npos) << saved;
    const std::string atSave = run.Send("objects");
    const std::vector<double> drum = PlaceOfClass(atSave, 182);
    ASSERT_EQ(drum.size(), 3u) << atSave;
    EXPECT_GT(std::hypot(drum[0] - 10.5, drum[1] - 11.5), 1.0) << "the blast moved the drum off the map's spot";
    const int savedAt = LastTraceFrame(trace);
    ASSERT_GE(until(savedAt + 60), savedAt + 60);
    const std::string loaded = run.Send("loadmission");
    EXPECT_EQ(loaded.rfind("loadmission: loaded", 0), 0u) << loaded << "\n" << run.Program().Log();
    // Half a second of play on the loaded mission: the drum lies on.
    const int loadedAt = LastTraceFrame(trace);
    ASSERT_GE(until(loadedAt + 30), loadedAt + 30);
    const std::string after = run.Send("objects");
    EXPECT_LT(Apart(PlaceOfClass(after, 182), drum), 0.05) << after;
    EXPECT_EQ(run.Stop(), 130);
}

}  // namespace
