// The three match-search queries: the attributes each sends ("no value" for any), its most
// results, its columns and the results buffer by the library's rule; and the parse of a
// result against the columns.
#include <gtest/gtest.h>

#include <vector>

#include "netgame/info/VokMatchQueries.h"
#include "platform/online/OnlineMatch.h"

namespace {

using plat::OnlineAttributeType;
using plat::OnlineQueryParameter;

constexpr OnlineQueryParameter V(std::uint64_t value) { return {value, false}; }
// Carries the sentinel as its value, but the null flag is what marks the attribute as left open.
constexpr OnlineQueryParameter kNone{matchquery::kNoValue, true};

// One search and what the backend should receive from it. start is a plain function pointer, so
// the lambdas cannot capture, and each has its arguments written into it.
struct Case {
    const char* what;
    std::int32_t (*start)(plat::OnlineTaskHandle*);
    const matchquery::Query* query;
    std::vector<OnlineQueryParameter> attributes;
    std::uint32_t bufferSize;
};

TEST(MatchQueries, EachQuerySendsItsAttributesAndSizesItsBufferByTheRule) {
    // The buffer is the most results times the size of one result, plus 92 once: for the quick
    // match 25 * 150 + 92 = 3842, for the optimatch 50 * 300 + 92 = 15092. "Any" differs by
    // argument: rank 0 and voice -1 become null, while voice 0 and team 0 are sent as values.
    const Case cases[] = {
        {"quick match", [](plat::OnlineTaskHandle* t) { return matchquery::SearchQuickMatch(3, 0x10002, t); },
         &matchquery::kQuickMatch, {V(3), V(0x10002)}, 25 * (84 + 50 + 16) + 92},
        {"optimatch, any rank and voice, no team",
         [](plat::OnlineTaskHandle* t) { return matchquery::SearchOptiMatch(2, 8, 0, -1, 4, 7, 0, t); },
         &matchquery::kOptiMatch, {V(2), V(8), kNone, kNone, V(4), V(7), V(0)},
         50 * (84 + 50 + 4 * 16 + 70 + 2 * 16) + 92},
        {"optimatch, rank 3, voice 1, a team",
         [](plat::OnlineTaskHandle* t) { return matchquery::SearchOptiMatch(1, 16, 3, 1, 4, 7, 0xABCDEF, t); },
         &matchquery::kOptiMatch, {V(1), V(16), V(3), V(1), V(4), V(7), V(0xABCDEF)},
         50 * (84 + 50 + 4 * 16 + 70 + 2 * 16) + 92},
        {"voice 0 is a value", [](plat::OnlineTaskHandle* t) { return matchquery::SearchOptiMatch(1, 2, 5, 0, 0, 7, 0, t); },
         &matchquery::kOptiMatch, {V(1), V(2), V(5), V(0), V(0), V(7), V(0)}, 50 * (84 + 50 + 4 * 16 + 70 + 2 * 16) + 92},
        {"session check", [](plat::OnlineTaskHandle* t) { return matchquery::SearchSessionCheck(0x1122334455667788, t); },
         &matchquery::kSessionCheck, {V(0x1122334455667788)}, 50 * (84 + 4 * 16) + 92},
        {"the pair -1, 0x7FFFFFFF is no value",
         [](plat::OnlineTaskHandle* t) { return matchquery::SearchSessionCheck(matchquery::kNoValue, t); },
         &matchquery::kSessionCheck, {kNone}, 50 * (84 + 4 * 16) + 92},
    };
    for (const Case& c : cases) {
        plat::ScriptedOnline service;
        plat::OnlineBackend* previous = plat::SetOnlineBackend(&service);
        plat::OnlineTaskHandle task = nullptr;
        EXPECT_EQ(c.start(&task), plat::kOnline_Ok) << c.what;
        plat::OnlineTaskClose(task);
        // The previous backend goes back before the checks: an ASSERT that fails leaves the test
        // at once, and the global pointer would then still point to this iteration's destroyed
        // service.
        plat::SetOnlineBackend(previous);
        EXPECT_EQ(service.procedure, c.query->index) << c.what;
        EXPECT_EQ(service.maxResults, c.query->maxResults) << c.what;
        // Stops here on a wrong count, as the loop below indexes both lists by the same i.
        ASSERT_EQ(service.parameters.size(), c.attributes.size()) << c.what;
        for (std::size_t i = 0; i < c.attributes.size(); ++i) {
            EXPECT_EQ(service.parameters[i].isNull, c.attributes[i].isNull) << c.what << " " << i;
            // For a null attribute the flag alone is compared; its value carries no meaning.
            if (!c.attributes[i].isNull) {
                EXPECT_EQ(service.parameters[i].value, c.attributes[i].value) << c.what << " " << i;
            }
        }
        EXPECT_EQ(plat::OnlineMatchSearchResultsLen(c.query->maxResults, c.query->numColumns, c.query->columns),
                  c.bufferSize)
            << c.what;
    }
}

plat::OnlineAttribute Text(const char16_t* text) {
    plat::OnlineAttribute a;
    a.type = OnlineAttributeType::kString;
    a.text = text;
    return a;
}
// The type stays at its default, which has to be the integer type for the first parse below to
// succeed.
plat::OnlineAttribute Integer(std::uint64_t value) {
    plat::OnlineAttribute a;
    a.integer = value;
    return a;
}

// A result must match the query's columns in number, type and text length. The quick match has
// two: a name and an integer.
TEST(MatchQueries, AResultNotOfTheColumnsIsRefused) {
    const matchquery::Query& quick = matchquery::kQuickMatch;
    std::uint8_t values[256];
    // Each call parses into the same values buffer, so the two checks on its bytes have to follow
    // the successful parse directly.
    const auto parse = [&](std::vector<plat::OnlineAttribute> attributes) {
        plat::OnlineSearchResult result;
        result.attributes = std::move(attributes);
        return plat::OnlineMatchSearchParse(result, quick.numColumns, quick.columns, values);
    };
    // Nineteen characters and the terminator fill the twenty of the name column.
    EXPECT_EQ(parse({Text(u"ABCDEFGHIJKLMNOPQRS"), Integer(1)}), plat::kOnline_Ok);
    // Characters take two bytes, low byte first: the nineteenth, 'S', is at index 18 and so at
    // byte 36, and the terminator follows at byte 38.
    EXPECT_EQ(values[36], 'S');
    EXPECT_EQ(values[38], 0);
    // Twenty letters leave no room for the terminator, so the name is refused and not cut.
    EXPECT_NE(parse({Text(u"ABCDEFGHIJKLMNOPQRST"), Integer(1)}), plat::kOnline_Ok) << "a name too long";
    EXPECT_NE(parse({Integer(1), Integer(1)}), plat::kOnline_Ok) << "a type not the column's";
    EXPECT_NE(parse({Text(u"A")}), plat::kOnline_Ok) << "too few";
    EXPECT_NE(parse({Text(u"A"), Integer(1), Integer(2)}), plat::kOnline_Ok) << "too many";
}

}  // namespace
