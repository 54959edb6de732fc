// The compact forms of game messages: packed integers, angles, locations, velocities and unit
// vectors: the values they send, what they read back, values no encoder may convert, and a
// payload cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "frame/messages/KQGameMessage.h"
#include "frame/messages/VokStreamReader.h"
#include "netgame/VokPayloadUtils.h"
#include "support/AssertRecorder.h"

namespace {

// Copies the bytes out with memcpy because an offset into the string need not be aligned for T.
// Nothing checks the range, so a caller must know that offset + sizeof(T) lies within the bytes.
// The value comes out in the machine's own byte order.
template <typename T>
T At(const std::string& bytes, std::size_t offset) {
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// Truncation shows in the second and third values: -2.7 * 64 is -172.8 and gives -172, where
// rounding down would give -173, and 1.999 * 64 is 127.936 and gives 127. Reading divides by 64
// again, so -172 comes back as -2.6875 and 1.5, a whole number of steps, comes back exactly.
TEST(VokPayloadUtilsTest, LocationsTruncateTowardZeroInSixtyFourths) {
    std::ostringstream out;
    VokPayloadUtils::WriteLocation(out, KQVector3(1.5f, -2.7f, 1.999f));
    const std::string bytes = out.str();
    // An ASSERT and not an EXPECT, because the reads below would run past the end of a shorter
    // string.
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
    // 600 * 64 is 38400, more than a signed 16-bit word holds. The range check reports it and the
    // word is still written, held at 32767, so the value does not wrap to a negative location.
    VokPayloadUtils::WriteLocation(far, KQVector3(600.0f, 0.0f, 0.0f));
    EXPECT_TRUE(asserts.Fired("fabsf(location.x)<=(32767.0f/kLocationFactor)"));
    EXPECT_EQ(At<std::int16_t>(far.str(), 0), 32767) << "held to the form";
}

TEST(VokPayloadUtilsTest, UnitVectorsTravelAsTwoWordsWithTheSignOfZInBitZero) {
    struct Case {
        KQVector3 unit;
        std::uint16_t x, y;
    };
    // Bit 0 of x marks z as upward and bit 0 of y marks it as downward, so the two words never
    // both keep it clear for an encoded vector. In the first case x is 0xCCCA with its bit set and
    // y is 0x7FFE with its bit clear; straight down swaps this, leaving x at 32766 and making y
    // 32766 + 1.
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
        // z is not sent but rebuilt from x and y, which costs precision where z is near 0. One
        // step of a word is about 3e-5, and an x short of 1 by that much already gives a z of
        // about 0.008, hence the wider tolerance.
        EXPECT_NEAR(back.z, c.unit.z, 1e-2f);
        EXPECT_FALSE(std::isnan(back.z));
    }

    // Words a peer sends: x and y past the unit circle leave z at 0, never a NaN; neither
    // sign bit is reported and read as the lower half.
    tavrin::test::AssertRecorder asserts;
    // Both words decode to about 1, so 1 - x*x - y*y is about -1, which has no real square root.
    const KQVector3 outside = VokPayloadUtils::WordsToUnitVector({65535, 65535});
    EXPECT_EQ(outside.z, 0.0f);
    const KQVector3 unsigned_ = VokPayloadUtils::WordsToUnitVector({32766, 32766});
    EXPECT_TRUE(asserts.Fired("b & 0x0001"));
    EXPECT_LE(unsigned_.z, 0.0f);
}

TEST(VokPayloadUtilsTest, ACutUnitVectorFailsTheReader) {
    // The length is given because the literal holds a zero byte: without it the string would end
    // after one byte. Two words need four bytes, so the second is cut in half.
    std::istringstream in(std::string("\x01\x00\x02", 3));
    VokStreamReader reader(in, "test");
    VokPayloadUtils::ReadUnitVector(reader);
    EXPECT_FALSE(reader.Ok());
}

// Builds a string byte by byte, so zero bytes are kept and values above 127, such as 0xFF, can be
// written as plain integers.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

// The first byte is a mask whose bit i says that byte i of the value, counted from the lowest, is
// not zero; just those bytes follow, lowest first. For 0x00012300 bytes 1 and 2 are set, so the
// mask is 0x06, followed by 0x23 and 0x01. The length thus runs from one byte for 0 to five for
// 0xFFFFFFFF.
TEST(VokPayloadUtilsTest, PackedIntegersNameTheirNonZeroBytes) {
    struct Case {
        std::uint32_t value;
        std::string bytes;
    };
    const Case cases[] = {
        {0, Bytes({0x00})},
        {0x00012300, Bytes({0x06, 0x23, 0x01})},
        {0xFFFFFFFF, Bytes({0x0F, 0xFF, 0xFF, 0xFF, 0xFF})},
        {0x01000000, Bytes({0x08, 0x01})},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        VokPayloadUtils::WritePackedUInt32(out, c.value);
        EXPECT_EQ(out.str(), c.bytes) << std::hex << c.value;
        std::istringstream in(c.bytes);
        VokStreamReader reader(in, "test");
        EXPECT_EQ(VokPayloadUtils::ReadPackedUInt32(reader), c.value);
        EXPECT_TRUE(reader.Ok());
    }
    // A presence byte with bits above 3, or one whose bytes are missing, fails the reader.
    for (const std::string& bad : {Bytes({0x10}), Bytes({0x03, 0x01})}) {
        std::istringstream in(bad);
        VokStreamReader reader(in, "test");
        // The second input promises two bytes and carries one. The result is 0 and not the 1
        // already read, so a caller gets no partial value, but it must ask Ok() to tell this from
        // a real 0.
        EXPECT_EQ(VokPayloadUtils::ReadPackedUInt32(reader), 0u);
        EXPECT_FALSE(reader.Ok());
    }
}

TEST(VokPayloadUtilsTest, AnglesTruncateIntoTheirRangesAndReadBackInSinglePrecision) {
    using R = VokPayloadUtils::AngleRange;
    constexpr float kPi = VokPayloadUtils::kPIf;
    struct Case {
        R range;
        float angle;
        std::uint8_t byte;
        float back;
    };
    // The ends of each range map to 0 and 255, and what lies between is truncated. Pi is half of
    // the full range: 127.5 becomes 127, which reads back as 127 / 255 * 2 pi = 3.1292727,
    // slightly less than pi. The signed range runs from -pi/2 to pi/2, so its lower end is byte 0.
    const Case cases[] = {
        {R::kFull, kPi, 127, 3.1292727f},
        {R::kFull, 2.0f * kPi, 255, VokPayloadUtils::kTwoTimesPIf},
        {R::kHalf, kPi, 255, kPi},
        {R::kSigned, -kPi / 2.0f, 0, -VokPayloadUtils::kHalfPIf},
        {R::kSigned, kPi / 2.0f, 255, VokPayloadUtils::kHalfPIf},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VokPayloadUtils::AngleToByte(c.range, c.angle), c.byte) << c.angle;
        EXPECT_FLOAT_EQ(VokPayloadUtils::ByteToAngle(c.range, c.byte), c.back);
    }
    // The same scaling with 65535 steps: half of the full range is 32767.5, truncated to 32767.
    EXPECT_EQ(VokPayloadUtils::AngleToWord(R::kFull, kPi), 32767);
    EXPECT_EQ(VokPayloadUtils::AngleToWord(R::kSigned, kPi / 2.0f), 65535);

