// The reader of other consoles' raw records: a stored bool is its byte tested against 0 (any
// byte a peer or a damaged file sends is a bool), and a read past the end fails it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/streams/KQMemoryStream.h"
#include "frame/messages/VokStreamReader.h"

namespace {

TEST(StreamReader, AnyByteIsABoolAndAReadPastTheEndFails) {
    std::istringstream in(std::string("\x00\x01\xff\x7f", 4));
    VokStreamReader r(in, "test");
    EXPECT_FALSE(r.Get<bool>());
    EXPECT_TRUE(r.Get<bool>());
    EXPECT_TRUE(r.Get<bool>());
    EXPECT_TRUE(r.Get<bool>());
    EXPECT_TRUE(r.Ok());
    EXPECT_FALSE(r.Get<bool>()) << "nothing left";
    EXPECT_FALSE(r.Ok());
}

TEST(StreamReader, BytesInMemoryAreReadInPlaceWithTheStreamInStep) {
    const unsigned char bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB, 0xCD, 0xEF};
    KQMemoryStream in;
    in.Reset(bytes, sizeof bytes);
    {
        VokStreamReader r(in, "test");
        EXPECT_EQ(r.Get<std::uint16_t>(), 0x1234);
        EXPECT_EQ(r.Get<std::uint32_t>(), 0x12345678u);
        EXPECT_EQ(r.Left(), 3u);
    }
    // The stream stands after what the reader took: the next reader and the stream go on.
    EXPECT_EQ(in.get(), 0xAB);
    VokStreamReader r(in, "test");
    EXPECT_EQ(r.Left(), 2u);
    EXPECT_EQ(r.Get<std::uint32_t>(), 0u) << "four bytes where two are left: zeros";
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Get<std::uint8_t>(), 0u) << "a failed reader reads nothing more";
    EXPECT_EQ(in.get(), 0xCD) << "the refused read took nothing from the stream";
}

}  // namespace
