// KQColor: packed and byte forms, rounding, the clamp to 0-255, and the text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "render/KQColor.h"

namespace {

TEST(Color, PackedColourRoundTrips) {
    const std::uint32_t packed[] = {0x80FF4000u, 0x00000000u, 0xFFFFFFFFu, 0x01020304u, 0xFE7F8081u};
    for (std::uint32_t argb : packed) {
        const KQColor color(argb);
        EXPECT_EQ(color.ToARGB(), argb) << std::hex << argb;
    }
    // The packed order is alpha, red, green, blue: 0x80 is alpha 128, 0xFF red 255, 0x40 green 64
    // and 0x00 blue 0.
    const KQColor c(0x80FF4000u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);
    EXPECT_EQ(KQColor(255, 64, 0, 128), c);
    // The byte forms take alpha last while the packed form has it in the top byte, so 1, 2, 3, 4
    // becomes 0x04010203.
    EXPECT_EQ(KQColor().Set(1, 2, 3, 4).ToARGB(), 0x04010203u);
}

TEST(Color, ChannelsRoundToEvenAndClampToAByte) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        KQColor color;
        std::uint32_t argb;
    } cases[] = {
        {KQColor(0.5f, 0.0f, 0.0f, 0.5f), 0x80800000u},  // 127.5 rounds to 128 (even)
        {KQColor(1.5f, -0.2f, 2.0f, 1.0f), 0xFFFF00FFu},
        {KQColor(-100.0f, 1e9f, 0.0f, -1.0f), 0x0000FF00u},
        {KQColor(nan, 0.0f, nan, 1.0f), 0xFF000000u},
        {KQColor(1.0f, 1.0f, 1.0f, 1.0001f), 0xFFFFFFFFu},
    };
    // Channels beyond the range stop at 0 or 255 and never wrap into a neighbouring byte, however
    // far out they are (1e9 gives 255). NaN counts as 0.
    for (const auto& c : cases) EXPECT_EQ(c.color.ToARGB(), c.argb) << std::hex << c.argb;
    EXPECT_EQ(KQColor(0.0f, 0.0f, 0.0f, 0.5f).GetAlphaByte(), 128);
    EXPECT_EQ(KQColor(0.0f, 0.0f, 0.0f, 3.0f).GetAlphaByte(), 255);
    EXPECT_EQ(KQColor(0.0f, 0.0f, 0.0f, -3.0f).GetAlphaByte(), 0);

    // Every byte's own value and the halfway points either side of it, a few steps of
    // float either way: the byte is the nearest (ties to even), held to 0-255.
    for (int k = -1; k <= 256; ++k) {
        for (float centre : {static_cast<float>(k) / 255.0f, (static_cast<float>(k) + 0.5f) / 255.0f}) {
            float v = centre;
            // Eight steps down and then 17 values upward cover the centre and eight neighbouring
            // floats on each side, where a rounding slip would show.
            for (int step = 0; step < 8; ++step) v = std::nextafter(v, -10.0f);
            for (int step = 0; step < 17; ++step, v = std::nextafter(v, 10.0f)) {
                // nearbyint follows the current rounding mode, by default ties to even: 0.5 goes
                // to 0 and 1.5 to 2.
                const float rounded = std::nearbyint(v * 255.0f);
                const int expected = rounded <= 0.0f ? 0 : rounded >= 255.0f ? 255 : static_cast<int>(rounded);
                ASSERT_EQ(KQColor::ChannelByte(v), expected) << v;
            }
        }
    }
}

TEST(Color, TextForms) {
    std::ostringstream out;
    out << KQColor();
    EXPECT_EQ(out.str(), "0, 0, 0, 0");
    // Empties the text gathered so far; otherwise the next comparison would see both colours.
    out.str("");
    out << KQColor(0.25f, 1.0f, 0.5f, 0.125f);
    EXPECT_EQ(out.str(), "0.25, 1, 0.5, 0.125");
    // The text read has only spaces between the channels, while the text written has commas. Both
    // run red, green, blue, alpha.
    std::istringstream in("0.1 0.2 0.3 0.4");
    KQColor read;
    in >> read;
    EXPECT_EQ(read, KQColor(0.1f, 0.2f, 0.3f, 0.4f));
}

}  // namespace
