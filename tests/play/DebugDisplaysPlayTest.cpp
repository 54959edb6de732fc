// The debug displays the console turns on draw in the running game: the sample mission plays
// headless on the GL device with a pad script, its switches go through the remote console
// once the mission runs, and the picture afterwards shows each display's flat colour in its
// lower half, where the lit and textured scene has none of these exact colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ProgramRun;

constexpr std::uint32_t kWhite = 0xFFFFFFu;
constexpr std::uint32_t kRed = 0xFF0000u;
constexpr std::uint32_t kGreen = 0x00FF00u;

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixels of exactly that colour (0xRRGGBB) in the lower half of the picture.
    std::uint32_t CountBelowMiddle(std::uint32_t colour) const {
        std::uint32_t count = 0;
        for (std::uint32_t y = height / 2; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if ((static_cast<std::uint32_t>(p[0]) << 16 | p[1] << 8 | p[2]) == colour) ++count;
            }
        }
        return count;
    }
    // The pixels of that colour (0xRRGGBB) at 60 % of its strength or more, within 16 in each
    // channel (a glyph's inside is the colour times its grey), in the box [x0, x1) x [y0, y1).
    std::uint32_t CountShadeIn(std::uint32_t colour, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                               std::uint32_t y1) const {
        float want[3];
        int strongest = 0;
        for (int c = 0; c < 3; ++c) {
            want[c] = static_cast<float>((colour >> (16 - 8 * c)) & 0xFFu);
            if (want[c] > want[strongest]) strongest = c;
        }
        std::uint32_t count = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y) {
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                const float shade = static_cast<float>(p[strongest]) / want[strongest];
                bool near = shade >= 0.6f;
                for (int c = 0; c < 3; ++c) near = near && std::fabs(static_cast<float>(p[c]) - shade * want[c]) <= 16.0f;
                if (near) ++count;
            }
        }
        return count;
    }
    // The near-white pixels (every channel at least 200: a glyph's edges are blended) inside
    // the box [x0, x1) x [y0, y1).
    std::uint32_t CountWhiteIn(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::uint32_t count = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y) {
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (p[0] >= 200 && p[1] >= 200 && p[2] >= 200) ++count;
            }
        }
        return count;
    }
};

class DisplaysRun {
public:
    explicit DisplaysRun(const std::string& name) : mRun("displays-" + name) { mRun.UseSourceData(); }
    bool HasSourceData() const { return mRun.HasSourceData(); }
    const ProgramRun& Program() const { return mRun; }

    // Plays m01 with the pad script for the frames; once the mission runs the console lines
    // go in, one after the other. The exit status; the picture of the frame in `shot`.
    int Play(const std::string& script, int frames, int frame, const std::vector<std::string>& lines) {
        const std::filesystem::path shot = mRun.Root() / "shot.png";
        const std::string scriptPath = tavrin::test::SourceDir() + "/data/input/" + script;
        const pid_t pid = mRun.Start({"--headless", "--fixed-step", "--gfx", "gl", "--remote-console", "0", "--frames",
                                      std::to_string(frames), "--input-script", scriptPath, "--screenshot",
                                      std::to_string(frame) + ":" + shot.string(), "-mission",
                                      "m01_kessa_pumphouse"});
        mReplies = tavrin::test::SendLinesOnceRunning(mRun, lines);
        const int status = ProgramRun::Wait(pid, 240);
        plat::ReadPng(shot.c_str(), mShot.width, mShot.height, mShot.rgba);
        return status;
    }
    const Picture& Shot() const { return mShot; }
    const std::vector<std::string>& Replies() const { return mReplies; }

private:
    ProgramRun mRun;
    Picture mShot;
    std::vector<std::string> mReplies;
};

bool NoHeadlessGL(int status, const ProgramRun& run) {
    return status != 0 && run.StandardError().find("headless") != std::string::npos;
}

