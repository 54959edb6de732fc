// Signing in to the run's own Live service as the start screen does (and the start screen
// itself, on its A): a silent logon of the stored account that names pad 0 reports its exit
// to the Live manager, which completes the logon once; a console with no such account says why and plays on without Live. Two consoles
// meet through the service: the host's game is advertised as a match session, which the
// client's quick match finds and joins, and the session follows the game until the host ends;
// the host's running game shows the Live icon.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/ConsolePair.h"
#include "play/LiveService.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "services/live/LiveStore.h"
#include "support/RemoteConsoleLink.h"

namespace {

using tavrin::test::Console;
using tavrin::test::LiveService;
using tavrin::test::PlayRun;
using tavrin::test::ProgramRun;

constexpr int kFrames = 150;
constexpr std::uint32_t kFeatureExited = 8;

}  // namespace

TEST(LiveSessionPlay, ASilentLogonSignsTheStoredAccountInOnce) {
    PlayRun run("live-logon");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.Start({"Kessa1"})) << service.Log();
    ASSERT_TRUE(service.SetAccountPort("Kessa1", 0));
    // New content is offered: the sign-in's check finds it.
    ASSERT_EQ(LiveService::Exec({"--db", service.Database().string(), "--add-offering", "Ridge Maps"}), 0);
    // A pad script keeps pad 0 plugged in, as a console's first pad is.
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, kFrames, "m01_paces.txt",
                       {"--live-service", service.Address(), "--live-logon", "silent"}),
              0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_TRUE(run.TraceIsValid());
    EXPECT_TRUE(run.ReachedRunningAction());
    std::size_t exits = 0;
    for (const auto& line : run.Messages("kMsgID_UIXInput"))
        if (line["p"][0].get<std::uint32_t>() & kFeatureExited) ++exits;
    EXPECT_EQ(exits, 1u) << run.TraceText().substr(0, 2000);
    EXPECT_EQ(run.Messages("kMsgID_LogonComplete").size(), 1u);
    // The exit's handler asks for the signed-in player's team; the logon completes once the
    // membership query has ended (on its frame, after the exit's).
    ASSERT_FALSE(run.Messages("kMsgID_UIXInput").empty());
    ASSERT_FALSE(run.Messages("kMsgID_LogonComplete").empty());
    ASSERT_EQ(run.Messages("kMsgID_QueryTeamMembershipStatusComplete").size(), 1u);
    EXPECT_LE(run.Messages("kMsgID_UIXInput")[0]["f"].get<int>(), run.Messages("kMsgID_LogonComplete")[0]["f"].get<int>());
    EXPECT_EQ(run.Messages("kMsgID_QueryTeamMembershipStatusComplete")[0]["f"],
              run.Messages("kMsgID_LogonComplete")[0]["f"]);
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("Live Logon failed"), std::string::npos) << log;
    EXPECT_NE(service.Log().find("Kessa1 signed in on port 0"), std::string::npos) << service.Log();
    EXPECT_NE(log.find("New content available for download"), std::string::npos) << log;
    EXPECT_NE(log.find("Offering enumeration buffer size = "), std::string::npos) << log;
}

TEST(LiveSessionPlay, ASilentLogonCompletesWithoutAPadPluggedIn) {
    // A run from a shell, no pad script: the sign-in's end still reaches the game.
    PlayRun run("live-logon-no-pad");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.Start({"Kessa1"})) << service.Log();
    ASSERT_TRUE(service.SetAccountPort("Kessa1", 0));
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, kFrames, "",
                       {"--live-service", service.Address(), "--live-logon", "silent"}),
              0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_NE(service.Log().find("Kessa1 signed in on port 0"), std::string::npos) << service.Log();
    std::size_t exits = 0;
    for (const auto& line : run.Messages("kMsgID_UIXInput"))
        if (line["p"][0].get<std::uint32_t>() & kFeatureExited) ++exits;
    EXPECT_EQ(exits, 1u);
    EXPECT_EQ(run.Messages("kMsgID_LogonComplete").size(), 1u);
}

TEST(LiveSessionPlay, ASilentLogonWithoutAnAccountOnAPortSaysWhyAndPlaysOn) {
    // The account stored without a port, or no account stored at all: a silent logon has
    // nobody to sign in.
    for (const bool empty : {false, true}) {
        PlayRun run(empty ? "live-logon-empty" : "live-logon-none");
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        LiveService service(run.Program().RunDir());
        ASSERT_TRUE(service.Start(empty ? std::vector<std::string>{} : std::vector<std::string>{"Kessa1"}))
            << service.Log();
        if (empty) std::ofstream(service.ConsoleAccounts(), std::ios::trunc);
        ASSERT_EQ(run.Play(tavrin::test::m01::kMission, kFrames, "",
                           {"--live-service", service.Address(), "--live-logon", "silent"}),
                  0)
            << run.Program().StandardError();
        EXPECT_EQ(service.Stop(), 0);
        EXPECT_TRUE(run.ReachedRunningAction()) << empty;
        EXPECT_TRUE(run.Messages("kMsgID_LogonComplete").empty()) << empty;
        const std::string log = run.Program().Log();
        EXPECT_NE(log.find("UIX Logon feature failed to start: XONLINE_E_SILENT_LOGON_NO_ACCOUNTS"), std::string::npos)
            << log;
    }
}

