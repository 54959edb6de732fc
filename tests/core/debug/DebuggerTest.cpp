/*
 * Text is inserted into numbered debug channels and compared with what a capture receives and what
 * the log file holds. Inserted text collects in the channel until it is flushed to the outputs or
 * taken as an on-screen message, and these two paths must not mix. Other tests cover missing
 * channels, refused log paths and the limits on message slots and text length.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/debug/KQAssert.h"
#include "core/debug/KQDebugger.h"
#include "support/TestDrives.h"

namespace {

TEST(Debugger, FlushWritesExactlyWhatWasInsertedToLogAndCallback) {
    tavrin::test::ChannelCapture channel(1);
    KQDebugger* debugger = KQDebugger::Get(1);
    ASSERT_NE(debugger, nullptr);
    debugger->OpenLogFile("d:\\KV2_NETWORK_DEBUG.log");
    ASSERT_TRUE(debugger->IsLogFileOpen());

    // The lock spans both the insertion and the flush, so the buffered text is written as one
    // piece.
    KQDebugger::Lock(1);
    *KQDebugger::Instance(1) << "hello " << 42 << std::endl;
    KQDebugger::Instance(1)->Flush();
    KQDebugger::Unlock(1);
    debugger->Flush();  // empty flush adds nothing

    EXPECT_EQ(channel.Text(), "hello 42\n");
    // Logs written to d:\ land in the run directory, never in the data directory.
    EXPECT_EQ(tavrin::test::ReadHostFile(tavrin::test::HostDir('r') + "/KV2_NETWORK_DEBUG.log"), "hello 42\n");
}

TEST(Debugger, ChannelCallsWriteOneFlushedTextEach) {
    tavrin::test::ChannelCapture channel(4);
    // KQChannelLine joins its arguments without separators and ends the line. The next two calls
    // add nothing of their own, which is why their texts run together in the expected result.
    KQChannelLine(4, "line ", 7, ' ', 2.5f);
    KQChannelText(4, "text without end");
    KQChannelPrintf(4, "[%03d|%s]", 5, "x");
    // The function may insert as often as it likes; its three digits reach the capture as the
    // single text 012.
    KQChannelWrite(4, [](KQDebugger& out) {
        for (int i = 0; i < 3; ++i) out << i;
    });
    EXPECT_EQ(channel.Text(), "line 7 2.5\ntext without end[005|x]012");
    // A channel that does not exist is left alone, and the write function is not called.
    bool called = false;
    KQChannelLine(9, "nowhere");
    KQChannelPrintf(9, "%s", "nowhere");
    KQChannelWrite(9, [&](KQDebugger&) { called = true; });
    EXPECT_FALSE(called);
}

TEST(Debugger, UnopenableLogFileIsReportedOnTheChannel) {
    tavrin::test::ChannelCapture channel(2);
    // The path climbs out of its drive with "..", so no file is opened. The failure is written to
    // the channel itself, with the path as it was given.
    KQDebugger::Get(2)->OpenLogFile("d:\\..\\escape.log");
    EXPECT_FALSE(KQDebugger::Get(2)->IsLogFileOpen());
    EXPECT_EQ(channel.Text(), "Unable to open the file [d:\\..\\escape.log]\n");
}

TEST(Debugger, OutOfRangeIndexIsRefused) {
    KQAssertHandler previous = KQSetAssertHandler(nullptr);
    EXPECT_EQ(KQDebugger::Get(10), nullptr);
    EXPECT_EQ(KQDebugger::Create(20, 12), nullptr);
    // Lock and Unlock must accept a channel that was never made, because callers do not check for
    // it first.
    KQDebugger::Lock(5);  // missing channel: nothing happens
    KQDebugger::Unlock(5);
    KQSetAssertHandler(previous);
}

TEST(Debugger, MessageSlotsChooseFreeSlotsAndClamp) {
    tavrin::test::ChannelCapture channel(3);
    KQDebugger& debugger = *KQDebugger::Get(3);
    ASSERT_EQ(debugger.GetNumMessages(), 20u);
    for (int i = 0; i < 20; ++i) {
        debugger << "message " << i;
        // Slot -1 asks for a free slot. Taking the message also empties the buffer, or slot 19
        // would hold all twenty texts joined together.
        debugger.AddTimedMessage(-1);
    }
    EXPECT_STREQ(debugger.GetMessage(19).text, "message 19");
    debugger << "overflow";
    // No slot is free now, so the new message replaces the one in slot 0.
    debugger.AddTimedMessage(-1);
    EXPECT_STREQ(debugger.GetMessage(0).text, "overflow");
    debugger << "clamped";
    // Slot 25 lies past the last of the 20 slots and is brought down to 19, where it replaces
    // "message 19".
    debugger.AddMessage(25, 1000);
    EXPECT_STREQ(debugger.GetMessage(19).text, "clamped");
    // A slot keeps at most 127 characters, so the other 173 are dropped.
    debugger << std::string(300, 'y');
    debugger.AddMessage(4, 0);
    EXPECT_EQ(std::string(debugger.GetMessage(4).text).size(), 127u);
    // Slot 4 was given a lifetime of 0 and is emptied here, while slot 5 still has time left and
    // keeps its text.
    debugger.ExpireMessages();  // lifetime 0: expired now
    EXPECT_STREQ(debugger.GetMessage(4).text, "");
    EXPECT_STREQ(debugger.GetMessage(5).text, "message 5");
    EXPECT_EQ(channel.Text(), "") << "message texts never reach the log";
}

TEST(Debugger, PrintHelpersWriteOnlyWhenChannelZeroExists) {
    // This call must come before the capture, which brings channel 0 into being. The expected text
    // proves that nothing was kept for later.
    KQDebugPrintf("nobody hears %d", 1);  // no channel 0: nothing happens
    tavrin::test::ChannelCapture channel0(0);
    KQDebugPrintf("value=%d;", 5);
    KQDebugPrint("plain");
    EXPECT_EQ(channel0.Text(), "value=5;plain");
}

}  // namespace
