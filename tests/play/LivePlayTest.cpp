// The first mission played with Live: signed in to a service of the run's own, without a
// service, and against an address where nothing listens. Without a sign-in no Live task runs;
// the game plays the same in all three and ends cleanly.
#include <gtest/gtest.h>

#include <string>

#include "play/LiveService.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::LiveService;
using tavrin::test::PlayRun;

constexpr int kFrames = 120;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

void ExpectPlayedAndShutDown(PlayRun& run) {
    EXPECT_TRUE(run.TraceIsValid());
    EXPECT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    const std::size_t in = log.find("KQXboxOnlineMgr: KQXboxOnlineMgr::Shutdown() IN");
    const std::size_t out = log.find("KQXboxOnlineMgr: KQXboxOnlineMgr::Shutdown() OUT");
    ASSERT_NE(in, std::string::npos);
    ASSERT_NE(out, std::string::npos);
    EXPECT_LT(in, out);
}

TEST(LivePlay, TheMissionPlaysSignedInToTheRunsOwnService) {
    PlayRun run("live");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.Start()) << service.Log();
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, kFrames, "", {"--live-service", service.Address()}), 0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    ExpectPlayedAndShutDown(run);
    EXPECT_NE(run.Program().Log().find("connected to the Live service at " + service.Address()), std::string::npos);
    // Nobody signed in: no task ran.
    EXPECT_TRUE(run.Messages("kMsgID_XboxOnlineStatusUpdate").empty());
    EXPECT_TRUE(run.Messages("kMsgID_XboxOnlineTaskShutdown").empty());
    const std::string log = service.Log();
    EXPECT_EQ(Count(log, "opened (1 open)"), 1u) << log;
    EXPECT_EQ(Count(log, "closed by the console"), 1u) << log;
    EXPECT_NE(log.find("tavrin-live: stopped"), std::string::npos) << log;
    EXPECT_NE(tavrin::test::ReadFile(service.ConsoleAccounts()).find(" "), std::string::npos);
    // The database still opens with its schema: the tool form takes another account.
    EXPECT_TRUE(service.AddAccount("Kessa2")) << service.Log();
}

TEST(LivePlay, WithoutAServiceOrWithNobodyListeningTheGameRunsWithoutLive) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* line;
    };
    const Case cases[] = {
        {"live-none", {}, "no Live service is configured"},
        {"live-nobody", {"--live-service", "127.0.0.1:1"}, "no Live service answers at 127.0.0.1:1"},
    };
    for (const Case& c : cases) {
        PlayRun run(c.name);
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        ASSERT_EQ(run.Play(tavrin::test::m01::kMission, kFrames, "", c.options), 0) << run.Program().StandardError();
        ExpectPlayedAndShutDown(run);
        EXPECT_NE(run.Program().Log().find(c.line), std::string::npos) << c.name;
        EXPECT_TRUE(run.Messages("kMsgID_XboxOnlineStatusUpdate").empty()) << c.name;
    }
}

}  // namespace
