// VokScriptQueries: the table of the 130 script queries: each id's name, its arguments in push order
// and the family that specifies it, so that every id pops exactly its arguments.
#pragma once

#include <bit>
#include <cstdint>

class VokScriptMgr;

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

// A built query: pops its arguments and answers its 32-bit result.
using VokScriptQueryFn = std::uint32_t (*)(VokScriptMgr& s);
// The queries of the families in files of their own, each null for an id it does not hold: texts
// and names (VokScriptTexts.cpp); organisations and actors (VokScriptOrganisations.cpp); perception,
// ranges and locations (VokScriptPerception.cpp); map objects, zones and spawn-zone sets
// (VokScriptMapQueries.cpp).
VokScriptQueryFn FindTextQuery(std::int32_t id);
VokScriptQueryFn FindOrganisationQuery(std::int32_t id);
VokScriptQueryFn FindPerceptionQuery(std::int32_t id);
VokScriptQueryFn FindMapObjectQuery(std::int32_t id);

namespace vok_script {

// A result as the operand stack's word.
inline std::uint32_t Word(std::int32_t value) { return static_cast<std::uint32_t>(value); }
inline std::uint32_t Word(float value) { return std::bit_cast<std::uint32_t>(value); }
inline std::uint32_t Word(bool value) { return value ? 1u : 0u; }

}  // namespace vok_script
