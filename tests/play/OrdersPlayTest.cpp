// The player's targeted squad orders in the running game, given by pad through the team button's
// context order and heard through the debugging tool: Attack Vehicle on an enemy truck.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/PlayRun.h"
#include "support/TestEnvironment.h"

namespace {

using Reader = tavrin::test::DebugLinkReader;
using tavrin::test::Json;

// Plays the mission (seed 24301) with the pad script and the tool listening until done() holds
// or the seconds have passed.
template <typename Done>
Reader PlayOrdering(tavrin::test::PlayRun& run, const char* mission, const char* script, Done done, int seconds) {
    Reader heard;
    std::vector<std::string> args = {"--seed", "24301"};
    if (script) {
        args.push_back("--input-script");
        args.push_back(tavrin::test::SourceDir() + "/data/input/" + script);
    }
    args.push_back("-mission");
    args.push_back(mission);
    tavrin::test::PlayListening(run, args, [&](const std::string& line) {
        heard.Take(line);
        return done(heard);
    }, seconds);
    return heard;
}

// The truck-attack copy (sp_test_truck_attack): the player, inserted 14 m from the parked truck,
// which here is the militia's, with nobody else about, has it under his reticule; the team
// button's tap gives Attack Vehicle. Charlie takes a squad mate, his attack begins and, the
// truck being a ground vehicle and he no AT4, he takes pot-shots at it: his rounds hit it.
TEST(PlayOrders, AttackVehicleSendsASquadMateFiringOnTheTruck) {
    tavrin::test::PlayRun run("truck-attack");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    constexpr const char* kPotShots = ": i'm going to take pot-shots as my AttackVehicle tactic";
    const Reader heard = PlayOrdering(run, "sp_test_truck_attack", "truck_attack_order.txt", [&](const Reader& h) {
        return h.Time() > 8.0f;
    }, 150);
    const std::string all = heard.All();
    run.ReadTrace();
    const std::vector<Json> orders = run.Messages("kMsgID_OrderAttackVehicle");
    ASSERT_EQ(orders.size(), 1u) << all;
    const std::uint32_t player = run.ObjectID("_Ora Vane");
    const std::uint32_t truck = run.ObjectID("Pump Truck");
    EXPECT_EQ(orders[0]["p"][0].get<std::uint32_t>(), player);
    EXPECT_EQ(orders[0]["p"][1].get<std::uint32_t>(), truck) << "the truck under the reticule";
    const std::vector<Json> chats = run.Messages("kMsgID_LocalTextChat");
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0]["p"][2], "Charlie: Attacking Vehicle");
    EXPECT_GE(heard.Find("Attack Vehicle command initiated"), 0) << all;
    const long begun = heard.Find(": initializing AttackVehicle");
    ASSERT_GE(begun, 0) << all;
    const long tactic = heard.Find(kPotShots);
    ASSERT_GT(tactic, begun) << all;
    // The one attacking is a squad mate, never the player, and his rounds strike the truck.
    const std::string& line = heard.Texts()[static_cast<std::size_t>(tactic)];
    const std::string shooter = line.substr(0, line.find(kPotShots));
    EXPECT_TRUE(shooter == "_Bram Holt" || shooter == "_Tova Irre") << line;
    const std::uint32_t mate = run.ObjectID(shooter);
    std::size_t hits = 0;
    for (const Json& hit : run.Messages("kMsgID_GunshotHitController"))
        hits += hit["p"][0].get<std::uint32_t>() == mate && hit["p"][3].get<std::uint32_t>() == truck;
    std::size_t shots = 0;
    for (const Json& shot : run.Messages("kMsgID_Gunshot")) {
        EXPECT_NE(shot["p"][0].get<std::uint32_t>(), player) << shot.dump();
        shots += shot["p"][0].get<std::uint32_t>() == mate;
    }
    EXPECT_GE(shots, 3u) << "one shot after each ready check";
    EXPECT_GE(hits, 3u);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

}  // namespace
