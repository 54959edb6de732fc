// The player's wingmen in the running game, on the first sample mission's copy whose squad
// starts in the hut, out of the sentries' sight: the wingman restarts on the player and gives
// his two squad mates their formation walks on him, turns them to their sectors once he has
// stood still for 5 s and answers his burst (": supporting player", one reply from each mate);
// his team-button tap sends one of them off as Bravo with the advance's take-cover step; the
// console's "mergeteam" then regroups Bravo into Alpha. On the quiet copy without the militia
// the player walks, stands, fires and gives the pad's orders. On m01's yard without the
// militia the player gives his orders by the pad: the tap's Advance, the team menu's Suppress
// and the tap at his own feet, a Regroup; on m01 without its pump guard the Black button holds
// and frees his squad's fire; on the yard without the militia a tap on its gun has a mate man it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTextRecord = 5;
constexpr std::uint32_t kStackChange = 1;
constexpr std::int32_t kPushFront = 1;
constexpr std::int32_t kPushBack = 2;
constexpr std::int32_t kPopFront = 3;
constexpr std::int32_t kMoveInFormationType = 2;
constexpr std::int32_t kCoverAreaType = 7;
constexpr std::int32_t kManStationaryGunType = 18;
constexpr std::int32_t kTeamLocationType = 27;
constexpr std::int32_t kTeamTakeCoverType = 49;
constexpr std::int32_t kTeamRegroupType = 52;

// A point on the ground, from a trace line's position.
struct Ground {
    float x = 0.0f;
    float y = 0.0f;
    float DistanceSquared(const Ground& o) const { return (x - o.x) * (x - o.x) + (y - o.y) * (y - o.y); }
};

const char* const kSquad[] = {"_Bram Holt", "_Tova Irre"};
constexpr const char* kWingmenMission = "sp_test_wingmen";

struct Heard {
    std::vector<std::string> texts;
    std::vector<float> times;           // the game time of each text
    std::vector<std::int32_t> owners;  // the id of the AI that wrote it
    std::vector<Bytes> stacks;

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos;
        return n;
    }
    std::string All() const {
        std::string all;
        for (std::size_t i = 0; i < texts.size(); ++i) all += std::to_string(times[i]) + " " + texts[i] + "\n";
        return all;
    }
    // Stack records of that behaviour type (of one operation, or of any; of one owner, or of
    // any; within the game times).
    std::size_t StackCount(std::int32_t type, std::int32_t operation = -1, std::int32_t owner = -1, float from = 0.0f,
                           float to = 1e9f) const {
        std::size_t n = 0;
        for (const Bytes& r : stacks)
            n += r.size() >= 24 && (operation < 0 || Record::S32(r, 16) == operation) && Record::S32(r, 20) == type &&
                 (owner < 0 || Record::S32(r, 8) == owner) && Record::Float(r, 0) >= from && Record::Float(r, 0) <= to;
        return n;
    }
    // The texts holding the part heard within the game times.
    std::vector<std::string> Between(const std::string& part, float from, float to) const {
        std::vector<std::string> found;
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (times[i] >= from && times[i] <= to && texts[i].find(part) != std::string::npos) found.push_back(texts[i]);
        return found;
    }
    void Take(const std::string& line) {
        if (line.rfind("XKVV!", 0) != 0) return;
        const Bytes record = Record::Unescape(line);
        const std::uint32_t type = Record::U32(record, 4);
        if (type == kTextRecord && record.size() > 12) {
            texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                               strnlen(reinterpret_cast<const char*>(record.data() + 12), record.size() - 12));
            times.push_back(Record::Float(record, 0));
            owners.push_back(Record::S32(record, 8));
        }
        if (type == kStackChange) stacks.push_back(record);
    }
    // Reads until the part has been heard count times or the seconds have passed.
    std::size_t Until(tavrin::test::LoopbackTool& tool, const std::string& part, std::size_t count, int seconds) {
        const auto start = std::chrono::steady_clock::now();
        while (Count(part) < count && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))
            Take(tool.ReadLine(200));
        return Count(part);
    }
};

