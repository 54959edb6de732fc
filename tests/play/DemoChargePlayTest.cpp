// The squad's demolition charge and designator in the running game, heard through the
// debugging tool: in the charge drill (the gate-walk copy without the militia, whose first squad
// mate carries timed charges and a target designator, with a demolition point south of the hut
// and a laze point beyond it, the squad inserted clear of the player's place) the player looks
// through the hut's doorway across the points and taps the team button
// (data/input/demo_charge_order.txt): the order there is Plant Demo Charge, and the mate with
// the charges walks to the point and sets one down on it; tapped again once the point is gone,
// it is Laze Target, and the mate holds his designator's beam on the laze point. Each test runs
// under seeds 1 to 5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "play/DebugLinkReader.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/TestEnvironment.h"

namespace {

using tavrin::test::Json;

constexpr const char* kDrillMission = "sp_test_demo_charge";
// The mate whose kit (squad_sapper.wsf) holds the charges, and the mission's demolition point.
constexpr const char* kSapper = "_Bram Holt";
constexpr float kPointX = 4.5f;
constexpr float kPointY = -6.5f;
// Where the pad script was written from: in the hut, on the doorway's line. The squad mates
// going out through the doorway may jostle him off it, so the laze run puts him back there
// just before the second tap (frame 900, 15 s).
constexpr const char* kPlaceInDoorwayLine = "teleport 6.3 0.5 0";
constexpr const char* kBackInDoorwayLine = "attime 14.5 teleport 6.3 0.5 0";
constexpr int kClassExplosive = 54;
// The timed charge's hand-held item in the data tables (the item files by name: shard grenade,
// smoke canister, target designator, timed charge), and its slot in the sapper's kit.
constexpr int kTimedChargeIndex = 3;
constexpr int kChargeSlot = 2;
constexpr const char* kSelectDesignatorSlot = "kMsgID_SelectSlot3";

struct Heard {
    std::vector<std::string> texts;
    std::vector<std::int32_t> owners;

    // The index of the first text holding the part from `from` on; texts.size() when none.
    std::size_t Find(const std::string& part, std::size_t from = 0) const {
        for (std::size_t i = from; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos) return i;
        return texts.size();
    }
    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos;
        return n;
    }
    std::string All() const {
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        return all;
    }
};

// Plays the drill's frames with its pad script and the tool listening to the end.
Heard PlayListening(tavrin::test::PlayRun& run, const char* frames, const char* seed, const std::vector<std::string>& loadLines) {
    run.Program().UseSourceDataWithLoadLines(loadLines);
    const std::string pad =
        (std::filesystem::path(tavrin::test::SourceDir()) / "data" / "input" / "demo_charge_order.txt").string();
    tavrin::test::DebugLinkReader reader;
    tavrin::test::PlayListening(run,
                                {"--frames", frames, "--seed", seed, "--input-script", pad, "-mission", kDrillMission},
                                [&](const std::string& line) {
                                    reader.Take(line);
                                    return false;
                                },
                                120);
    run.ReadTrace();
    Heard heard;
    heard.texts = reader.Texts();
    heard.owners = reader.TextOwners();
    return heard;
}

double FromPoint(const Json& pos) {
    return std::hypot(pos[0].get<double>() - kPointX, pos[1].get<double>() - kPointY);
}

