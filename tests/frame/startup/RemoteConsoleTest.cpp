#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "core/console/ConsoleTestSupport.h"
#include "frame/startup/KQRemoteConsole.h"
#include "platform/kernel/KernelDevMonitor.h"
#include "support/LoopbackTool.h"
#include "support/TestDrives.h"

namespace {

std::string gRan;
void RemoteTestCommand(KQConsoleVariable*, std::int32_t argc, char** argv) {
    gRan += argc > 1 ? argv[1] : "";
    gRan += ";";
}
KQConsoleFunction gRemoteTestCommand("remoteTest", &RemoteTestCommand, 0, false);

std::uint32_t Process(const std::string& command, std::string& response) {
    char buffer[512] = "unchanged";
    const std::uint32_t status = KQRemoteConsole::ProcessCommand(command.c_str(), buffer, sizeof buffer);
    response = buffer;
    return status;
}

class RemoteConsole : public tavrin::test::ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        while (KQRemoteConsole::Poll()) {
        }
        gRan.clear();
    }
};

TEST_F(RemoteConsole, CommandsWaitForTheMainThreadOneAtATime) {
    std::string response;
    EXPECT_EQ(Process("KQCMD!__CONNECT__ again", response), plat::kDmSuccess);
    EXPECT_EQ(response, "Connected.");
    EXPECT_FALSE(KQRemoteConsole::Poll()) << "the connect query runs nothing";

    EXPECT_EQ(Process("KQCMD!remoteTest first", response), plat::kDmSuccess);
    EXPECT_EQ(Process("KQCMD!remoteTest second", response), plat::kDmBusy);
    EXPECT_EQ(response, "Cannot execute - previous command still pending");
    EXPECT_TRUE(gRan.empty()) << "nothing runs on the monitor's thread";

    EXPECT_TRUE(KQRemoteConsole::Poll());
    EXPECT_EQ(gRan, "first;");
    EXPECT_FALSE(KQRemoteConsole::Poll());
    EXPECT_EQ(Process("KQCMD!remoteTest third", response), plat::kDmSuccess);
    EXPECT_TRUE(KQRemoteConsole::Poll());
    EXPECT_EQ(gRan, "first;third;");
}

TEST_F(RemoteConsole, OverlongCommandsAreCutNotOverflowed) {
    std::string response;
    const std::string huge = "KQCMD!remoteTest " + std::string(3 * KQRemoteConsole::kPendingSize, 'x');
    EXPECT_EQ(Process(huge, response), plat::kDmSuccess);
    EXPECT_TRUE(KQRemoteConsole::Poll());
    EXPECT_TRUE(gRan.empty()) << "the console refuses a line that long";
    EXPECT_EQ(Process("KQCMD!remoteTest next", response), plat::kDmSuccess);
    EXPECT_TRUE(KQRemoteConsole::Poll());
    EXPECT_EQ(gRan, "next;");
}

TEST_F(RemoteConsole, AConnectedToolRunsCommandsAndReceivesTheConsolesOutputLineByLine) {
    std::uint16_t port = 0;
    ASSERT_TRUE(plat::StartDevMonitor(0, &port));
    tavrin::test::LoopbackTool tool(port);
    ASSERT_TRUE(tool.Connected());
    ASSERT_TRUE(tool.SendRaw("KQCMD!__connect__\n"));
    ASSERT_EQ(tool.ReadLine(), "404- unknown processor") << "not registered before Connect";

    ASSERT_TRUE(KQRemoteConsole::Connect());
    EXPECT_TRUE(KQRemoteConsole::Connect()) << "a second connect changes nothing";
    EXPECT_EQ(tool.ReadLine(), "KQCMD!RECONNECT_");
    ASSERT_TRUE(tool.SendRaw("KQCMD!__connect__\n"));
    EXPECT_EQ(tool.ReadLine(), "200- Connected.");

    KQRemoteConsole::SendText("one line");
    EXPECT_EQ(tool.ReadLine(), "KQCMD!one line");
    KQRemoteConsole::SendText("a\nb\n");
    EXPECT_EQ(tool.ReadLine(), "KQCMD!a");
    EXPECT_EQ(tool.ReadLine(), "KQCMD!b") << "the last piece keeps its line feed";
    KQRemoteConsole::SendText(std::string(3000, 'z').c_str());
    EXPECT_EQ(tool.ReadLine(), "KQCMD!" + std::string(KQRemoteConsole::kLineSize - 1, 'z'));

    ASSERT_TRUE(tool.SendRaw("KQCMD!Echo hello there\n"));
    EXPECT_EQ(tool.ReadLine(), "200- ");
    while (!KQRemoteConsole::Poll()) {
    }
    EXPECT_EQ(tool.ReadLine(), "KQCMD!hello there") << "what the console prints goes back to the tool";

    EXPECT_TRUE(KQRemoteConsole::Disconnect());
    EXPECT_FALSE(KQRemoteConsole::IsConnected());
    console->SetOutputCallback(nullptr);
    plat::StopDevMonitor();
}

TEST_F(RemoteConsole, AToolThatNeverReadsIsDroppedWithALogLineAndTheOtherGetsEverything) {
    std::uint16_t port = 0;
    ASSERT_TRUE(plat::StartDevMonitor(0, &port));
    ASSERT_TRUE(KQRemoteConsole::Connect());
    tavrin::test::LoopbackTool silent(port);  // never reads
    tavrin::test::LoopbackTool reader(port);
    ASSERT_TRUE(silent.Connected() && reader.Connected());
    ASSERT_TRUE(reader.SendRaw("KQCMD!__connect__\n"));
    ASSERT_EQ(reader.ReadLine(), "200- Connected.");
    tavrin::test::ChannelCapture log;

    std::atomic<int> received{0};
    std::thread reading([&] {
        while (reader.ReadLine(5000).rfind("KQCMD!line", 0) == 0) ++received;
    });
    const std::string line = "line" + std::string(1000, '.');
    int sent = 0;
    for (; sent < 40000 && log.Text().find("dropped") == std::string::npos; ++sent) {
        // No faster than the reading tool takes the lines.
        while (sent - received.load() > 16) std::this_thread::yield();
        KQRemoteConsole::SendText(line.c_str());
        if (sent % 64 == 0) KQRemoteConsole::Poll();
    }
    KQRemoteConsole::SendText("end");
    reading.join();
    EXPECT_NE(log.Text().find("KQRemoteConsole: dropped 1 tool connection(s) that did not read their output\n"),
              std::string::npos)
        << log.Text();
    EXPECT_EQ(received.load(), sent);

    KQRemoteConsole::Disconnect();
    if (KQConsole* console = KQConsole::GetInstancePointer()) console->SetOutputCallback(nullptr);
    plat::StopDevMonitor();
}

}  // namespace
