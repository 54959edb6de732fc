// The multiplayer set-up screens in the running program, driven by pad scripts from the
// start screen: the system-link road through the profile panes to the game list, and the
// split-screen road of two pads to the lobby, with saved profiles written beforehand by the
// game's own save code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>

#include "platform/gfx/PngFile.h"
#include "play/ConsolePair.h"
#include "play/PlayRun.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "play/ProfileWriter.h"

namespace {

using tavrin::test::PlayRun;

// A picture the program wrote: the pixels of a region whose every channel is below 100.
struct Picture {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    bool Read(const std::filesystem::path& path) { return plat::ReadPng(path.c_str(), width, height, rgba) && width == 640; }
    std::uint32_t CountDark(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (p[0] < 100 && p[1] < 100 && p[2] < 100) ++n;
            }
        return n;
    }
    // Pixels of a region whose every channel is below (above) a level.
    std::uint32_t CountBelow(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint8_t level) const {
        return CountIf(x0, y0, x1, y1, [&](const std::uint8_t* p) { return p[0] < level && p[1] < level && p[2] < level; });
    }
    std::uint32_t CountAbove(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::uint8_t level) const {
        return CountIf(x0, y0, x1, y1, [&](const std::uint8_t* p) { return p[0] > level && p[1] > level && p[2] > level; });
    }
    template <typename Test>
    std::uint32_t CountIf(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, Test test) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x)
                if (test(&rgba[(static_cast<std::size_t>(y) * width + x) * 4])) ++n;
        return n;
    }
    // Pixels of a region whose every channel is above 170: light text on a dark pane.
    std::uint32_t CountLight(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (p[0] > 170 && p[1] > 170 && p[2] > 170) ++n;
            }
        return n;
    }
    // Pixels of a region that differ from another picture's by more than 24 in a channel.
    std::uint32_t CountChanged(const Picture& other, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::uint32_t n = 0;
        if (other.width != width || other.height != height) return 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
                for (std::size_t k = 0; k < 3; ++k)
                    if (std::abs(rgba[at + k] - other.rgba[at + k]) > 24) {
                        ++n;
                        break;
                    }
            }
        return n;
    }
    // Distinct colours of a region (16 levels a channel): a picture has many, a flat quad one.
    std::uint32_t CountDistinct(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::vector<bool> seen(4096);
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                const std::size_t key = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | p[2] >> 4;
                if (!seen[key]) seen[key] = true, ++n;
            }
        return n;
    }
    // Pixels of a region whose red stands at least 60 over its blue: the highlighted row's amber.
    std::uint32_t CountWarm(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const {
        std::uint32_t n = 0;
        for (std::uint32_t y = y0; y < y1 && y < height; ++y)
            for (std::uint32_t x = x0; x < x1 && x < width; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
                if (p[0] >= p[2] + 60) ++n;
            }
        return n;
    }
};

// Whether a headless GL run can draw here: a run of a few frames that asks for it.
bool HasHeadlessGL() {
    tavrin::test::ProgramRun probe("mp-gl-probe");
    probe.UseSourceData();
    const int status = probe.Run({"--headless", "--gfx", "gl", "--frames", "2"}, {}, 60);
    return status == 0;
}

// The game name, maximum players and lobby configuration of a game description as the trace
// writes a record payload (its stream form in hexadecimal): version text, change masks (8 +
// 4 bytes), flags (4), game name, message of the day, maximum players (1), players in the
// game (1), the listed players (a count byte and an id each), the dead mask (2), the
// semaphore (1), five 4-byte and one 8-byte field, then a 16-bit word whose bits 3-5 are the
// lobby configuration; texts are a 32-bit length and their bytes.
struct Described {
    std::string name;
    int maxPlayers = -1;
    int lobby = -1;
};
bool ReadDescription(const nlohmann::json& payload, Described& out) {
    if (!payload.is_object() || payload.value("class", 0) != 129) return false;
    const std::string hex = payload.value("hex", std::string());
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    std::size_t at = 0;
    const auto text = [&](std::string* into) {
        if (at + 4 > bytes.size()) return false;
        const std::uint32_t n = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
        at += 4;
        if (n > bytes.size() - at) return false;
        if (into) into->assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return true;
    };
    if (!text(nullptr)) return false;
    at += 16;
    if (!text(&out.name) || !text(nullptr) || at >= bytes.size()) return false;
    out.maxPlayers = bytes[at];
    at += 2;
    if (at >= bytes.size()) return false;
    at += 1 + bytes[at] + 2 + 1 + 4 + 4 + 8 + 4 + 4;
    if (at + 2 > bytes.size()) return false;
    out.lobby = (bytes[at] | bytes[at + 1] << 8) >> 3 & 7;
    return true;
}

