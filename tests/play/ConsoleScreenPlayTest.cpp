// The console screen in the running game: the debug keyboard of a pad script opens it with
// the backquote and types two commands, each with Enter, which run in the engine console
// (the soldier moved, the near plane's line in the screen's bottom row); Back closes it and
// the soldier walks on with the pad.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Rect;
using tavrin::test::ShotRun;

struct Traced {
    std::vector<nlohmann::json> lines;
    // The lines of a message, in order.
    std::vector<nlohmann::json> Messages(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& j : lines)
            if (j.contains("msg") && j["msg"] == name) found.push_back(j);
        return found;
    }
    // The soldier's position at the first trace line at or after the game time.
    bool PlayerAt(float seconds, float& x, float& y) const {
        for (const auto& j : lines) {
            if (!j.contains("name") || j["name"] != tavrin::test::m01::kPlayer || !j.contains("pos")) continue;
            if (j["t"].get<float>() < seconds) continue;
            x = j["pos"][0].get<float>();
            y = j["pos"][1].get<float>();
            return true;
        }
        return false;
    }
};

Traced ReadTrace(const std::filesystem::path& path) {
    Traced traced;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) traced.lines.push_back(std::move(j));
    }
    return traced;
}

TEST(PlayConsoleScreen, TheTypedCommandRunsShowsInTheRowsAndBackClosesTheScreen) {
    ShotRun run("console-screen");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.TurnAIOffAtLoad();
    const int status = run.Play("m01_console.txt", 600, 320);
    SHOT_OR_SKIP(run, status);
    const Traced trace = ReadTrace(run.Program().Root() / "trace.jsonl");

    // The backquote asks the root, which opens the screen; Back asks again and it closes.
    const auto toggles = trace.Messages("kMsgID_ToggleConsoleDisplay");
    ASSERT_GE(toggles.size(), 2u) << run.Program().StandardError();
    bool opened = false, closed = false;
    for (const auto& j : trace.Messages("kMsgID_OpenScreen")) opened = opened || j.dump().find("\"CONSOLE\"") != std::string::npos;
    for (const auto& j : trace.Messages("kMsgID_CloseScreen")) closed = closed || j.dump().find("\"CONSOLE\"") != std::string::npos;
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);

    // The typed lines went to the engine console and ran there: the first put the soldier
    // at (3.9, 5.45) while the screen showed.
    const auto commands = trace.Messages("kMsgID_ConsoleCommand");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0]["p"][0], "teleport 3.9 5.45");
    EXPECT_EQ(commands[1]["p"][0], "nearClip 0.3");
    float x = 0, y = 0;
    ASSERT_TRUE(trace.PlayerAt(5.5f, x, y));
    EXPECT_NEAR(x, 3.9f, 0.05f);
    EXPECT_NEAR(y, 5.45f, 0.05f);

    // While it shows, the bottom row (LINE8: 8, 184, 624 x 20) holds the command's output
    // in light text on the screen's dark backdrop.
    EXPECT_GT(run.Shot().CountBright(150, Rect{8, 184, 632, 204}), 40u);
    // The game goes on: the stick after the screen closed walks the soldier.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(trace.PlayerAt(6.9f, x0, y0));
    ASSERT_TRUE(trace.PlayerAt(9.0f, x1, y1));
    EXPECT_GT(std::hypot(x1 - x0, y1 - y0), 1.0f);
}

}  // namespace
