// The visual effects as the running game draws them on m01 (headless, on the GL device): each
// effect's frame against the same frame of a run without it (the pad script without its
// trigger, or the rain switched off through the remote console), differing where the effect
// shows; and the console's fade to black and command-map behaviour switch through the remote
// console.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ProgramRun;

struct Rect {
    std::uint32_t left, top, right, bottom;
};

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    const std::uint8_t* At(std::uint32_t x, std::uint32_t y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    // Pixels of the rectangle where the two pictures' channels differ by more than `by`.
    std::uint32_t CountDiffering(const Picture& other, const Rect& r, int by = 24) const {
        std::uint32_t count = 0;
        for (std::uint32_t y = r.top; y < r.bottom && y < height && y < other.height; ++y) {
            for (std::uint32_t x = r.left; x < r.right && x < width && x < other.width; ++x) {
                const std::uint8_t* a = At(x, y);
                const std::uint8_t* b = other.At(x, y);
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(a[c] - b[c]) > by) {
                        ++count;
                        break;
                    }
                }
            }
        }
        return count;
    }
    // Pixels where this picture is darker than the other in every channel by more than `by`.
    std::uint32_t CountDarker(const Picture& other, const Rect& r, int by) const {
        std::uint32_t count = 0;
        for (std::uint32_t y = r.top; y < r.bottom && y < height; ++y) {
            for (std::uint32_t x = r.left; x < r.right && x < width; ++x) {
                const std::uint8_t* a = At(x, y);
                const std::uint8_t* b = other.At(x, y);
                if (b[0] - a[0] > by && b[1] - a[1] > by && b[2] - a[2] > by) ++count;
            }
        }
        return count;
    }
    // Pixels whose green stands above red and blue by more than `by`.
    std::uint32_t CountGreen(int by) const {
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i + 3 < rgba.size(); i += 4) {
            if (rgba[i + 1] - rgba[i] > by && rgba[i + 1] - rgba[i + 2] > by) ++count;
        }
        return count;
    }
    // Pixels with every channel at most `level`.
    std::uint32_t CountDark(int level) const {
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i + 3 < rgba.size(); i += 4) {
            if (rgba[i] <= level && rgba[i + 1] <= level && rgba[i + 2] <= level) ++count;
        }
        return count;
    }
};

constexpr Rect kWholeScreen{0, 0, 640, 480};

class ShotRun {
public:
    explicit ShotRun(const std::string& name) : mRun("screenfx-" + name) { mRun.UseSourceData(); }
    bool HasSourceData() const { return mRun.HasSourceData(); }
    const ProgramRun& Program() const { return mRun; }

    // The pad script of data/input/ without the lines that press or release `button`, as a
    // file of this run.
    std::string WithoutButton(const std::string& script, const std::string& button) {
        std::ifstream in(tavrin::test::SourceDir() + "/data/input/" + script);
        const std::filesystem::path out = mRun.Root() / ("no-" + button + "-" + script);
        std::filesystem::create_directories(mRun.Root());
        std::ofstream file(out);
        for (std::string line; std::getline(in, line);) {
            if (line.find("press " + button) != std::string::npos || line.find("release " + button) != std::string::npos)
                continue;
            file << line << "\n";
        }
        return out.string();
    }

