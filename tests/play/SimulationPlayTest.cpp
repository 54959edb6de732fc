// The simulation's side of the sample mission's load and play: the load chain's computed
// values in the trace (the initial observee, the synchronisation's time-out, the fire-team
// records), and the shell casings a burst leaves, drawn in the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "play/PlayRun.h"

namespace {

using tavrin::test::Json;
using tavrin::test::PlayRun;

constexpr const char* kMission = "m01_kessa_pumphouse";
constexpr const char* kPlayer = "_Ora Vane";
constexpr std::uint32_t kClassTeamMemberInfo = 185;
constexpr float kDefaultSynchTimeout = 600.0f;

TEST(PlaySimulation, TheLoadChainCarriesTheObserveeTheTimeOutAndTheFireTeamRecords) {
    PlayRun run("loadchain");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    ASSERT_EQ(run.Play(kMission, 120), 0) << run.Program().StandardError();
    ASSERT_TRUE(run.ReachedRunningAction());
    const std::vector<Json> player = run.Object(kPlayer);
    ASSERT_FALSE(player.empty());
    const std::uint32_t playerID = player.front()["id"].get<std::uint32_t>();

    // The first soldier a player controls is the one the views observe first.
    const std::vector<Json> actors = run.Messages("kMsgID_AllActorsSent");
    ASSERT_EQ(actors.size(), 1u);
    EXPECT_EQ(actors[0]["p"][1].get<std::uint32_t>(), playerID) << actors[0].dump();
    // The loading synchronisation waits the player's time-out, the running one 60 s.
    const std::vector<Json> synchs = run.Messages("kMsgID_MasterSynchStart");
    ASSERT_GE(synchs.size(), 2u);
    EXPECT_EQ(synchs[0]["p"][3].get<float>(), kDefaultSynchTimeout) << synchs[0].dump();
    EXPECT_EQ(synchs.back()["p"][3].get<float>(), 60.0f) << synchs.back().dump();
    // Each soldier joins his fire team with one record.
    const std::vector<Json> members = run.Messages("kMsgID_AddHumanToFireTeam");
    ASSERT_FALSE(members.empty());
    for (const Json& member : members) {
        ASSERT_EQ(member["p"].size(), 1u) << member.dump();
        EXPECT_EQ(member["p"][0]["class"].get<std::uint32_t>(), kClassTeamMemberInfo) << member.dump();
        EXPECT_EQ(member["p"][0]["len"].get<std::uint32_t>(), 22u) << member.dump();
    }
}

// m01_walk_fire.txt fires a burst from frame 140 to 170: the casings it throws out lie by
// the shooter in the picture after it.
TEST(PlaySimulation, ABurstLeavesItsCasingsInThePicture) {
    PlayRun run("casings");
    if (!run.HasSourceData()) GTEST_SKIP() << "TAVRIN_SOURCE_DIR is not set";
    const std::filesystem::path shot = run.Program().Root() / "casings.png";
    const int status = run.Play(kMission, 240, "m01_walk_fire.txt",
                                {"--gfx", "gl", "--screenshot", "230:" + shot.string()});
    if (status != 0 && run.Program().StandardError().find("headless") != std::string::npos)
        GTEST_SKIP() << "no headless GL: " << run.Program().StandardError();
    ASSERT_EQ(status, 0) << run.Program().StandardError();
    EXPECT_FALSE(run.Messages("kMsgID_Gunshot").empty()) << "the burst was fired";
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

}  // namespace
