// The interface's root in the running program: a plain start (no mission) reads the UI
// resource through the mod file system and opens "INTRO_MOVIE", which plays the two logos
// centred on black (a press skips one) and the intro, then the start screen, whose A goes
// on to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

TEST(PlayUIScreens, APlainStartLoadsTheResourceAndOpensTheIntroMovie) {
    PlayRun run("ui-intro");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                 "--frames", "30"},
                                {}, 240),
              0)
        << run.Program().StandardError();
    run.ReadTrace();
    const std::string log = run.Program().Log();
    const std::size_t loading = log.find("VokRootContainer::loading ");
    ASSERT_NE(loading, std::string::npos) << log;
    EXPECT_EQ(log.substr(log.find('\n', loading) - 10, 10), "game_x.res") << "the path of the resource";
    EXPECT_EQ(log.find("cannot find KQComponent"), std::string::npos) << log;
    const std::vector<Json> opened = run.Messages("kMsgID_OpenScreen");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]["p"][1], "INTRO_MOVIE") << opened[0].dump();
}

struct Region {
    std::uint32_t left, top, right, bottom;
};

// The pixels of the region (640 x 480 pixels) more than 12 off the colour in a channel.
std::uint32_t CountOff(const std::vector<std::uint8_t>& rgba, const Region& r, const std::uint8_t rgb[3]) {
    std::uint32_t off = 0;
    for (std::uint32_t y = r.top; y < r.bottom; ++y)
        for (std::uint32_t x = r.left; x < r.right; ++x)
            for (int c = 0; c < 3; ++c)
                if (std::abs(rgba[(y * 640 + x) * 4 + c] - rgb[c]) > 12) {
                    ++off;
                    break;
                }
    return off;
}

// Runs a plain start under the GL device for the frames with a shot at each of them;
// false (the test skipped) without a headless GL.
bool Shoot(PlayRun& run, std::uint32_t frames, const std::vector<std::uint32_t>& shots, const std::string& script,
           std::vector<std::vector<std::uint8_t>>& pictures) {
    std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "gl", "--frames", std::to_string(frames)};
    for (std::uint32_t shot : shots) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(shot) + ":" + (run.Program().Root() / (std::to_string(shot) + ".png")).string());
    }
    if (!script.empty()) {
        args.push_back("--input-script");
        args.push_back((std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / script).string());
    }
    const int status = run.Program().Run(args, {}, 240);
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos) return false;
    EXPECT_EQ(status, 0) << run.Program().StandardError();
    for (std::uint32_t shot : shots) {
        std::uint32_t width = 0, height = 0;
        pictures.emplace_back();
        EXPECT_TRUE(plat::ReadPng((run.Program().Root() / (std::to_string(shot) + ".png")).c_str(), width, height,
                                  pictures.back()));
        EXPECT_EQ(width, 640u);
        EXPECT_EQ(height, 480u);
        if (width != 640 || height != 480) pictures.back().assign(640 * 480 * 4, 0);
    }
    return true;
}

// The logos' colours of data/video/movies.txt, and black.
constexpr std::uint8_t kFirstLogo[3] = {0xC0, 0x20, 0x20};
constexpr std::uint8_t kSecondLogo[3] = {0x20, 0x50, 0xD0};
constexpr std::uint8_t kBlack[3] = {0, 0, 0};
// The movie's rectangle: a 320 x 240 movie centred on the screen.
constexpr Region kMovie = {160, 120, 480, 360};
constexpr Region kOutside[] = {{0, 0, 640, 118}, {0, 362, 640, 480}, {0, 122, 158, 358}, {482, 122, 640, 358}};

TEST(PlayUIScreens, EachLogoPlaysCentredOnBlack) {
    PlayRun run("ui-logos");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::vector<std::vector<std::uint8_t>> shots;
    // The logos last a second each: frames 1 to 60 and 61 to 120.
    if (!Shoot(run, 100, {30, 90}, "", shots)) GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(shots.size(), 2u);
    const std::uint8_t* colours[2] = {kFirstLogo, kSecondLogo};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CountOff(shots[i], {kMovie.left + 2, kMovie.top + 2, kMovie.right - 2, kMovie.bottom - 2}, colours[i]), 0u)
            << "logo " << i + 1;
        for (const Region& r : kOutside) EXPECT_EQ(CountOff(shots[i], r, kBlack), 0u) << "logo " << i + 1 << " at " << r.left << ", " << r.top;
    }
}

