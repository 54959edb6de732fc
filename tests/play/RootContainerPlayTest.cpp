// The game root in the running program: the phase change into Action with its line and the
// input it lets go; the message boxes of sp_test_message_box drawn on the GL device (the box's
// frame colour and white text in its region while it holds, nothing there once it is gone);
// a pad pulled out in play, which pauses the game behind its dialog (answered by that pad
// alone) until it is back and confirmed; and the frame statistics text standing large at the
// top of the screen over the game, small at its foot in the shell.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba); }
    // Pixels in [x0, x1) x [y0, y1) that pass the test.
    template <typename Test>
    std::uint32_t Count(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Test test) const {
        std::uint32_t count = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x)
                if (test(&rgba[(static_cast<std::size_t>(y) * width + x) * 4])) ++count;
        return count;
    }
};

// The action box's frame: colour 84 of the layout's table, (0.3, 0.6, 0.9), as the device
// draws it under the night's light (about (72, 141, 210)); its region.
bool IsFrame(const std::uint8_t* p) {
    const auto near = [](int value, int want) { return value >= want - 20 && value <= want + 20; };
    return near(p[0], 72) && near(p[1], 141) && near(p[2], 210);
}
bool IsWhite(const std::uint8_t* p) { return p[0] >= 200 && p[1] >= 200 && p[2] >= 200; }
constexpr std::uint32_t kBoxX0 = 160, kBoxY0 = 330, kBoxX1 = 480, kBoxY1 = 410;

std::vector<std::string> ArgsOf(PlayRun& run, const std::vector<std::string>& extra, const std::string& mission,
                             int frames) {
    std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", run.TracePath().string(),
                                     "--frames", std::to_string(frames)};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back("-mission");
    args.push_back(mission);
    return args;
}

TEST(PlayRootContainer, M01EntersActionThroughTheRootAndLetsTheInputGo) {
    PlayRun run("root-action");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 240), 0) << run.Program().StandardError();
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("VokRootContainer::HandleGameStateChange: begin change to Action"), std::string::npos);
    EXPECT_NE(log.find("VokRootContainer::HandleGameStateChange: end change to Action"), std::string::npos);
    EXPECT_NE(log.find("*** could not find autoexecshellconsole.txt"), std::string::npos);
    // The change into Action, and in its frame the root's 184 that lets every console's input
    // go (written before the change, whose handling sends it).
    long change = -1;
    for (std::size_t i = 0; i < run.Lines().size() && change < 0; ++i) {
        const Json& line = run.Lines()[i];
        if (line.contains("msg") && line["msg"] == "kMsgID_GameStateChanged" &&
            (line["p"][0].get<std::uint32_t>() >> 24) == 6)
            change = static_cast<long>(i);
    }
    ASSERT_GE(change, 0);
    const Json& changed = run.Lines()[static_cast<std::size_t>(change)];
    bool letGo = false;
    for (const Json& ignore : run.Messages("kMsgID_IgnoreInput"))
        letGo = letGo || (ignore["f"] == changed["f"] && ignore["p"][0] == false);
    EXPECT_TRUE(letGo) << changed.dump();
    EXPECT_TRUE(run.ReachedRunningAction());
}

// The development build's shell console file, found in the game's own data, runs its lines
// as the root finishes: its popupmsg sends the test message box.
TEST(PlayRootContainer, TheShellConsoleFileOfTheGamesDataRunsAsTheRootFinishes) {
    PlayRun run("root-autoexec");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.Program().UseSourceDataWithLoadLines({});
    run.Program().OverlayDataFile("autoexecshellconsole.txt", "popupmsg\n");
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 120), 0) << run.Program().StandardError();
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("*** loading d:\\autoexecshellconsole.txt"), std::string::npos) << log.substr(0, 4000);
    EXPECT_EQ(log.find("*** could not find autoexecshellconsole.txt"), std::string::npos);
    bool popup = false;
    for (const Json& box : run.Messages("kMsgID_DisplayMessageBox"))
        popup = popup || (box["p"][0] == 0xFFFFFFFFu && box["p"][1].get<std::string>().rfind("KQGameMessage* msg", 0) == 0);
    EXPECT_TRUE(popup) << "the file's popupmsg";
}

