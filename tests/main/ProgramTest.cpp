// The program started as a process: headless runs with a frame limit, the first screen
// chosen by the launch options, a start that fails, a clean quit on SIGTERM and the
// demo launcher's time-out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "platform/gfx/PngFile.h"
#include "support/TestDrives.h"
#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using tavrin::test::ProgramRun;
using tavrin::test::ReadFile;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Program, RunsFramesHeadlessAndEndsCleanly) {
    ProgramRun run("frames");
    const std::string shot = (run.RunDir() / "shot.png").string();
    ASSERT_EQ(run.Run({"--headless", "--frames", "12", "--screenshot", "10:" + shot}), 0);
    const std::string log = run.Log();
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), width, height, pixels)) << "frame 10 is written as a PNG";
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    EXPECT_EQ(pixels[3], 255u);
    EXPECT_TRUE(Has(log, "XGetLaunchInfo(): no launch data, started directly\n")) << log;
    EXPECT_TRUE(Has(log, "Game version = 0.0.0.5\n")) << log;
    EXPECT_TRUE(Has(log, "VokRootContainer::loading ")) << log;
    EXPECT_FALSE(Has(log, "cannot find KQComponent")) << log;
    EXPECT_TRUE(Has(log, "Main: frame limit of 12 frames reached\n")) << log;
    EXPECT_FALSE(Has(log, "Assertion Failed")) << log;

    // The terminal: one line on the run first, the version as the log prints it, no
    // line ending in blanks.
    const std::string err = run.StandardError();
    EXPECT_EQ(err.rfind("tavrin: Tavrin 2.0.0.5 (game version 0.0.0.5), data " + (run.Root() / "data").string() +
                            ", logs in " + run.RunDir().string(), 0),
              0u)
        << err;
    EXPECT_TRUE(Has(err.substr(0, err.find('\n')), ", headless, 12 frames")) << err;
    EXPECT_FALSE(Has(err, " \n")) << err;

    const std::string memory = run.Log("memory.log");
    for (const char* label : {"Main: Memory at start", "KQDirect3DRenderer::Initialize(): BuildDeviceList",
                              "KQDirect3DRenderer::Initialize(): initialized 3d environment", "VokGameMgr::Initialize: Xbox Online manager initialized",
                              "VokGameMgr::Initialize: Game fully initialized", "Main: Game started",
                              "Main: Game shutdown", "Main: Leaving main"})
        EXPECT_TRUE(Has(memory, std::string(" <-- used by ") + label + ", ")) << label;
    EXPECT_TRUE(fs::exists(run.RunDir() / "KV2_ARTIST.log"));
    EXPECT_TRUE(fs::exists(run.RunDir() / "KV2_NETWORK_DEBUG.log"));
}

TEST(Program, LaunchOptionsPickTheFirstScreen) {
    struct Case {
        std::vector<std::string> launch;
        const char* expected;  // a line the run writes, in its log or its trace
        const char* absent;    // one it does not
    };
    // The trace's kMsgID_OpenScreen of a screen the game manager opens.
    const std::string clientJoin = "\"p\":[\"\",\"CLIENT_JOIN\",false]";
    const std::string pregame = "\"p\":[\"\",\"MULTI_PREGAME\",false]";
    const Case cases[] = {
        {{"-mission", "m1.mis", "-toe", "t1.toe"},
         "Phase is Action - Mode is SinglePlayer\nVokStateMgr: ChangeGameState() - Screen is Action Menu Screen",
         "kMsgID_OpenScreen"},
        // A mission without a force file plays with the default squad; the option's case does not matter.
        {{"-MISSION", "m1"}, "Phase is Action - Mode is SinglePlayer", "kMsgID_OpenScreen"},
        {{"-autoserve"}, clientJoin.c_str(), "MULTI_PREGAME"},
        {{"-server"}, pregame.c_str(), "CLIENT_JOIN"},
        {{"-server", "-autoserve"},
         "Phase is Shell - Mode is MultiplayerServer\nVokStateMgr: ChangeGameState() - Screen is Multiplayer Join Screen",
         "MULTI_PREGAME"},
    };
    int index = 0;
    for (const Case& c : cases) {
        ProgramRun run("launch" + std::to_string(index++));
        run.WriteData("m1.mis", "<MissionFile><VersionNumber>2</VersionNumber><Shell><Name>M1</Name>"
                                "<GTFName></GTFName></Shell></MissionFile>\n");
        const fs::path trace = run.RunDir() / "trace.jsonl";
        std::vector<std::string> args = {"--headless", "--frames", "3", "--trace", trace.string()};
        args.insert(args.end(), c.launch.begin(), c.launch.end());
        ASSERT_EQ(run.Run(args), 0);
        const std::string seen = run.Log() + ReadFile(trace);
        EXPECT_TRUE(Has(seen, c.expected)) << c.launch[0] << "\n" << seen;
        EXPECT_FALSE(Has(seen, c.absent)) << c.launch[0] << "\n" << seen;
        EXPECT_FALSE(Has(seen, "cannot find KQComponent")) << c.launch[0];
    }
    ProgramRun server("server-screen");
    ASSERT_EQ(server.Run({"--headless", "--frames", "3", "-server"}), 0);
    // Screen 25 has no name in the change log.
    EXPECT_TRUE(Has(server.Log(), "Phase is Shell - Mode is MultiplayerServer\nVokStateMgr: ChangeGameState() - Screen is "
                                  "None - Status is None\n"));
}

// A misspelt option is named on the terminal, not only in the log, and the run goes on
// without it.
TEST(Program, AnUnknownLaunchOptionIsNamedOnTheTerminalAndTheRunGoesOn) {
    ProgramRun run("misspelt");
    ASSERT_EQ(run.Run({"--headless", "--frames", "3", "-misson", "m1"}), 0);
    EXPECT_TRUE(Has(run.StandardError(), "tavrin: unknown launch option -misson skipped\n")) << run.StandardError();
    EXPECT_TRUE(Has(run.Log(), "unknown launch option skipped: -misson\n")) << run.Log();
}

