// The motions without their bank in the running game: m01 played from a copy of the sample
// data that has no motion.dat and one motion file cut short. The game loads every motion of
// its load table from its own file, names the one that does not load to the artists, writes
// the bank it built for the next start, and its soldiers play as they do on the bank.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "play/M01Names.h"
#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

// A motion file whose header reads and whose single frame is refused: version 2.0, one frame.
std::string OneFrameMotion() {
    const std::uint8_t bytes[] = {0x00, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0x00};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(PlayMotionBank, WithoutItsBankEveryMotionIsLoadedFromItsFileAndTheBankWritten) {
    PlayRun run("motion-bank-missing");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    run.Program().UseSourceDataWithLoadLines({"toggleAI"});
    run.Program().RemoveDataFile("motion/motion.dat");
    // The mounted gun's pose, which nobody in m01 takes.
    run.Program().OverlayDataFile("motion/5751_us_fxdgun_b.smt", OneFrameMotion());

    ASSERT_EQ(run.Play(tavrin::test::m01::kMission, 240, "m01_walk_fire.txt"), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    EXPECT_EQ(run.Lines().back()["f"].get<int>(), 240) << "it plays to its last frame";

    const std::string log = run.Program().Log();
    for (const char* line : {"Loaded motion: 5000_us_cas_a. Size: ", "Loaded motion: 5116_tum_cmbt_wlk2. Size: ",
                             "Loaded motion: 5325_ua_mag. Size: ", "***********************************\nmAnimationMemory : "})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(0, 4000);
    // The cut file is named to the artists and reported; a bare motion number and a motion the
    // data lacks are not.
    const std::string artists = run.Program().Log("KV2_ARTIST.log");
    EXPECT_NE(artists.find("ARTIST_OUT: ****** Could not load motion 5751_us_fxdgun_b"), std::string::npos) << artists;
    EXPECT_NE(artists.find("ARTIST_OUT: ****** Could not load motion t_pose"), std::string::npos);
    EXPECT_EQ(artists.find("Could not load motion 5030\n"), std::string::npos);
    EXPECT_NE(log.find("Assertion Failed: result == true"), std::string::npos);
    EXPECT_EQ(log.find("Assertion Failed: motion.GetNumFrames() == 0"), std::string::npos) << "each motion read once";
    // No motion the soldiers played was without frames.
    EXPECT_EQ(log.find("motion has no frames"), std::string::npos) << log.substr(0, 4000);

    // The bank is written where the program writes d:, for the next start; the data stays
    // without one.
    const std::filesystem::path written = run.Program().RunDir() / "motion" / "motion.dat";
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_GT(std::filesystem::file_size(written), 100000u);
    EXPECT_FALSE(std::filesystem::exists(run.Program().Root() / "data-overlay" / "motion" / "motion.dat"));

    // The soldiers move, stand and look as they do on the bank motionmake wrote: the same run
    // with the bank gives the same soldier lines.
    PlayRun banked("motion-bank-read");
    banked.Program().UseSourceDataWithLoadLines({"toggleAI"});
    ASSERT_EQ(banked.Play(tavrin::test::m01::kMission, 240, "m01_walk_fire.txt"), 0);
    EXPECT_EQ(banked.Program().Log().find("Loaded motion: "), std::string::npos) << "the bank read";
    const auto soldierLines = [](const PlayRun& r) {
        std::vector<std::string> lines;
        for (const Json& line : r.Lines())
            if (line.value("obj", "") == "human") lines.push_back(line.dump());
        return lines;
    };
    const std::vector<std::string> loaded = soldierLines(run), read = soldierLines(banked);
    ASSERT_GT(loaded.size(), 20u);
    EXPECT_EQ(loaded, read);
    EXPECT_EQ(run.Object(tavrin::test::m01::kPlayer).back()["stance"], 1) << "the player crouched";
}

}  // namespace
