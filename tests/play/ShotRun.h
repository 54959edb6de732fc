// A picture run of the play tests: the program plays m01 headless on the GL device with a pad
// script (or console lines through the remote console) and keeps one frame's picture, which
// the tests count pixels of, and the trace of the run.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace tavrin::test {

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
    // Pixels of the rectangle whose red is above `level` and above blue by more than `by`: warm
    // light, fire and smoke against the night's blue sky and dark grass.
    std::uint32_t CountWarm(const Rect& r, int level, int by) const {
        std::uint32_t count = 0;
        for (std::uint32_t y = r.top; y < r.bottom && y < height; ++y) {
            for (std::uint32_t x = r.left; x < r.right && x < width; ++x) {
                const std::uint8_t* a = At(x, y);
                if (a[0] > level && a[0] - a[2] > by) ++count;
            }
        }
        return count;
    }
    // Pixels of another colour than the top left one's: none in a picture of one colour.
    std::uint32_t CountUnlikeTheCorner() const {
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i + 3 < rgba.size(); i += 4) {
            if (rgba[i] != rgba[0] || rgba[i + 1] != rgba[1] || rgba[i + 2] != rgba[2]) ++count;
        }
        return count;
    }
    // Pixels of the rectangle (the whole picture without one) with every channel above
    // `level`: light against the dark.
    std::uint32_t CountBright(int level, const Rect& r = Rect{0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}) const {
        std::uint32_t count = 0;
        for (std::uint32_t y = r.top; y < r.bottom && y < height; ++y) {
            for (std::uint32_t x = r.left; x < r.right && x < width; ++x) {
                const std::uint8_t* a = At(x, y);
                if (a[0] > level && a[1] > level && a[2] > level) ++count;
            }
        }
        return count;
    }
    // Pixels of pure white.
    std::uint32_t CountWhite() const {
        std::uint32_t count = 0;
        for (std::uint32_t i = 0; i + 3 < rgba.size(); i += 4) {
            if (rgba[i] == 255 && rgba[i + 1] == 255 && rgba[i + 2] == 255) ++count;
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

class ShotRun {
public:
    explicit ShotRun(const std::string& name) : mRun("screenfx-" + name) { mRun.UseSourceData(); }
    bool HasSourceData() const { return mRun.HasSourceData(); }
    const ProgramRun& Program() const { return mRun; }
    // The AI off from the mission's first frame: "toggleAI" run as its load completes, and
    // the further lines given after it.
    void TurnAIOffAtLoad(const std::vector<std::string>& more = {}) {
        std::vector<std::string> lines = {"toggleAI"};
        lines.insert(lines.end(), more.begin(), more.end());
        mRun.UseSourceDataWithLoadLines(lines);
    }
    // Console lines run as the mission's load completes, the AI left as it is.
    void AtLoad(const std::vector<std::string>& lines) { mRun.UseSourceDataWithLoadLines(lines); }
    // The run draws in a window of the display (DISPLAY) instead of off screen.
    void DrawInAWindow() { mInAWindow = true; }
    // The mission played in place of m01 (one of its test copies).
    void UseMission(const std::string& mission) { mMission = mission; }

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

    // Plays m01 (or the mission given to UseMission) for the frames with the pad script (a name in data/input/, a path, or none)
    // and a picture of the frame; once the mission runs the console lines go in through the
    // remote console. The exit status.
    int Play(const std::string& script, int frames, int frame, const std::vector<std::string>& lines = {}) {
        return PlayLaunch(script, frames, frame, {"-mission", mMission}, lines);
    }
    // The same with the launch options given (another mission, none, "-server", ...); the host
    // options `host` go before them.
    int PlayLaunch(const std::string& script, int frames, int frame, const std::vector<std::string>& launch,
                   const std::vector<std::string>& lines = {}, const std::vector<std::string>& host = {}) {
        const std::filesystem::path shot = mRun.Root() / "shot.png";
        std::vector<std::string> args = {"--fixed-step", "--gfx", "gl", "--frames", std::to_string(frames),
                                         "--trace", (mRun.Root() / "trace.jsonl").string(), "--screenshot",
                                         std::to_string(frame) + ":" + shot.string()};
        if (!mInAWindow) args.insert(args.begin(), "--headless");
        args.insert(args.end(), host.begin(), host.end());
        if (!script.empty()) {
            args.push_back("--input-script");
            args.push_back(script.find('/') == std::string::npos ? tavrin::test::SourceDir() + "/data/input/" + script
                                                                 : script);
        }
        if (!lines.empty()) {
            args.push_back("--remote-console");
            args.push_back("0");
        }
        args.insert(args.end(), launch.begin(), launch.end());
        const pid_t pid = mRun.Start(args);
        if (!lines.empty()) mReplies = tavrin::test::SendLinesOnceRunning(mRun, lines);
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
    std::string mMission = "m01_kessa_pumphouse";
    bool mInAWindow = false;
    Picture mShot;
    std::vector<std::string> mReplies;
};

inline bool NoHeadlessGL(int status, const ProgramRun& run) {
    return status != 0 && run.StandardError().find("headless") != std::string::npos;
}

#define SHOT_OR_SKIP(run, status)                                                                          \
    do {                                                                                                   \
        if (tavrin::test::NoHeadlessGL(status, (run).Program())) GTEST_SKIP() << "no headless GL";        \
        ASSERT_EQ(status, 0) << (run).Program().StandardError();                                           \
        ASSERT_EQ((run).Shot().width, 640u) << "the frame's picture";                                     \
    } while (0)

// The effect's frame and the same frame without its trigger.
struct Pair {
    ShotRun with;
    ShotRun without;
};

// Plays both runs of the pair to the frame: `with` on the pad script, `without` on the same
// script without the lines that press or release the trigger's button; the AI is off in
// both, so that only the player's own shots make what they compare.
#define PLAY_PAIR_OR_SKIP(runs, script, button, frames, frame)                                            \
    do {                                                                                                   \
        if (!(runs).with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";                 \
        (runs).with.TurnAIOffAtLoad();                                                                     \
        (runs).without.TurnAIOffAtLoad();                                                                  \
        int pairStatus = (runs).with.Play(script, frames, frame);                                          \
        SHOT_OR_SKIP((runs).with, pairStatus);                                                             \
        pairStatus = (runs).without.Play((runs).without.WithoutButton(script, button), frames, frame);     \
        SHOT_OR_SKIP((runs).without, pairStatus);                                                          \
    } while (0)

}  // namespace tavrin::test