TEST(LiveSessionPlay, TheSignInPageSignsInTheAccountPickedWithThePad) {
    PlayRun run("live-logon-page");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.Start({"Kessa1", "Kessa2"})) << service.Log();
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 200, "live_logon.txt",
                       {"--live-service", service.Address(), "--live-logon", "page"}),
              0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    std::size_t exits = 0;
    for (const auto& line : run.Messages("kMsgID_UIXInput"))
        if (line["p"][0].get<std::uint32_t>() & kFeatureExited) ++exits;
    EXPECT_EQ(exits, 1u);
    EXPECT_EQ(run.Messages("kMsgID_LogonComplete").size(), 1u);
    // The second account, highlighted with down, is the one signed in.
    const std::string log = service.Log();
    EXPECT_NE(log.find("Kessa2 signed in on port 0"), std::string::npos) << log;
    EXPECT_EQ(log.find("Kessa1 signed in"), std::string::npos) << log;
}

namespace {

// Pixels of a region of a 640-wide shot that pass a colour test.
template <typename Test>
std::size_t CountPixels(const std::vector<std::uint8_t>& rgba, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                        std::uint32_t y1, Test test) {
    std::size_t count = 0;
    for (std::uint32_t y = y0; y < y1; ++y)
        for (std::uint32_t x = x0; x < x1; ++x) count += test(&rgba[(static_cast<std::size_t>(y) * 640 + x) * 4]);
    return count;
}

}  // namespace

TEST(LiveSessionPlay, TheSignInPageIsDrawnOverTheGameWithThePagesFont) {
    // Two stored accounts: the page lists both, the pad picks the second and ends the page, and
    // the game's own picture comes back where the page's lines stood.
    PlayRun run("live-logon-page-drawn");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.Start({"Kessa1", "Kessa2"})) << service.Log();
    const std::string page = (run.Program().RunDir() / "page.png").string();
    const std::string after = (run.Program().RunDir() / "after.png").string();
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 210, "live_logon.txt",
                       {"--live-service", service.Address(), "--live-logon", "page", "--gfx", "gl", "--screenshot",
                        "30:" + page, "--screenshot", "200:" + after}),
              0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    // The page asks to be drawn (979 with bit 0) while it shows, and exits once.
    std::size_t drawRequests = 0, exits = 0;
    for (const auto& line : run.Messages("kMsgID_UIXInput")) {
        drawRequests += (line["p"][0].get<std::uint32_t>() & 1u) != 0;
        exits += (line["p"][0].get<std::uint32_t>() & kFeatureExited) != 0;
    }
    EXPECT_GT(drawRequests, 60u);
    EXPECT_EQ(exits, 1u);
    EXPECT_EQ(run.Messages("kMsgID_LogonComplete").size(), 1u);
    EXPECT_NE(service.Log().find("Kessa2 signed in on port 0"), std::string::npos) << service.Log();

    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> shown, gone;
    ASSERT_TRUE(plat::ReadPng(page.c_str(), width, height, shown));
    ASSERT_EQ(width, 640u);
    ASSERT_TRUE(plat::ReadPng(after.c_str(), width, height, gone));
    ASSERT_EQ(width, 640u);
    // The highlighted first account, "Kessa1" in the page's yellow (FF D0 40) at (112, 150), and
    // the second, "Kessa2" in the page's light grey on the line below.
    const auto yellow = [](const std::uint8_t* p) { return p[0] > 225 && p[1] > 185 && p[1] < 230 && p[2] < 110; };
    const auto grey = [](const std::uint8_t* p) {
        const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
        return lo > 150 && hi - lo < 30;
    };
    EXPECT_GT(CountPixels(shown, 112, 150, 220, 178, yellow), 40u);
    EXPECT_GT(CountPixels(shown, 112, 180, 190, 202, grey), 40u);
    // Once the page has ended its lines are gone from the picture.
    EXPECT_LT(CountPixels(gone, 112, 150, 220, 178, yellow), 5u);
    EXPECT_LT(CountPixels(gone, 112, 180, 190, 202, grey), CountPixels(shown, 112, 180, 190, 202, grey) / 4);
}

// A plain run (no mission) with the service: the start screen's A signs pad 0's stored
// account in silently and goes on to the main menu.
TEST(LiveSessionPlay, TheStartScreensPressSignsInSilentlyAndOpensTheMainMenu) {
    PlayRun run("live-start-screen");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.Start({"Kessa1"})) << service.Log();
    ASSERT_TRUE(service.SetAccountPort("Kessa1", 0));
    ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                 "--frames", "360", "--live-service", service.Address(), "--input-script",
                                 (std::filesystem::path(tavrin::test::SourceDir()) / "data/input/start_screen_press_a.txt").string()},
                                {}, 240),
              0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    run.ReadTrace();
    const std::vector<tavrin::test::Json> opened = run.Messages("kMsgID_OpenScreen");
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back()["p"][1], "MAIN");
    ASSERT_EQ(run.Messages("kMsgID_LogonComplete").size(), 1u);
    EXPECT_GE(run.Messages("kMsgID_LogonComplete")[0]["f"].get<int>(), 300) << "signed in by the press";
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("Silent logon failed."), std::string::npos) << log;
    EXPECT_NE(service.Log().find("Kessa1 signed in on port 0"), std::string::npos) << service.Log();
}

