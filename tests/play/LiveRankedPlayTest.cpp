// The Live statistics and mute lists of consoles signed in to the run's own Live service: the
// sign-in asks for the signed-in player's rating on the title-wide board (1201 with 1 and 5)
// and answers it once (1202), and the player's mute list is fetched; a ranked team game of two
// consoles announces the host's mute of the client's player, and its end rates both players
// on the title-wide board and on the game type's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/online/LiveEngine.h"
#include "play/ConsolePair.h"
#include "play/LiveService.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "services/live/LiveStore.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::LiveService;
using tavrin::test::PlayRun;

constexpr int kFrames = 150;
constexpr int kTaskID_MuteListDownloadPort0 = 8;
constexpr int kTaskSucceeded = 0x001500F0;

std::filesystem::path LiveData(const char* name) {
    return std::filesystem::path(tavrin::test::SourceDir()) / "data" / "live" / name;
}

}  // namespace

TEST(LiveRankedPlay, ASignInDownloadsThePlayersRatingOnceAndFetchesTheMuteList) {
    PlayRun run("live-ranked-signin");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path seed = run.Program().RunDir() / "ranked_seed.txt";
    std::filesystem::create_directories(seed.parent_path());
    std::ofstream(seed) << "account Kessa2 console-store 0\n"
                           "account Kessa1\n"
                           "stat Kessa2 1 0xFFFE 2 550000\n"
                           "mute Kessa2 Kessa1\n";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.StartSeeded(seed, LiveData("blocked-words.txt"))) << service.Log();
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, kFrames, "m01_paces.txt",
                       {"--live-service", service.Address(), "--live-logon", "silent"}),
              0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    ASSERT_TRUE(run.TraceIsValid());
    EXPECT_NE(service.Log().find("Kessa2 signed in on port 0"), std::string::npos) << service.Log();

    const auto requests = run.Messages("kMsgID_DownloadStatsFromOnlineService");
    ASSERT_EQ(requests.size(), 1u) << run.Program().Log();
    EXPECT_EQ(requests[0]["p"][0], 1);
    EXPECT_EQ(requests[0]["p"][1], 5);
    const auto completions = run.Messages("kMsgID_DownloadStatsFromOnlineServiceComplete");
    ASSERT_EQ(completions.size(), 1u) << run.Program().Log();
    EXPECT_EQ(completions[0]["p"][0], true);
    EXPECT_GE(completions[0]["f"], requests[0]["f"]);

    // Port 0's mute list arrives; the start-up's own status comes once.
    std::size_t fetched = 0, startups = 0;
    for (const auto& line : run.Messages("kMsgID_XboxOnlineStatusUpdate")) {
        if (line["p"][0] == kTaskID_MuteListDownloadPort0 && line["p"][1] == kTaskSucceeded) ++fetched;
        if (line["p"][0] == 12) ++startups;
    }
    EXPECT_EQ(fetched, 1u) << run.TraceText().substr(0, 3000);
    EXPECT_EQ(startups, 1u);
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("StatRead failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("MUTE_LIST: Unable to start get"), std::string::npos) << log;
    EXPECT_EQ(log.find("elorankings.xml does not read"), std::string::npos) << log;
}

namespace {

using tavrin::test::Console;
using tavrin::test::ProgramRun;

// The team mission on m01's map, played under the team holdout game type (leaderboard 12).
constexpr const char* kTeamMission = "tm_mill_yard.mis";
constexpr int kTeamBoard = 12;
constexpr std::uint16_t kRatingStat = 0xFFFE;

// The game time of the last whole line of a trace being written (-1 before any).
double LastTraceTime(const std::filesystem::path& trace) {
    std::ifstream in(trace, std::ios::binary | std::ios::ate);
    if (!in) return -1.0;
    const std::streamoff size = in.tellg();
    const std::streamoff from = size > 8192 ? size - 8192 : 0;
    in.seekg(from);
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    const std::size_t end = tail.rfind('\n');
    if (end == std::string::npos) return -1.0;
    const std::size_t at = tail.rfind("\"t\":", end);
    return at == std::string::npos ? -1.0 : std::strtod(tail.c_str() + at + 4, nullptr);
}

std::uint64_t StoredRating(const std::filesystem::path& db, const char* gamertag, std::uint32_t board) {
    LiveStore store;
    LiveAccount account;
    std::string error;
    std::vector<LiveStatRow> rows;
    if (!store.Open(db.string(), error) || !store.FindAccountByGamertag(gamertag, account) ||
        !store.ListStats(account.userID, board, rows))
        return 0;
    for (const LiveStatRow& row : rows)
        if (row.statID == kRatingStat) return row.value;
    return 0;
}

}  // namespace

