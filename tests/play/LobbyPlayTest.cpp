// The game lobby in the running program: two consoles on loopback driven only by their pad
// scripts through the set-up screens meet in "GAME_LOBBY"; the client readies, the host
// starts, and both load the mission and reach the action phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <chrono>
#include <cstdio>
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

// The frame of the first 194 of a trace that opens the screen, -1 when none does.
int OpenedAt(const std::filesystem::path& trace, const std::string& screen, int after = -1) {
    for (const auto& line : tavrin::test::TraceMessages(trace, "kMsgID_OpenScreen"))
        if (line["p"].size() == 3 && line["p"][1].get<std::string>() == screen && line["f"].get<int>() > after)
            return line["f"].get<int>();
    return -1;
}

// The rows the screen showed at its last filling, from its trace lines ("screen", "rows",
// "local": how many rows hold a player and the first of this console's own): {-1, -1} before
// the first.
std::pair<int, int> LastRows(const std::filesystem::path& trace, const std::string& screen) {
    std::pair<int, int> last{-1, -1};
    std::ifstream in(trace);
    const std::string key = "\"screen\":\"" + screen + "\"";
    for (std::string line; std::getline(in, line);) {
        if (line.find(key) == std::string::npos) continue;
        const tavrin::test::Json parsed = tavrin::test::Json::parse(line, nullptr, false);
        if (!parsed.is_discarded() && parsed.contains("rows") && parsed.contains("local"))
            last = {parsed["rows"].get<int>(), parsed["local"].get<int>()};
    }
    return last;
}

// Whether the console's trace shows its own 42 that asks for the client's join screen (25 of
// mode 3): the game list's join is under way.
bool JoiningIn(const std::filesystem::path& trace) {
    for (const auto& line : tavrin::test::TraceMessages(trace, "kMsgID_ChangeGameStates"))
        if (!line["p"].empty() && line["p"][0].is_number()) {
            const std::uint32_t word = line["p"][0].get<std::uint32_t>();
            if ((word >> 16 & 0xFFu) == 3 && (word >> 8 & 0xFFu) == 25) return true;
        }
    return false;
}

// A joining console's road from the game list, each press through its remote console once its
// trace shows the screen the press is for (its pad script, mp_lobby_client.txt, ends on the
// game list): the front end runs its frames as fast as it can, so no frame of a script can be
// timed against the host's listing or the join's answer. A goes again while the game list
// has not begun a join (the host's game not listed yet); the screen the join opens is waited
// for. False when that screen never opens.
bool JoinFromTheList(tavrin::test::Console& console, const std::string& screen) {
    const std::filesystem::path trace = console.play.TracePath();
    if (!WaitForTrace(trace, 120, [](const std::filesystem::path& t) { return OpenedAt(t, "GAME_LIST") >= 0; }))
        return false;
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (OpenedAt(trace, screen) >= 0) return true;
        if (!JoiningIn(trace)) console.Send("uiButton A");
        WaitForTrace(trace, JoiningIn(trace) ? 30 : 3,
                     [&](const std::filesystem::path& t) { return OpenedAt(t, screen) >= 0; });
    }
    return OpenedAt(trace, screen) >= 0;
}

// The client's A in the lobby, through its remote console, until the host's trace shows the
// client's player (1) ready; A goes again only while the client has not been told it is ready
// (its A asks for the opposite of what it was told).
bool ReadyInTheLobby(tavrin::test::Console& client, const std::filesystem::path& hostTrace) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (ClientReadyIn(hostTrace)) return true;
        if (!ClientReadyIn(client.play.TracePath())) client.Send("uiButton A");
        if (WaitForTrace(hostTrace, 15, ClientReadyIn)) return true;
    }
    return ClientReadyIn(hostTrace);
}

// A picture of the console's screen now, by its remote console's "screenshot": the path it was
// written to, empty when it was not.
std::filesystem::path TakePicture(tavrin::test::Console& console, const std::string& name) {
    const std::string reply = console.Send("screenshot " + name);
    const std::string marker = "screenshot: ";
    const std::size_t at = reply.find(marker);
    if (at == std::string::npos || reply.find("could not") != std::string::npos) return {};
    std::string path = reply.substr(at + marker.size());
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    return path;
}

