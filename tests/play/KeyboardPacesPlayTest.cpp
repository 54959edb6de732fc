// The window's movement keys as the player's paces: the stick values the keyboard pad gives
// for W, Shift+W and Ctrl+W walk, run and shuffle the sample mission's soldier.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/input/KeyboardPad.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

// The metres the soldier covers between two game times (the trace's "t", seconds).
float Covered(const std::vector<Json>& soldier, float from, float to) {
    const Json* start = nullptr;
    const Json* end = nullptr;
    for (const Json& line : soldier) {
        const float t = line["t"].get<float>();
        if (!start && t >= from) start = &line;
        if (t <= to) end = &line;
    }
    if (!start || !end) return -1.0f;
    return std::hypot((*end)["pos"][0].get<float>() - (*start)["pos"][0].get<float>(),
                      (*end)["pos"][1].get<float>() - (*start)["pos"][1].get<float>());
}

// m01_paces.txt: a quarter turn to the south, then two seconds at each of the keyboard's
// paces. He starts east of the insertion zone with the AI off, as in the walk-back test.
TEST(PlayKeyboard, TheMovementKeysWalkAndRunTheSoldier) {
    PlayRun run("paces");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // The script holds the stick at the keyboard pad's own values.
    std::ifstream script(tavrin::test::SourceDir() + "/data/input/m01_paces.txt");
    const std::string text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
    for (const int value : {plat::kWalkStick, plat::kRunStick, plat::kShuffleStick})
        EXPECT_NE(text.find("ly " + std::to_string(value) + " "), std::string::npos) << value;

    ASSERT_EQ(run.PlayWithLoadLines(tavrin::test::m01::kMission, 1200, "m01_paces.txt", {"toggleAI", "teleport 3.9 5.45"}), 0)
        << run.Program().StandardError();
    const std::vector<Json> player = run.Object(tavrin::test::m01::kPlayer);
    ASSERT_GE(player.size(), 5u) << run.TraceText().substr(0, 2000);
    // Each pace measured over its second second (the trace has a line a second, at frames
    // 60, 120, ...), once the soldier's speed has settled.
    const float walk = Covered(player, 6.9f, 8.0f);
    const float run_ = Covered(player, 9.9f, 11.0f);
    EXPECT_GT(walk, 1.0f) << "W alone walks";
    EXPECT_LT(walk, 2.0f) << "at the walking pace";
    EXPECT_GT(run_, walk * 1.5f) << "run " << run_ << " m/s, walk " << walk << " m/s";
    const float shuffle = Covered(player, 17.9f, 19.0f);
    EXPECT_GT(shuffle, 0.4f) << "Ctrl+W moves him";
    EXPECT_LT(shuffle, walk * 0.75f) << "shuffle " << shuffle << " m/s, walk " << walk << " m/s";
    EXPECT_FALSE(player.back()["dead"].get<bool>());
}

}  // namespace
