// Generated platoons: the split of the soldiers over the fire teams, their entries' names and the
// hidden and dead start, the bound platoon variable, and the three refusals.
#include <gtest/gtest.h>

#include <map>

#include "core/math/KQRandom.h"
#include "script/VokScriptMgr.h"
#include "simulation/SetupFixture.h"
#include "state/rules/VokRulesMgr.h"

namespace simulation_test {
namespace {

// Generates platoons through the script manager and checks the result in the recorded AI calls,
// the tapped messages, the log and the bound variable. The rules manager is created before the
// script manager and deleted after it, and both go before the base fixture is torn down. Variable
// 40 stands for company 1, and Generate asks for the new platoon to be bound to variable 77.
// Generation has to happen before FirePreAction, which closes it for good in these tests.
class GeneratedPlatoonTest : public SetupTest {
protected:
    void SetUp() override {
        SetupTest::SetUp();
        rules_ = VokRulesMgr::Create();
        ASSERT_EQ(rules_->Initialize("Tavrin", -1, 0x01000000, 0x01000000), 0);
        rules_->AddCompany(KQString("Player"), 0);
        rules_->AddCompany(KQString("River Militia"), 1);
        scripts_ = VokScriptMgr::Create();
        ASSERT_EQ(scripts_->Initialize(), 0);
        // A unit id keeps the company in its top byte, then platoon and team. Ones in both lower
        // fields mean the whole company: 0x01FFFF00.
        scripts_->BindUnit(40, 1u << 24 | 0xFFFFu << 8);
        data_.mWeaponSets["test_enemy.wsf"].AddItem(0, KQString("m4.gun"), 6, 100);
        data_.mItems = {{"m4.gun", 3}};
    }
    void TearDown() override {
        delete scripts_;
        delete rules_;
        SetupTest::TearDown();
    }
    bool Generate(std::int32_t teams, std::int32_t humans, std::int32_t company = 40) {
        return scripts_->GeneratePlatoon(77, company, teams, humans, KQString("test_enemy.cms"),
                                         KQString("test_enemy.cgs"), KQString("test_enemy.wsf"));
    }

    VokRulesMgr* rules_ = nullptr;
    VokScriptMgr* scripts_ = nullptr;
};

TEST_F(GeneratedPlatoonTest, SevenSoldiersOverThreeTeamsAreThreeTwoAndTwo) {
    // The tap has to listen before the platoon is generated, or the messages sent meanwhile would
    // be missed.
    tap_.Listen({kMsgID_DisableController});
    ASSERT_TRUE(Generate(3, 7));
    std::map<std::string, int> perTeam;
    for (const std::string& call : ai_.mCalls) {
        // A call starts with "human ", six characters, and the next five are the unit, such as
        // "1.0.2". Seven over three is two each with one left over, which goes to the first team.
        if (call.rfind("human ", 0) == 0) ++perTeam[call.substr(6, 5)];
    }
    EXPECT_EQ(perTeam, (std::map<std::string, int>{{"1.0.0", 3}, {"1.0.1", 2}, {"1.0.2", 2}}));
    EXPECT_NE(std::find(ai_.mCalls.begin(), ai_.mCalls.end(), "platoon 1.0.0 _Generated Platoon 1-0"), ai_.mCalls.end());
    EXPECT_NE(std::find(ai_.mCalls.begin(), ai_.mCalls.end(), "team 1.0.2 _Generated Team 1-0-2"), ai_.mCalls.end());
    bool named = false;
    for (const std::string& call : ai_.mCalls) named |= call.find("_Generated Human 1-0-2-1") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(tap_.Of(kMsgID_DisableController).size(), 7u) << "every soldier starts hidden";
    std::uint32_t unit = 0;
    ASSERT_TRUE(scripts_->LookupUnit(77, unit));
    // Company 1, platoon 0 and ones in the team field: 0x0100FF00, the platoon as a whole.
    EXPECT_EQ(unit, 1u << 24 | 0u << 16 | 0xFFu << 8);
}

// The soldiers' kits and looks come from the platoon's own draws: the game's generator goes on as
// if nothing had been generated (the players, inserted later, stand where they would), and a seed
// gives the same soldiers every run.
TEST_F(GeneratedPlatoonTest, GenerationLeavesTheGamesDrawsAsTheyWere) {
    // A second gun in the set gives the weapon choice more than one possible outcome.
    data_.mWeaponSets["test_enemy.wsf"].AddItem(0, KQString("m5.gun"), 6, 100);
    data_.mItems = {{"m4.gun", 3}, {"m5.gun", 4}};
    gRandom.Seed(24301);
    KQRandom expected = gRandom;
    // Both generators move one draw past the seed. If generation merely reseeded the game's
    // generator with 24301, its draws would then be one behind the copy's and the loop would fail.
    gRandom.Next();
    expected.Next();
    ASSERT_TRUE(Generate(2, 6));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gRandom.Next(), expected.Next()) << "draw " << i;
    EXPECT_EQ(gRandom.GetSeed(), 24301u);
}

TEST_F(GeneratedPlatoonTest, RefusalsCreateNothing) {
    const struct {
        std::int32_t teams, humans, company;
        const char* line;
    } cases[] = {
        {0, 4, 40, "Scripting Error: GeneratePlatoon size parameter is out of bounds"},
        {2, 0, 40, "Scripting Error: GeneratePlatoon size parameter is out of bounds"},
        {2, 4, 41, "Script Error: Company 41 not found for GeneratePlatoon."},
    };
    for (const auto& c : cases) {
        log_.Clear();
        EXPECT_FALSE(Generate(c.teams, c.humans, c.company));
        EXPECT_TRUE(Logged(c.line)) << c.line;
    }
    // The arguments of the next call are valid, so the refusal comes from the pre-action step
    // alone.
    scripts_->FirePreAction();
    log_.Clear();
    EXPECT_FALSE(Generate(2, 4));
    EXPECT_TRUE(Logged("Scripting Error: GeneratePlatoon attempted after PreAction"));
    // The call list is not cleared between the cases, so this covers all four refusals together.
    EXPECT_TRUE(ai_.mCalls.empty());
    std::uint32_t unit = 0;
    EXPECT_FALSE(scripts_->LookupUnit(77, unit));
}

}  // namespace
}  // namespace simulation_test
