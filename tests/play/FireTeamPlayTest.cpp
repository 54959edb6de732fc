// m01's fire teams in the running game: the shot that kills the sentry puts the gate team in
// combat in that very frame (its combat call and its man-down call), and the radio operator,
// his team mate, goes to alert level 3 with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

TEST(PlayFireTeam, TheKillingShotPutsTheGateTeamInCombatAtOnce) {
    PlayRun run("fireteam-kill");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 400, "m01_kill.txt"), 0) << run.Program().StandardError();
    const std::uint32_t sentry = run.ObjectID(kSentry);
    int hitAt = -1;
    for (const Json& line : run.Messages("kMsgID_HumanDamaged"))
        if (line["p"][0] == sentry && line["f"].get<int>() > 10) hitAt = line["f"].get<int>();
    ASSERT_GT(hitAt, 0) << "the sentry is hit";
    std::vector<int> combatCalls;
    bool manDown = false;
    for (const Json& line : run.Messages("kMsgID_PlayVoiceClip")) {
        const Json& p = line["p"];
        ASSERT_EQ(p.size(), 4u) << line.dump();
        if (p[0] == false && p[2] == 17) combatCalls.push_back(line["f"].get<int>());
        if (p[0] == false && p[2] == 22 && line["f"].get<int>() == hitAt) manDown = true;
    }
    EXPECT_EQ(combatCalls, std::vector<int>{hitAt}) << "the gate team's call that combat begins, once, in the frame of the hit";
    EXPECT_TRUE(manDown) << "and its call that a man is down";
    EXPECT_NE(run.Program().Log().find("Radio: alert level 2 -> 3"), std::string::npos);
}

}  // namespace
