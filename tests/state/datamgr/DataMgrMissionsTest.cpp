// The data manager's game types, mission lobbies and mission lists: the lists of the
// sample data, the sorting rules and the lobby kinds' lists, the lookups and their
// refusals, and unloading and reloading the lobbies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/DataRoot.h"
#include "state/datamgr/VokDataMgr.h"
#include "support/AssertRecorder.h"
#include "support/TestDrives.h"

namespace {

using data_test::DataRoot;
using data_test::MakeDir;
using data_test::SampleMissionFiles;
using data_test::SourceData;
using tavrin::test::AssertRecorder;
using tavrin::test::ChannelCapture;
using Names = std::vector<std::string>;

// Copies the names of one list out of the engine's array into standard strings, so that a whole
// list can be compared in one check, order included. The returned count must agree with the size
// of the filled array. That check is not fatal, so the names are returned even when it fails. A
// refused list comes back empty.
Names ListNames(VokDataMgr& data, std::uint32_t list) {
    KQArray<KQString> names;
    const std::uint32_t count = data.GetMissionNames(list, names);
    Names out;
    for (const KQString& name : names) out.push_back(name.CStr());
    EXPECT_EQ(count, out.size());
    return out;
}

// Gives the lists offered for a lobby kind as a plain vector. The order is kept, so the
// comparisons below also fix the order in which the lists are offered.
std::vector<std::uint16_t> Lists(VokDataMgr& data, std::int32_t lobby) {
    KQArray<std::uint16_t> lists;
    data.GetGameTypesOfLobby(lobby, lists);
    return std::vector<std::uint16_t>(lists.begin(), lists.end());
}

// The text of a minimal game type file. The lobby kind goes in as its decimal number, and the
// inner name is the same for every file, so the tests tell game types apart by file name alone.
std::string GameType(std::int32_t lobby) {
    return "<GameTypeFile><Name>g</Name><LobbyCfg>" + std::to_string(lobby) + "</LobbyCfg></GameTypeFile>";
}
// The text of a minimal mission file. With an empty game type only the file's own name is left to
// place it, as with coop_mission_c.mis and plain.mis below: the first gets a list, the second does
// not.
std::string Mission(const std::string& gameType) {
    return "<MissionFile><Shell><Name>m</Name><GTFName>" + gameType + "</GTFName></Shell><Lobby/></MissionFile>";
}

// Runs on the project's own sample data rather than on made-up files, so a mission added there
// under a game type, or with a name that earns it a list, changes the rows and the count expected
// here.
TEST(DataMgrMissions, SampleDataLists) {
    DataRoot drive(SourceData());
    // The capture has to exist before Initialize, because the missions are sorted, and the ones
    // without a list reported, during that call.
    ChannelCapture log;
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    ASSERT_TRUE(data.AreMissionLobbiesLoaded());
    // The campaign's missions are played with their own units, under no game type, and no
    // list takes them (the campaign file names them); every other sample mission but the test
    // mission has a list.
    const std::string text = log.Text();
    EXPECT_NE(text.find("Could not categorize mission file - m01_kessa_pumphouse.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - m02_quarry_road.mis"), std::string::npos) << text;
    // Nor do the test missions, which only a launch option starts.
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_platoon_down.mis"), std::string::npos) << text;
    // Each mission is looked for by its own name, so a failure tells which one is no longer
    // reported. The count further down covers what these lines cannot: a report too many, or one
    // for a file not named here.
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gate_walk.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gate_alone.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gate_shots.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_cover_peek.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gate_hut.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gate_west.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_pump_guard.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gate_overwatch.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_hostage.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_team_steps.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_platoon_assault.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_platoon_orders.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_squad_join.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_quiet_road.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_ridge_cleared.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gun_hold.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gate_destroy.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_demo_charge.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_wingmen.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_m01_plus_one.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_link_end.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_clear_start.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_motor_pool.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_no_pump_guard.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_backs_turned.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_lost_late.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_empty_yard.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_message_box.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_mission_movie.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_radar.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_indicator.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_seen_insertion.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_radio_shot.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_quiet_walk.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_far_steps.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_truck_engine.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_truck_frag.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_gun_truck.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_laze_hut.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_jet_plan.mis"), std::string::npos) << text;
    EXPECT_NE(text.find("Could not categorize mission file - sp_test_heli_land.mis"), std::string::npos) << text;
    // Only the fixed start of the message is searched for, so every report counts whatever its
    // mission. Each search resumes one character after the last hit, which keeps it from finding
    // the same report again.
    std::size_t reported = 0;
    for (std::size_t at = text.find("Could not categorize"); at != std::string::npos;
         at = text.find("Could not categorize", at + 1))
        ++reported;
    // Every mission file but the seven the lists below take is reported.
    EXPECT_EQ(reported, SampleMissionFiles() - 7u) << text;
    // The game types' lists come first, one for each, so the first extra list has the index n.
    // With three game types the extra lists are 3 to 6, seven lists in all.
    const std::uint16_t n = data.GetNumGameTypes();
    ASSERT_EQ(n, 3u);
    ASSERT_EQ(data.GetNumMissionLists(), n + 4u);
    // The indices are looked up by file name, so the rows below hold in whatever order the three
    // game types are loaded.
    const std::uint16_t quick = data.GetGameTypeIndex(KQString("quick.gtf"));
    const std::uint16_t solo = data.GetGameTypeIndex(KQString("solo_lastman.gtf"));
    const std::uint16_t team = data.GetGameTypeIndex(KQString("team_holdout.gtf"));

    // One expected list: its index among the mission lists and the file names it must hold, in
    // order.
    struct Row {
        std::uint32_t list;
        Names names;
    };
    // The rows hold 1 + 0 + 1 + 1 + 0 + 3 + 1 = 7 names, the seven taken off in the count of
    // reports; the two numbers must change together. The unsigned literals matter: n + 0 would be
    // an int, and a braced initializer refuses to narrow that to the unsigned list index.
    const Row rows[] = {
        {quick, {"qm_ridge_relay.mis"}},
        {solo, {}},
        {team, {"tm_mill_yard.mis"}},
        {n + 0u, {"sp_mission_mill_crossing.mis"}},
        {n + 1u, {}},
        {n + 2u, {"sp_vehicle_drive.mis", "sp_vehicle_ford_run.mis", "sp_vehicle_heli_landing.mis"}},
        {n + 3u, {"coop_mission_signal_hill.mis"}},
    };
    for (const Row& row : rows) EXPECT_EQ(ListNames(data, row.list), row.names) << "list " << row.list;

    // The fixed forms reach the same lists; the indices lead to the same lobbies.
    KQArray<KQString> names;
    // Both arrays are reused from call to call. Each call must replace what the one before left,
    // or entry 0 would still belong to the earlier list.
    KQArray<std::uint16_t> indices;
    EXPECT_EQ(data.GetSinglePlayerMissionNames(names), 1u);
    EXPECT_EQ(names[0], "sp_mission_mill_crossing.mis");
    EXPECT_EQ(data.GetSinglePlayerVehicleMissionNames(names), 3u);
    EXPECT_EQ(names[0], "sp_vehicle_drive.mis");
    EXPECT_EQ(data.GetCoopMissionIndices(indices), 1u);
    // The values in the array are indices into the table of lobbies, not positions within the
    // list, so they can be passed straight to the lobby lookups.
    EXPECT_EQ(data.GetMissionLobbyFileName(indices[0]), "coop_mission_signal_hill.mis");
    EXPECT_TRUE(data.IsCoopMission(indices[0]));
    EXPECT_FALSE(data.IsSinglePlayerMission(indices[0]));
    EXPECT_EQ(data.GetSinglePlayerVehicleMissionIndices(indices), 3u);
    EXPECT_TRUE(data.IsSinglePlayerVehicleMission(indices[0]));
    EXPECT_EQ(data.GetSinglePlayerMissionIndices(indices), 1u);
    EXPECT_TRUE(data.IsSinglePlayerMission(indices[0]));
    // These three take the index of a list, where the checks above take the index of a lobby. With
    // n = 3 they ask about lists 3, 5 and 6, and the last check makes sure that list 4 does not
    // pass for the coop one.
    EXPECT_TRUE(data.IsSinglePlayerMissionList(n));
    EXPECT_TRUE(data.IsSinglePlayerVehicleList(n + 2u));
    EXPECT_TRUE(data.IsCoopMissionList(n + 3u));
    EXPECT_FALSE(data.IsCoopMissionList(n + 1u));

    // What each lobby kind offers: game types with missions, then the extra lists.
    EXPECT_EQ(Lists(data, kLobbySinglePlayer), (std::vector<std::uint16_t>{static_cast<std::uint16_t>(n + 2u),
                                                                          static_cast<std::uint16_t>(n)}));
    // The game type's list comes before the extra one, here quick and then 6. The outer
    // parentheses are needed because the macro would take the comma inside the braces for one
    // between its arguments. List n + 1, which is empty, is offered by none of the four kinds.
    EXPECT_EQ(Lists(data, kLobbyMultiplayerCoop),
              (std::vector<std::uint16_t>{quick, static_cast<std::uint16_t>(n + 3u)}));
    EXPECT_EQ(Lists(data, kLobbyMultiplayerSolo), std::vector<std::uint16_t>{});  // its game type has no mission
    EXPECT_EQ(Lists(data, kLobbyMultiplayerTeam), std::vector<std::uint16_t>{team});
}

// Three game types and missions of each kind: the lists follow the game types' order,
// then the four extra lists.
TEST(DataMgrMissions, SortingAndLookups) {
    DataRoot drive(MakeDir({{"a.gtf", GameType(kLobbyMultiplayerTeam)},
                            {"b.gtf", GameType(kLobbyMultiplayerSolo)},
                            {"c.gtf", GameType(kLobbyMultiplayerSolo)},
                            {"coop_mission_c.mis", Mission("")},
                            {"d.mis", Mission("b.gtf")},
                            {"e.mis", Mission("absent.gtf")},
                            {"plain.mis", Mission("")},
                            {"sp_mission_a.mis", Mission("")},
                            {"sp_vehicle_b.mis", Mission("")}}));
    ChannelCapture log;
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    ASSERT_EQ(data.GetGameTypeIndex(KQString("b.gtf")), 1u);
    // The position in this array is the index of the list: 0 to 2 for a.gtf, b.gtf and c.gtf, 3
    // for single-player missions, 4 empty, 5 for vehicle missions and 6 for coop. The three game
    // types and four extra lists give the seven checked next.
    const Names expected[] = {{}, {"d.mis"}, {}, {"sp_mission_a.mis"}, {}, {"sp_vehicle_b.mis"}, {"coop_mission_c.mis"}};
    ASSERT_EQ(data.GetNumMissionLists(), 7u);
    for (std::uint32_t list = 0; list < 7; ++list) EXPECT_EQ(ListNames(data, list), expected[list]) << list;

    // A mission of a game type that is not loaded, or of no kind, is reported and in no
    // list, but still found by name.
    EXPECT_NE(log.Text().find("Could not categorize mission file - e.mis\n"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Could not categorize mission file - plain.mis\n"), std::string::npos);
    // The lobby stays in the table although its game type is absent; being left out of the lists
    // does not remove it.
    EXPECT_NE(data.GetMissionLobbyIndex(KQString("e.mis")), kNullDataIndex);

    EXPECT_EQ(Lists(data, kLobbySinglePlayer), (std::vector<std::uint16_t>{5, 3}));  // vehicles first
    EXPECT_EQ(Lists(data, kLobbyMultiplayerSolo), std::vector<std::uint16_t>{1});    // c.gtf has no mission
    // No game type here is of the coop kind, so the extra list stands alone, unlike in the sample
    // data, where a game type's list precedes it.
    EXPECT_EQ(Lists(data, kLobbyMultiplayerCoop), std::vector<std::uint16_t>{6});
    EXPECT_EQ(Lists(data, kLobbyNone), std::vector<std::uint16_t>{});

    // Refusals: a list past the end, a lobby index at the count, the null index.
    AssertRecorder asserts;
    KQArray<std::uint16_t> indices;
    // The array starts with an entry so that the size check proves something: a refused call must
    // empty the caller's array, not just leave it as it was.
    indices.Add(9);
    // The lists run from 0 to 6, so 7 is the first index that must be refused.
    EXPECT_EQ(data.GetMissionIndices(7, indices), 0u);
    EXPECT_EQ(indices.Size(), 0u);
    EXPECT_TRUE(asserts.Fired("list < mMissionList.Size()"));
    // The count itself is the first index past the table, the value that an off-by-one in the
    // range check would let through.
    const std::uint16_t count = data.GetNumMissionLobbies();
    EXPECT_FALSE(data.IsCoopMission(count));
    EXPECT_FALSE(data.IsSinglePlayerMission(kNullDataIndex));
    EXPECT_EQ(data.GetMissionLobby(kNullDataIndex), nullptr);
    EXPECT_EQ(data.GetGameType(kNullDataIndex), nullptr);
    // Loading game types does not choose one, so there is no current game type yet.
    EXPECT_EQ(data.GetCurrentGameType(), nullptr);
    EXPECT_EQ(data.GetMissionLobbyIndex(KQString("absent.mis")), kNullDataIndex);

    // The first lobby in table order whose name holds the text.
    EXPECT_EQ(data.FindMissionLobby(KQString("mission_"))->GetFileName(), "coop_mission_c.mis");
    EXPECT_EQ(data.FindMissionLobby(KQString("vehicle"))->GetFileName(), "sp_vehicle_b.mis");
    // The search minds upper and lower case: "mission_" is found above, "Mission" is not.
    EXPECT_EQ(data.FindMissionLobby(KQString("Mission")), nullptr);
    // Empty text finds nothing, although a plain substring search would find it in every name.
    EXPECT_EQ(data.FindMissionLobby(KQString()), nullptr);
    // Only the file name at the end of the path is needed to find the lobby. Index 1 is d.mis,
    // which follows coop_mission_c.mis in the table.
    EXPECT_EQ(data.GetMissionLobbyByPath(KQString("d:\\missions\\d.mis")), data.GetMissionLobby(1));
}

// The lobbies go while a mission plays and come back, sorted again, on first use.
TEST(DataMgrMissions, UnloadAndReload) {
    DataRoot drive(MakeDir({{"a.gtf", GameType(kLobbyMultiplayerCoop)},
                            {"coop_mission_x.mis", Mission("")},
                            {"y.mis", Mission("a.gtf")}}));
    VokDataMgr data;
    ASSERT_EQ(data.Initialize(), 0);
    data.ResetMissionLobbies();
    // Asking for the state or the counts must not bring the lobbies back, or the reset could not
    // be observed here. The lists go together with the lobbies, since their entries are indices
    // into the lobby table.
    EXPECT_FALSE(data.AreMissionLobbiesLoaded());
    EXPECT_EQ(data.GetNumMissionLobbies(), 0u);
    EXPECT_EQ(data.GetNumMissionLists(), 0u);
    {
        // With no lists left even index 0 is out of range, so the request is refused and gives no
        // names. Asking for a list does not reload the lobbies; the lookup by file name after this
        // block does. The block ends the recorder before that lookup.
        AssertRecorder asserts;
        EXPECT_EQ(ListNames(data, 0), Names{});
    }
    // A lookup loads them again.
    EXPECT_EQ(data.GetMissionLobbyIndex(KQString("y.mis")), 1u);
    EXPECT_TRUE(data.AreMissionLobbiesLoaded());
    EXPECT_EQ(ListNames(data, 0), Names{"y.mis"});
    // One game type puts the extra lists at 1 to 4, so coop is 1 + 3 = 4. The game type is itself
    // of the coop kind, yet its mission y.mis stays in list 0: the two sources are not merged.
    EXPECT_EQ(ListNames(data, 4), Names{"coop_mission_x.mis"});
    data.LoadMissionLobbies();  // already loaded: nothing doubles
    EXPECT_EQ(data.GetNumMissionLobbies(), 2u);
    EXPECT_EQ(ListNames(data, 0), Names{"y.mis"});

    // Without any lobby a reset changes nothing.
    DataRoot empty(MakeDir({}));
    // A separate manager, initialized while the empty directory is the data root, so it finds
    // neither game types nor missions.
    VokDataMgr none;
    ASSERT_EQ(none.Initialize(), 0);
    none.ResetMissionLobbies();
    // The lobbies still count as loaded, for there was nothing to unload. The four extra lists
    // remain as well: 0 game types + 4.
    EXPECT_TRUE(none.AreMissionLobbiesLoaded());
    EXPECT_EQ(none.GetNumMissionLists(), 4u);
}

}  // namespace