TEST(PlayWingmen, TheSquadFollowsCoversAndSupportsItsPlayerAndTakesHisOrders) {
    tavrin::test::PlayRun run("wingmen");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/gate_walk_wingmen.txt";
    // The burst and the tap aim from where the pad script was written: he is put there at load.
    run.Program().UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceInGateWalkHut});
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--trace", run.TracePath().string(), "--input-script", script, "-mission",
                                           tavrin::test::m01::kGateWalkMission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();
    ASSERT_TRUE(tavrin::test::WaitForLog(run.Program(), "Status is Running", 120));

    Heard heard;
    // The wingman starts on the player as soon as his team has nothing else to run; he stands
    // still with his mates near, who take their sectors after 5 s; the burst (frame 1500) and
    // the tap (frame 1620) bring the support, then Bravo's advance and its take-cover step.
    heard.Until(*tool, ": restarting wingman", 1, 60);
    heard.Until(*tool, ": supporting player", 1, 60);
    heard.Until(*tool, "Advance command initiated", 1, 60);
    heard.Until(*tool, "never said", 1, 3);
    tool->SendRaw("KQCMD!mergeteam\n");
    heard.Until(*tool, "== Merging player platoon ==", 1, 60);
    heard.Until(*tool, "never said", 1, 3);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    const std::string all = heard.All();

    EXPECT_GE(heard.Count("_Alpha: restarting wingman"), 1u) << all;
    EXPECT_GE(heard.StackCount(kMoveInFormationType, kPushFront), 2u) << "both mates follow the player";
    EXPECT_GE(heard.StackCount(kCoverAreaType, kPushFront), 2u) << "their sectors, then the support's cover";
    ASSERT_EQ(heard.Count("_Alpha: supporting player"), 1u) << all;
    // Each mate answers the burst one way or another.
    for (const char* name : kSquad) {
        const std::string who(name);
        EXPECT_EQ(heard.Count(who + ": wingman support, being told to probe") +
                      heard.Count(who + ": wingman support, can't find a valid probe location") +
                      heard.Count(who + ": that's already in my cover arc, centering arc on it") +
                      heard.Count(who + ": i'm close enough, just covering"),
                  1u)
            << all;
    }
    // The advance hands Bravo the conditional take-cover; the merge brings the regroup.
    EXPECT_GE(heard.StackCount(kTeamTakeCoverType), 1u) << all;
    EXPECT_EQ(heard.Count("== Merging player platoon =="), 1u) << all;
    EXPECT_GE(heard.StackCount(kTeamRegroupType), 1u) << all;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The pad's squad orders on m01's yard (data/input/m01_squad_orders.txt): each order's message
