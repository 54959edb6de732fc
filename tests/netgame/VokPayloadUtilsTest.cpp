// The compact location and unit-vector forms of game messages: the values they send, what
// they read back, and a payload cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "frame/messages/VokStreamReader.h"
#include "netgame/VokPayloadUtils.h"
#include "support/AssertRecorder.h"

namespace {

template <typename T>
T At(const std::string& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(VokPayloadUtilsTest, LocationsTruncateTowardZeroInSixtyFourths) {
    std::ostringstream out;
    VokPayloadUtils::WriteLocation(out, KQVector3(1.5f, -2.7f, 1.999f));
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(At<std::int16_t>(bytes, 0), 96);
    EXPECT_EQ(At<std::int16_t>(bytes, 2), -172);
    EXPECT_EQ(At<std::int16_t>(bytes, 4), 127);
    std::istringstream in(bytes);
    VokStreamReader reader(in, "test");
    const KQVector3 back = VokPayloadUtils::ReadLocation(reader);
    EXPECT_TRUE(reader.Ok());
    EXPECT_FLOAT_EQ(back.x, 1.5f);
    EXPECT_FLOAT_EQ(back.y, -2.6875f);
    EXPECT_FLOAT_EQ(back.z, 127.0f / 64.0f);

    tavrin::test::AssertRecorder asserts;
    std::ostringstream far;
    VokPayloadUtils::WriteLocation(far, KQVector3(600.0f, 0.0f, 0.0f));
    EXPECT_TRUE(asserts.Fired("fabsf(location.x)<=(32767.0f/kLocationFactor)"));
    EXPECT_EQ(At<std::int16_t>(far.str(), 0), 32767) << "held to the form";
}

TEST(VokPayloadUtilsTest, UnitVectorsTravelAsTwoWordsWithTheSignOfZInBitZero) {
    struct Case {
        KQVector3 unit;
        std::uint16_t x, y;
    };
    const Case cases[] = {
        {KQVector3(0.6f, 0.0f, 0.8f), 0xCCCB, 0x7FFE},
        {KQVector3(0.0f, 0.0f, -1.0f), 32766, 32767},
        {KQVector3(1.0f, 0.0f, 0.0f), 65534 | 1, 32766},  // z = 0 counts as upward
    };
    for (const Case& c : cases) {
        const VokPayloadUtils::UnitWords words = VokPayloadUtils::UnitVectorToWords(c.unit);
        EXPECT_EQ(words.x, c.x) << c.unit.x << " " << c.unit.z;
        EXPECT_EQ(words.y, c.y) << c.unit.x << " " << c.unit.z;
        const KQVector3 back = VokPayloadUtils::WordsToUnitVector(words);
        EXPECT_NEAR(back.x, c.unit.x, 1e-4f);
        EXPECT_NEAR(back.y, c.unit.y, 1e-4f);
        EXPECT_NEAR(back.z, c.unit.z, 1e-2f);
        EXPECT_FALSE(std::isnan(back.z));
    }

    // Words a peer sends: x and y past the unit circle leave z at 0, never a NaN; neither
    // sign bit is reported and read as the lower half.
    tavrin::test::AssertRecorder asserts;
    const KQVector3 outside = VokPayloadUtils::WordsToUnitVector({65535, 65535});
    EXPECT_EQ(outside.z, 0.0f);
    const KQVector3 unsigned_ = VokPayloadUtils::WordsToUnitVector({32766, 32766});
    EXPECT_TRUE(asserts.Fired("b & 0x0001"));
    EXPECT_LE(unsigned_.z, 0.0f);
}

TEST(VokPayloadUtilsTest, ACutUnitVectorFailsTheReader) {
    std::istringstream in(std::string("\x01\x00\x02", 3));
    VokStreamReader reader(in, "test");
    VokPayloadUtils::ReadUnitVector(reader);
    EXPECT_FALSE(reader.Ok());
}

}  // namespace
