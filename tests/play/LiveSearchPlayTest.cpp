// The online road to a quick match by pad in the running program, against the run's own Live
// service: the sign-in page behind "UIX_BKGRND", the profile, "LIVE_SELECT", "MODE_SELECTION"
// and "LIVE_SEARCH", which searches by query 1 with the game type and the game's version
// word. Without a session the progress line tells the player to press B, and B goes back to
// the game mode; with a second console hosting a team game the search finds its session and
// the front end moves on as a client (42 with mode 3, screen 25) and joins it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/ConsolePair.h"
#include "play/LiveService.h"
#include "play/PlayRun.h"
#include "play/ProfileWriter.h"
#include "services/live/LiveStore.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::Console;
using tavrin::test::LiveService;
using tavrin::test::PlayRun;
using tavrin::test::ProgramRun;

struct Shot {
    bool read = false;
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0, height = 0;
    // Light pixels of a box.
    int Light(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        int count = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (p[0] > 170 && p[1] > 170 && p[2] > 170) ++count;
            }
        return count;
    }
};

Shot ReadShot(const std::filesystem::path& path) {
    Shot shot;
    shot.read = plat::ReadPng(path.c_str(), shot.width, shot.height, shot.rgba);
    return shot;
}

// The road's pad script, with more lines after it (B presses) in the run's own copy.
std::filesystem::path RoadScript(const std::filesystem::path& root, const std::string& more) {
    std::ifstream in(std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "live_quick_match.txt");
    std::stringstream text;
    text << in.rdbuf() << more;
    const std::filesystem::path path = root / "road.txt";
    std::ofstream(path) << text.str();
    return path;
}

// The searcher's program options: GL pictures at the frames given.
std::vector<std::string> SearcherOptions(PlayRun& run, const LiveService& service, int frames,
                                         const std::filesystem::path& script, const std::vector<int>& shots) {
    std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "gl", "--trace", run.TracePath().string(),
                                     "--frames", std::to_string(frames), "--live-service", service.Address(),
                                     "--input-script", script.string()};
    for (int frame : shots) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(frame) + ":" + (run.Program().RunDir() / ("s" + std::to_string(frame) + ".png")).string());
    }
    return args;
}

// The screens opened, in order.
std::vector<std::string> Opened(PlayRun& run) {
    std::vector<std::string> names;
    for (const auto& line : run.Messages("kMsgID_OpenScreen")) names.push_back(line["p"][1].get<std::string>());
    return names;
}

bool Follows(const std::vector<std::string>& opened, const std::vector<std::string>& road) {
    std::size_t at = 0;
    for (const std::string& name : opened)
        if (at < road.size() && name == road[at]) ++at;
    return at == road.size();
}

const std::vector<std::string> kRoad = {"MAIN",         "MULTI_PLAYER",   "UIX_BKGRND", "PROFILE_SELECTION",
                                        "LIVE_SELECT", "MODE_SELECTION", "LIVE_SEARCH"};

// Pixels of a box brighter than the dark backdrop of the menus (its wood stays below 30): the
// list's grey and yellow lines.
int Bright(const Shot& shot, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
    int count = 0;
    for (std::uint32_t y = y0; y < y1 && y < shot.height; ++y)
        for (std::uint32_t x = x0; x < x1 && x < shot.width; ++x) {
            const std::uint8_t* p = &shot.rgba[(static_cast<std::size_t>(y) * shot.width + x) * 4];
            if (p[0] > 60 && p[1] > 60) ++count;
        }
    return count;
}

// The searches, their results and the state changes after the first search, in the trace.
struct Searched {
    std::vector<tavrin::test::Json> searches, results, changes;
};

