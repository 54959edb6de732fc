// The first sample mission's player and his weapons: his rounds spread by his reticule, wider
// while he turns than while he stands still; he takes a fallen soldier's weapon from the cache
// the body dropped and fires it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

// The up component of each round's direction the soldier fired within the frames.
std::vector<float> RoundRises(const PlayRun& run, std::uint32_t shooter, int from, int to) {
    std::vector<float> rises;
    for (const Json& shot : run.Messages("kMsgID_Gunshot")) {
        const int frame = shot["f"].get<int>();
        if (frame < from || frame >= to || shot["p"][0] != shooter) continue;
        rises.push_back(shot["p"][3][2].get<float>());
    }
    return rises;
}

float StandardDeviation(const std::vector<float>& values) {
    double sum = 0.0, squares = 0.0;
    for (float v : values) sum += v;
    const double mean = values.empty() ? 0.0 : sum / static_cast<double>(values.size());
    for (float v : values) squares += (v - mean) * (v - mean);
    return values.empty() ? 0.0f : static_cast<float>(std::sqrt(squares / static_cast<double>(values.size())));
}

// m01_spread.txt: 30 single shots into the sky standing still, a reload, 30 while turning. The
// turn does not move the look up or down, so the rise of the rounds spreads by the reticule
// alone: it opens to the gun's turn band while he turns.
TEST(PlayWeapons, RoundsFiredWhileTurningSpreadWiderThanStandingStill) {
    PlayRun run("spread");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 2760, "m01_spread.txt", {"toggleAI"}), 0) << run.Program().StandardError();
    const std::uint32_t player = run.ObjectID(kPlayer);
    const std::vector<float> still = RoundRises(run, player, 0, 1320);
    const std::vector<float> turning = RoundRises(run, player, 1500, 2760);
    ASSERT_EQ(still.size(), 30u);
    ASSERT_EQ(turning.size(), 30u);
    const float stillSpread = StandardDeviation(still), turningSpread = StandardDeviation(turning);
    EXPECT_GT(stillSpread, 0.0f) << "even standing still each round kicks the reticule";
    EXPECT_GT(turningSpread, 2.0f * stillSpread) << "standing " << stillSpread << ", turning " << turningSpread;
    EXPECT_FALSE(run.Object(kPlayer).back()["dead"].get<bool>());
}

// m01_zoom.txt: a click of the right stick steps his rifle's sight to its second level, the
// next click wraps it back to the first, the plain view.
TEST(PlayWeapons, AClickOfTheStickZoomsTheSightInAndTheNextOut) {
    PlayRun run("zoom");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 300, "m01_zoom.txt"), 0) << run.Program().StandardError();
    const std::uint32_t player = run.ObjectID(kPlayer);
    std::size_t clicks = 0;
    for (const Json& zoom : run.Messages("kMsgID_WeaponZoomIn")) clicks += zoom["p"][0] == player && zoom["p"][1] == true;
    EXPECT_EQ(clicks, 2u) << "each click reaches his soldier";
    const auto zoomedAt = [&](int frame) {
        for (const Json& line : run.Object(kPlayer))
            if (line["f"].get<int>() == frame) return line["zoomed"].get<bool>();
        ADD_FAILURE() << "no line at frame " << frame;
        return false;
    };
    ASSERT_FALSE(run.Object(kPlayer).empty());
    EXPECT_FALSE(run.Object(kPlayer).front()["zoomed"].get<bool>()) << "the plain view at first";
    EXPECT_TRUE(zoomedAt(120)) << "zoomed after the first click";
    EXPECT_FALSE(zoomedAt(240)) << "the second click wraps to the plain view";
}

