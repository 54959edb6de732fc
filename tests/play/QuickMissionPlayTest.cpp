// The quick mission and the profile editor in the running program, driven by pad scripts
// from the start screen with a saved profile written beforehand by the game's own save code:
// the quick mission's road to the action phase of the first "sp_mission_" map, a rename that
// leaves the profile on disk under its new name, and the editor's soldier previews under GL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/PlayRun.h"
#include "play/ProfileWriter.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr std::uint32_t kPhasePostShell = 4, kPhaseAction = 6;

int RunScript(PlayRun& run, const char* script, int frames, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", run.TracePath().string(), "--frames",
                                     std::to_string(frames), "--input-script", tavrin::test::SourceDir() + "/data/input/" + script};
    args.insert(args.end(), extra.begin(), extra.end());
    if (extra.empty()) args.insert(args.end(), {"--gfx", "null"});
    const int status = run.Program().Run(args, {}, 240);
    run.ReadTrace();
    return status;
}

// The first message line at or after `from` that the test accepts; -1 when none.
long Find(const PlayRun& run, long from, const std::function<bool(const Json&)>& test) {
    const std::vector<Json>& lines = run.Lines();
    for (std::size_t i = static_cast<std::size_t>(from < 0 ? 0 : from); i < lines.size(); ++i)
        if (lines[i].contains("msg") && lines[i].contains("p") && test(lines[i])) return static_cast<long>(i);
    return -1;
}
long Opened(const PlayRun& run, long from, const std::string& screen) {
    return Find(run, from, [&](const Json& j) { return j["id"] == 194 && j["p"].size() == 3 && j["p"][1] == screen; });
}
long Phase(const PlayRun& run, long from, std::uint32_t phase) {
    return Find(run, from, [&](const Json& j) {
        return j["id"] == 42 && !j["p"].empty() && (j["p"][0].get<std::uint32_t>() >> 24) == phase;
    });
}
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The colours of the map page's picture in a shot (0 when the shot does not read): the side
// box at (120, 110), its map list 40 down, the picture at (12, 12) in the list, 128 x 96.
std::size_t PictureColours(const std::filesystem::path& shot) {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    if (!plat::ReadPng(shot.c_str(), width, height, rgba) || width != 640 || height < 256) return 0;
    std::set<std::uint32_t> colours;
    for (std::uint32_t y = 164; y < 256; ++y)
        for (std::uint32_t x = 134; x < 258; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            colours.insert(static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2]);
        }
    return colours.size();
}

// A frame of the run and the pixels of a box where it differs from another frame.
struct Box {
    std::uint32_t left, top, right, bottom;
};
struct Shot {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba) && width == 640; }
    std::uint32_t Differing(const Shot& other, const Box& b) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = b.top; y < b.bottom && y < height && y < other.height; ++y)
            for (std::uint32_t x = b.left; x < b.right && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                const std::uint8_t* q = &other.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (std::abs(p[0] - q[0]) > 16 || std::abs(p[1] - q[1]) > 16 || std::abs(p[2] - q[2]) > 16) ++n;
            }
        return n;
    }
};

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

TEST(PlayQuickMission, TheFirstMapOfTheMissionsStartsOnNormal) {
    PlayRun run("quick-mission");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Quick"}));
    ASSERT_EQ(RunScript(run, "quick_mission.txt", 1100), 0) << run.Program().StandardError();
    const long single = Opened(run, 0, "SINGLE_PLAYER");
    ASSERT_GE(single, 0) << run.TraceText().substr(0, 3000);
    const long quick = Opened(run, single, "QUICK_MISSION");
    ASSERT_GE(quick, 0);
    // The lock names the mission by its path, then the post-shell phase, the loading screen
    // and the action of that mission.
    const long lock = Find(run, quick, [](const Json& j) {
        return j["id"] == 636 && !j["p"].empty() && j["p"][0].is_string() &&
               EndsWith(j["p"][0].get<std::string>(), "sp_mission_mill_crossing.mis");
    });
    ASSERT_GE(lock, 0) << run.TraceText().substr(0, 6000);
    const long postShell = Phase(run, lock, kPhasePostShell);
    ASSERT_GE(postShell, 0);
    const long loading = Opened(run, postShell, "LOADING");
    ASSERT_GE(loading, 0);
    EXPECT_GE(Phase(run, loading, kPhaseAction), 0);
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("SPQuickMission: the mission file is not found"), std::string::npos);
}

// Under GL the map page shows the first map's picture: the picture's square holds the many
// colours of a frame of the mission, not the one colour of an empty box.
TEST(PlayQuickMission, TheMapPageShowsTheMapsPicture) {
    PlayRun run("quick-mission-gl");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Quick"}));
    const std::filesystem::path shot = run.Program().Root() / "maps.png";
    const int status = RunScript(run, "quick_mission.txt", 530, {"--gfx", "gl", "--screenshot", "520:" + shot.string()});
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    EXPECT_GT(PictureColours(shot), 30u);
}

