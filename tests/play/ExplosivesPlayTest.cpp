// Placed items in the running game: the player of m01 sets his smoke canister down
// (data/input/m01_place.txt), and the master makes it an object of the game (class 54, from
// 444 inside its create message) that sits on the ground at his feet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;
namespace m01 = tavrin::test::m01;

constexpr int kClassExplosive = 54;
constexpr int kSmokeCanisterIndex = 1;  // the canister's hand-held item in the data tables

TEST(PlayExplosives, ThePlacedCanisterBecomesAnObjectOnTheGround) {
    PlayRun run("explosives-place");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(m01::kMission, 400, "m01_place.txt"), 0) << run.Program().StandardError();
    const std::uint32_t player = run.ObjectID(m01::kPlayer);
    ASSERT_NE(player, 0xFFFFFFFFu);

    const std::vector<Json> placed = run.Messages("kMsgID_ControllerPlacedItem");
    ASSERT_EQ(placed.size(), 1u) << "one press, one placing";
    EXPECT_EQ(placed[0]["p"][0].get<std::uint32_t>(), player);
    EXPECT_EQ(placed[0]["p"][1].get<int>(), 3) << "the canister's slot";

    std::vector<Json> made;
    for (const Json& create : run.Messages("kMsgID_CreateGameObject"))
        if (create["p"][0].get<int>() == kClassExplosive) made.push_back(create);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]["f"], placed[0]["f"]) << "made in the frame it was placed";
    const std::uint32_t id = made[0]["p"][1].get<std::uint32_t>();
    const Json& init = made[0]["p"][3];
    EXPECT_EQ(init["msg"], "kMsgID_InitSimExplosive");
    const std::string name = "Explosive" + std::to_string(id);
    EXPECT_EQ(init["p"][0], name);
    EXPECT_EQ(init["p"][1].get<int>(), kSmokeCanisterIndex);
    EXPECT_EQ(init["p"][5].get<std::uint32_t>(), player);

    // From then on it is an object of the game: on the yard's ground (flat at 0), 2 cm
    // above it, at the player's feet.
    const std::vector<Json> lines = run.Object(name);
    ASSERT_GE(lines.size(), 2u) << run.TraceText().substr(0, 2000);
    const std::vector<Json> soldier = run.Object(m01::kPlayer);
    const Json& feet = soldier.back()["pos"];
    for (const Json& line : lines) {
        EXPECT_EQ(line["obj"], "explosive");
        EXPECT_EQ(line["id"].get<std::uint32_t>(), id);
        EXPECT_FALSE(line["dead"].get<bool>());
        EXPECT_TRUE(line["shown"].get<bool>());
        const Json& at = line["pos"];
        EXPECT_NEAR(at[2].get<float>(), 0.02f, 1e-3f) << line.dump();
        EXPECT_LT(std::hypot(at[0].get<float>() - feet[0].get<float>(), at[1].get<float>() - feet[1].get<float>()),
                  1.0f)
            << line.dump();
    }
}

}  // namespace
