// The world effects in the running game, on m01 (the night map): the map's two placed effects
// run from the load on, the burst of m01_walk_fire.txt draws its tracers, and the grenade of
// m01_grenade.txt goes off as the ground blast: a flash, its light, smoke and dust. Their
// counts come from the trace; the tracer and the smoke are also found in the drawn frames (on
// the GL device), against the same frames of the pad script without its trigger.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play/ConsolePlayRun.h"
#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "play/ShotRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::Pair;
using tavrin::test::PlayRun;
using tavrin::test::Rect;
using tavrin::test::ShotRun;

constexpr const char* kMission = "m01_kessa_pumphouse";

#define PLAY_OR_SKIP(run)                                                                   \
    do {                                                                                    \
        if (!(run).HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";       \
    } while (0)

int Made(const Json& line, const char* kind) { return line[kind]["made"].get<int>(); }
int Live(const Json& line, const char* kind) { return line[kind]["live"].get<int>(); }

// The last effects line at or before the frame.
const Json* EffectsAt(const std::vector<Json>& lines, int frame) {
    const Json* found = nullptr;
    for (const Json& line : lines)
        if (line["f"].get<int>() <= frame) found = &line;
    return found;
}

TEST(PlayEffects, ThePlacedEffectsRunAndTheBurstDrawsTracers) {
    PlayRun run("effects-burst");
    PLAY_OR_SKIP(run);
    // The player's burst alone: the squad's fire would leave flashes of its own.
    ASSERT_EQ(run.PlayWithLoadLines(kMission, 300, "m01_walk_fire.txt", {"toggleAI"}), 0) << run.Program().StandardError();
    const std::vector<Json> effects = run.Effects();
    ASSERT_GE(effects.size(), 4u);
    const long fired = run.FindMessage("kMsgID_ControllerFiredWeapon");
    ASSERT_GE(fired, 0) << "he fires";
    const int firedFrame = run.Lines()[static_cast<std::size_t>(fired)]["f"].get<int>();
    const Json* before = EffectsAt(effects, firedFrame - 1);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(Made(*before, "tracers"), 0) << before->dump();
    // The night map's steam and dust: looping, protected, live from the load to the end.
    EXPECT_GE(Live(*before, "particles"), 2) << before->dump();
    EXPECT_GE(Live(effects.back(), "particles"), 2) << effects.back().dump();
    EXPECT_GT(Made(effects.back(), "tracers"), 0) << "the burst's tracers: " << effects.back().dump();
    EXPECT_GE(Made(effects.back(), "combos"), Made(effects.back(), "tracers")) << "each a tracer preset's";
    // The shot's flash at the muzzle: none before, drawn after, over by the end.
    EXPECT_EQ(before->at("flashes")["made"].get<int>(), 0) << before->dump();
    EXPECT_GT(effects.back().at("flashes")["made"].get<int>(), 0) << effects.back().dump();
    EXPECT_GT(effects.back().at("flashes")["drawn"].get<int>(), 0) << effects.back().dump();
    EXPECT_EQ(effects.back().at("flashes")["live"].get<int>(), 0) << effects.back().dump();
}

// With "memdump" the memory log names each effect pool as its blocks are made: the six
// effect kinds' fixed pools (items per block times blocks: their capacities), the scene's
// animated-texture and decal pools and the motion code's two, each made once.
TEST(PlayEffects, TheEffectPoolsAreNamedInTheMemoryLogWhenTheyAreMade) {
    PlayRun run("effects-pools");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.Play(kMission, 300, "m01_walk_fire.txt", {"memdump"}), 0) << run.Program().StandardError();
    std::ifstream in(run.Program().RunDir() / "memory.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string memory = text.str();
    std::string pools;
    for (std::size_t at = memory.find("KQMemoryPool::ExtendPool"); at != std::string::npos;
         at = memory.find("KQMemoryPool::ExtendPool", at + 1))
        pools += memory.substr(at, memory.find('\n', at) - at) + "\n";
    for (const char* line : {"ProjectileEffect to 2 at ", "ParticleEffect to 20 at ", "LightEffect to 5 at ",
                             "BillboardEffect to 2 at ", "ComboEffect to 2 at ", "ColorRemapEffect to 2 at ",
                             "AnimatedTextureEffect to 8 at ", "DecalEffect to 5 at ", "Motion Play Info Data to 4 at ",
                             "Limb Anchor Data to 8 at "}) {
        EXPECT_EQ(tavrin::test::CountOf(pools, std::string("KQMemoryPool::ExtendPool ") + line), 1u) << line << "\n" << pools;
    }
}

TEST(PlayEffects, TheGrenadeGoesOffAsTheGroundBlast) {
    PlayRun run("effects-grenade");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.Play(kMission, 600, "m01_grenade.txt"), 0) << run.Program().StandardError();
    const long blast = run.FindMessage("kMsgID_DisplaySceneExplosionEffect");
    ASSERT_GE(blast, 0);
    const int blastFrame = run.Lines()[static_cast<std::size_t>(blast)]["f"].get<int>();
    const std::vector<Json> effects = run.Effects();
    const Json* before = EffectsAt(effects, blastFrame - 1);
    const Json* after = EffectsAt(effects, blastFrame + 60);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(before, after);
    // The blast's combination: a flash billboard, its light, the smoke and the dust, and the
    // remap trigger of its flash.
    EXPECT_GE(Made(*after, "combos") - Made(*before, "combos"), 1) << after->dump();
    EXPECT_GE(Made(*after, "billboards") - Made(*before, "billboards"), 1) << after->dump();
    EXPECT_GE(Made(*after, "lights") - Made(*before, "lights"), 1) << after->dump();
    EXPECT_GE(Made(*after, "particles") - Made(*before, "particles"), 2) << after->dump();
    EXPECT_GE(Made(*after, "triggers") - Made(*before, "triggers"), 1) << after->dump();
    EXPECT_GE(Live(*after, "particles"), 4) << "its smoke still rising: " << after->dump();
}

// The shot of m01_walk_fire.txt leaves at frame 140 toward the far field, with the AI off from
// the first frame so that nothing else fires or draws from the random sequence: the effects
// count its one tracer, and a frame later the streak's far end shows warm above the low wall
// (its near part lies behind the white smoke the muzzle puffs in front of the camera), where
// the night without the shot has no warm pixel. It plays m01's copy whose squad starts clear
// of the script's start, where the player is put at load: no squad mate's face stands in
// the picture above the wall.
TEST(PlayEffects, TheTracerShowsAboveTheWallAFrameAfterTheShot) {
    Pair runs{ShotRun("tracer"), ShotRun("tracer-none")};
    if (!runs.with.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    for (ShotRun* run : {&runs.with, &runs.without}) {
        run->UseMission(tavrin::test::m01::kClearStartMission);
        run->TurnAIOffAtLoad({tavrin::test::m01::kPlaceAtScriptStart});
    }
    // Without the HUD (turned off once the mission runs): the reticule's pale green counts as
    // warm over the wall.
    int status = runs.with.Play("m01_walk_fire.txt", 190, 141, {"toggleactionui"});
    SHOT_OR_SKIP(runs.with, status);
    status = runs.without.Play(runs.without.WithoutButton("m01_walk_fire.txt", "rt"), 190, 141, {"toggleactionui"});
    SHOT_OR_SKIP(runs.without, status);
    ASSERT_EQ(runs.with.FrameOf("kMsgID_ControllerFiredWeapon"), 140);
    EXPECT_EQ(runs.with.LastEffects("tracers")["made"].get<int>(), 1);
    EXPECT_EQ(runs.without.LastEffects("tracers")["made"].get<int>(), 0);
    const Rect aboveTheWall{0, 0, 640, 330};
    EXPECT_GE(runs.with.Shot().CountWarm(aboveTheWall, 80, 16), 1u);
    EXPECT_EQ(runs.without.Shot().CountWarm(aboveTheWall, 80, 16), 0u);
}

// m01_grenade.txt's blast at frame 411: a second later its smoke stands as a grey-brown column
// over the night sky above the sentry, where the sky and the clouds are blue or neutral grey.
TEST(PlayEffects, TheBlastsSmokeRisesOverTheSky) {
    Pair runs{ShotRun("smoke"), ShotRun("smoke-none")};
    PLAY_PAIR_OR_SKIP(runs, "m01_grenade.txt", "rt", 490, 480);
    const int blast = runs.with.FrameOf("kMsgID_DisplaySceneExplosionEffect");
    ASSERT_GT(blast, 0);
    ASSERT_LT(blast, 430);
    const Rect overTheSentry{240, 40, 400, 240};
    EXPECT_GE(runs.with.Shot().CountWarm(overTheSentry, 70, 6), 5000u);
    EXPECT_LE(runs.without.Shot().CountWarm(overTheSentry, 70, 6), 100u);
}

}  // namespace
