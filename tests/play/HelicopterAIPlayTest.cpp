// The gunship of the heli-landing mission under its AI: its plan turns the rotors on, flies
// two points 10 m above the ford, comes down on the west bank at (-20, 6) and, after its wait,
// unloads the two riders who boarded it on the east bank (and is seen standing there by the
// player turned round to the west). On the hover copy it is told to unload 10 m up and keeps
// its riders.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/PngFile.h"
#include "play/PlayRun.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "sp_vehicle_heli_landing";
constexpr const char* kGunship = "Kite";

float X(const Json& line) { return line["pos"][0].get<float>(); }
float Y(const Json& line) { return line["pos"][1].get<float>(); }
float Z(const Json& line) { return line["pos"][2].get<float>(); }

TEST(PlayHelicopterAI, TheGunshipFliesItsRouteLandsAndUnloadsItsRiders) {
    PlayRun run("heli-ai");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // Long enough for its last settling onto the bank after the unload.
    ASSERT_EQ(run.Play(kMission, 42 * 60), 0) << run.Program().StandardError();
    const std::vector<Json> kite = run.Object(kGunship);
    ASSERT_GE(kite.size(), 25u);
    const std::uint32_t kiteID = run.ObjectID(kGunship);

    // Up off the east bank, west over the ford, down on the west bank.
    float highest = Z(kite.front());
    float westmost = X(kite.front());
    for (const Json& line : kite) {
        highest = std::fmax(highest, Z(line));
        westmost = std::fmin(westmost, X(line));
    }
    EXPECT_NEAR(X(kite.front()), 15.5f, 1.0f) << kite.front().dump();
    EXPECT_GT(highest, 3.0f) << "it takes off";
    EXPECT_LT(westmost, -15.0f);
    const Json& last = kite.back();
    EXPECT_LT(std::hypot(X(last) + 20.0f, Y(last) - 6.0f), 1.5f) << last.dump();
    // The west bank's ground lies at 0 there: it comes down onto it and rests on it, never
    // sinking into it.
    EXPECT_NEAR(Z(last), 0.0f, 0.02f) << "on the ground: " << last.dump();
    for (const Json& line : kite) EXPECT_GT(Z(line), -0.02f) << line.dump();
    EXPECT_FALSE(last["dead"].get<bool>());

    // The unload step: one exit per rider, the vehicle first, once the gunship is down.
    const std::vector<Json> exits = run.Messages("kMsgID_ExitVehicle");
    ASSERT_EQ(exits.size(), 2u);
    const std::uint32_t riders[] = {run.ObjectID("Rider Osk"), run.ObjectID("Rider Teln")};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(exits[i]["p"][0].get<std::uint32_t>(), kiteID);
        EXPECT_EQ(exits[i]["p"][1].get<std::uint32_t>(), riders[i]) << "in seat order";
    }
    const int unloadFrame = exits[0]["f"].get<int>();
    for (const Json& line : kite)
        if (line["f"].get<int>() >= unloadFrame) {
            EXPECT_LT(Z(line), 0.5f) << line.dump();
            break;
        }

    // The riders flew with it and are on the west bank once off.
    for (const char* name : {"Rider Osk", "Rider Teln"}) {
        const std::vector<Json> rider = run.Object(name);
        ASSERT_FALSE(rider.empty()) << name;
        bool flew = false;
        for (const Json& line : rider)
            if (line["f"].get<int>() < unloadFrame && X(line) < 0.0f && Z(line) > 2.0f) flew = true;
        EXPECT_TRUE(flew) << name << " rides over the ford, up in the air";
        const Json& off = rider.back();
        EXPECT_LT(std::hypot(X(off) + 20.0f, Y(off) - 6.0f), 5.0f) << off.dump();
        EXPECT_LT(Z(off), 1.5f) << off.dump();
    }
    // Off the gunship, the ride has ended with it: the riders' own fight goes on, and one of
    // them kneels to it (a ride left on top of his script would hold him standing as he got off).
    bool ownStance = false;
    for (const char* name : {"Rider Osk", "Rider Teln"})
        for (const Json& line : run.Object(name))
            if (line["f"].get<int>() > unloadFrame + 60 && line["stance"].get<int>() != 0) ownStance = true;
    EXPECT_TRUE(ownStance) << "a rider takes a stance of his own once off";

    // Nothing asserted, and no log line repeated more than once a second of the run (the
    // riders' hands and their getting off write nothing frame after frame).
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("vehicle is null"), std::string::npos);
    std::map<std::string, int> counts;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find_first_not_of(" \t\r") != std::string::npos) ++counts[line];
    for (const auto& [line, count] : counts) EXPECT_LE(count, 30) << line;
}

