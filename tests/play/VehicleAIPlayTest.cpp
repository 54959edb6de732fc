// m02's supply truck under its AI, on the quiet copy of m02 (no raiders: nothing halts it): it
// drives its plan's route across the quarry floor, from the start ground by (26, 12) to the
// lower gate at (26, -24), and stops there for its wait. The soldier standing on its first leg
// is warned as it comes and steps off the line; it drives past him. A truck standing on the
// heli landing's east bank lets its riders out onto the ground, the bed's by its tail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kQuietRoad = "sp_test_quiet_road";

float X(const Json& line) { return line["pos"][0].get<float>(); }
float Y(const Json& line) { return line["pos"][1].get<float>(); }


TEST(PlayVehicleAI, TheSupplyTruckDrivesItsRouteAndStopsAtTheGate) {
    PlayRun run("vehicle-ai");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kQuietRoad, 40 * 60), 0) << run.Program().StandardError();
    const std::vector<Json> truck = run.Object("Supply Truck");
    ASSERT_GE(truck.size(), 30u);
    // Out along the first leg (x grows), round the corner and down the second (y falls).
    bool pastCorner = false;
    float mostX = X(truck.front());
    for (const Json& line : truck) {
        mostX = std::fmax(mostX, X(line));
        if (X(line) > 20.0f && Y(line) < 0.0f) pastCorner = true;
    }
    EXPECT_GT(mostX, 20.0f) << truck.back().dump();
    EXPECT_TRUE(pastCorner) << truck.back().dump();
    // At the gate it stands: the last lines within 8 m of (26, -24) and still.
    const Json& last = truck.back();
    const Json& before = truck[truck.size() - 4];
    EXPECT_LT(std::hypot(X(last) - 26.0f, Y(last) + 24.0f), 8.0f) << last.dump();
    EXPECT_LT(std::hypot(X(last) - X(before), Y(last) - Y(before)), 0.5f) << before.dump() << last.dump();
    // It waits out its plan's 20 s there standing still: from the first second it stands within
    // 3 m of the gate (by 16 s of the game) to the run's end, every line within 0.1 m of that one,
    // not rolling to and fro about the point.
    std::size_t stood = truck.size();
    for (std::size_t i = 0; i + 1 < truck.size() && stood == truck.size(); ++i)
        if (std::hypot(X(truck[i]) - 26.0f, Y(truck[i]) + 24.0f) < 3.0f &&
            std::hypot(X(truck[i + 1]) - X(truck[i]), Y(truck[i + 1]) - Y(truck[i])) < 0.02f)
            stood = i;
    ASSERT_LT(stood, truck.size()) << last.dump();
    EXPECT_LT(truck[stood]["t"].get<double>(), 16.5) << truck[stood].dump();
    EXPECT_GT(last["t"].get<double>(), 36.0);
    for (std::size_t i = stood; i < truck.size(); ++i)
        EXPECT_LT(std::hypot(X(truck[i]) - X(truck[stood]), Y(truck[i]) - Y(truck[stood])), 0.1f) << truck[i].dump();
}