TEST(PlayUIScreens, APressDuringTheFirstLogoSkipsToTheSecond) {
    PlayRun run("ui-logo-skip");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::vector<std::vector<std::uint8_t>> shots;
    // A pressed on frame 20: the first logo still shows on 19, the second two frames on.
    if (!Shoot(run, 24, {19, 22}, "first_logo_skip.txt", shots))
        GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(shots.size(), 2u);
    const Region inside = {200, 160, 440, 320};
    EXPECT_EQ(CountOff(shots[0], inside, kFirstLogo), 0u);
    EXPECT_EQ(CountOff(shots[1], inside, kSecondLogo), 0u);
}

TEST(PlayUIScreens, TheStartScreenShowsItsLabelOnItsBackdrop) {
    PlayRun run("ui-start-picture");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::vector<std::vector<std::uint8_t>> shots;
    if (!Shoot(run, 260, {255}, "", shots)) GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(shots.size(), 1u);
    // Colour id 5 of the layout, (0.1, 0.14, 0.12), with no movie over it.
    const std::uint8_t backdrop[3] = {26, 36, 31};
    for (const Region& r : {Region{2, 2, 40, 40}, Region{600, 440, 638, 478}, Region{200, 160, 440, 320}})
        EXPECT_EQ(CountOff(shots[0], r, backdrop), 0u) << r.left << ", " << r.top;
    // "Press START": light pixels in its box, between its full and its faintest alpha.
    std::uint32_t light = 0;
    for (std::uint32_t y = 330; y < 354; ++y)
        for (std::uint32_t x = 290; x < 410; ++x)
            if (shots[0][(y * 640 + x) * 4] > 90) ++light;
    EXPECT_GT(light, 30u);
}

// The amplitude of the frequency in the left channel of a 16-bit stereo 48 kHz capture
// between two times (Goertzel's single-bin transform).
double ToneAt(const std::string& wave, double hertz, double from, double until) {
    constexpr std::size_t kHeader = 44;
    const std::size_t frames = wave.size() > kHeader ? (wave.size() - kHeader) / 4 : 0;
    const std::size_t first = static_cast<std::size_t>(from * 48000.0);
    const std::size_t last = std::min(frames, static_cast<std::size_t>(until * 48000.0));
    if (last <= first) return 0.0;
    const double k = 2.0 * std::cos(2.0 * 3.14159265358979 * hertz / 48000.0);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        std::int16_t sample = 0;
        std::memcpy(&sample, wave.data() + kHeader + i * 4, 2);
        const double s0 = sample + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / static_cast<double>(last - first);
}

TEST(PlayUIScreens, TheFirstLogoIsHeardAtItsPitchAndAMissingOneIsSkippedWithItsLine) {
    // The first logo's tone (data/video/movies.txt): 440 Hz over its second.
    double tone[2] = {0.0, 0.0};
    for (int removed = 0; removed < 2; ++removed) {
        PlayRun run(removed ? "ui-logo-missing" : "ui-logo-sound");
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        run.Program().UseSourceDataWithLoadLines({});
        if (removed) {
            run.Program().OverlayDataFile("video/logopellam.xmv", "");
            std::filesystem::remove(run.Program().Root() / "data-overlay" / "video" / "logopellam.xmv");
        }
        const std::filesystem::path capture = run.Program().Root() / "logo.wav";
        ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                     "--frames", "60", "--sound-capture", capture.string()},
                                    {}, 240),
                  0)
            << run.Program().StandardError();
        tone[removed] = ToneAt(tavrin::test::ReadFile(capture), 440.0, 0.2, 0.8);
        const std::string log = run.Program().Log();
        const bool skipped = log.find("MovieScreen: d:\\video\\logopellam.xmv is not in the game's files; skipped") !=
                             std::string::npos;
        EXPECT_EQ(skipped, removed == 1) << log;
        if (removed) {
            // The second logo plays from the start; its own pitch is 550 Hz.
            EXPECT_GT(ToneAt(tavrin::test::ReadFile(capture), 550.0, 0.2, 0.8), 100.0);
        }
    }
    EXPECT_GT(tone[0], 100.0) << "the logo's sound reaches the mix";
    EXPECT_LT(tone[1], tone[0] / 100.0) << "without the movie nothing plays its pitch";
}

