// The main module's pieces: the version word, the launch file, the assertion handler,
// the unhandled-exception report and the allocation hooks.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "core/streams/KQStreamIO.h"
#include "frame/perf/TavPerfCounters.h"
#include "frame/startup/KQFatalErrorScreen.h"
#include "frame/startup/VokStartup.h"
#include "main/GameMain.h"
#include "main/VokXMemHooks.h"
#include "platform/kernel/KernelXMem.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::ChannelCapture;
using tavrin::test::HostDir;
using tavrin::test::ReadHostFile;
using tavrin::test::WriteHostFile;

TEST(GameMain, VersionWords) {
    EXPECT_EQ(VokVersionWord("2.0.0.5"), 5u) << "the first field is not used";
    EXPECT_EQ(VokVersionWord("3.1.2.9"), 0x01020009u);
    // 300 is 0x12C, so only 0x2C reaches the top byte and the carry does not spill into a
    // neighbouring field.
    EXPECT_EQ(VokVersionWord("1.300.2.1"), 0x2C020001u) << "each field keeps its low byte";
}

TEST(GameMain, TheLaunchFileGivesItsFirstLineOfAtMost254Characters) {
    // The buffer holds 254 characters and the terminator. It starts with text so that the failing
    // call below is seen to overwrite it with an empty line.
    char line[255] = "untouched";
    std::filesystem::remove(HostDir('d') + "/commandLine.txt");
    EXPECT_FALSE(VokReadLaunchFile(line, sizeof line));
    EXPECT_STREQ(line, "");

    // The result tells whether the file could be read, not whether it held text: a missing file
    // and an empty one both leave "", but only the empty one answers true.
    ASSERT_TRUE(WriteHostFile('d', "commandLine.txt", ""));
    EXPECT_TRUE(VokReadLaunchFile(line, sizeof line)) << "an empty file gives an empty line";
    EXPECT_STREQ(line, "");

    // A line that is too long is cut at the buffer's size; the 46 characters left over and the
    // second line are dropped.
    ASSERT_TRUE(WriteHostFile('d', "commandLine.txt", std::string(300, 'a') + "\n-server\n"));
    EXPECT_TRUE(VokReadLaunchFile(line, sizeof line));
    EXPECT_EQ(std::string(line), std::string(254, 'a'));

    ASSERT_TRUE(WriteHostFile('d', "commandLine.txt", "-mission m.mis MemDump\n-server\n"));
    EXPECT_TRUE(VokReadLaunchFile(line, sizeof line));
    EXPECT_STREQ(line, "-mission m.mis MemDump");
}

