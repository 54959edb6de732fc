// The leaderboards in the running program against the run's own Live service, seeded with
// three players on the team game's board: A on the start screen signs in pad 0's account;
// the main menu's online entry opens the features menu, its leaderboards the choice screen;
// the team games, their game type and the top of the board ask for board 12 with filter 0,
// and the page shows the three players in the first three rows and nothing in the others.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/LiveService.h"
#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::LiveService;
using tavrin::test::ProgramRun;

// Light pixels (every channel above 170) of a row's name field on the page.
int NamePixels(const std::vector<std::uint8_t>& rgba, std::uint32_t width, int row) {
    int count = 0;
    const int top = 112 + row * 30;
    for (int y = top; y < top + 24; ++y)
        for (int x = 150; x < 290; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (p[0] > 170 && p[1] > 170 && p[2] > 170) ++count;
        }
    return count;
}

TEST(LiveLeaderboardPlay, TheTopOfTheTeamBoardShowsTheThreeSeededPlayers) {
    ProgramRun run("play-live-leaderboard");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    LiveService service(run.RunDir());
    const std::filesystem::path source(tavrin::test::SourceDir());
    ASSERT_TRUE(service.StartSeeded(source / "tests" / "play" / "live-leaderboard-seed.txt",
                                    source / "data" / "live" / "blocked-words.txt"))
        << service.Log();
    const std::filesystem::path trace = run.Root() / "trace.jsonl";
    const std::filesystem::path shot = run.Root() / "leaderboard.png";
    const int status = run.Run({"--headless", "--fixed-step", "--gfx", "gl", "--trace", trace.string(), "--frames",
                                "1000", "--input-script", (source / "data" / "input" / "live_leaderboard.txt").string(),
                                "--live-service", service.Address(), "--screenshot", "990:" + shot.string()},
                               {}, 240);
    EXPECT_EQ(service.Stop(), 0);
    if (status != 0 && run.StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.StandardError();
    ASSERT_EQ(status, 0) << run.StandardError();

    std::vector<std::string> screens;
    std::vector<nlohmann::json> requests;
    int completions = 0;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || !j.contains("id")) continue;
        const int id = j["id"];
        if (id == 194 && j["p"].size() == 3) screens.push_back(j["p"][0].get<std::string>() + ">" + j["p"][1].get<std::string>());
        // The page's own request comes after the sign-in's rating download.
        if (id == 1201 && !screens.empty() && screens.back() == "LIVE_FEATURES>LEADERBOARD_FILTER") requests.push_back(j["p"]);
        if (id == 1202 && !requests.empty()) ++completions;
    }
    const std::vector<std::string> road = {"MAIN>LIVE_FEATURES", "LIVE_FEATURES>LEADERBOARD_FILTER",
                                           "LEADERBOARD_DISPLAY>DIALOG_INFO_NO_OK",
                                           "LEADERBOARD_FILTER>LEADERBOARD_DISPLAY"};
    std::vector<std::string> seen;
    for (const std::string& s : screens)
        if (s.rfind(">INTRO_MOVIE") == std::string::npos && s != ">STARTSCREEN" && s != ">MAIN") seen.push_back(s);
    EXPECT_EQ(seen, road);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0][0], 12) << "the team game's board";
    EXPECT_EQ(requests[0][1], 0) << "the top of the board";
    EXPECT_EQ(completions, 1);

    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), width, height, rgba)) << shot;
    ASSERT_EQ(width, 640u);
    for (int row = 0; row < 3; ++row) EXPECT_GT(NamePixels(rgba, width, row), 20) << "row " << row << " holds a name";
    for (int row = 3; row < 10; ++row) EXPECT_EQ(NamePixels(rgba, width, row), 0) << "row " << row << " is empty";
}

}  // namespace