TEST(LiveRankedPlay, ARankedTeamGameAnnouncesTheHostsMuteAndRatesBothPlayersAtItsEnd) {
    Console host("live-ranked-host"), client("live-ranked-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // The fixture: Kessa1 on the host's pad 0 has muted Kessa2; Kessa2 goes on the client's pad 0.
    LiveService service(host.play.Program().RunDir());
    ASSERT_TRUE(service.StartSeeded(LiveData("mutes_m01.txt"), LiveData("blocked-words.txt"))) << service.Log();
    {
        LiveStore store;
        LiveAccount kessa2;
        std::string error;
        ASSERT_TRUE(store.Open(service.Database().string(), error)) << error;
        ASSERT_TRUE(store.FindAccountByGamertag("Kessa2", kessa2));
        const std::filesystem::path clientStore = client.play.Program().RunDir() / "userdata" / "liveaccounts.txt";
        std::filesystem::create_directories(clientStore.parent_path());
        std::string line = plat::FormatLiveAccountLine("Kessa2", kessa2.userID, kessa2.key);
        line.insert(line.size() - 1, " 0");
        std::ofstream(clientStore) << line;
    }

    const int port = tavrin::test::FreeGamePort();
    const std::string pads = tavrin::test::SourceDir() + "/data/input/m01_paces.txt";
    const std::vector<std::string> live = {"--live-service", service.Address(), "--live-logon", "silent",
                                           "--input-script", pads};
    std::vector<std::string> hosting = live;
    hosting.insert(hosting.end(), {"--remote-console", "0", "-ranked"});
    const pid_t hostPid = host.Host(port, hosting, tavrin::test::Hosting::kLive, kTeamMission);
    if (hostPid < 0) FAIL() << host.Log();
    std::vector<pid_t> running = {hostPid};
    const auto stopAll = [&] {
        for (pid_t pid : running) {
            kill(pid, SIGTERM);
            ProgramRun::Wait(pid);
        }
        running.clear();
    };
    const pid_t clientPid = client.JoinLive("127.0.0.2", port, 200000, live, kTeamMission);
    running.push_back(clientPid);
    // The deadline only ends a run that hangs, within ctest's 300 s for the whole test: the
    // sanitizer build on a loaded machine plays the 40 s of game time far slower than real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    const bool joined = tavrin::test::WaitForLog(host.play.Program(), "VokLinkLaunch: a player has joined", 60);
    // The client plays 40 s of game time; then the host's console wins the mission.
    bool won = false;
    if (joined) {
        double start = -1.0;
        for (int i = 0; i < 100 && start < 0.0; ++i) {
            start = LastTraceTime(client.play.TracePath());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        while (std::chrono::steady_clock::now() < deadline && LastTraceTime(client.play.TracePath()) < start + 40.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (host.OpenConsole()) {
            host.Send("autowin");
            won = tavrin::test::WaitForLog(host.play.Program(), "Autowin - skipping to after action review", 30);
        }
    }
    // The end rates both players: the host's write reaches the service, and the client's is
    // answered without being applied.
    while (std::chrono::steady_clock::now() < deadline &&
           (StoredRating(service.Database(), "Kessa1", 1) == 0 || StoredRating(service.Database(), "Kessa2", 1) == 0 ||
            service.Log().find("not applied: not the host") == std::string::npos))
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    stopAll();
    const std::string hostLog = host.Log(), clientLog = client.Log(), serviceLog = service.Log();
    ASSERT_TRUE(joined) << clientLog;
    EXPECT_TRUE(won) << hostLog;
    const std::uint64_t kessa1Board1 = StoredRating(service.Database(), "Kessa1", 1);
    const std::uint64_t kessa2Board1 = StoredRating(service.Database(), "Kessa2", 1);
    const std::uint64_t kessa1Team = StoredRating(service.Database(), "Kessa1", kTeamBoard);
    // A second run signed in as Kessa2 alone, on the same service, asks at its sign-in for the
    // rating the game left and has it (the rows it rebuilds are the in-process test's to check).
    PlayRun again("live-ranked-again");
    {
        const std::filesystem::path store = again.Program().RunDir() / "userdata" / "liveaccounts.txt";
        std::filesystem::create_directories(store.parent_path());
        std::filesystem::copy_file(client.play.Program().RunDir() / "userdata" / "liveaccounts.txt", store,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const int againStatus = again.Play(tavrin::test::m01::kMission, kFrames, "m01_paces.txt",
                                       {"--live-service", service.Address(), "--live-logon", "silent"});
    EXPECT_EQ(service.Stop(), 0);
    host.play.ReadTrace();
    client.play.ReadTrace();
    ASSERT_TRUE(host.play.TraceIsValid() && client.play.TraceIsValid());

    const auto count = [](const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(againStatus, 0) << again.Program().StandardError();
    if (again.TraceIsValid()) {
        const auto requests = again.Messages("kMsgID_DownloadStatsFromOnlineService");
        const auto completions = again.Messages("kMsgID_DownloadStatsFromOnlineServiceComplete");
        ASSERT_EQ(requests.size(), 1u) << again.Program().Log();
        EXPECT_EQ(requests[0]["p"][0], 1);
        EXPECT_EQ(requests[0]["p"][1], 5);
        ASSERT_EQ(completions.size(), 1u) << again.Program().Log();
        EXPECT_EQ(completions[0]["p"][0], true);
        EXPECT_GE(completions[0]["f"], requests[0]["f"]);
        EXPECT_EQ(again.Program().Log().find("StatRead failed"), std::string::npos);
    } else {
        ADD_FAILURE() << "the second run's trace does not read: " << again.Program().StandardError();
    }
    EXPECT_EQ(count(service.Log(), "Kessa2 signed in on port 0"), 2u) << service.Log();

    // A team game goes on only while both sides have players: the host's player takes Blue,
    // the client's Gold.
    std::vector<int> sides;
    for (const auto& line : host.play.Messages("kMsgID_MPTeamAssignment")) sides.push_back(line["p"][1].get<int>());
    EXPECT_EQ(sides, (std::vector<int>{0, 1}));

    // The host's mute of Kessa2 is announced, and arrives at the client.
    const auto mutes = [](tavrin::test::PlayRun& run) {
        std::size_t muted = 0;
        for (const auto& line : run.Messages("kMsgID_UpdatePlayerMute")) muted += line["p"][2] == true;
        return muted;
    };
    EXPECT_GE(mutes(host.play), 1u) << host.play.TraceText().substr(0, 2000);
    EXPECT_GE(mutes(client.play), 1u);

    // The end of the ranked game names the title-wide boards and the game type's.
    const auto uploads = host.play.Messages("kMsgID_SendStatsToOnlineService");
    ASSERT_FALSE(uploads.empty()) << hostLog;
    EXPECT_EQ(uploads[0]["p"][0], 1);
    EXPECT_EQ(uploads[0]["p"][1], 2);
    EXPECT_EQ(uploads[0]["p"][2], kTeamBoard);
    std::string rating;
    for (std::size_t at = hostLog.find("placings:"); at != std::string::npos; at = hostLog.find("\n", at + 1))
        if (hostLog.compare(at + 1, 6, "Player") == 0 || hostLog.compare(at + 1, 3, "ELO") == 0 ||
            hostLog.find("placings:", at) == at)
            rating += hostLog.substr(at, hostLog.find('\n', at + 1) - at);
    for (const char* text : {"Scores:", "Predicted placings:", "Actual placings:", "ELO score: "})
        EXPECT_NE(hostLog.find(text), std::string::npos) << text << "\n" << rating;
    // One rank, so both are predicted at place 2; neither side scores (the pads only pace), so
    // both share first place; each starts from the initial rating and gains the same on board 1
    // and the team board.
    const std::size_t predicted = hostLog.find("Predicted placings:"), actual = hostLog.find("Actual placings:");
    ASSERT_NE(predicted, std::string::npos);
    ASSERT_NE(actual, std::string::npos);
    EXPECT_EQ(count(hostLog.substr(predicted, actual - predicted), " Place:2 "), 2u) << rating;
    EXPECT_EQ(count(hostLog.substr(actual, hostLog.find("Player ", actual) - actual), " Place:1 "), 2u) << rating;
    EXPECT_EQ(count(hostLog, "500000 + 50000 = 550000"), 4u) << rating;
    EXPECT_EQ(kessa1Board1, 550000u) << rating;
    EXPECT_EQ(hostLog.find("Failed to upload stats to live!"), std::string::npos) << hostLog;
    // Both start from 500000 and share first place: each gains the same on board 1 and the game
    // type's board (the client's own write is answered but not applied).
    EXPECT_GT(kessa1Board1, 0u) << serviceLog;
    EXPECT_EQ(kessa1Board1, kessa2Board1) << serviceLog;
    EXPECT_EQ(kessa1Team, kessa1Board1) << serviceLog;
    std::string clientStats;
    for (std::size_t at = 0; at < clientLog.size();) {
        const std::size_t end = std::min(clientLog.find('\n', at), clientLog.size());
        const std::string line = clientLog.substr(at, end - at);
        for (const char* word : {"Stat", "stat", "ELO", "Scores", "placings", "upload", "Autowin", "1200"})
            if (line.find(word) != std::string::npos) {
                clientStats += line + "\n";
                break;
            }
        at = end + 1;
    }
    std::string clientStates;
    for (const auto& line : client.play.Messages("kMsgID_GameStateChanged"))
        clientStates += std::to_string(line["p"][0].get<std::uint32_t>() >> 24) + "@" + std::to_string(line["t"].get<double>()) + " ";
    clientStates += " 1200s: " + std::to_string(client.play.Messages("kMsgID_SendStatsToOnlineService").size());
    clientStates += " host 1200 at " + std::to_string(uploads[0]["t"].get<double>());
    // The two sides play on until the host's "autowin": the client's game does not reach
    // Post-Action before the host's does.
    const auto states = client.play.Messages("kMsgID_GameStateChanged");
    const bool endedEarly = std::any_of(states.begin(), states.end(), [&](const auto& line) {
        return (line["p"][0].template get<std::uint32_t>() >> 24) == 7 &&
               line["t"].template get<double>() < uploads[0]["t"].template get<double>() - 10.0;
    });
    EXPECT_FALSE(endedEarly) << clientStates << "\n" << clientStats;
    EXPECT_NE(serviceLog.find("not applied: not the host"), std::string::npos) << clientStates << "\n" << clientStats;
}
