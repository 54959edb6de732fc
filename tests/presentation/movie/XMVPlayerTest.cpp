// The movie player on the headless GL renderer: the rectangle from the movie's size, the
// frames counted and drawn into the back buffer, the end of playback with the last frame
// still drawable, and the movies it refuses at Open leaving it closed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/clock/KQClockMgr.h"
#include "platform/gfx/GfxTypes.h"
#include "presentation/movie/XMVPlayer.h"
#include "support/HeadlessImageTest.h"
#include "support/TestDrives.h"

namespace {

// Plays a short logo movie through an XMVPlayer and checks the player's counters and the pixels it
// leaves in the back buffer. SetUp hands Now to KQClockMgr as its tick source, so gNow is the
// movie's clock and moves only when a test adds to it. The logo's bytes are written to the test's
// d: drive, whole or altered, and opened from there by game path. A test then steps gNow, calls
// DecodeFrame, and reads the result through DrawnFrame and At. gNow outlives a single test, which
// is why SetUp sets it again.
std::uint32_t gNow = 0;
std::uint32_t Now() { return gNow; }

class XMVPlayerTest : public tavrin::test::HeadlessRendererTest {
protected:
    void SetUp() override {
        HeadlessRendererTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before anything relies on the renderer.
        if (IsSkipped() || HasFatalFailure()) return;
        previousTicks = KQClockMgr::SetTickSource(&Now);
        gNow = 5000;
        // The bytes stay in logo because the other tests build their damaged, cut and altered
        // movies from them.
        logo = Read(source + "/data/video/logopellam.xmv");
        ASSERT_FALSE(logo.empty());
        ASSERT_TRUE(tavrin::test::WriteHostFile('d', "video/logopellam.xmv", logo));
    }
    void TearDown() override {
        // TearDown also runs when SetUp returned early. previousTicks is still null then, and
        // there is no tick source to put back.
        if (previousTicks) KQClockMgr::SetTickSource(previousTicks);
        HeadlessRendererTest::TearDown();
    }

    // Clears the back buffer to black, draws the player and reads the frame.
    std::vector<std::uint8_t> DrawnFrame(XMVPlayer& player) {
        // Black makes undrawn pixels read as 0 in At, which drops the alpha byte.
        EXPECT_EQ(device->Clear(plat::kClearTarget, 0xFF000000u, 1.0f, 0), plat::kGfxOk);
        player.Draw();
        return Frame();
    }
    // The colour at 640 x 480 screen pixel (x, y).
    std::uint32_t At(const std::vector<std::uint8_t>& frame, std::uint32_t x, std::uint32_t y) const {
        // Multiplying before dividing keeps the integer scaling exact. In a 1280 x 960 frame,
        // (320, 240) becomes row 480, column 640, so the byte offset is (480 * 1280 + 640) * 4 =
        // 2460160.
        const std::size_t at = (static_cast<std::size_t>(y * height / 480) * width + x * width / 640) * 4;
        return static_cast<std::uint32_t>(frame[at]) << 16 | static_cast<std::uint32_t>(frame[at + 1]) << 8 | frame[at + 2];
    }
    // Limits rather than one exact colour: red above 176, green and blue below 48, so small
    // differences in the decoded colour still pass.
    static bool IsLogoRed(std::uint32_t rgb) {
        return (rgb >> 16) > 0xB0 && ((rgb >> 8) & 0xFF) < 0x30 && (rgb & 0xFF) < 0x30;
    }

