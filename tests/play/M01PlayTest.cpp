// The first sample mission played with its pad scripts: the player clambers over the low
// wall, mans and overheats the pump's gun, throws a grenade at the sentry and shoots him.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

// Messages of the name about that object (its id as the first payload), from frame `after` on.
std::vector<Json> MessagesAbout(const PlayRun& run, const std::string& name, std::uint32_t id, int after = 0) {
    std::vector<Json> found;
    for (const Json& line : run.Messages(name))
        if (line["f"].get<int>() >= after && !line["p"].empty() && line["p"][0] == id) found.push_back(line);
    return found;
}

#define PLAY_OR_SKIP(run)                                                                 \
    do {                                                                                  \
        if (!(run).HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";       \
    } while (0)

// m01_clamber.txt: he walks east from the insertion ground, clambers over the low wall
// (x 10.35 to 10.85) and stops at the yard's east edge.
TEST(PlayM01, ThePlayerClambersOverTheLowWallAndEndsEastOfIt) {
    PlayRun run("clamber");
    PLAY_OR_SKIP(run);
    // He is put where the pad script was written from: his start in the insertion zone is drawn.
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 800, "m01_clamber.txt", {"toggleAI", kPlaceAtScriptStart}), 0)
        << run.Program().StandardError();
    const std::vector<Json> player = run.Object(kPlayer);
    ASSERT_GE(player.size(), 10u) << run.TraceText().substr(0, 2000);
    EXPECT_LT(player.front()["pos"][0].get<float>(), 6.0f) << "he starts in the insertion zone";
    // On the way he is lifted over the wall: once a second is enough to see him on it.
    bool onTheWall = false;
    for (const Json& line : player) {
        const float x = line["pos"][0].get<float>(), z = line["pos"][2].get<float>();
        onTheWall = onTheWall || (x > 9.5f && x < 11.5f && z > 0.2f);
    }
    EXPECT_TRUE(onTheWall) << "he climbs, he does not walk through";
    const Json& last = player.back();
    EXPECT_GT(last["pos"][0].get<float>(), 10.85f + 1.0f) << last.dump();
    EXPECT_NEAR(last["pos"][2].get<float>(), 0.0f, 0.1f) << "back on the ground: " << last.dump();
    EXPECT_FALSE(last["dead"].get<bool>());
    EXPECT_FALSE(run.Messages("kMsgID_PerformAction").empty()) << "the taps of the action button";
}

// A pad script's left stick held forward (once the mission runs) walks the player's soldier:
// the run's pads make events, and the soldier takes his motion's root velocity as his own.
TEST(PlayM01, AStickHeldForwardWalksThePlayer) {
    PlayRun run("forward");
    PLAY_OR_SKIP(run);
    const std::filesystem::path script = run.Program().Root() / "forward.txt";
    // Held to a frame the run never reaches: what a script still holds at its end is let go.
    std::ofstream(script) << "frame 30 pad 0 ly 32767\nframe 100000 pad 0 ly 0\n";
    ASSERT_EQ(run.Play(kMission, 180, script.string()), 0) << run.Program().StandardError();
    const std::vector<Json> player = run.Object(kPlayer);
    ASSERT_EQ(player.size(), 3u);
    const float dx = player[2]["pos"][0].get<float>() - player[0]["pos"][0].get<float>();
    const float dy = player[2]["pos"][1].get<float>() - player[0]["pos"][1].get<float>();
    EXPECT_GT(std::sqrt(dx * dx + dy * dy), 0.5f) << player[0].dump() << "\n" << player[2].dump();
    // The interface's texts were read at start-up, the resource before the keyed texts.
    const std::string log = run.Program().Log();
    const std::size_t resource = log.find("KQStrMgr::loading ");
    ASSERT_NE(resource, std::string::npos) << log.substr(0, 4000);
    const std::string line = log.substr(resource, log.find('\n', resource) - resource);
    EXPECT_TRUE(line.ends_with("strings_x.res")) << line;
    EXPECT_NE(log.find("strings_x.txt", resource), std::string::npos);
}

// m01_gunner.txt: he mans the pump's gun from behind, fires bursts, and fires on until the
// gun overheats, which stops the burst.
TEST(PlayM01, TheGunnerMansThePumpsGunFiresAndOverheatsIt) {
    PlayRun run("gunner");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 1200, "m01_gunner.txt", {"toggleAI", kPlaceAtScriptStart}), 0) << run.Program().StandardError();
    const std::uint32_t player = run.ObjectID(kPlayer);
    const std::vector<Json> manned = MessagesAbout(run, "kMsgID_ManStationaryGun", player);
    ASSERT_EQ(manned.size(), 1u) << "he mans the gun once";
    const std::uint32_t gun = manned[0]["p"][1].get<std::uint32_t>();
    const int mannedAt = manned[0]["f"].get<int>();
    const std::vector<Json> bursts = MessagesAbout(run, "kMsgID_ControllerStartedShooting", gun, mannedAt);
    EXPECT_GE(bursts.size(), 2u) << "a short burst, then the long one";
    // Its heat takes it to overheating (1) and then overheated (2), which ends the burst;
    // then he steps aside and leaves it.
    int overheating = -1, overheated = -1;
    for (const Json& change : MessagesAbout(run, "kMsgID_ChangeGunOperatingState", gun, mannedAt)) {
        const int state = change["p"][1].get<int>();
        if (state == 1 && overheating < 0) overheating = change["f"].get<int>();
        if (state == 2 && overheated < 0) overheated = change["f"].get<int>();
    }
    ASSERT_GT(overheating, bursts.back()["f"].get<int>()) << "it grows hot while he fires";
    ASSERT_GT(overheated, overheating);
    const std::vector<Json> stopped = MessagesAbout(run, "kMsgID_ControllerStoppedShooting", gun, overheated);
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped.front()["f"].get<int>(), overheated) << "the overheated gun stops firing at once";
    EXPECT_FALSE(MessagesAbout(run, "kMsgID_UnManStationaryGun", player, overheated).empty()) << "he leaves it";
}

