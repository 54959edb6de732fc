// The multiplayer set-up screens in the running program, driven by pad scripts from the
// start screen: the system-link road through the profile panes to the game list, with a
// saved profile written beforehand by the game's own save code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/PlayRun.h"
#include "play/ProfileWriter.h"

namespace {

using tavrin::test::PlayRun;

// "194 opener>screen" of the trace, in order.
std::vector<std::string> OpenedScreens(const PlayRun& run) {
    std::vector<std::string> opened;
    for (const auto& line : run.Messages("kMsgID_OpenScreen"))
        if (line["p"].size() == 3) opened.push_back(line["p"][0].get<std::string>() + ">" + line["p"][1].get<std::string>());
    return opened;
}

TEST(PlayMPSetup, TheLinkRoadReachesTheGameListWithTheInformationClientOn) {
    PlayRun run("mp-road");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_TRUE(tavrin::test::WriteProfiles(run.Program().RunDir(), {"Hosty", "Second"}));
    std::vector<std::string> args = {"--headless", "--fixed-step", "--gfx", "null", "--trace", run.TracePath().string(),
                                     "--frames", "720", "--input-script",
                                     tavrin::test::SourceDir() + "/data/input/mp_join_link.txt"};
    ASSERT_EQ(run.Program().Run(args, {}, 240), 0) << run.Program().StandardError();
    run.ReadTrace();
    const std::vector<std::string> opened = OpenedScreens(run);
    for (const char* step : {"MAIN>MULTI_PLAYER", "MULTI_PLAYER>PROFILE_SELECTION", "PROFILE_SELECTION>GAME_LIST"})
        EXPECT_NE(std::find(opened.begin(), opened.end(), step), opened.end()) << step;
    EXPECT_FALSE(run.Messages("kMsgID_ActivateInfoClient").empty());
}

}  // namespace