    KQTickSource previousTicks = nullptr;
    std::string logo;
};

TEST_F(XMVPlayerTest, DrawsEachFrameCentredAtTheMoviesSizeUntilTheEnd) {
    XMVPlayer player;
    ASSERT_TRUE(player.Open("d:\\video\\logopellam.xmv", false));
    EXPECT_TRUE(player.IsOpen());
    EXPECT_TRUE(player.IsPlaying());
    // A 320 x 240 movie centred on 640 x 480: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120.
    // Right and bottom are left and top plus the size.
    EXPECT_EQ(player.GetLeft(), 160);
    EXPECT_EQ(player.GetTop(), 120);
    EXPECT_EQ(player.GetRight(), 480);
    EXPECT_EQ(player.GetBottom(), 360);
    EXPECT_EQ(player.GetCurrentFrame(), -1);

    // Nothing before the first frame.
    std::vector<std::uint8_t> frame = DrawnFrame(player);
    EXPECT_FALSE(player.HasFrame());
    EXPECT_EQ(At(frame, 320, 240), 0u);

    // The clock has not moved since Open, so frame 0 is due at once.
    player.DecodeFrame();
    EXPECT_TRUE(player.HasFrame());
    EXPECT_EQ(player.GetCurrentFrame(), 0);
    EXPECT_EQ(player.GetFramesSinceDraw(), 1u);
    player.DecodeFrame();  // frame 1 is not due yet
    EXPECT_EQ(player.GetFramesSinceDraw(), 1u);
    frame = DrawnFrame(player);
    // Drawing sets the count back to 0; decoding alone raises it.
    EXPECT_EQ(player.GetFramesSinceDraw(), 0u);
    // Points two or three pixels inside the rectangle's edges, and its centre. The next loop takes
    // points three pixels outside each edge, so a shift or a wrong size of a few pixels shows.
    for (auto [x, y] : {std::pair{162u, 122u}, {320u, 240u}, {477u, 357u}}) EXPECT_TRUE(IsLogoRed(At(frame, x, y))) << x;
    for (auto [x, y] : {std::pair{157u, 240u}, {320u, 117u}, {483u, 240u}, {320u, 363u}, {5u, 5u}})
        EXPECT_EQ(At(frame, x, y), 0u) << x << "," << y;

    // Two game frames a movie frame, to the end of the second.
    int decoded = 1;
    // The limit of 200 steps, 3400 ms, makes a movie that does not end fail the check below
    // instead of hanging the test.
    for (int step = 0; step < 200 && player.IsPlaying(); ++step) {
        gNow += 17;
        const std::int32_t before = player.GetCurrentFrame();
        player.DecodeFrame();
        // Adds one per change of frame, however far the number jumps. A skipped frame would
        // therefore leave the total below 30 even if the last frame is still 29.
        decoded += player.GetCurrentFrame() != before;
    }
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.IsOpen());
    EXPECT_EQ(decoded, 30);
    EXPECT_EQ(player.GetCurrentFrame(), 29);
    frame = DrawnFrame(player);
    EXPECT_TRUE(IsLogoRed(At(frame, 320, 240)));

    player.Close();
    EXPECT_FALSE(player.IsOpen());
    EXPECT_EQ(player.GetCurrentFrame(), -1);
    // Reopened, the textures are used again.
    ASSERT_TRUE(player.Open("d:\\video\\logopellam.xmv", true));
    player.DecodeFrame();
    EXPECT_TRUE(IsLogoRed(At(DrawnFrame(player), 320, 240)));
}

TEST_F(XMVPlayerTest, ADamagedMovieEndsPlaybackWithItsLastFrameDrawable) {
    std::string damaged = logo;
    // The first half stays intact, so Open and the early frames work. After that one byte in five
    // is overwritten with a value that varies with its position.
    for (std::size_t i = damaged.size() / 2; i < damaged.size(); i += 5) damaged[i] = static_cast<char>(0x5A ^ i);
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "video/damaged.xmv", damaged));
    XMVPlayer player;
    ASSERT_TRUE(player.Open("d:\\video\\damaged.xmv", false));
    for (int step = 0; step < 200 && player.IsPlaying(); ++step) {
        gNow += 17;
        player.DecodeFrame();
    }
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.HasFrame());
    // Which frame is the last good one is left open; at least frame 0 must have been decoded.
    EXPECT_GE(player.GetCurrentFrame(), 0);
    EXPECT_TRUE(IsLogoRed(At(DrawnFrame(player), 320, 240)));
}

TEST_F(XMVPlayerTest, AMovieItCannotPlayLeavesItClosed) {
    std::string wide = logo;
    // Looks for the first place where the width is stored. The last two bytes of the pattern, 01
    // 40, are 320 with the high byte first, and 10 00 is 4096. If the pattern were not found, the
    // file would stay playable and the refusal below would fail.
    for (std::size_t i = 0; i + 3 < wide.size(); ++i) {
        if (static_cast<std::uint8_t>(wide[i]) == 0xB0 && static_cast<std::uint8_t>(wide[i + 1]) == 0x82 &&
            static_cast<std::uint8_t>(wide[i + 2]) == 0x01 && static_cast<std::uint8_t>(wide[i + 3]) == 0x40) {
            wide[i + 2] = 0x10;  // 4096 wide
            wide[i + 3] = 0x00;
            break;
        }
    }
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "video/cut.xmv", logo.substr(0, 3000)));
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "video/text.xmv", std::string(9000, 't')));
    ASSERT_TRUE(tavrin::test::WriteHostFile('d', "video/wide.xmv", wide));
    for (const char* path : {"d:\\video\\missing.xmv", "d:\\video\\cut.xmv", "d:\\video\\text.xmv",
                             "d:\\video\\wide.xmv"}) {
        // A new player for each path, so no state carries over from the movie before.
        XMVPlayer player;
        EXPECT_FALSE(player.Open(path, false)) << path;
        EXPECT_FALSE(player.IsOpen()) << path;
        EXPECT_FALSE(player.IsPlaying()) << path;
        // Decoding on a closed player must change nothing: no frame appears and the number stays
        // -1.
        player.DecodeFrame();
        EXPECT_FALSE(player.HasFrame()) << path;
        EXPECT_EQ(player.GetCurrentFrame(), -1) << path;
    }
}

}  // namespace
