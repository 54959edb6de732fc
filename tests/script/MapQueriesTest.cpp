// The queries of the placed content: hidden and shown objects and organisations, the setup's
// zones (central area, bases), a zone's radius and the spawn-zone sets; and, with the simulated
// objects they ask about, the locations and the range between them.
#include "script/ScriptWorld.h"
#include "sim/respawn/EnemyRespawn.h"

namespace script_test {
namespace {

constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

class MapQueriesTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        AddSoldier(10, 0, 0, 0, KQVector3(0.0f, 0.0f, 0.0f));
        AddSoldier(11, 0, 0, 0, KQVector3(3.0f, 4.0f, 0.0f));
        AddSoldier(12, 0, 0, 0, KQVector3(20.0f, 0.0f, 0.0f));
        Team(0, 0, 1);  // an empty fire team
        scripts_->BindUnit(1, UnitID(0, 0, 0));
        scripts_->BindUnit(2, UnitID(0, 0, 1));
        scripts_->BindObject(3, 10);
        scripts_->BindObject(4, 11);
        AddZone(30, 1, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(3.0f, 4.0f, 10.0f));
        AddZone(31, 1, KQVector3(0.0f, 0.0f, 0.0f), KQVector3(7.9f, 0.0f, 0.0f));
        AddZone(32, 0, KQVector3(50.0f, 50.0f, 0.0f), KQVector3(60.0f, 60.0f, 0.0f));
        AddZone(33, 0, KQVector3(-1.0f, -1.0f, 0.0f), KQVector3(1.0f, 1.0f, 0.0f));
        scripts_->BindZone(5, 31);
        EnemyRespawn::Get().Reset();
        log_.Clear();
    }
    void TearDown() override {
        EnemyRespawn::Get().Reset();
        ScriptWorldTest::TearDown();
    }
    Soldier& At(std::uint32_t id) { return *soldiers_[id - 10]; }
};

TEST_F(MapQueriesTest, AnOrganisationIsHiddenWhenAllAreAndShownWhenNoneIs) {
    for (std::uint32_t id : {10u, 11u, 12u}) At(id).Disable();
    EXPECT_EQ(Ask(53, {1}), 1u);
    EXPECT_EQ(Ask(54, {1}), 0u);
    At(11).ClearDisabled();
    EXPECT_EQ(Ask(53, {1}), 0u);
    EXPECT_EQ(Ask(54, {1}), 0u) << "shown only once all are";
    EXPECT_EQ(Ask(53, {4}), 0u) << "the one shown again";
    EXPECT_EQ(Ask(53, {3}), 1u);
    // An empty fire team is both.
    EXPECT_EQ(Ask(53, {2}), 1u);
    EXPECT_EQ(Ask(54, {2}), 1u);
    // A zone's script id is neither an object nor a unit.
    EXPECT_EQ(Ask(53, {30}), 0u);
    EXPECT_TRUE(Logged("Scripting query IsHidden was called for an unknown or incompatible thing (ScriptID=30)"));
}

TEST_F(MapQueriesTest, ZonesOfTheSetup) {
    EXPECT_NEAR(AsFloat(Ask(128, {30})), 5.0f, 0.01f) << "x and y only";
    EXPECT_EQ(Ask(129, {5}), 7u) << "through its variable, truncated";
    EXPECT_EQ(AsFloat(Ask(128, {99})), 0.0f);
    SetupData().GetZone(1).mCentralArea = true;
    SetupData().GetZone(2).mBase = 2;
    std::int32_t zone = 0;
    ASSERT_TRUE(scripts_->LookupZone(static_cast<std::int32_t>(Ask(88)), zone));
    EXPECT_EQ(zone, 31);
    ASSERT_TRUE(scripts_->LookupZone(static_cast<std::int32_t>(Ask(91, {2})), zone));
    EXPECT_EQ(zone, 32);
    EXPECT_EQ(Ask(89), kFailed);
    EXPECT_TRUE(Logged("Scripting Error: Zone not found for query GetValeInsertion."));
    EXPECT_EQ(Ask(91, {1}), kFailed);
    EXPECT_TRUE(Logged("Scripting Error: Base 1 not found for query GetBase."));
    EXPECT_EQ(Ask(91, {4}), kFailed);
    EXPECT_TRUE(Logged("Scripting Error: Index 4 is out of range for query GetBase."));
}

TEST_F(MapQueriesTest, ANeverUsedSpawnZoneSetIsEmpty) {
    EXPECT_EQ(Ask(109, {6}), 1u);
    EnemyRespawn::Get().AddZone(6, 30);
    EnemyRespawn::Get().AddZone(6, 32);
    EXPECT_EQ(Ask(108, {6}), 2u);
    EXPECT_EQ(Ask(109, {6}), 0u);
}

TEST_F(MapQueriesTest, RangesAndMembersAtALocation) {
    EXPECT_NEAR(AsFloat(Ask(45, {3, 4})), 5.0f, 0.01f);
    EXPECT_NEAR(AsFloat(Ask(45, {3, 3})), 0.0f, 0.01f);
    EXPECT_EQ(AsFloat(Ask(45, {3, 77})), 1.0e9f);
    EXPECT_TRUE(Logged("Script Error: Location 77 not found for query GetRange."));
    // Within 5.0 of soldier 10, strictly: himself, not the soldier exactly 5 away.
    EXPECT_EQ(Ask(78, {1, 3, AsWord(5.0f)}), 1u);
    EXPECT_EQ(Ask(78, {1, 3, AsWord(5.5f)}), 2u);
    // A zone keeps its own size whatever the radius.
    EXPECT_EQ(Ask(78, {1, 33, AsWord(100.0f)}), 1u);
    EXPECT_EQ(Ask(110, {4, 3, AsWord(5.5f)}), 1u);
    Kill(At(11));
    EXPECT_EQ(Ask(110, {4, 3, AsWord(5.5f)}), 0u) << "a dead actor is in no range";
    // The organisation is looked up before the location; the radius is popped first.
    EXPECT_EQ(Ask(79, {40, 77, AsWord(1.0f)}), 0u);
    EXPECT_TRUE(Logged("Scripting Error: Platoon 40 not found for query PlatoonMembersAtLocation."));
    EXPECT_FALSE(Logged("Scripting Error: Location 77 not found for query PlatoonMembersAtLocation."));
}

}  // namespace
}  // namespace script_test