// The index of the first message of the name whose payloads begin with those values, at or
// after `from`; -1 when none.
long FindMessageWith(const PlayRun& run, const std::string& name, const Json& head, std::size_t from = 0) {
    for (long i = run.FindMessage(name, from); i >= 0; i = run.FindMessage(name, static_cast<std::size_t>(i) + 1)) {
        const Json& p = run.Lines()[static_cast<std::size_t>(i)]["p"];
        bool same = p.size() >= head.size();
        for (std::size_t k = 0; same && k < head.size(); ++k) same = p[k] == head[k];
        if (same) return i;
    }
    return -1;
}

// m01_swap.txt: he shoots the sentry, whose body lays its rifle down as a cache; he walks to it
// and swaps: his own rifle goes into his cache where he stands, the sentry's comes to his hands
// and leaves the sentry's cache, the whole kit is announced, the swap ends; then he fires it.
TEST(PlayWeapons, ThePlayerTakesTheFallenSentrysRifleAndFiresIt) {
    PlayRun run("swap");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 1200, "m01_swap.txt", {"toggleAI", tavrin::test::m01::kPlaceAtScriptStart}), 0) << run.Program().StandardError();
    const std::uint32_t player = run.ObjectID(kPlayer), sentry = run.ObjectID(kSentry);
    // His kit's rifle came to him first; the cache's is the add with primary false.
    long cached = FindMessageWith(run, "kMsgID_AddInventoryItem", Json::array({sentry, 0, 34}));
    while (cached >= 0 && run.Lines()[static_cast<std::size_t>(cached)]["p"][5] != false)
        cached = FindMessageWith(run, "kMsgID_AddInventoryItem", Json::array({sentry, 0, 34}),
                                 static_cast<std::size_t>(cached) + 1);
    const long dropped = FindMessageWith(run, "kMsgID_DropWeaponCache", Json::array({sentry}));
    ASSERT_GE(cached, 0) << "the sentry's rifle goes into his cache";
    ASSERT_GT(dropped, cached) << "and the cache is laid on the ground";
    const Json& rifle = run.Lines()[static_cast<std::size_t>(cached)]["p"];
    const long asked = FindMessageWith(run, "kMsgID_ControllerManipulated", Json::array({sentry, player}),
                                       static_cast<std::size_t>(dropped));
    ASSERT_GT(asked, dropped) << "he acts on the sentry's cache";
    const long taken = FindMessageWith(run, "kMsgID_AddInventoryItem",
                                       Json::array({player, 0, 34, rifle[3], rifle[4], true}), static_cast<std::size_t>(asked));
    ASSERT_GT(taken, asked) << "the cache's rifle, with its magazines, comes to his hands";
    const long emptied =
        FindMessageWith(run, "kMsgID_RemoveInventoryItem", Json::array({sentry, 0, false}), static_cast<std::size_t>(taken));
    const long kit = FindMessageWith(run, "kMsgID_EntireKitSent", Json::array({player}), static_cast<std::size_t>(taken));
    ASSERT_GT(emptied, taken) << "the sentry's cache gives it up";
    ASSERT_GT(kit, emptied) << "the swap ends with his whole kit";
    const long ownCache = FindMessageWith(run, "kMsgID_DropWeaponCache", Json::array({player}), static_cast<std::size_t>(asked));
    ASSERT_GT(ownCache, asked) << "his old rifle is laid down where he stands";
    ASSERT_LT(ownCache, taken);
    const int kitFrame = run.Lines()[static_cast<std::size_t>(kit)]["f"].get<int>();
    const long shot = FindMessageWith(run, "kMsgID_Gunshot", Json::array({player, 0}), static_cast<std::size_t>(kit));
    ASSERT_GT(shot, kit) << "he fires the rifle he took";
    EXPECT_GT(run.Lines()[static_cast<std::size_t>(shot)]["f"].get<int>(), kitFrame);
    // The swap happens once: the motion ends and he is no longer busy with it.
    EXPECT_EQ(FindMessageWith(run, "kMsgID_EntireKitSent", Json::array({player}), static_cast<std::size_t>(kit) + 1), -1);
}

}  // namespace
