/*
 * Keeps a pointer to rows that belong to the installer and answers lookups on them by position,
 * registration index, class id or type. Until rows are installed the count is 0, so the lookups
 * give null and no behaviour is made.
 */
#include "ai/BehaviorClasses.h"

#include "ai/KQScript.h"

namespace {

const BehaviorClass* gRows = nullptr;
std::uint32_t gCount = 0;

}  // namespace

void BehaviorClassTable::Install(const BehaviorClass* rows, std::uint32_t count) {
    gRows = rows;
    // A null table forces the count to 0, whatever was passed, so the scans and bounds checks
    // below never touch gRows.
    gCount = rows ? count : 0;
}

std::uint32_t BehaviorClassTable::GetCount() { return gCount; }

const BehaviorClass* BehaviorClassTable::GetRow(std::uint32_t index) {
    return index < gCount ? &gRows[index] : nullptr;
}

const BehaviorClass* BehaviorClassTable::GetRowInRegistrationOrder(std::uint32_t index) {
    for (std::uint32_t i = 0; i < gCount; ++i)
        if (gRows[i].mRegistrationOrder == index) return &gRows[i];
    return nullptr;
}

const BehaviorClass* BehaviorClassTable::FindByClassID(std::uint16_t classID) {
    for (std::uint32_t i = 0; i < gCount; ++i)
        if (gRows[i].mClassID == classID) return &gRows[i];
    return nullptr;
}

const BehaviorClass* BehaviorClassTable::FindByType(std::int32_t type) {
    for (std::uint32_t i = 0; i < gCount; ++i)
        if (gRows[i].mType == type) return &gRows[i];
    return nullptr;
}

Behavior* BehaviorClassTable::AllocateByType(std::int32_t type) {
    const BehaviorClass* row = FindByType(type);
    // A type without a row and a row without a creator both end as null here.
    KQStreamable* made = row && row->mCreator ? row->mCreator() : nullptr;
    // The table holds only the behaviour classes' creators.
    return static_cast<Behavior*>(made);
}
