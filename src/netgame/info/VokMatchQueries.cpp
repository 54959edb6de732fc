/*
 * Starts the three searches through one helper: each search function packs its arguments into an
 * attribute array and hands it, with its constant query record, to Start, which sizes the results
 * buffer and launches the task. The column tables also drive the result parsers of the session
 * manager, so a change of column order or width must be matched by the byte offsets read there.
 */
#include "netgame/info/VokMatchQueries.h"

namespace matchquery {
namespace {

using plat::OnlineAttributeSpec;
using plat::OnlineAttributeType;

// A string column is given in bytes: twice its wide characters.
constexpr OnlineAttributeSpec kInteger{OnlineAttributeType::kInteger, 8};
constexpr OnlineAttributeSpec String(std::uint32_t characters) {
    return {OnlineAttributeType::kString, 2 * characters};
}

constexpr OnlineAttributeSpec kQuickMatchColumns[] = {String(20), kInteger};
constexpr OnlineAttributeSpec kOptiMatchColumns[] = {String(20), kInteger, kInteger, kInteger,
                                                     kInteger,   String(30), kInteger, kInteger};
// The service answers the check with the package word after the three counts.
constexpr OnlineAttributeSpec kSessionCheckColumns[] = {kInteger, kInteger, kInteger, kInteger};

std::int32_t Start(const Query& query, const plat::OnlineQueryParameter* attributes, plat::OnlineTaskHandle* task) {
    const std::uint32_t length = plat::OnlineMatchSearchResultsLen(query.maxResults, query.numColumns, query.columns);
    return plat::OnlineMatchSearch(query.index, query.maxResults, attributes, query.numAttributes, length, task);
}

}  // namespace

// The last two numbers are the column count and the attribute count; they must equal the lengths
// of the column table and of the array built in the matching search function.
const Query kQuickMatch{1, 25, kQuickMatchColumns, 2, 2};
const Query kOptiMatch{2, 50, kOptiMatchColumns, 8, 7};
const Query kSessionCheck{4, 50, kSessionCheckColumns, 4, 1};

plat::OnlineQueryParameter Attribute(std::uint64_t value) { return {value, value == kNoValue}; }

std::int32_t SearchQuickMatch(std::int64_t gameType, std::uint64_t version, plat::OnlineTaskHandle* task) {
    const plat::OnlineQueryParameter attributes[] = {Attribute(static_cast<std::uint64_t>(gameType)), Attribute(version)};
    return Start(kQuickMatch, attributes, task);
}

// Rank 0 and voice -1 are swapped for kNoValue by hand, because Attribute compares the whole word:
// -1 widens to 0xFFFFFFFFFFFFFFFF, not 0x7FFFFFFFFFFFFFFF, and would go out as a real value.
std::int32_t SearchOptiMatch(std::int64_t minPlayers, std::int64_t maxPlayers, std::int64_t rank, std::int64_t voice,
                             std::int64_t gameType, std::uint64_t version, std::uint64_t teamID,
                             plat::OnlineTaskHandle* task) {
    const plat::OnlineQueryParameter attributes[] = {
        Attribute(static_cast<std::uint64_t>(minPlayers)),
        Attribute(static_cast<std::uint64_t>(maxPlayers)),
        Attribute(rank == 0 ? kNoValue : static_cast<std::uint64_t>(rank)),
        Attribute(voice == -1 ? kNoValue : static_cast<std::uint64_t>(voice)),
        Attribute(static_cast<std::uint64_t>(gameType)),
        Attribute(version),
        Attribute(teamID)};
    return Start(kOptiMatch, attributes, task);
}

std::int32_t SearchSessionCheck(std::uint64_t sessionID, plat::OnlineTaskHandle* task) {
    const plat::OnlineQueryParameter attributes[] = {Attribute(sessionID)};
    return Start(kSessionCheck, attributes, task);
}

}  // namespace matchquery