Searched SearchesOf(PlayRun& run) {
    Searched out;
    out.searches = run.Messages("kMsgID_StartOnlineSearch");
    out.results = run.Messages("kMsgID_OnlineSearchResultsAvailable");
    for (const auto& line : run.Messages("kMsgID_ChangeGameStates"))
        if (!out.searches.empty() && line["f"].get<int>() >= out.searches[0]["f"].get<int>()) out.changes.push_back(line);
    return out;
}

// "match search by query 1: <game type> <version>" of the service's log: the game type
// asked (-1 when the line is missing).
int AskedGameType(const std::string& serviceLog) {
    const std::string asked = "match search by query 1: ";
    const std::size_t at = serviceLog.find(asked);
    if (at == std::string::npos) return -1;
    std::istringstream words(serviceLog.substr(at + asked.size()));
    int type = -1;
    std::string version;
    return words >> type >> version ? type : -1;
}

// The team game chosen on the game mode screen: lobby configuration 4.
constexpr int kTeamGameType = 4;

TEST(LiveSearchPlay, TheRoadByPadToAQuickMatchWithoutASessionAndBBack) {
    PlayRun run("live-search-none");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Kessa"}));
    LiveService service(run.Program().RunDir());
    // Kessa1 is stored on the console without a pad: the start screen signs nobody in, the
    // sign-in page lists it.
    ASSERT_TRUE(service.Start({"Kessa1"})) << service.Log();
    const std::filesystem::path script =
        RoadScript(run.Program().Root(), "frame 1200 pad 0 press b         # back to the game mode\n"
                                         "frame 1206 pad 0 release b\n");
    // The sign-in page, "LIVE_SELECT", "MODE_SELECTION", the search's answer, and after B.
    const int status = run.Program().Run(SearcherOptions(run, service, 1300, script, {630, 750, 930, 1100, 1260}), {}, 400);
    EXPECT_EQ(service.Stop(), 0);
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    run.ReadTrace();
    const std::vector<std::string> opened = Opened(run);
    std::string all;
    for (const std::string& name : opened) all += name + " ";
    std::vector<std::string> road = kRoad;
    road.push_back("MODE_SELECTION");
    EXPECT_TRUE(Follows(opened, road)) << all;
    EXPECT_EQ(opened.back(), "MODE_SELECTION") << all;
    EXPECT_NE(service.Log().find("Kessa1 signed in on port 0"), std::string::npos) << service.Log();
    EXPECT_EQ(run.Messages("kMsgID_LogonComplete").size(), 1u);
    EXPECT_EQ(all.find("SHELL_MENU_NEW"), std::string::npos) << "the START that ends the page is the page's";

    const Searched searched = SearchesOf(run);
    ASSERT_EQ(searched.searches.size(), 1u);
    EXPECT_EQ(searched.searches[0]["p"][0], 0) << "quick match";
    EXPECT_EQ(searched.searches[0]["p"][1], kTeamGameType);
    EXPECT_EQ(AskedGameType(service.Log()), kTeamGameType) << service.Log();
    ASSERT_EQ(searched.results.size(), 1u);
    EXPECT_TRUE(searched.changes.empty()) << "nothing to join";

    const auto shot = [&](int frame) { return ReadShot(run.Program().RunDir() / ("s" + std::to_string(frame) + ".png")); };
    const Shot page = shot(630), select = shot(750), mode = shot(930), none = shot(1100), back = shot(1260);
    if (!page.read) GTEST_SKIP() << "the game did not run headless with GL";
    // The page's highlighted account in its yellow; the lists of "LIVE_SELECT" and
    // "MODE_SELECTION" in the middle of the screen; the progress line; the mode list again.
    EXPECT_GT(Bright(page, 112, 150, 220, 178), 40);
    EXPECT_GT(Bright(select, 260, 188, 380, 266), 40);
    EXPECT_GT(Bright(mode, 260, 188, 380, 266), 40);
    EXPECT_GT(none.Light(120, 330, 520, 354), 50) << "No sessions available. Press B to continue";
    EXPECT_LT(mode.Light(120, 330, 520, 354), 5);
    EXPECT_GT(Bright(back, 260, 188, 380, 266), 40);
    EXPECT_LT(back.Light(120, 330, 520, 354), 5);
}