// "194 opener>screen" of the trace, in order.
std::vector<std::string> OpenedScreens(const PlayRun& run) {
    std::vector<std::string> opened;
    for (const auto& line : run.Messages("kMsgID_OpenScreen"))
        if (line["p"].size() == 3) opened.push_back(line["p"][0].get<std::string>() + ">" + line["p"][1].get<std::string>());
    return opened;
}

TEST(PlayMPSetup, TheLinkRoadReachesTheGameListWithTheInformationClientOn) {
    PlayRun run("mp-road");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Hosty", "Second"}));
    std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                     "--frames", "720", "--input-script",
                                     tavrin::test::SourceDir() + "/data/input/mp_join_link.txt"};
    ASSERT_EQ(run.Program().Run(args, {}, 240), 0) << run.Program().StandardError();
    run.ReadTrace();
    const std::vector<std::string> opened = OpenedScreens(run);
    for (const char* step : {"MAIN>MULTI_PLAYER", "MULTI_PLAYER>PROFILE_SELECTION", "PROFILE_SELECTION>GAME_LIST"})
        EXPECT_NE(std::find(opened.begin(), opened.end(), step), opened.end()) << step;
    EXPECT_FALSE(run.Messages("kMsgID_ActivateInfoClient").empty());
}

// Two consoles on loopback, each driven only by its pad script: the host goes the link road
// to "SERVER_SCREEN" and creates a team game; the client finds it in "GAME_LIST" and joins.
TEST(PlayMPSetup, AHostServesFromTheServerScreenAndAClientJoinsFromTheGameList) {
    tavrin::test::Console host("mp-link-host"), client("mp-link-client");
    if (!host.play.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(host.play.Program().RunDir(), {"Hosty"}));
    ASSERT_TRUE(tavrin::test::WriteProfiles(client.play.Program().RunDir(), {"Joiner"}));
    const int port = tavrin::test::FreeGamePort();
    const std::string input = tavrin::test::SourceDir() + "/data/input/";
    // The client's search asks once as its game list opens: the host serves by then. (The
    // list's further searches wait on the game clock, which the front end keeps stopped.)
    const pid_t hostPid =
        host.Host(port, {"--input-script", input + "mp_host_link.txt"}, tavrin::test::Hosting::kByPad);
    if (hostPid < 0) FAIL() << "the host never served: " << host.Log();
    // The client draws under GL when the machine can: its picture of the list before the join.
    std::filesystem::path shotPath = client.play.Program().Root() / "list.png";
    std::vector<std::string> clientLaunch = {"--input-script", input + "mp_join_link.txt"};
    if (HasHeadlessGL()) clientLaunch.insert(clientLaunch.end(), {"--gfx", "gl", "--screenshot", "1400:" + shotPath.string()});
    else shotPath.clear();
    const int clientStatus = tavrin::test::ProgramRun::Wait(client.Start("127.0.0.2", port, 1900, clientLaunch), 240);
    kill(hostPid, SIGTERM);
    const int hostStatus = tavrin::test::ProgramRun::Wait(hostPid);
    EXPECT_EQ(clientStatus, 0) << client.play.Program().StandardError();
    EXPECT_EQ(hostStatus, 0) << host.play.Program().StandardError();
    host.play.ReadTrace();
    client.play.ReadTrace();

    // The host created its game from the server screen: mode 2, screen 25.
    bool hosting = false;
    for (const auto& change : host.play.Messages("kMsgID_ChangeGameStates")) {
        const std::uint32_t word = change["p"][0].get<std::uint32_t>();
        hosting = hosting || ((word >> 16 & 0xFFu) == 2 && (word >> 8 & 0xFFu) == 25);
    }
    EXPECT_TRUE(hosting);
    // The client joined from its game list: mode 3, screen 25.
    bool joining = false;
    for (const auto& change : client.play.Messages("kMsgID_ChangeGameStates")) {
        const std::uint32_t word = change["p"][0].get<std::uint32_t>();
        joining = joining || ((word >> 16 & 0xFFu) == 3 && (word >> 8 & 0xFFu) == 25);
    }
    EXPECT_TRUE(joining);
    EXPECT_NE(host.Log().find("[NETWORKING] Connection received on port 1"), std::string::npos) << host.Log();
    bool entered = false;  // the client's system (1) added on the host
    for (const auto& add : host.play.Messages("kMsgID_AddLogicalSystem"))
        entered = entered || (add["p"].size() >= 2 && add["p"][1] == 1);
    EXPECT_TRUE(entered);

    // Under GL the client's list shows the host's game in row 0 (dark text on the highlighted
    // row's light background) and nothing in row 1.
    Picture shot;
    if (!shotPath.empty() && shot.Read(shotPath)) {
        EXPECT_GT(shot.CountDark(40, 93, 240, 113), 20u) << "the session name in SESSION0";
        EXPECT_GT(shot.CountDark(250, 93, 330, 113), 5u) << "its player count";
        EXPECT_LT(shot.CountDark(40, 123, 240, 143), 5u) << "row 1 is empty";
        // The selected row 0 is drawn highlighted; row 1 keeps its grey.
        EXPECT_GT(shot.CountWarm(300, 92, 420, 114), 2000u) << "row 0's highlight";
        EXPECT_LT(shot.CountWarm(300, 122, 420, 144), 100u) << "row 1 is not highlighted";
    }
}

