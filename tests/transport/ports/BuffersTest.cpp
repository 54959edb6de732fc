#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/AssertRecorder.h"
#include "support/TestDrives.h"
#include "transport/ports/KQInputBuffer.h"
#include "transport/ports/KQOutputBuffer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using tavrin::test::ChannelCapture;

constexpr std::uint8_t kDataFlags = KQIOBuffer::PacketFlag(kData) | KQIOBuffer::PacketFlag(kSizeField);
constexpr std::uint8_t kPingFlags = KQIOBuffer::PacketFlag(kPing);

Bytes Stored(const KQOutputBuffer& buffer) { return Bytes(buffer.Storage(), buffer.Storage() + buffer.AddPosition()); }

// Hands bytes to an input buffer as the multiplexer would: the messages it completed.
std::uint32_t Receive(KQInputBuffer& buffer, const Bytes& bytes) {
    if (!bytes.empty()) std::memcpy(buffer.ReceivePointer(), bytes.data(), bytes.size());
    return buffer.DataReceived(static_cast<std::uint16_t>(bytes.size()));
}

TEST(CommBuffers, OutputFraming) {
    const std::uint8_t data[2] = {0xAB, 0xCD};
    KQDatagramOutputBuffer datagrams(64);
    ASSERT_TRUE(datagrams.AddMessage(kPingFlags, nullptr, 0));
    ASSERT_TRUE(datagrams.AddMessage(kDataFlags, data, 2));
    EXPECT_EQ(Stored(datagrams), (Bytes{0x25, 0x47, 0x02, 0x00, 0xAB, 0xCD}));
    EXPECT_EQ(datagrams.TransmitSize(), 1);
    datagrams.DataSent(1);
    EXPECT_EQ(datagrams.TransmitSize(), 5);
    EXPECT_EQ(datagrams.TransmitData()[0], 0x47);
    // A count other than the datagram's is logged; the datagram is gone all the same.
    ChannelCapture channel1(1);
    datagrams.DataSent(4);
    EXPECT_NE(channel1.Text().find("KQDatagramOutputBuffer: Datagram sent size 4 should be 5"), std::string::npos);
    EXPECT_TRUE(datagrams.IsEmpty());
    datagrams.Compact();
    EXPECT_EQ(datagrams.AddPosition(), 0);
    EXPECT_EQ(datagrams.Storage()[0], 0xCA);

    KQStreamOutputBuffer stream(64);
    ASSERT_TRUE(stream.AddMessage(kDataFlags, data, 2));
    EXPECT_EQ(Stored(stream), (Bytes{0x47, 0x02, 0x00, 0xAB, 0xCD, 0, 0, 0, 0}));
    EXPECT_EQ(datagrams.FramedMessageSize(0x42, 10), 13);
    EXPECT_EQ(stream.FramedMessageSize(0x42, 10), 17);
    // Part of the stream goes; the rest moves to the front. Numbers go on across Reset.
    stream.DataSent(4);
    EXPECT_EQ(Stored(stream), (Bytes{0xCD, 0, 0, 0, 0}));
    stream.Reset();
    ASSERT_TRUE(stream.AddMessage(kDataFlags, data, 2));
    EXPECT_EQ(Stored(stream), (Bytes{0x47, 0x02, 0x00, 0xAB, 0xCD, 1, 0, 0, 0}));

    // A full datagram buffer refuses a message and keeps its datagrams as they were.
    KQDatagramOutputBuffer full(8);
    ASSERT_TRUE(full.AddMessage(kDataFlags, data, 2));
    EXPECT_FALSE(full.CanAddMessage(kDataFlags, 2));
    EXPECT_FALSE(full.AddMessage(kDataFlags, data, 2));
    EXPECT_EQ(full.QueuedDatagrams(), 1u);
    EXPECT_EQ(full.AddPosition(), 5);
}