// Hask stands at (16, 8), on the leg from (6, 4) to (26, 12). The truck's AI warns him each
// frame it comes on within its look-ahead; he turns off its line and walks, and it passes.
TEST(PlayVehicleAI, TheSoldierOnTheTrucksRouteIsWarnedAndStepsAside) {
    PlayRun run("vehicle-ai-warning");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    std::vector<std::string> warned;
    // Until 10 s of the game (the truck is past him by about 3 s) or a minute of waiting.
    ASSERT_NE(tavrin::test::PlayListening(run, {"-mission", kQuietRoad},
                                          [&](const std::string& line) {
                                              if (line.rfind("XKVV!", 0) != 0) return false;
                                              const std::vector<std::uint8_t> record =
                                                  tavrin::test::DruvoCapture::Unescape(line);
                                              const float time = tavrin::test::DruvoCapture::Float(record, 0);
                                              if (tavrin::test::DruvoCapture::U32(record, 4) == 5 && record.size() > 12) {
                                                  const std::string text(
                                                      reinterpret_cast<const char*>(record.data() + 12),
                                                      strnlen(reinterpret_cast<const char*>(record.data() + 12), 127));
                                                  // The escort's members running for cover round a halted
                                                  // truck are warned too.
                                                  if (text.rfind("Hask: FixPosition avoiding vehicle", 0) == 0)
                                                      warned.push_back(text);
                                              }
                                              return time >= 10.0f;
                                          },
                                          60),
              -2000)
        << run.Program().StandardError();
    run.ReadTrace();

    const std::uint32_t truckID = run.ObjectID("Supply Truck");
    ASSERT_FALSE(warned.empty()) << "no warning heard";
    for (const std::string& text : warned) EXPECT_EQ(text, "Hask: FixPosition avoiding vehicle " + std::to_string(truckID));

    // His distance from the leg's line, left of it positive.
    const auto off = [](const Json& line) {
        const float dx = 20.0f, dy = 8.0f, length = std::hypot(dx, dy);
        return ((X(line) - 6.0f) * -dy + (Y(line) - 4.0f) * dx) / length;
    };
    const std::vector<Json> hask = run.Object("Hask");
    const std::vector<Json> truck = run.Object("Supply Truck");
    ASSERT_GE(hask.size(), 6u);
    EXPECT_LT(std::fabs(off(hask.front())), 0.5f) << "on the line at first: " << hask.front().dump();
    bool passed = false;
    for (std::size_t i = 0; i < truck.size() && i < hask.size(); ++i) {
        // Once the truck is level with him (along the leg) he is well off its line.
        const float along = (X(truck[i]) - X(hask[i])) * 20.0f + (Y(truck[i]) - Y(hask[i])) * 8.0f;
        if (along > 0.0f && !passed) {
            passed = true;
            EXPECT_GT(std::fabs(off(hask[i])), 1.8f) << hask[i].dump() << truck[i].dump();
        }
    }
    EXPECT_TRUE(passed) << "the truck drives past him";
    EXPECT_FALSE(hask.back()["dead"].get<bool>());
}

// While it drives, the truck's AI sends the debugging tool a type-11 record whenever its gas,
// reverse or steering moves by more than 0.1 or its speed by more than 0.5: the vehicle id, then
// gas, reverse, steering and signed speed as floats at 12, 16, 20 and 24.
TEST(PlayVehicleAI, TheTrucksControlsReachTheDebuggingToolAsItDrives) {
    PlayRun run("vehicle-ai-controls");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    using Record = tavrin::test::DruvoCapture;
    std::vector<std::vector<std::uint8_t>> controls;
    // Until 16 s of the game (the truck is at the gate by about 14 s) or a minute of waiting.
    ASSERT_NE(tavrin::test::PlayListening(run, {"-mission", kQuietRoad},
                                          [&](const std::string& line) {
                                              if (line.rfind("XKVV!", 0) != 0) return false;
                                              const std::vector<std::uint8_t> record = Record::Unescape(line);
                                              if (Record::U32(record, 4) == 11) controls.push_back(record);
                                              return Record::Float(record, 0) >= 16.0f;
                                          },
                                          60),
              -2000)
        << run.Program().StandardError();
    run.ReadTrace();

    ASSERT_GE(controls.size(), 3u) << "type-11 records heard: " << controls.size();
    const std::int32_t truckID = static_cast<std::int32_t>(run.ObjectID("Supply Truck"));
    float fastest = 0.0f, widestSteer = 0.0f;
    bool braked = false;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const std::vector<std::uint8_t>& r = controls[i];
        const float gas = Record::Float(r, 12), reverse = Record::Float(r, 16);
        const float steering = Record::Float(r, 20), speed = Record::Float(r, 24);
        SCOPED_TRACE("record " + std::to_string(i) + " at " + std::to_string(Record::Float(r, 0)) + " s: gas " +
                     std::to_string(gas) + " reverse " + std::to_string(reverse) + " steering " +
                     std::to_string(steering) + " speed " + std::to_string(speed));
        EXPECT_EQ(r.size(), 28u);
        EXPECT_EQ(Record::S32(r, 8), truckID);
        EXPECT_TRUE(gas >= 0.0f && gas <= 1.0f);
        EXPECT_TRUE(reverse >= 0.0f && reverse <= 1.0f);
        EXPECT_TRUE(steering >= -1.0f && steering <= 1.0f);
        EXPECT_LT(std::fabs(speed), 10.0f);
        if (i > 0) {
            // Sent only on a change past the thresholds.
            const std::vector<std::uint8_t>& p = controls[i - 1];
            const bool moved = std::fabs(gas - Record::Float(p, 12)) > 0.1f ||
                               std::fabs(reverse - Record::Float(p, 16)) > 0.1f ||
                               std::fabs(steering - Record::Float(p, 20)) > 0.1f ||
                               std::fabs(speed - Record::Float(p, 24)) > 0.5f;
            EXPECT_TRUE(moved);
        }
        fastest = std::fmax(fastest, speed);
        widestSteer = std::fmax(widestSteer, std::fabs(steering));
        if (fastest > 3.0f && (reverse > 0.1f || speed < fastest - 2.0f)) braked = true;
    }
    // It speeds up along the first leg, steers round the corner and slows for the gate.
    EXPECT_GT(fastest, 3.0f);
    EXPECT_GT(widestSteer, 0.1f);
    EXPECT_TRUE(braked);
}

