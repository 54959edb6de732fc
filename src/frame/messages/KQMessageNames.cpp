/*
 * Builds the id-to-name table at compile time from the KQ_MESSAGE_IDS list and answers lookups by
 * direct index. Static assertions tie the list to the header's two constants, so a changed list
 * does not build until they agree.
 */
#include "frame/messages/KQMessageNames.h"

#include <array>

namespace {

struct NamedID {
    std::uint16_t id;
    const char* name;
};

// Every named id with the text of its constant, in ascending id order.
#define KQ_NAMED(name, id) {name, #name},
constexpr NamedID kNamedIDs[] = {KQ_MESSAGE_IDS(KQ_NAMED)};
#undef KQ_NAMED

constexpr std::uint32_t kNamedCount = sizeof(kNamedIDs) / sizeof(kNamedIDs[0]);
static_assert(kNamedCount == kNamedMessageIDCount, "the name list lost or gained an id");

// Starting previous at 0 also rejects an id of 0, which keeps the index named.id - 1 inside the
// table.
constexpr bool NamedIDsAscendInRange() {
    std::uint32_t previous = 0;
    for (const NamedID& named : kNamedIDs) {
        if (named.id <= previous || named.id > kMessageNameCount) return false;
        previous = named.id;
    }
    return previous == kMessageNameCount;
}
static_assert(NamedIDsAscendInRange(), "named ids must ascend without repeats and end at the last id");

constexpr const char kUnknownMessage[] = "unknown message";

// Direct table indexed by id - 1: the constant's text, or the unknown text for a gap.
constexpr std::array<const char*, kMessageNameCount> BuildNameTable() {
    std::array<const char*, kMessageNameCount> table{};
    for (const char*& entry : table) entry = kUnknownMessage;
    for (const NamedID& named : kNamedIDs) table[named.id - 1] = named.name;
    return table;
}

constexpr std::array<const char*, kMessageNameCount> kNameTable = BuildNameTable();

}  // namespace

const char* KQMessageNames::GetMessageName(std::uint32_t id) const {
    // Ids count from 1: id 1 reads entry 0, id 1224 reads entry 1223, and 1225 is unknown.
    if (id < 1 || id > kMessageNameCount) return kUnknownMessage;
    return kNameTable[id - 1];
}

bool KQMessageNames::IsNamed(std::uint32_t id) const {
    // Compares addresses, not text: every gap holds the pointer to kUnknownMessage itself.
    return id >= 1 && id <= kMessageNameCount && kNameTable[id - 1] != kUnknownMessage;
}
