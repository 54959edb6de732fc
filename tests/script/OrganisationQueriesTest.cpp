// The queries about soldiers and their organisations: members in play, membership as temporary
// unit ids, the last shooter, the player's company, company colours and scores, kill counts,
// demolition charges and rockets carried, platoon orders; and the failure values of ids that are
// unbound or whose object is gone.
#include "ai/PlatoonAI.h"
#include "ai/VokAIMgr.h"
#include "objects/items/HandHeldItem.h"
#include "script/ScriptWorld.h"
#include "unitai/HumanAI.h"

namespace script_test {
namespace {

constexpr std::uint32_t kFailed = 0xFFFFFFFFu;

// A hand-held item of a type and a count, as the soldier's inventory holds it.
class Charges : public HandHeldItem {
public:
    Charges(std::int32_t type, std::uint32_t count) : mType(type) { SetCount(count); }
    std::int32_t GetItemType() const override { return mType; }

private:
    std::int32_t mType;
};

class OrganisationQueriesTest : public ScriptWorldTest {
protected:
    void SetUp() override {
        ScriptWorldTest::SetUp();
        // Company 0 (friendly): platoon 0, team 0 of soldiers 10-13; company 1 (enemy): soldier 20.
        for (std::uint32_t id = 10; id < 14; ++id) AddSoldier(id, 0, 0, 0, KQVector3(0.0f, 0.0f, 0.0f));
        rules_->AddCompany(KQString("River Militia"), 1);
        AddSoldier(20, 1, 0, 0, KQVector3(5.0f, 0.0f, 0.0f));
        scripts_->BindUnit(1, UnitID(0, 0, 0));
        scripts_->BindUnit(2, UnitID(0, 0));
        scripts_->BindUnit(3, UnitID(0));
        scripts_->BindUnit(4, UnitID(1));
        scripts_->BindObject(5, 12);
        scripts_->BindObject(6, 20);
        scripts_->BindObject(9, 77);  // bound, no object
        log_.Clear();
    }
    Soldier& At(std::uint32_t id) {
        for (auto& s : soldiers_)
            if (s->GetGameObjectID() == id) return *s;
        return *soldiers_.front();
    }
    // Hand-held items of the type and count in the soldier's slot.
    void Give(std::uint32_t id, std::uint32_t slot, std::int32_t type, std::uint32_t count) {
        auto* item = new Charges(type, count);
        At(id).mInventory.SetItem(slot, item, true);
        item->Release();
    }
};

TEST_F(OrganisationQueriesTest, SizesCountTheMembersInPlay) {
    EXPECT_EQ(Ask(34, {1}), 4u);
    EXPECT_EQ(Ask(77, {2}), 4u);
    EXPECT_EQ(Ask(35, {3}), 4u);
    EXPECT_EQ(Ask(30), 5u);
    EXPECT_EQ(Ask(32), 2u);
    for (std::uint32_t id = 10; id < 14; ++id) Kill(At(id));
    // A dead member of a single-player game may not respawn: out of play.
    EXPECT_EQ(Ask(34, {1}), 0u);
    EXPECT_EQ(Ask(77, {2}), 0u);
    EXPECT_EQ(Ask(30), 1u);
    EXPECT_EQ(Ask(32), 1u);
    // The first company with anyone in play is now the enemy's.
    std::uint32_t unit = 0;
    ASSERT_TRUE(scripts_->LookupUnit(static_cast<std::int32_t>(Ask(33)), unit));
    EXPECT_EQ(unit, UnitID(1));
    EXPECT_EQ(Ask(34, {40}), 0u);
    EXPECT_TRUE(Logged("Scripting Error: Team 40 not found for query GetCurrentTeamSize."));
}

TEST_F(OrganisationQueriesTest, MembershipIsATemporaryUnitIdThatComparesAsTheSameThing) {
    const std::uint32_t first = Ask(37, {5});
    const std::uint32_t second = Ask(37, {5});
    EXPECT_NE(first, second);
    EXPECT_EQ(Ask(14, {first, second, 0}), 1u) << "CompareThings: the same company";
    EXPECT_EQ(Ask(14, {first, Ask(37, {6}), 0}), 0u);
    std::uint32_t unit = 0;
    ASSERT_TRUE(scripts_->LookupUnit(static_cast<std::int32_t>(Ask(36, {5})), unit));
    EXPECT_EQ(unit, UnitID(0, 0, 0));
    ASSERT_TRUE(scripts_->LookupUnit(static_cast<std::int32_t>(Ask(96, {6})), unit));
    EXPECT_EQ(unit, UnitID(1, 0));
    // An unbound actor and one whose object is gone: -1, nothing touched.
    EXPECT_EQ(Ask(37, {41}), kFailed);
    EXPECT_TRUE(Logged("Scripting Error: Actor 41 not found for query GetActorCompany."));
    for (std::int32_t query : {36, 37, 39, 96}) EXPECT_EQ(Ask(query, {9}), kFailed) << query;
    EXPECT_EQ(Ask(29, {9}), 0u);
    EXPECT_TRUE(Logged("Scripting query ActorActive was called for an unknown actor!"));
    EXPECT_EQ(Ask(87, {9}), 0u);
}

TEST_F(OrganisationQueriesTest, TheShooterIsNoneUntilSomeoneShoots) {
    EXPECT_EQ(Ask(39, {5}), kFailed);
    At(12).SetLastAttackerID(20);
    std::uint32_t shooter = 0;
    ASSERT_TRUE(scripts_->LookupObject(static_cast<std::int32_t>(Ask(39, {5})), shooter));
    EXPECT_EQ(shooter, 20u);
}

TEST_F(OrganisationQueriesTest, ThePlayersCompanyIsTheLowestFriendlyOne) {
    std::uint32_t unit = 0;
    ASSERT_TRUE(scripts_->LookupUnit(static_cast<std::int32_t>(Ask(50)), unit));
    EXPECT_EQ(unit, UnitID(0));
    delete rules_;
    rules_ = VokRulesMgr::Create();
    ASSERT_EQ(rules_->Initialize("Tavrin", -1, 0x01000000, 0x01000000), 0);
    rules_->AddCompany(KQString("River Militia"), 1);
    EXPECT_EQ(Ask(50), kFailed);
    EXPECT_TRUE(Logged("Script Error: Player company not found for query GetPlayerCompany."));
}

TEST_F(OrganisationQueriesTest, CompanyColourScoreAndKills) {
    rules_->GetCompany(1)->SetSquad(4);
    rules_->SetCompanyScore(1, 30);
    EXPECT_EQ(Ask(99, {4}), 4u);
    EXPECT_EQ(Ask(99, {3}), 2u) << "a colour not yet set";
    EXPECT_EQ(Ask(99, {42}), 2u);
    EXPECT_TRUE(Logged("Scripting query GetCompanyColor could not find company 42"));
    EXPECT_EQ(Ask(95, {4}), 30u);
    EXPECT_TRUE(Logged("GetCompanyScore: index - 1 Name - River Militia Score - 30"));
    // No record counts kills: every company has 0, a tie.
    EXPECT_EQ(Ask(19, {4}), 0u);
    EXPECT_EQ(Ask(23), kFailed);
}

TEST_F(OrganisationQueriesTest, DemolitionChargesAreCountedOverTheLiveMembers) {
    Give(10, 0, 1, 2);
    Give(11, 2, 1, 3);
    Give(11, 3, 2, 9);  // another kind of hand-held item
    Give(13, 0, 1, 4);
    Kill(At(13));
    EXPECT_EQ(Ask(81, {2}), 5u);
    EXPECT_EQ(Ask(82, {2}), 0u);
    EXPECT_EQ(Ask(81, {40}), 0u);
    EXPECT_TRUE(Logged("Scripting Error: Platoon 40 not found for query PlatoonDemoChargeCount."));
}

TEST_F(OrganisationQueriesTest, APlatoonWithoutAnOrderHasNone) {
    VokAIMgr* ai = VokAIMgr::Create();
    ASSERT_EQ(ai->Initialize(), 0);
    ASSERT_TRUE(ai->CreateCompanyAI(0, "Valley Guard"));
    ASSERT_TRUE(ai->CreatePlatoonAI(0, 0, "Yard"));
    EXPECT_EQ(Ask(124, {2}), 0u);
    EXPECT_EQ(Ask(125, {2}), 0u);
    EXPECT_EQ(Ask(124, {40}), 0u);
    EXPECT_TRUE(Logged("Script Error: Platoon 40 not found for query PlatoonHasOrder"));
    delete ai;
    EXPECT_EQ(Ask(124, {2}), 0u) << "no AI at all";
}

}  // namespace
}  // namespace script_test
