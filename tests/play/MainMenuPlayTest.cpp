// The front end without a mission: menu_main.txt passes the start-up movies and the start
// screen (A) to the main menu, asks the profile question twice (NO keeps the main menu), keeps the main menu on
// Back and raises the gamma twice on the options screen, whose Accept writes the platform
// options file; a second run reads the file back. With a saved profile the multiplayer
// menu opens without the question; the options over a mission resume it on Back. Under the
// GL device the pictures of the main menu and the options show their legends and the
// barrel's highlighted entry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "play/ProfileWriter.h"
#include "support/ProgramRun.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::ProgramRun;

struct MenuRun {
    explicit MenuRun(const std::string& name) : run("menu-" + name) { run.UseSourceData(); }

    int Play(const std::string& script, int frames, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", Trace().string(), "--frames",
                                         std::to_string(frames), "--input-script", script};
        if (std::find(extra.begin(), extra.end(), "--gfx") == extra.end()) args.insert(args.end(), {"--gfx", "null"});
        args.insert(args.end(), extra.begin(), extra.end());
        const int status = run.Run(args, {}, 240);
        screens.clear();
        stateChanges = 0;
        // The game-state changes counted are the menus': from the main menu's first opening
        // (the start-up movies and the start screen change the phase on their way there).
        bool onMenus = false;
        std::ifstream in(Trace());
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object() || !j.contains("id")) continue;
            const int id = j["id"];
            const nlohmann::json& p = j["p"];
            if (id == 194 && p.size() == 3 && p[1] == "MAIN") onMenus = true;
            if (id == 194 && p.size() == 3)
                screens.push_back("194 " + p[0].get<std::string>() + ">" + p[1].get<std::string>() +
                                  (p[2].get<bool>() ? " own" : ""));
            else if (id == 195 && p.size() == 1)
                screens.push_back("195 " + p[0].get<std::string>());
            else if (id == 42 && onMenus)
                ++stateChanges;
        }
        return status;
    }
    std::filesystem::path Trace() const { return run.Root() / "trace.jsonl"; }
    std::string Script(const std::string& name) const { return tavrin::test::SourceDir() + "/data/input/" + name; }
    // The platform options file the run wrote, empty when none.
    std::string PlatformOptions() const {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(run.Root()))
            if (entry.path().filename() == "PlatformOptions.dat") return tavrin::test::ReadFile(entry.path());
        return "";
    }

    ProgramRun run;
    std::vector<std::string> screens;
    int stateChanges = 0;
};

