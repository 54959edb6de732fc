// The game lobby in the running program: two consoles on loopback driven only by their pad
// scripts through the set-up screens meet in "GAME_LOBBY"; the client readies, the host
// starts, and both load the mission and reach the action phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <chrono>
#include <csignal>
#include <thread>

#include "platform/gfx/PngFile.h"
#include "play/ConsolePair.h"
#include "play/PlayRun.h"
#include "play/ProfileWriter.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"

namespace {

using tavrin::test::PlayRun;

// A picture the program wrote, and how many pixels of a region are close to a colour.
struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba) && width == 640; }
    std::uint32_t CountNear(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
                            const std::uint8_t (&color)[3]) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                bool near = true;
                for (int c = 0; c < 3; ++c) near = near && std::abs(p[c] - color[c]) < 24;
                n += near;
            }
        return n;
    }
    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

bool HasHeadlessGL() {
    tavrin::test::ProgramRun probe("lobby-gl-probe");
    probe.UseSourceData();
    return probe.Run({"--headless", "--gfx", "gl", "--frames", "2"}, {}, 60) == 0;
}

bool Opened(const PlayRun& run, const std::string& screen) {
    for (const auto& line : run.Messages("kMsgID_OpenScreen"))
        if (line["p"].size() == 3 && line["p"][1].get<std::string>() == screen) return true;
    return false;
}

// The ready assignments (353) of a trace as (player id, ready).
std::vector<std::pair<int, bool>> ReadyAssignments(const PlayRun& run) {
    std::vector<std::pair<int, bool>> out;
    for (const auto& line : run.Messages("kMsgID_PlayerReadyAssign"))
        if (line["p"].size() >= 2) out.emplace_back(line["p"][0].get<int>(), line["p"][1].get<bool>());
    return out;
}

