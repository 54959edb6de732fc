// The campaign road played from the start screen (campaign_start.txt): a profile made on the
// text input circle, a new campaign named and saved on Normal, the loading screen and m01
// played to its win (AI off, the player placed where the walk was written from), the
// after-action report and its way on to m02; a second run from the same directory lists the
// save and goes on with it. Under GL the loading screen and the report are checked by region.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
using tavrin::test::m01::kPlaceAtScriptStart;

constexpr int kRoadFrames = 1900;
constexpr std::uint32_t kPhasePostShell = 4, kPhaseAction = 6, kPhasePostAction = 7;

struct CampaignRun {
    explicit CampaignRun(const std::string& name) : play("campaign-" + name) {
        play.Program().UseSourceDataWithLoadLines({"toggleAI", kPlaceAtScriptStart});
    }
    bool HasSourceData() { return play.HasSourceData(); }
    // The program from the start screen (no mission on the launch line) for the frames.
    int Run(const std::string& script, int frames, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", play.TracePath().string(), "--frames",
                                         std::to_string(frames), "--input-script", script};
        bool gfx = false;
        for (const std::string& a : extra) gfx = gfx || a == "--gfx";
        if (!gfx) args.insert(args.end(), {"--gfx", "null"});
        args.insert(args.end(), extra.begin(), extra.end());
        const int status = play.Program().Run(args, {}, 240);
        play.ReadTrace();
        return status;
    }
    std::string Script(const std::string& name) const { return tavrin::test::SourceDir() + "/data/input/" + name; }
    // The first message line at or after `from` that the test accepts; -1 when none.
    long Find(long from, const std::function<bool(const Json&)>& test) const {
        const std::vector<Json>& lines = play.Lines();
        for (std::size_t i = static_cast<std::size_t>(from < 0 ? 0 : from); i < lines.size(); ++i)
            if (lines[i].contains("msg") && lines[i].contains("p") && test(lines[i])) return static_cast<long>(i);
        return -1;
    }
    long Opened(long from, const std::string& screen) const {
        return Find(from, [&](const Json& j) { return j["id"] == 194 && j["p"].size() == 3 && j["p"][1] == screen; });
    }
    long Message(long from, int id) const {
        return Find(from, [&](const Json& j) { return j["id"] == id; });
    }
    long Lock(long from, const std::string& mission) const {
        return Find(from, [&](const Json& j) { return j["id"] == 636 && !j["p"].empty() && j["p"][0] == mission; });
    }
    // The request of a phase (kMsgID_ChangeGameStates): the trace writes a message when its
    // handling ends, so the change's own messages come before the change's report.
    long Phase(long from, std::uint32_t phase) const {
        return Find(from, [&](const Json& j) {
            return j["id"] == 42 && !j["p"].empty() && (j["p"][0].get<std::uint32_t>() >> 24) == phase;
        });
    }
    int Frame(long line) const { return line < 0 ? -1 : play.Lines()[static_cast<std::size_t>(line)]["f"].get<int>(); }
    std::string Saves() {
        std::string names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(play.Program().RunDir() / "userdata"))
            if (entry.path().filename() == "SaveName.dat") {
                std::ifstream in(entry.path(), std::ios::binary);
                std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                // Wide names: their low bytes are enough to recognise them.
                for (std::size_t i = 0; i < bytes.size(); i += 2)
                    if (bytes[i] >= 32 && bytes[i] < 127) names += bytes[i];
                names += "\n";
            }
        return names;
    }

    PlayRun play;
};

struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba) && width == 640; }
    // Pixels of the region with every channel at least `light` (text drawn in white).
    std::uint32_t CountLight(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint8_t light) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (p[0] >= light && p[1] >= light && p[2] >= light) ++n;
            }
        return n;
    }
    // Pixels of the region within 12 of the colour on every channel.
    std::uint32_t CountNear(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, int r, int g, int b) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (std::abs(p[0] - r) <= 12 && std::abs(p[1] - g) <= 12 && std::abs(p[2] - b) <= 12) ++n;
            }
        return n;
    }
};