TEST(GameMain, ExceptionNames) {
    EXPECT_STREQ(VokExceptionName(0xC0000005), "EXCEPTION_ACCESS_VIOLATION");
    EXPECT_STREQ(VokExceptionName(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
    EXPECT_STREQ(VokExceptionName(0x80000003), "EXCEPTION_BREAKPOINT");
    // A code outside the table still gives a printable name, so the report never has to deal with
    // a null.
    EXPECT_STREQ(VokExceptionName(0x12345678), "UNKNOWN");
}

// -1 means that the handler was not called. 0 cannot serve for that, because it is the code an
// assertion passes on.
std::int32_t gFatalCode = -1;
// Returns instead of ending the process, so that a test can look at what the fatal path left
// behind.
int RecordFatal(std::int32_t code) {
    gFatalCode = code;
    return 0;
}

TEST(GameMain, TheAssertionHandlerReportsAndMayTurnIntoAFatalError) {
    ChannelCapture channel;
    // The handler is shared by the whole process, so the earlier one is kept and put back at the
    // end.
    const KQFatalErrorHandler previous = KQSetFatalErrorHandler(&RecordFatal);
    gFatalCode = -1;
    VokAssertHandler("file.cpp", 12, "a == %s");
    // rfind with position 0 matches only at the start, so the line must be the first thing written
    // to the channel.
    EXPECT_EQ(channel.Text().rfind("file.cpp(12) : Assertion Failed: a == %s\n", 0), 0u);
    EXPECT_EQ(gFatalCode, -1) << "by default an assertion only reports";

    gAssertWhenNotDebugging = true;
    VokAssertHandler("file.cpp", 13, "a == %s");
    EXPECT_EQ(gFatalCode, 0);
    // The "%s" in the expression would read an argument that does not exist if the text were used
    // as a format; here it must come through unchanged.
    EXPECT_STREQ(KQGetErrorText(), "a == %s\n") << "the expression is the message, never a format";

    gFatalCode = -1;
    // gAssertWhenNotDebugging is still true here, so this shows that the break switch is asked as
    // well and wins when it is off.
    gAssertBreakEnabled = false;
    VokAssertHandler("file.cpp", 14, "b");
    EXPECT_EQ(gFatalCode, -1) << "with the break switch off only the line is written";
    // Both switches are globals that outlive the test, so they go back to the values it found.
    gAssertBreakEnabled = true;
    gAssertWhenNotDebugging = false;
    KQSetFatalErrorHandler(previous);
}

// A second exception while the first is being reported is not reported again.
std::string gFilterText;
// Runs as the debugger's output callback, in the middle of a report, and raises a second exception
// for each piece of text. Without the filter's guard against re-entry this would recurse without
// end.
void ReenterFilter(const char* text) {
    gFilterText += text;
    VokExceptionFilter(0xC0000094, nullptr);
}

TEST(GameMain, TheExceptionFilterReportsOnceAndAnswersToRunTheHandler) {
    ChannelCapture channel;
    KQDebugger::Get(0)->SetOutputCallback(&ReenterFilter);
    // The null second argument is part of the case: the module and stack lines checked below must
    // be written without exception details.
    EXPECT_EQ(VokExceptionFilter(0xC0000005, nullptr), 1) << "no debugger: the handler runs";
    const std::string& text = gFilterText;
    EXPECT_NE(text.find("The system has trapped an unhandled exception of type EXCEPTION_ACCESS_VIOLATION. This error "
                        "is fatal.\n"),
              std::string::npos);
    // This is the name of the code that ReenterFilter passes; its absence shows that the nested
    // calls wrote nothing.
    EXPECT_EQ(text.find("EXCEPTION_INT_DIVIDE_BY_ZERO"), std::string::npos);
    EXPECT_NE(text.find("Module ["), std::string::npos);
    EXPECT_NE(text.find("Stack [0x"), std::string::npos);
    EXPECT_NE(text.find("]\n"), std::string::npos);
}

TEST(GameMainDeathTest, AnUnhandledFaultEndsOnTheDiscErrorScreen) {
    // The fast style forks and runs the statement directly in the child, so the parent keeps its
    // own signal handlers and lives on after the fault.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            VokInitialSetup();
            KQDebugger::Get(0)->SetDebugOutput(false);
            VokInstallExceptionHandlers();
            raise(SIGSEGV);
        },
        testing::ExitedWithCode(kExitStatusDiscError), "");
    // The child wrote this log before it ended; the parent can only see the report through the
    // file.
    const std::string log = ReadHostFile(HostDir('r') + "/KV2.log");
    EXPECT_NE(log.find("unhandled exception of type EXCEPTION_ACCESS_VIOLATION"), std::string::npos) << log;
    EXPECT_NE(log.find("Stack ["), std::string::npos);
}

// Packs the fields into the one word that the hooks take. The alignment is a code read by memory
// type: 14 means 16384 bytes for physical memory, while 2 on the heap rounds 10 bytes to 16.
std::uint32_t Attributes(std::uint32_t memoryType, std::uint32_t alignment, std::uint32_t allocatorId) {
    plat::XAllocAttributes a{};
    a.memoryType = memoryType;
    a.alignment = alignment;
    a.allocatorId = allocatorId;
    a.objectType = 1;
    return plat::EncodeXAllocAttributes(a);
}