    // Out of range is reported; what is no number is sent as 0.
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(VokPayloadUtils::AngleToByte(R::kHalf, std::nanf("")), 0);
    EXPECT_EQ(VokPayloadUtils::AngleToWord(R::kFull, INFINITY), 0);
    // This is the check of the half range. A NaN fails both of its comparisons, so it is reported
    // like an angle outside the range.
    EXPECT_TRUE(asserts.Fired("(angle >= 0.0F) && (angle <= kPIf)"));
}

// -3.25 * 512 is -1664 and 0.5 * 512 is 256, both whole, so these values come back without loss.
// The step is finer than a location's, and a signed 16-bit word therefore reaches just under 64
// instead of 512.
TEST(VokPayloadUtilsTest, VelocitiesTravelInFiveHundredTwelfths) {
    std::ostringstream out;
    VokPayloadUtils::WriteVelocity(out, KQVector3(-3.25f, 0.5f, 0.0f));
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(At<std::int16_t>(bytes, 0), -1664);
    EXPECT_EQ(At<std::int16_t>(bytes, 2), 256);
    std::istringstream in(bytes);
    VokStreamReader reader(in, "test");
    const KQVector3 back = VokPayloadUtils::ReadVelocity(reader);
    EXPECT_FLOAT_EQ(back.x, -3.25f);
    EXPECT_FLOAT_EQ(back.y, 0.5f);
    // What is no number is sent as 0.
    tavrin::test::AssertRecorder asserts;
    EXPECT_EQ(VokPayloadUtils::LocationToFixed(std::nanf("")), 0);
    // An infinity is treated like a NaN and not like a large finite value: it becomes 0, while the
    // location of 600 above was held at the limit.
    EXPECT_EQ(VokPayloadUtils::VelocityToFixed(-INFINITY), 0);
    EXPECT_EQ(VokPayloadUtils::UnitVectorToWords(KQVector3(std::nanf(""), 0.0f, 1.0f)).x, 1) << "0, z's bit set";
}