TEST(PlayRootContainer, TheMessageBoxesShowTheirTextsAndGo) {
    PlayRun run("root-message-box");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path hold = run.Program().Root() / "hold.png";
    const std::filesystem::path gone = run.Program().Root() / "gone.png";
    // The first box opens at 1 s (frame 62) and holds from 1.6 s to 5 s; it is gone at 5.85 s.
    const int status = run.Program().Run(
        ArgsOf(run, {"--gfx", "gl", "--screenshot", "200:" + hold.string(), "--screenshot", "400:" + gone.string()},
            "sp_test_message_box", 620),
        {}, 240);
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    run.ReadTrace();
    const std::string log = run.Program().Log();
    EXPECT_NE(log.find("VokRootContainer::HandleDisplayMessageBox() Open: Hold the pumphouse road"), std::string::npos)
        << "the box by string id, its text from string table 15";
    EXPECT_NE(log.find("VokRootContainer::HandleDisplayMessageBox() Open: The relief column is late"), std::string::npos);
    EXPECT_NE(log.find("VokRootContainer::HandleDisplayMessageBox() Close: The relief column is late"), std::string::npos);
    // The fire teams' annunciator lines (the AI's calls, as they come) name a player: the
    // player's platoon has no leader player, so the host's own speaks for it.
    for (const Json& chat : run.Messages("kMsgID_RemoteTextChat")) {
        if (chat["p"][2].get<std::string>().rfind("Alpha: ", 0) == 0) {
            EXPECT_NE(chat["p"][0], 255) << chat.dump();
        }
    }
    const std::vector<Json> boxes = run.Messages("kMsgID_DisplayMessageBox");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]["p"][0], 0xF00000u);
    EXPECT_EQ(boxes[1]["p"][0], 0xFFFFFFFFu);

    Picture held, after;
    ASSERT_TRUE(held.Read(hold));
    ASSERT_TRUE(after.Read(gone));
    EXPECT_GT(held.Count(kBoxX0, kBoxY0, kBoxX1, kBoxY1, IsFrame), 5000u) << "the box's frame";
    EXPECT_GT(held.Count(kBoxX0, kBoxY0, kBoxX1, kBoxY1, IsWhite), 30u) << "its text";
    EXPECT_LT(after.Count(kBoxX0, kBoxY0, kBoxX1, kBoxY1, IsFrame), 100u) << "no box once it closed itself";
}

// The frame statistics text, red, yellow or green by the frame rate.
bool IsStatistics(const std::uint8_t* p) {
    const bool high[3] = {p[0] >= 200, p[1] >= 200, p[2] >= 200};
    const bool low[3] = {p[0] <= 60, p[1] <= 60, p[2] <= 60};
    return low[2] && ((high[0] && low[1]) || (high[0] && high[1]) || (low[0] && high[1]));
}

TEST(PlayRootContainer, TheStatisticsTextStandsLargeAtTheTopOverTheGame) {
    PlayRun run("root-statistics");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path shot = run.Program().Root() / "action.png";
    const int status = run.Program().Run(
        ArgsOf(run, {"--gfx", "gl", "--show-stats", "--screenshot", "120:" + shot.string()}, "sp_test_message_box", 130),
        {}, 240);
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    Picture action;
    ASSERT_TRUE(action.Read(shot));
    // Five lines from (50, 50), 24 pixels apart at twice the font's size: the fourth and fifth
    // stand below where the font's own size would have ended them (y 110).
    EXPECT_GT(action.Count(50, 50, 360, 118, IsStatistics), 200u) << "the first three lines";
    EXPECT_GT(action.Count(50, 120, 360, 172, IsStatistics), 100u) << "the last two, below the small text's end";
    EXPECT_LT(action.Count(60, 400, 420, 480, IsStatistics), 20u) << "nothing at the shell's place";
}

