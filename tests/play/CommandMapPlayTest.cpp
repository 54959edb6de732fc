// The command map and the chat box in the running game. m01_command_map.txt holds the left
// trigger from frame 60 to 200: the map opens (kMsgID_CommandInterfaceLock true, the pad's
// map bindings asked for with kMsgID_CommandMapInputRequest true) and shows the mission's map
// image in its panel (46, 38)-(594, 451) with the player's icon where the view is centred, on
// him, and below it a box for each of his two teammates: the head shot,
// the name in white and the model of the rifle in his hands; no third box. Letting go closes
// it (the request false). m01's start block sends its display message
// to the company at once: the chat box's line shows in its colour in the box's region for
// 6.2 s, and is gone after 6.5 s.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "play/ShotRun.h"

namespace {

using tavrin::test::Picture;
using tavrin::test::ShotRun;

struct Colour {
    int r, g, b;
};
// The player's icon (colour id 25) and the chat's fixed text colour.
constexpr Colour kOwn{255, 242, 153}, kChat{112, 134, 196};
// The head shot's face, untinted.
constexpr Colour kFace{219, 168, 128};

int CountOf(const Picture& shot, int left, int top, int right, int bottom, const Colour& c, int by = 24) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::uint8_t* p = shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
            if (std::abs(p[0] - c.r) <= by && std::abs(p[1] - c.g) <= by && std::abs(p[2] - c.b) <= by) ++count;
        }
    }
    return count;
}

// The frames and first payloads of a message's trace lines.
std::vector<std::pair<int, nlohmann::json>> Lines(const ShotRun& run, const std::string& name) {
    std::vector<std::pair<int, nlohmann::json>> found;
    std::ifstream in(run.Program().Root() / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("msg") && j["msg"] == name) found.emplace_back(j["f"].get<int>(), j["p"][0]);
    }
    return found;
}

TEST(PlayCommandMap, TheHeldTriggerShowsTheMapWithThePlayerAndLettingGoClosesIt) {
    ShotRun run("command-map");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const int status = run.Play("m01_command_map.txt", 210, 75);
    SHOT_OR_SKIP(run, status);
    const auto lock = Lines(run, "kMsgID_CommandInterfaceLock");
    const auto request = Lines(run, "kMsgID_CommandMapInputRequest");
    ASSERT_EQ(lock.size(), 2u);
    ASSERT_EQ(request.size(), 2u);
    EXPECT_EQ(lock[0].first, 60);
    EXPECT_TRUE(lock[0].second.get<bool>());
    EXPECT_EQ(request[0].first, 60) << "the map asks for its bindings as it opens";
    EXPECT_TRUE(request[0].second.get<bool>());
    EXPECT_EQ(request[1].first, 200);
    EXPECT_FALSE(request[1].second.get<bool>()) << "and gives the game's back on release";

    const Picture& shot = run.Shot();
    // The map image covers the panel: its edges stand out from the scene beside them on most
    // rows, left and right.
    int edgeRows = 0;
    for (std::uint32_t y = 60; y < 430; ++y) {
        const std::uint8_t* inLeft = shot.At(47, y);
        const std::uint8_t* outLeft = shot.At(44, y);
        const std::uint8_t* inRight = shot.At(592, y);
        const std::uint8_t* outRight = shot.At(596, y);
        int dl = 0, dr = 0;
        for (int c = 0; c < 3; ++c) dl += std::abs(inLeft[c] - outLeft[c]), dr += std::abs(inRight[c] - outRight[c]);
        edgeRows += dl > 30 && dr > 30 ? 1 : 0;
    }
    EXPECT_GT(edgeRows, 200) << "of 370 rows";
    // The view is centred on the player: his icon is at the panel's centre.
    EXPECT_GE(CountOf(shot, 305, 229, 336, 260, kOwn, 40), 20);

    // The teammate boxes at x 57 and 237 (y 375, 50 high): the head shot's face in its left
    // 46 pixels, the name's letters right of it and, below the name, the rifle's model,
    // lighter than the box's dark ground.
    const auto count = [&](int left, int top, int right, int bottom, auto&& take) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += take(shot.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))) ? 1 : 0;
        return n;
    };
    const auto white = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
    const auto lit = [](const std::uint8_t* p) { return (p[0] + p[1] + p[2]) / 3 >= 42; };
    for (const int x : {57, 237}) {
        SCOPED_TRACE(x);
        EXPECT_GE(CountOf(shot, x + 2, 377, x + 48, 423, kFace, 30), 100) << "the head shot";
        EXPECT_GE(count(x + 52, 377, x + 170, 391, white), 15) << "the name";
        EXPECT_GE(count(x + 52, 392, x + 164, 423, lit), 150) << "the weapon's model";
    }
    EXPECT_EQ(CountOf(shot, 419, 377, 465, 423, kFace, 30), 0) << "two teammates: no third box";
}

TEST(PlayChatDisplay, TheMissionsMessageShowsInTheChatBoxAndLeavesAfterItsTime) {
    for (const int frame : {120, 420}) {
        ShotRun run(frame == 120 ? "chat-shown" : "chat-gone");
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const int status = run.Play("", frame + 5, frame);
        SHOT_OR_SKIP(run, status);
        const auto message = Lines(run, "kMsgID_DisplayMessage");
        ASSERT_FALSE(message.empty()) << "the start block's message";
        ASSERT_LE(message[0].first, 5);
        EXPECT_NE(run.Program().Log().find("ChatDisplay::AppendMessage() Added msg: Valley Guard"), std::string::npos);
        const int lit = CountOf(run.Shot(), 50, 40, 450, 58, kChat);
        if (frame == 120) {
            EXPECT_GE(lit, 40) << "2 s after the message";
        } else {
            EXPECT_LE(lit, 3) << "7 s after the message";
        }
    }
}

}  // namespace