TEST(GameMain, AllocationHooksBookAlignedSizesByAllocatorAndCategory) {
    TavPerfCounters* counters = TavPerfCounters::Get();
    struct Case {
        std::uint32_t attributes;
        std::size_t size;
        std::int32_t aligned, kindCounter, allocatorCounter;
    };
    // Physical memory with alignment code 0 goes by 4096-byte pages, so 4097 bytes book 8192, of
    // which 4095 count as alignment. Allocator 150 has no counter of its own and lands on the
    // error counter.
    const Case cases[] = {
        {Attributes(plat::kXAllocMemTypeHeap, 2, 0), 10, 16, kPerfCounter_HeapBytes, 6},
        {Attributes(plat::kXAllocMemTypePhysical, 0, 128), 4097, 8192, kPerfCounter_PhysicalBytes, 8},
        {Attributes(plat::kXAllocMemTypePhysical, 14, 255), 100, 16384, kPerfCounter_PhysicalBytes, 25},
        {Attributes(plat::kXAllocMemTypeHeap, 4, 150), 17, 32, kPerfCounter_HeapBytes, kPerfCounter_Error},
    };
    for (const Case& c : cases) {
        // The counters are process-wide and already hold other allocations, so the checks compare
        // changes and not totals.
        std::int32_t before[kNumPerfMemoryCounters];
        for (std::int32_t i = 0; i < kNumPerfMemoryCounters; ++i) before[i] = counters->GetCounter(i);
        auto delta = [&](std::int32_t counter) { return counters->GetCounter(counter) - before[counter]; };

        void* block = XMemAlloc(c.size, c.attributes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % plat::XAllocAlignment(c.attributes), 0u);
        // The block remembers the size asked for; the rounded size shows only in the counters.
        EXPECT_EQ(XMemSize(block, c.attributes), c.size);
        EXPECT_EQ(delta(kPerfCounter_TotalBytes), c.aligned) << c.size;
        EXPECT_EQ(delta(kPerfCounter_AlignmentBytes), c.aligned - static_cast<std::int32_t>(c.size));
        EXPECT_EQ(delta(kPerfCounter_AllocationCount), 1);
        EXPECT_EQ(delta(c.kindCounter), c.aligned);
        EXPECT_EQ(delta(c.allocatorCounter), c.aligned);
        // The same bytes are booked several times over: in the total, by memory kind, by allocator
        // and by category.
        EXPECT_EQ(delta(kPerfCounter_Generic), c.aligned) << "the current category";

        // The free gets the same attributes as the allocation, and each counter, the allocation
        // count included, must return to where it began.
        XMemFree(block, c.attributes);
        for (std::int32_t i = 0; i < kNumPerfMemoryCounters; ++i) EXPECT_EQ(delta(i), 0) << "counter " << i;
    }
    // These are the edges of the allocator ranges. 128 gave counter 8 above and 142 gives 22, the
    // same 14 steps on; 191, 192 and 255 have the counters after that.
    EXPECT_EQ(XMemAllocatorCounter(127), 7);
    EXPECT_EQ(XMemAllocatorCounter(142), 22);
    EXPECT_EQ(XMemAllocatorCounter(191), 23);
    EXPECT_EQ(XMemAllocatorCounter(192), 24);
}

TEST(GameMain, AllocationHooksOnSeveralThreadsKeepTheCountersExact) {
    TavPerfCounters* counters = TavPerfCounters::Get();
    std::int32_t before[kNumPerfMemoryCounters];
    for (std::int32_t i = 0; i < kNumPerfMemoryCounters; ++i) before[i] = counters->GetCounter(i);
    const std::uint32_t attributes = Attributes(plat::kXAllocMemTypeHeap, 2, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // The sizes run from 1 to 64, so the booked amounts differ and a lost update is
                // unlikely to be cancelled by another.
                void* block = XMemAlloc(static_cast<std::size_t>(1 + i % 64), attributes);
                XMemFree(block, attributes);
            }
        });
    }
    // The counters are read only after all four threads have ended; before that, blocks still in
    // use would show.
    for (std::thread& thread : threads) thread.join();
    for (std::int32_t i = 0; i < kNumPerfMemoryCounters; ++i) EXPECT_EQ(counters->GetCounter(i), before[i]) << i;
}

TEST(GameMain, AnAllocationAboveTheMachinesMemoryIsAFatalOutOfMemoryError) {
    ChannelCapture channel;
    const KQFatalErrorHandler previous = KQSetFatalErrorHandler(&RecordFatal);
    gFatalCode = -1;
    // 0x4000001 is 67108865, one byte more than 64 MB. The null is seen only because RecordFatal
    // returns.
    EXPECT_EQ(XMemAlloc(0x4000001, Attributes(plat::kXAllocMemTypeHeap, 0, 0)), nullptr);
    EXPECT_EQ(gFatalCode, kFatalError_OutOfMemory);
    EXPECT_STREQ(KQGetErrorText(), "Allocation request for 67108865 bytes exceeds total physical memory on Xbox\n");
    KQSetFatalErrorHandler(previous);
}

}  // namespace
