// Signing in to the run's own Live service as the start screen does: a silent logon of the
// stored account that names pad 0 reports its exit to the Live manager, which completes the
// logon once; a console with no such account says why and plays on without Live.
#include <gtest/gtest.h>

#include <string>

#include "play/LiveService.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::LiveService;
using tavrin::test::PlayRun;

constexpr int kFrames = 150;
constexpr std::uint32_t kFeatureExited = 8;

}  // namespace

TEST(LiveSessionPlay, ASilentLogonSignsTheStoredAccountInOnce) {
    PlayRun run("live-logon");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    ASSERT_TRUE(service.Start({"Kessa1"})) << service.Log();
    ASSERT_TRUE(service.SetAccountPort("Kessa1", 0));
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
    // The exit's handler completes the logon on the same frame (its line is traced once
    // handled, after the completion it sent).
    ASSERT_FALSE(run.Messages("kMsgID_UIXInput").empty());
    ASSERT_FALSE(run.Messages("kMsgID_LogonComplete").empty());
    EXPECT_EQ(run.Messages("kMsgID_UIXInput")[0]["f"], run.Messages("kMsgID_LogonComplete")[0]["f"]);
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("Live Logon failed"), std::string::npos) << log;
    EXPECT_NE(service.Log().find("Kessa1 signed in on port 0"), std::string::npos) << service.Log();
}

TEST(LiveSessionPlay, ASilentLogonWithoutAnAccountOnAPortSaysWhyAndPlaysOn) {
    PlayRun run("live-logon-none");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.Program().RunDir());
    // The account is stored without a port: a silent logon has nobody to sign in.
    ASSERT_TRUE(service.Start({"Kessa1"})) << service.Log();
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, kFrames, "",
                       {"--live-service", service.Address(), "--live-logon", "silent"}),
              0)
        << run.Program().StandardError();
    EXPECT_EQ(service.Stop(), 0);
    EXPECT_TRUE(run.ReachedRunningAction());
    EXPECT_TRUE(run.Messages("kMsgID_LogonComplete").empty());
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("UIX Logon feature failed to start: XONLINE_E_SILENT_LOGON_NO_ACCOUNTS"), std::string::npos)
        << log;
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