// A whole vector quantises as each of its components does alone, at the edges of the form
// and for what is no number.
TEST(VokPayloadUtilsTest, AVectorQuantisesAsItsComponentsAlone) {
    // For locations the largest word, 32767, stands for 511.984375, so 511.99 lies just past it,
    // while -512 is exactly -32768 and still fits. 0.015625 is one step and -0.01 truncates to 0.
    // 3.4e38 is finite, but times 64 it overflows a float to infinity. Converting such products
    // straight to an integer is undefined in C++, so both paths have to deal with them first.
    const float edges[] = {0.0f,      -0.0f,     1.5f,       -2.7f,      511.984f,  511.99f,  -512.0f,
                           -512.01f,  512.0f,    1e30f,      -1e30f,     INFINITY,  -INFINITY, std::nanf(""),
                           0.015625f, -0.01f,    3.4e38f,    -3.4e38f,   4095.9f,   -4096.0f, 4096.0f};
    for (const float a : edges) {
        for (const float b : {0.0f, -1e30f, std::nanf("")}) {
            // Each edge goes into x and its negation into z, with a plain, a huge or a NaN y
            // between them, so a component that disturbed its neighbours would show.
            const KQVector3 v(a, b, -a);
            const SimFixedVector location = VokPayloadUtils::LocationToFixed(v);
            EXPECT_EQ(location.x, VokPayloadUtils::LocationToFixed(a)) << a;
            EXPECT_EQ(location.y, VokPayloadUtils::LocationToFixed(b)) << b;
            EXPECT_EQ(location.z, VokPayloadUtils::LocationToFixed(-a)) << -a;
            const SimFixedVector velocity = VokPayloadUtils::VelocityToFixed(v);
            EXPECT_EQ(velocity.x, VokPayloadUtils::VelocityToFixed(a)) << a;
            EXPECT_EQ(velocity.z, VokPayloadUtils::VelocityToFixed(-a)) << -a;
        }
    }
    // A unit vector's words likewise, and its checks still report apart.
    tavrin::test::AssertRecorder asserts;
    for (const float c : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f, 1.5f, -7.0f, INFINITY, std::nanf("")}) {
        // z is 0.5, so x gets the upward bit and y stays as its component alone gives it. With c =
        // -0.5 every component is in range but the squared length is 0.75, which is a matter for
        // the IsUnit check; 1.5 breaks the range check as well.
        const VokPayloadUtils::UnitWords words = VokPayloadUtils::UnitVectorToWords(KQVector3(c, -c, 0.5f));
        EXPECT_EQ(words.x, SimUnitWord(c) | 1) << c;
        EXPECT_EQ(words.y, SimUnitWord(-c)) << c;
    }
    EXPECT_TRUE(asserts.Fired("( unitVec.x <= 1.0F ) && ( unitVec.x >= -1.0F )"));
    EXPECT_TRUE(asserts.Fired("unitVec.IsUnit()"));
}

