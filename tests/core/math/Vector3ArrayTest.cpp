// The stream form of an array of 3-vectors: the count, then the floats; an empty array is
// four zero bytes and keeps its storage; a count the stream cannot hold is refused.
#include <gtest/gtest.h>

#include <sstream>

#include "core/math/KQVector3Array.h"
#include "support/AssertRecorder.h"

TEST(Vector3Array, RoundTripAndTheEmptyForm) {
    KQArray<KQVector3> array(4);
    array.Add(KQVector3(1, 2, 3));
    array.Add(KQVector3(-4.5f, 0, 1e6f));
    std::ostringstream out;
    KQStream::WriteVector3Array(out, array);
    ASSERT_EQ(out.str().size(), 4u + 24u);
    KQArray<KQVector3> back(4);
    std::istringstream in(out.str());
    ASSERT_TRUE(KQStream::ReadVector3Array(in, back));
    ASSERT_EQ(back.Size(), 2u);
    EXPECT_TRUE(back[1].IsEqual(KQVector3(-4.5f, 0, 1e6f)));

    std::ostringstream empty;
    KQStream::WriteVector3Array(empty, KQArray<KQVector3>(4));
    EXPECT_EQ(empty.str(), std::string(4, '\0'));
    const std::uint32_t capacity = back.Capacity();
    std::istringstream zero(empty.str());
    ASSERT_TRUE(KQStream::ReadVector3Array(zero, back));
    EXPECT_EQ(back.Size(), 0u);
    EXPECT_EQ(back.Capacity(), capacity) << "the storage stays";
}

TEST(Vector3Array, ACountPastTheBytesLeftIsRefusedWithoutAFatalError) {
    tavrin::test::FatalErrorRecorder fatal;
    std::string bytes = std::string("\xFF\xFF\xFF\x0F", 4) + std::string(24, '\0');
    std::istringstream in(bytes);
    KQArray<KQVector3> array(4);
    array.Add(KQVector3(1, 1, 1));
    EXPECT_FALSE(KQStream::ReadVector3Array(in, array));
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(fatal.None());
}