TEST(Program, ReadsTheLaunchFileWhenNoLaunchOptionsAreGiven) {
    ProgramRun run("launchfile");
    run.WriteData("commandLine.txt", "-server memdump\n-autoserve\n");
    const fs::path trace = run.RunDir() / "trace.jsonl";
    ASSERT_EQ(run.Run({"--headless", "--frames", "3", "--trace", trace.string()}), 0);
    EXPECT_TRUE(Has(ReadFile(trace), "\"p\":[\"\",\"MULTI_PREGAME\",false]")) << "only the first line counts";
}

TEST(Program, TheMemoryLogHasALineEachFrameOnlyWithMemdumpAndThePeakAtTheEnd) {
    for (const bool memdump : {true, false}) {
        SCOPED_TRACE(memdump);
        ProgramRun run(memdump ? "memoryframes" : "memorysteps");
        std::vector<std::string> args = {"--headless", "--frames", "3"};
        if (memdump) args.push_back("memdump");
        ASSERT_EQ(run.Run(args), 0);
        const std::string memory = run.Log("memory.log");
        for (const char* frame : {"used by Main: frame 1, ", "used by Main: frame 2, ", "used by Main: frame 3, "})
            EXPECT_EQ(Has(memory, frame), memdump) << frame << "\n" << memory;
        EXPECT_TRUE(Has(memory, "used by Main: Leaving main, ")) << memory;
        EXPECT_TRUE(Has(memory, "\npeak: resident ")) << memory;
    }
}