class PlayDemoCharge : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayDemoCharge, TheSapperSetsAChargeDownOnTheDemolitionPointHeIsOrderedTo) {
    tavrin::test::PlayRun run(std::string("demo-charge-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, "900", GetParam(), {kPlaceInDoorwayLine});
    const std::string all = heard.All();
    const std::uint32_t player = run.ObjectID(tavrin::test::m01::kPlayer);
    const std::uint32_t sapper = run.ObjectID(kSapper);
    ASSERT_NE(sapper, 0xFFFFFFFFu);

    // The team button's order, at the point his look crosses.
    const std::vector<Json> orders = run.Messages("kMsgID_OrderPlantDemoCharge");
    ASSERT_EQ(orders.size(), 1u) << all;
    EXPECT_EQ(orders[0]["p"][0].get<std::uint32_t>(), player);
    EXPECT_NEAR(FromPoint(orders[0]["p"][1]), 0.0, 1e-3);
    ASSERT_EQ(heard.Count("Plant Demo command initiated"), 1u) << all;

    // The placement's steps, in order, in the sapper's own lines; his team marks it done.
    std::size_t at = heard.Find("Plant Demo command initiated");
    for (const char* step : {": heading to the spot", ": i must be there, eh?", ": placing charge now"}) {
        at = heard.Find(std::string(kSapper) + step, at);
        ASSERT_LT(at, heard.texts.size()) << step << "\n" << all;
        EXPECT_EQ(heard.owners[at], static_cast<std::int32_t>(sapper)) << heard.texts[at];
    }
    EXPECT_EQ(heard.Count("Demo charge still not selected"), 0u) << all;
    EXPECT_LT(at, heard.Find(std::string(kSapper) + ": demo charge placed!", at)) << all;
    EXPECT_EQ(heard.Count(": demo charge placed!"), 1u) << all;

    // His body set the charge down (its slot, its item) on the point, which every system then
    // takes out of its list.
    const std::vector<Json> placed = run.Messages("kMsgID_ControllerPlacedItem");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]["p"][0].get<std::uint32_t>(), sapper);
    EXPECT_EQ(placed[0]["p"][1].get<int>(), kChargeSlot);
    std::vector<Json> made;
    for (const Json& create : run.Messages("kMsgID_CreateGameObject"))
        if (create["p"][0].get<int>() == kClassExplosive) made.push_back(create);
    ASSERT_EQ(made.size(), 1u);
    const Json& init = made[0]["p"][3];
    EXPECT_EQ(init["p"][1].get<int>(), kTimedChargeIndex);
    EXPECT_EQ(init["p"][5].get<std::uint32_t>(), sapper);
    const std::vector<Json> charge = run.Object("Explosive" + std::to_string(made[0]["p"][1].get<std::uint32_t>()));
    ASSERT_FALSE(charge.empty());
    EXPECT_LT(FromPoint(charge.back()["pos"]), 1.5) << charge.back().dump();
    EXPECT_NEAR(charge.back()["pos"][2].get<float>(), 0.02f, 1e-3f) << "on the ground";
    const std::vector<Json> deleted = run.Messages("kMsgID_DeleteDemoPoint");
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]["p"][0].get<std::uint32_t>(), 0u);
    EXPECT_EQ(run.Program().StandardError().find("malformed"), std::string::npos) << run.Program().StandardError();
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

TEST_P(PlayDemoCharge, TheSapperHoldsHisDesignatorOnTheLazePointOnceTheChargeIsDown) {
    tavrin::test::PlayRun run(std::string("demo-charge-laze-") + GetParam());
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const Heard heard = PlayListening(run, "1200", GetParam(), {kPlaceInDoorwayLine, kBackInDoorwayLine});
    const std::string all = heard.All();
    const std::uint32_t player = run.ObjectID(tavrin::test::m01::kPlayer);
    const std::uint32_t sapper = run.ObjectID(kSapper);
    ASSERT_NE(sapper, 0xFFFFFFFFu);
    ASSERT_EQ(heard.Count(": demo charge placed!"), 1u) << "premise: the charge first\n" << all;

    // The second tap: the laze point is what the look crosses now.
    const std::vector<Json> orders = run.Messages("kMsgID_OrderLaze");
    ASSERT_EQ(orders.size(), 1u) << all;
    EXPECT_EQ(orders[0]["p"][0].get<std::uint32_t>(), player);
    EXPECT_EQ(orders[0]["p"][1], Json::parse("[6, -14, 0]"));
    const std::size_t ordered = heard.Find("Laze Target command initiated");
    ASSERT_LT(ordered, heard.texts.size()) << all;
    const std::size_t begun = heard.Find(std::string(kSapper) + ": initializing LazeTarget", ordered);
    ASSERT_LT(begun, heard.texts.size()) << all;
    EXPECT_EQ(heard.owners[begun], static_cast<std::int32_t>(sapper));
    // A clear line from where he stands: no repositioning, no end.
    for (const char* end : {": Laze waypoint gone", ": Hold Fire ordered", ": Laze target finished!", ": i must be there, eh?"})
        EXPECT_EQ(heard.Find(end, begun), heard.texts.size()) << end << "\n" << all;

    // He takes the designator in hand (its slot, the kit's second extra one) and holds its
    // trigger: the beam is on the point to the end.
    const double orderedAt = orders[0]["t"].get<double>();
    bool selected = false;
    for (const Json& select : run.Messages(kSelectDesignatorSlot))
        selected = selected || (select["t"].get<double>() >= orderedAt && select["p"][0].get<std::uint32_t>() == sapper);
    EXPECT_TRUE(selected);
    const Json* lastUse = nullptr;
    const std::vector<Json> uses = run.Messages("kMsgID_UseItem");
    for (const Json& use : uses)
        if (use["t"].get<double>() >= orderedAt && use["p"][0].get<std::uint32_t>() == sapper) lastUse = &use;
    ASSERT_NE(lastUse, nullptr) << "the designator's trigger";
    EXPECT_TRUE((*lastUse)["p"][1].get<bool>()) << lastUse->dump();
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlayDemoCharge, ::testing::Values("1", "2", "3", "4", "5"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("Seed") + info.param; });

}  // namespace