    // Plays m01 for the frames with the pad script (a name in data/input/, a path, or none)
    // and a picture of the frame; once the mission runs the console lines go in through the
    // remote console. The exit status.
    int Play(const std::string& script, int frames, int frame, const std::vector<std::string>& lines = {}) {
        const std::filesystem::path shot = mRun.Root() / "shot.png";
        std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "gl", "--frames", std::to_string(frames),
                                         "--trace", (mRun.Root() / "trace.jsonl").string(), "--screenshot",
                                         std::to_string(frame) + ":" + shot.string()};
        if (!script.empty()) {
            args.push_back("--input-script");
            args.push_back(script.find('/') == std::string::npos ? tavrin::test::SourceDir() + "/data/input/" + script
                                                                 : script);
        }
        if (!lines.empty()) {
            args.push_back("--remote-console");
            args.push_back("0");
        }
        args.push_back("-mission");
        args.push_back("m01_kessa_pumphouse");
        const pid_t pid = mRun.Start(args);
        if (!lines.empty()) {
            const int port = tavrin::test::RemoteConsolePort(mRun);
            if (port > 0) mReplies = tavrin::test::SendLinesOnceRunning(mRun, static_cast<std::uint16_t>(port), lines);
        }
        const int status = ProgramRun::Wait(pid, 240);
        plat::ReadPng(shot.c_str(), mShot.width, mShot.height, mShot.rgba);
        return status;
    }
    const Picture& Shot() const { return mShot; }
    const std::vector<std::string>& Replies() const { return mReplies; }
    // The frame of the first trace line of that message; -1 when none.
    int FrameOf(const std::string& message) const {
        std::ifstream in(mRun.Root() / "trace.jsonl");
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("msg") && j["msg"] == message) return j["f"].get<int>();
        }
        return -1;
    }
    // The last effects line's counts of a kind ("holes", "flashes"), as its JSON.
    nlohmann::json LastEffects(const std::string& kind) const {
        std::ifstream in(mRun.Root() / "trace.jsonl");
        nlohmann::json found;
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("obj") && j["obj"] == "effects" && j.contains(kind)) found = j[kind];
        }
        return found;
    }

private:
    ProgramRun mRun;
    Picture mShot;
    std::vector<std::string> mReplies;
};

bool NoHeadlessGL(int status, const ProgramRun& run) {
    return status != 0 && run.StandardError().find("headless") != std::string::npos;
}

#define PLAY_OR_SKIP(run, status)                                                                          \
    do {                                                                                                   \
        if (NoHeadlessGL(status, (run).Program())) GTEST_SKIP() << "no headless GL";                      \
        ASSERT_EQ(status, 0) << (run).Program().StandardError();                                           \
        ASSERT_EQ((run).Shot().width, 640u) << "the frame's picture";                                     \
    } while (0)

// The effect's frame and the same frame without its trigger.
struct Pair {
    ShotRun with;
    ShotRun without;
};