TEST(PlayUIScreens, WithoutTheLivePagesTheRunSaysSoAndGoesOnToTheMainMenu) {
    PlayRun run("ui-no-pages");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.Program().UseSourceDataWithLoadLines({});
    run.Program().OverlayDataFile("ui/tavrin.uix", "");
    std::filesystem::remove(run.Program().Root() / "data-overlay" / "ui" / "tavrin.uix");
    ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                 "--frames", "320", "--input-script",
                                 (std::filesystem::path(tavrin::test::SourceDir()) / "data/input/start_screen_press_a.txt").string()},
                                {}, 240),
              0)
        << run.Program().StandardError();
    run.ReadTrace();
    EXPECT_NE(run.Program().StandardError().find("Failed to find UIX plugin files"), std::string::npos)
        << run.Program().StandardError();
    const std::vector<Json> opened = run.Messages("kMsgID_OpenScreen");
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back()["p"][1], "MAIN");
}

TEST(PlayUIScreens, AMissionsOwnMovieHoldsTheGameUntilItEnds) {
    PlayRun run("ui-mission-movie");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Its movie is the outro's picture, two seconds long.
    ASSERT_EQ(run.Play("sp_test_mission_movie", 200), 0) << run.Program().StandardError();
    const long pause = run.FindMessage("kMsgID_AboutToPauseAction");
    const long open = run.FindMessage("kMsgID_OpenScreen");
    const long resume = run.FindMessage("kMsgID_AboutToResumeAction");
    ASSERT_GE(pause, 0);
    ASSERT_GT(open, pause);
    ASSERT_GT(resume, open);
    EXPECT_EQ(run.Lines()[open]["p"][1], "INTRO_MOVIE");
    const Json& resumed = run.Lines()[resume];
    EXPECT_GE(resumed["f"].get<int>(), 118);
    EXPECT_LE(resumed["f"].get<int>(), 122);
    EXPECT_EQ(resumed["t"].get<double>(), 0.0) << "no game time passes under the movie";
    const std::vector<Json> overlay = run.Messages("kMsgID_TriggerOverlay");
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_EQ(overlay[0]["p"], Json::parse("[1, 0.5, 0, 0, false]"));
    const long closed = run.FindMessage("kMsgID_CloseScreen", static_cast<std::size_t>(open));
    ASSERT_GE(closed, 0);
    EXPECT_EQ(run.Lines()[closed]["p"][0], "INTRO_MOVIE");
    // The gate team stands while the movie plays and walks its round after it.
    const std::vector<Json> radio = run.Object("Radio");
    ASSERT_GE(radio.size(), 3u);
    EXPECT_EQ(radio[0]["pos"], radio[1]["pos"]) << radio[0].dump() << radio[1].dump();
    EXPECT_NE(radio[1]["pos"], radio.back()["pos"]);
    EXPECT_GT(radio.back()["t"].get<double>(), 0.5);
}

TEST(PlayUIScreens, AfterTheMoviesTheStartScreenTakesAOrStartToTheMainMenu) {
    // A on frame 300, or START pressed on 300 and let go on 304 (the quit button acts on its
    // release).
    const struct {
        const char* script;
        int press;
    } cases[] = {{"start_screen_press_a.txt", 300}, {"start_screen_press_start.txt", 304}};
    for (const auto& c : cases) {
        PlayRun run(std::string("ui-start-main-") + c.script);
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                     "--frames", "320", "--input-script",
                                     (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / c.script).string()},
                                    {}, 240),
                  0)
            << run.Program().StandardError();
        run.ReadTrace();
        // The screens opened and the closes between them, in order, with their frames.
        std::vector<std::string> sequence;
        std::vector<int> frames;
        for (const Json& line : run.Lines()) {
            if (!line.contains("msg")) continue;
            const int id = line["id"].get<int>();
            if (id == 194) sequence.push_back("open " + line["p"][1].get<std::string>());
            else if (id == 196) sequence.push_back("close all");
            else if (id == 195 && line["p"][0] != "CONSOLE") sequence.push_back("close " + line["p"][0].get<std::string>());
            else continue;
            frames.push_back(line["f"].get<int>());
        }
        ASSERT_EQ(sequence, (std::vector<std::string>{"open INTRO_MOVIE", "close all", "open STARTSCREEN", "close all",
                                                      "open MAIN"}))
            << c.script;
        // The three movies of data/video/movies.txt: 1 s, 1 s and 2 s at 60 frames a second.
        EXPECT_GE(frames[2], 240);
        EXPECT_LE(frames[2], 244);
        EXPECT_GE(frames[4], c.press) << c.script;
        EXPECT_LE(frames[4], c.press + 2) << c.script;
        const std::string log = run.Program().Log();
        EXPECT_NE(log.find("Silent logon failed."), std::string::npos) << "no online service runs";
        EXPECT_EQ(log.find("is not in the game's files"), std::string::npos) << log;
    }
}

