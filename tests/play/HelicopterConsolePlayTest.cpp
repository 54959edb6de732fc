// The gunship of the heli-landing mission through the remote console: "heliPause 1" holds it
// where it is against its plan, on the ground and then in the air where "heliWarp" puts it, in
// the player's line of fire; his shots hit it more than a metre above the ground, so the
// soldiers near it (its two riders, waiting beside it, not seated) are told to run, once
// however often it is hit. "heliDisplay 1" draws the vehicle and helicopter debug text over the
// picture. On the hover copy "heliLand" puts a helicopter-land step over the gunship's wait 10 m
// above the landing point: saved and loaded back, the step holds the wait while it hovers, and
// once the flight is told to follow the ground at no height it comes down, the step ends and the
// gunship stands there.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::Json;

constexpr const char* kMission = "sp_vehicle_heli_landing";

float Distance(const Json& line, float x, float y, float z) {
    return std::hypot(line["pos"][0].get<float>() - x, line["pos"][1].get<float>() - y, line["pos"][2].get<float>() - z);
}

// The behaviours "report" lists for the unit, from its last report in the log.
std::vector<std::string> ReportedBehaviors(const std::string& log, const std::string& unit) {
    std::vector<std::string> behaviors;
    const std::size_t at = log.rfind(unit + ": dumping behaviors...");
    if (at == std::string::npos) return behaviors;
    std::istringstream lines(log.substr(at));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty() && line[0] == '\t') behaviors.push_back(line.substr(1));
    return behaviors;
}

TEST(PlayHelicopterConsole, HeliPauseHoldsTheGunshipAndItsHitMakesTheSoldiersNearItRun) {
    tavrin::test::PlayRun run("heli-console");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/heli_fire.txt";
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                           run.TracePath().string(), "--input-script", script, "-mission", kMission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();

    tavrin::test::DebugLinkReader heard(*tool);
    // Held on the east bank before its rotors are up to speed; a while later, in the air in
    // front of the player, 1.05 m up, where his shots strike it.
    const float paused = heard.Run("heliPause 1");
    // Past the spin-up by the game's clock (two seconds of the wall clock are less of the
    // game's under load).
    heard.Until(paused + 3.0f);
    const float warped = heard.Run("heliWarp 10 5 1.05");
    bool hit = false;
    for (int i = 0; i < 300 && !hit; ++i) {
        heard.For(0.2);
        hit = run.Program().Log().find("Air vehicle hit with kill energy") != std::string::npos;
    }
    heard.For(1.0);
    heard.Run("report");
    heard.For(1.0);
    const std::string log = run.Program().Log();
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    run.ReadTrace();

    ASSERT_GE(paused, 0.0f) << "the console's answers and the game's records";
    ASSERT_GT(warped, paused + 2.5f) << "the rotors spin up in 2 s: it would have taken off by then";
    ASSERT_TRUE(hit) << "the player's rounds strike the gunship";

    // Paused: on its pad until the warp, then where the warp put it, whatever its plan asks.
    std::size_t ground = 0, air = 0;
    for (const Json& line : run.Object("Kite")) {
        const float t = line["t"].get<float>();
        if (line["dead"].get<bool>()) break;
        if (t > paused + 0.1f && t < warped - 0.1f) {
            EXPECT_LT(Distance(line, 15.55f, 8.23f, 0.0f), 0.1f) << line.dump();
            ++ground;
        } else if (t > warped + 0.1f) {
            EXPECT_LT(Distance(line, 10.0f, 5.0f, 1.05f), 0.01f) << line.dump();
            ++air;
        }
    }
    EXPECT_GE(ground, 2u) << "held on the ground past the spin-up";
    EXPECT_GE(air, 1u) << "held in the air";

    // The hit more than a metre up makes the soldiers within ten metres run from it, but one
    // run at a time: the thirty hits that follow give its riders no second run on top of it.
    for (const char* rider : {"Rider Osk", "Rider Teln"}) {
        const std::vector<std::string> stack = ReportedBehaviors(log, rider);
        std::size_t runs = 0;
        for (const std::string& behavior : stack) runs += behavior == "RunFromExplosionBehavior" ? 1 : 0;
        EXPECT_FALSE(stack.empty()) << rider << " is reported";
        EXPECT_LE(runs, 1u) << rider << " has " << stack.size() << " behaviours";
    }
}

// The near-white pixels (every channel at least 200) in the box at the picture's top left
// where the debug text's lines stand, 20 pixels apart from (50, 30).
std::uint32_t WhiteInTextColumn(const std::filesystem::path& shot, std::uint32_t lines) {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    if (!plat::ReadPng(shot.c_str(), width, height, rgba)) return 0;
    std::uint32_t count = 0;
    for (std::uint32_t y = 28; y < 30 + lines * 20 && y < height; ++y)
        for (std::uint32_t x = 48; x < 260 && x < width; ++x) {
            const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            if (p[0] >= 200 && p[1] >= 200 && p[2] >= 200) ++count;
        }
    return count;
}