// In the shell the text stands at the font's own size at the foot of the screen, under the
// menus: on "MAIN" (frame 350 of the menu script) only BTN_A of the legend shows, left of
// where the lines run on.
TEST(PlayRootContainer, TheStatisticsTextStandsSmallAtTheFootInTheShell) {
    PlayRun run("root-statistics-shell");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path shot = run.Program().Root() / "shell.png";
    const int status = run.Program().Run({"--headless", "--fixed-step", "--trace", run.TracePath().string(), "--frames",
                                          "360", "--input-script", tavrin::test::SourceDir() + "/data/input/menu_main.txt",
                                          "--gfx", "gl", "--show-stats", "--screenshot", "350:" + shot.string()},
                                         {}, 240);
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    run.ReadTrace();
    bool onMain = false;
    for (const Json& open : run.Messages("kMsgID_OpenScreen")) onMain = onMain || open["p"][1] == "MAIN";
    ASSERT_TRUE(onMain) << "the picture is the main menu's";
    Picture shell;
    ASSERT_TRUE(shell.Read(shot));
    // Five lines from (75, 414), 12 pixels apart; the legend's BTN_A ends at x 150.
    EXPECT_GT(shell.Count(155, 412, 330, 478, IsStatistics), 100u) << "the lines at the foot";
    EXPECT_LT(shell.Count(50, 50, 360, 172, IsStatistics), 20u) << "nothing at the game's place";
}

// The once-a-second positions of every soldier at that frame, in the trace's order.
std::vector<std::string> PositionsAt(const PlayRun& run, int frame) {
    std::vector<std::string> out;
    for (const Json& line : run.Lines())
        if (line.contains("obj") && line["obj"] == "human" && line["f"] == frame) out.push_back(line["pos"].dump());
    return out;
}

TEST(PlayRootContainer, APadPulledOutPausesTheGameUntilItIsBackAndConfirmed) {
    PlayRun run("root-pad");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 900, "m01_pad_unplug.txt"), 0) << run.Program().StandardError();
    const long removed = run.FindMessage("kMsgID_GamePadRemoved");
    ASSERT_GE(removed, 0);
    EXPECT_EQ(run.Lines()[static_cast<std::size_t>(removed)]["f"], 300);
    bool dialog = false;
    for (const Json& open : run.Messages("kMsgID_OpenScreen")) dialog = dialog || open["p"][1] == "DIALOG_INFO_ALT_TWO";
    EXPECT_TRUE(dialog) << "the pad's dialog";
    ASSERT_EQ(run.Messages("kMsgID_AboutToPauseAction").size(), 1u);
    // Paused: nobody moves from the second after the pad went to the frame it is confirmed.
    const std::vector<std::string> paused = PositionsAt(run, 360);
    ASSERT_FALSE(paused.empty());
    EXPECT_EQ(PositionsAt(run, 420), paused);
    EXPECT_EQ(PositionsAt(run, 540), paused);
    const long inserted = run.FindMessage("kMsgID_GamePadInserted");
    ASSERT_GT(inserted, removed);
    const long resumed = run.FindMessage("kMsgID_AboutToResumeAction");
    ASSERT_GT(resumed, inserted);
    EXPECT_EQ(run.Lines()[static_cast<std::size_t>(resumed)]["f"], 600) << "on A in the dialog";
    bool closed = false;
    for (const Json& close : run.Messages("kMsgID_CloseScreen")) closed = closed || close["p"][0] == "DIALOG_INFO_ALT_TWO";
    EXPECT_TRUE(closed);
    // The dialog is pad 0's alone: the other controllers are let go while it shows, and the
    // active players' controllers take input again once it is confirmed.
    // The controllers each 218 and 219 of a frame names (as one list per message).
    const auto controllers = [&](const char* name, const Json& frame) {
        std::vector<Json> out;
        for (const Json& message : run.Messages(name))
            if (message["f"] == frame) out.push_back(message["p"]);
        return out;
    };
    const Json& removedAt = run.Lines()[static_cast<std::size_t>(removed)]["f"];
    const Json& resumedAt = run.Lines()[static_cast<std::size_t>(resumed)]["f"];
    EXPECT_EQ(controllers("kMsgID_DeactivateController", removedAt), std::vector<Json>{Json::array({1, 2, 3})});
    EXPECT_EQ(controllers("kMsgID_ActivateController", removedAt), std::vector<Json>{Json::array({0})});
    EXPECT_EQ(controllers("kMsgID_ActivateController", resumedAt), std::vector<Json>{Json::array({0})})
        << "the confirmation gives the active players their controllers back";
    // And the game goes on: the soldiers move again.
    EXPECT_NE(PositionsAt(run, 840), PositionsAt(run, 660));
}

}  // namespace