// Split screen on one console, two pads in one script: pads 0 and 1 each join and pick a
// profile on "PROFILE_SELECTION"; with both chosen the road goes on through
// "MODE_SELECTION" to "SERVER_SCREEN", whose accept creates the game (mode 2, screen 25)
// and opens "GAME_LOBBY" itself. Under GL both panes are drawn while pad 1 chooses (pad 0's
// with its soldier, whose looping motion changes his viewport between two pictures 30 frames
// apart), the maximum players row disabled and the map pane with the mission's picture.
TEST(PlayMPSetup, TwoPadsPickTheirProfilesAndReachTheSplitScreenLobby) {
    PlayRun run("mp-split");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Hosty", "Second"}));
    const std::filesystem::path panesShot = run.Program().Root() / "panes.png";
    // Two pictures 30 frames apart while pad 1 still chooses (its A at 760 moves on).
    const std::filesystem::path soldierShot = run.Program().Root() / "soldier.png";
    const std::filesystem::path soldierLaterShot = run.Program().Root() / "soldier-later.png";
    const std::filesystem::path serverShot = run.Program().Root() / "server.png";
    const std::filesystem::path mapShot = run.Program().Root() / "map.png";
    const bool gl = HasHeadlessGL();
    std::vector<std::string> args = {"--headless", "--fixed-step", "--trace", run.TracePath().string(),
                                     "--frames", "1340", "--input-script",
                                     tavrin::test::SourceDir() + "/data/input/mp_split_screen.txt"};
    if (gl)
        args.insert(args.end(), {"--gfx", "gl", "--screenshot", "728:" + soldierShot.string(), "--screenshot",
                                 "730:" + panesShot.string(), "--screenshot", "758:" + soldierLaterShot.string(),
                                 "--screenshot", "880:" + serverShot.string(), "--screenshot", "1200:" + mapShot.string()});
    else args.insert(args.end(), {"--gfx", "null"});
    ASSERT_EQ(run.Program().Run(args, {}, 240), 0) << run.Program().StandardError();
    run.ReadTrace();
    const std::vector<std::string> opened = OpenedScreens(run);
    for (const char* step : {"MULTI_PLAYER>PROFILE_SELECTION", "PROFILE_SELECTION>MODE_SELECTION",
                             "MODE_SELECTION>SERVER_SCREEN", "SERVER_SCREEN>GAME_LOBBY"})
        EXPECT_NE(std::find(opened.begin(), opened.end(), step), opened.end()) << step;
    EXPECT_EQ(std::find(opened.begin(), opened.end(), std::string("PROFILE_SELECTION>GAME_LIST")), opened.end());
    // The two pads are the active local players: 218 for controllers 0 and 1, 219 for the
    // other two.
    const auto sent = [&](const char* name, const std::vector<int>& controllers) {
        for (const auto& line : run.Messages(name))
            if (line["p"] == nlohmann::json(controllers)) return true;
        return false;
    };
    EXPECT_TRUE(sent("kMsgID_ActivateController", {0, 1}));
    EXPECT_TRUE(sent("kMsgID_DeactivateController", {2, 3}));
    // The game was created from the server screen: mode 2, screen 25.
    bool hosting = false;
    for (const auto& change : run.Messages("kMsgID_ChangeGameStates")) {
        const std::uint32_t word = change["p"][0].get<std::uint32_t>();
        hosting = hosting || ((word >> 16 & 0xFFu) == 2 && (word >> 8 & 0xFFu) == 25);
    }
    EXPECT_TRUE(hosting);
    // The last description the server screen asked the server to take says 4 players at
    // most (the disabled row kept the split-screen value) and the primary player's name.
    const std::vector<nlohmann::json> requests = run.Messages("kMsgID_RequestServerOptionsUpdate");
    ASSERT_FALSE(requests.empty());
    Described last;
    ASSERT_TRUE(ReadDescription(requests.back()["p"][0], last));
    EXPECT_EQ(last.maxPlayers, 4);
    EXPECT_EQ(last.lobby, 2) << "co-op, as chosen";
    EXPECT_EQ(last.name, "Hosty") << "the primary player's name";

    Picture panes, server;
    if (gl && panes.Read(panesShot)) {
        // Pad 0 has chosen: its pane shows the profile's name, the ready line and the profile's
        // soldier in the menu camera's first view, no list.
        EXPECT_GT(panes.CountLight(150, 117, 250, 139), 20u) << "pane 0's profile name";
        EXPECT_GT(panes.CountLight(150, 219, 250, 241), 20u) << "pane 0's ready line";
        EXPECT_LT(panes.CountWarm(170, 181, 260, 205), 10u) << "pane 0 shows no list";
        // The soldier's uniform has few colours of its own (19 with the woods set, against
        // the 5 an empty pane stays below).
        EXPECT_GT(panes.CountDistinct(55, 112, 144, 246), 10u) << "pane 0's soldier";
        // Pad 1 still chooses: its pane shows the list with the selected profile highlighted,
        // and no soldier yet.
        EXPECT_GT(panes.CountLight(419, 117, 520, 139), 20u) << "pane 1's title";
        EXPECT_GT(panes.CountWarm(400, 181, 480, 205), 20u) << "pane 1's selected profile";
        EXPECT_LT(panes.CountLight(419, 219, 520, 241), 5u) << "pane 1 is not ready";
        EXPECT_LT(panes.CountDistinct(324, 112, 413, 246), 5u) << "pane 1 has no soldier";
        // Pads 2 and 3 are not in the script: their panes ask for a controller, no soldier.
        EXPECT_GT(panes.CountLight(150, 362, 290, 384), 20u) << "pane 2's line";
        EXPECT_LT(panes.CountDistinct(55, 255, 144, 389), 5u) << "pane 2 has no soldier";
    }
    if (gl && server.Read(serverShot)) {
        // The general pane on its light panel (the option lists' own colour, not the white of
        // a component without one): the maximum players row is drawn disabled ("Not
        // available" in the disabled colour, darker than an enabled row's grey), the
        // difficulty row enabled, and the pane's title readable on its band.
        EXPECT_GT(server.CountBelow(345, 238, 515, 256, 80), 5u) << "maximum players disabled";
        EXPECT_LT(server.CountBelow(345, 158, 515, 176, 80), 3u) << "difficulty enabled";
        EXPECT_GT(server.CountBelow(120, 66, 300, 98, 150), 40u) << "the pane's title";
        EXPECT_GT(server.CountAbove(130, 185, 330, 200, 170), 2000u) << "the light panel";
        EXPECT_EQ(server.CountAbove(130, 185, 330, 200, 245), 0u) << "not a white one";
    }
    Picture soldier, soldierLater;
    if (gl) {
        ASSERT_TRUE(soldier.Read(soldierShot) && soldierLater.Read(soldierLaterShot));
        // The soldier plays his looping motion: 30 frames on, his viewport has changed while
        // the pane's name beside him stays as it was.
        EXPECT_GT(soldier.CountDistinct(55, 112, 144, 246), 10u) << "pane 0's soldier";
        EXPECT_GT(soldier.CountChanged(soldierLater, 55, 112, 144, 246), 40u) << "pane 0's soldier animates";
        EXPECT_EQ(soldier.CountChanged(soldierLater, 150, 117, 250, 139), 0u) << "the name stays as it was";
    }
    Picture map;
    if (gl && map.Read(mapShot)) {
        // The map pane shows the chosen mission's picture in "MAP_SHOT", not its flat grey.
        EXPECT_GT(map.CountDistinct(240, 200, 400, 320), 50u) << "the map's picture";
    }
}

}  // namespace