TEST(VokPayloadUtilsTest, CompressedUnitVectorsCarryTheSignOfZInTheirOffset) {
    struct Case {
        KQVector3 unit;
        float a, b;
    };
    // Ten is added to x when z is upward or 0, and to y when z is downward. Components lie between
    // -1 and 1, so the one with the offset lies between 9 and 11 and cannot be mistaken for the
    // other.
    const Case cases[] = {
        {KQVector3(0.6f, 0.0f, 0.8f), 10.6f, 0.0f},
        {KQVector3(0.6f, 0.0f, -0.8f), 0.6f, 10.0f},
        {KQVector3(0.0f, 1.0f, 0.0f), 10.0f, 1.0f},  // z = 0: upward, decoded with z = 0
    };
    for (const Case& c : cases) {
        const KQVector2 compressed = VokPayloadUtils::CompressUnitVector(c.unit);
        EXPECT_FLOAT_EQ(compressed.x, c.a);
        EXPECT_FLOAT_EQ(compressed.y, c.b);
        const KQVector3 back = VokPayloadUtils::DecompressUnitVector(compressed);
        EXPECT_NEAR(back.x, c.unit.x, 1e-5f);
        EXPECT_NEAR(back.y, c.unit.y, 1e-5f);
        EXPECT_NEAR(back.z, c.unit.z, 1e-3f);
    }
    // What a peer may send: beyond the unit circle, or no number at all, decodes with z = 0.
    tavrin::test::AssertRecorder asserts;
    for (const KQVector2& sent : {KQVector2(12.0f, 3.0f), KQVector2(std::nanf(""), 0.0f), KQVector2(10.0f, INFINITY)}) {
        const KQVector3 back = VokPayloadUtils::DecompressUnitVector(sent);
        EXPECT_FALSE(std::isnan(back.x) || std::isnan(back.y) || std::isnan(back.z));
        EXPECT_EQ(back.z, 0.0f);
    }
}

// The stream holds no types or indices, so the readers must be called in the order of the writers.
// Payload 0 is written twice, as a location and as a velocity, so four payloads become five on the
// reading side and the later indices move up by one.
TEST(VokPayloadUtilsTest, PayloadReadersAppendWhatTheWritersTook) {
    tavrin::test::AssertRecorder asserts;
    KQGameMessage* msg = KQGameMessage::Create(1);
    msg->AddPayload(KQVector3(1.5f, -2.7f, 0.0f));
    msg->AddPayload(KQVector3(0.6f, 0.0f, -0.8f));
    msg->AddPayload(VokPayloadUtils::kPIf);
    msg->AddPayload(-5);
    std::ostringstream out;
    VokPayloadUtils::WriteLocationPayload(out, msg, 0);
    VokPayloadUtils::WriteVelocityPayload(out, msg, 0);
    VokPayloadUtils::WriteCompressedUnitVectorPayload(out, msg, 1);
    VokPayloadUtils::WriteAngle8(VokPayloadUtils::AngleRange::kFull, out, msg, 2);
    VokPayloadUtils::WritePackedPayload(out, msg, 3);
    // Two triples of 16-bit words, two floats, one angle byte, and five bytes for -5, whose
    // pattern 0xFFFFFFFB has no zero byte to leave out.
    EXPECT_EQ(out.str().size(), 6u + 6u + 8u + 1u + 5u);

    KQGameMessage* back = KQGameMessage::Create(1);
    std::istringstream in(out.str());
    VokStreamReader reader(in, "test");
    EXPECT_TRUE(VokPayloadUtils::ReadLocationPayload(reader, back));
    EXPECT_TRUE(VokPayloadUtils::ReadVelocityPayload(reader, back));
    EXPECT_TRUE(VokPayloadUtils::ReadCompressedUnitVectorPayload(reader, back));
    EXPECT_TRUE(VokPayloadUtils::ReadAngle8(VokPayloadUtils::AngleRange::kFull, reader, back));
    EXPECT_TRUE(VokPayloadUtils::ReadPackedPayload(reader, back));
    ASSERT_EQ(back->GetPayloadCount(), 5u);
    EXPECT_FLOAT_EQ(back->GetPayloadFloat3(0).y, -2.6875f);
    EXPECT_FLOAT_EQ(back->GetPayloadFloat3(1).x, 1.5f);
    EXPECT_NEAR(back->GetPayloadFloat3(2).z, -0.8f, 1e-3f);
    EXPECT_FLOAT_EQ(back->GetPayloadFloat(3), 3.1292727f);
    EXPECT_EQ(static_cast<std::int32_t>(back->GetPayloadULong(4)), -5);
    // Nothing is left; one more read fails and appends nothing.
    EXPECT_FALSE(VokPayloadUtils::ReadAngle16(VokPayloadUtils::AngleRange::kHalf, reader, back));
    EXPECT_EQ(back->GetPayloadCount(), 5u);
    // Running out of bytes is told by the return value and the reader's state, not by an
    // assertion.
    EXPECT_TRUE(asserts.None());
    back->Release();
    msg->Release();
}

}  // namespace