TEST(PlayCampaign, TheRoadFromTheStartScreenThroughM01ToM02) {
    CampaignRun run("road");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Run(run.Script("campaign_start.txt"), kRoadFrames), 0) << run.play.Program().StandardError();
    // Single player without a profile: the question, YES, the profile screen (in name entry:
    // the text typed there makes the profile), back to the main menu, the campaign.
    const long question = run.Opened(0, "DIALOG_YESNO");
    ASSERT_GE(question, 0) << run.play.TraceText().substr(0, 3000);
    const long profile = run.Opened(question, "SELECT_PROFILE");
    ASSERT_GE(profile, 0);
    const long single = run.Opened(profile, "SINGLE_PLAYER");
    ASSERT_GE(single, 0);
    const long campaign = run.Opened(single, "NEW_CAMPAIGN");
    ASSERT_GE(campaign, 0);
    // Normal chosen: the first mission's lock, the save of the campaign, the post-shell phase.
    const long lock = run.Lock(campaign, "m01_kessa_pumphouse.mis");
    ASSERT_GE(lock, 0);
    const long save = run.Message(lock, 64);
    ASSERT_GE(save, 0);
    const Json& saved = run.play.Lines()[static_cast<std::size_t>(save)]["p"];
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].get<std::string>().rfind("C_", 0), 0u) << saved.dump();
    EXPECT_EQ(saved[1], true);
    EXPECT_EQ(saved[2], 2);
    const long postShell = run.Phase(save, kPhasePostShell);
    ASSERT_GE(postShell, 0);
    // The loading screen opens, the load's steps run, then the action with the screen closed.
    const long loading = run.Opened(postShell, "LOADING");
    ASSERT_GE(loading, 0);
    const long step = run.Message(loading, 885);
    ASSERT_GE(step, 0);
    EXPECT_GE(run.Message(step, 205), 0);
    const long action = run.Phase(step, kPhaseAction);
    ASSERT_GE(action, 0);
    // The mission opens on the kit screen, whose A without a change only closes it.
    const long kitScreen = run.Opened(action, "EQUIP_SETUP");
    ASSERT_GE(kitScreen, 0) << "the kit screen at the mission's start";
    EXPECT_LE(run.Frame(kitScreen) - run.Frame(action), 3);
    const long kitOpen = run.Message(kitScreen, 262);
    ASSERT_GE(kitOpen, 0);
    EXPECT_EQ(run.play.Lines()[static_cast<std::size_t>(kitOpen)]["p"][0], true);
    const long kitDone = run.Message(kitOpen + 1, 262);
    ASSERT_GE(kitDone, 0);
    EXPECT_EQ(run.play.Lines()[static_cast<std::size_t>(kitDone)]["p"][0], false);
    const long kitSent = run.Message(kitScreen, 127);
    EXPECT_TRUE(kitSent < 0 || kitSent > kitDone) << "no kit sent";
    // m01 won: the report, A and YES: the next mission requested, the campaign saved again.
    const long postAction = run.Phase(action, kPhasePostAction);
    ASSERT_GE(postAction, 0) << "m01 did not end";
    const long report = run.Opened(postAction, "AFTER_ACTION");
    ASSERT_GE(report, 0);
    EXPECT_GE(run.Opened(report, "DIALOG_YESNO"), 0) << "the continue question";
    const long next = run.Lock(report, "m02_quarry_road.mis");
    ASSERT_GE(next, 0);
    EXPECT_GE(run.Message(next, 64), 0) << "the campaign saved after the advance";
    // The save box's second, then the shell left again for m02 through the loading screen.
    const long again = run.Opened(next, "LOADING");
    ASSERT_GE(again, 0);
    EXPECT_GE(run.Frame(again) - run.Frame(next), 55);
    EXPECT_GE(run.Phase(again, kPhaseAction), 0);
    const std::string log = run.play.Program().Log();
    EXPECT_NE(log.find("Script Trace: Mission complete!"), std::string::npos);

    // The run directory holds the profile and the campaign save.
    const std::string saves = run.Saves();
    EXPECT_NE(saves.find("RecruitZ"), std::string::npos) << saves;
    EXPECT_NE(saves.find("C_Campaign"), std::string::npos) << saves;

    // A second run: the profile is there, so single player opens its menu at once; the new
    // campaign lists the save, and A on it goes on with the next mission, m02.
    const std::filesystem::path second = run.play.Program().Root() / "second.txt";
    std::ofstream(second) << "frame 300 pad 0 press a\nframe 304 pad 0 release a\n"
                             "frame 360 pad 0 press a\nframe 366 pad 0 release a\n"
                             "frame 420 pad 0 press up\nframe 426 pad 0 release up\n"
                             "frame 480 pad 0 press a\nframe 486 pad 0 release a\n"
                             "frame 540 pad 0 press a\nframe 546 pad 0 release a\n";
    ASSERT_EQ(run.Run(second.string(), 600), 0) << run.play.Program().StandardError();
    const long listed = run.Opened(run.Opened(0, "SINGLE_PLAYER"), "NEW_CAMPAIGN");
    ASSERT_GE(listed, 0) << run.play.TraceText().substr(0, 3000);
    EXPECT_GE(run.Lock(listed, "m02_quarry_road.mis"), 0) << "the listed save goes on with its next mission";
    EXPECT_GE(run.Opened(listed, "LOADING"), 0);
}

