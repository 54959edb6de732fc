// The network manager in the running game: the sample mission plays single-player with it
// exactly as before (no network set, nothing sent, nothing refused), starting through the
// master synchronisation, which this console answers itself; its console command
// "nwMsgDump", sent through the remote console, toggles the network library's dump, which the
// launch option "-nwmsgdump" turned on, each time with its line in the network log.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "play/PlayRun.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::ProgramRun;

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

TEST(NetworkPlay, TheSampleMissionPlaysSinglePlayerWithTheNetworkManager) {
    PlayRun play("network-single");
    if (!play.HasSourceData()) GTEST_SKIP() << "no source data";
    ASSERT_EQ(play.Play("m01_kessa_pumphouse", 240, "m01_pumphouse.txt"), 0) << play.Program().StandardError();
    ASSERT_TRUE(play.TraceIsValid());
    EXPECT_TRUE(play.ReachedRunningAction());
    // Single player: the console is never announced as a physical system of a local game, and
    // no message is refused or sent on.
    EXPECT_TRUE(play.Messages("kMsgID_AddPhysicalSystem").empty());
    // The mission's start waited for the synchronisation: its request and this console's reply
    // (traced as they are handled, inside the start), then the end with no system missing.
    const std::vector<Json> starts = play.Messages("kMsgID_MasterSynchStart");
    ASSERT_FALSE(starts.empty());
    const auto serial = starts.front()["p"][2];
    auto withSerial = [&](const char* name, std::size_t at) {
        for (const Json& line : play.Messages(name))
            if (line["p"][at] == serial) return true;
        return false;
    };
    EXPECT_TRUE(withSerial("kMsgID_SynchRequest", 1));
    EXPECT_TRUE(withSerial("kMsgID_SynchReply", 1));
    const long start = play.FindMessage("kMsgID_MasterSynchStart");
    const long end = play.FindMessage("kMsgID_MasterSynchEnd", static_cast<std::size_t>(start));
    ASSERT_GT(end, start);
    EXPECT_EQ(play.Lines()[static_cast<std::size_t>(end)]["p"][1], serial);
    EXPECT_EQ(play.Lines()[static_cast<std::size_t>(end)]["p"][2], 0);
    const std::string log = play.Program().Log();
    EXPECT_EQ(log.find("HandleMasterSynch() WARNING"), std::string::npos) << log;
    // Its only lines: the two of its shutdown.
    EXPECT_EQ(Count(log, "VokNetworkMgr::"), 2u) << log;
    EXPECT_EQ(log.find("KQAdapterMessage"), std::string::npos);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(log));
    EXPECT_NE(log.find("VokNetworkMgr: VokNetworkMgr::Shutdown() OUT"), std::string::npos);
    EXPECT_EQ(play.Program().Log("KV2_NETWORK_DEBUG.log").find("ActivateNetworkInfo"), std::string::npos);
}

TEST(NetworkPlay, TheConsoleTogglesTheMessageDumpThatTheLaunchOptionTurnedOn) {
    ProgramRun run("network-dump");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "no source data";
    const pid_t pid = run.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "-nwmsgdump",
                                 "-mission", "m01_kessa_pumphouse"});
    const int port = tavrin::test::RemoteConsolePort(run);
    ASSERT_GT(port, 0) << run.StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_TRUE(tool.Connected());
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");
    ASSERT_TRUE(tavrin::test::WaitForLog(run, "Status is Running", 120));

    auto networkLog = [&] { return run.Log("KV2_NETWORK_DEBUG.log"); };
    EXPECT_EQ(Count(networkLog(), "Wendmark messages being dumped"), 1u) << networkLog();
    tavrin::test::SendConsoleLine(tool, "nwMsgDump");
    for (int i = 0; i < 500 && Count(networkLog(), "Wendmark messages not being dumped") < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Count(networkLog(), "Wendmark messages not being dumped"), 1u) << networkLog();
    tavrin::test::SendConsoleLine(tool, "nwMsgDump");
    for (int i = 0; i < 500 && Count(networkLog(), "Wendmark messages being dumped") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Count(networkLog(), "Wendmark messages being dumped"), 2u) << networkLog();

    kill(pid, SIGTERM);
    EXPECT_EQ(ProgramRun::Wait(pid), 0);
}

}  // namespace