TEST(Program, AManagerThatFailsStopsTheStart) {
    ProgramRun run("failinit");
    // The start ends without a shutdown, as on the console; the managers stay behind.
    const int status = run.Run({"--headless", "--frames", "3", "--fail-init", "SCRIPT_MGR"},
                               {"ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(status, 1);
    const std::string log = run.Log();
    EXPECT_TRUE(Has(log, "VokGameMgr::Initialize() : Could not initialize SCRIPT_MGR: 1\n")) << log;
    const std::string memory = run.Log("memory.log");
    EXPECT_TRUE(Has(memory, "VokGameMgr::Initialize: Simulation manager initialized"));
    EXPECT_FALSE(Has(memory, "VokGameMgr::Initialize: Script manager initialized"));
    EXPECT_FALSE(Has(memory, "Main: Game initialized"));
}

TEST(Program, RefusesBadHostOptions) {
    ProgramRun run("badoptions");
    EXPECT_EQ(run.Run({"--frames", "none"}), 2);
    EXPECT_EQ(run.Run({"--screenshot", "0:shot.png"}), 2);
    EXPECT_EQ(run.Run({"--screenshot", "12"}), 2);
    EXPECT_EQ(run.Run({"--tv-mode", "4k"}), 2);
    EXPECT_EQ(run.Run({"--headless", "-server", "--frames", "60"}), 2);
    EXPECT_TRUE(Has(run.StandardError(), "option --frames follows the launch option -server")) << run.StandardError();
    EXPECT_EQ(run.Run({"--data", (run.Root() / "missing").string()}), 2);
    EXPECT_TRUE(Has(run.StandardError(), "/missing' does not exist")) << run.StandardError();
#if defined(KQ_DEBUG_TOOLS)
    // A mistyped pad script would otherwise play the mission with no input at all.
    EXPECT_EQ(run.Run({"--headless", "--input-script", (run.Root() / "no_such_script.txt").string()}), 2);
    EXPECT_TRUE(Has(run.StandardError(), "cannot read the input script '")) << run.StandardError();
    EXPECT_TRUE(Has(run.StandardError(), "no_such_script.txt': No such file or directory")) << run.StandardError();
#endif
    EXPECT_EQ(run.Run({"--net-bind", "10.0.0.300"}), 2);
    EXPECT_TRUE(Has(run.StandardError(), "--net-bind needs an IPv4 address such as 127.0.0.1, not '10.0.0.300'"))
        << run.StandardError();
    EXPECT_EQ(run.Run({"--help"}), 0);
}

TEST(Program, TheNetworkTransportStartsAndStopsWithTheProgram) {
    ProgramRun run("transport");
    ASSERT_EQ(run.Run({"--headless", "--frames", "5", "--net-bind", "127.0.0.1"}), 0) << run.StandardError();
    const std::string log = run.Log();
    EXPECT_TRUE(Has(log, "Main: frame limit of 5 frames reached\n")) << log;
    EXPECT_FALSE(Has(log, "WendmarkInit - XNetStartup failed")) << log;
    EXPECT_FALSE(Has(log, "Assertion Failed")) << log;
}

TEST(Program, TerminateInterruptAndHangUpEndTheRunCleanly) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Ctrl-C ends with 128 + 2, as the shell shows an interrupted program; a stop
        // asked for by a service manager or a closing session is a clean end.
        const int expected = signal == SIGINT ? 130 : 0;
        ProgramRun run("signal" + std::to_string(signal));
        const pid_t pid = run.Start({"--headless"});
        // Wait for the frame loop.
        for (int i = 0; i < 1000 && !Has(run.Log("memory.log"), "Main: Game started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(Has(run.Log("memory.log"), "Main: Game started")) << signal;
        kill(pid, signal);
        EXPECT_EQ(ProgramRun::Wait(pid), expected) << signal;
        EXPECT_TRUE(Has(run.Log(), "Main: quit requested by a signal\n")) << signal;
        EXPECT_TRUE(Has(run.Log("memory.log"), "Main: Leaving main")) << signal;
    }
}

TEST(Program, ALaunchFileThatIsAFifoNeitherBlocksTheStartNorTheQuit) {
    ProgramRun run("fifo");
    ASSERT_EQ(mkfifo((run.Root() / "data" / "commandLine.txt").c_str(), 0600), 0);
    const pid_t pid = run.Start({"--headless"});
    for (int i = 0; i < 1000 && !Has(run.Log("memory.log"), "Main: Game started"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Has(run.Log("memory.log"), "Main: Game started"));
    kill(pid, SIGTERM);
    EXPECT_EQ(ProgramRun::Wait(pid), 0);
    EXPECT_TRUE(Has(run.Log("memory.log"), "Main: Leaving main"));
}

using tavrin::test::ConnectTool;
using tavrin::test::RemoteConsolePort;

// A command, then its console line that begins with `printed` (without the "KQCMD!"), or,
// for one that prints nothing, its line `logged` in the log; a command sent while the last
// one waits is refused, and sent again. Empty when neither comes in `reads` reads.
std::string ConsoleCommand(const ProgramRun& run, tavrin::test::LoopbackTool& tool, const std::string& line,
                           const std::string& printed, const std::string& logged = "", int reads = 1500) {
    EXPECT_TRUE(tool.SendRaw("KQCMD!" + line + "\n"));
    for (int i = 0; i < reads; ++i) {
        if (!logged.empty() && Has(run.Log(), logged)) return logged;
        const std::string reply = tool.ReadLine(10);
        if (reply == "400- Cannot execute - previous command still pending") {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(tool.SendRaw("KQCMD!" + line + "\n"));
        }
        if (!printed.empty() && reply.rfind("KQCMD!" + printed, 0) == 0) return reply.substr(6);
    }
    return std::string();
}

TEST(Program, TheRemoteConsoleRunsCommandsOnTheMainThreadAndSendsTheStatistics) {
    ProgramRun run("remote");
    const pid_t pid = run.Start({"--headless", "--remote-console", "0"});
    const auto tool = tavrin::test::ConnectedTool(run);
    ASSERT_NE(tool, nullptr) << run.StandardError();

    ASSERT_TRUE(tool->SendRaw("KQCMD!Echo from the tool\n"));
    ASSERT_TRUE(tool->SendRaw("KQCMD!dumpmemory\n"));
    bool echoed = false, statistics = false, busy = false;
    for (int i = 0; i < 400 && !(echoed && statistics); ++i) {
        const std::string line = tool->ReadLine(100);
        // One command waits at a time: the second is refused until the first has run.
        busy = busy || line == "400- Cannot execute - previous command still pending";
        if (line == "KQCMD!from the tool") {
            echoed = true;
            if (busy) {
                ASSERT_TRUE(tool->SendRaw("KQCMD!dumpmemory\n"));
            }
        }
        statistics = statistics || line == "KQCMD!STATISTICSSTART_";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(echoed) << "the console's output goes back to the tool";
    EXPECT_TRUE(statistics) << "the performance counters report once a second";

    kill(pid, SIGINT);
    EXPECT_EQ(ProgramRun::Wait(pid), 130);
    EXPECT_TRUE(Has(run.Log(), "-- Dump Memory Stats --\n"));
}

// Launch data of a demo launcher: its id, run mode, time-out and the two paths.
std::string DemoLaunchData(std::uint32_t timeout, const std::string& launcher, const std::string& launched) {
    std::string block(3072, '\0');
    const std::uint32_t words[3] = {0x43445831, 7, timeout};
    std::memcpy(block.data(), words, sizeof words);
    std::memcpy(block.data() + 12, launcher.data(), std::min<std::size_t>(launcher.size(), 64));
    std::memcpy(block.data() + 76, launched.data(), std::min<std::size_t>(launched.size(), 64));
    return block;
}

// The launched demo's folder (d:\demo) is the game's data from then on: it holds a copy of
// the game's texts, its fonts and its UI resource, without which the game does not start.
void GiveTheDemoTheGamesTexts(const ProgramRun& run) {
    fs::create_directories(run.Root() / "data" / "demo");
    for (const char* name : {"strings_x.res", "strings_x.txt", "game_x.res", "font_x.res"})
        if (fs::exists(run.Root() / "data" / name))
            fs::copy_file(run.Root() / "data" / name, run.Root() / "data" / "demo" / name, fs::copy_options::overwrite_existing);
}

TEST(Program, TheIdleTimeOutStartsOnlyTheConfiguredLauncher) {
    ProgramRun run("demo");
    const fs::path configured = run.Root() / "launcher.sh";
    const fs::path fromData = run.Root() / "intruder.sh";
    std::ofstream(configured) << "#!/bin/sh\ncp \"$TAVRIN_LAUNCH_DATA\" \"" << (run.Root() / "handed-over.bin").string()
                              << "\"\n";
    std::ofstream(fromData) << "#!/bin/sh\ntouch \"" << (run.Root() / "intruder-ran").string() << "\"\n";
    fs::permissions(configured, fs::perms::owner_all);
    fs::permissions(fromData, fs::perms::owner_all);
    // The launch data names another launcher and a path longer than its 64-byte field.
    const std::string data = DemoLaunchData(200, fromData.string(), "d:\\demo\\" + std::string(80, 'x'));
    run.WriteData("launch.bin", data);
    GiveTheDemoTheGamesTexts(run);

    ASSERT_EQ(run.Run({"--headless", "--launch-data", (run.Root() / "data" / "launch.bin").string(), "--demo-launcher",
                       configured.string()}),
              0);
    const std::string log = run.Log();
    EXPECT_TRUE(Has(log, "Setting the Launcher values. dwID: 1128552497\n")) << log;
    EXPECT_TRUE(Has(log, "Setting the Launcher values. dwTimeout: 200\n")) << log;
    EXPECT_TRUE(Has(log, "Setting the Launcher values. szLaunchedXBE: d:\\demo\\" + std::string(63 - 8, 'x') + "\n"))
        << "paths are cut at their field";
    EXPECT_TRUE(Has(log, "VokGameMgr: Timeout has occurred.\n")) << log;
    EXPECT_EQ(ReadFile(run.Root() / "handed-over.bin"), data) << "the launcher gets the whole launch data";
    EXPECT_FALSE(fs::exists(run.Root() / "intruder-ran"));

    // Without a configured launcher the time-out ends the game instead.
    ProgramRun alone("demo-alone");
    alone.WriteData("launch.bin", data);
    GiveTheDemoTheGamesTexts(alone);
    ASSERT_EQ(alone.Run({"--headless", "--launch-data", (alone.Root() / "data" / "launch.bin").string()}), 0);
    EXPECT_TRUE(Has(alone.Log(), "VokGameMgr: Timeout has occurred.\n"));
    EXPECT_TRUE(Has(alone.Log("memory.log"), "Main: Leaving main"));
    EXPECT_FALSE(fs::exists(run.Root() / "intruder-ran"));
}

TEST(Program, HelpAndVersionPrintAndEndWithoutStartingTheGame) {
    for (const char* option : {"-h", "--help"}) {
        ProgramRun run(std::string("help") + (option[1] == 'h' ? "short" : "long"));
        ASSERT_EQ(run.Run({"--headless", option}), 0) << option;
        EXPECT_TRUE(Has(run.StandardOutput(), "usage: ")) << option;
        EXPECT_TRUE(Has(run.StandardOutput(), "-h, --help")) << option;
        EXPECT_FALSE(fs::exists(run.RunDir() / "KV2.log")) << option << ": the game did not start";
    }
    ProgramRun run("version");
    ASSERT_EQ(run.Run({"--version"}), 0);
    EXPECT_EQ(run.StandardOutput(), "Tavrin 2.0.0.5 (game version 0.0.0.5)\n");
    EXPECT_FALSE(fs::exists(run.RunDir() / "KV2.log"));
}

TEST(Program, WithoutADisplayTheStartLineSaysTheFramesGoOffScreen) {
    ProgramRun run("nodisplay");
    ASSERT_EQ(run.Run({"--frames", "2"}, {"DISPLAY=", "WAYLAND_DISPLAY="}), 0);
    const std::string err = run.StandardError();
    EXPECT_TRUE(Has(err.substr(0, err.find('\n')), ", off screen (no display to open a window on: neither DISPLAY "
                                                    "nor WAYLAND_DISPLAY is set), 2 frames"))
        << err;
}

TEST(Program, AMissionThatIsNotThereIsNamedAndTheRunFails) {
    struct Case {
        std::vector<std::string> launch;
        const char* said;
    };
    const Case cases[] = {
        {{"-mission", "absent.mis", "-toe", "t1.toe"}, "VokGameMgr: mission not found: absent.mis (0 mission files"},
        {{"-mission", "absent.mis"}, "VokGameMgr: mission not found: absent.mis"},
        {{"-mission"}, "VokGameMgr: -mission needs the name of a mission file"},
        {{"-mission", "-toe", "t1.toe"}, "VokGameMgr: -mission needs the name of a mission file"},
    };
    int index = 0;
    for (const Case& c : cases) {
        ProgramRun run("nomission" + std::to_string(index++));
        std::vector<std::string> args = {"--headless", "--frames", "30"};
        args.insert(args.end(), c.launch.begin(), c.launch.end());
        EXPECT_EQ(run.Run(args), 1) << c.said;
        EXPECT_TRUE(Has(run.StandardError(), c.said)) << run.StandardError();
        EXPECT_FALSE(Has(run.Log(), "Main: frame limit")) << "the run ends at once";
        EXPECT_TRUE(Has(run.Log("memory.log"), "Main: Leaving main")) << "and cleanly";
    }
}

// A mission file that is there but does not read is named as damaged, with what is wrong
// with it, on the terminal; it is not reported as missing.
TEST(Program, ADamagedMissionFileIsNamedWithWhatIsWrongNotAsMissing) {
    struct Case {
        const char* bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"<MissionFile>\n<VersionNumber>1.0\n<Broken", "MissionFile: XML Parse Error"},
        {"<NotAMission/>\n", "MissionFile: Invalid XML root node (not a mission file) in broken.mis"},
    };
    int index = 0;
    for (const Case& c : cases) {
        ProgramRun run("damagedmission" + std::to_string(index++));
        run.WriteData("broken.mis", c.bytes);
        EXPECT_EQ(run.Run({"--headless", "--frames", "30", "-mission", "broken"}), 1) << c.reason;
        const std::string err = run.StandardError();
        EXPECT_TRUE(Has(err, c.reason)) << err;
        EXPECT_TRUE(Has(err, "VokGameMgr: the mission file broken.mis is damaged and did not load")) << err;
        EXPECT_FALSE(Has(err, "mission not found")) << err;
    }
}

TEST(Program, ARunDirectoryThatCannotBeWrittenIsRefusedAtTheStart) {
    ProgramRun run("unwritable");
    // Below a regular file nothing can be made, whoever runs the test.
    std::ofstream(run.Root() / "plain") << "x";
    const std::string below = (run.Root() / "plain" / "run").string();
    std::vector<std::string> dirs = {below};
    const fs::path locked = run.Root() / "readonly";
    if (geteuid() != 0) {  // root writes into a read-only directory all the same
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        dirs.push_back(locked.string());
    }
    for (const std::string& dir : dirs) {
        ASSERT_EQ(run.Run({"--headless", "--frames", "3", "--run-dir", dir}), 2) << dir;
        const std::string err = run.StandardError();
        EXPECT_TRUE(Has(err, "tavrin: cannot write to the run directory '" + dir + "': ")) << err;
        EXPECT_FALSE(Has(err, "d:\\")) << "the host directory is named, not the drive";
    }
    if (geteuid() != 0) fs::permissions(locked, fs::perms::owner_all);
}

TEST(Program, ASecondRunOnTheSameRunDirectoryIsRefusedWithTheHolderNamed) {
    ProgramRun first("lock");
    const pid_t pid = first.Start({"--headless"});
    for (int i = 0; i < 1000 && !Has(first.Log("memory.log"), "Main: Game started"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(Has(first.Log("memory.log"), "Main: Game started"));
    const std::string memory = first.Log("memory.log");

    ProgramRun second("lock-second");
    EXPECT_EQ(second.Run({"--headless", "--frames", "3", "--run-dir", first.RunDir().string()}), 2);
    EXPECT_TRUE(Has(second.StandardError(), "tavrin: the run directory '" + first.RunDir().string() +
                                                "' is in use by process " + std::to_string(pid) + " ("))
        << second.StandardError();
    EXPECT_EQ(first.Log("memory.log").rfind(memory, 0), 0u) << "the first run's log is untouched";

    kill(pid, SIGTERM);
    EXPECT_EQ(ProgramRun::Wait(pid), 0);
    // Once the holder has ended, the directory is free again.
    EXPECT_EQ(second.Run({"--headless", "--frames", "2", "--run-dir", first.RunDir().string()}), 0);
}

// The files a run writes to (screenshots, the trace) are opened at its start: one that
// cannot be written is refused with its reason before the run begins, never half a run later.
TEST(Program, AFileThatCannotBeWrittenIsRefusedAtTheStart) {
    ProgramRun run("badshot");
    const std::string shot = (run.Root() / "missing" / "shot.png").string();
    EXPECT_EQ(run.Run({"--headless", "--frames", "4", "--screenshot", "2:" + shot}), 2);
    EXPECT_TRUE(Has(run.StandardError(), "cannot write the screenshot '" + shot + "': No such file or directory\n"))
        << run.StandardError();
    EXPECT_FALSE(Has(run.Log(), "Main: frame limit")) << "the run never began";
    const std::string trace = (run.Root() / "missing" / "trace.jsonl").string();
    EXPECT_EQ(run.Run({"--headless", "--frames", "4", "--trace", trace}), 2);
    EXPECT_TRUE(Has(run.StandardError(), "cannot write the trace '" + trace + "': No such file or directory\n"))
        << run.StandardError();

    // A frame the run never reaches is refused before it starts.
    EXPECT_EQ(run.Run({"--headless", "--frames", "4", "--screenshot", "5:" + shot}), 2);
    EXPECT_TRUE(Has(run.StandardError(), "--screenshot frame 5 comes after the last frame (--frames 4)"))
        << run.StandardError();
    EXPECT_EQ(run.Run({"--headless", "--frames", "4", "--gfx", "null", "--screenshot", "2:" + shot}), 2)
        << "a device that draws nothing has no picture";

    // Two pictures of one run, asked for in any order.
    const std::string early = (run.Root() / "early.png").string(), late = (run.Root() / "late.png").string();
    EXPECT_EQ(run.Run({"--headless", "--frames", "4", "--screenshot", "4:" + late, "--screenshot", "2:" + early}), 0)
        << run.StandardError();
    for (const std::string& path : {early, late}) {
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> rgba;
        EXPECT_TRUE(plat::ReadPng(path.c_str(), width, height, rgba)) << path;
    }
}

// The statistics text over the start-up's first picture: its lines in red (no rate measured
// yet) at (50, 50), the fifth (the engine's and the rasteriser's time) below them, and the
// memory lines beside them, in the screenshot.
TEST(Program, TheStatisticsTextIsInThePicture) {
    ProgramRun run("stats");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string shot = (run.RunDir() / "stats.png").string();
    ASSERT_EQ(run.Run({"--headless", "--frames", "3", "--show-stats", "--screenshot", "3:" + shot}), 0)
        << run.StandardError();
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), width, height, pixels));
    ASSERT_EQ(width, 640u);
    // Pure text colours the scene never has: red, and green for the current memory line.
    auto count = [&](int x0, int y0, int x1, int y1, bool red) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                if (red ? p[0] > 180 && p[1] < 70 && p[2] < 70 : p[1] > 180 && p[0] < 70 && p[2] < 70) ++n;
            }
        }
        return n;
    };
    EXPECT_GT(count(48, 46, 250, 96, true), 150) << "the four statistics lines";
    EXPECT_GT(count(48, 96, 250, 112, true), 30) << "the engine's and the rasteriser's time";
    EXPECT_GT(count(368, 46, 520, 64, false), 60) << "the current memory line";
    // Below the text, round the first logo's picture (red too, in the movie's 320 x 240 in the
    // middle).
    for (const auto& r : {std::array<int, 4>{0, 360, 640, 480}, {0, 200, 160, 360}, {480, 200, 640, 360}})
        EXPECT_EQ(count(r[0], r[1], r[2], r[3], true) + count(r[0], r[1], r[2], r[3], false), 0)
            << "none below the text, at " << r[0] << ", " << r[1];
}

