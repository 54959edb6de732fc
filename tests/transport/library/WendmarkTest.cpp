/*
 * Checks the start and stop of the network stack, a countdown timer and a millisecond comparison
 * that has to survive the clock's wrap. The stack tests replace the platform with a table of four
 * functions that write down their calls as text, so a test can compare the whole sequence at once.
 * The recorder, the installed table and the clock function are shared by the whole program, so the
 * fixture resets the first two around each test and the timer test takes its clock out at the end.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "transport/library/KQNetworkTimer.h"
#include "transport/library/KQTransportClock.h"
#include "transport/library/KQWendmark.h"

namespace {

using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;

// A network stack that records its calls and answers as told.
struct StackDouble {
    // Static, because the call table holds plain functions that get no object. SetUp resets all of
    // these but params, which keeps the last start's values.
    static inline std::vector<std::string> calls;
    static inline KQNetStackStartParams params{};
    static inline int netAnswer = 0;
    static inline std::uint16_t granted = 0x0101;

    static int NetStartup(const KQNetStackStartParams& p) {
        params = p;
        calls.push_back("net startup");
        return netAnswer;
    }
    static int NetCleanup() {
        calls.push_back("net cleanup");
        return 0;
    }
    // Returns 0 even when it grants another version than was asked for, so the caller can learn of
    // the mismatch from grantedVersion alone.
    static int SocketStartup(std::uint16_t requested, std::uint16_t* grantedVersion) {
        calls.push_back("socket startup " + std::to_string(requested));
        *grantedVersion = granted;
        return 0;
    }
    static int SocketCleanup() {
        calls.push_back("socket cleanup");
        return 0;
    }
};

class Wendmark : public testing::Test {
protected:
    void SetUp() override {
        StackDouble::calls.clear();
        StackDouble::netAnswer = 0;
        StackDouble::granted = 0x0101;
        KQSetNetStackCalls(&kCalls);
    }
    // Shuts down while the double is still installed, so a start the test left open is closed
    // through the functions that opened it.
    void TearDown() override {
        WendmarkShutdown();
        KQSetNetStackCalls(nullptr);
    }
    static constexpr KQNetStackCalls kCalls = {StackDouble::NetStartup, StackDouble::NetCleanup,
                                               StackDouble::SocketStartup, StackDouble::SocketCleanup};
};

TEST_F(Wendmark, StartsTheStackThenSocketsAndStopsThemInThatOrder) {
    // Switched on first, so the check after WendmarkInit shows a reset and not merely the flag's
    // default.
    WendmarkSetMessageLogging(true);
    ASSERT_TRUE(WendmarkInit(true));
    EXPECT_EQ(StackDouble::params.size, 12u);
    EXPECT_EQ(StackDouble::params.flags, 0u);
    EXPECT_FALSE(WendmarkMessageLogging()) << "off after start-up";
    WendmarkShutdown();
    EXPECT_EQ(StackDouble::calls,
              (std::vector<std::string>{"net startup", "socket startup 257", "net cleanup", "socket cleanup"}));
    StackDouble::calls.clear();
    WendmarkShutdown();
    EXPECT_TRUE(StackDouble::calls.empty()) << "a second shutdown calls nothing";

    ASSERT_TRUE(WendmarkInit(false));
    EXPECT_EQ(StackDouble::params.flags, kNetStartBypassSecurity);
}

TEST_F(Wendmark, AnotherSocketVersionIsNoStartAndAFailedStackIsLogged) {
    // The request is for 0x0101 (257 in decimal) and the answer is 0x0001, so the start fails
    // although the stack functions returned 0.
    StackDouble::granted = 0x0001;
    EXPECT_FALSE(WendmarkInit(true));
    EXPECT_EQ(StackDouble::calls, (std::vector<std::string>{"net startup", "socket startup 257", "socket cleanup"}));
    StackDouble::calls.clear();
    WendmarkShutdown();
    EXPECT_TRUE(StackDouble::calls.empty()) << "shutdown without a start calls nothing";

    StackDouble::granted = 0x0101;
    StackDouble::netAnswer = 5;
    ChannelCapture log(0);
    AssertRecorder asserts;
    EXPECT_TRUE(WendmarkInit(true)) << "the socket layer decides";
    EXPECT_TRUE(asserts.Fired("error == 0"));
    EXPECT_NE(log.Text().find("WendmarkInit - XNetStartup failed\n"), std::string::npos);
}

TEST_F(Wendmark, ThePlatformStackStarts) {
    KQSetNetStackCalls(nullptr);
    ChannelCapture log(0);
    EXPECT_TRUE(WendmarkInit(true));
    EXPECT_EQ(log.Text().find("XNetStartup failed"), std::string::npos);
    WendmarkShutdown();
    EXPECT_FALSE(WendmarkIsStarted());
}

std::int32_t gNow = 0;
std::int32_t FakeSeconds() { return gNow; }

TEST(NetworkTimer, CountsDownFromItsStartAndNeverBelowZero) {
    KQSetTransportClock(FakeSeconds, nullptr);
    KQSet<std::int8_t> users;
    users.Insert(1);
    users.Insert(2);
    KQNetworkTimer timer(users, 30);
    std::ostringstream inactive;
    inactive << timer;
    EXPECT_EQ(inactive.str(), "Inactive KQNetworkTimer");
    // Until Start the timer reports neither users nor time, though it was given two users and 30
    // seconds.
    EXPECT_EQ(timer.UserCount(), 0);
    EXPECT_EQ(timer.SecondsRemaining(), 0);

    gNow = 100;
    timer.Start();
    const std::pair<std::int32_t, std::int32_t> steps[] = {{100, 30}, {129, 1}, {130, 0}, {500, 0}};
    for (const auto& [now, left] : steps) {
        gNow = now;
        EXPECT_EQ(timer.SecondsRemaining(), left) << now;
    }
    // The clock goes back from 500 to 110 and the timer, already at 0, shows 100 + 30 - 110 = 20:
    // the time left is worked out from the clock at the call.
    gNow = 110;
    EXPECT_TRUE(timer.RemoveUser(2));
    EXPECT_FALSE(timer.RemoveUser(2));
    std::ostringstream line;
    line << timer;
    EXPECT_EQ(line.str(), "KQNetworkTimer with 1 users and 20 seconds remaining");

    const KQNetworkTimer copy = timer;
    EXPECT_TRUE(copy.IsActive());
    EXPECT_EQ(copy.UserCount(), 1);
    timer.Set(users, 10);
    EXPECT_FALSE(timer.IsActive());
    EXPECT_EQ(timer.Users().GetCount(), 2);
    // Without this, later tests would go on reading the frozen gNow.
    KQSetTransportClock(nullptr, nullptr);
}

// 1000 ms after 0xFFFFFF00 is 0x000002E8, a smaller number than the start. Comparing now with the
// deadline directly would go wrong there: 0xFFFFFFF0 is greater than 0x2E8, yet only 240 ms have
// passed.
TEST(TransportClock, ElapsedMillisecondsAcrossTheWrap) {
    struct Case {
        const char* name;
        std::uint32_t start;
        std::uint32_t now;
        bool elapsed;
    };
    // An interval of 1000 ms.
    const Case cases[] = {
        {"neither wrapped, before", 5000, 5999, false},
        {"neither wrapped, at the deadline", 5000, 6000, true},
        {"both wrapped, before", 0xFFFFFF00u, 0x000002E7u, false},
        {"both wrapped, after", 0xFFFFFF00u, 0x000002E8u, true},
        {"only the deadline wrapped", 0xFFFFFF00u, 0xFFFFFFF0u, false},
        {"only now wrapped", 0xFFFFF000u, 0x00000010u, true},
    };
    for (const Case& c : cases) EXPECT_EQ(KQTransportMsElapsed(c.start, 1000, c.now), c.elapsed) << c.name;
}

}  // namespace