// A plain run that asks for the sign-in page: the start screen's press opens the page (drawn
// over the front end with the pages' font) in place of the silent logon, and the account the
// pad picks there is signed in.
TEST(LiveSessionPlay, TheStartScreensPressOpensTheSignInPageWhenTheRunAsksForIt) {
    PlayRun run("live-start-screen-page");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.Start({"Kessa1", "Kessa2"})) << service.Log();
    const std::string before = (run.Program().RunDir() / "before.png").string();
    const std::string page = (run.Program().RunDir() / "page.png").string();
    ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "gl", "--trace", run.TracePath().string(),
                                 "--frames", "480", "--live-service", service.Address(), "--live-logon", "page",
                                 "--screenshot", "290:" + before, "--screenshot", "330:" + page, "--input-script",
                                 (std::filesystem::path(tavrin::test::SourceDir()) /
                                  "data/input/start_screen_logon_page.txt")
                                     .string()},
                                {}, 240),
              0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    run.ReadTrace();
    // No page before the press; drawn after it, and ended once.
    std::size_t drawnBefore = 0, drawnAfter = 0, exits = 0;
    for (const auto& line : run.Messages("kMsgID_UIXInput")) {
        const bool drawn = (line["p"][0].get<std::uint32_t>() & 1u) != 0;
        (line["f"].get<int>() < 300 ? drawnBefore : drawnAfter) += drawn;
        exits += (line["p"][0].get<std::uint32_t>() & kFeatureExited) != 0;
    }
    EXPECT_EQ(drawnBefore, 0u);
    EXPECT_GT(drawnAfter, 60u);
    EXPECT_EQ(exits, 1u);
    ASSERT_EQ(run.Messages("kMsgID_LogonComplete").size(), 1u);
    EXPECT_GE(run.Messages("kMsgID_LogonComplete")[0]["f"].get<int>(), 360);
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("Silent logon failed."), std::string::npos) << log;
    EXPECT_NE(service.Log().find("Kessa2 signed in on port 0"), std::string::npos) << service.Log();
    EXPECT_EQ(service.Log().find("Kessa1 signed in"), std::string::npos) << service.Log();

    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> shown, under;
    ASSERT_TRUE(plat::ReadPng(page.c_str(), width, height, shown));
    ASSERT_EQ(width, 640u);
    ASSERT_TRUE(plat::ReadPng(before.c_str(), width, height, under));
    ASSERT_EQ(width, 640u);
    // The highlighted first account in the page's yellow, where the start screen showed none.
    const auto yellow = [](const std::uint8_t* p) { return p[0] > 225 && p[1] > 185 && p[1] < 230 && p[2] < 110; };
    EXPECT_GT(CountPixels(shown, 112, 150, 220, 178, yellow), 40u);
    EXPECT_LT(CountPixels(under, 112, 150, 220, 178, yellow), 5u);
}

namespace {

// What the service's store shows of the two consoles while the client plays.
struct Seen {
    bool session = false;
    std::uint64_t sessionID = 0;
    std::uint32_t openAtCreate = 0;
    std::uint32_t fewestOpen = 1000;
    bool clientPresence = false;
};

void Look(const std::filesystem::path& db, std::uint64_t host, std::uint64_t client, Seen& seen) {
    LiveStore store;
    std::string error;
    if (!store.Open(db.string(), error)) return;
    std::vector<LiveSessionRow> rows;
    if (store.FindSessions(rows) && rows.size() == 1 && rows[0].hostUserID == host) {
        if (!seen.session) seen.openAtCreate = rows[0].slots[1];
        seen.session = true;
        seen.sessionID = rows[0].sessionID;
        seen.fewestOpen = std::min(seen.fewestOpen, rows[0].slots[1]);
    }
    LivePresenceRow presence;
    if (seen.session && store.FindPresence(client, presence) && (presence.state & 0x01) &&
        presence.sessionID == seen.sessionID)
        seen.clientPresence = true;
}

// The whole lines a running program has added to its trace since the last look: whether one
// of them names the message at or after a game time.
struct TraceScan {
    bool SeenAtOrAfter(const std::string& message, double seconds) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        in.seekg(read);
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // a line still being written: read again next time
            read += static_cast<std::streamoff>(line.size() + 1);
            const std::size_t at = line.find("\"t\":");
            if (line.find(message) != std::string::npos && at != std::string::npos &&
                std::strtod(line.c_str() + at + 4, nullptr) >= seconds)
                return true;
        }
        return false;
    }
    std::filesystem::path path;
    std::streamoff read = 0;
};

// The exit status of a run that has ended (as ProgramRun::Wait answers it), else 1 and running.
bool Ended(pid_t pid, int& status) {
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) != pid) return false;
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return true;
}

// The log's lines that hold one of the words.
std::string Lines(const std::string& log, const std::vector<std::string>& words) {
    std::string out, line;
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = std::min(log.find('\n', at), log.size());
        line = log.substr(at, end - at);
        for (const std::string& word : words)
            if (line.find(word) != std::string::npos) {
                out += line + "\n";
                break;
            }
        at = end + 1;
    }
    return out;
}