// Under GL: the loading screen's first picture (the frame the campaign starts on) holds the
// mission line and the four bar frames; the report shows its score.
TEST(PlayCampaign, TheLoadingScreenAndTheReportDraw) {
    CampaignRun run("pictures");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path loadingShot = run.play.Program().Root() / "loading.png";
    const std::filesystem::path reportShot = run.play.Program().Root() / "report.png";
    const int status = run.Run(run.Script("campaign_start.txt"), 1556,
                               {"--gfx", "gl", "--screenshot", "821:" + loadingShot.string(), "--screenshot",
                                "1550:" + reportShot.string()});
    if (status != 0 && run.play.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.play.Program().StandardError();
    ASSERT_EQ(status, 0) << run.play.Program().StandardError();
    ASSERT_EQ(run.Frame(run.Opened(0, "LOADING")), 821) << "the campaign starts on the frame of the picture";
    Picture loading, report;
    ASSERT_TRUE(loading.Read(loadingShot));
    ASSERT_TRUE(report.Read(reportShot));
    EXPECT_GT(loading.CountLight(70, 324, 400, 344, 200), 40u) << "the mission line";
    // The bars' frames in colour 117 (0.35 0.35 0.3) under the line.
    for (std::uint32_t bar = 0; bar < 4; ++bar)
        EXPECT_GT(loading.CountNear(70 + bar * 122, 370, 70 + bar * 122 + 120, 390, 89, 89, 76), 1500u) << "bar " << bar + 1;
    EXPECT_GT(report.CountLight(380, 360, 500, 384, 200), 10u) << "the score";
    EXPECT_GT(report.CountLight(120, 74, 520, 96, 200), 40u) << "the mission line";
}

// A campaign of m01 alone: its win ends the campaign, so the report plays the outro; once it
// has played out the report takes its updates back, and the save of the finished campaign
// closes its box after a second and goes on to the main menu.
TEST(PlayCampaign, TheOutroOfTheLastMissionHandsTheReportBackItsUpdates) {
    CampaignRun run("outro");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.play.Program().OverlayDataFile(
        "campaign.xml", "<Campaign>\n\t<Mission>\n\t\t<Filename>m01_kessa_pumphouse.mis</Filename>\n\t</Mission>\n</Campaign>\n");
    // The road's script up to m01's win; on the report nothing is pressed while the outro plays
    // (a button would skip it after its first second).
    std::ifstream road(run.Script("campaign_start.txt"));
    std::string script, line;
    while (std::getline(road, line))
        if (line.rfind("frame ", 0) != 0 || std::stoi(line.substr(6)) < 1500) script += line + "\n";
    script += "frame 1760 pad 0 press a\nframe 1766 pad 0 release a\n"   // the report: go on?
              "frame 1820 pad 0 press a\nframe 1826 pad 0 release a\n";  // YES: saved, then the main menu
    const std::filesystem::path path = run.play.Program().Root() / "outro.txt";
    std::ofstream(path) << script;
    ASSERT_EQ(run.Run(path.string(), 2000), 0) << run.play.Program().StandardError();

    const long postAction = run.Phase(0, kPhasePostAction);
    const long report = run.Opened(postAction, "AFTER_ACTION");
    ASSERT_GE(report, 0) << "m01 did not end";
    // The report opens the outro as it shows (the trace writes the inner open first).
    const long outro = run.Opened(postAction, "INTRO_MOVIE");
    ASSERT_GE(outro, 0) << run.play.Program().Log();
    EXPECT_EQ(run.Frame(outro), run.Frame(report));
    const long outroEnd = run.Find(outro, [](const Json& j) { return j["id"] == 195 && j["p"][0] == "INTRO_MOVIE"; });
    ASSERT_GE(outroEnd, 0);
    // The outro of data/video/movies.txt plays its two seconds.
    EXPECT_GE(run.Frame(outroEnd) - run.Frame(outro), 118);
    EXPECT_LE(run.Frame(outroEnd) - run.Frame(outro), 124);
    EXPECT_LT(run.Frame(outroEnd), 1760);
    const long question = run.Opened(outroEnd, "DIALOG_YESNO");
    ASSERT_GE(question, 0) << "the continue question";
    const long save = run.Message(question, 64);
    ASSERT_GE(save, 0) << "the finished campaign saved";
    const long box = run.Opened(question, "DIALOG_INFO_NO_OK");
    ASSERT_GE(box, 0);
    const long menu = run.Opened(box, "MAIN");
    ASSERT_GE(menu, 0) << "the saving box never closed";
    EXPECT_GE(run.Frame(menu) - run.Frame(box), 58);
    EXPECT_LE(run.Frame(menu) - run.Frame(box), 64);
    EXPECT_LT(run.Lock(report, "m01_kessa_pumphouse.mis"), 0) << "no mission follows the last";
}

}  // namespace