// The host goes the set-up road of mp_host_link.txt and the client that of mp_lobby_client.txt
// to the game list; the client's join and ready and the host's A (no frame of a pad script can
// be timed against another console: a front end runs its frames as fast as it can) are presses
// through their remote consoles once the screens they are for are up.
TEST(PlayLobby, BothConsolesMeetInTheLobbyTheClientReadiesAndTheHostStarts) {
    tavrin::test::Console host("lobby-host"), client("lobby-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(host.play.Program().RunDir(), {"Hosty"}));
    ASSERT_TRUE(tavrin::test::WriteProfiles(client.play.Program().RunDir(), {"Joiner"}));
    const int port = tavrin::test::FreeGamePort();
    const std::string input = tavrin::test::SourceDir() + "/data/input/";
    const pid_t hostPid = host.Host(port, {"--remote-console", "0", "--input-script", input + "mp_host_link.txt"},
                                    tavrin::test::Hosting::kByPad);
    if (hostPid < 0) FAIL() << "the host never served: " << host.Log();
    // Under GL the client takes its picture of the lobby before its ready.
    const bool gl = HasHeadlessGL();
    std::vector<std::string> clientLaunch = {"--remote-console", "0", "--input-script", input + "mp_lobby_client.txt"};
    if (gl) clientLaunch.insert(clientLaunch.end(), {"--gfx", "gl"});
    const pid_t clientPid = client.Start("127.0.0.2", port, 2000000, clientLaunch);
    std::filesystem::path shotPath;
    bool ready = false;
    if (client.OpenConsole() && JoinFromTheList(client, "GAME_LOBBY")) {
        if (gl) {
            // The rows come from the player table, read again at least every two seconds.
            std::this_thread::sleep_for(std::chrono::seconds(3));
            shotPath = TakePicture(client, "lobby.png");
        }
        ready = ReadyInTheLobby(client, host.play.TracePath());
    }
    if (ready) {
        const bool hostOpened = host.OpenConsole();
        EXPECT_TRUE(hostOpened);
        if (hostOpened) tavrin::test::SendSilentConsoleLine(*host.console, "uiButton A");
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
    if (gl) {
        EXPECT_FALSE(shotPath.empty()) << "the client's picture of the lobby";
    }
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

// The frame of the first change to the action phase of a trace, -1 before it.
int InActionAt(const std::filesystem::path& trace) {
    for (const auto& line : tavrin::test::TraceMessages(trace, "kMsgID_GameStateChanged"))
        if (line["p"][0].get<std::uint32_t>() >> 24 == tavrin::test::kPhaseAction) return line["f"].get<int>();
    return -1;
}

// A round of the lobby's launch to its results: the host and the client meet in the lobby (as
// above), the host's A launches, and once both are in the action the host ends the round from
// its action menu (end mission: the host ends a linked game for every console) until both
// show "MPAFTER_ACTION". The host's buttons go through its remote console.
struct RoundToResults {
    explicit RoundToResults(const std::string& name) : host(name + "-host"), client(name + "-client") {}

    bool Play(const std::vector<std::string>& clientExtra) {
        if (!Begin(clientExtra) || !EndFromTheActionMenu()) return false;
        auto showsResults = [](const std::filesystem::path& trace) { return OpenedAt(trace, "MPAFTER_ACTION") >= 0; };
        results = WaitForTrace(host.play.TracePath(), 60, showsResults) && WaitForTrace(client.play.TracePath(), 60, showsResults);
        return results;
    }
    // The host's end of the round as its player ends it: START opens the action menu for pad
    // 0, up takes the focus round to the list's last item (the host's end mission), A asks,
    // left takes the question's focus from NO to YES, and A answers. Each press waits for the
    // screen it is for in the host's trace; false when one never opens.
    bool EndFromTheActionMenu() {
        const std::filesystem::path trace = host.play.TracePath();
        const int action = InActionAt(trace);
        if (!host.console || action < 0) return false;
        tavrin::test::SendSilentConsoleLine(*host.console, "uiButton START");
        if (!WaitForTrace(trace, 30, [&](const std::filesystem::path& t) { return OpenedAt(t, "ACTION_MENU", action) >= 0; }))
            return false;
        const int menu = OpenedAt(trace, "ACTION_MENU", action);
        tavrin::test::SendSilentConsoleLine(*host.console, "uiButton U");
        tavrin::test::SendSilentConsoleLine(*host.console, "uiButton A");
        if (!WaitForTrace(trace, 30, [&](const std::filesystem::path& t) { return OpenedAt(t, "DIALOG_YESNO", menu) >= 0; }))
            return false;
        tavrin::test::SendSilentConsoleLine(*host.console, "uiButton L");
        return tavrin::test::SendSilentConsoleLine(*host.console, "uiButton A");
    }
    // The round begun: both consoles in the action.
    bool Begin(const std::vector<std::string>& clientExtra) {
        if (!tavrin::test::WriteProfiles(host.play.Program().RunDir(), {"Hosty"}) ||
            !tavrin::test::WriteProfiles(client.play.Program().RunDir(), {"Joiner"}))
            return false;
        if (port == 0) port = tavrin::test::FreeGamePort();
        const std::string input = tavrin::test::SourceDir() + "/data/input/";
        std::vector<std::string> hostLaunch = {"--remote-console", "0", "--input-script", input + hostScript};
        hostLaunch.insert(hostLaunch.end(), hostExtra.begin(), hostExtra.end());
        hostPid = host.Host(port, hostLaunch, tavrin::test::Hosting::kByPad);
        if (hostPid < 0) return false;
        std::vector<std::string> launch = {"--remote-console", "0", "--input-script", input + "mp_lobby_client.txt"};
        launch.insert(launch.end(), clientExtra.begin(), clientExtra.end());
        clientPid = client.Start("127.0.0.2", port, 4000000, launch);
        ready = client.OpenConsole() && JoinFromTheList(client, "GAME_LOBBY") &&
                ReadyInTheLobby(client, host.play.TracePath());
        if (!ready) return false;
        if (!host.OpenConsole()) return false;
        Send("uiButton A");
        inAction = WaitForTrace(host.play.TracePath(), 120, InActionIn) && WaitForTrace(client.play.TracePath(), 120, InActionIn);
        return inAction;
    }
    // A line to the host's console, read for its answer (30 seconds for a line that prints
    // nothing; the rounds that end on "autowin" straight after the action begins are played
    // at that pace).
    void Send(const std::string& line) { host.Send(line); }
    // Both stopped and their traces read; both ended well (and showed the results, unless the
    // round was only begun).
    void Stop(bool resultsWanted = true) {
        for (pid_t pid : {clientPid, hostPid})
            if (pid > 0) kill(pid, SIGTERM);
        const int clientStatus = clientPid > 0 ? tavrin::test::ProgramRun::Wait(clientPid) : 0;
        const int hostStatus = hostPid > 0 ? tavrin::test::ProgramRun::Wait(hostPid) : 0;
        EXPECT_EQ(clientStatus, 0) << client.play.Program().StandardError();
        EXPECT_EQ(hostStatus, 0) << host.play.Program().StandardError();
        // A round only begun is not read here: its consoles run far ahead of the test, and
        // their traces are read as they are written.
        if (resultsWanted) {
            host.play.ReadTrace();
            client.play.ReadTrace();
        }
        EXPECT_TRUE(ready) << "the client's ready never came back to the host";
        EXPECT_TRUE(inAction) << "the round never began: " << host.Log();
        if (resultsWanted) {
            EXPECT_TRUE(results) << "the results never showed: " << client.Log();
        }
    }

    tavrin::test::Console host, client;
    // The host's set-up road and its further launch options.
    std::string hostScript = "mp_host_link.txt";
    std::vector<std::string> hostExtra;
    pid_t hostPid = -1, clientPid = -1;
    int port = 0;
    bool ready = false, inAction = false, results = false;
};

// The round's end shows the results on both consoles on their first page, the client's picture
// shows the round's rows (the host's soldier among them: it is made on the client while the
// client changes to the action's endpoint), and the host's A brings both back to the lobby.
TEST(PlayLobby, TheRoundsEndShowsTheResultsOnBothAndTheHostsATakesBothBackToTheLobby) {
    RoundToResults round("results");
    if (!round.host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::Console& client = round.client;
    // Under GL the client takes its picture of the results through its remote console.
    const bool gl = HasHeadlessGL();
    std::vector<std::string> clientExtra;
    if (gl) clientExtra = {"--gfx", "gl"};
    bool back = false;
    std::filesystem::path shotPath;
    if (round.Play(clientExtra)) {
        // The results' rows come from the live data or the host's score table.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (gl && round.client.console) shotPath = TakePicture(round.client, "results.png");
        round.Send("uiButton A");
        back = WaitForTrace(client.play.TracePath(), 60, [](const std::filesystem::path& trace) {
            return OpenedAt(trace, "GAME_LOBBY", OpenedAt(trace, "MPAFTER_ACTION")) >= 0;
        });
    }
    round.Stop();
    ASSERT_TRUE(round.results);
    EXPECT_TRUE(back) << "the client never went back to the lobby: " << client.Log();

    // The host's end mission ended the round for both (the menu's end, result 0), not its time.
    EXPECT_EQ(round.host.Log().find("timer expired for game"), std::string::npos) << "the round's time ran out";
    for (PlayRun* run : {&round.host.play, &client.play}) {
        bool ended = false;
        for (const auto& line : run->Messages("kMsgID_EndGameAll")) ended = ended || (!line["p"].empty() && line["p"][0] == 0);
        EXPECT_TRUE(ended) << "the end mission's 0 of the round's end";
    }
    EXPECT_GT(OpenedAt(round.host.play.TracePath(), "DIALOG_YESNO", OpenedAt(round.host.play.TracePath(), "ACTION_MENU")), 0);
    // Both reached the post-action phase, and the host's A came to the client as the host's
    // close and open.
    for (PlayRun* run : {&round.host.play, &client.play}) EXPECT_TRUE(run->ReachesPhaseAfter(0, tavrin::test::kPhasePostAction));
    const int resultsAt = OpenedAt(client.play.TracePath(), "MPAFTER_ACTION");
    const int lobbyAt = OpenedAt(client.play.TracePath(), "GAME_LOBBY", resultsAt);
    bool closedAll = false;
    for (const auto& line : client.play.Messages("kMsgID_CloseAllScreens"))
        closedAll = closedAll || (line["f"].get<int>() >= resultsAt && line["f"].get<int>() <= lobbyAt);
    EXPECT_TRUE(closedAll) << "196 between the results and the lobby";

    // Under GL the client's picture of the results shows the round's rows: the set-up road
    // hosts a team game (the team script's options taken), whose score page has both players'
    // names in their rows, in their squads' colours on the rows' background, and no third row.
    if (!gl) return;
    ASSERT_FALSE(shotPath.empty()) << "the client's picture of the results";
    Picture shot;
    ASSERT_TRUE(shot.Read(shotPath));
    // A region's pixels that differ from its row's background (sampled right of the names).
    auto marked = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
        const std::uint8_t* sample = shot.At(340, y0 + 2);
        const std::uint8_t back[3] = {sample[0], sample[1], sample[2]};
        return (x1 - x0) * (y1 - y0) - shot.CountNear(x0, y0, x1, y1, back);
    };
    EXPECT_GT(marked(110, 76, 330, 92), 20u) << "row 0's name";
    EXPECT_GT(marked(110, 100, 330, 116), 20u) << "row 1's name";
    EXPECT_LT(marked(110, 124, 330, 140), 10u) << "row 2 is empty";
}

// The host's B plays the round again: the relaunch (634, then the launch countdown) takes both
// consoles from the results back into the action.
TEST(PlayLobby, TheHostsBOnTheResultsPlaysTheRoundAgainOnBoth) {
    RoundToResults round("relaunch");
    if (!round.host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    bool again = false;
    if (round.Play({})) {
        round.Send("uiButton B");
        auto actionAgain = [](const std::filesystem::path& trace) {
            const int results = OpenedAt(trace, "MPAFTER_ACTION");
            for (const auto& line : tavrin::test::TraceMessages(trace, "kMsgID_GameStateChanged"))
                if (line["f"].get<int>() > results && line["p"][0].get<std::uint32_t>() >> 24 == tavrin::test::kPhaseAction)
                    return true;
            return false;
        };
        again = WaitForTrace(round.host.play.TracePath(), 120, actionAgain) &&
                WaitForTrace(round.client.play.TracePath(), 120, actionAgain);
    }
    // Two rounds' traces are read only for the lines wanted, not whole: held as parsed lines
    // they would be some half a million objects of this program's.
    round.Stop(false);
    ASSERT_TRUE(round.results) << "the results never showed: " << round.client.Log();
    EXPECT_TRUE(again) << "the round never began again: " << round.host.Log();
    const std::filesystem::path clientTrace = round.client.play.TracePath();
    const int results = OpenedAt(clientTrace, "MPAFTER_ACTION");
    bool relaunched = false;
    for (const auto& line : tavrin::test::TraceMessages(clientTrace, "kMsgID_InitializeObjectives"))
        relaunched = relaunched || line["f"].get<int>() > results;
    EXPECT_TRUE(relaunched) << "the relaunch's 634 after the results";
}

// A third console that joins while the round runs is told it joins a game in progress (98
// with state 2): it shows "CLIENT_JOIN", whose list starts on the waiting lobby, and A there
// opens "WAITING_LOBBY" with the round's two players.
// The rows are filled on show and again on each squad or observer assignment from the host:
// the picture waits for the filling that the screen's trace line gives as the three players
// with its own last, not for a time.
TEST(PlayLobby, AThirdConsoleJoiningTheRunningRoundWaitsInTheWaitingLobby) {
    RoundToResults round("third");
    if (!round.host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    tavrin::test::Console third("third-late");
    ASSERT_TRUE(tavrin::test::WriteProfiles(third.play.Program().RunDir(), {"Latecomer"}));
    const bool gl = HasHeadlessGL();
    pid_t thirdPid = -1;
    bool joined = false, waiting = false, settled = false;
    std::filesystem::path shotPath;
    // The round lasts its time limit of game time, which a console runs at its frames' pace:
    // the third console goes its road to the game list while the other two set the round up,
    // and joins once the round runs.
    round.port = tavrin::test::FreeGamePort();
    std::vector<std::string> launch = {"--remote-console", "0", "--input-script",
                                       tavrin::test::SourceDir() + "/data/input/mp_lobby_client.txt"};
    if (gl) launch.insert(launch.end(), {"--gfx", "gl"});
    thirdPid = third.Start("127.0.0.3", round.port, 4000000, launch);
    if (round.Begin({})) {
        joined = third.OpenConsole() && JoinFromTheList(third, "CLIENT_JOIN");
        if (joined) {
            // The list's selection is the waiting lobby; A takes it.
            std::this_thread::sleep_for(std::chrono::seconds(1));
            tavrin::test::SendSilentConsoleLine(*third.console, "uiButton A");
            waiting = WaitForTrace(third.play.TracePath(), 30,
                                   [](const std::filesystem::path& t) { return OpenedAt(t, "WAITING_LOBBY") >= 0; });
            settled = waiting && WaitForTrace(third.play.TracePath(), 30, [](const std::filesystem::path& t) {
                return LastRows(t, "WAITING_LOBBY") == std::make_pair(3, 2);
            });
            // The filling is drawn by the next frame.
            if (settled && gl) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                shotPath = TakePicture(third, "waiting.png");
            }
        }
    }
    if (thirdPid > 0) kill(thirdPid, SIGTERM);
    const int thirdStatus = thirdPid > 0 ? tavrin::test::ProgramRun::Wait(thirdPid) : 0;
    round.Stop(false);
    EXPECT_EQ(thirdStatus, 0) << third.play.Program().StandardError();
    third.play.ReadTrace();
    ASSERT_TRUE(round.inAction);
    ASSERT_TRUE(joined) << "the third console never showed the join screen: " << third.Log();
    EXPECT_TRUE(waiting) << "the waiting lobby never opened";
    const std::pair<int, int> rows = LastRows(third.play.TracePath(), "WAITING_LOBBY");
    EXPECT_TRUE(settled) << "the waiting lobby's last rows: " << rows.first << " with its own at " << rows.second;

    // The host told every console that the third system (2) joins the running game.
    bool told = false;
    for (const auto& line : third.play.Messages("kMsgID_SetPlayerState"))
        told = told || (line["p"].size() >= 2 && line["p"][0] == 2 && line["p"][1] == 2);
    EXPECT_TRUE(told) << "98 with state 2 for system 2";
    EXPECT_FALSE(Opened(third.play, "GAME_LOBBY")) << "a console joining a running round never sees the game lobby";

    Picture shot;
    if (gl) {
        ASSERT_FALSE(shotPath.empty()) << "the third console's picture of the waiting lobby";
    }
    if (shotPath.empty() || !shot.Read(shotPath)) return;
    // The rows list the round's two players and the third console's own; the fourth row is
    // empty. A region's pixels that differ from its row's background (sampled right of the
    // names).
    auto marked = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
        const std::uint8_t* sample = shot.At(310, y0 + 2);
        const std::uint8_t back[3] = {sample[0], sample[1], sample[2]};
        return (x1 - x0) * (y1 - y0) - shot.CountNear(x0, y0, x1, y1, back);
    };
    for (std::uint32_t row = 0; row < 3; ++row)
        EXPECT_GT(marked(72, 67 + 21 * row, 200, 84 + 21 * row), 20u) << "the name of row " << row;
    EXPECT_LT(marked(72, 130, 200, 147), 10u) << "row 3 is empty";
    EXPECT_GT(marked(38, 71, 48, 81), 50u) << "the host mark of row 0";
    EXPECT_GT(marked(54, 115, 66, 121), 40u) << "the local mark of row 2";
}

// The frame of the first 635 of a trace that locks the mission after the frame, -1 when none.
int LockedAt(const std::filesystem::path& trace, const std::string& mission, int after = -1) {
    for (const auto& line : tavrin::test::TraceMessages(trace, "kMsgID_MissionLocked"))
        if (!line["p"].empty() && line["p"][0] == mission && line["f"].get<int>() > after) return line["f"].get<int>();
    return -1;
}

// The mission of the last 635 of a trace before the frame, empty when none.
std::string LockedBefore(const std::filesystem::path& trace, int frame) {
    std::string mission;
    for (const auto& line : tavrin::test::TraceMessages(trace, "kMsgID_MissionLocked"))
        if (!line["p"].empty() && line["f"].get<int>() < frame) mission = line["p"][0].get<std::string>();
    return mission;
}

// A co-operative campaign on two consoles: the host chooses the campaign on "MODE_SELECTION",
// names it on "MP_CAMPAIGN" (the default name) and creates the game on "SERVER_SCREEN", which
// locks the campaign's first mission; the client joins and readies, the host starts m01, the
// round is won, and the host's A on the results advances the campaign: both consoles are back
// in "GAME_LOBBY" with the second mission locked, and the campaign saved under its name; the
// host's A there loads m02 on both.
TEST(PlayLobby, ACoopCampaignsWonMissionBringsBothBackToTheLobbyAndOnToItsNextMission) {
    RoundToResults round("coop");
    if (!round.host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    round.hostScript = "mp_host_coop_campaign.txt";
    // Under GL the host keeps a picture of its name entry (the script's frames 860 to 960).
    const bool gl = HasHeadlessGL();
    const std::filesystem::path shotPath = round.host.play.Program().RunDir() / "campaign.png";
    if (gl) round.hostExtra = {"--gfx", "gl", "--screenshot", "930:" + shotPath.string()};
    bool back = false, nextLoaded = false;
    if (round.Begin({})) {
        // The action phase begins before the mission has loaded: the round is ended once both
        // play it (m01 opens on the kit screen), and the host's A waits for its results.
        auto playing = [](const std::filesystem::path& trace) { return OpenedAt(trace, "EQUIP_SETUP") >= 0; };
        auto showsResults = [](const std::filesystem::path& trace) {
            return OpenedAt(trace, "MPAFTER_ACTION", OpenedAt(trace, "EQUIP_SETUP")) >= 0;
        };
        if (WaitForTrace(round.host.play.TracePath(), 120, playing) &&
            WaitForTrace(round.client.play.TracePath(), 120, playing)) {
            round.Send("autowin");
            round.results = WaitForTrace(round.host.play.TracePath(), 60, showsResults) &&
                            WaitForTrace(round.client.play.TracePath(), 60, showsResults);
        }
        if (round.results) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            round.Send("uiButton A");
            back = WaitForTrace(round.client.play.TracePath(), 60, [](const std::filesystem::path& trace) {
                return OpenedAt(trace, "GAME_LOBBY", OpenedAt(trace, "MPAFTER_ACTION", OpenedAt(trace, "EQUIP_SETUP"))) >= 0 &&
                       LockedAt(trace, "m02_quarry_road.mis") >= 0;
            });
        }
        // The next mission is the lobby's: the host's A loads it on both.
        if (back) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            round.Send("uiButton A");
            auto loadsAgain = [](const std::filesystem::path& trace) {
                return OpenedAt(trace, "LOADING", OpenedAt(trace, "MPAFTER_ACTION")) >= 0;
            };
            nextLoaded = WaitForTrace(round.host.play.TracePath(), 120, loadsAgain) &&
                         WaitForTrace(round.client.play.TracePath(), 120, loadsAgain);
        }
    }
    round.Stop();
    ASSERT_TRUE(round.results);
    EXPECT_TRUE(back) << "the client never went back to the lobby on m02: " << round.client.Log();
    EXPECT_TRUE(nextLoaded) << "the next mission never loaded";
    // The co-op lobby plays without a time limit: only the win ended the round.
    EXPECT_EQ(round.host.Log().find("timer expired for game"), std::string::npos) << "the round's time ran out";
    // Both load the campaign's second mission: the lock each was told last before it.
    for (tavrin::test::Console* console : {&round.host, &round.client}) {
        const std::filesystem::path trace = console->play.TracePath();
        const int again = OpenedAt(trace, "LOADING", OpenedAt(trace, "MPAFTER_ACTION"));
        if (again >= 0) {
            EXPECT_EQ(LockedBefore(trace, again), "m02_quarry_road.mis");
        }
    }

    // The host's road: the mode, the campaign's name, the server screen, in that order.
    const std::filesystem::path hostTrace = round.host.play.TracePath();
    const int modes = OpenedAt(hostTrace, "MODE_SELECTION");
    const int named = OpenedAt(hostTrace, "MP_CAMPAIGN", modes);
    EXPECT_GE(modes, 0);
    EXPECT_GT(named, modes);
    EXPECT_GT(OpenedAt(hostTrace, "SERVER_SCREEN", named), named);
    // The game was made on the campaign's first mission; m02 came only after the results.
    const int results = OpenedAt(hostTrace, "MPAFTER_ACTION", OpenedAt(hostTrace, "EQUIP_SETUP"));
    const int first = LockedAt(hostTrace, "m01_kessa_pumphouse.mis");
    EXPECT_GE(first, 0);
    EXPECT_LT(first, results);
    EXPECT_GT(LockedAt(hostTrace, "m02_quarry_road.mis"), results);
    EXPECT_EQ(LockedAt(hostTrace, "m02_quarry_road.mis"), LockedAt(hostTrace, "m02_quarry_road.mis", results));
    // Saved as a campaign (kind 2) under its name: once on the name, again on the advance.
    int saves = 0, savedAfter = 0;
    for (const auto& line : round.host.play.Messages("kMsgID_SaveGame"))
        if (line["p"].size() == 3 && line["p"][0].get<std::string>().rfind("MC_", 0) == 0 && line["p"][2] == 2) {
            ++saves;
            savedAfter += line["f"].get<int>() > results;
        }
    EXPECT_GE(saves, 2);
    EXPECT_EQ(savedAfter, 1);
    // Both played the campaign's first mission: the lock each was told last before its round.
    for (tavrin::test::Console* console : {&round.host, &round.client}) {
        const std::filesystem::path trace = console->play.TracePath();
        EXPECT_EQ(LockedBefore(trace, OpenedAt(trace, "LOADING")), "m01_kessa_pumphouse.mis");
    }

    if (!gl) return;
    Picture shot;
    ASSERT_TRUE(shot.Read(shotPath)) << "the host's picture of the campaign's name entry";
    // A region's pixels that differ from the screen's background (sampled beside the text).
    auto marked = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint32_t xs) {
        const std::uint8_t* sample = shot.At(xs, y0 + 4);
        const std::uint8_t back[3] = {sample[0], sample[1], sample[2]};
        return (x1 - x0) * (y1 - y0) - shot.CountNear(x0, y0, x1, y1, back);
    };
    EXPECT_GT(marked(160, 96, 260, 110, 150), 60u) << "the default name in the entry";
    EXPECT_LT(marked(262, 96, 330, 110, 150), 15u) << "nothing after its eleven letters";
}

}  // namespace