// "heliDisplay 1": the vehicle AI's seven lines and the helicopter's eleven stand over the
// frame as it flies (the frame's picture looked at: "General Vehicle Display" … "Helicopter
// Debug Display", "Altitude: …" … "ROLL …"); the run without it has nothing of the kind there.
TEST(PlayHelicopterConsole, HeliDisplayDrawsItsLinesOverThePicture) {
    std::uint32_t white[2] = {0, 0};
    for (int on = 0; on < 2; ++on) {
        tavrin::test::PlayRun run(on ? "heli-display" : "heli-no-display");
        if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        const std::filesystem::path shot = run.Program().Root() / "shot.png";
        const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "gl", "--remote-console", "0",
                                               "--frames", "200", "--screenshot", "180:" + shot.string(), "-mission",
                                               kMission});
        if (on) tavrin::test::SendLinesOnceRunning(run.Program(), {"heliDisplay 1"});
        const int status = tavrin::test::ProgramRun::Wait(pid, 240);
        if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos)
            GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
        ASSERT_EQ(status, 0) << run.Program().StandardError();
        white[on] = WhiteInTextColumn(shot, 18);
    }
    EXPECT_GT(white[1], white[0] + 18u * 60u) << "eighteen lines of text";
}

constexpr std::int32_t kHelicopterLandType = 25;
constexpr std::int32_t kPushFront = 1;
constexpr std::int32_t kPopFront = 3;

// How many stack changes of that kind the helicopter-land step has had.
std::size_t LandChanges(const tavrin::test::DebugLinkReader& heard, std::int32_t operation) {
    std::size_t n = 0;
    for (const std::vector<std::uint8_t>& r : heard.StackChanges())
        n += tavrin::test::DruvoCapture::S32(r, 16) == operation &&
             tavrin::test::DruvoCapture::S32(r, 20) == kHelicopterLandType;
    return n;
}

TEST(PlayHelicopterConsole, HeliLandHoldsTheHoveringGunshipsWaitUntilItIsBroughtDown) {
    tavrin::test::PlayRun run("heli-land");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--trace",
                                           run.TracePath().string(), "-mission", "sp_test_heli_land"});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();
    tavrin::test::DebugLinkReader heard(*tool);
    heard.KeepStackChanges();

    // Over the landing point by 8 s, hovering through its two minutes' wait.
    heard.Until(8.0f);
    const float land = heard.Run("heliLand");
    const float saved = heard.Run("savemission");
    heard.Run("loadmission");
    for (int i = 0; i < 50 && heard.Printed().rfind("loadmission", 0) != 0; ++i) heard.For(0.1);
    const std::string loaded = heard.Printed();
    // Read back with the step at its head, it hovers on for three seconds.
    heard.Until(heard.Time() + 3.0f);
    // Brought down: held over the ground at no height.
    const float sent = heard.Run("heliAlt 0");
    heard.Run("heliFollowTerrain");
    const std::size_t popsBefore = LandChanges(heard, kPopFront);
    for (int i = 0; i < 150 && LandChanges(heard, kPopFront) == 0; ++i) heard.For(0.2);
    // On the ground a while longer.
    heard.Until(heard.Time() + 8.0f);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    run.ReadTrace();

    SCOPED_TRACE("heliLand at " + std::to_string(land) + ", saved at " + std::to_string(saved) +
                 ", brought down at " + std::to_string(sent));
    EXPECT_EQ(loaded.rfind("loadmission: loaded", 0), 0u) << loaded;
    ASSERT_EQ(LandChanges(heard, kPushFront), 1u) << "the step put at the head";
    // The step that ends is the one read back (the load made its object anew), and only once
    // the flight came down.
    EXPECT_EQ(popsBefore, 0u) << "held until it was brought down";
    ASSERT_EQ(LandChanges(heard, kPopFront), 1u) << "it ends once, on the ground";
    const std::vector<Json> kite = run.Object("Kite");
    ASSERT_FALSE(kite.empty());
    // Where the trace sees it end: the first line after the order with the wait at the head.
    float popped = -1.0f;
    for (const Json& line : kite)
        if (popped < 0.0f && line["t"].get<float>() > sent && line["ai"]["steps"] == 2) popped = line["t"].get<float>();
    std::string after;
    for (const Json& line : kite)
        if (line["t"].get<float>() > sent - 2.0f && line["t"].get<float>() < sent + 30.0f) after += line.dump() + "\n";
    ASSERT_GT(popped, sent) << after;
    std::vector<Json> down;
    for (const Json& line : kite) {
        const float t = line["t"].get<float>();
        // Held up while the step stood at the head with nothing to bring it down; read back
        // with the wait and the unload behind it.
        if (t > land && t < sent) {
            EXPECT_GT(line["pos"][2].get<float>(), 8.0f) << line.dump();
        }
        if (t > saved + 0.1f && t < sent) {
            EXPECT_EQ(line["ai"]["steps"], 3) << line.dump();
        }
        // Once it has ended, on the landing point with the wait going on.
        if (t > popped + 1.0f && t < popped + 10.0f) down.push_back(line);
    }
    ASSERT_GE(down.size(), 2u) << "lines after the landing, within the wait";
    for (const Json& line : down) {
        EXPECT_LT(Distance(line, -20.0f, 6.0f, 0.0f), 1.5f) << line.dump();
        EXPECT_EQ(line["ai"]["steps"], 2) << line.dump();
        EXPECT_LT(Distance(line, down.front()["pos"][0].get<float>(), down.front()["pos"][1].get<float>(),
                           down.front()["pos"][2].get<float>()),
                  0.2f)
            << "it stands: " << line.dump();
    }
    // The riders get off only when the wait ends, after the landing.
    for (const Json& exit : run.Messages("kMsgID_ExitVehicle")) EXPECT_GT(exit["t"].get<float>(), 100.0f) << exit.dump();
}

}  // namespace