// The first sample mission as the player sees it, drawn by the real device (headless GL):
// the ground and the hut wear their textures under the night's light, neither a
// checkerboard nor a surface blown out to white. The pad script fixes the run's chances,
// so the view is the same every time: the hut on the right, the ground below.
TEST(Program, TheFirstSampleMissionsPictureIsTexturedAndLit) {
    ProgramRun run("m01picture");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string shot = (run.RunDir() / "m01.png").string();
    const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data/input/m01_kill.txt").string();
    ASSERT_EQ(run.Run({"--headless", "--frames", "25", "--screenshot", "25:" + shot, "--input-script", script,
                       "-mission", "m01_kessa_pumphouse"}),
              0)
        << run.StandardError();
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), width, height, pixels));
    ASSERT_EQ(width, 640u);
    struct Region {
        const char* what;
        std::uint32_t x0, y0, x1, y1;
    };
    for (const Region& r : {Region{"the hut's wall", 530, 200, 620, 380}, Region{"the ground", 100, 380, 180, 470}}) {
        SCOPED_TRACE(r.what);
        std::vector<bool> seen(1u << 18);
        std::size_t colours = 0, white = 0;
        for (std::uint32_t y = r.y0; y < r.y1; ++y) {
            for (std::uint32_t x = r.x0; x < r.x1; ++x) {
                const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
                const std::size_t key = (p[0] >> 2) << 12 | (p[1] >> 2) << 6 | (p[2] >> 2);
                if (!seen[key]) ++colours;
                seen[key] = true;
                if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
            }
        }
        EXPECT_GE(colours, 10u) << "a texture, not a flat or two-coloured surface";
        EXPECT_LT(white, (r.x1 - r.x0) * (r.y1 - r.y0) / 20) << "lit, not blown out";
    }
}