TEST(PlayMainMenu, TheMenusTheProfileQuestionAndTheSavedGamma) {
    MenuRun menu("road");
    if (!menu.run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(menu.Play(menu.Script("menu_main.txt"), 1000), 0) << menu.run.StandardError();
    const std::vector<std::string> expected = {
        "194 >INTRO_MOVIE",
        "194 >STARTSCREEN",           // the movies played out
        "195 CONSOLE",                // A on the start screen: the shell closes what it may
        "194 >MAIN",
        "194 MAIN>DIALOG_YESNO own",  // single player without a profile
        "195 DIALOG_YESNO",           // NO: the main menu stays
        "194 MAIN>DIALOG_YESNO own",  // multiplayer, the same
        "195 DIALOG_YESNO",
        "195 MAIN",                   // Back kept it; the options entry leaves it
        "194 MAIN>OPTIONS own",
        "195 OPTIONS",
        "194 OPTIONS>MAIN",           // Accept goes back to the owner, not as its owner
    };
    ASSERT_GE(menu.screens.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(menu.screens.begin(), menu.screens.begin() + expected.size()), expected);
    EXPECT_EQ(menu.stateChanges, 0) << "the menus change no game state";
    const std::string options = menu.PlatformOptions();
    EXPECT_NE(options.find("<GammaSetting>0.700000</GammaSetting>"), std::string::npos) << "0.5 raised twice";

    // The next run starts from the file: the options accepted at once keep 0.7.
    const std::filesystem::path again = menu.run.Root() / "accept.txt";
    std::ofstream(again) << "frame 20 key grave\nframe 30 type openScreen OPTIONS\nframe 60 key enter\n"
                            "frame 80 key grave\nframe 90 pad 0 unplug\nframe 92 pad 0 plug\n"
                            "frame 120 pad 0 press a\nframe 126 pad 0 release a\n";
    ASSERT_EQ(menu.Play(again.string(), 160), 0) << menu.run.StandardError();
    EXPECT_NE(menu.PlatformOptions().find("<GammaSetting>0.700000</GammaSetting>"), std::string::npos);
}

// With a saved profile (written by the game's own save code) the multiplayer entry asks
// nothing: A opens "MULTI_PLAYER" and Back there returns to "MAIN".
TEST(PlayMainMenu, WithAProfileTheMultiplayerMenuOpensAndBackReturnsToTheMainMenu) {
    MenuRun menu("multiplayer");
    if (!menu.run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(menu.run.RunDir(), {"Kessa"}));
    const std::filesystem::path script = menu.run.Root() / "multiplayer.txt";
    std::ofstream(script) << "frame 300 pad 0 press a\nframe 304 pad 0 release a\n"    // the start screen
                             "frame 360 pad 0 press down\nframe 366 pad 0 release down\n"
                             "frame 420 pad 0 press a\nframe 426 pad 0 release a\n"    // multiplayer
                             "frame 500 pad 0 press b\nframe 506 pad 0 release b\n";  // Back
    ASSERT_EQ(menu.Play(script.string(), 560), 0) << menu.run.StandardError();
    const auto main = std::find(menu.screens.begin(), menu.screens.end(), "194 >MAIN");
    ASSERT_NE(main, menu.screens.end());
    const std::vector<std::string> after(main + 1, menu.screens.end());
    const std::vector<std::string> expected = {"195 MAIN", "194 MAIN>MULTI_PLAYER own", "195 MULTI_PLAYER",
                                               "194 MULTI_PLAYER>MAIN own"};
    EXPECT_EQ(after, expected);
    EXPECT_EQ(std::count_if(menu.screens.begin(), menu.screens.end(),
                            [](const std::string& s) { return s.find("DIALOG_YESNO") != std::string::npos; }),
              0)
        << "no profile question with a profile saved";
}

// The options over a running mission (opened here through the console's openScreen): Back
// closes them, sends 1114 in that frame as the action resumes, and stores nothing.
TEST(PlayMainMenu, TheOptionsOverTheActionResumeItOnBackAndStoreNothing) {
    tavrin::test::PlayRun run("options-action");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path script = run.Program().Root() / "options.txt";
    std::ofstream(script) << "frame 100 key grave\nframe 110 type openScreen OPTIONS\nframe 140 key enter\n"
                             "frame 200 pad 0 press right\nframe 206 pad 0 release right\n"
                             "frame 260 pad 0 press b\nframe 266 pad 0 release b\n";
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 320, script.string()), 0) << run.Program().StandardError();
    long opened = -1, closed = -1;
    for (std::size_t i = 0; i < run.Lines().size(); ++i) {
        const auto& line = run.Lines()[i];
        if (!line.contains("msg") || !line.contains("p")) continue;
        if (opened < 0 && line["msg"] == "kMsgID_OpenScreen" && line["p"].size() == 3 && line["p"][1] == "OPTIONS")
            opened = static_cast<long>(i);
        if (opened >= 0 && closed < 0 && line["msg"] == "kMsgID_CloseScreen" && line["p"][0] == "OPTIONS")
            closed = static_cast<long>(i);
    }
    ASSERT_GE(opened, 0) << "the console opened the options";
    ASSERT_GT(closed, opened) << "Back closed them";
    const long resumed = run.FindMessage("kMsgID_AboutToResumeAction", static_cast<std::size_t>(opened));
    ASSERT_GT(resumed, opened);
    EXPECT_EQ(run.Lines()[static_cast<std::size_t>(resumed)]["f"], run.Lines()[static_cast<std::size_t>(closed)]["f"]);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.Program().Root()))
        EXPECT_NE(entry.path().filename(), "PlatformOptions.dat") << "Back stores nothing";
}

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba) && width == 640; }
    // The pixels inside [x0, x1) x [y0, y1) whose every channel is within 40 of the colour's.
    std::uint32_t CountNear(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint8_t r,
                            std::uint8_t g, std::uint8_t b) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (std::abs(p[0] - r) <= 40 && std::abs(p[1] - g) <= 40 && std::abs(p[2] - b) <= 40) ++n;
            }
        return n;
    }
    // The light pixels (every channel at least 150: the legend's labels) of a legend button.
    std::uint32_t Legend(std::uint32_t button) const {
        std::uint32_t n = 0;
        const std::uint32_t x0 = 40 + 116 * button;
        for (std::uint32_t y = 440; y < 462 && y < height; ++y)
            for (std::uint32_t x = x0; x < x0 + 110 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (p[0] >= 150 && p[1] >= 150 && p[2] >= 150) ++n;
            }
        return n;
    }
};