// The same for the vehicle maps: the first of them, the quarry's test drive, has its picture.
TEST(PlayQuickMission, TheVehicleMapPageShowsTheMapsPicture) {
    PlayRun run("quick-mission-vehicle-gl");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Quick"}));
    const std::filesystem::path shot = run.Program().Root() / "maps.png";
    const int status = RunScript(run, "quick_mission_vehicle.txt", 540, {"--gfx", "gl", "--screenshot", "530:" + shot.string()});
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    ASSERT_GE(Opened(run, 0, "QUICK_MISSION"), 0) << run.TraceText().substr(0, 3000);
    EXPECT_GT(PictureColours(shot), 30u);
}

TEST(PlayQuickMission, TheProfileEditorRenamesTheProfileOnDisk) {
    PlayRun run("profile-edit");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Hosty"}));
    ASSERT_EQ(RunScript(run, "profile_edit.txt", 900), 0) << run.Program().StandardError();
    const long profiles = Opened(run, 0, "SELECT_PROFILE");
    ASSERT_GE(profiles, 0) << run.TraceText().substr(0, 3000);
    ASSERT_GE(Opened(run, profiles, "EDIT_PROFILE"), 0);
    const std::string names = SaveNames(run);
    EXPECT_NE(names.find("HostZ"), std::string::npos) << names;
    EXPECT_EQ(names.find("Hosty"), std::string::npos) << names;
}

// Under GL the profile editor shows its soldiers, reached from the campaign road's profile
// selection (a profile made on the text input circle): the main page's single soldier, then
// the appearance page's three, each in a window of the carousel where the profile
// selection's frame held none; X puts the next model set's soldiers there, and turning the
// carousel moves another look into the middle, which changes every window; A leaves only
// the single soldier, nothing of the carousel behind. Each soldier plays his looping motion.
// The campaign squad's own model sets (rifleman_holt_woods and the others) dress their
// soldiers and are not among the sets offered, so X and the turn show looks that differ.
TEST(PlayQuickMission, TheAppearancePageShowsThreeSoldiersThatTurn) {
    PlayRun run("profile-appearance-gl");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path root = run.Program().Root();
    const std::vector<std::pair<int, std::string>> frames = {
        {510, "selection-early.png"}, {540, "selection.png"}, {660, "main.png"}, {740, "three.png"}, {880, "next-set.png"}, {960, "turned.png"},
        {1090, "kept.png"}};
    std::vector<std::string> extra = {"--gfx", "gl"};
    for (const auto& [frame, file] : frames) extra.insert(extra.end(), {"--screenshot", std::to_string(frame) + ":" + (root / file).string()});
    const int status = RunScript(run, "profile_appearance.txt", 1100, extra);
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    ASSERT_GE(Opened(run, 0, "EDIT_PROFILE"), 0) << run.TraceText().substr(0, 3000);
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("UIHuman: Could not"), std::string::npos) << log;

    std::map<std::string, Shot> shots;
    for (const auto& [frame, file] : frames) ASSERT_TRUE(shots[file].Read(root / file)) << file;
    // The profile selection's soldier plays his looping motion: 30 frames apart his window
    // (444, 121) 139 x 219 differs, the menu's left of it does not.
    EXPECT_GT(shots["selection.png"].Differing(shots["selection-early.png"], Box{444, 121, 583, 340}), 100u);
    EXPECT_LT(shots["selection.png"].Differing(shots["selection-early.png"], Box{20, 120, 200, 290}), 20u);
    // The main page's single soldier, large at the left.
    EXPECT_GT(shots["main.png"].Differing(shots["selection.png"], Box{60, 110, 280, 330}), 4000u);
    // The carousel's windows where they do not overlap (left, centre, right), above the names.
    const Box windows[] = {{84, 160, 192, 330}, {240, 100, 400, 330}, {446, 160, 580, 330}};
    for (const Box& w : windows) {
        SCOPED_TRACE(std::to_string(w.left) + "," + std::to_string(w.top));
        EXPECT_GT(shots["three.png"].Differing(shots["selection.png"], w), 1500u) << "a soldier in the window";
        EXPECT_GT(shots["next-set.png"].Differing(shots["three.png"], w), 1000u) << "the next set's soldier";
        EXPECT_GT(shots["turned.png"].Differing(shots["next-set.png"], w), 300u) << "the carousel turned";
    }
    // A keeps the look: back on the main page only the single soldier stands, and the middle
    // of the picture is the start view again, as behind the profile selection (above its box).
    EXPECT_LT(shots["kept.png"].Differing(shots["selection.png"], Box{240, 100, 400, 295}), 200u);
    EXPECT_GT(shots["kept.png"].Differing(shots["selection.png"], Box{60, 110, 280, 330}), 4000u);
}

}  // namespace