// The view follows where the player looks: m01_kill.txt's turn toward the sentry (frames 30
// to 81, some 29 degrees, less than his body needs to turn after it) takes the hut's wall out
// of the right of the picture, where a view kept on his body's facing would leave it.
TEST(Program, TheSampleMissionsTurnShowsInThePicture) {
    ProgramRun run("m01turn");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string before = (run.RunDir() / "before.png").string(), after = (run.RunDir() / "after.png").string();
    const std::string script = (std::filesystem::path(tavrin::test::SourceDir()) / "data/input/m01_kill.txt").string();
    ASSERT_EQ(run.Run({"--headless", "--fixed-step", "--frames", "100", "--screenshot", "25:" + before, "--screenshot",
                       "100:" + after, "--input-script", script, "-mission", "m01_kessa_pumphouse"}),
              0)
        << run.StandardError();
    std::uint32_t width = 0, height = 0, width2 = 0, height2 = 0;
    std::vector<std::uint8_t> first, second;
    ASSERT_TRUE(plat::ReadPng(before.c_str(), width, height, first));
    ASSERT_TRUE(plat::ReadPng(after.c_str(), width2, height2, second));
    ASSERT_EQ(width, width2);
    ASSERT_EQ(height, height2);
    // Where the hut's wall stood, right of the player, before the turn.
    std::size_t changed = 0, total = 0;
    for (std::uint32_t y = 200; y < 380; ++y) {
        for (std::uint32_t x = 530; x < 620; ++x, ++total) {
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            int most = 0;
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int{first[at + c]} - int{second[at + c]}));
            if (most > 32) ++changed;
        }
    }
    EXPECT_GT(changed, total / 4) << changed << " of " << total << " pixels changed";
}