// The heli landing's riders board a truck standing on the east bank (facing east, its bed
// behind its cab); after its wait of 15 s the unload step lets them out, each onto ground: the
// one in the cab beside his seat, the one on the bed by the truck's tail.
TEST(PlayVehicleAI, AStandingTrucksUnloadLetsItsRidersOutOntoTheGround) {
    PlayRun run("truck-unload");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("sp_test_truck_unload", 20 * 60), 0) << run.Program().StandardError();
    const std::vector<Json> truck = run.Object("Bank Truck");
    ASSERT_FALSE(truck.empty());
    const std::vector<Json> exits = run.Messages("kMsgID_ExitVehicle");
    ASSERT_EQ(exits.size(), 2u) << "one unload, its two riders";
    for (const Json& exit : exits) {
        EXPECT_EQ(exit["p"][0].get<std::uint32_t>(), run.ObjectID("Bank Truck"));
        EXPECT_NEAR(exit["t"].get<float>(), 15.0f, 0.5f) << exit.dump();
    }
    const float tx = X(truck.back()), ty = Y(truck.back());
    const auto riding = [](const std::vector<Json>& rider, float before) {
        const Json* last = nullptr;
        for (const Json& line : rider)
            if (line["t"].get<float>() < before) last = &line;
        return last;
    };
    for (const char* name : {"Rider Osk", "Rider Teln"}) {
        const std::vector<Json> rider = run.Object(name);
        ASSERT_FALSE(rider.empty()) << name;
        const Json* seated = riding(rider, 15.0f);
        ASSERT_NE(seated, nullptr) << name;
        EXPECT_GT((*seated)["pos"][2].get<float>(), 0.7f) << name << " rides up on the truck: " << seated->dump();
        const Json& off = rider.back();
        EXPECT_LT(off["pos"][2].get<float>(), 0.3f) << name << " on the ground: " << off.dump();
        EXPECT_FALSE(off["dead"].get<bool>()) << name;
        const bool onBed = X(*seated) < tx;
        if (onBed) {
            // The tail is some 3 m behind the truck's middle: he gets off there, clear of it.
            EXPECT_LT(X(off), tx - 2.5f) << name << " by the tail: " << off.dump();
            EXPECT_LT(std::fabs(Y(off) - ty), 1.5f) << off.dump();
        } else {
            EXPECT_LT(std::hypot(X(off) - X(*seated), Y(off) - Y(*seated)), 2.0f) << name << " beside his seat";
        }
    }
    EXPECT_EQ(run.Program().Log().find("no ground below seat"), std::string::npos);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