// Polls a console's trace (written a line at a time) until the test holds or the seconds pass.
template <typename Test>
bool WaitForTrace(const std::filesystem::path& trace, int seconds, Test&& test) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (test(trace)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool ClientReadyIn(const std::filesystem::path& trace) {
    for (const auto& line : tavrin::test::TraceMessages(trace, "kMsgID_PlayerReadyAssign"))
        if (line["p"].size() >= 2 && line["p"][0] == 1 && line["p"][1] == true) return true;
    return false;
}

bool InActionIn(const std::filesystem::path& trace) {
    for (const auto& line : tavrin::test::TraceMessages(trace, "kMsgID_GameStateChanged"))
        if (line["p"][0].get<std::uint32_t>() >> 24 == tavrin::test::kPhaseAction) return true;
    return false;
}

// The host goes the set-up road of mp_host_link.txt and the client joins by
// mp_lobby_client.txt and readies in the lobby; the host's A, which no frame of a pad script
// can time against another console (a front end runs its frames as fast as it can), is the
// root's press through the remote console once the client's ready has come back.
TEST(PlayLobby, BothConsolesMeetInTheLobbyTheClientReadiesAndTheHostStarts) {
    tavrin::test::Console host("lobby-host"), client("lobby-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(host.play.Program().RunDir(), {"Hosty"}));
    ASSERT_TRUE(tavrin::test::WriteProfiles(client.play.Program().RunDir(), {"Joiner"}));
    const int port = tavrin::test::FreeGamePort();
    const std::string input = tavrin::test::SourceDir() + "/data/input/";
    const pid_t hostPid = host.Start("127.0.0.1", port, 2000000,
                                     {"--remote-console", "0", "--input-script", input + "mp_host_link.txt"});
    if (!tavrin::test::WaitForLog(host.play.Program(), "Mode is MultiplayerServer", 90)) {
        kill(hostPid, SIGKILL);
        tavrin::test::ProgramRun::Wait(hostPid);
        FAIL() << "the host never served: " << host.Log();
    }
    // The client joins at its frame 1500 and readies at 1700; under GL it takes its picture of
    // the lobby between the two.
    std::filesystem::path shotPath = client.play.Program().Root() / "lobby.png";
    std::vector<std::string> clientLaunch = {"--input-script", input + "mp_lobby_client.txt"};
    if (HasHeadlessGL()) clientLaunch.insert(clientLaunch.end(), {"--gfx", "gl", "--screenshot", "1680:" + shotPath.string()});
    else shotPath.clear();
    const pid_t clientPid = client.Start("127.0.0.2", port, 2000000, clientLaunch);
    const bool ready = WaitForTrace(host.play.TracePath(), 180, ClientReadyIn);
    if (ready) {
        tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(tavrin::test::RemoteConsolePort(host.play.Program())));
        EXPECT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");
        tavrin::test::SendConsoleLine(tool, "uiButton A");
        WaitForTrace(host.play.TracePath(), 120, InActionIn);
        WaitForTrace(client.play.TracePath(), 120, InActionIn);
    }
    kill(clientPid, SIGTERM);
    kill(hostPid, SIGTERM);
    const int clientStatus = tavrin::test::ProgramRun::Wait(clientPid);
    const int hostStatus = tavrin::test::ProgramRun::Wait(hostPid);
    EXPECT_EQ(clientStatus, 0) << client.play.Program().StandardError();
    EXPECT_EQ(hostStatus, 0) << host.play.Program().StandardError();
    host.play.ReadTrace();
    client.play.ReadTrace();
    ASSERT_TRUE(ready) << "the client's ready never came back to the host";

    EXPECT_TRUE(Opened(host.play, "GAME_LOBBY"));
    EXPECT_TRUE(Opened(client.play, "GAME_LOBBY"));
    // The client's system is 1: its player id is 1 (controller 0). Its ready came back to
    // both consoles.
    for (PlayRun* run : {&host.play, &client.play}) {
        const auto assigned = ReadyAssignments(*run);
        EXPECT_NE(std::find(assigned.begin(), assigned.end(), std::make_pair(1, true)), assigned.end());
    }
    // The host's A launched: 372 true, then the countdown, then the mission on both.
    bool launched = false;
    for (const auto& line : host.play.Messages("kMsgID_LaunchGame"))
        launched = launched || (line["p"].size() >= 1 && line["p"][0].get<bool>());
    EXPECT_TRUE(launched);
    EXPECT_FALSE(client.play.Messages("kMsgID_LaunchCountdown").empty());
    EXPECT_TRUE(host.play.ReachesPhaseAfter(0, tavrin::test::kPhaseAction));
    EXPECT_TRUE(client.play.ReachesPhaseAfter(0, tavrin::test::kPhaseAction));

    // Under GL the client's lobby shows two rows: the host's with its host mark, its own with
    // the local mark; the third row is empty.
    Picture shot;
    if (!shotPath.empty() && shot.Read(shotPath)) {
        // A region's pixels that differ from its row's background (sampled right of the names).
        auto marked = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
            const std::uint8_t* sample = shot.At(310, y0 + 2);
            const std::uint8_t back[3] = {sample[0], sample[1], sample[2]};
            return (x1 - x0) * (y1 - y0) - shot.CountNear(x0, y0, x1, y1, back);
        };
        EXPECT_GT(marked(38, 71, 48, 81), 50u) << "the host mark of row 0";
        EXPECT_LT(marked(54, 73, 66, 79), 10u) << "no local mark on row 0";
        EXPECT_LT(marked(38, 92, 48, 102), 10u) << "no host mark on row 1";
        EXPECT_GT(marked(54, 94, 66, 100), 40u) << "the local mark of row 1";
        EXPECT_GT(marked(72, 67, 200, 84), 20u) << "the host's name";
        EXPECT_GT(marked(72, 88, 200, 105), 20u) << "the client's name";
        EXPECT_LT(marked(72, 109, 200, 126), 10u) << "row 2 is empty";
    }
}

}  // namespace
