#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/kernel/KernelDevMonitor.h"

namespace {

// A tool on the development computer: one loopback connection, line by line.
class Tool {
public:
    explicit Tool(std::uint16_t port) {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Tool() { close(mSocket); }

    bool Connected() const { return mConnected; }
    void SendRaw(const std::string& bytes) { ASSERT_EQ(send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }

    // The next line (without its line feed), or "" after two seconds without one.
    std::string ReadLine() {
        for (;;) {
            if (std::size_t feed = mBuffer.find('\n'); feed != std::string::npos) {
                std::string line = mBuffer.substr(0, feed);
                mBuffer.erase(0, feed + 1);
                return line;
            }
            pollfd fd{mSocket, POLLIN, 0};
            if (poll(&fd, 1, 2000) <= 0) return "";
            char chunk[4096];
            const ssize_t got = recv(mSocket, chunk, sizeof chunk, 0);
            if (got <= 0) return "";
            mBuffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    int mSocket = -1;
    bool mConnected = false;
    std::string mBuffer;
};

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

    tool.SendRaw("kqcmd!echo hi\r\n");
    EXPECT_EQ(tool.ReadLine(), "200- got 13");
    EXPECT_EQ(gLastCommand, "kqcmd!echo hi") << "the processor gets the whole line, without its line end";

    gNextStatus = plat::kDmBusy;
    tool.SendRaw("KQCMD!again\n");
    EXPECT_EQ(tool.ReadLine(), "400- got 11");

    tool.SendRaw("OTHER!x\nno separator\n");
    EXPECT_EQ(tool.ReadLine(), "404- unknown processor");
    EXPECT_EQ(tool.ReadLine(), "404- unknown processor");
}

TEST_F(DevMonitor, CutsOverlongLinesAndKeepsTheNextOne) {
    ASSERT_GE(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    Tool tool(mPort);
    ASSERT_TRUE(tool.Connected());
    tool.SendRaw("KQCMD!" + std::string(3 * plat::kDmMaxLineLength, 'x') + "\n");
    EXPECT_EQ(tool.ReadLine(), "200- got " + std::to_string(plat::kDmMaxLineLength));
    EXPECT_EQ(gLastCommand.size(), plat::kDmMaxLineLength);
    tool.SendRaw("KQCMD!short\n");
    EXPECT_EQ(tool.ReadLine(), "200- got 11");
}

TEST_F(DevMonitor, NotificationsReachEveryConnectedTool) {
    Tool first(mPort);
    Tool second(mPort);
    ASSERT_TRUE(first.Connected() && second.Connected());
    // The connections are taken by the monitor's thread; give it a moment.
    ASSERT_GE(plat::RegisterCommandProcessor("KQCMD", &Echo), 0);
    first.SendRaw("KQCMD!sync\n");
    second.SendRaw("KQCMD!sync\n");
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