TEST(CommBuffers, StreamInputFindsMessagesAcrossReceives) {
    KQStreamInputBuffer stream(64);
    // A header alone, then the rest: 0, then 1.
    EXPECT_EQ(Receive(stream, {0x47, 0x02}), 0u);
    EXPECT_EQ(Receive(stream, {0x00, 0xAB, 0xCD, 0, 0, 0, 0}), 1u);
    ASSERT_TRUE(stream.MessageWaiting());
    EXPECT_EQ(stream.MessageType(), kMessageTypeData);
    EXPECT_EQ(stream.MessageDataSize(), 2);
    EXPECT_EQ(stream.MessageData()[1], 0xCD);
    // An empty data message completes only once a further byte has come; the ping after
    // it then completes too, and the start of a third waits.
    EXPECT_EQ(Receive(stream, {0x47, 0x00, 0x00}), 0u);
    EXPECT_EQ(Receive(stream, {1, 0, 0, 0, 0x25, 0x47}), 2u);
    EXPECT_EQ(stream.NextPacketNumber(), 2u);
    stream.NextMessage();
    stream.NextMessage();
    EXPECT_EQ(stream.MessageType(), kMessageTypePing);
    stream.NextMessage();  // the last: the partial message moves to the front
    EXPECT_FALSE(stream.MessageWaiting());
    EXPECT_TRUE(stream.PacketPending());
    EXPECT_EQ(stream.ReceivePointer() - 1, &stream.MessageData()[-3]);
    EXPECT_EQ(Receive(stream, {0x01, 0x00, 0x99, 2, 0, 0, 0}), 1u);
    EXPECT_EQ(stream.MessageData()[0], 0x99);
    EXPECT_FALSE(stream.HasFailed());
}

TEST(CommBuffers, WrongVersionsAndSizesNoBufferCouldHold) {
    ChannelCapture channel1(1);
    // A datagram of another version is dropped with its line; the buffer goes on.
    KQDatagramInputBuffer datagrams(64);
    EXPECT_EQ(Receive(datagrams, {0x4B, 0x01, 0x00, 0x07}), 0u);  // version 2
    EXPECT_NE(channel1.Text().find("KQDatagramInputBuffer::DataReceived: Packet is from a different version of "
                                   "Wendmark (2) than ours (1)\n"),
              std::string::npos);
    EXPECT_EQ(Receive(datagrams, {0x47, 0x01, 0x00, 0x07}), 1u);
    // An empty data message alone in a datagram never completes: it goes with its datagram.
    datagrams.NextMessage();
    EXPECT_EQ(Receive(datagrams, {0x47, 0x00, 0x00}), 0u);
    EXPECT_FALSE(datagrams.PacketPending());
    EXPECT_EQ(Receive(datagrams, {}), 0u);
    EXPECT_FALSE(datagrams.HasFailed());
    // A second message of another version counts as the rest of the datagram; what it
    // claims as its size is never read past what arrived.
    EXPECT_EQ(Receive(datagrams, {0x25, 0x4B, 0xF4, 0x01, 0x07}), 2u);
    datagrams.NextMessage();
    EXPECT_EQ(datagrams.MessageDataSize(), 1);

    // A stream of another version fails for good.
    KQStreamInputBuffer stream(64);
    EXPECT_EQ(Receive(stream, {0x4B, 0x01, 0x00, 0x07}), 0u);
    EXPECT_TRUE(stream.HasFailed());
    EXPECT_NE(channel1.Text().find("KQStreamInputBuffer::DataReceived: Packet is from a different version of "
                                   "Wendmark (2) than ours (1)\n"),
              std::string::npos);
    // A size field no buffer of this capacity could hold fails it at once.
    KQStreamInputBuffer small(64);
    EXPECT_EQ(Receive(small, {0x47, 58, 0x00, 1}), 0u);  // 3 + 58 + 4 > 64
    EXPECT_TRUE(small.HasFailed());
    KQStreamInputBuffer fits(64);
    EXPECT_EQ(Receive(fits, {0x47, 57, 0x00, 1}), 0u);  // 3 + 57 + 4 = 64: it may still come
    EXPECT_FALSE(fits.HasFailed());
    // One that only runs past the end completes once the message before it is read.
    KQStreamInputBuffer late(64);
    Bytes first{0x47, 33, 0x00};
    first.resize(3 + 33, 1);
    first.insert(first.end(), {0, 0, 0, 0});
    Bytes second{0x47, 23, 0x00};
    second.resize(3 + 23, 2);
    second.insert(second.end(), {1, 0, 0, 0});
    Bytes head(first);
    head.insert(head.end(), second.begin(), second.begin() + 10);
    EXPECT_EQ(Receive(late, head), 1u);
    EXPECT_FALSE(late.HasFailed());
    late.NextMessage();
    EXPECT_EQ(Receive(late, Bytes(second.begin() + 10, second.end())), 1u);
    EXPECT_EQ(late.MessageDataSize(), 23);
    EXPECT_FALSE(late.HasFailed());
}

}  // namespace