// A healthy run tells the terminal one line; the log keeps everything.
// The first sample mission from the launch line: the whole load (map from its glob, the
// collision cache, forces, casings) runs, the mission reaches the running state with its
// soldiers in the map, and nothing on the way asserts or reaches the fatal handler.
TEST(Program, TheFirstSampleMissionLoadsAndRuns) {
    ProgramRun run("mission");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Run({"--headless", "--frames", "20", "-mission", "m01_kessa_pumphouse"}), 0) << run.StandardError();
    EXPECT_TRUE(Has(run.Log(), "VokSimulationMgr::HandleLoadMission: Done loading mission")) << run.Log();
    // The mission's mounted gun stands with its model and helper points.
    EXPECT_TRUE(Has(run.Log(), "VokSimulationMgr: Created stationary gun Pump MG")) << run.Log();
    EXPECT_FALSE(Has(run.Log(), "SimGun: ")) << run.Log();
    // Its own enemies and truck stand on the map, each soldier made from his sets.
    EXPECT_TRUE(Has(run.Log(), "SimGroundVehicle: Pump Truck drives on 4 wheels")) << run.Log();
    for (const char* fault : {"Could not find NavMesh for Actor", "Guy is outside of world", "Could not find Character"})
        EXPECT_FALSE(Has(run.Log(), fault)) << fault << "\n" << run.Log();
    EXPECT_TRUE(Has(run.Log(), "Status is Running")) << run.Log();
    EXPECT_FALSE(Has(run.StandardError(), "Assertion Failed")) << run.StandardError();
    EXPECT_FALSE(Has(run.Log(), "Fatal Error")) << run.Log();
}

#if defined(KQ_DEBUG_TOOLS)
// --input-script in the sample mission: the script's pad plays frame by frame, a bad line
// is named with its file and line, and the player's controller has a soldier to steer. It
// draws nothing: the software GL driver loads a compiler library with a thread-local block,
// which this compiler's LeakSanitizer misreads at exit when the heap places it 16 bytes past
// a page ("DTLS 13 at 0x230c", and its tracer dies); where it lands moves with every soldier
// the mission makes.
TEST(Program, AnInputScriptPlaysThePadInTheSampleMission) {
    ProgramRun run("inputscript");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = (run.Root() / "walk.txt").string();
    std::ofstream(script) << "# walk, then stop\nframe 25 pad 0 ly 32767\nframe 26 pad 9 ly 0\nframe 35 pad 0 ly 0\n";
    ASSERT_EQ(run.Run({"--headless", "--gfx", "null", "--frames", "40", "--input-script", script, "-mission",
                       "m01_kessa_pumphouse"}),
              0)
        << run.StandardError();
    const std::string log = run.Log();
    EXPECT_TRUE(Has(log, "input script " + script + ":3: the pad must be 0 to 3, not '9', line ignored")) << log;
    EXPECT_TRUE(Has(log, "input script: frame 25 pad 0 ly 32767")) << log;
    EXPECT_TRUE(Has(log, "input script: frame 35 pad 0 ly 0")) << log;
    EXPECT_TRUE(Has(log, "VokInputMgr: controller 0 steers object ")) << log;
    EXPECT_FALSE(Has(log, "has no soldier to steer")) << log;
}
#endif