// Frame 350: "MAIN" with only the A legend and the barrel's middle entry in the highlight
// colour (colour 26, 1 0.8 0.3); frame 820: "OPTIONS" with A, B and START.
TEST(PlayMainMenu, TheLegendsAndTheHighlightedEntryDraw) {
    MenuRun menu("pictures");
    if (!menu.run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path mainShot = menu.run.Root() / "main.png", optionsShot = menu.run.Root() / "options.png";
    const int status = menu.Play(menu.Script("menu_main.txt"), 840,
                                 {"--gfx", "gl", "--screenshot", "350:" + mainShot.string(), "--screenshot",
                                  "820:" + optionsShot.string()});
    if (status != 0 && menu.run.StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << menu.run.StandardError();
    ASSERT_EQ(status, 0) << menu.run.StandardError();
    Picture main, options;
    ASSERT_TRUE(main.Read(mainShot));
    ASSERT_TRUE(options.Read(optionsShot));
    EXPECT_GT(main.Legend(0), 20u) << "BTN_A";
    for (std::uint32_t b = 1; b < 5; ++b) EXPECT_EQ(main.Legend(b), 0u) << "legend button " << b << " on MAIN";
    // The label's thin strokes (the shell panel hides the movie, whose colours counted here before).
    EXPECT_GT(main.CountNear(220, 214, 420, 240, 255, 204, 76), 10u) << "the middle entry in the highlight colour";
    EXPECT_LT(main.CountNear(220, 184, 420, 210, 255, 204, 76), 10u) << "the top entry is not highlighted";
    for (std::uint32_t b : {0u, 1u, 4u}) EXPECT_GT(options.Legend(b), 20u) << "legend button " << b << " on OPTIONS";
    for (std::uint32_t b : {2u, 3u}) EXPECT_EQ(options.Legend(b), 0u) << "legend button " << b << " on OPTIONS";
}

// The credits from the console's jump scroll: under GL the text column of frames 300 and 360
// differs (a pixel every 0.035 s); once the last line has left the top (about frame 2140) the
// credits leave to "OPTIONS".
TEST(PlayMainMenu, TheCreditsScrollAndLeaveToTheOptions) {
    MenuRun menu("credits");
    if (!menu.run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path first = menu.run.Root() / "first.png", second = menu.run.Root() / "second.png";
    const int status = menu.Play(menu.Script("menu_credits.txt"), 370,
                                 {"--gfx", "gl", "--screenshot", "300:" + first.string(), "--screenshot",
                                  "360:" + second.string()});
    if (status != 0 && menu.run.StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << menu.run.StandardError();
    ASSERT_EQ(status, 0) << menu.run.StandardError();
    Picture a, b;
    ASSERT_TRUE(a.Read(first));
    ASSERT_TRUE(b.Read(second));
    std::uint32_t differing = 0;
    for (std::uint32_t y = 120; y < 416; ++y)
        for (std::uint32_t x = 25; x < 385; ++x)
            for (std::uint32_t c = 0; c < 3; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4 + c;
                if (a.rgba[i] != b.rgba[i]) {
                    ++differing;
                    break;
                }
            }
    EXPECT_GT(differing, 20u) << "the text column moved";
    // The whole scroll on the device that draws nothing.
    ASSERT_EQ(menu.Play(menu.Script("menu_credits.txt"), 2200), 0) << menu.run.StandardError();
    const auto opened = std::find(menu.screens.begin(), menu.screens.end(), "194 CREDITS>OPTIONS");
    EXPECT_NE(opened, menu.screens.end()) << "the end of the scroll opens the options";
}

}  // namespace
