// The fire teams' fights on m01, heard through the debugging tool: the yard's gate team meets
// the player's squad within seconds, begins its engagement and fights it in the open: its
// members run for cover, cover their areas once there, and bound toward the squad, one going
// forward while the next covers him with suppressive fire.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "play/M01Names.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using namespace tavrin::test::m01;
using Record = tavrin::test::DruvoCapture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTextRecord = 5;
constexpr std::uint32_t kStackChange = 1;
constexpr std::int32_t kPushFront = 1;
constexpr std::int32_t kOpenFightType = 38;
constexpr std::int32_t kEngagementType = 28;
constexpr std::int32_t kRunForCoverType = 5;

struct Heard {
    std::vector<std::string> texts;
    std::vector<Bytes> stacks;

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& t : texts) n += t.find(part) != std::string::npos;
        return n;
    }
    // The index of the first text holding the part; texts.size() when none.
    std::size_t First(const std::string& part) const {
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (texts[i].find(part) != std::string::npos) return i;
        return texts.size();
    }
    std::string All() const {
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        return all;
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
};

// One console line sent once the previous one is done; what the tool hears meanwhile is kept.
void Command(tavrin::test::LoopbackTool& tool, Heard& heard, const std::string& line) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        tool.SendRaw("KQCMD!" + line + "\n");
        const std::string answer = tool.ReadLine(20);
        heard.Take(answer);
        if (answer != "400- Cannot execute - previous command still pending") break;
    }
}

template <typename Done>
void Listen(tavrin::test::LoopbackTool& tool, Heard& heard, Done done, int seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds))
        heard.Take(tool.ReadLine(200));
}

TEST(PlayTeamFight, TheGateTeamBeginsItsEngagementAndFightsTheSquadInTheOpen) {
    tavrin::test::ProgramRun run("play-team-fight");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const pid_t pid = run.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--frames",
                                 "3600", "--seed", "24301", "-mission", kMission});
    const int port = tavrin::test::RemoteConsolePort(run);
    ASSERT_GT(port, 0) << run.StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");
    for (int i = 0; i < 24000 && run.Log().find("HandleLoadMission: end") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Heard heard;
    Command(tool, heard, "god");
    Listen(tool, heard, [&] { return heard.Count("and also sending ") && heard.Count(" cover for him with suppression fire"); }, 40);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);

    const std::string all = heard.All();
    // Contact: the leader (either sentry, by who leads the walk then) names the engagement,
    // and the engagement the fight it chose for a team on its path.
    ASSERT_EQ(heard.Count(" says, Gate beginning engagement"), 1u) << all;
    ASSERT_EQ(heard.Count("Gate beginning open fight"), 1u) << all;
    EXPECT_LT(heard.First(" says, Gate beginning engagement"), heard.First("Gate beginning open fight"));
    EXPECT_EQ(heard.Count("Gate: they haven't spotted us yet, let's get under cover and then open up") +
                  heard.Count("Gate: they're on us, get under some cover"),
              1u)
        << all;
    // Every member runs for cover, covers his area once there, and the team bounds: one goes
    // forward while the next covers him.
    EXPECT_EQ(heard.Count("telling Sentry to run for cover"), 1u) << all;
    EXPECT_EQ(heard.Count("telling Radio to run for cover"), 1u) << all;
    EXPECT_GE(heard.Count(" to cover area"), 1u) << all;
    EXPECT_GE(heard.Count("and also sending "), 1u) << all;
    EXPECT_GE(heard.Count(" cover for him with suppression fire"), 1u) << all;
    EXPECT_LT(heard.First("telling Sentry to run for cover"), heard.First("and also sending "));

    // The stacks: the team pushes its engagement, the engagement its open fight (on the
    // team's owner id), the members their runs for cover.
    std::int32_t teamOwner = -1;
    bool fightPushed = false;
    std::size_t runsPushed = 0;
    for (const Bytes& r : heard.stacks) {
        if (Record::S32(r, 16) != kPushFront) continue;
        const std::int32_t type = Record::S32(r, 20);
        if (type == kEngagementType && teamOwner == -1) teamOwner = Record::S32(r, 8);
        if (type == kOpenFightType) fightPushed = Record::S32(r, 8) == teamOwner;
        if (type == kRunForCoverType) ++runsPushed;
    }
    EXPECT_NE(teamOwner, -1);
    EXPECT_TRUE(fightPushed);
    EXPECT_GE(runsPushed, 2u);
    EXPECT_EQ(run.StandardError().find("Assertion Failed"), std::string::npos) << run.StandardError();
}

}  // namespace