// Starts the sample mission with the remote console, waits until it runs and connects the tool
// to the console: the tool, or null (with the failure recorded) when either does not come up.
std::unique_ptr<tavrin::test::LoopbackTool> StartSampleMissionWithConsole(ProgramRun& run, pid_t& pid) {
    pid = run.Start({"--headless", "--remote-console", "0", "-mission", "m01_kessa_pumphouse"});
    const bool listening = RemoteConsolePort(run) > 0;
    EXPECT_TRUE(listening) << run.StandardError();
    for (int i = 0; listening && i < 3000 && !Has(run.Log(), "Status is Running"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Has(run.Log(), "Status is Running")) << run.Log();
    // The status turns to running as the start's synchronisation ends; the action begins (the
    // clock unpaused, the script's start-up run: m01 says so) at the next update. A command
    // between the two would catch the mission half started.
    for (int i = 0; listening && i < 3000 && !Has(run.Log(), "m01 action begins"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(Has(run.Log(), "m01 action begins")) << run.Log();
    if (!Has(run.Log(), "Status is Running")) return nullptr;
    auto tool = tavrin::test::ConnectedTool(run);
    EXPECT_NE(tool, nullptr);
    return tool;
}

// In the running sample mission the simulation's console commands reach the player's
// soldier: "loc" answers its place, "mark" and "teleport" move it back to the mark, and
// "HavokTimeStep" takes a step length and refuses one below 0.
TEST(Program, TheSimulationsConsoleCommandsActOnTheSampleMissionsSoldier) {
    ProgramRun run("missionconsole");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    pid_t pid = 0;
    const auto tool = StartSampleMissionWithConsole(run, pid);
    ASSERT_NE(tool, nullptr);
    const auto command = [&](const std::string& line, const std::string& printed, const std::string& logged) {
        return ConsoleCommand(run, *tool, line, printed, logged);
    };
    // The player's soldier starts where the mission puts the squad: in its insertion zone,
    // the box (0, 0) to (6, 6) on the yard's floor (soldiers pushed apart may stand a little out).
    const std::string start = command("loc", "location is ", "");
    float x = -100.0f, y = -100.0f, z = -100.0f;
    ASSERT_EQ(std::sscanf(start.c_str(), "location is %f %f %f", &x, &y, &z), 3) << start << run.Log();
    EXPECT_TRUE(x >= -1.0f && x <= 7.0f && y >= -1.0f && y <= 7.0f) << start;
    EXPECT_NEAR(z, 0.0f, 0.5f) << start;
    EXPECT_FALSE(Has(run.Log("KV2_ARTIST.log"), "This enemy has no start location")) << run.Log("KV2_ARTIST.log");
    EXPECT_NE(command("mark", "", "marking avatar's location: "), "");
    EXPECT_EQ(command("teleport 1 2 3", "Teleported", ""), "Teleported avatar to: 1.0 2.0 3.0");
    EXPECT_NE(command("teleport", "Teleported avatar to: ", ""), "") << "back to the mark";
    EXPECT_EQ(command("HavokTimeStep -0.5", "HavokTimeStep", ""),
              "HavokTimeStep: the step must be a number of seconds above 0");
    EXPECT_TRUE(tool->SendRaw("KQCMD!HavokTimeStep 0.008\n"));
    EXPECT_NE(command("loc", "location is ", ""), "") << "the game runs on with the shorter step";
    kill(pid, SIGINT);
    EXPECT_EQ(ProgramRun::Wait(pid), 130);
    EXPECT_TRUE(Has(run.Log(), "marking avatar's location: ")) << run.Log();
    EXPECT_FALSE(Has(run.StandardError(), "Assertion Failed")) << run.StandardError();
    EXPECT_FALSE(Has(run.Log(), "Fatal Error")) << run.Log();
}

// The sample mission's script loads on the host with the mission, and the script manager's
// "autowin" from the remote console takes the mission from the Action phase to Post-Action.
TEST(Program, TheSampleMissionsScriptLoadsAndAutowinEndsTheMission) {
    ProgramRun run("missionscript");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    pid_t pid = 0;
    const auto tool = StartSampleMissionWithConsole(run, pid);
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(tool->SendRaw("KQCMD!autowin\n"));
    for (int i = 0; i < 1500 && !Has(run.Log(), "Phase is PostAction"); ++i) {
        tool->ReadLine(10);
    }
    kill(pid, SIGINT);
    EXPECT_EQ(ProgramRun::Wait(pid), 130);
    const std::string log = run.Log();
    EXPECT_TRUE(Has(log, "VokSimulationMgr::HandleLoadMission: Mission file(script) loaded")) << log;
    EXPECT_FALSE(Has(log, "Warning: Script is null")) << log;
    EXPECT_FALSE(Has(log, "VokScriptMgr::")) << "the script decoded and loaded whole\n" << log;
    const std::size_t won = log.find("Autowin - skipping to after action review...\n");
    ASSERT_NE(won, std::string::npos) << log;
    EXPECT_NE(log.find("Phase is PostAction", won), std::string::npos) << log;
    EXPECT_FALSE(Has(run.StandardError(), "Assertion Failed")) << run.StandardError();
    EXPECT_FALSE(Has(log, "Fatal Error")) << log;
}

// One game object as the "objects" command lists it: "id:class@x,y,z/team,alert,disabled".
struct ListedObject {
    unsigned id = 0, classID = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    int team = 0, alert = 0, disabled = 0;
};

std::vector<ListedObject> ParseObjects(const std::string& line) {
    std::vector<ListedObject> objects;
    std::istringstream in(line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ')));
    std::string entry;
    while (in >> entry) {
        ListedObject o;
        if (std::sscanf(entry.c_str(), "%u:%u@%f,%f,%f/%d,%d,%d", &o.id, &o.classID, &o.x, &o.y, &o.z, &o.team, &o.alert,
                        &o.disabled) == 8)
            objects.push_back(o);
    }
    return objects;
}

// A saved game of the running sample mission loads back whole: the same objects of the same
// classes, in their places and states. One whose object part is damaged is refused and leaves
// the mission as it was, or loads a mission with its objects; never an empty one.
TEST(Program, ASavedMissionLoadsWholeOrNotAtAll) {
    ProgramRun run("savedmission");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    pid_t pid = 0;
    const auto tool = StartSampleMissionWithConsole(run, pid);
    ASSERT_NE(tool, nullptr);
    const auto command = [&](const std::string& line, const std::string& printed) {
        return ConsoleCommand(run, *tool, line, printed, "", 3000);
    };
    // Objects the mission moves (a walking patrol, a driven truck) are compared by what they
    // are, the others where they are too: the game runs on between the listings.
    // With `alertMayRise` a soldier whose alert went up from a to b still counts as the same:
    // the game runs on, and m01's reserve meets the squad (a load would bring the old level back).
    const auto same = [](const std::vector<ListedObject>& a, const std::vector<ListedObject>& b, float tolerance,
                         const std::vector<const std::vector<ListedObject>*>& earlier = {}, bool alertMayRise = false) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const bool alertMoved = alertMayRise ? b[i].alert < a[i].alert : a[i].alert != b[i].alert;
            if (a[i].id != b[i].id || a[i].classID != b[i].classID || a[i].team != b[i].team || alertMoved ||
                a[i].disabled != b[i].disabled)
                return false;
            const auto apart = [&](const ListedObject& p, const ListedObject& q, float by) {
                return std::fabs(p.x - q.x) > by || std::fabs(p.y - q.y) > by || std::fabs(p.z - q.z) > by;
            };
            bool moves = false;
            for (const std::vector<ListedObject>* listing : earlier)
                moves = moves || (listing->size() == a.size() && apart(a[i], (*listing)[i], 0.01f));
            if (moves) continue;
            if (apart(a[i], b[i], tolerance)) return false;
        }
        return true;
    };
    // A listing before the save tells the soldiers on the move at the save (m01's reserve walks
    // from its respawn zone from its second second on).
    const std::vector<ListedObject> first = ParseObjects(command("objects", "objects"));
    const std::string saved = command("savemission", "savemission: ");
    unsigned bytes = 0, objectBytes = 0;
    ASSERT_EQ(std::sscanf(saved.c_str(), "savemission: %u bytes, object part of %u bytes", &bytes, &objectBytes), 2)
        << saved << run.Log();
    const std::vector<ListedObject> before = ParseObjects(command("objects", "objects"));
    const std::vector<ListedObject> beforeAgain = ParseObjects(command("objects", "objects"));
    ASSERT_GE(before.size(), 7u) << "the sample mission's soldiers, vehicle and guns";

    // Loaded back unchanged: the same mission, each object where it was (a soldier settles
    // on the ground by a few centimetres). The motor pool's driver is still sitting down into
    // the truck's seat as the action begins: he moves between the two listings before the
    // load, and is compared by what he is.
    EXPECT_EQ(command("loadmission", "loadmission: "), "loadmission: loaded, " + std::to_string(before.size()) + " objects")
        << run.Log();
    const std::vector<ListedObject> after = ParseObjects(command("objects", "objects"));
    EXPECT_TRUE(same(before, after, 0.25f, {&first, &beforeAgain})) << command("objects", "objects");
    EXPECT_FALSE(Has(run.Log(), "could not be restored whole")) << run.Log();
    EXPECT_FALSE(Has(run.Log(), "unknown, not read")) << run.Log();
    // A whole saved game loads without breaking a premise of the program's.
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.StandardError())) << run.StandardError();

    // Flipped bytes through the object part: refused with the mission as it was, or loaded
    // with every object there. The part's layout follows the mission's state when saved, so
    // the bytes taken at a stride land on other fields in each run; its head (highest id,
    // count) and the first entry's id and class id are always where the flips below put them,
    // and the class id's flip must be refused.
    std::vector<unsigned> flips;
    for (unsigned at = 0; at < 14 && at < objectBytes; ++at) flips.push_back(at);
    for (unsigned at = 14; at < objectBytes; at += std::max(1u, objectBytes / 40)) flips.push_back(at);
    constexpr unsigned kFirstClassID = 12;
    int refused = 0, loaded = 0;
    for (const unsigned at : flips) {
        const std::vector<ListedObject> was = ParseObjects(command("objects", "objects"));
        const std::vector<ListedObject> wasAgain = ParseObjects(command("objects", "objects"));
        const std::string result = command("loadmission flip " + std::to_string(at), "loadmission: ");
        const std::vector<ListedObject> now = ParseObjects(command("objects", "objects"));
        // No answer: the program ended (the terminal has its report) or hangs; either way the
        // commands after it would only time out.
        EXPECT_FALSE(result.empty()) << "flip at " << at << ": no answer\n" << run.StandardError();
        if (result.empty()) break;
        if (at == kFirstClassID) {
            EXPECT_TRUE(Has(result, "refused")) << "the first object's class id: " << result;
        }
        if (Has(result, "refused")) {
            ++refused;
            EXPECT_TRUE(same(wasAgain, now, 0.25f, {&was, &before}, true)) << "flip at " << at << ": " << result;
        } else {
            ++loaded;
            EXPECT_TRUE(Has(result, "loaded")) << result;
            EXPECT_FALSE(now.empty()) << "flip at " << at << " loaded an empty mission";
        }
    }
    EXPECT_GT(refused, 0);
    kill(pid, SIGINT);
    EXPECT_EQ(ProgramRun::Wait(pid), 130);
    EXPECT_FALSE(Has(run.Log(), "VokErrorHandler has received a fatal")) << run.Log();
    std::printf("flips: %d refused, %d loaded\n", refused, loaded);
}