// A saved-games drive too small for the profile and two saved games: the start screen's
// press asks whether to go on; NO asks for the dashboard (kMsgID_RebootToDashboard with the
// reason, the drive and the missing room), which this machine has not, so the start screen
// stays; asked again, YES goes on to the main menu.
TEST(PlayUIScreens, OnAShortDriveTheStartScreenAsksAndNoStaysWhileYesGoesOn) {
    PlayRun run("ui-start-short-drive");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Program().Run({"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                 "--frames", "520", "--save-space", "262144", "--input-script",
                                 (std::filesystem::path(tavrin::test::SourceDir()) / "data/input/start_screen_space_no.txt").string()},
                                {}, 240),
              0)
        << run.Program().StandardError();
    run.ReadTrace();
    std::vector<std::string> sequence;
    for (const Json& line : run.Lines()) {
        if (!line.contains("msg")) continue;
        const int id = line["id"].get<int>();
        if (id == 194) sequence.push_back("open " + line["p"][1].get<std::string>());
        else if (id == 195 && line["p"][0] != "CONSOLE") sequence.push_back("close " + line["p"][0].get<std::string>());
        else if (id == 40) sequence.push_back("dashboard");
    }
    const std::vector<std::string> expected = {"open INTRO_MOVIE", "open STARTSCREEN", "open DIALOG_YESNO",
                                               "dashboard",        "close DIALOG_YESNO", "open DIALOG_YESNO",
                                               "close DIALOG_YESNO", "open MAIN"};
    EXPECT_EQ(sequence, expected) << run.TraceText().substr(0, 4000);
    // The request: free space (2), the saved-games drive and the blocks the game needs.
    const std::vector<Json> dashboard = run.Messages("kMsgID_RebootToDashboard");
    ASSERT_EQ(dashboard.size(), 1u);
    ASSERT_EQ(dashboard[0]["p"].size(), 3u);
    EXPECT_EQ(dashboard[0]["p"][0], 2);
    EXPECT_EQ(dashboard[0]["p"][1], static_cast<int>('U')) << dashboard[0].dump();
    EXPECT_GT(dashboard[0]["p"][2].get<int>(), 16) << "more than the drive's 16 blocks";
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("no dashboard on this machine; the game goes on"), std::string::npos) << log;
    const std::vector<Json> opened = run.Messages("kMsgID_OpenScreen");
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back()["p"][1], "MAIN");
    EXPECT_GE(opened.back()["f"].get<int>(), 480);
}

// Seventy seconds on the start screen without a press: the attract movie plays over it and
// ends at its own end, or at a press, back on the start screen (the press goes no further).
TEST(PlayUIScreens, AnIdleStartScreenPlaysTheAttractMovieUntilItEndsOrAPress) {
    const struct {
        const char* script;  // empty: no pad changes
        int ends;
    } cases[] = {{"", 4441 + 120}, {"frame 4480 pad 0 press a\nframe 4484 pad 0 release a\n", 4480}};
    for (const auto& c : cases) {
        PlayRun run(std::string("ui-attract-") + (*c.script ? "press" : "idle"));
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                         "--frames", "4700"};
        if (*c.script) {
            const std::filesystem::path script = run.Program().Root() / "press.txt";
            std::ofstream(script) << c.script;
            args.insert(args.end(), {"--input-script", script.string()});
        }
        ASSERT_EQ(run.Program().Run(args, {}, 240), 0) << run.Program().StandardError();
        run.ReadTrace();
        std::vector<std::string> sequence;
        std::vector<int> frames;
        for (const Json& line : run.Lines()) {
            if (!line.contains("msg")) continue;
            const int id = line["id"].get<int>();
            if (id == 194) sequence.push_back("open " + line["p"][1].get<std::string>());
            else if (id == 195 && line["p"][0] != "CONSOLE") sequence.push_back("close " + line["p"][0].get<std::string>());
            else continue;
            frames.push_back(line["f"].get<int>());
        }
        // The start screen opens at 241 (the movies of data/video/movies.txt), the attract
        // movie 70 s later; attract.xmv lasts two seconds.
        ASSERT_EQ(sequence, (std::vector<std::string>{"open INTRO_MOVIE", "open STARTSCREEN", "open INTRO_MOVIE",
                                                      "close INTRO_MOVIE"}))
            << c.ends;
        EXPECT_EQ(frames[2] - frames[1], 4200);
        EXPECT_GE(frames[3], c.ends);
        EXPECT_LE(frames[3], c.ends + 2);
    }
}

}  // namespace
