/*
 * Checks the player options: their defaults, the cut of long names, the vibration rule, and the
 * stream form down to single bytes. Written turns an options object into a string, which the tests
 * compare, shorten or patch at computed offsets and hand back to Read. The global vibration switch
 * is static in KQInputImplx and outlives a test, so the one that turns it on turns it off again.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "frame/input/KQInputImplx.h"
#include "state/player/VokPlayerOptions.h"
#include "support/AssertRecorder.h"

namespace {

std::string Written(const VokPlayerOptions& options) {
    std::ostringstream out;
    options.Write(out);
    return out.str();
}

TEST(PlayerOptions, DefaultsAndTheNameLimit) {
    VokPlayerOptions options;
    EXPECT_EQ(options.GetPlayerName(), "defPlayr");
    EXPECT_EQ(options.mIFFSetting, 2);
    EXPECT_EQ(options.mControllerConfig, 2);
    EXPECT_FLOAT_EQ(options.mSynchTimeout, 600.0f);
    EXPECT_EQ(options.mHostGameName, "---");
    EXPECT_EQ(options.mHudColor[1], 235);

    // Twenty letters go in and the first 15 stay; the 14-letter name after it fits and comes back
    // whole.
    options.SetPlayerName("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(options.GetPlayerName(), "ABCDEFGHIJKLMNO");
    options.SetPlayerName("ABCDEFGHIJKLMN");
    EXPECT_EQ(options.GetPlayerName(), "ABCDEFGHIJKLMN");

    // SetDefaults leaves the four spare bytes alone.
    options.mOptionBytes[2] = 9;
    options.mVibration = 0;
    options.SetDefaults();
    EXPECT_EQ(options.mOptionBytes[2], 9);
    EXPECT_EQ(options.mVibration, 1);
}

TEST(PlayerOptions, VibrationNeedsThePlayersSwitchAndNoGlobalOff) {
    VokPlayerOptions options;
    EXPECT_TRUE(options.IsVibrationEnabled());
    options.mVibration = 0;
    EXPECT_FALSE(options.IsVibrationEnabled());
    options.mVibration = 1;
    KQInputImplx::SetVibrationSwitchedOff(true);
    EXPECT_FALSE(options.IsVibrationEnabled());
    KQInputImplx::SetVibrationSwitchedOff(false);
    EXPECT_TRUE(options.IsVibrationEnabled());
}

TEST(PlayerOptions, StreamsFieldByFieldAndReadsBackTheSame) {
    VokPlayerOptions options;
    options.SetPlayerName("Vesk");
    options.mIFFSetting = 1;
    options.mOptionValueB = 300;  // one byte on the stream
    options.mHudColor[2] = -5;
    options.mHostMOTD = "hello";
    options.mOptionBytes[0] = 0xAB;
    options.mVoiceOverSpeakers = 1;
    options.mOptionFlagH = 7;
    const std::string bytes = Written(options);
    ASSERT_EQ(bytes.size(), options.GetStreamSize());
    // The name leads; the three last bytes are voice, I and H in that order.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x04\x00\x00\x00Vesk", 8));
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x01\x00\x07", 3));
    // Offset 17: 4 length bytes and 4 letters of Vesk, a 4-byte value, then five single bytes. The
    // stored 300 keeps its low byte, 300 - 256 = 44.
    EXPECT_EQ(static_cast<unsigned char>(bytes[8 + 4 + 5]), 300 % 256);

    VokPlayerOptions back;
    // Cleared first, because the defaults leave the spare bytes alone; the 0xAB below can then
    // come from nowhere but the stream.
    back.mOptionBytes[0] = 0;
    std::istringstream in(bytes);
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.GetPlayerName(), "Vesk");
    EXPECT_EQ(back.mOptionValueB, 44);
    EXPECT_EQ(back.mHudColor[2], -5);
    EXPECT_EQ(back.mHostMOTD, "hello");
    EXPECT_EQ(back.mOptionBytes[0], 0xAB);
    EXPECT_EQ(Written(back), bytes);
}

TEST(PlayerOptions, AShortOrOutOfRangeStreamIsRefusedSafely) {
    tavrin::test::FatalErrorRecorder fatal;
    VokPlayerOptions options;
    options.mHostGameName = "a game";
    const std::string bytes = Written(options);
    // Tries each proper prefix, from no bytes to one byte short.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::istringstream in(bytes.substr(0, cut));
        VokPlayerOptions back;
        EXPECT_FALSE(back.Read(in)) << cut;
    }
    EXPECT_TRUE(fatal.Codes().empty());

    // A friend-or-foe type or a layout outside its table takes the default.
    std::string odd = bytes;
    // The default name defPlayr takes 4 + 8 bytes and the look rate 4, so these offsets are 19 and
    // 47. A default name of another length would shift both.
    const std::size_t iff = 4 + 8 + 4 + 3;
    const std::size_t layout = 4 + 8 + 4 + 7 + 6 * 4;
    odd[iff] = 9;
    odd[layout] = 4;
    std::istringstream in(odd);
    VokPlayerOptions back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.mIFFSetting, 2);
    EXPECT_EQ(back.mControllerConfig, 2);

    // A look rate that is no finite number is refused, not used.
    std::string notFinite = bytes;
    // Read low byte first, these four bytes are 0x7FC00000, a float NaN, laid over the look rate
    // at offset 12.
    notFinite.replace(4 + 8, 4, std::string("\x00\x00\xC0\x7F", 4));
    std::istringstream nan(notFinite);
    EXPECT_FALSE(VokPlayerOptions().Read(nan));
}

}  // namespace
