// The reader of other consoles' raw records: a stored bool is its byte tested against 0 (any
// byte a peer or a damaged file sends is a bool), and a read past the end fails it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

}  // namespace