// goes out from the player's soldier, the Advance splits a mate off into Bravo, the team menu's
// Suppress has every fire team's members suppress, and the tap at his feet regroups Bravo
// into Alpha, whose merge brings the mate back. The copy without the militia keeps every mate
// free to take the orders (a fight holds a fire team off the menu's Suppress).
TEST(PlayWingmen, ThePadsTeamButtonAndMenuGiveTheSquadItsOrders) {
    tavrin::test::PlayRun run("squad-orders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/m01_squad_orders.txt";
    // The taps aim from the player's scripted start, so he is put there at load.
    run.Program().UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceAtScriptStart});
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--frames", "1200", "--trace", run.TracePath().string(), "--input-script",
                                           script, "--seed", "1", "-mission", tavrin::test::m01::kEmptyYardMission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();

    Heard heard;
    heard.Until(*tool, "== Merging player platoon ==", 1, 120);
    heard.Until(*tool, "never said", 1, 5);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    const std::string all = heard.All();
    run.ReadTrace(30.0);

    // One message of each order, from the player's soldier, in the pad's order.
    const auto advance = run.Messages("kMsgID_OrderAdvance");
    const auto suppress = run.Messages("kMsgID_OrderSquadSuppress");
    const auto regroup = run.Messages("kMsgID_OrderRegroup");
    ASSERT_EQ(advance.size(), 1u);
    ASSERT_EQ(suppress.size(), 1u);
    ASSERT_EQ(regroup.size(), 1u);
    EXPECT_LT(advance[0]["f"].get<int>(), suppress[0]["f"].get<int>());
    EXPECT_LT(suppress[0]["f"].get<int>(), regroup[0]["f"].get<int>());
    const std::uint32_t player = run.ObjectID(tavrin::test::m01::kPlayer);
    for (const auto* order : {&advance, &suppress, &regroup}) EXPECT_EQ((*order)[0]["p"][0].get<std::uint32_t>(), player);
    EXPECT_TRUE(run.Messages("kMsgID_OrderFlank").empty()) << "the menu's other items were not taken";

    EXPECT_GE(heard.Count("Advance command initiated"), 1u) << all;
    // Each squad mate is told to suppress, by his own fire team.
    for (const char* name : kSquad) EXPECT_EQ(heard.Count(std::string("telling ") + name + " to suppress"), 1u) << all;
    EXPECT_EQ(heard.Count("== Merging player platoon =="), 1u) << all;
    EXPECT_GE(heard.StackCount(kTeamRegroupType), 1u) << all;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The team menu's Hold Position (data/input/m01_hold_order.txt): the order goes out from the
// player's soldier, and his fire team answers it by holding where it stands.
TEST(PlayWingmen, TheTeamMenusHoldPositionHoldsTheSquad) {
    tavrin::test::PlayRun run("hold-order");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/m01_hold_order.txt";
    // Seed 16: the squad is not yet fighting when the order comes (see the gate team's tests).
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--frames", "400", "--trace", run.TracePath().string(), "--input-script",
                                           script, "--seed", "16", "-mission", tavrin::test::m01::kSeenInsertionMission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();

    Heard heard;
    heard.Until(*tool, "_Alpha: holding, sir!", 1, 120);
    heard.Until(*tool, "never said", 1, 3);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    const std::string all = heard.All();
    run.ReadTrace(6.0);

    const auto hold = run.Messages("kMsgID_OrderHoldPos");
    ASSERT_EQ(hold.size(), 1u);
    EXPECT_EQ(hold[0]["p"][0].get<std::uint32_t>(), run.ObjectID(tavrin::test::m01::kPlayer));
    EXPECT_EQ(hold[0]["p"][1], true) << "the platoon was not holding, so the item asks it to";
    EXPECT_EQ(heard.Count("_Alpha: holding, sir!"), 1u) << all;
    EXPECT_TRUE(run.Messages("kMsgID_OrderAdvance").empty()) << "the held button gave no tap order";
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The use-object order through the aim target (data/input/m01_gun_order.txt): the player's
// reticule rests on the yard's mounted gun, the team button's tap gives Use Object with the
// gun's id, and a squad mate takes up manning it.
TEST(PlayWingmen, TheGunUnderThePlayersReticuleIsOrderedManned) {
    tavrin::test::PlayRun run("gun-order");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/m01_gun_order.txt";
    // The script aims from the player's scripted start, so he is put there at load; on m01's
    // yard without the militia no fight holds the squad mate pinned before the gun order.
    run.Program().UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceAtScriptStart});
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--frames", "1500", "--trace", run.TracePath().string(), "--input-script",
                                           script, "--seed", "1", "-mission", tavrin::test::m01::kEmptyYardMission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();

    Heard heard;
    heard.Until(*tool, "Use Object command initiated", 1, 120);
    heard.Until(*tool, "never said", 1, 5);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    const std::string all = heard.All();
    run.ReadTrace(30.0);

    std::uint32_t gun = 0xFFFFFFFFu;
    for (const auto& made : run.Messages("kMsgID_CreateGameObject"))
        if (made["p"][3].contains("p") && made["p"][3]["p"][0] == "Pump MG") gun = made["p"][1].get<std::uint32_t>();
    ASSERT_NE(gun, 0xFFFFFFFFu) << "m01 places its mounted gun";
    const auto use = run.Messages("kMsgID_OrderUseObject");
    ASSERT_EQ(use.size(), 1u) << "the tap's order is the gun's";
    EXPECT_EQ(use[0]["p"][0].get<std::uint32_t>(), run.ObjectID(tavrin::test::m01::kPlayer));
    EXPECT_EQ(use[0]["p"][1].get<std::uint32_t>(), gun);
    EXPECT_TRUE(run.Messages("kMsgID_OrderAdvance").empty());
    EXPECT_EQ(heard.Count("Use Object command initiated"), 1u) << all;
    EXPECT_GE(heard.StackCount(kManStationaryGunType, kPushFront), 1u) << all;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}


