// The in-game action menu and the save and load screen in the running program: a quick mission
// started through the screens (data/input/quick_mission.txt) and then data/input/
// action_menu_save.txt: START opens the menu and pauses the game, the menu's save writes a
// quick-mission save into the run's user data, resume lets the game go on; later the menu's
// load puts the saved game back through the loading screen, the player where he stood.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/PlayRun.h"
#include "play/ProfileWriter.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

// The quick mission's road, then the menu's script, as one pad script.
std::filesystem::path JoinedScript(PlayRun& run) {
    const std::filesystem::path joined = run.Program().Root() / "quick_mission_then_menu.txt";
    std::ofstream out(joined);
    for (const char* part : {"quick_mission.txt", "action_menu_save.txt"}) {
        std::ifstream in(std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / part);
        out << in.rdbuf() << "\n";
    }
    return joined;
}

int RunScript(PlayRun& run, int frames, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", run.TracePath().string(), "--frames",
                                     std::to_string(frames), "--input-script", JoinedScript(run).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    if (extra.empty()) args.insert(args.end(), {"--gfx", "null"});
    const int status = run.Program().Run(args, {}, 240);
    run.ReadTrace();
    return status;
}

long Find(const PlayRun& run, long from, const std::function<bool(const Json&)>& test) {
    const std::vector<Json>& lines = run.Lines();
    for (std::size_t i = static_cast<std::size_t>(from < 0 ? 0 : from); i < lines.size(); ++i)
        if (test(lines[i])) return static_cast<long>(i);
    return -1;
}
long Message(const PlayRun& run, long from, int id) {
    return Find(run, from, [&](const Json& j) { return j.contains("msg") && j["id"] == id; });
}
long Opened(const PlayRun& run, long from, const std::string& screen) {
    return Find(run, from, [&](const Json& j) {
        return j.contains("msg") && j["id"] == 194 && j["p"].size() == 3 && j["p"][1] == screen;
    });
}
int FrameAt(const PlayRun& run, long line) { return line < 0 ? -1 : run.Lines()[static_cast<std::size_t>(line)]["f"].get<int>(); }

// The soldiers' positions in their once-a-second lines between two trace lines.
std::map<std::string, std::vector<std::vector<double>>> Soldiers(const PlayRun& run, long from, long to) {
    std::map<std::string, std::vector<std::vector<double>>> found;
    for (long i = from; i >= 0 && i < to && i < static_cast<long>(run.Lines().size()); ++i) {
        const Json& j = run.Lines()[static_cast<std::size_t>(i)];
        if (j.contains("obj") && j["obj"] == "human" && j.contains("pos"))
            found[j["name"].get<std::string>()].push_back(j["pos"].get<std::vector<double>>());
    }
    return found;
}
double Distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

// The names of the run's saved games (their low bytes are enough to recognise them).
std::string SaveNames(PlayRun& run) {
    std::string names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.Program().RunDir() / "userdata"))
        if (entry.path().filename() == "SaveName.dat") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::size_t i = 0; i < bytes.size(); i += 2)
                if (bytes[i] >= 32 && bytes[i] < 127) names += bytes[i];
            names += "\n";
        }
    return names;
}

TEST(PlaySaveLoad, TheMenuSavesTheQuickMissionAndLoadsItBack) {
    PlayRun run("action-menu-save");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Quick"}));
    ASSERT_EQ(RunScript(run, 1800), 0) << run.Program().StandardError();
    // START names controller 0, opens the menu and holds the game.
    const long named = Find(run, 0, [](const Json& j) {
        return j.contains("msg") && j["id"] == 1139 && !j["p"].empty() && j["p"][0] == 0;
    });
    ASSERT_GE(named, 0) << run.TraceText().substr(0, 2000);
    const long menu = Opened(run, named, "ACTION_MENU");
    ASSERT_GE(menu, 0);
    const long paused = Message(run, named, 1113);
    ASSERT_GE(paused, 0);
    EXPECT_LE(FrameAt(run, paused), FrameAt(run, menu));
    // Save: the screen proposes "Q_" and the default name's text; A saves it as a quick mission.
    const long screen = Opened(run, menu, "SAVE_LOAD");
    ASSERT_GE(screen, 0);
    const long save = Find(run, screen, [](const Json& j) {
        return j.contains("msg") && j["id"] == 64 && j["p"].size() == 3 && j["p"][0] == "Q_Save" && j["p"][1] == true &&
               j["p"][2] == 1;
    });
    ASSERT_GE(save, 0) << "64 Q_Save true 1";
    EXPECT_EQ(Message(run, screen, 212), -1) << "no save error";
    EXPECT_NE(SaveNames(run).find("Q_Save"), std::string::npos) << SaveNames(run);
    // Back on the menu, resume lets the game go.
    const long back = Opened(run, save, "ACTION_MENU");
    ASSERT_GE(back, 0);
    const long resumed = Message(run, back, 1114);
    ASSERT_GE(resumed, 0);
    // No soldier moved while the menu and the save screen were up.
    const auto held = Soldiers(run, menu, resumed);
    ASSERT_FALSE(held.empty());
    for (const auto& [name, positions] : held)
        for (const auto& at : positions) EXPECT_LT(Distance(at, positions.front()), 1e-3) << name;
    // The player walks off; the saved spot is where he stood when the menu opened.
    const long again = Find(run, resumed, [](const Json& j) { return j.contains("msg") && j["id"] == 1139; });
    ASSERT_GE(again, 0);
    const auto walked = Soldiers(run, resumed, again);
    std::string player;
    double farthest = 0.0;
    for (const auto& [name, positions] : walked) {
        const auto it = held.find(name);
        if (it == held.end()) continue;
        const double moved = Distance(positions.back(), it->second.front());
        if (moved > farthest) farthest = moved, player = name;
    }
    ASSERT_GT(farthest, 1.0) << "the player walked away from the saved spot";
    // Load: the list, the save, the question; then the loading screen and the saved game.
    const long list = Opened(run, again, "SAVE_LOAD");
    ASSERT_GE(list, 0);
    const long loading = Opened(run, list, "LOADING");
    ASSERT_GE(loading, 0);
    const long loaded = Message(run, loading, 65);
    ASSERT_GE(loaded, 0);
    const auto after = Soldiers(run, loaded, static_cast<long>(run.Lines().size()));
    ASSERT_TRUE(after.count(player)) << player;
    EXPECT_LT(Distance(after.at(player).front(), held.at(player).front()), 0.1) << player;
}

