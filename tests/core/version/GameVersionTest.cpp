/*
 * Checks a game version through the forms it is read from and written to: plain text, iostreams
 * and the byte buffer used on the wire, then the buffer's own rules. The main rule across them is
 * that a refused input leaves the target as it was, so the refusal checks start from a version
 * with a known value. AssertRecorder tells refusals that also raise an assertion, such as a null
 * buffer, from those that must stay silent, such as bad bytes from a peer.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/streams/KQCommBuffer.h"
#include "core/version/KQGameVersion.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using tavrin::test::AssertRecorder;

struct VersionCase {
    const char* text;
    bool ok;
    unsigned major;
    unsigned minor;
    char patch;
};

TEST(GameVersion, ParseText) {
    // The minor takes at most two digits here: 2.123 gives 12, and the 3 left in the patch
    // position is no letter, so the patch stays '\0', as with the dash in 2.5-.
    const VersionCase cases[] = {
        {"2.05A", true, 2, 5, 'A'},  {"2.05a", true, 2, 5, 'A'},   {"2.5", true, 2, 5, '\0'},
        {"2.123", true, 2, 12, '\0'}, {"255.99Z", true, 255, 99, 'Z'}, {"2.5-", true, 2, 5, '\0'},
        {"300.1", false, 0, 0, '\0'},
    };
    AssertRecorder asserts;
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.text);
        KQGameVersion version;
        EXPECT_EQ(version.Parse(c.text), c.ok);
        EXPECT_EQ(version.GetMajorVersion(), c.major);
        EXPECT_EQ(version.GetMinorVersion(), c.minor);
        EXPECT_EQ(version.GetPatchLevel(), c.patch);
    }
    // 300 does not fit a one-byte major, so that case is reported as well as refused.
    EXPECT_TRUE(asserts.Fired("majorVersion <= UCHAR_MAX"));

    KQGameVersion kept(1, 2, 'C');
    EXPECT_FALSE(kept.Parse(nullptr));
    EXPECT_FALSE(kept.Parse("999.1"));
    EXPECT_EQ(kept, KQGameVersion(1, 2, 'C'));  // unchanged after a refusal
}

TEST(GameVersion, TextForms) {
    EXPECT_STREQ(KQGameVersion(2, 5, 'A').ToString(), "002.05A");
    EXPECT_STREQ(KQGameVersion(2, 5, 'a').ToString(), "002.05A");
    EXPECT_STREQ(KQGameVersion().ToString(), "000.00");
    EXPECT_STREQ(KQGameVersion(12, 34, '\0').ToString(), "012.34");
    // A minor of 100 or more is printed whole.
    EXPECT_STREQ(KQGameVersion(255, 255, 'Z').ToString(), "255.255Z");
    EXPECT_STREQ(KQGameVersion(1, 100, '\0').ToString(), "001.100");

    std::ostringstream out;
    out << KQGameVersion(3, 1, 'B');
    EXPECT_EQ(out.str(), "003.01B");

    AssertRecorder asserts;
    EXPECT_EQ(KQGameVersion(1, 0, '!').GetPatchLevel(), '\0');
    EXPECT_TRUE(asserts.Fired("patchLevel == '\\0' || isalpha( patchLevel )"));
    EXPECT_EQ(KQGameVersion("2.05b"), KQGameVersion(2, 5, 'B'));
}

TEST(GameVersion, StreamInput) {
    KQGameVersion version;
    std::istringstream in("2.5 b");
    EXPECT_TRUE(static_cast<bool>(in >> version));
    EXPECT_EQ(version, KQGameVersion(2, 5, 'B'));

    std::istringstream dashed("2-5");
    KQGameVersion kept(7, 7, '\0');
    dashed >> kept;
    EXPECT_TRUE(dashed.fail());
    EXPECT_EQ(kept, KQGameVersion(7, 7, '\0'));

    // Extraction reads the minor whole where Parse stops after two digits: 1.200 gives 200, not
    // 20.
    std::istringstream wide("1.200 x");
    wide >> version;
    EXPECT_EQ(version.GetMinorVersion(), 200u);
    EXPECT_STREQ(version.ToString(), "001.200X");
}

TEST(GameVersion, ThreeBytesOnTheWire) {
    KQCommBuffer buffer;
    ASSERT_TRUE(KQGameVersion(2, 5, 'A').Encode(&buffer));
    ASSERT_EQ(buffer.DataSize(), 6u);
    // Each value goes out behind a tag byte of 2, so three values take six bytes.
    const std::uint8_t expected[6] = {2, 2, 2, 5, 2, 'A'};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(buffer.Data()[i], expected[i]) << i;

    KQGameVersion decoded(&buffer);
    EXPECT_EQ(decoded, KQGameVersion(2, 5, 'A'));
    EXPECT_TRUE(buffer.DecodeComplete());

    AssertRecorder asserts;
    KQGameVersion none;
    EXPECT_FALSE(none.Encode(nullptr));
    EXPECT_FALSE(none.Decode(nullptr));
    EXPECT_TRUE(asserts.Fired("buffer != NULL"));

    // Too few items: refused, version unchanged.
    buffer.ResetDecode();
    // With one of the three items taken, two are left and the patch read fails, so no field may be
    // stored before the last one has been read.
    std::uint8_t byte = 0;
    ASSERT_TRUE(buffer.Decode(&byte));
    KQGameVersion kept(9, 9, '\0');
    EXPECT_FALSE(kept.Decode(&buffer));
    EXPECT_EQ(kept, KQGameVersion(9, 9, '\0'));
    EXPECT_FALSE(asserts.Fired("decodeResult")) << "a peer's short version is refused without an assertion";
}

TEST(GameVersion, PatchByteNoSenderWritesIsRefused) {
    tavrin::test::ChannelCapture log(0);
    AssertRecorder asserts;
    for (std::uint8_t patch : {std::uint8_t('a'), std::uint8_t('1'), std::uint8_t(0xC1)}) {
        KQCommBuffer buffer;
        // Written by hand, because a version built from 'a' holds 'A' and could not send 97.
        ASSERT_TRUE(buffer.Encode(std::uint8_t{2}) && buffer.Encode(std::uint8_t{5}) && buffer.Encode(patch));
        KQGameVersion version(1, 1, '\0');
        EXPECT_FALSE(version.Decode(&buffer));
        EXPECT_EQ(version, KQGameVersion(1, 1, '\0'));
    }
    EXPECT_TRUE(asserts.None());
    EXPECT_NE(log.Text().find("KQGameVersion: refused a version with patch byte 97\n"), std::string::npos);
}

TEST(CommBuffer, ByteItemsGrowThroughBlocksAndCheckTheirTags) {
    KQCommBuffer buffer;
    EXPECT_TRUE(buffer.DecodeComplete());
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(buffer.Encode(static_cast<std::uint8_t>(i)));
    ASSERT_EQ(buffer.DataSize(), 200u);
    for (int i = 0; i < 100; ++i) {
        // Starts outside the range 0 to 99, so a decode that stores nothing cannot pass.
        std::uint8_t value = 0xEE;
        ASSERT_TRUE(buffer.Decode(&value));
        EXPECT_EQ(value, i);
    }
    std::uint8_t value = 0;
    EXPECT_FALSE(buffer.Decode(&value));  // nothing left

    // Another tag fails the decode and keeps it failed until ResetDecode.
    KQCommBuffer odd;
    ASSERT_TRUE(odd.Encode(std::uint8_t{7}));
    // Damages the tag of the first item and leaves its value, 7, in place.
    const_cast<std::uint8_t*>(odd.Data())[0] = kTypeInt8;
    EXPECT_FALSE(odd.Decode(&value));
    // A failed decode also counts as complete, so DecodeComplete alone does not prove that the
    // items were read.
    EXPECT_TRUE(odd.DecodeComplete());
    odd.ResetDecode();
    EXPECT_FALSE(odd.DecodeComplete());

    AssertRecorder asserts;
    EXPECT_FALSE(buffer.Decode(static_cast<std::uint8_t*>(nullptr)));
    EXPECT_TRUE(asserts.Fired("datum != NULL"));
}

}  // namespace
