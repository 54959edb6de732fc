// Damaged data files in the running game: m01 played from a copy of the sample data whose
// tracer definition and AI tuning file carry numbers that are none or out of range. Each
// refused value is one line naming the file and the field; the mission loads, the player's
// burst still draws tracers (the definition's other values and the defaults stand) and the
// game plays on to its last frame.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "m01_kessa_pumphouse";

std::string SourceFile(const std::string& path) {
    return tavrin::test::ReadFile(tavrin::test::SourceDir() + "/data/" + path);
}

// The text with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(PlayDamagedData, RefusedNumbersAreNamedAndTheMissionPlaysOn) {
    PlayRun run("damaged-data");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.Program().UseSourceDataWithLoadLines({"toggleAI"});
    std::string tracer = SourceFile("effects/default_tracer.eft");
    tracer = Replaced(tracer, "<Stretch>1</Stretch>", "<Stretch>nan</Stretch>");
    tracer = Replaced(tracer, "<Speed>400</Speed>", "<Speed>inf</Speed>");
    run.Program().OverlayDataFile("effects/default_tracer.eft", tracer);
    std::string tuning = SourceFile("aiparams.xml");
    tuning = Replaced(tuning, "<ThreatTimeOut>30.000000</ThreatTimeOut>", "<ThreatTimeOut>1e11</ThreatTimeOut>");
    tuning = Replaced(tuning, "<CombatReactionMin>0.100000</CombatReactionMin>",
                      "<CombatReactionMin>-1e30</CombatReactionMin>");
    tuning = Replaced(tuning, "<AlertReactionMax>0.750000</AlertReactionMax>",
                      "<AlertReactionMax>nan</AlertReactionMax>");
    run.Program().OverlayDataFile("aiparams.xml", tuning);

    ASSERT_EQ(run.Play(kMission, 300, "m01_walk_fire.txt"), 0) << run.Program().StandardError();
    EXPECT_TRUE(run.ReachedRunningAction());
    EXPECT_EQ(run.Lines().back()["f"].get<int>(), 300) << "it plays to its last frame";
    const std::string log = run.Program().Log() + run.Program().StandardError();
    for (const char* line : {"default_tracer.eft: Stretch is not a number, refused: nan",
                             "default_tracer.eft: Speed is not a finite number, refused: inf",
                             "aiparams.xml: ThreatTimeOut 1e11 is outside 0 to 3600; its default stands",
                             "aiparams.xml: CombatReactionMin -1e30 is outside 0 to 3600; its default stands",
                             "aiparams.xml: AlertReactionMax is not a number the AI can use; its default stands"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(0, 4000);
    }
    EXPECT_EQ(log.find("Fatal Error"), std::string::npos);
    // The tracers of the burst are made with the values that stand.
    const std::vector<Json> effects = run.Effects();
    ASSERT_FALSE(effects.empty());
    EXPECT_GT(effects.back()["tracers"]["made"].get<int>(), 0) << effects.back().dump();
}

}  // namespace
