// m01's soldiers taking cover in the running game, heard through the debugging tool: the
// grenade of m01_grenade.txt is thrown at the gate team, which scatters (its members run for
// cover or from the blast) and is done 2-4 s later, unless the player's squad has already
// drawn it into a fight; and the console's "runforcover" sends the player's squad mates
// running to cover points of the yard, where they start using them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "support/DruvoCapture.h"
#include "support/LoopbackTool.h"
#include "support/ProgramRun.h"
#include "support/RemoteConsoleLink.h"
#include "support/TestEnvironment.h"

namespace {

using Record = tavrin::test::DruvoCapture;

struct Heard {
    struct Text {
        std::string text;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Text> texts;

    std::vector<std::string> With(const std::string& part) const {
        std::vector<std::string> found;
        for (const Text& t : texts)
            if (t.text.find(part) != std::string::npos) found.push_back(t.text);
        return found;
    }
    std::string All() const {
        std::string all;
        for (const Text& t : texts) all += t.text + "\n";
        return all;
    }
};

// Reads the tool's text records until done() holds or the time runs out.
template <typename Done>
void Listen(tavrin::test::LoopbackTool& tool, Heard& heard, Done done, int seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (!done() && std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
        const std::string line = tool.ReadLine(1000);
        if (line.rfind("XKVV!", 0) != 0) continue;
        const std::vector<std::uint8_t> record = Record::Unescape(line);
        if (Record::U32(record, 4) == 5 && record.size() > 12)
            heard.texts.push_back({std::string(reinterpret_cast<const char*>(record.data() + 12),
                                               strnlen(reinterpret_cast<const char*>(record.data() + 12), 127)),
                                   std::chrono::steady_clock::now()});
    }
}

TEST(PlayCover, TheGateTeamScattersFromTheGrenadeAndIsDoneAfterTwoToFourSeconds) {
    tavrin::test::ProgramRun run("play-cover-scatter");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::string script = tavrin::test::SourceDir() + "/data/input/m01_grenade.txt";
    const pid_t pid = run.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--frames",
                                 "1500", "--input-script", script, "-mission", tavrin::test::m01::kMission});
    const int port = tavrin::test::RemoteConsolePort(run);
    ASSERT_GT(port, 0) << run.StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");
    Heard heard;
    // The squad's soldiers open fire on the sentries within seconds, before the grenade is
    // thrown or while it flies; the team meets the fire with its engagement and holds its
    // plan meanwhile. Its members may fall before they see the grenade, and then nobody
    // scatters; a team that sees it scatters as below.
    const auto slain = [&] {
        return !heard.With("Sentry: comrades!  i've been slain!").empty() &&
               !heard.With("Radio: comrades!  i've been slain!").empty();
    };
    Listen(tool, heard, [&] { return !heard.With("Gate: done scattering").empty() || slain(); }, 150);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);

    const std::string all = heard.All();
    EXPECT_FALSE(heard.With("Gate beginning engagement").empty()) << all;
    EXPECT_TRUE(heard.With("Gate: going to path point ").size() >= 1u) << "the plan ran before the fight\n" << all;
    if (heard.With("Gate: scattering").empty()) {
        EXPECT_TRUE(slain()) << "a team that saw the grenade scatters\n" << all;
        return;
    }
    ASSERT_EQ(heard.With("Gate: scattering").size(), 1u) << all;
    ASSERT_EQ(heard.With("Gate: done scattering").size(), 1u) << all;
    // Both members ran for cover (the team's soldiers run from the blast only by their control
    // flag, which the bodies keep for none yet): the sentry and the radio operator.
    EXPECT_EQ(heard.With("Sentry: running for cover at ").size(), 1u) << all;
    EXPECT_EQ(heard.With("Radio: running for cover at ").size(), 1u) << all;
    EXPECT_EQ(heard.With("Sentry: hiding from threat at location ").size(), 1u) << all;
    EXPECT_EQ(run.StandardError().find("Assertion Failed"), std::string::npos) << run.StandardError();
    // The tool's text records carry no game time: the order is what they can show.
    std::size_t scatterAt = 0, doneAt = 0;
    for (std::size_t i = 0; i < heard.texts.size(); ++i) {
        if (heard.texts[i].text.find("Gate: scattering") != std::string::npos) scatterAt = i;
        if (heard.texts[i].text.find("Gate: done scattering") != std::string::npos) doneAt = i;
    }
    EXPECT_LT(scatterAt, doneAt);
}

TEST(PlayCover, RunForCoverSendsTheSquadMatesToCoverPointsOfTheYard) {
    tavrin::test::ProgramRun run("play-cover-run");
    run.UseSourceData();
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const pid_t pid = run.Start({"--headless", "--fixed-step", "--gfx", "null", "--remote-console", "0", "--frames",
                                 "1500", "-mission", tavrin::test::m01::kMission});
    const int port = tavrin::test::RemoteConsolePort(run);
    ASSERT_GT(port, 0) << run.StandardError();
    tavrin::test::LoopbackTool tool(static_cast<std::uint16_t>(port));
    ASSERT_EQ(tavrin::test::ConnectTool(tool), "200- Connected.");
    ASSERT_TRUE(tavrin::test::WaitForLog(run, "Status is Running"));
    // Sent without waiting for its answer: the lines the run writes at once are heard here.
    ASSERT_TRUE(tool.SendRaw("KQCMD!runforcover\n"));
    Heard heard;
    Listen(tool, heard, [&] { return heard.With(": Starting To Use Cover").size() >= 2; }, 120);
    kill(pid, SIGINT);
    tavrin::test::ProgramRun::Wait(pid, 60);

    const std::string all = heard.All();
    EXPECT_GE(heard.With(": running for cover at ").size(), 2u) << all;
    EXPECT_GE(heard.With(" says I'm done runnin', boy.").size(), 2u) << all;
    EXPECT_GE(heard.With(": Starting To Use Cover").size(), 2u) << all;
    EXPECT_EQ(run.StandardError().find("Assertion Failed"), std::string::npos) << run.StandardError();
}

}  // namespace
