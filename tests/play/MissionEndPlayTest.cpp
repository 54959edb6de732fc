// How a mission ended is said on the terminal and in the log, once, at the frame the end is
// decided: m01 with every militia soldier killed at the load (the "sicem" command) loses its
// "keep the radio operator alive" objective, and the message box of that end carries a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

std::size_t Count(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

TEST(PlayMissionEnd, ALostMissionSaysWhichObjectiveFailed) {
    PlayRun run("mission-end-lost");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    // The squad's AI off, so that only the command kills; the radio operator dies with the rest.
    ASSERT_EQ(run.PlayWithLoadLines(tavrin::test::m01::kMission, 400, "", {"toggleAI", "sicem"}), 0)
        << run.Program().StandardError();
    const std::string said = "Mission failed: Keep the radio operator alive\n";
    const std::string err = run.Program().StandardError();
    const std::string log = run.Program().Log();
    EXPECT_EQ(Count(err, said), 1u) << err;
    EXPECT_EQ(Count(log, said), 1u);
    EXPECT_EQ(Count(err, "Mission complete"), 0u);
    const std::size_t failed = log.find("Script Trace: Fail Objective 2\n");
    ASSERT_NE(failed, std::string::npos) << log.substr(0, 4000);
    EXPECT_LT(failed, log.find(said));
    EXPECT_LT(log.find("Script Trace: Mission failed!\n"), log.find(said)) << "said at the end, not before";

    // Every message box of the run shows something: a string id or a text of its own.
    const std::vector<Json> boxes = run.Messages("kMsgID_DisplayMessageBox");
    ASSERT_FALSE(boxes.empty());
    for (const Json& box : boxes) {
        const bool literal = box["p"][0].get<std::uint32_t>() == 0xFFFFFFFFu;
        EXPECT_TRUE(!literal || !box["p"][1].get<std::string>().empty()) << box.dump();
    }
}

}  // namespace
