// VokScriptQueries: the table of the 130 script queries: each id's name, its arguments in push order
// and the family that specifies it, so that every id pops exactly its arguments.
#pragma once

#include <cstdint>

enum class VokScriptQueryFamily : std::uint8_t {
    kNone,    // no query: asserts, answers false, pops nothing
    kValues,  // flags, counters, arithmetic, comparisons, random numbers, settings, binding tests
    kTexts,
    kOrganisations,
    kPerception,
    kMapObjects,
};

struct VokScriptQueryInfo {
    const char* mName;  // empty for the ids without a query
    // One letter an argument, in push order: 'i' Int (and every id kind), 'f' Float, 'b' Bool.
    const char* mArgs;
    VokScriptQueryFamily mFamily;
};

// The entry of an id from 0 to 129 (compared unsigned); null outside.
const VokScriptQueryInfo* GetScriptQueryInfo(std::int32_t id);
// The id of a query's name; -1 when no query has it.
std::int32_t FindScriptQuery(const char* name);
