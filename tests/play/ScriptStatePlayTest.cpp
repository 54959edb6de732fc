// A mission script's state responses in the running game: the script-state copy of m01 calls them
// in timed blocks and the trace shows what each changed (the scores the host's record steps, the
// objectives, fog, weather, camera and map marks sent, the militia's wounds and places, the
// victory's result and the end of the action); the invincible-sentry copy shows a shot that
// does no harm while the script keeps its target invincible, and the teleported-sentry copy a
// soldier with his rifle put across the yard and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "play/ShotRun.h"
#include "platform/gfx/PngFile.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

#define PLAY_OR_SKIP(run)                                                                 \
    do {                                                                                  \
        if (!(run).HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";         \
    } while (0)

// The messages of that name sent in the script second that starts at the time, their payloads
// as text, in order.
std::vector<std::string> PayloadsAt(const PlayRun& run, const std::string& name, float time) {
    std::vector<std::string> found;
    for (const Json& msg : run.Messages(name)) {
        const float t = msg["t"].get<float>();
        if (t >= time - 0.01f && t < time + 0.5f) found.push_back(msg["p"].dump());
    }
    return found;
}

// The soldier's (or vehicle's) last object line at or before the time (the lines come once a second, at .966
// of it: the one just before a whole second shows the block of the second before).
Json SoldierAt(const PlayRun& run, const std::string& name, float time) {
    Json last;
    for (const Json& line : run.Object(name))
        if (line["t"].get<float>() <= time) last = line;
    return last;
}

// Pixels of the rectangle whose colour passes the test.
template <typename Test>
std::uint32_t CountWhere(const tavrin::test::Picture& picture, const tavrin::test::Rect& r, Test&& test) {
    std::uint32_t count = 0;
    for (std::uint32_t y = r.top; y < r.bottom && y < picture.height; ++y)
        for (std::uint32_t x = r.left; x < r.right && x < picture.width; ++x) {
            const std::uint8_t* p = picture.At(x, y);
            if (test(int{p[0]}, int{p[1]}, int{p[2]})) ++count;
        }
    return count;
}

bool Inside(const Json& point, float x0, float y0, float x1, float y1) {
    const float x = point[0].get<float>();
    const float y = point[1].get<float>();
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

TEST(PlayScriptState, EachTimedResponseTakesEffect) {
    PlayRun run("script-state");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.Play("sp_test_script_state", 17 * 60), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("Script Error"), std::string::npos) << log.substr(0, 4000);
    EXPECT_EQ(log.find("Scripting response"), std::string::npos) << log.substr(0, 4000);
    // No assertion: the rules' look at the truck an objective is aimed at asks no human of it.
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();

    const std::string sentry = std::to_string(run.ObjectID("Sentry"));
    const std::string radio = std::to_string(run.ObjectID("Radio"));
    const std::string truck = std::to_string(run.ObjectID("Pump Truck"));
    struct Case {
        float time;
        const char* message;
        std::vector<std::string> payloads;
    };
    const Case cases[] = {
        // Set to 50, the steps read the host's record the set changed: 51, 52 and back to 51
        // for the Valley Guard (company 0); the militia (company 1) set to 7.
        {1.0f, "kMsgID_SetCompanyScore", {"[0,50]", "[0,51]", "[0,52]", "[0,51]", "[1,7]"}},
        {2.0f, "kMsgID_ObjectiveAdd", {"[2]"}},
        {2.0f, "kMsgID_ChangeObjectiveColor", {"[1,2]"}},
        {2.0f, "kMsgID_ObjectiveSetTargetFromScripting", {"[1," + truck + "]"}},
        {3.0f, "kMsgID_ObjectiveClearTargetFromScripting", {"[1]"}},
        {3.0f, "kMsgID_ObjectiveComplete", {"[1]"}},
        {3.0f, "kMsgID_ObjectiveFail", {"[2]"}},
        {3.0f, "kMsgID_ObjectiveRemove", {"[2]", "[2]"}},
        {4.0f, "kMsgID_SetFog", {"[true,100,110,120,0.5,4]"}},
        {4.0f, "kMsgID_SetWeather", {"[2,0.5,0.5]"}},
        {4.0f, "kMsgID_SetSpottingDistance", {"[35]"}},
        {4.0f, "kMsgID_SetLetterBoxMode", {"[true]"}},
        {4.0f, "kMsgID_ToggleInfiniteAmmo", {"[true]"}},
        {4.0f, "kMsgID_CommandMapShowActor", {"[" + sentry + "]", "[" + radio + "]"}},
        // The pumphouse (vesk id 12) with its zone effect, the pumps (14) without.
        {4.0f, "kMsgID_CommandMapShowZone", {"[12,true,2]", "[14,false,2]"}},
        {4.0f, "kMsgID_CreateZoneEffect", {"[12,[13,11,0],0]"}},
        // From the post over the yard towards the pumphouse's centre, over half a second; back at
        // once.
        {5.0f, "kMsgID_CinemaCameraSwitch", {"[255,[0,-10,6],[13,11,0],0.5]"}},
        {6.0f, "kMsgID_CinemaCameraReturn", {"[255,0]"}},
        {6.0f, "kMsgID_SetLetterBoxMode", {"[false]"}},
        {6.0f, "kMsgID_TriggerOverlay", {"[3,1,0.5,1,true]"}},
        {6.0f, "kMsgID_SetFog", {"[false,0,0,0,0,0]"}},
        {6.0f, "kMsgID_ToggleInfiniteAmmo", {"[false]"}},
        {6.0f, "kMsgID_CommandMapHideActor", {"[" + sentry + "]", "[" + radio + "]"}},
        {6.0f, "kMsgID_CommandMapHideZone", {"[12]", "[14]"}},
        {9.0f, "kMsgID_TriggerOverlay", {"[3,1,0.5,1,false]"}},
        {9.0f, "kMsgID_SetHumanKit", {"[" + radio + ",\"squad_sapper.wsf\"]"}},
        {9.0f, "kMsgID_ReplenishInventory", {"[" + radio + "]"}},
        // The motor pool's one soldier, Kell, earns decoration 4.
        {9.0f, "kMsgID_AwardDecoration", {"[" + std::to_string(run.ObjectID("Kell")) + ",4]"}},
        // The Valley Guard's player told of a tie (0), a loss (2) and a win (1); the militia,
        // with no player, is sent no result.
        {10.0f, "kMsgID_SetLocalGameResult", {"[0]", "[2]", "[1]"}},
        {12.0f, "kMsgID_SetLocalGameResult", {"[1]"}},
    };
    for (const Case& c : cases) EXPECT_EQ(PayloadsAt(run, c.message, c.time), c.payloads) << c.message << " at " << c.time;

    // The wounds: a scripted wound is not a gunshot, so invincibility does not keep it off
    // (health 1, wounded); the pumpman put out of action falls (2) but is not dead.
    struct Soldier {
        const char* name;
        float time;
        int health;
    };
    const Soldier soldiers[] = {{"Sentry", 6.99f, 0}, {"Sentry", 7.99f, 1}, {"Radio", 7.99f, 1}, {"Guard", 7.99f, 1},
                                {"Pumpman", 7.99f, 0}, {"Pumpman", 8.99f, 2}};
    for (const Soldier& c : soldiers) {
        const Json line = SoldierAt(run, c.name, c.time);
        ASSERT_FALSE(line.is_null()) << c.name;
        EXPECT_EQ(line["health"].get<int>(), c.health) << c.name << " at " << c.time << ": " << line.dump();
        EXPECT_FALSE(line["dead"].get<bool>()) << c.name << ": " << line.dump();
    }

    // The places: the pumpman in the far corner, the truck in its park, Kell (his platoon) in the
    // militia's respawn zone.
    EXPECT_TRUE(Inside(SoldierAt(run, "Pumpman", 8.99f)["loc"], 14.5f, 8.5f, 15.5f, 9.5f));
    EXPECT_TRUE(Inside(SoldierAt(run, "Pumpman", 9.99f)["loc"], -14.0f, 10.0f, -12.0f, 12.0f)) << SoldierAt(run, "Pumpman", 9.99f);
    EXPECT_TRUE(Inside(SoldierAt(run, "Pump Truck", 8.99f)["pos"], -15.0f, -16.5f, -13.0f, -15.0f));
    EXPECT_TRUE(Inside(SoldierAt(run, "Pump Truck", 9.99f)["pos"], -6.0f, -14.0f, -4.0f, -12.0f)) << SoldierAt(run, "Pump Truck", 9.99f);
    EXPECT_TRUE(Inside(SoldierAt(run, "Kell", 9.99f)["loc"], 12.0f, -14.0f, 15.0f, -10.0f)) << SoldierAt(run, "Kell", 9.99f);

    // The new kit: each of its four slots given to the radio operator, then the whole kit.
    std::size_t items = 0;
    for (const Json& msg : run.Messages("kMsgID_AddInventoryItem"))
        if (msg["t"].get<float>() >= 9.0f && msg["p"][0].dump() == radio) ++items;
    EXPECT_EQ(items, 4u);
    EXPECT_EQ(PayloadsAt(run, "kMsgID_EntireKitSent", 9.0f), std::vector<std::string>{"[" + radio + ",0]"});

    // The victory ends the action, its last second fading to black.
    EXPECT_NE(log.find("Script Trace: Ending game in victory for company Valley Guard"), std::string::npos);
    EXPECT_EQ(run.Messages("kMsgID_TriggerOverlay").back()["p"].dump(), "[2,1,0,0,true]");
    EXPECT_TRUE(run.ReachesPhaseAfter(0, tavrin::test::kPhasePostAction));
}

// What the player sees of the dressing: in the hut at first, the back wall's dark wood and the
// radar's green ring; under the fog (grey-blue, thick at four metres) and in letter-box mode the
// wall is the fog's colour and the action interface is gone; the cinema camera on its post
// over the yard shows the night sky; the overlay blacks the scene out under the interface.
TEST(PlayScriptState, TheFogLetterBoxCameraAndOverlayShowInThePicture) {
    PlayRun run("script-state-shots");
    PLAY_OR_SKIP(run);
    const std::filesystem::path dir = run.Program().Root();
    const char* const names[] = {"plain.png", "fog.png", "cinema.png", "overlay.png"};
    const int frames[] = {200, 270, 354, 432};
    std::vector<std::string> extra = {"--gfx", "gl"};
    for (int i = 0; i < 4; ++i) {
        extra.push_back("--screenshot");
        extra.push_back(std::to_string(frames[i]) + ":" + (dir / names[i]).string());
    }
    const int status = run.Play("sp_test_script_state", 440, "", extra);
    if (tavrin::test::NoHeadlessGL(status, run.Program())) GTEST_SKIP() << "no headless GL";
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    tavrin::test::Picture shots[4];
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(plat::ReadPng((dir / names[i]).c_str(), shots[i].width, shots[i].height, shots[i].rgba)) << names[i];
        ASSERT_EQ(shots[i].width, 640u) << names[i];
    }
    const tavrin::test::Picture& plain = shots[0];
    const tavrin::test::Picture& fog = shots[1];
    const tavrin::test::Picture& cinema = shots[2];
    const tavrin::test::Picture& overlay = shots[3];
    const tavrin::test::Rect wall{330, 60, 460, 150};
    const tavrin::test::Rect radar{488, 58, 586, 156};
    const tavrin::test::Rect sky{0, 0, 640, 180};
    const std::uint32_t wallSize = 130u * 90u;
    const auto fogColoured = [](int r, int g, int b) { return std::abs(r - 100) < 24 && std::abs(g - 110) < 24 && std::abs(b - 120) < 24; };
    const auto green = [](int r, int g, int b) { return g > r + 30 && g > b + 30; };
    const auto night = [](int r, int g, int b) { return b > 50 && b > r + 25; };
    const auto black = [](int r, int g, int b) { return r < 12 && g < 12 && b < 12; };
    EXPECT_LT(CountWhere(plain, wall, fogColoured), wallSize / 10) << "the wood";
    EXPECT_GT(CountWhere(fog, wall, fogColoured), wallSize * 9 / 10) << "the fog";
    EXPECT_GT(CountWhere(plain, radar, green), 300u) << "the radar";
    EXPECT_LT(CountWhere(fog, radar, green), 20u) << "no interface in letter-box mode";
    EXPECT_LT(CountWhere(plain, sky, night), 200u) << "the hut's roof";
    EXPECT_GT(CountWhere(cinema, sky, night), 640u * 180u / 4) << "the sky over the yard";
    EXPECT_GT(CountWhere(overlay, wall, black), wallSize * 95 / 100) << "the overlay";
    EXPECT_GT(CountWhere(overlay, radar, green), 300u) << "the interface over it";
}

// The script's TeleportObject on a soldier standing with his rifle (the sentry, nobody on a
// plan, the AI off): two seconds in he stands across the yard at the post, two seconds later
// back at the pumps, upright and unhurt each time, and his hands keep their grips on the
// rifle: nothing asserts in the frames after either jump.
TEST(PlayScriptState, ATeleportedSoldierStandsWithHisRifleWhereTheScriptPutHim) {
    PlayRun run("teleport-sentry");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.PlayWithLoadLines("sp_test_teleport_sentry", 330, "", {"toggleAI"}), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    EXPECT_EQ(log.find("Script Error"), std::string::npos) << log.substr(0, 4000);
    EXPECT_FALSE(tavrin::test::HoldsAssertion(log + run.Program().StandardError())) << log.substr(0, 6000);
    const struct {
        float time;
        float x0, y0, x1, y1;
    } places[] = {{1.9f, 11.5f, 9.5f, 12.5f, 10.5f}, {3.9f, -9.0f, -3.0f, -7.0f, -1.0f}, {5.4f, 11.5f, 9.5f, 12.5f, 10.5f}};
    for (const auto& at : places) {
        SCOPED_TRACE(at.time);
        const Json line = SoldierAt(run, "Sentry", at.time);
        ASSERT_TRUE(line.contains("pos")) << "a line before " << at.time;
        EXPECT_TRUE(Inside(line["pos"], at.x0, at.y0, at.x1, at.y1)) << line.dump();
        EXPECT_FALSE(line["dead"].get<bool>());
        EXPECT_EQ(line["health"].get<int>(), 0);
        EXPECT_EQ(line["stance"].get<int>(), 0);
        // Standing: his head well above his feet.
        EXPECT_GT(line["head"][2].get<float>() - line["pos"][2].get<float>(), 1.3f) << line.dump();
    }
}

// The player shoots the sentry twice: the first shot hits him while the script keeps him
// invincible and does no harm; the second, after the script has made him vulnerable, kills him.
// Then the script's B victory ends the game without the end's fade to black.
TEST(PlayScriptState, AShotDoesNoHarmWhileTheTargetIsInvincible) {
    PlayRun run("invincible-sentry");
    PLAY_OR_SKIP(run);
    ASSERT_EQ(run.PlayWithLoadLines("sp_test_invincible_sentry", 14 * 60, "invincible_sentry_shots.txt",
                                    {"toggleAI", tavrin::test::m01::kPlaceAtScriptStart}),
              0)
        << run.Program().StandardError();
    const std::uint32_t sentry = run.ObjectID("Sentry");
    ASSERT_NE(sentry, 0xFFFFFFFFu);
    std::vector<float> hits;
    for (const Json& msg : run.Messages("kMsgID_GunshotHitController"))
        if (msg["p"][3].get<std::uint32_t>() == sentry) hits.push_back(msg["t"].get<float>());
    ASSERT_EQ(hits.size(), 2u) << "one shot of each burst hits him";
    EXPECT_LT(hits[0], 6.0f) << "the first while he is invincible";
    EXPECT_GT(hits[1], 6.0f);
    std::vector<float> damaged;
    for (const Json& msg : run.Messages("kMsgID_HumanDamaged"))
        if (msg["p"][0].get<std::uint32_t>() == sentry) damaged.push_back(msg["t"].get<float>());
    ASSERT_EQ(damaged.size(), 1u) << "only the second shot harms him";
    EXPECT_NEAR(damaged[0], hits[1], 0.05f);
    const Json before = SoldierAt(run, "Sentry", hits[1] - 0.05f);
    EXPECT_EQ(before["health"].get<int>(), 0) << before.dump();
    EXPECT_TRUE(run.Object("Sentry").back()["dead"].get<bool>());

    // The B victory at nine seconds: the winners' result, and the end's overlay without black.
    EXPECT_EQ(PayloadsAt(run, "kMsgID_SetLocalGameResult", 9.0f), std::vector<std::string>{"[1]"});
    const std::vector<Json> overlays = run.Messages("kMsgID_TriggerOverlay");
    ASSERT_FALSE(overlays.empty());
    EXPECT_EQ(overlays.back()["p"].dump(), "[2,1,0,0,false]");
    EXPECT_TRUE(run.ReachesPhaseAfter(0, tavrin::test::kPhasePostAction));
}

}  // namespace
