/*
 * Checks the binary stream helpers: values go out as their raw little-endian bytes, with nothing
 * between them, and come back through the matching reads in the same order. Input that is too
 * short is reported to a fatal error handler, and the fixture's recorder keeps the codes for
 * comparison.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/streams/KQStreamIO.h"
#include "support/AssertRecorder.h"
#include "support/TestBytes.h"
#include "support/TestDrives.h"

namespace {

class StreamIOTest : public testing::Test {
protected:
    tavrin::test::FatalErrorRecorder fatal_;
};

using tavrin::test::Bytes;

TEST_F(StreamIOTest, WritesRawLittleEndianValues) {
    std::ostringstream out;
    std::int32_t one = 1;
    float fone = 1.0f;
    std::uint16_t u16 = 0xBEEF;
    std::int64_t big = 0x0102030405060708LL;
    KQWriteLong(out, &one);
    KQWriteFloat(out, &fone);
    KQWriteUInt16(out, &u16);
    KQWriteInt64(out, &big);
    // Three floats need no padding, so the struct's 12 bytes are exactly what the stream holds.
    struct V3 { float x, y, z; } v{1.0f, 0.0f, -2.0f};
    KQWriteVector3(out, &v);
    EXPECT_EQ(out.str(), Bytes({0x01, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0xEF, 0xBE, 8, 7, 6, 5, 4, 3, 2, 1,
                                0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}));

    std::istringstream in(out.str());
    std::int32_t a = 0;
    float b = 0;
    std::uint16_t c = 0;
    std::int64_t d = 0;
    V3 e{};
    KQReadLong(in, &a);
    KQReadFloat(in, &b);
    KQReadUInt16(in, &c);
    KQReadInt64(in, &d);
    KQReadVector3(in, &e);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 0xBEEF);
    EXPECT_EQ(d, big);
    EXPECT_EQ(e.z, -2.0f);
    EXPECT_TRUE(fatal_.None());
}

TEST_F(StreamIOTest, ShortReadCallsHandlerOnceAndEmptyStreamTwice) {
    std::istringstream shortStream(Bytes({1, 2}));
    std::uint32_t value = 0;
    // Two of the four bytes arrive, which gives one report with code 2. The same call on a stream
    // with no bytes reports twice, so the number of reports is not the number of failed reads.
    KQReadUInt32(shortStream, &value);
    EXPECT_EQ(fatal_.Codes(), std::vector<int>({2}));

    fatal_.Clear();
    std::istringstream empty("");
    KQReadUInt32(empty, &value);
    EXPECT_EQ(fatal_.Codes(), std::vector<int>({2, 2}));
}

TEST_F(StreamIOTest, BytesLeftTellsWhatASeekableStreamHolds) {
    std::istringstream in(std::string(10, 'a'));
    std::uint8_t byte = 0;
    KQReadByte(in, &byte);
    std::uint64_t left = 0;
    ASSERT_TRUE(KQStreamBytesLeft(in, left));
    EXPECT_EQ(left, 9u);
    KQReadByte(in, &byte);  // the probe did not move the read position
    ASSERT_TRUE(KQStreamBytesLeft(in, left));
    EXPECT_EQ(left, 8u);
}

TEST(FatalError, WithoutHandlerReportsOnChannelZero) {
    // The setter returns the handler it replaces. It is put back at the end so that later tests do
    // not run without one.
    KQFatalErrorHandler previous = KQSetFatalErrorHandler(nullptr);
    tavrin::test::ChannelCapture channel0(0);
    KQFatalError(2);
    EXPECT_EQ(channel0.Text(), "No error handling func. Error 2 has occurred!");
    KQSetFatalErrorHandler(previous);
}

}  // namespace
