// OnlineCompetitions: the Live competitions as the service keeps them: a single-elimination
// create with its default-attribute record and attributes, the searches by procedure and the
// look-up by id, whose items are laid out in the caller's buffer exactly as its specs say.
// Tasks of the Live service (OnlineService.h), polled until they end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/online/OnlineService.h"

#pragma pack(push, 4)
// One requested value of a found item: the attribute id (bits 20-23, the type: 0 an integer of 8
// bytes, 1 a text of `length` 16-bit units, 2 a blob of `length` bytes) and its length.
struct XOnlineAttributeSpec {
    std::uint32_t type;
    std::uint32_t length;
};
#pragma pack(pop)

// An attribute of a create or a search: its id and an integer, a text or a blob by its type.
struct XOnlineAttribute {
    std::uint32_t dwAttributeID;
    union {
        std::uint64_t integer;
        const char16_t* string;
        struct {
            const void* pvData;
            std::uint16_t length;
        } blob;
    } info;
};

namespace plat {

inline constexpr std::uint32_t kOnlineAttributeTypeMask = 0x00F00000;
inline constexpr std::uint32_t kOnlineAttributeInteger = 0x00000000;
inline constexpr std::uint32_t kOnlineAttributeString = 0x00100000;
inline constexpr std::uint32_t kOnlineAttributeBlob = 0x00200000;

// The bytes a spec's value takes in an item; an item's size is theirs added, then 2.
std::size_t OnlineAttributeSpecSize(const XOnlineAttributeSpec& spec);
std::size_t OnlineItemSize(const XOnlineAttributeSpec* specs, std::uint32_t count);

// A single-elimination competition of the owner team (its id in two halves), made by the port's
// user: the 72-byte default-attribute record and at most 10 attributes.
std::int32_t OnlineCompetitionCreateSingleElimination(std::uint32_t port, std::uint32_t dataSet,
                                                      std::uint32_t teamLow, std::uint32_t teamHigh,
                                                      const void* record, std::uint32_t attributeCount,
                                                      const XOnlineAttribute* attributes, OnlineTaskHandle* task);
// The made competition's id.
std::int32_t OnlineCompetitionCreateGetResults(OnlineTaskHandle task, std::uint64_t* competitionID);

// A page of the competitions a procedure finds (at most 50 a page, 5 search attributes, 64 specs).
std::int32_t OnlineCompetitionSearch(std::uint32_t port, std::uint32_t procedure, std::uint32_t dataSet,
                                     std::uint32_t page, std::uint32_t pageSize, std::uint32_t attributeCount,
                                     const XOnlineAttribute* attributes, std::uint32_t specCount,
                                     const XOnlineAttributeSpec* specs, OnlineTaskHandle* task);
// The total found and the page's items laid out in `buffer`, whose capacity in bytes `bufferSize`
// holds on the way in and the bytes written on the way out. A reply that does not fit, or whose
// items do not match the specs, is refused.
std::int32_t OnlineCompetitionSearchGetResults(OnlineTaskHandle task, std::uint32_t* total, std::uint32_t* returned,
                                               std::uint32_t* bufferSize, void* buffer);
// The competition of one id.
std::int32_t OnlineQueryFindFromIds(std::uint32_t port, std::uint32_t dataSet, std::uint32_t specCount,
                                    const XOnlineAttributeSpec* specs, std::uint32_t idCount, const std::uint64_t* ids,
                                    OnlineTaskHandle* task);
// Its items (the count in `found`) into a buffer of `bufferSize` bytes.
std::int32_t OnlineQueryFindFromIdsGetResults(OnlineTaskHandle task, std::uint32_t* found, void* buffer,
                                              std::uint32_t bufferSize);

}  // namespace plat
