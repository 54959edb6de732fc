/*
 * Checks launch data read from a named file, failed program launches, and the turning of host
 * signals into exception codes, quit requests or a process exit. The launch file and the quit
 * request outlive a single call, so the tests that depend on them clear them first. The fault
 * cases run in child processes, because either outcome ends the process.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <string>

#include "platform/kernel/KernelLaunch.h"
#include "platform/kernel/KernelSignals.h"
#include "support/TestDrives.h"

namespace {

TEST(LaunchData, AbsentUntilAFileNamesIt) {
    plat::SetLaunchDataFile(nullptr);
    // The path and the environment variable are both cleared, so the not-found answer doesn't
    // depend on the environment the tests run in.
    unsetenv(plat::kLaunchDataVariable);
    std::uint32_t type = 77;
    std::uint8_t data[plat::kLaunchDataSize];
    EXPECT_EQ(plat::GetLaunchInfo(&type, data), plat::kLaunchErrorNotFound);
    EXPECT_EQ(type, 77u);

    ASSERT_TRUE(tavrin::test::WriteHostFile('z', "launch.bin", std::string("1XDC\x05", 5)));
    const std::string path = tavrin::test::HostDir('z') + "/launch.bin";
    plat::SetLaunchDataFile(path.c_str());
    // The 0xAA fill proves that the zeros checked after the five file bytes were written by the
    // call.
    std::memset(data, 0xAA, sizeof data);
    EXPECT_EQ(plat::GetLaunchInfo(&type, data), plat::kLaunchSuccess);
    EXPECT_EQ(type, plat::kLaunchDataTypeTitle);
    EXPECT_EQ(std::memcmp(data, "1XDC\x05", 5), 0);
    EXPECT_EQ(data[5], 0) << "a short file leaves the rest of the block zero";
    EXPECT_EQ(data[plat::kLaunchDataSize - 1], 0);

    plat::SetLaunchDataFile((path + ".missing").c_str());
    EXPECT_NE(plat::GetLaunchInfo(&type, data), plat::kLaunchSuccess);
    EXPECT_NE(plat::GetLaunchInfo(&type, data), plat::kLaunchErrorNotFound) << "a named file that is missing is an error";
    plat::SetLaunchDataFile(nullptr);
}

TEST(LaunchData, LaunchingAMissingProgramFails) {
    EXPECT_NE(plat::LaunchProgram("/nonexistent/launcher", "x", 1), plat::kLaunchSuccess);
    EXPECT_NE(plat::LaunchProgram(nullptr, nullptr, 0), plat::kLaunchSuccess);
}

TEST(Signals, FaultsMapToTheConsoleExceptionCodes) {
    struct Case {
        int signal;
        int code;
        bool stackOverflow;
        std::uint32_t expected;
    };
    // The first two rows share signal and code, so only the stack overflow flag tells them apart.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, plat::kExceptionAccessViolation},
        {SIGSEGV, SEGV_MAPERR, true, plat::kExceptionStackOverflow},
        {SIGBUS, BUS_ADRALN, false, plat::kExceptionDatatypeMisalignment},
        {SIGBUS, BUS_OBJERR, false, plat::kExceptionInPageError},
        {SIGFPE, FPE_INTDIV, false, plat::kExceptionIntDivideByZero},
        {SIGFPE, FPE_FLTDIV, false, plat::kExceptionFltDivideByZero},
        {SIGFPE, FPE_FLTINV, false, plat::kExceptionFltInvalidOperation},
        {SIGILL, ILL_ILLOPC, false, plat::kExceptionIllegalInstruction},
        {SIGILL, ILL_PRVOPC, false, plat::kExceptionPrivInstruction},
        {SIGTRAP, TRAP_BRKPT, false, plat::kExceptionBreakpoint},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ExceptionCodeOf(c.signal, c.code, c.stackOverflow), c.expected) << c.signal << "/" << c.code;
}

TEST(Signals, InterruptAndTerminateBecomeOneQuitRequest) {
    plat::InstallQuitSignals();
    plat::TakeQuitRequest();
    EXPECT_FALSE(plat::IsQuitRequested());
    // raise() returns only after the handler has run, so the request can be checked at once.
    raise(SIGTERM);
    EXPECT_TRUE(plat::IsQuitRequested());
    EXPECT_TRUE(plat::TakeQuitRequest());
    EXPECT_FALSE(plat::TakeQuitRequest()) << "taking the request clears it";
}

int gFilterAnswer = 1;

int Filter(const plat::FaultInfo& fault) { return fault.signal == SIGSEGV ? gFilterAnswer : 0; }

// The exit status carries the mapped code out of the child: 42 for an access violation, 43 for
// anything else.
void EndOnFault(const plat::FaultInfo& fault) {
    plat::ExitProcess(fault.code == plat::kExceptionAccessViolation ? 42 : 43);
}

TEST(SignalsDeathTest, TheFilterChoosesBetweenTheHandlerAndTheDefaultAction) {
    // The threadsafe style runs the test again in a fresh process for each death check, so the
    // filter answer is set and the handlers are installed inside the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            gFilterAnswer = 1;
            plat::InstallFaultHandlers(&Filter, &EndOnFault);
            raise(SIGSEGV);
        },
        testing::ExitedWithCode(42), "");
    EXPECT_EXIT(
        {
            gFilterAnswer = 0;
            plat::InstallFaultHandlers(&Filter, &EndOnFault);
            raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
}

}  // namespace
