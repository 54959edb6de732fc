// The player's wingmen in the running game, on the first sample mission's copy whose squad
// starts in the hut, out of the sentries' sight: the wingman restarts on the player and gives
// his two squad mates their formation walks on him, turns them to their sectors once he has
// stood still for 5 s and answers his burst (": supporting player", one reply from each mate);
// his team-button tap sends one of them off as Bravo with the advance's take-cover step; the
// console's "mergeteam" then regroups Bravo into Alpha. On the sample mission itself the
// player gives his orders by the pad: the tap's Advance, the team menu's Suppress and the
// tap at his own feet, a Regroup.
#include <gtest/gtest.h>

#include <chrono>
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
constexpr std::int32_t kMoveInFormationType = 2;
constexpr std::int32_t kCoverAreaType = 7;
constexpr std::int32_t kManStationaryGunType = 18;
constexpr std::int32_t kTeamTakeCoverType = 49;
constexpr std::int32_t kTeamRegroupType = 52;

const char* const kSquad[] = {"_Bram Holt", "_Tova Irre"};

struct Heard {
    std::vector<std::string> texts;
    std::vector<Bytes> stacks;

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
    // Stack records of that behaviour type (of one operation, or of any).
    std::size_t StackCount(std::int32_t type, std::int32_t operation = -1) const {
        std::size_t n = 0;
        for (const Bytes& r : stacks)
            n += r.size() >= 24 && (operation < 0 || Record::S32(r, 16) == operation) && Record::S32(r, 20) == type;
        return n;
    }
    void Take(const std::string& line) {
        if (line.rfind("XKVV!", 0) != 0) return;
        const Bytes record = Record::Unescape(line);
        const std::uint32_t type = Record::U32(record, 4);
        if (type == kTextRecord && record.size() > 12)
            texts.emplace_back(reinterpret_cast<const char*>(record.data() + 12),
                               strnlen(reinterpret_cast<const char*>(record.data() + 12), record.size() - 12));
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
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--trace", run.TracePath().string(), "--input-script", script, "-mission",
                                           tavrin::test::m01::kGateWalkMission});
    const int port = tavrin::test::RemoteConsolePort(run.Program());
    ASSERT_GT(port, 0) << run.Program().StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");
    ASSERT_TRUE(tavrin::test::WaitForLog(run.Program(), "Status is Running", 120));

    Heard heard;
    // The wingman starts on the player as soon as his team has nothing else to run; he stands
    // still with his mates near, who take their sectors after 5 s; the burst (frame 1500) and
    // the tap (frame 1620) bring the support, then Bravo's advance and its take-cover step.
    heard.Until(tool, ": restarting wingman", 1, 60);
    heard.Until(tool, ": supporting player", 1, 60);
    heard.Until(tool, "Advance command initiated", 1, 60);
    heard.Until(tool, "never said", 1, 3);
    tool.SendRaw("KQCMD!mergeteam\n");
    heard.Until(tool, "== Merging player platoon ==", 1, 60);
    heard.Until(tool, "never said", 1, 3);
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

// The pad's squad orders on m01 (data/input/m01_squad_orders.txt): each order's message goes
// out from the player's soldier, the Advance splits a mate off into Bravo, the team menu's
// Suppress has every fire team's members suppress, and the tap at his feet regroups Bravo
// into Alpha, whose merge brings the mate back.
TEST(PlayWingmen, ThePadsTeamButtonAndMenuGiveTheSquadItsOrders) {
    tavrin::test::PlayRun run("squad-orders");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/m01_squad_orders.txt";
    // The taps aim from the player's scripted start, so he is put there at load; seed 7 leaves
    // every squad mate free to take the menu's Suppress (the pump guard's fight holds one off
    // it under most seeds).
    run.Program().UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceAtScriptStart});
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--frames", "1200", "--trace", run.TracePath().string(), "--input-script",
                                           script, "--seed", "7", "-mission", tavrin::test::m01::kMission});
    const int port = tavrin::test::RemoteConsolePort(run.Program());
    ASSERT_GT(port, 0) << run.Program().StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");

    Heard heard;
    heard.Until(tool, "== Merging player platoon ==", 1, 120);
    heard.Until(tool, "never said", 1, 5);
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
                                           script, "--seed", "16", "-mission", tavrin::test::m01::kMission});
    const int port = tavrin::test::RemoteConsolePort(run.Program());
    ASSERT_GT(port, 0) << run.Program().StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");

    Heard heard;
    heard.Until(tool, "_Alpha: holding, sir!", 1, 120);
    heard.Until(tool, "never said", 1, 3);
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
    // The script aims from the player's scripted start; the squad's random places move with
    // every soldier the mission makes, so he is put there at load. Seed 5: the fight leaves the
    // squad mate free to take the gun order (in others it holds him pinned first; 3 did before
    // the pump guard joined m01).
    run.Program().UseSourceDataWithLoadLines({tavrin::test::m01::kPlaceAtScriptStart});
    const pid_t pid = run.Program().Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0",
                                           "--frames", "1500", "--trace", run.TracePath().string(), "--input-script",
                                           script, "--seed", "5", "-mission", tavrin::test::m01::kMission});
    const int port = tavrin::test::RemoteConsolePort(run.Program());
    ASSERT_GT(port, 0) << run.Program().StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");

    Heard heard;
    heard.Until(tool, "Use Object command initiated", 1, 120);
    heard.Until(tool, "never said", 1, 5);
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

}  // namespace
