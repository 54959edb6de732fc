// The query table and its evaluation, and the queries on plain values: arithmetic with its two
// divisions by zero, conversions, comparisons, things compared by what they name, random numbers,
// settings and the binding tests.
#include <bit>
#include <cstring>
#include <limits>
#include <set>

#include "script/ScriptFixture.h"
#include "script/VokScriptQueries.h"
#include "state/records/VokGameInfo.h"

namespace script_test {
namespace {

std::uint32_t F(float value) { return std::bit_cast<std::uint32_t>(value); }
std::uint32_t I(std::int32_t value) { return static_cast<std::uint32_t>(value); }

class QueriesTest : public ScriptTest {
protected:
    // The query's answer to the words pushed in order; every test query pops all it is given.
    std::uint32_t Ask(std::int32_t id, std::initializer_list<std::uint32_t> words) {
        for (std::uint32_t word : words) scripts_->Push(word);
        std::uint32_t result = 0xDEADBEEF;
        const std::uint32_t answer = *scripts_->EvaluateQuery(result, id);
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << "query " << id;
        while (scripts_->GetStackSize() > 0) scripts_->PopInt();
        return answer;
    }
};

TEST_F(QueriesTest, ValueQueriesAnswerAsTheirTableSays) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::string kIntegerByZero = "Scripting query GetQuotient (integer) was asked to perform division by zero!\n";
    const std::string kFloatByZero = "Scripting query GetQuotient (floating point) was asked to perform division by zero!\n";
    struct Case {
        std::int32_t id;
        std::vector<std::uint32_t> words;
        std::uint32_t answer;
        std::string line;  // written by the query, or empty
    };
    const Case cases[] = {
        {3, {I(10), I(3)}, I(7), ""},
        {2, {I(kMax), I(1)}, I(kMin), ""},
        {4, {I(65536), I(65536)}, I(0), ""},
        {5, {I(7), I(-2)}, I(-3), ""},
        {5, {I(7), I(0)}, I(7), kIntegerByZero},
        {5, {I(kMin), I(-1)}, I(kMin), ""},
        {9, {F(1.0f), F(5e-7f)}, F(1.0f), kFloatByZero},
        {9, {F(1.0f), F(1e-5f)}, F(1.0f / 1e-5f), ""},
        {7, {F(1.5f), F(0.25f)}, F(1.25f), ""},
        {10, {I(-3)}, F(-3.0f), ""},
        {11, {F(-2.7f)}, I(-2), ""},
        {11, {F(std::numeric_limits<float>::quiet_NaN())}, I(0), ""},
        {11, {F(3e9f)}, I(kMax), ""},
        {11, {F(-3e9f)}, I(kMin), ""},
        {12, {I(4), I(4), I(3)}, 1, ""},
        {12, {I(4), I(3), I(5)}, 1, ""},
        {12, {I(4), I(4), I(6)}, 0, ""},
        {13, {F(1.0f), F(2.0f), I(0)}, 1, ""},
        {13, {F(1.0f), F(2.0f), I(2)}, 0, ""},
        {13, {F(std::numeric_limits<float>::quiet_NaN()), F(2.0f), I(0)}, 0, ""},
        {15, {1, 0}, 0, ""},
        {16, {1, 0}, 1, ""},
        {17, {0x100}, 1, ""},  // a bool is its lowest byte
        {18, {I(99)}, 0, ""},
        {22, {}, 0, ""},
        {0, {I(5)}, 0, ""},
        {1, {I(5)}, 0, ""},
        {25, {}, 0, ""},
        {100, {}, 1, ""},
        {101, {}, 0, ""},
    };
    InstallTestEntries(false);
    for (const Case& c : cases) {
        log_.Clear();
        asserts_.Clear();
        std::uint32_t result = 0xDEADBEEF;
        for (std::uint32_t word : c.words) scripts_->Push(word);
        EXPECT_EQ(*scripts_->EvaluateQuery(result, c.id), c.answer) << "query " << c.id;
        EXPECT_EQ(scripts_->GetStackSize(), 0u) << "query " << c.id;
        EXPECT_EQ(log_.Text(), c.line) << "query " << c.id;
        const bool badOperator = (c.id == 12 && c.words.back() == 6) || (c.id == 13 && c.words.back() == 2);
        EXPECT_EQ(Asserted("0"), badOperator) << "query " << c.id;
    }
}

TEST_F(QueriesTest, FlagsCountersAndBindingTestsReadTheManagersMaps) {
    InstallTestEntries(false);
    scripts_->GetFlags().Insert(3, true);
    scripts_->GetCounters().Insert(4, -8);
    scripts_->BindObject(10, 500);
    scripts_->BindUnit(11, 0x01FFFF00u);
    scripts_->BindZone(12, 40);
    scripts_->BindEffect(13, 41);
    EXPECT_EQ(Ask(0, {I(3)}), 1u);
    EXPECT_EQ(Ask(1, {I(4)}), I(-8));
    struct Case {
        std::int32_t id;
        std::int32_t scriptID;
        bool bound;
    };
    const Case cases[] = {{47, 10, true}, {72, 10, true}, {47, 11, false}, {69, 11, true}, {70, 11, true},
                          {71, 11, true}, {69, 10, false}, {94, 12, true}, {94, 40, false}, {111, 13, true}};
    for (const Case& c : cases) EXPECT_EQ(Ask(c.id, {I(c.scriptID)}), c.bound ? 1u : 0u) << c.id << " of " << c.scriptID;
}

TEST_F(QueriesTest, ThingsAreComparedByWhatTheyName) {
    InstallTestEntries(false);
    const std::int32_t first = scripts_->AddTemporaryUnit(0x02FFFF00u);
    const std::int32_t second = scripts_->AddTemporaryUnit(0x02FFFF00u);
    EXPECT_EQ(Ask(14, {I(first), I(second), I(0)}), 1u);
    EXPECT_EQ(Ask(14, {I(first), I(second), I(1)}), 0u);
    EXPECT_EQ(Ask(12, {I(first), I(second), I(0)}), 0u) << "two ids of one company";
    // An actor against a team id bound to the same number: different, the unit map unread.
    const std::int32_t actor = scripts_->AddTemporaryObject(0x02FFFF00u);
    EXPECT_EQ(Ask(14, {I(actor), I(first), I(1)}), 1u);
    // Zones and effects by what their variables stand for.
    scripts_->BindZone(20, 7);
    scripts_->BindEffect(21, 7);
    EXPECT_EQ(Ask(14, {I(20), I(21), I(0)}), 1u);
    EXPECT_EQ(Ask(14, {I(20), I(7), I(0)}), 1u);
    EXPECT_EQ(Ask(14, {I(20), I(8), I(0)}), 0u);
    EXPECT_EQ(Ask(14, {I(5), I(5), I(9)}), 0u) << "another operator";
}

TEST_F(QueriesTest, RandomIntegersLieBetweenTheBoundsInEitherOrder) {
    InstallTestEntries(false);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Ask(27, {I(5), I(5)}), I(5));
    std::set<std::int32_t> seen;
    for (int i = 0; i < 400; ++i) seen.insert(static_cast<std::int32_t>(Ask(27, {I(9), I(1)})));
    EXPECT_EQ(seen, (std::set<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    for (int i = 0; i < 50; ++i) {
        const float value = std::bit_cast<float>(Ask(28, {F(3.0f), F(-1.0f)}));
        EXPECT_GE(value, -1.0f);
        EXPECT_LE(value, 3.0f);
    }
}

TEST_F(QueriesTest, GameSettingsFollowTheModeAndTheLobby) {
    InstallTestEntries(false);
    VokGameInfo game;
    game.SetLobbyConfig(3);
    state_.mGameDescription = &game;
    EXPECT_EQ(Ask(102, {}), 0u) << "the lobby is read only in a multiplayer game";
    state_.SetGameState(kGameStatePhase_Action, kGameStateMode_MultiplayerServer);
    EXPECT_EQ(Ask(100, {}), 0u);
    EXPECT_EQ(Ask(101, {}), 0u);
    EXPECT_EQ(Ask(102, {}), 1u);
    EXPECT_EQ(Ask(103, {}), 0u);
    state_.mGameDescription = nullptr;
}

TEST_F(QueriesTest, IdsWithoutAQueryAnswerFalseAndPopNothing) {
    InstallTestEntries(false);
    for (std::int32_t id : {20, 21, 26, 41, 42, 51, 52, 55, 56, 59, 60, 104, 105, 106, 107, 130, 200, -1}) {
        asserts_.Clear();
        scripts_->Push(1);
        std::uint32_t result = 0xDEADBEEF;
        EXPECT_EQ(*scripts_->EvaluateQuery(result, id), 0u) << id;
        EXPECT_NE(scripts_->GetRunFault(), nullptr) << id;
        EXPECT_TRUE(asserts_.None()) << id;
        EXPECT_EQ(scripts_->GetStackSize(), 1u) << id;
        scripts_->PopInt();
    }
}

// Every id pops exactly the arguments its entry lists, whether its family is built or not.
TEST_F(QueriesTest, EveryQueryIdPopsExactlyItsListedArguments) {
    constexpr std::uint32_t kWords = 6;
    InstallTestEntries(false);
    std::set<std::string> names;
    for (std::int32_t id = 0; id < kScriptQueryCount; ++id) {
        const VokScriptQueryInfo* info = GetScriptQueryInfo(id);
        ASSERT_NE(info, nullptr);
        if (*info->mName) {
            EXPECT_TRUE(names.insert(info->mName).second) << info->mName << " twice";
            EXPECT_EQ(FindScriptQuery(info->mName), id);
        }
        for (std::uint32_t i = 0; i < kWords; ++i) scripts_->Push(i + 1);
        std::uint32_t result = 0;
        scripts_->EvaluateQuery(result, id);
        const std::uint32_t pops = info->mFamily == VokScriptQueryFamily::kNone ? 0 : std::strlen(info->mArgs);
        EXPECT_EQ(scripts_->GetStackSize(), kWords - pops) << "query " << id;
        while (scripts_->GetStackSize() > 0) scripts_->PopInt();
    }
    EXPECT_EQ(names.size(), 115u) << "15 ids name no query";
    EXPECT_EQ(GetScriptQueryInfo(kScriptQueryCount), nullptr);
    EXPECT_EQ(FindScriptQuery("Nowhere"), -1);
}

}  // namespace
}  // namespace script_test