// The wingmen on the quiet copy of the sample mission (sp_test_wingmen: no militia, the squad
// on the yard's open south side facing west), played by data/input/wingmen_walk_orders.txt:
// the player walks west 10 s, stands 6 s, fires a burst and gives the pad's orders. His mates
// walk with him, take up posts beside him once he stands (no threat has alerted the team, so
// the posts are the formation's sectors, not runs for cover), answer his burst, and take his
// orders: the Advance sends a mate off as Bravo, whose take-cover step heads its script once
// it is in position; the team menu's Suppress tells each fire team and mate; the Regroup
// merges Bravo back into Alpha.
TEST(PlayWingmen, OnAQuietYardTheMatesWalkStandAnswerTheBurstAndTakeTheOrders) {
    tavrin::test::PlayRun run("wingmen-walk");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/wingmen_walk_orders.txt";
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--frames", "2400", "--trace", run.TracePath().string(), "--input-script",
                                           script, "-mission", kWingmenMission});
    const auto tool = tavrin::test::ConnectedTool(run.Program());
    ASSERT_NE(tool, nullptr) << run.Program().StandardError();

    Heard heard;
    heard.Until(*tool, "== Merging player platoon ==", 1, 180);
    heard.Until(*tool, "never said", 1, 3);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);
    const std::string all = heard.All();
    run.ReadTrace(32.0);

    // The pad's walk ends at 10.5 s (60 frames a second); the burst brings the support.
    constexpr float kWalkEnd = 10.5f;
    const std::vector<std::string> support = heard.Between("_Alpha: supporting player", 0.0f, 1e9f);
    ASSERT_EQ(support.size(), 1u) << all;
    float burst = 0.0f;
    for (std::size_t i = 0; i < heard.texts.size(); ++i)
        if (heard.texts[i] == support[0]) burst = heard.times[i];
    EXPECT_NEAR(burst, 16.5f, 0.1f);
    const float kBurst = burst - 0.01f;
    const std::vector<tavrin::test::Json> player = run.Object(tavrin::test::m01::kPlayer);
    ASSERT_FALSE(player.empty());
    const auto at = [](const std::vector<tavrin::test::Json>& lines, float t) {
        for (const auto& line : lines)
            if (line["t"].get<float>() >= t) return Ground{line["pos"][0].get<float>(), line["pos"][1].get<float>()};
        return Ground{1e6f, 1e6f};
    };
    const Ground stopped = at(player, kWalkEnd);
    EXPECT_LT(stopped.x, 0.0f) << "he walked 10 m and more west from the zone about (10, -10)";
    for (const char* name : kSquad) {
        EXPECT_LE(at(run.Object(name), kWalkEnd).DistanceSquared(stopped), 7.5f * 7.5f) << name << " kept up with him";
    }

    // Standing, each mate holds a post beside him: a cover area on the formation's sector, not
    // at the map's origin; nothing has alerted the team, so nobody runs for cover.
    for (const char* name : kSquad) {
        const std::string who(name);
        const std::int32_t id = static_cast<std::int32_t>(run.ObjectID(name));
        EXPECT_GE(heard.StackCount(kCoverAreaType, kPushFront, id, kWalkEnd, kBurst), 1u) << who << "\n" << all;
        const std::vector<std::string> posts = heard.Between(who + ": covering location ", kWalkEnd, kBurst);
        ASSERT_FALSE(posts.empty()) << all;
        float x = 0.0f, y = 0.0f;
        ASSERT_EQ(std::sscanf(posts.back().c_str() + who.size() + 19, "%f %f", &x, &y), 2) << posts.back();
        EXPECT_LE((Ground{x, y}).DistanceSquared(stopped), 20.0f * 20.0f) << posts.back();
    }
    EXPECT_EQ(heard.Between(": running for cover at ", 0.0f, kBurst).size(), 0u) << all;
    EXPECT_EQ(heard.Between("so much", 0.0f, kBurst).size(), 0u) << "the burst is the first thing that alerts the team";

    // The burst: one answer from each mate.
    for (const char* name : kSquad) {
        const std::string who(name);
        EXPECT_EQ(heard.Count(who + ": wingman support, being told to probe") +
                      heard.Count(who + ": wingman support, can't find a valid probe location") +
                      heard.Count(who + ": that's already in my cover arc, centering arc on it") +
                      heard.Count(who + ": i'm close enough, just covering"),
                  1u)
            << all;
    }

    // The orders, from the player's soldier, in the pad's order.
    const auto advance = run.Messages("kMsgID_OrderAdvance");
    const auto suppress = run.Messages("kMsgID_OrderSquadSuppress");
    const auto regroup = run.Messages("kMsgID_OrderRegroup");
    ASSERT_EQ(advance.size(), 1u);
    ASSERT_EQ(suppress.size(), 1u);
    ASSERT_EQ(regroup.size(), 1u);
    EXPECT_LT(advance[0]["f"].get<int>(), suppress[0]["f"].get<int>());
    EXPECT_LT(suppress[0]["f"].get<int>(), regroup[0]["f"].get<int>());
    EXPECT_EQ(heard.Count("Advance command initiated"), 1u) << all;
    // Bravo's script after the Advance: its move, the rule change and the take-cover step,
    // which heads it once the other two are done (popped in that order, then itself).
    std::int32_t bravo = -1;
    for (const Bytes& r : heard.stacks)
        if (Record::S32(r, 20) == kTeamTakeCoverType) bravo = Record::S32(r, 8);
    ASSERT_NE(bravo, -1) << all;
    std::vector<std::int32_t> popped;
    for (const Bytes& r : heard.stacks)
        if (Record::S32(r, 8) == bravo && Record::S32(r, 16) == kPopFront) popped.push_back(Record::S32(r, 20));
    ASSERT_GE(popped.size(), 3u);
    EXPECT_EQ(popped[2], kTeamTakeCoverType) << "the take-cover step headed Bravo's script and ended";
    EXPECT_EQ(popped[0], kTeamLocationType);
    for (const std::string name : {"_Alpha", "_Bravo", kSquad[0], kSquad[1]})
        EXPECT_EQ(heard.Count("telling " + name + " to suppress"), 1u) << all;
    EXPECT_EQ(heard.Count("== Merging player platoon =="), 1u) << all;
    EXPECT_GE(heard.StackCount(kTeamRegroupType, kPushBack, bravo), 1u) << all;
    EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
}

