// The session managers in the running game: the sample mission plays single-player with the
// network manager's two session managers made and shut down with it (nothing activates them:
// no search, no answering host), and the system-link command "duplicateNetGames", sent through
// the remote console while no search runs, says it is only for a search and how it is used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/ConsolePlayRun.h"

namespace {

using tavrin::test::ProgramRun;

TEST(SessionsPlay, DuplicatingGamesWithoutASearchSaysWhatTheCommandIsFor) {
    tavrin::test::ConsolePlayRun play("sessions-console");
    if (!play.HasSourceData()) GTEST_SKIP() << "no source data";
    ASSERT_TRUE(play.Start({"-mission", "m01_kessa_pumphouse"})) << play.Program().StandardError();
    const ProgramRun& run = play.Program();
    ASSERT_TRUE(tavrin::test::WaitForLog(run, "Status is Running", 120));

    const std::string first = play.Send("duplicateNetGames 3");
    EXPECT_EQ(first.rfind("duplicateNetGames is only effective while a client search for LAN games is active", 0), 0u)
        << first;
    // The three lines of its use follow.
    const std::vector<std::string> help = {
        "duplicateNetGames will duplicate all entries within the gameInfo records the number of times indicated",
        "Usage: duplicateNetGames parm1", "parm1 - number of times to duplicate the current gameInfo records"};
    std::string answers = first + "\n";
    for (int read = 0; read < 200 && answers.find(help[2]) == std::string::npos; ++read) {
        const std::string line = play.ReadLine(50);
        if (line.rfind("KQCMD!", 0) == 0 && !tavrin::test::IsStatisticsReply(line)) answers += line.substr(6) + "\n";
    }
    for (const std::string& line : help) EXPECT_NE(answers.find(line), std::string::npos) << answers;
    EXPECT_EQ(answers.find("game info records now available"), std::string::npos) << answers;

    EXPECT_EQ(play.Stop(), 130);
    const std::string log = run.Log();
    EXPECT_EQ(log.find("Could not initialize mLiveGameInfoMgr"), std::string::npos);
    EXPECT_EQ(log.find("Could not initialize mInfoMgr"), std::string::npos);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(log));
    EXPECT_NE(log.find("VokNetworkMgr: VokNetworkMgr::Shutdown() OUT"), std::string::npos);
    // Single player: nothing searched, answered or probed.
    EXPECT_EQ(run.Log("KV2_NETWORK_DEBUG.log").find("KQLanGameInfoMgr"), std::string::npos);
    EXPECT_EQ(log.find("VokOnlineGameInfoMgr"), std::string::npos);
}

}  // namespace
