#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <string>
#include <thread>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "frame/startup/KQFatalErrorScreen.h"
#include "frame/startup/VokStartup.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::HostDir;
using tavrin::test::ReadHostFile;

std::string RunLog(const char* name) { return ReadHostFile(HostDir('r') + "/" + name); }

TEST(Startup, InitialSetupOpensTheThreeLogsAndFinalCleanupClosesThem) {
    const KQFatalErrorHandler previous = KQGetFatalErrorHandler();
    ASSERT_EQ(VokInitialSetup(), 0);
    EXPECT_EQ(KQGetFatalErrorHandler(), &VokErrorHandler);
    EXPECT_EQ(std::get_new_handler(), &VokOutOfMemoryHandler);
    for (std::uint16_t channel : {0, 1, 2}) {
        ASSERT_NE(KQDebugger::Get(channel), nullptr) << channel;
        EXPECT_TRUE(KQDebugger::Get(channel)->IsLogFileOpen()) << channel;
        KQDebugger::Get(channel)->SetDebugOutput(false);
        *KQDebugger::Get(channel) << "line on " << channel << "\n";
        KQDebugger::Get(channel)->Flush();
    }
    EXPECT_EQ(VokFinalCleanup(), 0);
    EXPECT_EQ(KQDebugger::Get(0), nullptr);
    EXPECT_EQ(RunLog("KV2.log"), "line on 0\n");
    EXPECT_EQ(RunLog("KV2_NETWORK_DEBUG.log"), "line on 1\n");
    EXPECT_EQ(RunLog("KV2_ARTIST.log"), "line on 2\n");

    KQSetFatalErrorHandler(previous);
    std::set_new_handler(nullptr);
}

TEST(Startup, ErrorHandlerTexts) {
    EXPECT_STREQ(VokErrorHandlerText(1), "!!! VokErrorHandler has received a fatal OUT OF MEMORY ERROR. !!!\n");
    EXPECT_STREQ(VokErrorHandlerText(2),
                 "!!! VokErrorHandler has received a fatal FILE ERROR. !!! The file and what was wrong with it:\n");
    EXPECT_STREQ(VokErrorHandlerText(3), "!!! VokErrorHandler has received a fatal NETWORK ERROR. !!!\n");
    EXPECT_STREQ(VokErrorHandlerText(0), "!!! VokErrorHandler has received a fatal UNKNOWN ERROR. !!! Error message:\n");
    EXPECT_STREQ(VokErrorHandlerText(9), VokErrorHandlerText(0));
}

void SetUpQuietly() {
    VokInitialSetup();
    for (std::uint16_t channel : {0, 1, 2}) KQDebugger::Get(channel)->SetDebugOutput(false);
}

class StartupDeathTest : public testing::Test {
protected:
    // The child shares this process's drives, so its logs can be read afterwards.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(StartupDeathTest, AFatalErrorIsReportedOnChannelsZeroAndTwoAndEndsOnTheErrorScreen) {
    EXPECT_EXIT(
        {
            SetUpQuietly();
            KQError(kFatalError_File, "Could not read %s", "d:\\missing.xml");
        },
        testing::ExitedWithCode(kExitStatusDiscError), "");
    const std::string log = RunLog("KV2.log");
    EXPECT_NE(log.find("Stack ["), std::string::npos) << "the stack comes first";
    EXPECT_NE(log.find(std::string(VokErrorHandlerText(2)) + "Could not read d:\\missing.xml\n"), std::string::npos) << log;
    EXPECT_EQ(RunLog("KV2_ARTIST.log"), std::string("ARTIST_OUT: ") + VokErrorHandlerText(2) +
                                            "ARTIST_OUT: Could not read d:\\missing.xml\n");

    EXPECT_EXIT(
        {
            SetUpQuietly();
            VokOutOfMemoryHandler();
        },
        testing::ExitedWithCode(kExitStatusMemoryError), "");
    EXPECT_NE(RunLog("KV2.log").find(std::string(VokErrorHandlerText(1)) + "The system has run out of memory\n"),
              std::string::npos);
}

// The error screen stays up while the other threads go on running.
void PresentForAWhile(bool) { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

TEST_F(StartupDeathTest, AFatalErrorOnAnotherThreadLeavesTheChannelsToTheMainThreadsWriters) {
    EXPECT_EXIT(
        {
            SetUpQuietly();
            KQFatalScreenPresenterSlot() = &PresentForAWhile;
            std::atomic<bool> writing{false};
            std::thread network([&] {
                while (!writing.load()) std::this_thread::yield();
                KQError(kFatalError_Network, "%s", "connection lost");
            });
            for (;;) {
                KQDebugger::Lock(0);
                *KQDebugger::Instance(0) << "frame\n";
                KQDebugger::Instance(0)->Flush();
                KQDebugger::Unlock(0);
                writing.store(true);
            }
        },
        testing::ExitedWithCode(kExitStatusDiscError), "");
    EXPECT_NE(RunLog("KV2.log").find(std::string(VokErrorHandlerText(3)) + "connection lost\n"), std::string::npos);
}

}  // namespace