// m01_walk_fire.txt's burst from frame 140: two frames on, the flash at the muzzle below the
// soldier's head and its light on the ground round it.
TEST(PlayScreenEffects, TheBurstShowsItsMuzzleFlashes) {
    Pair runs{ShotRun("flash"), ShotRun("flash-none")};
    if (!runs.with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    int status = runs.with.Play("m01_walk_fire.txt", 190, 142);
    PLAY_OR_SKIP(runs.with, status);
    status = runs.without.Play(runs.without.WithoutButton("m01_walk_fire.txt", "rt"), 190, 142);
    PLAY_OR_SKIP(runs.without, status);
    EXPECT_GT(runs.with.LastEffects("flashes")["made"].get<int>(), 0);
    EXPECT_GT(runs.with.Shot().CountDiffering(runs.without.Shot(), Rect{120, 240, 520, 480}), 2000u);
}

// m01_wall_shots.txt's three rounds hit the low wall's face at about (10.35, 4.97, 0.77); once
// their dust has settled the holes show there as a dark spot on the bricks.
TEST(PlayScreenEffects, TheShotsLeaveHolesInTheWall) {
    Pair runs{ShotRun("holes"), ShotRun("holes-none")};
    if (!runs.with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    int status = runs.with.Play("m01_wall_shots.txt", 570, 560);
    PLAY_OR_SKIP(runs.with, status);
    status = runs.without.Play(runs.without.WithoutButton("m01_wall_shots.txt", "rt"), 570, 560);
    PLAY_OR_SKIP(runs.without, status);
    const nlohmann::json holes = runs.with.LastEffects("holes");
    EXPECT_EQ(holes["live"].get<int>(), 3) << holes.dump();
    EXPECT_EQ(holes["drawn"].get<int>(), 3) << holes.dump();
    EXPECT_EQ(runs.without.LastEffects("holes")["live"].get<int>(), 0);
    EXPECT_GE(runs.with.Shot().CountDarker(runs.without.Shot(), Rect{290, 235, 325, 275}, 10), 3u);
}

// m01_grenade.txt's grenade goes off at about frame 411: its flash lights up the view.
TEST(PlayScreenEffects, TheGrenadesBlastLightsTheView) {
    Pair runs{ShotRun("blast"), ShotRun("blast-none")};
    if (!runs.with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    int status = runs.with.Play("m01_grenade.txt", 440, 430);
    PLAY_OR_SKIP(runs.with, status);
    status = runs.without.Play(runs.without.WithoutButton("m01_grenade.txt", "rt"), 440, 430);
    PLAY_OR_SKIP(runs.without, status);
    const int blast = runs.with.FrameOf("kMsgID_DisplaySceneExplosionEffect");
    ASSERT_GT(blast, 0);
    ASSERT_LT(blast, 430);
    EXPECT_EQ(runs.without.FrameOf("kMsgID_DisplaySceneExplosionEffect"), -1);
    EXPECT_GT(runs.with.Shot().CountDiffering(runs.without.Shot(), kWholeScreen), 20000u);
}

// m01 sets rain (weather 0.3: level 0); with "raindrops" 0 the streaks are gone.
TEST(PlayScreenEffects, TheRainThatM01SetsFalls) {
    Pair runs{ShotRun("rain"), ShotRun("rain-none")};
    if (!runs.with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    int status = runs.with.Play("", 200, 190, {"raindrops"});
    PLAY_OR_SKIP(runs.with, status);
    status = runs.without.Play("", 200, 190, {"raindrops 0", "rainsplashes 0"});
    PLAY_OR_SKIP(runs.without, status);
    ASSERT_FALSE(runs.with.Replies().empty());
    EXPECT_NE(runs.with.Replies()[0].find("100"), std::string::npos) << "level 0's drops: " << runs.with.Replies()[0];
    EXPECT_GT(runs.with.Shot().CountDiffering(runs.without.Shot(), Rect{0, 0, 640, 240}, 12), 300u);
}

// m01_night_vision.txt's tap at frame 60: by frame 180 the view has faded out, taken the
// night-vision grade and faded back, green and grained.
TEST(PlayScreenEffects, NightVisionTurnsTheViewGreenWithItsGrain) {
    Pair runs{ShotRun("vision"), ShotRun("vision-none")};
    if (!runs.with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    int status = runs.with.Play("m01_night_vision.txt", 190, 180);
    PLAY_OR_SKIP(runs.with, status);
    status = runs.without.Play(runs.without.WithoutButton("m01_night_vision.txt", "x"), 190, 180);
    PLAY_OR_SKIP(runs.without, status);
    EXPECT_GT(runs.with.Shot().CountGreen(20), 640u * 480u / 2) << "most of the view is green";
    EXPECT_LT(runs.without.Shot().CountGreen(20), 640u * 480u / 10);
    // The grain: neighbours along a row differ in the night sky, where the plain view is smooth.
    std::uint32_t steps = 0;
    for (std::uint32_t x = 1; x < 640; ++x) {
        const int a = runs.with.Shot().At(x, 40)[1], b = runs.with.Shot().At(x - 1, 40)[1];
        if (std::abs(a - b) >= 4) ++steps;
    }
    EXPECT_GT(steps, 60u);
}

// "fadeToBlack" fades the view to black over a second and holds it.
TEST(PlayScreenEffects, TheConsolesFadeToBlackBlacksTheViewASecondLater) {
    ShotRun run("fade");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play("", 400, 390, {"fadeToBlack"});
    PLAY_OR_SKIP(run, status);
    const int faded = run.FrameOf("kMsgID_TriggerOverlay");
    ASSERT_GT(faded, 0) << "the overlay message";
    ASSERT_LE(faded + 60, 390) << "the line came too late for the picture";
    EXPECT_GT(run.Shot().CountDark(2), 640u * 480u * 99 / 100);
}

// "cmbehavior" switches the command map's behaviour labels and answers the new value.
TEST(PlayScreenEffects, TheCommandMapsBehaviourSwitchAnswersItsValue) {
    ShotRun run("cmbehavior");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play("", 120, 100, {"cmbehavior", "cmbehavior"});
    PLAY_OR_SKIP(run, status);
    EXPECT_EQ(run.Replies(), (std::vector<std::string>{"1", "0"}));
}

}  // namespace
