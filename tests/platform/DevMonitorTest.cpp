#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/KernelDevMonitor.h"
#include "support/LoopbackTool.h"

namespace {

using Tool = tavrin::test::LoopbackTool;

std::string gLastCommand;
std::uint32_t gNextStatus = plat::kDmSuccess;

std::uint32_t Echo(const char* command, char* response, std::size_t responseSize) {
    gLastCommand = command;
    std::snprintf(response, responseSize, "got %zu", std::strlen(command));
    return gNextStatus;
}

class DevMonitor : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::StartDevMonitor(0, &mPort));
        ASSERT_NE(mPort, 0);
        gNextStatus = plat::kDmSuccess;
    }
    void TearDown() override { plat::StopDevMonitor(); }

    std::uint16_t mPort = 0;
};

TEST_F(DevMonitor, RunsCommandsOfRegisteredProcessorsAndRepliesPerLine) {
    EXPECT_LT(plat::RegisterCommandProcessor("", &Echo), 0);
    EXPECT_LT(plat::RegisterCommandProcessor("A!B", &Echo), 0);
    ASSERT_GE(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    Tool tool(mPort);
    ASSERT_TRUE(tool.Connected());

    ASSERT_TRUE(tool.SendRaw("kqcmd!echo hi\r\n"));
    EXPECT_EQ(tool.ReadLine(), "200- got 13");
    EXPECT_EQ(gLastCommand, "kqcmd!echo hi") << "the processor gets the whole line, without its line end";

    gNextStatus = plat::kDmBusy;
    ASSERT_TRUE(tool.SendRaw("KQCMD!again\n"));
    EXPECT_EQ(tool.ReadLine(), "400- got 11");

    ASSERT_TRUE(tool.SendRaw("OTHER!x\nno separator\n"));
    EXPECT_EQ(tool.ReadLine(), "404- unknown processor");
    EXPECT_EQ(tool.ReadLine(), "404- unknown processor");
}

TEST_F(DevMonitor, CutsOverlongLinesAndKeepsTheNextOne) {
    ASSERT_GE(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    Tool tool(mPort);
    ASSERT_TRUE(tool.Connected());
    ASSERT_TRUE(tool.SendRaw("KQCMD!" + std::string(3 * plat::kDmMaxLineLength, 'x') + "\n"));
    EXPECT_EQ(tool.ReadLine(), "200- got " + std::to_string(plat::kDmMaxLineLength));
    EXPECT_EQ(gLastCommand.size(), plat::kDmMaxLineLength);
    ASSERT_TRUE(tool.SendRaw("KQCMD!short\n"));
    EXPECT_EQ(tool.ReadLine(), "200- got 11");
}

TEST_F(DevMonitor, NotificationsReachEveryConnectedTool) {
    Tool first(mPort);
    Tool second(mPort);
    ASSERT_TRUE(first.Connected() && second.Connected());
    // The connections are taken by the monitor's thread; give it a moment.
    ASSERT_GE(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    ASSERT_TRUE(first.SendRaw("KQCMD!sync\n"));
    ASSERT_TRUE(second.SendRaw("KQCMD!sync\n"));
    ASSERT_EQ(first.ReadLine(), "200- got 10");
    ASSERT_EQ(second.ReadLine(), "200- got 10");

    EXPECT_EQ(plat::SendNotification("KQCMD!one"), plat::kDmSuccess);
    EXPECT_EQ(plat::SendNotification("KQCMD!two\n"), plat::kDmSuccess);
    EXPECT_EQ(first.ReadLine(), "KQCMD!one");
    EXPECT_EQ(first.ReadLine(), "KQCMD!two");
    EXPECT_EQ(second.ReadLine(), "KQCMD!one");
    EXPECT_EQ(second.ReadLine(), "KQCMD!two");
}

TEST(DevMonitorOff, RefusesProcessorsAndNotifications) {
    ASSERT_FALSE(plat::IsDevMonitorRunning());
    EXPECT_LT(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    EXPECT_EQ(plat::SendNotification("KQCMD!x"), plat::kDmNotRunning);
}

}  // namespace
