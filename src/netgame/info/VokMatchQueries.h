// VokMatchQueries: the title's three match-search queries as the session manager starts them:
// quick match, optimatch and the check of a chosen session, each with its attributes, its
// result columns, its most results and the results buffer its columns need.
#pragma once

#include <cstdint>

#include "platform/online/OnlineMatch.h"

namespace matchquery {

// The pair (-1, 0x7FFFFFFF) as one value: an attribute given it is sent as "no value".
inline constexpr std::uint64_t kNoValue = (std::uint64_t{0x7FFFFFFF} << 32) | 0xFFFFFFFFu;

struct Query {
    std::uint32_t index;
    std::uint32_t maxResults;
    const plat::OnlineAttributeSpec* columns;
    std::uint32_t numColumns;
    std::uint32_t numAttributes;
};

extern const Query kQuickMatch;
extern const Query kOptiMatch;
extern const Query kSessionCheck;

// The attribute of a value, "no value" for kNoValue.
plat::OnlineQueryParameter Attribute(std::uint64_t value);

// Each starts its search (no event): kOnline_Ok and the task, or an error and none.
std::int32_t SearchQuickMatch(std::int64_t gameType, std::uint64_t version, plat::OnlineTaskHandle* task);
// Rank 0 and voice -1 are "any"; a team id of 0 searches every game.
std::int32_t SearchOptiMatch(std::int64_t minPlayers, std::int64_t maxPlayers, std::int64_t rank, std::int64_t voice,
                             std::int64_t gameType, std::uint64_t version, std::uint64_t teamID,
                             plat::OnlineTaskHandle* task);
std::int32_t SearchSessionCheck(std::uint64_t sessionID, plat::OnlineTaskHandle* task);

}  // namespace matchquery