// m01_roll_peek.txt lays the player down from about frame 240: each soldier's collision
// cylinder (white) is in the picture. (The prone player's ground probes are switched on too;
// since the camera follows his look they lie out of the picture's view, so their colour is
// not counted here.)
TEST(PlayDebugDisplays, TheSoldiersCylindersDraw) {
    DisplaysRun run("soldier");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play("m01_roll_peek.txt", 380, 360, {"collisionCylinderDraw true", "drawpronepoints true"});
    if (NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    ASSERT_GT(run.Shot().width, 0u) << "the frame's picture";
    EXPECT_GT(run.Shot().CountBelowMiddle(kWhite), 500u) << "the cylinders' outlines";
}

// m01_grenade.txt throws a grenade about frame 300; the projectile's outline, a red sphere,
// is in the picture while it flies; "showProjectileOutline" says it is on.
TEST(PlayDebugDisplays, AThrownGrenadeShowsItsOutline) {
    DisplaysRun run("projectile");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play("m01_grenade.txt", 360, 340, {"showProjectileOutline"});
    if (NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    ASSERT_EQ(run.Replies(), std::vector<std::string>{"Showing outline of projectiles"});
    ASSERT_GT(run.Shot().width, 0u) << "the frame's picture";
    EXPECT_GT(run.Shot().CountBelowMiddle(kRed), 10u) << "the grenade's outline";
    EXPECT_EQ(run.Shot().CountBelowMiddle(kWhite), 0u) << "no cylinders without their switch";
}

// The console's "coordinates" writes the player's place and look as a line of debug text each
// frame: white, from (50, 30) at the top left of the picture, where the night sky above the
// yard has nothing near white of that many pixels (the run without the switch shows it).
TEST(PlayDebugDisplays, TheCoordinatesShowAsDebugTextAtTheTopLeft) {
    std::uint32_t white[2] = {0, 0};
    for (int on = 0; on < 2; ++on) {
        DisplaysRun run(on ? "coordinates" : "no-coordinates");
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const int status = run.Play("m01_kill.txt", 140, 120, on ? std::vector<std::string>{"coordinates"}
                                                                  : std::vector<std::string>{});
        if (NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
        ASSERT_EQ(status, 0) << run.Program().StandardError();
        ASSERT_GT(run.Shot().width, 0u) << "the frame's picture";
        white[on] = run.Shot().CountWhiteIn(48, 28, 320, 46);
    }
    EXPECT_LT(white[0], 20u) << "the sky alone";
    EXPECT_GT(white[1], white[0] + 60u) << "the line of text";
}

// "names 100" labels the soldiers before the camera in the names overlay's green,
// "ShowCollisionData" writes the rows of what the surface under the reticule stops, its name
// and the range in yellow right of the screen's centre, and "icu" the viewer's visibility in
// red at the top, right of the middle. m01_walk_fire.txt has the squad mate
// and the militia in view at frame 120; the night scene has neither colour. (A run for each:
// neither line answers, so a second line would wait out the first's answer.)
TEST(PlayDebugDisplays, TheNamesOverlayAndTheCollisionRowsWrite) {
    const struct {
        const char* name;
        const char* line;
        std::uint32_t colour;
        float box[4];  // left, top, right, bottom as fractions of the picture
        std::uint32_t minimum;
    } cases[] = {
        {"names", "names 100", 0x00FF80u, {0.0f, 0.0f, 1.0f, 1.0f}, 40u},
        {"collision", "ShowCollisionData", 0xFFD611u, {0.5f, 0.375f, 0.75f, 0.625f}, 20u},
        // The red of the visibility line as the night's font draws it.
        {"visibility", "icu", 0xE02428u, {0.5f, 0.0f, 0.75f, 0.1f}, 40u},
    };
    for (const auto& c : cases) {
        DisplaysRun run(c.name);
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const int status = run.Play("m01_walk_fire.txt", 140, 120, {c.line});
        if (NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
        ASSERT_EQ(status, 0) << run.Program().StandardError();
        const Picture& shot = run.Shot();
        ASSERT_GT(shot.width, 0u) << "the frame's picture";
        const auto at = [](std::uint32_t size, float f) { return static_cast<std::uint32_t>(static_cast<float>(size) * f); };
        EXPECT_GT(shot.CountShadeIn(c.colour, at(shot.width, c.box[0]), at(shot.height, c.box[1]),
                                    at(shot.width, c.box[2]), at(shot.height, c.box[3])),
                  c.minimum)
            << c.name;
    }
}

// "ShowCameraDebugModel" puts the translucent blue sphere (radius 0.15 m) round the player's
// camera: with the near plane inside it the whole view seen through it turns blue, where the
// night scene without it is dark.
TEST(PlayDebugDisplays, TheCameraDebugModelTintsTheViewBlue) {
    DisplaysRun run("camera-model");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play("m01_walk_fire.txt", 140, 120, {"nearClip 0.05", "ShowCameraDebugModel"});
    if (NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    const Picture& shot = run.Shot();
    ASSERT_GT(shot.width, 0u) << "the frame's picture";
    std::uint32_t blue = 0;
    for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
        if (shot.rgba[i + 2] >= 110 && shot.rgba[i + 2] > shot.rgba[i] + 60) ++blue;
    }
    EXPECT_GT(blue, shot.width * shot.height * 3 / 4);
}

// A display's switch, turned on once the mission runs, and its flat colour in the picture:
// the pad script's view, the frame and how many pixels of the colour it must show at least.
struct ShownDisplay {
    const char* name;
    const char* script;
    int frame;
    const char* line;
    const char* reply;
    std::uint32_t colour;
    std::uint32_t minimum;
};

void PrintTo(const ShownDisplay& shown, std::ostream* out) { *out << shown.name; }

class PlayDebugDisplay : public testing::TestWithParam<ShownDisplay> {};

TEST_P(PlayDebugDisplay, DrawsInThePicture) {
    const ShownDisplay& shown = GetParam();
    DisplaysRun run(shown.name);
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play(shown.script, shown.frame + 20, shown.frame, {shown.line});
    if (NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    ASSERT_EQ(run.Replies(), std::vector<std::string>{shown.reply});
    ASSERT_GT(run.Shot().width, 0u) << "the frame's picture";
    EXPECT_GT(run.Shot().CountBelowMiddle(shown.colour), shown.minimum);
}

// m01_gunner.txt mans the pump's mounted gun from about frame 200 and aims it east, over the
// yard's edge: its aiming ray hits nothing and its red line runs from the muzzle to where the
// ray leaves the world (a ray that hits nothing drew no line before). m01_look_truck.txt turns
// the player to face the pump truck: its bounding sphere is a green wire sphere.
INSTANTIATE_TEST_SUITE_P(
    SampleMission, PlayDebugDisplay,
    testing::Values(ShownDisplay{"gun", "m01_gunner.txt", 300, "showFixedGunAiming", "Showing fixed gun aiming lines",
                                 kRed, 60u},
                    ShownDisplay{"truck", "m01_look_truck.txt", 240, "showVehicleBoundingSpheres",
                                 "Showing vehicle bounding spheres", kGreen, 300u}),
    [](const testing::TestParamInfo<ShownDisplay>& info) { return std::string(info.param.name); });

}  // namespace