TEST(Program, AHealthyRunWritesOnlyItsStartLineToTheTerminal) {
    ProgramRun run("quiet");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Run({"--headless", "--frames", "3", "-server"}), 0) << run.StandardError();
    std::istringstream err(run.StandardError());
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(err, line)) {
        // The zoom pass's two textures are not in data/ yet.
        if (Has(line, "Could not find texture 'Zoom")) continue;
        lines.push_back(line);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("tavrin: Tavrin ", 0), 0u) << lines[0];
    EXPECT_EQ(lines.size(), 1u) << run.StandardError();
    EXPECT_TRUE(Has(run.Log(), "VokDataMgr: campaign missions: 2\n")) << "the log has the rest";
    // Only the campaign's missions and the test missions, played under no game type, fit no
    // mission list.
    std::istringstream log(run.Log());
    while (std::getline(log, line)) {
        if (!Has(line, "Could not categorize mission file")) continue;
        // The test missions are the sample data's "sp_test_" ones.
        EXPECT_TRUE(Has(line, "- m01_kessa_pumphouse.mis") || Has(line, "- m02_quarry_road.mis") ||
                    Has(line, "- sp_test_"))
            << line;
    }

    // With --verbose the terminal shows the log as well.
    ASSERT_EQ(run.Run({"--headless", "--frames", "3", "--verbose"}), 0);
    EXPECT_TRUE(Has(run.StandardError(), "VokDataMgr: campaign missions: 2\n")) << run.StandardError();
}

}  // namespace