// The store's one session, once made.
bool HostedSession(const std::filesystem::path& db) {
    LiveStore store;
    std::string error;
    std::vector<LiveSessionRow> rows;
    return store.Open(db.string(), error) && store.FindSessions(rows) && rows.size() == 1;
}

TEST(LiveSearchPlay, TheRoadByPadFindsAndJoinsTheGameASecondConsoleHosts) {
    Console host("live-search-host");
    PlayRun run("live-search-found");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Kessa"}));
    LiveService service(run.Program().RunDir());
    const std::filesystem::path hostStore = host.play.Program().RunDir() / "userdata" / "liveaccounts.txt";
    ASSERT_TRUE(service.AddAccount("Kessa2", hostStore)) << service.Log();
    ASSERT_TRUE(service.SetAccountPort("Kessa2", 0, hostStore));
    ASSERT_TRUE(service.Start({"Kessa1"})) << service.Log();

    // The host: signed in at the start, a team game (its mission's game type) advertised as
    // a match session from its lobby.
    const int port = tavrin::test::FreeGamePort();
    const pid_t hostPid = host.Host(port,
                                    {"--live-service", service.Address(), "--live-logon", "silent", "--input-script",
                                     tavrin::test::SourceDir() + "/data/input/m01_paces.txt"},
                                    tavrin::test::Hosting::kLive, "tm_mill_yard");
    if (hostPid < 0) FAIL() << host.Log() << service.Log();
    const auto stopHost = [&] {
        kill(hostPid, SIGTERM);
        return ProgramRun::Wait(hostPid);
    };
    bool hosted = false;
    for (int i = 0; i < 1200 && !hosted; ++i) {
        hosted = HostedSession(service.Database());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!hosted) {
        stopHost();
        FAIL() << host.Log() << service.Log();
    }

    // The searcher walks the road, and runs on until it is connected to the host.
    const std::filesystem::path script = RoadScript(run.Program().Root(), "");
    std::vector<std::string> options = SearcherOptions(run, service, 200000, script, {});
    options.insert(options.end(), {"--net-bind", "127.0.0.2", "--net-port", std::to_string(port)});
    const pid_t searcherPid = run.Program().Start(options);
    const bool connected =
        tavrin::test::WaitForLog(run.Program(), "[NETWORKING] Connection established on port ", 600);
    kill(searcherPid, SIGTERM);
    const int searcherStatus = ProgramRun::Wait(searcherPid);
    const int hostStatus = stopHost();
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_EQ(searcherStatus, 0);
    EXPECT_EQ(hostStatus, 0);
    run.ReadTrace();
    host.play.ReadTrace();
    EXPECT_TRUE(Follows(Opened(run), kRoad));

    const Searched searched = SearchesOf(run);
    ASSERT_FALSE(searched.searches.empty());
    EXPECT_EQ(searched.searches[0]["p"][0], 0) << "quick match";
    EXPECT_EQ(searched.searches[0]["p"][1], kTeamGameType);
    EXPECT_EQ(AskedGameType(service.Log()), kTeamGameType) << service.Log();
    ASSERT_FALSE(searched.results.empty()) << run.Program().Log();
    ASSERT_FALSE(searched.changes.empty()) << run.Program().Log() << service.Log();
    const std::uint32_t word = searched.changes[0]["p"][0];
    EXPECT_EQ((word >> 16) & 0xFF, 3u) << "a client";
    EXPECT_EQ((word >> 8) & 0xFF, 25u) << "the search's screen";
    // The game found is the host's, and the searcher joins it.
    EXPECT_TRUE(connected) << run.Program().Log();
    EXPECT_FALSE(host.play.Messages("kMsgID_PlayersListUpdated").empty());
}

}  // namespace