std::uint64_t UserID(const std::filesystem::path& db, const char* gamertag) {
    LiveStore store;
    LiveAccount account;
    std::string error;
    return store.Open(db.string(), error) && store.FindAccountByGamertag(gamertag, account) ? account.userID : 0;
}

}  // namespace

TEST(LiveSessionPlay, TwoConsolesMeetThroughTheServiceAndTheSessionFollowsTheGame) {
    Console host("live-host"), client("live-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(host.play.Program().RunDir());
    const std::filesystem::path clientStore = client.play.Program().RunDir() / "userdata" / "liveaccounts.txt";
    ASSERT_TRUE(service.AddAccount("Kessa2", clientStore)) << service.Log();
    ASSERT_TRUE(service.Start({"Kessa1"})) << service.Log();
    ASSERT_TRUE(service.SetAccountPort("Kessa1", 0));
    ASSERT_TRUE(service.SetAccountPort("Kessa2", 0, clientStore));
    const std::uint64_t kessa1 = UserID(service.Database(), "Kessa1"), kessa2 = UserID(service.Database(), "Kessa2");
    ASSERT_NE(kessa1, 0u);
    ASSERT_NE(kessa2, 0u);

    const int port = tavrin::test::FreeGamePort();
    const std::vector<std::string> live = {"--live-service", service.Address(), "--live-logon", "silent"};
    std::vector<std::string> hosting = live;
    hosting.insert(hosting.end(), {"--input-script", tavrin::test::SourceDir() + "/data/input/m01_walk_fire.txt"});
    const pid_t hostPid = host.Host(port, hosting, tavrin::test::Hosting::kLive);
    if (hostPid < 0) FAIL() << host.Log();
    const auto stopHost = [&] {
        kill(hostPid, SIGTERM);
        return ProgramRun::Wait(hostPid);
    };
    // The session is made the frame after the lobby opens; the client looks for it later. The
    // polls are generous: a loaded machine plays the frames slower, never fewer of them.
    Seen seen;
    for (int i = 0; i < 600 && !seen.session; ++i) {
        Look(service.Database(), kessa1, kessa2, seen);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(seen.session) << service.Log();

    std::vector<std::string> joining = live;
    // A pad script keeps the client's pad 0 plugged in too: the sign-in's exit comes through it.
    joining.insert(joining.end(), {"--input-script", tavrin::test::SourceDir() + "/data/input/m01_paces.txt"});
    // The client plays on past the host's first minute of game time after the create: the
    // update that waits for it goes out while the client is in, and then the client ends. The
    // bound is the host's game time, however slowly a loaded machine plays it; the wall-clock
    // deadline only keeps a hung run from stalling the suite.
    const pid_t clientPid = client.JoinLive("127.0.0.2", port, 200000, joining);
    int clientStatus = -1000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    TraceScan hostTrace{host.play.TracePath()};
    while (!Ended(clientPid, clientStatus)) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(clientPid, SIGKILL);
            clientStatus = ProgramRun::Wait(clientPid);
            break;
        }
        Look(service.Database(), kessa1, kessa2, seen);
        if (hostTrace.SeenAtOrAfter("\"kMsgID_XboxClearAttributeFlags\"", 60.0)) {
            Look(service.Database(), kessa1, kessa2, seen);
            kill(clientPid, SIGTERM);
            clientStatus = ProgramRun::Wait(clientPid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    const int hostStatus = stopHost();
    EXPECT_EQ(clientStatus, 0) << Lines(client.Log(), {"VokLinkLaunch", "NETWORK", "QOS", "Online", "Search"});
    EXPECT_EQ(hostStatus, 0) << host.Log();
    // The host's run ended: its session is gone with its connection.
    {
        LiveStore store;
        std::string error;
        ASSERT_TRUE(store.Open(service.Database().string(), error)) << error;
        EXPECT_EQ(store.CountSessions(), 0u) << service.Log();
    }
    EXPECT_EQ(service.Stop(), 0);
    host.play.ReadTrace();
    client.play.ReadTrace();
    ASSERT_TRUE(host.play.TraceIsValid() && client.play.TraceIsValid());

    const std::string hostLog = host.Log(), clientLog = client.Log(), serviceLog = service.Log();
    for (PlayRun* run : {&host.play, &client.play}) {
        std::size_t exits = 0;
        for (const auto& line : run->Messages("kMsgID_UIXInput"))
            if (line["p"][0].get<std::uint32_t>() & kFeatureExited) ++exits;
        EXPECT_EQ(exits, 1u) << run->TraceText().substr(0, 3000);
        EXPECT_EQ(run->Messages("kMsgID_LogonComplete").size(), 1u) << run->Program().Log();
        EXPECT_EQ(run->Program().Log().find("Live Logon failed"), std::string::npos);
    }
    EXPECT_EQ(hostLog.find("XOnlineMatchSessionCreate failed"), std::string::npos) << hostLog;
    EXPECT_EQ(hostLog.find("Server not listening for probes"), std::string::npos) << hostLog;
    // Nothing is offered on this service.
    EXPECT_NE(hostLog.find("No new content available for download"), std::string::npos);

    // The client's quick match: after its sign-in, for the mission's game type, and its results.
    const auto searches = client.play.Messages("kMsgID_StartOnlineSearch");
    ASSERT_EQ(client.play.Messages("kMsgID_LogonComplete").size(), 1u);
    ASSERT_FALSE(searches.empty());
    EXPECT_EQ(searches[0]["p"][0], 0);
    EXPECT_GE(searches[0]["f"], client.play.Messages("kMsgID_LogonComplete")[0]["f"]);
    ASSERT_FALSE(client.play.Messages("kMsgID_OnlineSearchResultsAvailable").empty())
        << Lines(clientLog, {"Online", "QOS", "VokLinkLaunch", "Search", "probe", "Rejecting", "Qos"}) << Lines(hostLog, {"Session", "probe", "Qos", "VokLinkLaunch"}) << serviceLog;
    EXPECT_NE(clientLog.find("VokLinkLaunch: joining the Xbox Live game"), std::string::npos) << clientLog;
    EXPECT_NE(clientLog.find("[NETWORKING] Connection established on port "), std::string::npos) << clientLog;

    // On the host the join updates the players list and asks for the session's update.
    EXPECT_FALSE(host.play.Messages("kMsgID_PlayersListUpdated").empty());
    EXPECT_FALSE(host.play.Messages("kMsgID_UpdateOnlineSessionStatus").empty());
    EXPECT_TRUE(seen.session);
    EXPECT_EQ(seen.fewestOpen + 1, seen.openAtCreate) << serviceLog;
    EXPECT_TRUE(seen.clientPresence) << serviceLog;
    EXPECT_NE(serviceLog.find("updated by"), std::string::npos) << serviceLog;
    // The game's own requests are not urgent: the update they ask for waits until a minute of
    // game time has passed since the last one (the create, with the clock still in the lobby).
    bool notUrgent = false, lateUpdate = false;
    for (const auto& line : host.play.Messages("kMsgID_UpdateOnlineSessionStatus"))
        notUrgent = notUrgent || line["p"][0] == false;
    for (const auto& line : host.play.Messages("kMsgID_XboxClearAttributeFlags"))
        lateUpdate = lateUpdate || line["t"].get<double>() >= 60.0;
    EXPECT_TRUE(notUrgent);
    EXPECT_TRUE(lateUpdate) << serviceLog;
}

namespace {

// The pixels of the players page's line colours (highlight FF D0 40, others C0 C0 C0) in a
// line's box: from (112, top), 28 high.
std::size_t PageLinePixels(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t top) {
    std::size_t count = 0;
    for (std::uint32_t y = top; y < top + 28 && y < rgba.size() / 4 / width; ++y) {
        for (std::uint32_t x = 112; x < 300; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool yellow = p[0] > 225 && p[1] > 185 && p[1] < 230 && p[2] < 110;
            const bool grey = p[0] > 170 && p[0] < 210 && p[1] > 170 && p[1] < 210 && p[2] > 170 && p[2] < 210;
            count += yellow || grey;
        }
    }
    return count;
}


// A Live game of two consoles on the test's own service, both walking m01's paces: the host
// (Kessa1) serves m01 drawn under GL with its remote console open, the client (Kessa2)
// joins it from 127.0.0.2. Whatever still runs is stopped when it goes.
struct LiveGameOfTwo {
    LiveGameOfTwo(Console& hostConsole, Console& clientConsole)
        : host(hostConsole), client(clientConsole), service(hostConsole.play.Program().RunDir()) {}
    ~LiveGameOfTwo() { StopAll(); }
    // Both accounts stored for pad 0 of their consoles and the service started.
    bool StartService() {
        const std::filesystem::path clientStore = client.play.Program().RunDir() / "userdata" / "liveaccounts.txt";
        return service.AddAccount("Kessa2", clientStore) && service.Start({"Kessa1"}) &&
               service.SetAccountPort("Kessa1", 0) && service.SetAccountPort("Kessa2", 0, clientStore);
    }
    std::vector<std::string> Live(std::initializer_list<std::string> more, const std::string& script) const {
        std::vector<std::string> args = {"--live-service", service.Address(), "--live-logon", "silent"};
        args.insert(args.end(), more);
        args.insert(args.end(), {"--input-script", tavrin::test::SourceDir() + "/data/input/" + script});
        return args;
    }
    // The host started; true once it waits for a player.
    bool StartHost() {
        const pid_t pid = host.Host(port, Live({"--gfx", "gl", "--fixed-step", "--remote-console", "0"}, hostScript),
                                    tavrin::test::Hosting::kLive);
        if (pid < 0) return false;
        running.push_back(pid);
        return true;
    }
    void StartClient() { running.push_back(client.JoinLive("127.0.0.2", port, 200000, Live({}, "m01_paces.txt"))); }
    int StopAll() {
        int status = 0;
        for (pid_t pid : running) {
            kill(pid, SIGTERM);
            status = ProgramRun::Wait(pid);
        }
        running.clear();
        return status;
    }
    // A host that did not come up for want of headless GL is skipped, not failed.
    bool NoHeadlessGL() const { return host.play.Program().StandardError().find("headless") != std::string::npos; }

    Console& host;
    Console& client;
    std::string hostScript = "m01_paces.txt";  // the host's pad script in data/input
    LiveService service;
    const int port = tavrin::test::FreeGamePort();
    std::vector<pid_t> running;
};
}  // namespace

TEST(LiveSessionPlay, TheHostsPlayersPageListsBothPlayersOnceTheClientJoined) {
    Console host("live-players-host"), client("live-players-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveGameOfTwo game(host, client);
    LiveService& service = game.service;
    ASSERT_TRUE(game.StartService()) << service.Log();
    if (!game.StartHost()) {
        game.StopAll();
        if (game.NoHeadlessGL()) GTEST_SKIP() << "no headless GL: " << host.play.Program().StandardError();
        FAIL() << host.Log();
    }
    game.StartClient();
    const bool joined = tavrin::test::WaitForLog(client.play.Program(), "[NETWORKING] Connection established on port ", 60) &&
                        tavrin::test::WaitForLog(host.play.Program(), "VokLinkLaunch: a player has joined", 60);
    // The host's mission starts with the client's player in it.
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const bool opened = joined && host.OpenConsole();
    std::vector<std::string> replies;
    if (opened) {
        replies.push_back(host.Send("screenshot players-before.png"));
        replies.push_back(host.Send("playersList 0"));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        replies.push_back(host.Send("screenshot players.png"));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    game.StopAll();
    EXPECT_EQ(service.Stop(), 0);
    ASSERT_TRUE(joined) << client.Log();
    ASSERT_TRUE(opened) << host.play.Program().StandardError();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_NE(replies[1].find("launching playersList"), std::string::npos) << replies[1];

    host.play.ReadTrace();
    const std::string hostLog = host.Log();
    EXPECT_EQ(hostLog.find("could not add player to the players list"), std::string::npos) << hostLog;
    EXPECT_EQ(hostLog.find("StartPlayersFeature - Could not start the feature"), std::string::npos) << hostLog;
    EXPECT_EQ(hostLog.find("could not retrieve the players list interface"), std::string::npos) << hostLog;
    // The page takes the pads and asks to be drawn.
    bool drawn = false;
    for (const auto& line : host.play.Messages("kMsgID_UIXInput"))
        drawn = drawn || (line["p"][0].get<std::uint32_t>() & 0x11u) == 0x11u;
    EXPECT_TRUE(drawn);

    // The page's first two lines hold the two gamertags; the third is empty (nobody left);
    // without the page the same boxes hold none of the lines' colours.
    std::uint32_t width = 0, height = 0, beforeWidth = 0, beforeHeight = 0;
    std::vector<std::uint8_t> rgba, before;
    const std::filesystem::path dir = host.play.Program().RunDir();
    ASSERT_TRUE(plat::ReadPng((dir / "players.png").c_str(), width, height, rgba)) << dir;
    ASSERT_TRUE(plat::ReadPng((dir / "players-before.png").c_str(), beforeWidth, beforeHeight, before));
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(beforeWidth, 640u);
    // Rain and stars fall through the boxes too: a line of text shows many more pixels of its
    // colours than the same box without the page.
    const std::size_t lines[3] = {PageLinePixels(rgba, width, 150), PageLinePixels(rgba, width, 178),
                                  PageLinePixels(rgba, width, 206)};
    const std::size_t under[3] = {PageLinePixels(before, width, 150), PageLinePixels(before, width, 178),
                                  PageLinePixels(before, width, 206)};
    const std::string counts = std::to_string(lines[0]) + " " + std::to_string(lines[1]) + " " +
                               std::to_string(lines[2]) + " / " + std::to_string(under[0]) + " " +
                               std::to_string(under[1]) + " " + std::to_string(under[2]);
    EXPECT_GT(lines[0], under[0] + 80) << counts;
    EXPECT_GT(lines[1], under[1] + 80) << counts;
    EXPECT_LT(lines[2], under[2] + 40) << counts;
}

// The game root's Live icon over a game played through Live: on the host's screen once the
// mission runs, blue (62, 117, 243) at (560, 40)-(582, 62); in the lobby before, not there.
TEST(LiveSessionPlay, TheLiveIconStandsOverTheHostsGameOnceItRuns) {
    Console host("live-icon-host"), client("live-icon-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveGameOfTwo game(host, client);
    LiveService& service = game.service;
    ASSERT_TRUE(game.StartService()) << service.Log();
    if (!game.StartHost()) {
        game.StopAll();
        if (game.NoHeadlessGL()) GTEST_SKIP() << "no headless GL: " << host.play.Program().StandardError();
        FAIL() << host.Log();
    }
    const bool opened = host.OpenConsole();
    std::vector<std::string> replies;
    bool inAction = false;
    if (opened) {
        replies.push_back(host.Send("screenshot lobby.png"));
        game.StartClient();
        inAction = tavrin::test::WaitForLog(host.play.Program(),
                                            "VokRootContainer::HandleGameStateChange: end change to Action", 120);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (inAction) replies.push_back(host.Send("screenshot action.png"));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    game.StopAll();
    EXPECT_EQ(service.Stop(), 0);
    ASSERT_TRUE(opened) << host.play.Program().StandardError();
    ASSERT_TRUE(inAction) << host.Log() << client.Log();
    ASSERT_EQ(replies.size(), 2u);

    // The icon's blue: the sheet's white under the quad's tint.
    const auto blueIn = [](const std::vector<std::uint8_t>& rgba, std::uint32_t width) {
        std::size_t count = 0;
        for (std::uint32_t y = 40; y < 62; ++y)
            for (std::uint32_t x = 560; x < 582; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                count += p[0] >= 42 && p[0] <= 82 && p[1] >= 97 && p[1] <= 137 && p[2] >= 223;
            }
        return count;
    };
    std::uint32_t width = 0, height = 0, lobbyWidth = 0, lobbyHeight = 0;
    std::vector<std::uint8_t> action, lobby;
    const std::filesystem::path dir = host.play.Program().RunDir();
    ASSERT_TRUE(plat::ReadPng((dir / "action.png").c_str(), width, height, action)) << dir;
    ASSERT_TRUE(plat::ReadPng((dir / "lobby.png").c_str(), lobbyWidth, lobbyHeight, lobby));
    ASSERT_EQ(width, 640u);
    ASSERT_EQ(lobbyWidth, 640u);
    EXPECT_GT(blueIn(action, width), 400u) << "the icon over the running game (22 x 22)";
    EXPECT_LT(blueIn(lobby, lobbyWidth), 20u) << "no icon in the lobby";
}

namespace {

// The lines of a running program's trace, read as they are written: the whole lines added
// since the last look whose message is one of the names.
struct TraceLines {
    const std::vector<tavrin::test::Json>& Read() {
        std::ifstream in(path, std::ios::binary);
        if (!in) return lines;
        in.seekg(read);
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // a line still being written: read again next time
            read += static_cast<std::streamoff>(line.size() + 1);
            for (const std::string& name : names)
                if (line.find("\"msg\":\"" + name + "\"") != std::string::npos) {
                    lines.push_back(tavrin::test::Json::parse(line, nullptr, false));
                    break;
                }
        }
        return lines;
    }
    std::filesystem::path path;
    std::vector<std::string> names;
    std::streamoff read = 0;
    std::vector<tavrin::test::Json> lines;
};

// The first line of the message whose first payload has every bit of the mask (any line of
// it for mask 0); null when none.
const tavrin::test::Json* FirstWithFlags(const std::vector<tavrin::test::Json>& lines, const char* message,
                                         std::uint32_t mask) {
    for (const auto& line : lines) {
        if (!line.is_object() || !line.contains("msg") || line["msg"] != message) continue;
        if (mask == 0) return &line;
        if (line.contains("p") && line["p"].is_array() && !line["p"].empty() && line["p"][0].is_number_unsigned() &&
            (line["p"][0].get<std::uint32_t>() & mask) == mask)
            return &line;
    }
    return nullptr;
}

// The exit of the players page: the first feature exit after the page showed (the sign-in's
// comes before it).
const tavrin::test::Json* PageExit(const std::vector<tavrin::test::Json>& lines) {
    const tavrin::test::Json* shown = FirstWithFlags(lines, "kMsgID_UIXInput", 0x11);
    if (!shown) return nullptr;
    for (const auto& line : lines)
        if (&line > shown && line.is_object() && line["msg"] == "kMsgID_UIXInput" && line["p"][0].is_number_unsigned() &&
            (line["p"][0].get<std::uint32_t>() & kFeatureExited))
            return &line;
    return nullptr;
}

std::vector<std::uint64_t> Mutes(const std::filesystem::path& db, std::uint64_t user) {
    LiveStore store;
    std::string error;
    std::vector<std::uint64_t> muted;
    if (store.Open(db.string(), error)) store.ListMutes(user, muted);
    return muted;
}

// The players page's pixels right of a line's gamertag ("Kessa2" ends before x = 200): where
// " - muted" follows it.
std::size_t SuffixPixels(const std::vector<std::uint8_t>& rgba, std::uint32_t top) {
    std::size_t count = 0;
    for (std::uint32_t y = top; y < top + 28; ++y)
        for (std::uint32_t x = 200; x < 360; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * 640 + x) * 4];
            const bool yellow = p[0] > 225 && p[1] > 185 && p[1] < 230 && p[2] < 110;
            const bool grey = p[0] > 170 && p[0] < 210 && p[1] > 170 && p[1] < 210 && p[2] > 170 && p[2] < 210;
            count += yellow || grey;
        }
    return count;
}

}  // namespace

// The host's players page in the running game: A on the client's line puts the client on the
// host's mute list at the service and the line says so; the page's exit fetches the lists
// again, which mute the client's voice and tell the other console (1189).
TEST(LiveSessionPlay, AOnTheHostsPlayersPageMutesTheClientAndItsExitAppliesTheMute) {
    Console host("live-mute-host"), client("live-mute-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveGameOfTwo game(host, client);
    game.hostScript = "live_players_mute.txt";
    LiveService& service = game.service;
    ASSERT_TRUE(game.StartService()) << service.Log();
    const std::uint64_t kessa1 = UserID(service.Database(), "Kessa1"), kessa2 = UserID(service.Database(), "Kessa2");
    ASSERT_NE(kessa1, 0u);
    ASSERT_NE(kessa2, 0u);
    if (!game.StartHost()) {
        game.StopAll();
        if (game.NoHeadlessGL()) GTEST_SKIP() << "no headless GL: " << host.play.Program().StandardError();
        FAIL() << host.Log();
    }
    game.StartClient();
    const bool joined = tavrin::test::WaitForLog(client.play.Program(), "[NETWORKING] Connection established on port ", 60) &&
                        tavrin::test::WaitForLog(host.play.Program(), "VokLinkLaunch: a player has joined", 60);

    // The page opens from the remote console; the pad script's presses come once the game has
    // played 20 s, long after it. The polls bound each wait by the host's frames, and the
    // wall clock only keeps a hung run from stalling the suite.
    TraceLines hostTrace;
    hostTrace.path = host.play.TracePath();
    hostTrace.names = {"kMsgID_UIXInput", "kMsgID_GameStarting", "kMsgID_UpdatePlayerMute"};
    const auto waitFor = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            hostTrace.Read();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    };
    const bool opened = joined && host.OpenConsole();
    std::vector<std::string> replies;
    bool pageShown = false, mutedAtService = false, exited = false, announced = false;
    if (opened) {
        waitFor([&] { return FirstWithFlags(hostTrace.lines, "kMsgID_GameStarting", 0) != nullptr; });
        replies.push_back(host.Send("playersList 0"));
        pageShown = waitFor([&] { return FirstWithFlags(hostTrace.lines, "kMsgID_UIXInput", 0x11) != nullptr; });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        replies.push_back(host.Send("screenshot players.png"));
        mutedAtService = waitFor([&] { return Mutes(service.Database(), kessa1) == std::vector<std::uint64_t>{kessa2}; });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        replies.push_back(host.Send("screenshot muted.png"));
        exited = waitFor([&] { return PageExit(hostTrace.lines) != nullptr; });
        announced = waitFor([&] {
            for (const auto& line : hostTrace.lines)
                if (line.is_object() && line["msg"] == "kMsgID_UpdatePlayerMute" && line["p"].size() == 3 &&
                    line["p"][2] == true)
                    return true;
            return false;
        });
        // The other console takes the announcement.
        std::this_thread::sleep_for(std::chrono::seconds(2));
    }
    game.StopAll();
    EXPECT_EQ(service.Stop(), 0);
    ASSERT_TRUE(joined) << client.Log();
    ASSERT_TRUE(opened) << host.play.Program().StandardError();
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_NE(replies[0].find("launching playersList"), std::string::npos) << replies[0];
    ASSERT_TRUE(pageShown) << host.Log();
    EXPECT_TRUE(mutedAtService) << service.Log();
    EXPECT_TRUE(exited);
    EXPECT_TRUE(announced) << host.Log();
    EXPECT_EQ(Mutes(service.Database(), kessa1), std::vector<std::uint64_t>{kessa2});
    EXPECT_TRUE(Mutes(service.Database(), kessa2).empty());

    host.play.ReadTrace();
    client.play.ReadTrace();
    // The premise: the page showed, its mutes known, before the script's presses.
    const auto starting = host.play.Messages("kMsgID_GameStarting");
    ASSERT_FALSE(starting.empty());
    const int scriptStart = starting[0]["f"].get<int>();
    const std::vector<tavrin::test::Json> inputs = host.play.Messages("kMsgID_UIXInput");
    const tavrin::test::Json* shown = FirstWithFlags(inputs, "kMsgID_UIXInput", 0x11);
    ASSERT_NE(shown, nullptr);
    EXPECT_LT((*shown)["f"].get<int>(), scriptStart + 1140) << "the page opened too late for the script";
    // The lists are stopped while the page shows: the mute is announced only after its exit,
    // for the host's player and the client's.
    const tavrin::test::Json* exit = PageExit(inputs);
    ASSERT_NE(exit, nullptr);
    EXPECT_GE((*exit)["f"].get<int>(), scriptStart + 1790) << "ended by the script's B";
    std::vector<tavrin::test::Json> mutes;
    for (const auto& line : host.play.Messages("kMsgID_UpdatePlayerMute"))
        if (line["p"].size() == 3 && line["p"][2] == true) mutes.push_back(line);
    ASSERT_EQ(mutes.size(), 1u) << host.play.TraceText().substr(0, 2000);
    EXPECT_GE(mutes[0]["f"].get<int>(), (*exit)["f"].get<int>());
    EXPECT_NE(mutes[0]["p"][0], mutes[0]["p"][1]);
    bool clientTold = false;
    for (const auto& line : client.play.Messages("kMsgID_UpdatePlayerMute"))
        clientTold = clientTold || (line["p"] == mutes[0]["p"]);
    EXPECT_TRUE(clientTold) << client.Log();

    // The client's line gains " - muted" once the service has taken the mute.
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> before, after;
    const std::filesystem::path dir = host.play.Program().RunDir();
    ASSERT_TRUE(plat::ReadPng((dir / "players.png").c_str(), width, height, before)) << dir;
    ASSERT_EQ(width, 640u);
    ASSERT_TRUE(plat::ReadPng((dir / "muted.png").c_str(), width, height, after));
    ASSERT_EQ(width, 640u);
    const std::size_t host0 = SuffixPixels(before, 150), host1 = SuffixPixels(after, 150);
    const std::size_t client0 = SuffixPixels(before, 178), client1 = SuffixPixels(after, 178);
    const std::string counts = std::to_string(host0) + " " + std::to_string(host1) + " / " + std::to_string(client0) +
                               " " + std::to_string(client1);
    EXPECT_GT(client1, client0 + 80) << counts;
    EXPECT_LT(host1, host0 + 40) << "the host's own line says nothing new " << counts;
}
