// The Live statistics and mute lists of a console signed in to the run's own Live service: the
// sign-in asks for the signed-in player's rating on the title-wide board (1201 with 1 and 5)
// and answers it once (1202), and the player's mute list is fetched. The service is seeded
// from a fixture of the run: Kessa2 on pad 0 with a rating of 550000, who has muted Kessa1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "play/LiveService.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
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