// The player turns round to face the west bank and looks on: the bank above the ground line,
// open before the gunship comes, holds the gunship once it is down, its skids on the ground
// line; the sky beside it and the ground before him are as they were.
TEST(PlayHelicopterAI, TheLandedGunshipStandsOnTheWestBankInThePicture) {
    PlayRun run("heli-ai-shots");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path before = run.Program().Root() / "open.png";
    const std::filesystem::path after = run.Program().Root() / "landed.png";
    const int status = run.Play(kMission, 1510, "heli_landing_look_west.txt",
                                {"--gfx", "gl", "--screenshot", "150:" + before.string(), "--screenshot",
                                 "1500:" + after.string()});
    if (tavrin::test::NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    // Down on its point when the second picture is taken, the player 23 m east of it.
    const std::vector<Json> kite = run.Object(kGunship);
    ASSERT_FALSE(kite.empty());
    EXPECT_LT(std::hypot(X(kite.back()) + 20.0f, Y(kite.back()) - 6.0f), 1.5f) << kite.back().dump();
    EXPECT_LT(Z(kite.back()), 0.5f) << kite.back().dump();
    tavrin::test::Picture open, landed;
    ASSERT_TRUE(plat::ReadPng(before.c_str(), open.width, open.height, open.rgba));
    ASSERT_TRUE(plat::ReadPng(after.c_str(), landed.width, landed.height, landed.rgba));
    ASSERT_EQ(open.width, 640u);
    ASSERT_EQ(landed.width, 640u);
    // The gunship stands 23 m off across the middle of the picture, over the ground line at
    // row 262; the red of its mark above it is left out. Its dark hull against the dark bank
    // differs little in places: a small difference counts.
    constexpr int kBy = 12;
    const tavrin::test::Rect bank{230, 205, 400, 262};
    const tavrin::test::Rect skids{230, 254, 400, 262};
    EXPECT_GT(open.CountDiffering(landed, bank, kBy), 170u * 57u / 6) << "the gunship on the bank";
    EXPECT_GT(open.CountDiffering(landed, skids, kBy), 170u * 8u / 10) << "its skids down on the ground line";
    // Beside it and before the player, sky and ground are as they were: the difference is the
    // gunship's, not the night's.
    EXPECT_LT(open.CountDiffering(landed, tavrin::test::Rect{420, 205, 600, 260}, 40), 180u * 55u / 50) << "sky";
    EXPECT_LT(open.CountDiffering(landed, tavrin::test::Rect{330, 268, 640, 340}, 40), 310u * 72u / 50) << "ground";
}

// The hover copy stops the gunship 10 m over the west bank and gives it the unload step there:
// it stays up over its last point, and nobody is let out over the drop.
TEST(PlayHelicopterAI, TheGunshipUpInTheAirKeepsItsRidersOnBoard) {
    PlayRun run("heli-hover");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("sp_test_heli_hover", 20 * 60), 0) << run.Program().StandardError();
    const std::vector<Json> kite = run.Object(kGunship);
    ASSERT_GE(kite.size(), 15u);
    // Over its last point from about 14 s: the unload step heads its script from then on.
    int overPoint = 0;
    for (const Json& line : kite)
        if (std::hypot(X(line) + 20.0f, Y(line) - 6.0f) < 1.5f) {
            ++overPoint;
            EXPECT_GT(Z(line), 8.0f) << line.dump();
        }
    EXPECT_GE(overPoint, 4) << kite.back().dump();
    EXPECT_TRUE(run.Messages("kMsgID_ExitVehicle").empty());
    for (const char* name : {"Rider Osk", "Rider Teln"}) {
        const std::vector<Json> rider = run.Object(name);
        ASSERT_FALSE(rider.empty()) << name;
        EXPECT_GT(Z(rider.back()), 8.0f) << name << " stays on board: " << rider.back().dump();
        EXPECT_FALSE(rider.back()["dead"].get<bool>()) << name;
    }
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
