/*
 * Talks to the developer monitor over real loopback TCP connections, the way a tool would. The
 * fixture starts a monitor for each test and stops it afterwards; tests register Echo as the KQCMD
 * processor, send command lines and compare the reply lines. Echo and the tests share two globals,
 * one for the command last seen and one for the status to return, so a test waits for the reply
 * before it looks at the first or changes the second.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/kernel/KernelDevMonitor.h"
#include "support/LoopbackTool.h"

namespace {

using Tool = tavrin::test::LoopbackTool;

// Set by Echo. Once the reply line has been read, Echo has run and this holds its command.
std::string gLastCommand;
// Becomes the number at the start of the reply: kDmSuccess shows as "200-", kDmBusy as "400-".
// SetUp resets it, because a value set by one test would otherwise last into the next.
std::uint32_t gNextStatus = plat::kDmSuccess;

// Replies with the length of the line it was given, so "kqcmd!echo hi" gives "got 13": five
// letters, the separator and seven more characters.
std::uint32_t Echo(const char* command, char* response, std::size_t responseSize) {
    gLastCommand = command;
    std::snprintf(response, responseSize, "got %zu", std::strlen(command));
    return gNextStatus;
}

class DevMonitor : public testing::Test {
protected:
    void SetUp() override {
        // Port 0 leaves the choice of port to the monitor's side, which reports it through mPort;
        // no fixed port has to be free.
        ASSERT_TRUE(plat::StartDevMonitor(0, &mPort));
        ASSERT_NE(mPort, 0);
        gNextStatus = plat::kDmSuccess;
    }
    void TearDown() override { plat::StopDevMonitor(); }

    std::uint16_t mPort = 0;
};

TEST_F(DevMonitor, RunsCommandsOfRegisteredProcessorsAndRepliesPerLine) {
    // The "!" ends the processor's name in a command line, so a name containing one could not be
    // matched; an empty name is refused as well.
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

    // Two lines sent in one piece get one reply each, and a line without "!" is answered like one
    // for an unknown processor.
    ASSERT_TRUE(tool.SendRaw("OTHER!x\nno separator\n"));
    EXPECT_EQ(tool.ReadLine(), "404- unknown processor");
    EXPECT_EQ(tool.ReadLine(), "404- unknown processor");
}

TEST_F(DevMonitor, CutsOverlongLinesAndKeepsTheNextOne) {
    ASSERT_GE(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    Tool tool(mPort);
    ASSERT_TRUE(tool.Connected());
    // The line is cut to kDmMaxLineLength and the rest, up to its line end, is thrown away. If the
    // rest were taken as further lines, the next ReadLine would see their replies instead of "got
    // 11".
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
    // A reply proves that the monitor has taken that connection. Without this round trip a
    // notification could go out before the second tool is known.
    ASSERT_TRUE(first.SendRaw("KQCMD!sync\n"));
    ASSERT_TRUE(second.SendRaw("KQCMD!sync\n"));
    ASSERT_EQ(first.ReadLine(), "200- got 10");
    ASSERT_EQ(second.ReadLine(), "200- got 10");

    // With or without its own line end, a notification arrives as exactly one line.
    EXPECT_EQ(plat::SendNotification("KQCMD!one"), plat::kDmSuccess);
    EXPECT_EQ(plat::SendNotification("KQCMD!two\n"), plat::kDmSuccess);
    EXPECT_EQ(first.ReadLine(), "KQCMD!one");
    EXPECT_EQ(first.ReadLine(), "KQCMD!two");
    EXPECT_EQ(second.ReadLine(), "KQCMD!one");
    EXPECT_EQ(second.ReadLine(), "KQCMD!two");
}

TEST_F(DevMonitor, AToolThatNeverReadsIsDroppedAndTheOthersGoOn) {
    ASSERT_GE(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    // Taking the count also clears it, so the 1 expected below comes from this test alone.
    plat::TakeDroppedTools();
    // The silent tool takes little into its own buffer and never reads.
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    const int small = 4096;
    // Set before connect, so the small buffer applies to the connection from its start.
    setsockopt(silent, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(mPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Tool reader(mPort);
    ASSERT_TRUE(reader.Connected());
    ASSERT_TRUE(reader.SendRaw("KQCMD!sync\n"));
    ASSERT_EQ(reader.ReadLine(), "200- got 10");

    std::atomic<int> received{0};
    std::atomic<bool> inOrder{true};
    std::thread reading([&] {
        for (;;) {
            const std::string line = reader.ReadLine(5000);
            if (line.empty() || line == "KQCMD!end") return;
            // `received` is both the count so far and the number the next line must carry, so a
            // lost or swapped line clears `inOrder`.
            if (line != "KQCMD!" + std::to_string(received.load()) + std::string(1000, '.')) inOrder = false;
            ++received;
        }
    });
    // Lines are sent no faster than the reading tool takes them, until the silent one
    // is dropped (its socket buffers and its queue are full by then).
    int sent = 0;
    std::uint32_t dropped = 0;
    // The limit of 40000 lines, about 40 MB, ends the loop if the silent tool is never dropped.
    for (; sent < 40000 && dropped == 0; ++sent) {
        while (sent - received.load() > 16) std::this_thread::yield();
        const std::string line = "KQCMD!" + std::to_string(sent) + std::string(1000, '.');
        ASSERT_EQ(plat::SendNotification(line.c_str()), plat::kDmSuccess) << sent;
        dropped = plat::TakeDroppedTools();
    }
    EXPECT_EQ(dropped, 1u);
    for (int i = 0; i < 20; ++i, ++sent) {
        const std::string line = "KQCMD!" + std::to_string(sent) + std::string(1000, '.');
        EXPECT_EQ(plat::SendNotification(line.c_str()), plat::kDmSuccess);
    }
    // The reading thread returns on this line without counting it, so `received` can equal `sent`
    // exactly.
    EXPECT_EQ(plat::SendNotification("KQCMD!end"), plat::kDmSuccess);
    reading.join();
    EXPECT_EQ(received.load(), sent) << "every line reached the reading tool";
    EXPECT_TRUE(inOrder.load());
    EXPECT_EQ(plat::TakeDroppedTools(), 0u);
    // The silent tool finds its connection closed once it reads what it was sent.
    char buffer[65536];
    ssize_t got = 0;
    // Drains what was still buffered. recv gives 0 on an orderly close and -1 on an error, so the
    // check below tells the two apart.
    for (int i = 0; i < 1000 && (got = recv(silent, buffer, sizeof buffer, 0)) > 0; ++i) {
    }
    EXPECT_EQ(got, 0);
    close(silent);
}

// Uses no fixture, so no monitor is started here, and the fixture's tests have stopped theirs in
// TearDown.
TEST(DevMonitorOff, RefusesProcessorsAndNotifications) {
    ASSERT_FALSE(plat::IsDevMonitorRunning());
    EXPECT_LT(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    EXPECT_EQ(plat::SendNotification("KQCMD!x"), plat::kDmNotRunning);
}

}  // namespace
