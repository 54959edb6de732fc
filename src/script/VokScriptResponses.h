// VokScriptResponses: the table of the 271 script responses: each id's name, its arguments in push
// order and the family that specifies it, so that every id pops exactly its arguments.
#pragma once

#include <cstdint>

enum class VokScriptResponseFamily : std::uint8_t {
    kNone,        // no response: asserts, pops nothing
    kAssertOnly,  // asserts, pops its arguments
    kNoEffect,    // pops nothing, does nothing
    kState,       // timers, flags, counters, variables, blocks, calls, stops, auto-end switches
    kMessages,
    kObjectives,
    kEnd,  // the end of the game
    kLoops,
    kSpawning,
    kWorld,
    kCameras,
    kPlans,
    kAIControl,
    kUnits,
    kVehicleAI,
};

struct VokScriptResponseInfo {
    const char* mName;  // empty for the ids without a response
    // One letter an argument, in push order: 'i' Int (and every id kind), 'f' Float, 'b' Bool.
    const char* mArgs;
    VokScriptResponseFamily mFamily;
};

// The entry of an id from 0 to 270 (compared unsigned); null outside.
const VokScriptResponseInfo* GetScriptResponseInfo(std::int32_t id);
// The id of a response's name; -1 when no response has it.
std::int32_t FindScriptResponse(const char* name);