// m01_grenade.txt: the grenade thrown at the sentry goes off at his feet, and its blast hurts him.
TEST(PlayM01, TheGrenadesBlastHurtsTheSentry) {
    PlayRun run("grenade");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 600, "m01_grenade.txt", {"toggleAI"}), 0) << run.Program().StandardError();
    const std::uint32_t player = run.ObjectID(kPlayer);
    ASSERT_EQ(MessagesAbout(run, "kMsgID_ControllerThrewItem", player).size(), 1u) << "he throws it";
    const long blast = run.FindMessage("kMsgID_DetonateProjectile");
    ASSERT_GE(blast, 0) << "its fuse sets it off";
    const int blastFrame = run.Lines()[static_cast<std::size_t>(blast)]["f"].get<int>();
    EXPECT_FALSE(run.Messages("kMsgID_DisplaySceneExplosionEffect").empty());
    EXPECT_FALSE(MessagesAbout(run, "kMsgID_HumanDamaged", run.ObjectID(kSentry), blastFrame).empty())
        << "the blast reaches him";
    const std::vector<Json> sentry = run.Object(kSentry);
    ASSERT_FALSE(sentry.empty());
    EXPECT_GT(sentry.back()["health"].get<int>(), 0) << "wounded or worse: " << sentry.back().dump();
}

// m01_kill.txt: he turns toward the sentry and shoots him; the sentry dies and falls as a
// ragdoll, his head on the ground beside where he stood.
TEST(PlayM01, AShotSentryDiesAndFallsAsARagdoll) {
    PlayRun run("kill");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 400, "m01_kill.txt", {"toggleAI", kPlaceAtScriptStart}), 0) << run.Program().StandardError();
    const std::uint32_t sentryId = run.ObjectID(kSentry);
    const std::vector<Json> killed = MessagesAbout(run, "kMsgID_HumanKilled", sentryId);
    ASSERT_EQ(killed.size(), 1u) << "he dies once";
    EXPECT_FALSE(MessagesAbout(run, "kMsgID_HumanDamaged", sentryId).empty()) << "by a hit";
    const int killedAt = killed[0]["f"].get<int>();
    const std::vector<Json> sentry = run.Object(kSentry);
    ASSERT_GE(sentry.size(), 3u);
    EXPECT_GT(sentry.front()["head"][2].get<float>(), 1.3f) << "standing: " << sentry.front().dump();
    const Json& last = sentry.back();
    ASSERT_GT(last["f"].get<int>(), killedAt + 60);
    EXPECT_TRUE(last["dead"].get<bool>());
    EXPECT_EQ(last["health"].get<int>(), 3) << "out of action";
    EXPECT_LT(last["head"][2].get<float>(), 0.4f) << "fallen: " << last.dump();
    EXPECT_FALSE(run.Object(kPlayer).back()["dead"].get<bool>());
}

// A soldier hit and still fighting has his whole doll driven for a while (a pelvis hit leaves
// it lying where he was hit); when he dies later, the drive to his pose starts from that pose,
// and his body falls where he stands. (From where the doll lay, a metre off, it threw him
// tens of metres up, his gun's grip points with him.) Who is hit where is the fight's: on
// each of seeds 1 to 5 every dead soldier's head and body stay near the ground he stood on
// (a sentry may die on the pump house shed's roof, 2.1 m up), and on some of them a soldier
// is hit and lives on for a second or more before he is killed (the premise).
TEST(PlayM01, ASoldierWoundedAndKilledLaterFallsWhereHeStands) {
    std::size_t woundedFirstSeeds = 0;
    for (const char* seed : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        PlayRun run(std::string("wounded-dies-") + seed);
        PLAY_OR_SKIP(run);
        ASSERT_EQ(run.Play(kSeenInsertionMission, 720, "", {"--seed", seed}), 0) << run.Program().StandardError();
        ASSERT_TRUE(run.TraceIsValid());
        // Whether someone was hit and lived on for a second or more before he was killed.
        bool woundedFirst = false;
        for (const Json& killed : run.Messages("kMsgID_HumanKilled")) {
            const std::uint32_t id = killed["p"][0].get<std::uint32_t>();
            for (const Json& hit : MessagesAbout(run, "kMsgID_HumanDamaged", id))
                woundedFirst |= killed["t"].get<double>() - hit["t"].get<double>() >= 1.0;
        }
        woundedFirstSeeds += woundedFirst;
        std::size_t deadLines = 0;
        for (const Json& line : run.Lines()) {
            if (!line.contains("obj") || line["obj"] != "human" || !line["dead"].get<bool>()) continue;
            ++deadLines;
            // His body stays where he died; his head falls from there.
            const float ground = line["pos"][2].get<float>();
            EXPECT_LT(line["head"][2].get<float>() - ground, 3.0f)
                << "a dead soldier's head stays near the ground: " << line.dump();
            EXPECT_LT(ground, 3.0f) << line.dump();
        }
        EXPECT_GT(deadLines, 0u);
        EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    }
    EXPECT_GE(woundedFirstSeeds, 1u) << "on no seed did anybody live on a second after a hit and was killed";
}

}  // namespace
