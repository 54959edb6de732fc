// The computer's forces of the first sample mission in play: the AI of every unit is made with
// the forces (the gate team takes its plan again from the script, the truck has its AI), and no
// AI is missing or failed on the way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using namespace tavrin::test::m01;
using tavrin::test::Json;
using tavrin::test::PlayRun;

TEST(PlayAI, TheForcesComeWithTheirAIAndTheGateTakesItsPlan) {
    PlayRun run("ai-forces");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 180), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::string log = run.Program().Log();
    // The plan response finds the gate team's AI.
    EXPECT_NE(log.find("Script Trace: Assigning trigger plan 11 to team 6\n"), std::string::npos) << log.substr(0, 4000);
    for (const char* failure : {"Cannot create", "Could not create", "No AI for"})
        EXPECT_EQ(log.find(failure), std::string::npos) << failure;
    EXPECT_EQ(run.Program().StandardError().find("Assertion Failed"), std::string::npos) << run.Program().StandardError();
    // A vehicle whose AI could not be made is not made either.
    EXPECT_FALSE(run.Object("Pump Truck").empty());
    EXPECT_FALSE(run.Object(kSentry).empty());
}

}  // namespace