// The menu's save continued from the shell: a first run saves "Q_Save" through the menu, a
// second in the same run directory (data/input/quick_mission_continue.txt) opens the quick
// mission on its saved games and continues it: the loading screen, then the saved game read.
TEST(PlaySaveLoad, AMenuSaveIsContinuedFromTheQuickMissionScreen) {
    PlayRun run("action-menu-continue");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Quick"}));
    ASSERT_EQ(RunScript(run, 1240), 0) << run.Program().StandardError();
    ASSERT_NE(SaveNames(run).find("Q_Save"), std::string::npos) << SaveNames(run);
    const std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                           "--frames", "700", "--input-script",
                                           tavrin::test::SourceDir() + "/data/input/quick_mission_continue.txt"};
    ASSERT_EQ(run.Program().Run(args, {}, 240), 0) << run.Program().StandardError();
    run.ReadTrace();
    const long quick = Opened(run, 0, "QUICK_MISSION");
    ASSERT_GE(quick, 0) << run.TraceText().substr(0, 3000);
    const long loading = Opened(run, quick, "LOADING");
    ASSERT_GE(loading, 0);
    EXPECT_GE(Message(run, loading, 65), 0) << "the saved game read";
    EXPECT_EQ(Message(run, quick, 213), -1) << "no load error";
    EXPECT_EQ(run.Program().Log().find("cannot be continued"), std::string::npos);
}

// Under GL the open menu (frame 1030, on resume) shows its panel over the veiled mission: the
// panel's colour fills its corner and the middle row's label, resume, is lettered in the
// highlight's colour.
TEST(PlaySaveLoad, TheOpenMenuShowsItsPanelAndItems) {
    PlayRun run("action-menu-gl");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Quick"}));
    const std::filesystem::path shot = run.Program().Root() / "menu.png";
    const int status = RunScript(run, 1035, {"--gfx", "gl", "--screenshot", "1030:" + shot.string()});
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(plat::ReadPng(shot.c_str(), width, height, rgba));
    ASSERT_EQ(width, 640u);
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; };
    // The panel: "BG" at (180, 140), 280 x 190; its lower left corner is empty of items.
    const std::uint8_t* corner = at(190, 320);
    int same = 0, lettered = 0;
    for (std::uint32_t y = 300; y < 326; ++y)
        for (std::uint32_t x = 184; x < 214; ++x) {
            const std::uint8_t* p = at(x, y);
            if (std::abs(p[0] - corner[0]) <= 4 && std::abs(p[1] - corner[1]) <= 4 && std::abs(p[2] - corner[2]) <= 4) ++same;
        }
    EXPECT_GE(same, 30 * 26 - 10) << "one colour in the panel's corner";
    EXPECT_LT(corner[0], 90);
    EXPECT_GT(corner[1], corner[0]) << "the panel's green-grey";
    // The middle row: the list at (220, 200), its second row 30 down, 24 high.
    for (std::uint32_t y = 230; y < 254; ++y)
        for (std::uint32_t x = 220; x < 420; ++x) {
            const std::uint8_t* p = at(x, y);
            if (p[0] > 200 && p[1] > 140 && p[2] < 130) ++lettered;
        }
    EXPECT_GT(lettered, 20) << "the selected item's label in the highlight's colour (id 26)";
}

}  // namespace
