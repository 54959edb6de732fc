// VokScriptResponses: the table of the 271 script responses: each id's name, its arguments in push
// order and the family that specifies it, so that every id pops exactly its arguments.
#pragma once

#include <cstdint>

#include "frame/system/KQSystemID.h"

class VokScriptMgr;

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

// A built response: pops its arguments; false ends the block run.
using VokScriptResponseFn = bool (*)(VokScriptMgr& s);
// The responses of the families in files of their own, each null for an id it does not hold: the
// message, speech, console and debug responses (VokScriptMessages.cpp); objectives, scores and
// decorations (VokScriptObjectives.cpp); the loops over units, spawn-zone sets and effects
// (VokScriptLoops.cpp); spawning soldiers and units (VokScriptSpawning.cpp); the world's objects
// (VokScriptWorld.cpp); cameras, screen effects, weather, barrages and the command map
// (VokScriptCameras.cpp); plans, platoon orders and platoon respawns (VokScriptPlans.cpp); AI control
// (VokScriptAIControl.cpp); the vehicle AI (VokScriptVehicleAI.cpp); the state of units: damage,
// detection, teleports, wounds and kit (VokScriptUnits.cpp).
VokScriptResponseFn FindMessageResponse(std::int32_t id);
VokScriptResponseFn FindObjectiveResponse(std::int32_t id);
VokScriptResponseFn FindLoopResponse(std::int32_t id);
VokScriptResponseFn FindSpawningResponse(std::int32_t id);
VokScriptResponseFn FindWorldResponse(std::int32_t id);
VokScriptResponseFn FindCameraResponse(std::int32_t id);
VokScriptResponseFn FindPlanResponse(std::int32_t id);
VokScriptResponseFn FindAIControlResponse(std::int32_t id);
VokScriptResponseFn FindVehicleAIResponse(std::int32_t id);
VokScriptResponseFn FindUnitResponse(std::int32_t id);

// The company index of a unit id.
inline std::uint32_t ScriptCompanyOf(std::uint32_t unit) { return unit >> 24; }
// The company's system mask: the systems of player set 1 of its platoons.
KQSystemIDSet ScriptCompanySystems(std::uint32_t company);