// The frames a run's soldiers fired at: the player's squad mates', and the gate team's.
struct HoldFireShots {
    std::vector<int> mates;
    std::vector<int> gate;
    explicit HoldFireShots(const tavrin::test::PlayRun& run) {
        std::vector<std::uint32_t> squad, gateTeam = {run.ObjectID(tavrin::test::m01::kSentry), run.ObjectID("Radio")};
        for (const char* name : kSquad) squad.push_back(run.ObjectID(name));
        for (const auto& shot : run.Messages("kMsgID_ControllerFiredWeapon")) {
            const std::uint32_t id = shot["p"][0].get<std::uint32_t>();
            if (std::find(squad.begin(), squad.end(), id) != squad.end()) mates.push_back(shot["f"].get<int>());
            if (std::find(gateTeam.begin(), gateTeam.end(), id) != gateTeam.end()) gate.push_back(shot["f"].get<int>());
        }
        std::sort(mates.begin(), mates.end());
        std::sort(gate.begin(), gate.end());
    }
};

// The Black button's hold fire on m01 (data/input/m01_hold_fire.txt), on the copy without the
// pump guard (which opens fire on the squad within 1.5 s): the toggle goes out from the
// player's soldier as the hold-fire order, with its feedback line and hand signal, and reaches
// his squad: no mate fires while it holds, though without it one opens fire on the gate team
// within the first seconds. Whether the gate team fires on the squad before the second press
// is the seed's: a round at a squad soldier lifts the hold, and the second press then holds
// again; otherwise it finds the squad holding and gives weapons free, and the mates open fire.
// Seeds 1 to 5, each of which must hold; at least one reaches weapons free.
TEST(PlayWingmen, TheBlackButtonHoldsTheSquadsFireAndFreesIt) {
    std::uint32_t freedRuns = 0;
    for (const std::string seed : {"1", "2", "3", "4", "5"}) {
        SCOPED_TRACE("seed " + seed);
        tavrin::test::PlayRun free("hold-fire-none-" + seed);
        if (!free.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
        ASSERT_EQ(free.Play(tavrin::test::m01::kNoPumpGuardMission, 150, "", {"--seed", seed}), 0)
            << free.Program().StandardError();
        ASSERT_FALSE(HoldFireShots(free).mates.empty()) << "without the hold a mate opens fire in the first 2.5 s";

        tavrin::test::PlayRun run("hold-fire-" + seed);
        ASSERT_EQ(run.Play(tavrin::test::m01::kNoPumpGuardMission, 400, "m01_hold_fire.txt", {"--seed", seed}), 0)
            << run.Program().StandardError();
        const std::uint32_t player = run.ObjectID(tavrin::test::m01::kPlayer);
        const auto orders = run.Messages("kMsgID_SetHoldFireOrder");
        ASSERT_EQ(orders.size(), 2u);
        for (const auto& order : orders) EXPECT_EQ(order["p"][0].get<std::uint32_t>(), player);
        EXPECT_EQ(orders[0]["p"][1], true);
        const auto lines = run.Messages("kMsgID_LocalTextChat");
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["p"][2], "All Teams: Holding Fire");
        // The player's hand signals (the militia's teams signal their own moves meanwhile).
        std::vector<tavrin::test::Json> signals;
        for (const auto& signal : run.Messages("kMsgID_RequestHandSignal"))
            if (signal["p"][0].get<std::uint32_t>() == player) signals.push_back(signal);
        EXPECT_EQ(signals.size(), 2u);

        const int held = orders[0]["f"].get<int>();
        const int freed = orders[1]["f"].get<int>();
        const HoldFireShots shots(run);
        int lifted = freed;
        for (const int f : shots.gate)
            if (f >= held && f < lifted) lifted = f;
        for (const int f : shots.mates)
            EXPECT_FALSE(f >= held && f < lifted) << "a mate fired at frame " << f << " while holding";
        if (lifted < freed) {
            EXPECT_EQ(orders[1]["p"][1], true) << "the gate team's round lifted the hold; the second press holds again";
            EXPECT_EQ(lines[1]["p"][2], "All Teams: Holding Fire");
        } else {
            ++freedRuns;
            EXPECT_EQ(orders[1]["p"][1], false) << "the second press found the squad holding its fire";
            EXPECT_EQ(lines[1]["p"][2], "All Teams: Weapons Free");
            EXPECT_TRUE(std::any_of(shots.mates.begin(), shots.mates.end(),
                                    [&](int f) { return f >= freed && f < freed + 180; }))
                << "the mates open fire within 3 s of weapons free";
        }
        EXPECT_FALSE(tavrin::test::HoldsAssertion(run.Program().StandardError())) << run.Program().StandardError();
    }
    EXPECT_GE(freedRuns, 1u) << "no seed kept the gate team's fire off the squad until weapons free";
}

}  // namespace
