// The mission script's responses that direct computer-driven vehicles and act on the world's
// objects, in the running game: each test copy's script calls them in timed blocks, and the
// trace's once-a-second lines show what each left behind (a vehicle's orders in its "ai"
// record, an object disabled, destroyed or fallen, an effect made), not merely that it ran.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

// The first once-a-second line of the lines after the game time; null when none.
Json LineAfter(const std::vector<Json>& lines, float time) {
    for (const Json& line : lines)
        if (line["t"].get<float>() > time) return line;
    return nullptr;
}

struct Fact {
    float after;         // the block's game time
    const char* object;  // whose line shows it
    const char* what;
    std::function<bool(const Json&)> holds;
};

bool Near(const Json& v, float x, float y, float z) {
    return std::fabs(v[0].get<float>() - x) < 0.01f && std::fabs(v[1].get<float>() - y) < 0.01f &&
           std::fabs(v[2].get<float>() - z) < 0.01f;
}

// sp_test_vehicle_orders: m02's Ridge Gun and supply truck, the player far back. The blocks at
// 1, 3, 5, 7 and 9 s set, change and clear each order; every one holds the second after.
TEST(PlayScriptResponses, TheVehicleOrdersOfTheScriptReachTheVehiclesAI) {
    PlayRun run("script-vehicle-orders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("sp_test_vehicle_orders", 630), 0) << run.Program().StandardError();
    const std::uint32_t vane = run.ObjectID("Vane");
    const std::uint32_t truckID = run.ObjectID("Supply Truck");
    const std::uint32_t player = run.ObjectID("_Ora Vane");
    ASSERT_NE(vane, 0xFFFFFFFFu);
    ASSERT_NE(truckID, 0xFFFFFFFFu);
    ASSERT_NE(player, 0xFFFFFFFFu);
    // The unit ids: Vane's team is the first team of the first platoon of the first company;
    // a company's own id has its platoon and team bytes all ones.
    constexpr int kVaneTeam = 0;
    constexpr int kRaiders = 0x01FFFF00;
    const auto ai = [](const Json& line) -> const Json& { return line["ai"]; };
    const Fact facts[] = {
        // Before the first block: the vehicle AI's defaults.
        {0.0f, "Ridge Gun", "defaults", [&](const Json& l) {
             return ai(l)["target"] == -1 && ai(l)["unit"] == -1 && ai(l)["loc"].is_null() && ai(l)["free"] == true &&
                    ai(l)["range"] == 1000.0 && ai(l)["turretsOff"] == 0;
         }},
        {1.0f, "Ridge Gun", "VehicleSetTargetActor", [&](const Json& l) { return ai(l)["target"] == vane; }},
        {1.0f, "Ridge Gun", "VehicleSetTargetTeam", [&](const Json& l) { return ai(l)["unit"] == kVaneTeam; }},
        // The ridge zone's centre.
        {1.0f, "Ridge Gun", "VehicleSetTargetLocation", [&](const Json& l) { return Near(ai(l)["loc"], 60, 80, 0); }},
        {1.0f, "Ridge Gun", "VehicleAllowFreeEngagement", [&](const Json& l) { return ai(l)["free"] == false; }},
        {1.0f, "Ridge Gun", "VehicleSetFreeEngagementRange", [&](const Json& l) { return ai(l)["range"] == 80.0; }},
        // Given (1, 2, 3): x the last, y the first, z the second.
        {1.0f, "Ridge Gun", "VehicleSetTargetAimingOffset", [&](const Json& l) { return Near(ai(l)["aim"], 3, 1, 2); }},
        {1.0f, "Ridge Gun", "VehicleEnableItem off", [&](const Json& l) { return ai(l)["turretsOff"] == 1; }},
        {1.0f, "Supply Truck", "VehicleHuntMode", [&](const Json& l) { return ai(l)["hunt"] == true; }},
        {1.0f, "Supply Truck", "VehicleSetNavigationSet", [&](const Json& l) { return ai(l)["nav"] == 1; }},
        {1.0f, "Supply Truck", "VehicleSetReverseMovementAngle", [&](const Json& l) { return ai(l)["rev"] == 100.0; }},
        {1.0f, "Supply Truck", "VehicleSetForwardMovementAngle", [&](const Json& l) { return ai(l)["fwd"] == 80.0; }},
        {1.0f, "Supply Truck", "VehicleSetTurnAnticipationTime", [&](const Json& l) { return ai(l)["turn"] == 1.5; }},
        {1.0f, "Supply Truck", "VehicleSetDefaultAutoNavSpeed", [&](const Json& l) { return ai(l)["speed"] == 8.0; }},
        {1.0f, "Supply Truck", "VehicleAllowAutoNavReverse", [&](const Json& l) { return ai(l)["autoRev"] == false; }},
        {3.0f, "Ridge Gun", "VehicleSetTargetVehicle", [&](const Json& l) { return ai(l)["target"] == truckID; }},
        {3.0f, "Ridge Gun", "VehicleSetTargetCompany", [&](const Json& l) { return ai(l)["unit"] == kRaiders; }},
        {3.0f, "Ridge Gun", "VehicleClearTargetLocation", [&](const Json& l) { return ai(l)["loc"].is_null(); }},
        {3.0f, "Ridge Gun", "VehicleEnableItem on", [&](const Json& l) { return ai(l)["turretsOff"] == 0; }},
        {5.0f, "Ridge Gun", "srVehicleTargetPlayer", [&](const Json& l) { return ai(l)["target"] == player; }},
        {5.0f, "Ridge Gun", "VehicleClearTargetOrganization", [&](const Json& l) { return ai(l)["unit"] == -1; }},
        {7.0f, "Ridge Gun", "VehicleClearTarget", [&](const Json& l) { return ai(l)["target"] == -1; }},
        // At the lower gate's centre, the truck's orders kept through the AI's restart.
        {7.0f, "Supply Truck", "RespawnVehicle", [&](const Json& l) {
             return std::hypot(l["pos"][0].get<float>() - 25.0f, l["pos"][1].get<float>() + 25.0f) < 0.5f &&
                    ai(l)["hunt"] == true && l["dead"] == false;
         }},
        {9.0f, "Supply Truck", "DestroyVehicle", [&](const Json& l) { return l["dead"] == true; }},
    };
    for (const Fact& fact : facts) {
        const Json line = LineAfter(run.Object(fact.object), fact.after);
        ASSERT_FALSE(line.is_null()) << fact.what;
        EXPECT_TRUE(fact.holds(line)) << fact.what << ": " << line.dump();
    }
    // Until its block runs, the truck stands where it stood.
    const Json before = LineAfter(run.Object("Supply Truck"), 6.0f);
    ASSERT_FALSE(before.is_null());
    EXPECT_GT(std::hypot(before["pos"][0].get<float>() - 25.0f, before["pos"][1].get<float>() + 25.0f), 20.0f);
    // The respawn faces the truck towards the raiders' post (42, 42) from the gate (25, -25).
    const std::vector<Json> respawns = run.Messages("kMsgID_RespawnVehicle");
    ASSERT_EQ(respawns.size(), 1u);
    const Json& init = respawns[0]["p"][1]["p"];
    EXPECT_EQ(respawns[0]["p"][0], truckID);
    EXPECT_NEAR(init[6].get<float>(), std::atan2(42.0f + 25.0f, 42.0f - 25.0f), 1e-4f) << init.dump();
    // A gun hunting an organisation weighs a vehicle it sees as of no platoon or team.
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// sp_test_world_objects: the gate walk, the squad in the hut. The blocks at 1, 3 and 5 s hide and
// show the sentry, the truck (fading) and the fuel drum, start the smoke, break the shed, drop
// the radio operator and destroy the truck. The fades have nothing to show on screen: a hidden
// object leaves the drawn scene at once (the fade time goes to the objects' sounds), and the
// water tank's allowed gunshot damage shows only when it is shot.
TEST(PlayScriptResponses, TheWorldObjectResponsesHideShowBreakAndSpawn) {
    PlayRun run("script-world-objects");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play("sp_test_world_objects", 390), 0) << run.Program().StandardError();
    const auto disabled = [](const Json& l) { return l.value("disabled", false); };
    const auto combos = [](const Json& l) { return l["combos"]["made"].get<int>(); };
    const Json firstEffects = LineAfter(run.Effects(), 0.0f);
    ASSERT_FALSE(firstEffects.is_null());
    const int combosBefore = combos(firstEffects);
    const Fact facts[] = {
        {0.0f, "Sentry", "shown at the start", [&](const Json& l) { return !disabled(l); }},
        {1.0f, "Sentry", "HideObject", disabled},
        {1.0f, "fuel_drum", "HideMapObject", disabled},
        {1.0f, "Pump Truck", "HideObjectFade", disabled},
        {3.0f, "Sentry", "ShowObject", [&](const Json& l) { return !disabled(l); }},
        {3.0f, "fuel_drum", "ShowMapObject", [&](const Json& l) { return !disabled(l); }},
        {3.0f, "Pump Truck", "ShowObjectFade", [&](const Json& l) { return !disabled(l) && l["dead"] == false; }},
        // His body falls: his head near the ground, though he is not hurt.
        {0.0f, "Radio", "standing", [&](const Json& l) { return l["head"][2].get<float>() > 1.2f; }},
        {3.0f, "Radio", "ActivatePhysics", [&](const Json& l) {
             return l["head"][2].get<float>() < 0.5f && l["health"] == 0;
         }},
        {5.0f, "Pump Truck", "DestroyVehicle", [&](const Json& l) { return l["dead"] == true; }},
    };
    for (const Fact& fact : facts) {
        const Json line = LineAfter(run.Object(fact.object), fact.after);
        ASSERT_FALSE(line.is_null()) << fact.what;
        EXPECT_TRUE(fact.holds(line)) << fact.what << ": " << line.dump();
    }
    // SpawnEffect: the placed smoke puff starts at its block, not at the load.
    const Json afterSpawn = LineAfter(run.Effects(), 1.0f);
    ASSERT_FALSE(afterSpawn.is_null());
    EXPECT_EQ(combos(afterSpawn), combosBefore + 1) << afterSpawn.dump();
    const std::vector<Json> spawned = run.Messages("kMsgID_TriggerScriptEffect");
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0]["p"][0], "grenade_ground");
    EXPECT_TRUE(Near(spawned[0]["p"][1], 16, 6, 0)) << spawned[0].dump();
    // DestroyMapObject: the shed breaks from the pump house's centre with the force given.
    const std::vector<Json> broken = run.Messages("kMsgID_DestroySimDestructible");
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_NEAR(broken[0]["t"].get<float>(), 3.0f, 0.02f);
    EXPECT_TRUE(Near(broken[0]["p"][1], 13, 11, 0)) << broken[0].dump();
    EXPECT_FLOAT_EQ(broken[0]["p"][2].get<float>(), 3000.0f);
    // ObjectAllowGunshotDamage: the tank's allowance, sent to every system.
    const std::vector<Json> allowed = run.Messages("kMsgID_ObjectAllowGunshotDamage");
    ASSERT_EQ(allowed.size(), 1u);
    EXPECT_NE(allowed[0]["p"][0], broken[0]["p"][0]) << "the tank, not the shed";
    EXPECT_FLOAT_EQ(allowed[0]["p"][1].get<float>(), 500.0f);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
